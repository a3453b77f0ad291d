// The player's six settings, named after their keys in the preferences file.
#pragma once

#include <cstdint>
#include <string>

// How the game shows itself. A hand-edited file can hold any number; only these three open.
enum class ScreenMode : int64_t { Fullscreen = 0, Windowed = 1, Borderless = 2 };

struct PlayerSettings {
    std::string Language;                            // language code such as "en_GB"; empty until chosen
    int64_t Music = 1;                               // 0 off, anything else on
    int64_t Sounds = 1;                              // 0 off, anything else on
    int64_t MusicVolume = 100;                       // 0..100
    ScreenMode GameScreen = ScreenMode::Fullscreen;  // the file holds its number
    int64_t Resolution = 1;                          // index into the resolution table; windowed mode only
};

// One of the game's three process-wide objects: the six settings are read in four folders below
// the run (the sound, the screen's set-up, the settings screen, the saves), each of which would
// otherwise have them handed through most of its calls. Start-up reads them, the keys and Apply
// change them, and the saves write them out.
extern PlayerSettings settings;

// A Music or Sounds value: 0 is off, every other value on.
constexpr bool isOn(int64_t value) { return value != 0; }
// Both window modes have a window of their own (events, focus, a pointer to give back).
constexpr bool hasWindow(ScreenMode mode) { return mode == ScreenMode::Windowed || mode == ScreenMode::Borderless; }
// The mode after this one in the settings screen's cycle: full screen, windowed, borderless.
constexpr ScreenMode nextScreenMode(ScreenMode mode) {
    return static_cast<int64_t>(mode) >= 2 ? ScreenMode::Fullscreen
                                           : static_cast<ScreenMode>(static_cast<int64_t>(mode) + 1);
}
