// Writer side of the data pack: a hash-chain LZ77 parser for the bit-tagged block code, and the pack writer.
#include "tools/tavimo-pack/pack_writer.h"

#include <cstring>
#include <memory>

#include "pack/pack.h"

namespace {

// Compresses buffers with an LZ77 code and assembles them into a pack image in memory. buildPack
// writes the entry headers and lets encodeStream cut the content into blocks; encodeBlock walks
// one block, asking MatchFinder for repeats and handing literals and matches to BitWriter. Each
// block gets a new finder and writer, so matches stay within their block. A position must be
// searched before it is inserted, or it would find itself at distance 0.
struct LevelTuning {
    int chainDepth;  // candidates examined per position
    int niceLength;  // a match this long ends the search
    bool lazy;       // look one byte ahead for a longer match
};

// Indexed by level, like levelTunings: level 0 pairs 8192-byte blocks with 4 candidates per
// position, level 7 pairs 786432 bytes with 128. Larger blocks let matches reach further back.
constexpr int64_t levelBlockLengths[packMaxLevel + 1] = {8192, 32768, 65536, 98304, 131072, 262144, 524288, 786432};
constexpr LevelTuning levelTunings[packMaxLevel + 1] = {{4, 32, false},  {8, 64, false},   {16, 128, true},
                                                        {24, 128, true}, {32, 256, true},  {48, 256, true},
                                                        {64, 512, true}, {128, 1024, true}};

constexpr int maxHashBits = 18;
constexpr int minMatch = 4;  // gamma values start at 2, so a match is at least 2 + 2 bytes

// Keeps the top bits of the product, where low and high input bits both have influence. Four bytes
// must be readable at p; memcpy allows any alignment.
uint32_t hash4(const uint8_t* p, int bits) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - bits);
}

void putLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Emits literals, tag words and matches in the order the decoder reads them: a tag word is
// reserved in the output at the moment its first bit is written.
struct BitWriter {
    uint8_t* out;
    int64_t position = 0;
    int64_t tagPosition = -1;
    uint32_t tag = 0;
    int bitsLeft = 0;

    // tagPosition is -1 until the first bit is written, so a one-byte block, which needs no tag,
    // gets none.
    void flushTag() {
        if (tagPosition >= 0) {
            out[tagPosition] = uint8_t(tag);
            out[tagPosition + 1] = uint8_t(tag >> 8);
        }
    }
    // Bits fill a word from the top down: the first lands in bit 15, the sixteenth in bit 0. b
    // must be 0 or 1.
    void bit(uint32_t b) {
        if (bitsLeft == 0) {
            flushTag();
            tagPosition = position;
            position += 2;
            tag = 0;
            bitsLeft = 16;
        }
        --bitsLeft;
        tag |= b << bitsLeft;
    }
    // Leaves out the leading one and sends each lower bit followed by a flag that is 1 while more
    // follow. 5 is 101 in binary, so 0 1 1 0 goes out. The value 1 would emit nothing at all.
    void gamma(uint64_t value)  // value >= 2
    {
        const int top = 63 - __builtin_clzll(value);
        for (int i = top - 1; i >= 0; --i) {
            bit(uint32_t(value >> i) & 1u);
            bit(i > 0 ? 1u : 0u);
        }
    }
    void byte(uint8_t b) { out[position++] = b; }
};

int gammaBits(uint64_t value) { return 2 * (63 - __builtin_clzll(value)); }

// Bits a match costs; used to weigh a longer far match against a shorter near one.
int matchCost(int64_t length, int64_t distance) {
    // Length 6 at distance 300 costs 1 flag bit, 4 for gamma(4), 2 for gamma(3) and 8 for the low
    // distance byte: 15 bits, against 54 for six literals.
    return 1 + gammaBits(uint64_t(length - 2)) + gammaBits(uint64_t(((distance - 1) >> 8) + 2)) + 8;
}

// head holds the latest position for each hash and prev links a position to the previous one with
// the same hash; -1 ends the chain. The input is borrowed and must outlive the finder.
struct MatchFinder {
    const uint8_t* in;
    int64_t length;
    LevelTuning tuning;
    int hashBits;  // a small block gets a small table: clearing it costs as much as the block
    std::unique_ptr<int32_t[]> head;
    std::unique_ptr<int32_t[]> prev;

