// Ending the game: the normal end and the end of a run that failed, with one message box.
#pragma once

#include "base/failure.h"

// Releases everything and returns the exit status, for main to end with.
int endProgram(int status);
// The end of a run that cannot go on: the log's FAILED line, the screen closed, the message box
// (its words on stderr too), everything released. Returns the exit status, 1.
int endWithFailure(const Failure& failure);
// Releases what the game holds (tests reuse the process).
void releaseEverything();
