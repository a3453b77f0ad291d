// Applying the settings screen's pending values.
#pragma once

#include "app/run.h"
#include "settings/settings.h"

// Returns the next screen state: the settings panel sinks (Settings), or, after the screen was
// opened anew, the title animation plays again (TitleIntro).
ScreenState applySettings(Run& run);
// Closes the screen and opens it again in that mode and window size (and at the desktop's size now,
// outside windowed mode), with every picture and panel made anew; the title animation plays again.
ScreenState reopenScreen(Run& run, ScreenMode mode, int64_t resolution);
