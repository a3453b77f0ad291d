// Loading the game's pictures, font and sounds from the data pack "Tavimo.data".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/failure.h"
#include "base/log.h"

// Each loader returns the first asset the game cannot run without that failed to load (an
// assetFailure); nothing when every such asset loaded. The pack is closed again on every path.

// The font faces (before the screen exists). Like every loader here, it adds its log lines to `log`.
Failed loadFontFile(LogLines& log);
// The music and the two effects (before the screen exists). Long sounds go on being checked in
// the background while the screen is set up.
Failed loadSounds(LogLines& log);
// Waits for those checks: the label of a sound that turned out damaged.
Failed finishSoundChecks();
// Every picture, fitted to the current screen; also makes Shade. The card pictures get new sprite
// numbers, written into tileSprites (0 for a picture that does not decode). The first picture to be
// shown (StudioPicture at start-up, TitlePicture after a re-open) is decoded at once, and
// `firstPictureLoaded` (when given) is called as soon as it is: the pictures loaded after that are
// decoded at once too, the others later (see checkDecodedPictures). Only start-up keeps the splash.
Failed loadImageAssets(std::span<int64_t> tileSprites, int64_t firstPicture, LogLines& log,
                       const std::function<void()>& firstPictureLoaded = {});
// Reports pictures found not to decode since the last call: a picture that is not full screen is
// logged and its slot stays empty; a full-screen one is returned as the failure of "image - title".
Failed checkDecodedPictures();
// The title is shown in the menus, the background under the board: on a very large screen the one
// not in use lets go of its texture meanwhile (see platform::restSprite).
void restFullScreenPictures(bool boardShown);
// Begins reading and fitting the picture shown first for a screen of that size, beside the rest
// of start-up; loadImageAssets takes it when the screen opens at that size.
void fitFirstPictureAhead(int64_t firstPicture, int64_t width, int64_t height);
// Removes what cache writes cut short (by a crash or a kill) left in the cache folder.
void removeInterruptedCacheWrites();
// The fourteen font slots the panels draw with.
void loadFonts();
