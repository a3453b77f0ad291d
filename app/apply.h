// Applying the settings screen's pending values.
#pragma once

void applySettings();
