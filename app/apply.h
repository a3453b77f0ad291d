// Applying the settings screen's pending values.
#pragma once

#include "app/loop.h"

// Returns the next screen state: the settings panel sinks (Settings), or, after the screen was
// opened anew, the title animation plays again (TitleIntro).
ScreenState applySettings();