    MatchFinder(const uint8_t* data, int64_t n, LevelTuning t)
        : in(data),
          length(n),
          tuning(t),
          hashBits(bitsFor(n)),
          head(new int32_t[size_t(1) << hashBits]),
          prev(new int32_t[size_t(n)]) {
        // prev needs no clearing, because insert writes a position's link before head makes it
        // reachable.
        for (size_t i = 0; i < (size_t(1) << hashBits); ++i) head[i] = -1;
    }

    static int bitsFor(int64_t n) {
        int bits = 8;
        while (bits < maxHashBits && (int64_t(1) << bits) < n) ++bits;
        return bits;
    }

    // Call once per position in rising order: a second call would link the position to itself. The
    // last three positions lack four bytes to hash and are skipped.
    void insert(int64_t position) {
        if (position + minMatch > length) return;
        const uint32_t h = hash4(in + position, hashBits);
        prev[size_t(position)] = head[h];
        head[h] = int32_t(position);
    }

    // Best match at position among earlier positions of the block; length 0 when none.
    void find(int64_t position, int64_t& bestLength, int64_t& bestDistance) const {
        bestLength = 0;
        bestDistance = 0;
        if (position + minMatch > length) return;
        const int64_t maxLength = length - position;
        const uint8_t* here = in + position;
        int32_t candidate = head[hash4(here, hashBits)];
        int bestScore = 0;
        for (int depth = tuning.chainDepth; candidate >= 0 && depth > 0; --depth, candidate = prev[size_t(candidate)]) {
            const uint8_t* there = in + candidate;
            // A longer match must also agree at the byte just past the current best, so this one
            // comparison can spare the full count. A rejected candidate still uses up depth.
            if (bestLength > 0 && (bestLength >= maxLength || there[bestLength] != here[bestLength])) continue;
            int64_t n = 0;
            while (n + 8 <= maxLength) {
                uint64_t a, b;
                std::memcpy(&a, here + n, 8);
                std::memcpy(&b, there + n, 8);
                if (a != b) {
                    // On a little-endian machine the lowest differing bit lies in the first
                    // differing byte: bit 19 means 19 >> 3 = 2 more equal bytes.
                    n += __builtin_ctzll(a ^ b) >> 3;
                    goto counted;
                }
                n += 8;
            }
            while (n < maxLength && here[n] == there[n]) ++n;
        counted:
            // Different bytes can share a hash, so a candidate may match fewer than four.
            if (n < minMatch) continue;
            const int64_t distance = position - candidate;
            const int score = int(n * 9) - matchCost(n, distance);  // bits saved over literals
            if (score > bestScore) {
                bestScore = score;
                bestLength = n;
                bestDistance = distance;
                if (n >= tuning.niceLength || n >= maxLength) break;
            }
        }
    }
};

}  // namespace

// Levels above the table get 1 MiB blocks, while encodeBlock clamps them to the tuning of
// packMaxLevel.
int64_t blockLengthForLevel(int level) {
    if (level < 0) level = 0;
    if (level > packMaxLevel) return 1048576;
    return levelBlockLengths[level];
}

// Literals are the worst case, as find returns only matches that save bits: 16 literals need 16
// flag bits, or 2 bytes, which is length / 8. The constant covers short blocks and a partly used
// last tag.
int64_t encodeBound(int64_t length) { return length + length / 8 + 16; }

