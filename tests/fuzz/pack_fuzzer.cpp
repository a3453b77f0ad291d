// libFuzzer target: hostile bytes as a data pack (directory, walk, extraction) and as raw blocks and streams.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pack/pack.h"

namespace {

// The first two bytes give the output length, low byte first, with the top two bits of the second
// dropped, so it runs from 0 to 16383: bytes 0x10 0x41 give 0x10 + 0x100 = 272. The rest is the
// input to decode.
void fuzzBlock(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int64_t outLength = int64_t(data[0]) | (int64_t(data[1] & 0x3f) << 8);
    std::vector<uint8_t> in(data + 2, data + size);  // exact size: any over-read is caught
    std::vector<uint8_t> out(static_cast<size_t>(outLength));
    const int64_t used = decodeBlock(in.data(), int64_t(in.size()), out.data(), outLength);
    // The decoder and the checker must return the same value even for input they refuse, so this
    // comparison comes before any look at the result.
    if (used != checkBlock(in.data(), int64_t(in.size()), outLength)) abort();
    if (used > int64_t(in.size())) abort();
    std::vector<uint8_t> decoded(static_cast<size_t>(outLength) + 1);
    const int64_t length = decodeStream(in.data(), int64_t(in.size()), decoded.data(), outLength);
    if (length > outLength) abort();
}

void fuzzPack(const uint8_t* data, size_t size) {
    PackHandle pack = openPackMemory(data, size);
    if (!pack) return;
    static std::vector<uint8_t> buffer(1 << 20);
    examinePack(pack);
    // Entries may share a name; a lookup by name finds the first of them.
    std::map<std::string, int64_t> firstSizes;
    // The cap bounds the work on a long directory. nextEntry runs before the count is tested, so a
    // 65th entry becomes current without being examined.
    int visited = 0;
    while (nextEntry(pack) && visited++ < 64) {
        const std::string name = entryName(pack);
        const int64_t decoded = entrySize(pack, 0);
        // emplace keeps the size already stored under a name: two entries called the same, of 10
        // and 20 bytes, both give 10 here.
        const int64_t named = firstSizes.emplace(name, decoded).first->second;
        const int64_t n = extractEntry(pack, "", buffer.data(), int64_t(buffer.size()));
        if (n != -1 && n != decoded) abort();
        if (decoded <= (16 << 20)) {
            std::vector<uint8_t> block;
            const bool ok = extractEntryToMemory(pack, name, block);
            // An empty name stands for the current entry, so its own size counts; any other name
            // is looked up and must yield the first entry's size.
            if (ok && int64_t(block.size()) != (name.empty() ? decoded : named)) abort();
        }
        // The length offered is one byte short of the entry, 99 for 100, and becomes -1 for an
        // empty one. The call need only return without harm.
        extractEntry(pack, name, buffer.data(), decoded < 0 ? 0 : (decoded > 1 << 20 ? 1 << 20 : decoded) - 1);
    }
    // One more step and extraction after the walk tries the pack at or past its last entry.
    nextEntry(pack);
    extractEntry(pack, "", buffer.data(), int64_t(buffer.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 4 && (std::memcmp(data, "1zlp", 4) == 0 || std::memcmp(data, "2zlp", 4) == 0))
        fuzzPack(data, size);
    else
        fuzzBlock(data, size);
    return 0;
}
