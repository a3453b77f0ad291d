// The fixed numbers of the game's sprites (pictures, panels and labels) and of its font slots.
#pragma once

#include <cstdint>

enum SpriteSlot : int64_t {
    ScreenshotSprite = 0,
    ShadowPicture = 1,
    Shade = 2,
    TitlePicture = 3,
    StudioPicture = 4,
    Logo = 5,
    Pointer = 6,
    Background = 7,
    MainMenuPanel = 8,
    MainMenuPicture = 9,
    SettingsPanel = 10,
    SettingsPicture = 11,
    CreditsPanel = 12,
    CreditsPicture = 13,
    HelpPanel = 14,
    HelpPicture = 15,
    QuitPanel = 16,
    QuitPicture = 17,
    InGameMenuPanel = 18,
    InGameMenuPicture = 19,
    FinishedPanel = 20,
    FinishedPicture = 21,
    CardShadow = 22,
    CardBack = 23,
    MainMenuStartButton = 24,
    MainMenuSettingsButton = 26,
    MainMenuHelpButton = 28,
    MainMenuCreditsButton = 30,
    MainMenuQuitButton = 32,
    InGameMenuResumeButton = 34,
    InGameMenuRestartButton = 36,
    InGameMenuQuitButton = 38,
    FinishedNewGameButton = 40,
    FinishedMenuButton = 42,
    MusicOnRow = 44,
    MusicOffRow = 46,
    SoundsOnRow = 48,
    SoundsOffRow = 50,
    WindowedRow = 52,
    FullscreenRow = 54,
    BorderlessRow = 56,
    ButtonPicture = 58,
    RowPicture = 59,
    FocusFrame = 60,  // the ring around the card the keys or the controller point at
};

// The font slots the panels draw with: each panel's title, and the face of its texts and labels.
enum class FontSlot : int64_t {
    Label = 0,  // the label sprites of every menu
    MainMenuTitle = 1,
    CreditsText = 2,
    CreditsTitle = 3,
    SettingsRow = 4,
    SettingsTitle = 5,
    QuitText = 6,
    QuitTitle = 7,
    HelpText = 8,
    HelpTitle = 9,
    InGameMenuText = 10,
    InGameMenuTitle = 11,
    FinishedText = 12,
    FinishedTitle = 13,
};
