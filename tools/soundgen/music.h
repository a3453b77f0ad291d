// The game's music loop and its two effects, composed in code.
#pragma once

#include "synth.h"

Stereo makeMusic();   // forty bars at 96 beats a minute (100 s), seamless when looped
Stereo makeChime();   // short bright chime for a found pair
Stereo makeJingle();  // short celebration when the board is cleared
