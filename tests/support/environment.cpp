// Every test process runs the real SDL platform without a display or a sound card: offscreen
// video and dummy audio, unless the caller chose otherwise. What the game keeps in the player's
// cache (the fitted splash) goes to a folder of the process's own (removed when it ends, as every
// folder makeTempDir makes), never to the real cache of whoever runs the tests.
#include <cstdlib>

#include "support/process.h"

namespace {

struct HeadlessDefaults {
    HeadlessDefaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        setenv("XDG_CACHE_HOME", makeTempDir().c_str(), 1);
    }
};

const HeadlessDefaults headlessDefaults;

}  // namespace
