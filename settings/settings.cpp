// The one instance of the player's settings, holding the defaults until the preferences are read.
#include "settings/settings.h"

PlayerSettings settings;
