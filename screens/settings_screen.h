// The settings screen: five rows (language, music, effects, screen mode, window size), then the
// apply and back icons.
#pragma once

#include "screens/panel_unit.h"
#include "settings/languages.h"

// placePanel: also place the panel and its hit boxes (not while it rests on screen).
void drawSettings(Menus& menus, const LanguageList& languageList, bool placePanel);
void highlightSettings(Menus& menus, const LanguageList& languageList, SettingsRow row);
extern const PanelRow settingsRow;
