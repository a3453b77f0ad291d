// Music and effects: the game only starts, stops, pauses and resumes channels and sets the
// music volume; decoding and mixing belong to the sound service.
#include "audio/audio.h"

#include "platform/sound.h"
#include "settings/settings.h"

Audio audio;

void startMusic() {
    audio.musicChannel =
        platform::playSound(MusicSound, platform::SoundLoop | platform::SoundNewChannel, settings.MusicVolume);
}

void stopMusic() { platform::stopSound(MusicSound, audio.musicChannel); }

bool musicIsPlaying() { return platform::soundStatus(MusicSound, audio.musicChannel) == platform::SoundPlaying; }

void pauseMusicIfPlaying() {
    if (musicIsPlaying()) platform::pauseSound(MusicSound, audio.musicChannel);
}

void resumeMusicIfPaused() {
    if (platform::soundStatus(MusicSound, audio.musicChannel) == platform::SoundPaused)
        platform::resumeSound(MusicSound, audio.musicChannel);
}

void playEffect(int64_t number, int64_t volume) {
    if (!isOn(settings.Sounds)) return;
    audio.effectChannel = platform::playSound(number, platform::SoundNewChannel, volume);
}

void toggleMusic() {
    if (isOn(settings.Music)) {
        stopMusic();
        settings.Music = 0;
    } else {
        startMusic();
        settings.Music = 1;
    }
}

void toggleSounds() { settings.Sounds = isOn(settings.Sounds) ? 0 : 1; }

void stepMusicVolume(int64_t delta) {
    if (delta > 0 && settings.MusicVolume < 100)
        settings.MusicVolume += 1;
    else if (delta < 0 && settings.MusicVolume > 0)
        settings.MusicVolume -= 1;
    else
        return;
    platform::setSoundVolume(MusicSound, settings.MusicVolume, audio.musicChannel);
}
