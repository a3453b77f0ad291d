// Loading the game's pictures, font and sounds from the data pack "Tavimo.data".
#pragma once

#include <cstdint>
#include <functional>

// The font faces (before the screen exists).
void loadFontFile();
// The music and the two effects (before the screen exists). Long sounds go on being checked in
// the background while the screen is set up.
void loadSounds();
// Waits for those checks; a sound that turned out damaged ends the game through the asset error.
void finishSoundChecks();
// Every picture, fitted to the current screen; also makes Shade. The first picture to be shown
// (StudioPicture at start-up, TitlePicture after a re-open) is decoded at once, and
// `firstPictureLoaded` (when given) is called as soon as it is: the pictures loaded after that are
// decoded at once too, the others later (see checkDecodedPictures). Only start-up keeps the splash.
void loadImageAssets(int64_t firstPicture, const std::function<void()>& firstPictureLoaded = {});
// Reports pictures found not to decode since the last call: a full-screen one ends the game
// through the asset error, any other is logged and its slot stays empty.
void checkDecodedPictures();
// The fourteen font slots the panels draw with.
void loadFonts();
