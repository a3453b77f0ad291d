// The directories the game found at start-up.
#include "base/paths.h"

Paths paths;
