// The player's six settings, named after their keys in the preferences file.
#pragma once

#include <cstdint>
#include <string>

struct PlayerSettings {
    std::string Language;       // language code such as "en_GB"; empty until chosen
    int64_t Music = 1;          // 1 on, 0 off
    int64_t Sounds = 1;         // 1 on, 0 off
    int64_t MusicVolume = 100;  // 0..100
    int64_t GameScreen = 0;     // 0 full screen, 1 windowed, 2 borderless
    int64_t Resolution = 1;     // index into the resolution table; windowed mode only
};

extern PlayerSettings settings;
