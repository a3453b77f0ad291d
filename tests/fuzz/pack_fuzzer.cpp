// libFuzzer target: hostile bytes as a data pack (directory, walk, extraction) and as raw blocks and streams.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack.h"

namespace {

std::string packPath() {
    static std::string path;
    if (path.empty()) {
        // Every input is written to a file: memory-backed /dev/shm keeps that cheap.
        char shared[] = "/dev/shm/tavimo-pack-fuzz-XXXXXX";
        char temporary[] = "/tmp/tavimo-pack-fuzz-XXXXXX";
        const char* dir = mkdtemp(shared);
        if (!dir) dir = mkdtemp(temporary);
        if (!dir) abort();
        path = std::string(dir) + "/fuzz.data";
        static std::string directory = dir;
        atexit([] {
            unlink(path.c_str());
            rmdir(directory.c_str());
        });
    }
    return path;
}

void fuzzBlock(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int64_t outLength = int64_t(data[0]) | (int64_t(data[1] & 0x3f) << 8);
    std::vector<uint8_t> in(data + 2, data + size);  // exact size: any over-read is caught
    std::vector<uint8_t> out(static_cast<size_t>(outLength));
    const int64_t used = decodeBlock(in.data(), int64_t(in.size()), out.data(), outLength);
    if (used != checkBlock(in.data(), int64_t(in.size()), outLength)) abort();
    if (used > int64_t(in.size())) abort();
    std::vector<uint8_t> decoded(static_cast<size_t>(outLength) + 1);
    const int64_t length = decodeStream(in.data(), int64_t(in.size()), decoded.data(), outLength);
    if (length > outLength) abort();
}

void fuzzPack(const uint8_t* data, size_t size) {
    const std::string path = packPath();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    if (size > 0 && fwrite(data, 1, size, file) != size) abort();
    fclose(file);
    PackHandle pack = openPack(path);
    if (!pack) return;
    static std::vector<uint8_t> buffer(1 << 20);
    examinePack(pack);
    int visited = 0;
    while (nextEntry(pack) && visited++ < 64) {
        const std::string name = entryName(pack);
        const int64_t decoded = entrySize(pack, 0);
        const int64_t n = extractEntry(pack, "", buffer.data(), int64_t(buffer.size()));
        if (n != -1 && n != decoded) abort();
        if (decoded <= (16 << 20)) {
            std::vector<uint8_t> block;
            const bool ok = extractEntryToMemory(pack, name.empty() ? std::string() : name, block);
            if (ok && int64_t(block.size()) != decoded) abort();
        }
        extractEntry(pack, name, buffer.data(), decoded < 0 ? 0 : (decoded > 1 << 20 ? 1 << 20 : decoded) - 1);
    }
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