int64_t encodeBlock(const uint8_t* in, int64_t length, uint8_t* out, int level) {
    if (length <= 0) return 0;
    if (level < 0) level = 0;
    if (level > packMaxLevel) level = packMaxLevel;
    BitWriter writer{out};
    // Nothing precedes the first byte that it could match, so it goes out without a flag bit.
    writer.byte(in[0]);
    MatchFinder finder(in, length, levelTunings[level]);
    finder.insert(0);
    int64_t position = 1;
    bool lookedAhead = false;  // the match at position was already found by the look-ahead
    int64_t aheadLength = 0, aheadDistance = 0;
    while (position < length) {
        int64_t matchLength, distance;
        if (lookedAhead) {
            matchLength = aheadLength;
            distance = aheadDistance;
            lookedAhead = false;
        } else {
            finder.find(position, matchLength, distance);
        }
        if (matchLength > 0 && finder.tuning.lazy && matchLength < finder.tuning.niceLength) {
            // One byte later may start a clearly better match: then this byte goes as a literal.
            finder.insert(position);
            int64_t nextLength, nextDistance;
            finder.find(position + 1, nextLength, nextDistance);
            const int here = int(matchLength * 9) - matchCost(matchLength, distance);
            // The extra 9 is the literal spent on waiting. With distances up to 256, length 4 here
            // saves 36 - 13 = 23 bits; length 5 next saves 45 - 13 - 9 = 23 and loses the tie,
            // length 6 saves 54 - 15 - 9 = 30 and wins.
            const int there = nextLength > 0 ? int(nextLength * 9) - matchCost(nextLength, nextDistance) - 9 : 0;
            if (there > here) {
                writer.bit(0);
                writer.byte(in[position]);
                ++position;
                lookedAhead = true;
                aheadLength = nextLength;
                aheadDistance = nextDistance;
                continue;
            }
            writer.bit(1);
            writer.gamma(uint64_t(matchLength - 2));
            writer.gamma(uint64_t(((distance - 1) >> 8) + 2));
            writer.byte(uint8_t(distance - 1));
            // Starts at 1 because position itself was inserted before the look-ahead.
            for (int64_t i = 1; i < matchLength; ++i) finder.insert(position + i);
            position += matchLength;
            continue;
        }
        if (matchLength == 0) {
            writer.bit(0);
            writer.byte(in[position]);
            finder.insert(position);
            ++position;
            continue;
        }
        writer.bit(1);
        writer.gamma(uint64_t(matchLength - 2));
        // Distance 300 is sent as 299: the gamma carries (299 >> 8) + 2 = 3, the byte after it 43.
        // Adding 2 keeps the gamma within its valid range.
        writer.gamma(uint64_t(((distance - 1) >> 8) + 2));
        writer.byte(uint8_t(distance - 1));
        for (int64_t i = 0; i < matchLength; ++i) finder.insert(position + i);
        position += matchLength;
    }
    // The last tag word is usually only partly filled and would otherwise never reach the output.
    writer.flushTag();
    return writer.position;
}

std::vector<uint8_t> encodeStream(const uint8_t* in, int64_t length, int level) {
    const int64_t blockLength = blockLengthForLevel(level);
    std::vector<uint8_t> stream;
    putLe(stream, streamMagic, 4);
    putLe(stream, 0, 4);
    putLe(stream, uint64_t(length), 8);
    putLe(stream, uint64_t(blockLength), 8);
    // Sized for a full block and reused; the last block may be shorter.
    std::vector<uint8_t> scratch(size_t(encodeBound(blockLength)));
    for (int64_t done = 0; done < length; done += blockLength) {
        const int64_t thisBlock = length - done < blockLength ? length - done : blockLength;
        const int64_t written = encodeBlock(in + done, thisBlock, scratch.data(), level);
        stream.insert(stream.end(), scratch.begin(), scratch.begin() + written);
    }
    return stream;
}

// Entries follow the magic back to back, without a count. On failure pack keeps the entries
// written so far, so use it only when the result is true.
bool buildPack(const std::vector<PackSource>& sources, int version, int level, bool stored, std::vector<uint8_t>& pack,
               std::string& error) {
    pack.clear();
    putLe(pack, version == 1 ? packMagicVersion1 : packMagicVersion2, 4);
    for (const PackSource& source : sources) {
        // The reader treats the name length as a signed 16-bit count in both versions.
        if (source.name.size() > 32767) {
            error = "entry name too long: " + source.name.substr(0, 64) + "...";
            return false;
        }
        const int64_t size = int64_t(source.content.size());
        std::vector<uint8_t> stream;
        if (!stored && size > 0) stream = encodeStream(source.content.data(), size, level);
        // A stream that is not strictly smaller is dropped for the raw content. No flag records
        // the choice: the two sizes are equal for raw entries and differ for compressed ones.
        const bool compressed = !stream.empty() && int64_t(stream.size()) < size;
        const std::vector<uint8_t>& data = compressed ? stream : source.content;
        putLe(pack, uint64_t(size), 8);
        putLe(pack, uint64_t(data.size()), 8);
        putLe(pack, source.name.size(), version == 1 ? 8 : 2);
        pack.insert(pack.end(), source.name.begin(), source.name.end());
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return true;
}
