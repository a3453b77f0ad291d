// Every test process runs the real SDL platform without a display or a sound card: offscreen
// video and dummy audio, unless the caller chose otherwise. What the game keeps in the player's
// cache (the fitted splash) goes to a folder of the process's own, removed when it ends, never to
// the real cache of whoever runs the tests.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct HeadlessDefaults {
    std::string cache;

    HeadlessDefaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        char pattern[] = "/tmp/tavimo-test-cache-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            cache = pattern;
            setenv("XDG_CACHE_HOME", pattern, 1);
        }
    }
    ~HeadlessDefaults() {
        std::error_code ignored;
        if (!cache.empty()) std::filesystem::remove_all(cache, ignored);
    }
};

const HeadlessDefaults headlessDefaults;

}  // namespace
