// Reader for the game's data pack "Tavimo.data": entry directory, lookup, walk and the block decoder.
#include "pack/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

uint64_t readLe(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

bool readAt(Pack* pack, int64_t offset, void* into, int64_t length) {
    if (offset < 0 || length < 0 || offset > pack->fileLength || length > pack->fileLength - offset) return false;
    if (length == 0) return true;
    if (fseeko(pack->file, offset, SEEK_SET) != 0) return false;
    return fread(into, 1, size_t(length), pack->file) == size_t(length);
}

// Reads the entry directory: headers back to back from offset 4 up to the first one that is
// not complete (header, name and data all inside the file) or that makes no sense.
void buildDirectory(Pack* pack) {
    pack->directoryBuilt = true;
    pack->directory.clear();
    pack->directoryCapacity = directoryGrowth;
    pack->directory.reserve(size_t(pack->directoryCapacity));
    const int64_t headerLength = pack->version == 1 ? 24 : 18;
    int64_t position = 4;
    uint8_t header[24];
    char name[65536];
    while (readAt(pack, position, header, headerLength)) {
        PackEntry entry;
        entry.size = int64_t(readLe(header, 8));
        entry.storedSize = int64_t(readLe(header + 8, 8));
        // Version 2 has a signed 16-bit length; version 1 keeps an 8-byte field of which only
        // the low 16 bits are the length.
        const uint16_t lengthBits = uint16_t(readLe(header + 16, 2));
        const int64_t nameLength = pack->version == 1 ? int64_t(lengthBits) : int64_t(int16_t(lengthBits));
        if (entry.size < 0 || entry.storedSize < 0 || nameLength < 0) break;
        const int64_t nameOffset = position + headerLength;
        if (!readAt(pack, nameOffset, name, nameLength)) break;
        entry.dataOffset = nameOffset + nameLength;
        if (entry.storedSize > pack->fileLength - entry.dataOffset) break;  // data cut off
        entry.name.assign(name, size_t(nameLength));
        if (int64_t(pack->directory.size()) == pack->directoryCapacity) {
            pack->directoryCapacity += directoryGrowth;
            pack->directory.reserve(size_t(pack->directoryCapacity));
        }
        pack->directory.push_back(std::move(entry));
        position = pack->directory.back().dataOffset + pack->directory.back().storedSize;
    }
}

const PackEntry* findEntry(Pack* pack, const std::string& name) {
    if (!pack) return nullptr;
    if (!pack->directoryBuilt) buildDirectory(pack);
    if (name.empty()) {
        if (pack->walkIndex < 0 || pack->walkIndex >= int64_t(pack->directory.size())) return nullptr;
        return &pack->directory[size_t(pack->walkIndex)];
    }
    for (const PackEntry& entry : pack->directory)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Decodes (or only checks, when Write is false) one block. Every read and write is bounds
// checked: a hostile block ends in -1, never outside in[0..inLength) or out[0..outLength).
template <bool Write>
int64_t runBlock(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t outLength) {
    if (outLength == 0) return 0;
    if (outLength < 0 || inLength < 1 || !in) return -1;
    const uint8_t* ip = in;
    const uint8_t* const ipEnd = in + inLength;
    if constexpr (Write) out[0] = *ip;
    ++ip;
    uint64_t produced = 1;
    const uint64_t total = uint64_t(outLength);
    const uint64_t distanceLimit = (total >> 8) + 2;
    uint32_t tag = 0;
    int bitsLeft = 0;

#define TAVIMO_NEXT_BIT(bit)                                \
    do {                                                    \
        if (bitsLeft == 0) {                                \
            if (ipEnd - ip < 2) return -1;                  \
            tag = uint32_t(ip[0]) | (uint32_t(ip[1]) << 8); \
            ip += 2;                                        \
            bitsLeft = 16;                                  \
        }                                                   \
        --bitsLeft;                                         \
        (bit) = (tag >> bitsLeft) & 1u;                     \
    } while (0)

    while (produced < total) {
        uint32_t bit;
        if (bitsLeft == 0) {
            if (ipEnd - ip < 2) return -1;
            tag = uint32_t(ip[0]) | (uint32_t(ip[1]) << 8);
            ip += 2;
            bitsLeft = 16;
        }
        // The unused tag bits, the next one at the top: a run of zeros is a run of literals.
        const uint32_t pending = tag << (32 - bitsLeft);
        if (!(pending >> 31)) {
            uint64_t run = pending ? uint64_t(__builtin_clz(pending)) : 16u;
            if (run > uint64_t(bitsLeft)) run = uint64_t(bitsLeft);
            if (run > total - produced) run = total - produced;
            if (uint64_t(ipEnd - ip) < run) return -1;
            if constexpr (Write) {
                if (ipEnd - ip >= 16 && total - produced >= 16)
                    std::memcpy(out + produced, ip, 16);  // the bytes past the run are rewritten later
                else
                    std::memcpy(out + produced, ip, size_t(run));
            }
            ip += run;
            produced += run;
            bitsLeft -= int(run);
            continue;
        }
        --bitsLeft;
        // Match: gamma length, gamma high distance, one low distance byte.
        uint64_t length = 1;
        do {
            TAVIMO_NEXT_BIT(bit);
            length = (length << 1) + bit;
            if (length > total) return -1;
            TAVIMO_NEXT_BIT(bit);
        } while (bit);
        uint64_t high = 1;
        do {
            TAVIMO_NEXT_BIT(bit);
            high = (high << 1) + bit;
            if (high > distanceLimit) return -1;
            TAVIMO_NEXT_BIT(bit);
        } while (bit);
        if (ip >= ipEnd) return -1;
        const uint64_t distance = (((high - 2) << 8) | *ip++) + 1;
        length += 2;
        if (distance > produced || length > total - produced) return -1;
        if constexpr (Write) {
            uint8_t* d = out + produced;
            const uint8_t* s = d - distance;
            if (distance >= 8 && total - produced - length >= 8) {
                // Whole 8-byte steps; each source step is already written, the tail overshoot
                // lands inside the block and is overwritten later.
                uint8_t* const end = d + length;
                do {
                    std::memcpy(d, s, 8);
                    d += 8;
                    s += 8;
                } while (d < end);
            } else if (distance == 1) {
                std::memset(d, d[-1], size_t(length));
            } else if (length >= 16 && total - produced - length >= 8) {
                // A short repeating pattern (pixels): seed 8 bytes one by one, then copy whole
                // 8-byte steps from a multiple of the distance that is at least 8 back.
                for (int i = 0; i < 8; ++i) d[i] = s[i];
                const uint64_t period = distance * ((8 + distance - 1) / distance);
                uint8_t* const end = d + length;
                for (uint8_t* p = d + 8; p < end; p += 8) std::memcpy(p, p - period, 8);
            } else {
                for (uint64_t i = 0; i < length; ++i) d[i] = s[i];
            }
        }
        produced += length;
    }
#undef TAVIMO_NEXT_BIT
    return ip - in;
}

}  // namespace

int64_t decodeBlock(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t outLength) {
    if (outLength > 0 && !out) return -1;
    return runBlock<true>(in, inLength, out, outLength);
}

int64_t checkBlock(const uint8_t* in, int64_t inLength, int64_t outLength) {
    return runBlock<false>(in, inLength, nullptr, outLength);
}

int64_t streamDecodedLength(const uint8_t* in, int64_t inLength) {
    if (!in || inLength < streamHeaderLength || readLe(in, 4) != streamMagic) return -1;
    const int64_t decodedLength = int64_t(readLe(in + 8, 8));
    const int64_t blockLength = int64_t(readLe(in + 16, 8));
    if (decodedLength < 0 || blockLength <= 0) return -1;
    return decodedLength;
}

namespace {

// Runs the stream's blocks through decodeBlock (out given) or checkBlock (out null).
int64_t runStream(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t capacity) {
    const int64_t decodedLength = streamDecodedLength(in, inLength);
    if (decodedLength < 0 || decodedLength > capacity) return -1;
    const int64_t blockLength = int64_t(readLe(in + 16, 8));
    int64_t position = streamHeaderLength;
    int64_t remaining = decodedLength;
    int64_t done = 0;
    while (remaining > 0) {
        const int64_t thisBlock = remaining >= blockLength ? blockLength : remaining;
        const int64_t used = out ? decodeBlock(in + position, inLength - position, out + done, thisBlock)
                                 : checkBlock(in + position, inLength - position, thisBlock);
        if (used < 0) return -1;
        position += used;
        done += thisBlock;
        remaining -= thisBlock;
    }
    return decodedLength;
}

// Decodes the entry into out (capacity already checked against its size).
bool decodeEntry(Pack* pack, const PackEntry& entry, uint8_t* out) {
    if (entry.storedSize == entry.size) return readAt(pack, entry.dataOffset, out, entry.size);
    auto stored = std::make_unique_for_overwrite<uint8_t[]>(size_t(entry.storedSize) + 1);
    if (!readAt(pack, entry.dataOffset, stored.get(), entry.storedSize)) return false;
    return runStream(stored.get(), entry.storedSize, out, entry.size) == entry.size;
}

}  // namespace

int64_t decodeStream(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t capacity) {
    if (!out && capacity > 0) return -1;
    if (!out) {
        static uint8_t none;
        out = &none;
    }
    return runStream(in, inLength, out, capacity);
}

namespace {

// Only a regular file is a pack: a named pipe or a device in its place is refused without
// waiting (the open does not block, and its type is checked before anything is read).
FILE* openRegularForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

}  // namespace

namespace {

// A pack over an open stream, which it then owns; empty (the stream closed) when it is no pack.
PackHandle packOver(FILE* file) {
    if (!file) return PackHandle();
    uint8_t magic[4];
    int64_t length = -1;
    if (fseeko(file, 0, SEEK_END) == 0) length = ftello(file);
    if (length < 4 || fseeko(file, 0, SEEK_SET) != 0 || fread(magic, 1, 4, file) != 4) {
        fclose(file);
        return PackHandle();
    }
    const uint64_t value = readLe(magic, 4);
    if (value != packMagicVersion1 && value != packMagicVersion2) {
        fclose(file);
        return PackHandle();
    }
    auto pack = std::make_unique<Pack>();
    pack->file = file;
    pack->version = value == packMagicVersion1 ? 1 : 2;
    pack->fileLength = length;
    return PackHandle(std::move(pack));
}

}  // namespace

PackHandle openPack(const std::string& path) { return packOver(openRegularForReading(path)); }

PackHandle openPackMemory(const uint8_t* data, size_t size) {
    // Opened for reading only: the bytes are never written through the stream.
    return size == 0 ? PackHandle() : packOver(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
}

int64_t extractEntry(Pack* pack, const std::string& name, uint8_t* buffer, int64_t capacity) {
    const PackEntry* entry = findEntry(pack, name);
    if (!entry || entry->size > capacity || (entry->size > 0 && !buffer)) return -1;
    return decodeEntry(pack, *entry, buffer) ? entry->size : -1;
}

bool extractEntryToMemory(Pack* pack, const std::string& name, std::vector<uint8_t>& block) {
    const PackEntry* entry = findEntry(pack, name);
    if (!entry || entry->size > packMaxEntrySize) return false;
    if (entry->storedSize != entry->size) {
        // A compressed entry may claim far more than its bytes could hold. Ordinary content
        // shrinks well under 16 to 1; beyond that (and 64 KB), prove the stream first (a walk
        // without output costs little) before allocating and filling its decoded size, so that
        // a damaged entry fails without touching memory it could not have used.
        if (entry->storedSize < streamHeaderLength) return false;
        auto stored = std::make_unique_for_overwrite<uint8_t[]>(size_t(entry->storedSize));
        if (!readAt(pack, entry->dataOffset, stored.get(), entry->storedSize)) return false;
        const bool plausible = entry->size <= 16 * entry->storedSize + (int64_t(1) << 16);
        if (!plausible && runStream(stored.get(), entry->storedSize, nullptr, entry->size) != entry->size) return false;
        block.assign(size_t(entry->size), 0);
        if (runStream(stored.get(), entry->storedSize, block.data(), entry->size) == entry->size) return true;
        block.clear();
        return false;
    }
    block.assign(size_t(entry->size), 0);
    if (entry->size == 0) return true;
    if (!decodeEntry(pack, *entry, block.data())) {
        block.clear();
        return false;
    }
    return true;
}

int64_t extractEntryToFile(Pack* pack, const std::string& name, const std::string& path) {
    std::vector<uint8_t> block;
    if (!extractEntryToMemory(pack, name, block)) return -1;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return -1;
    const bool written = block.empty() || fwrite(block.data(), 1, block.size(), file) == block.size();
    const bool closed = fclose(file) == 0;
    if (!written || !closed) {
        remove(path.c_str());
        return -1;
    }
    return int64_t(block.size());
}

void examinePack(Pack* pack) {
    if (!pack) return;
    if (!pack->directoryBuilt) buildDirectory(pack);
    pack->walkIndex = -1;
}

bool nextEntry(Pack* pack) {
    if (!pack) return false;
    if (!pack->directoryBuilt) buildDirectory(pack);
    const int64_t count = int64_t(pack->directory.size());
    if (pack->walkIndex < count) ++pack->walkIndex;
    return pack->walkIndex < count;
}

std::string entryName(Pack* pack) {
    const PackEntry* entry = findEntry(pack, std::string());
    return entry ? entry->name : std::string();
}

int64_t entrySize(Pack* pack, int which) {
    const PackEntry* entry = findEntry(pack, std::string());
    if (!entry) return -1;
    return which == 1 ? entry->storedSize : entry->size;
}
