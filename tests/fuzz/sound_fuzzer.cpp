// libFuzzer target: hostile bytes as a sound of the data pack, through the game's own Ogg Vorbis
// loader (short sounds are decoded whole, long ones checked for streaming).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)platform::loadSound(1, std::vector<uint8_t>(data, data + size));
    platform::freeAllSounds();
    return 0;
}
