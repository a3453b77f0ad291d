// Writer side of the data pack: the block encoder and the pack file writer used by tavimo-pack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int packMaxLevel = 7;

// Block length written for a compression level 0..7.
int64_t blockLengthForLevel(int level);

// Worst-case encoded size of one block of the given length.
int64_t encodeBound(int64_t length);

// Encodes one block of in[0..length) into out (at least encodeBound(length) bytes);
// returns the bytes written.
int64_t encodeBlock(const uint8_t* in, int64_t length, uint8_t* out, int level);

// A whole "1zlb" stream: header, then one block per blockLengthForLevel(level) bytes.
std::vector<uint8_t> encodeStream(const uint8_t* in, int64_t length, int level);

struct PackSource {
    std::string name;
    std::vector<uint8_t> content;
};

// Encodes the whole pack file in memory. Entries are compressed at the level unless stored is
// set or compression would not make them smaller. False (with a message) when a name cannot be
// represented.
bool buildPack(const std::vector<PackSource>& sources, int version, int level, bool stored, std::vector<uint8_t>& pack,
               std::string& error);
