// Loading the game's pictures, font and sounds from the data pack "Tavimo.data".
#pragma once

// The font faces (before the screen exists).
void loadFontFile();
// The music and the two effects (before the screen exists). Long sounds go on being checked in
// the background while the screen is set up.
void loadSounds();
// Waits for those checks; a sound that turned out damaged ends the game through the asset error.
void finishSoundChecks();
// Every picture, fitted to the current screen; also makes Shade.
void loadImageAssets();
// The fourteen font slots the panels draw with.
void loadFonts();
