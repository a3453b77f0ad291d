// Music and sound effects: the looping music, the two effects, their switches and the volume.
#pragma once

#include <cstdint>

enum SoundNumber : int64_t { MusicSound = 0, FinishedSound = 1, MatchSound = 2 };

// The channels the game plays on (a run holds one).
struct Audio {
    int64_t musicChannel = 0;
    int64_t effectChannel = 0;
};

// Music on a new looping channel at MusicVolume.
void startMusic(Audio& audio);
void stopMusic(const Audio& audio);
// Pause only when playing, resume only when paused (each after a status query).
void pauseMusicIfPlaying(const Audio& audio);
void resumeMusicIfPaused(const Audio& audio);
bool musicIsPlaying(const Audio& audio);
// Plays an effect on a new channel (only when Sounds is on); remembers it in effectChannel.
void playEffect(Audio& audio, int64_t number, int64_t volume);
// Keys M and N, and one frame of a held volume key (+1 or -1).
void toggleMusic(Audio& audio);
void toggleSounds();
void stepMusicVolume(const Audio& audio, int64_t delta);
