// Music and effects: the game only starts, stops, pauses and resumes channels and sets the
// music volume; decoding and mixing belong to the sound service.
#include "audio/audio.h"

#include "platform/sound.h"
#include "settings/settings.h"

// Overwrites the stored channel, and the other music functions here reach only that one, so stop
// running music before calling this again.
void startMusic(Audio& audio) {
    audio.musicChannel =
        platform::playSound(MusicSound, platform::SoundLoop | platform::SoundNewChannel, settings.MusicVolume);
}

void stopMusic(const Audio& audio) { platform::stopSound(MusicSound, audio.musicChannel); }

bool musicIsPlaying(const Audio& audio) {
    return platform::soundStatus(MusicSound, audio.musicChannel) == platform::SoundPlaying;
}

void pauseMusicIfPlaying(const Audio& audio) {
    if (musicIsPlaying(audio)) platform::pauseSound(MusicSound, audio.musicChannel);
}

void resumeMusicIfPaused(const Audio& audio) {
    if (platform::soundStatus(MusicSound, audio.musicChannel) == platform::SoundPaused)
        platform::resumeSound(MusicSound, audio.musicChannel);
}

// With Sounds off, effectChannel keeps its earlier value.
void playEffect(Audio& audio, int64_t number, int64_t volume) {
    if (!isOn(settings.Sounds)) return;
    audio.effectChannel = platform::playSound(number, platform::SoundNewChannel, volume);
}

// The stored setting decides, not the channel's status, so paused music still counts as on and
// gets stopped.
void toggleMusic(Audio& audio) {
    if (isOn(settings.Music)) {
        stopMusic(audio);
        settings.Music = 0;
    } else {
        startMusic(audio);
        settings.Music = 1;
    }
}

// Touches no channel: an effect already playing runs on, and playEffect reads the switch at its
// next call.
void toggleSounds() { settings.Sounds = isOn(settings.Sounds) ? 0 : 1; }

// Only the sign of delta counts: +5 moves 70 to 71. Going up at 100, going down at 0, or with
// delta 0, it returns without calling the sound service.
void stepMusicVolume(const Audio& audio, int64_t delta) {
    if (delta > 0 && settings.MusicVolume < 100)
        settings.MusicVolume += 1;
    else if (delta < 0 && settings.MusicVolume > 0)
        settings.MusicVolume -= 1;
    else
        return;
    platform::setSoundVolume(MusicSound, settings.MusicVolume, audio.musicChannel);
}
