// Sound channels: decoded effects and streamed music mixed at 44100 Hz, 16-bit stereo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int SoundLoop = 1;        // play flag: loop until stopped
constexpr int SoundNewChannel = 2;  // play flag: new channel, other instances keep playing

enum SoundStatus { SoundStopped = 0, SoundPlaying = 1, SoundPaused = 2 };

// Opens the sound output. False when no device could be opened, with SDL's reason in `problem`;
// the sounds still load, and playing one then gives no channel (the game plays silently).
bool initSound(std::string* problem = nullptr);
// Loads Ogg Vorbis bytes (any number of channels, mixed down to stereo) as sound `number`. Short
// sounds are decoded at once; of a long one only the first seconds are decoded here, the rest is
// checked on a thread of its own and streamed while it plays, so loading never stalls start-up.
// False when the bytes are not Ogg Vorbis or what was decoded is damaged.
bool loadSound(int64_t number, std::vector<uint8_t> oggBytes);
// Waits until every long sound loaded so far has been checked from start to end. False, with the
// number of the first damaged one, when one is not whole.
bool soundsDecode(int64_t& failedNumber);
// Returns a channel handle; a handle is never reused, so a stale one reports "stopped".
int64_t playSound(int64_t number, int flags, int64_t volume);
int64_t soundStatus(int64_t number, int64_t channel);
void pauseSound(int64_t number, int64_t channel);
void resumeSound(int64_t number, int64_t channel);
void stopSound(int64_t number, int64_t channel);
void setSoundVolume(int64_t number, int64_t volume, int64_t channel);  // clamped to 0..100
void stopAllSounds();
void freeAllSounds();
// Closes the audio device and releases every sound (initSound opens it again).
void closeSound();

}  // namespace platform
