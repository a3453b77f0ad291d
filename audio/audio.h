// Music and sound effects: the looping music, the two effects, their switches and the volume.
#pragma once

#include <cstdint>

enum SoundNumber : int64_t { MusicSound = 0, FinishedSound = 1, MatchSound = 2 };

struct Audio {
    int64_t musicChannel = 0;
    int64_t effectChannel = 0;
};

extern Audio audio;

// Music on a new looping channel at MusicVolume.
void startMusic();
void stopMusic();
// Pause only when playing, resume only when paused (each after a status query).
void pauseMusicIfPlaying();
void resumeMusicIfPaused();
bool musicIsPlaying();
// Plays an effect on a new channel (only when Sounds is on); remembers it in effectChannel.
void playEffect(int64_t number, int64_t volume);
// Keys M and N, and one frame of a held volume key (+1 or -1).
void toggleMusic();
void toggleSounds();
void stepMusicVolume(int64_t delta);
