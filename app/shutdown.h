// Ending the game: the normal end and the two fatal paths, each with one message box.
#pragma once

#include <string>

// Releases everything and ends the process with the given exit status.
[[noreturn]] void endProgram(int status);
// Shows the error box for a message key plus a detail text, then ends with status 1.
[[noreturn]] void fatalStartupError(const std::string& messageKey, const std::string& detail);
// Logs "Load asset (label):" FAILED, closes the screen and window, shows the asset error box,
// then ends with status 1.
[[noreturn]] void fatalAssetError(const std::string& label);
// Releases what the game holds without ending the process (tests reuse the process).
void releaseEverything();
