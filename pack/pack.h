// Reader for the game's data pack "Tavimo.data": entry directory, lookup, walk and the block decoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// One entry of an open pack, as found in the file.
struct PackEntry {
    int64_t size;        // content length after decoding
    int64_t storedSize;  // bytes of data in the file (equal to size: stored verbatim)
    int64_t dataOffset;  // absolute file offset of the data
    std::string name;    // UTF-8, compared byte for byte
};

// An open pack: the file stays open, the directory is read on first use.
struct Pack {
    Pack() = default;
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;
    ~Pack() {
        if (file != nullptr) std::fclose(file);
    }

    FILE* file = nullptr;
    int version = 0;  // 1 ("1zlp") or 2 ("2zlp")
    int64_t fileLength = 0;
    bool directoryBuilt = false;
    std::vector<PackEntry> directory;
    int64_t directoryCapacity = 0;  // records reserved: 64 at first, then 64 more at a time
    int64_t walkIndex = -1;         // current entry of the walk; -1 before the first
};

// Container and stream magics, as little-endian 32-bit values.
constexpr uint32_t packMagicVersion1 = 0x706C7A31;  // "1zlp"
constexpr uint32_t packMagicVersion2 = 0x706C7A32;  // "2zlp"
constexpr uint32_t streamMagic = 0x626C7A31;        // "1zlb"
constexpr int64_t streamHeaderLength = 24;
constexpr int64_t directoryGrowth = 64;
// The largest entry the reader will decode into memory it allocates itself.
constexpr int64_t packMaxEntrySize = int64_t(1) << 30;

// Owns an open pack and closes it when it goes out of scope, on every path. It reads as the
// Pack* the operations below take, and as nullptr when nothing could be opened.
class PackHandle {
  public:
    PackHandle() = default;
    explicit PackHandle(std::unique_ptr<Pack> opened) : pack(std::move(opened)) {}
    operator Pack*() const { return pack.get(); }
    Pack* operator->() const { return pack.get(); }

  private:
    std::unique_ptr<Pack> pack;
};

PackHandle openPack(const std::string& path);  // empty when unreadable or not a pack
// A pack held in memory (the bytes must outlive the handle); empty when it is no pack.
PackHandle openPackMemory(const uint8_t* data, size_t size);

// Decodes the named entry (empty name: the walk's current entry) into buffer.
// Returns the bytes written, or -1 (missing entry, capacity too small, read or decode fault).
int64_t extractEntry(Pack* pack, const std::string& name, uint8_t* buffer, int64_t capacity);
// As extractEntry into a block of exactly the entry's size.
bool extractEntryToMemory(Pack* pack, const std::string& name, std::vector<uint8_t>& block);
// Decodes the entry and writes it to path; -1 on failure (a half-written file is removed).
int64_t extractEntryToFile(Pack* pack, const std::string& name, const std::string& path);

// Walking the entries in file order.
void examinePack(Pack* pack);
bool nextEntry(Pack* pack);
std::string entryName(Pack* pack);
int64_t entrySize(Pack* pack, int which);  // storedSize when which is 1, else size

// Decodes one block of outLength bytes; returns the compressed bytes consumed, or -1 on any fault.
int64_t decodeBlock(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t outLength);
// Walks one block like decodeBlock without writing anything: proves the block well formed.
int64_t checkBlock(const uint8_t* in, int64_t inLength, int64_t outLength);
// Decodes a whole "1zlb" stream into out; returns its decoded length, or -1 on any fault
// (including a decoded length above capacity).
int64_t decodeStream(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t capacity);
// Reads the decoded length from a stream header; -1 when the header is not valid.
int64_t streamDecodedLength(const uint8_t* in, int64_t inLength);
