// Every test process runs the real SDL platform without a display or a sound card: offscreen
// video and dummy audio, unless the caller chose otherwise.
#include <cstdlib>

namespace {

struct HeadlessDefaults {
    HeadlessDefaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
};

const HeadlessDefaults headlessDefaults;

}  // namespace
