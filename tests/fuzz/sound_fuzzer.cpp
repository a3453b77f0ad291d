// libFuzzer target: hostile bytes as a sound of the data pack, through the game's own Ogg Vorbis
// loader: short sounds are decoded whole at load; long ones have their first seconds decoded at
// load and the rest checked in the background, whose verdict start-up waits for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (platform::loadSound(1, std::vector<uint8_t>(data, data + size))) {
        int64_t failed = -1;
        (void)platform::soundsDecode(failed);
    }
    platform::freeAllSounds();
    return 0;
}
