// Tests of the data pack reader, its block decoder and the tavimo-pack tool, on real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pack/pack.h"
#include "support/process.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Appends the low width bytes of value, lowest first, and drops the rest: 0x0102 with width 2
// becomes 02 01. Negative sizes cast to uint64_t come out in two's complement, which the tests of
// bad headers rely on.
void putLe(Bytes& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A temporary directory removed with everything in it.
struct TempDir {
    std::string path;
    TempDir() {
        path = makeTempDir();
    }
    // The error_code overload keeps remove_all from throwing out of a destructor. An empty path
    // means no directory was made, so there is nothing to remove.
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    // Plain joining with a slash, so a name may itself hold folders, as in "missing/card.bmp". The
    // result is a string that can go straight into a tool command line.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// False when the file cannot be opened, since the failed stream stays failed through the write.
bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A file that cannot be opened reads as empty, the same result as a file of no bytes.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds one block token by token, the way the decoder reads it: a tag word is placed in the
// stream when its first bit is needed.
struct BlockBuilder {
    Bytes out;
    // Index in out of the current tag word's low byte. The word is filled in after later bytes
    // have been appended, so its place has to be remembered.
    size_t tagPosition = 0;
    // Bits of the current tag word not used yet; at 0 the next bit opens a new word.
    int bitsLeft = 0;

    // The first byte of a block is raw and has no tag bit, so a match always has at least one byte
    // of output to copy from.
    explicit BlockBuilder(uint8_t first) { out.push_back(first); }
    // Bits fill a 16-bit little-endian word from the top. The first bit leaves bitsLeft at 15 and
    // sets 0x80 in the second byte; the ninth leaves it at 7 and sets 0x80 in the first. A full
    // word is not followed by a new one until another bit is needed, because an early word would
    // sit where the decoder expects a data byte.
    void bit(unsigned b) {
        if (bitsLeft == 0) {
            tagPosition = out.size();
            out.push_back(0);
            out.push_back(0);
            bitsLeft = 16;
        }
        --bitsLeft;
        if (b) out[tagPosition + (bitsLeft >= 8 ? 1 : 0)] |= uint8_t(1u << (bitsLeft & 7));
    }
    // Writes the bits below the highest set one, each followed by a flag that is 1 while more
    // follow. 5 is 101 in binary, so it becomes 0 1, then 1 0. The value must not be 0, as the
    // search for the top bit would not end in range, and 1 would write nothing at all, not even an
    // end flag; match passes 2 or more.
    void gamma(uint64_t value) {
        int top = 63;
        while (!((value >> top) & 1)) --top;
        for (int i = top - 1; i >= 0; --i) {
            bit(unsigned(value >> i) & 1u);
            bit(i > 0);
        }
    }
    // The tag bit goes first, because it may open a new tag word, which must stand before the
    // literal byte.
    BlockBuilder& literal(uint8_t b) {
        bit(0);
        out.push_back(b);
        return *this;
    }
    BlockBuilder& literals(const std::string& text) {
        for (char c : text) literal(uint8_t(c));
        return *this;
    }
    // Copies length bytes from distance bytes back. Length must be at least 4 so that length - 2
    // suits gamma, and distance at least 1. The distance less one is split: its high part plus 2
    // goes through gamma, its low byte is appended raw. For 700 that is 699, giving gamma(2 + 2)
    // and the byte 187.
    BlockBuilder& match(uint64_t length, uint64_t distance) {
        bit(1);
        gamma(length - 2);
        gamma(((distance - 1) >> 8) + 2);
        // Appended after both gammas, since either of them may have opened a tag word that the
        // decoder reads before this byte.
        out.push_back(uint8_t(distance - 1));
        return *this;
    }
};

// Puts a 24-byte header before the blocks: magic at 0, an ignored word at 4, decoded length at 8,
// block length at 16. The blocks follow with nothing between them. The lengths are taken as given
// and not checked against the blocks, so a test can make them disagree.
Bytes streamOf(int64_t decodedLength, int64_t blockLength, const std::vector<Bytes>& blocks,
               uint32_t magic = streamMagic) {
    Bytes out;
    putLe(out, magic, 4);
    putLe(out, 0x12345678, 4);  // not interpreted
    putLe(out, uint64_t(decodedLength), 8);
    putLe(out, uint64_t(blockLength), 8);
    for (const Bytes& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
}

// One pack entry as it will be written. Sizes and name length are kept apart from name and data so
// that a header can claim something its contents do not bear out.
struct RawEntry {
    int64_t size;
    int64_t storedSize;
    uint64_t nameLengthField;
    std::string name;
    Bytes data;
};

// An entry held verbatim has equal sizes. The header has no separate field that says whether the
// data is compressed.
RawEntry stored(const std::string& name, const Bytes& data) {
    return {int64_t(data.size()), int64_t(data.size()), name.size(), name, data};
}

// size is what the caller claims the stream decodes to; the stored size is the stream's real
// length, so the entry after it can still be found.
RawEntry compressed(const std::string& name, int64_t size, const Bytes& stream) {
    return {size, int64_t(stream.size()), name.size(), name, stream};
}

// Four magic bytes, then each entry's header, name and data in turn, with no index or count. The
// name length takes 8 bytes in version 1 and 2 in version 2, so an entry header is 24 or 18 bytes
// long.
Bytes packOf(int version, const std::vector<RawEntry>& entries) {
    Bytes out = bytesOf(version == 1 ? "1zlp" : "2zlp");
    for (const RawEntry& e : entries) {
        putLe(out, uint64_t(e.size), 8);
        putLe(out, uint64_t(e.storedSize), 8);
        putLe(out, e.nameLengthField, version == 1 ? 8 : 2);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

// "abcabc..." made of three literals and one far-reaching match, in two blocks of 8.
Bytes twoBlockStream() {
    // Each block starts again with a raw byte. The first gives 3 + 5 = 8 bytes, a full block, and
    // the second 3 + 4 = 7, together the 15 in the header. Each takes 6 bytes, so the whole stream
    // is 24 + 12 = 36 bytes, longer than what it decodes to.
    const Bytes first = BlockBuilder('a').literals("bc").match(5, 3).out;       // abcabcab
    const Bytes second = BlockBuilder('c').literals("ab").match(2 + 2, 3).out;  // cabcabc (7)
    return streamOf(15, 8, {first, second});
}

// Writes the bytes to a file and opens it as a pack. pack stays null if the write fails or
// openPack turns the file down. Members are destroyed in reverse order, so the handle goes before
// the directory is removed; keep dir declared first.
struct OpenedPack {
    TempDir dir;
    PackHandle pack;
    explicit OpenedPack(const Bytes& bytes) {
        if (writeFile(dir / "test.data", bytes)) pack = openPack(dir / "test.data");
    }
};

// ---------------------------------------------------------------------------------------------
// Block decoder

std::string repeated(const std::string& text, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += text;
    return s;
}

struct BlockCase {
    const char* what;
    Bytes block;
    int64_t outLength;
    std::string expected;  // decoded bytes; empty means the block must fail
};

// Each block is decoded and also run through checkBlock, which gets no output buffer and must
// still give the same answer: the number of input bytes used, or -1.
TEST(PackBlockDecoder, DecodesAndRejectsBlocks) {
    Bytes offTheEnd = BlockBuilder('a').literals("b").out;
    offTheEnd.pop_back();  // tag word present, literal byte missing
    // The block is the raw byte, a tag word, the literal and the distance byte; dropping the last
    // one leaves a complete tag word and gammas with no distance to read.
    Bytes halfGamma = BlockBuilder('a').literal('b').match(4, 2).out;
    halfGamma.resize(halfGamma.size() - 1);  // distance byte missing
    Bytes endlessGamma = {'a'};
    for (int i = 0; i < 16; ++i) endlessGamma.push_back(0xff);  // match bit, then gamma bits forever
    const std::vector<BlockCase> cases = {
        {"single literal", {'q'}, 1, "q"},
        {"literals", BlockBuilder('h').literals("ello").out, 5, "hello"},
        {"match repeats", BlockBuilder('a').literal('b').match(4, 2).out, 6, "ababab"},
        {"distance equal to output copies from the first byte", BlockBuilder('a').literals("bc").match(4, 3).out, 7,
         "abcabca"},
        {"overlapping run", BlockBuilder('z').match(9, 1).out, 10, "zzzzzzzzzz"},
        {"long match", BlockBuilder('x').literals("yz").match(300, 3).out, 303, repeated("xyz", 101)},
        {"distance past the output start", BlockBuilder('a').literals("bc").match(4, 4).out, 7, ""},
        {"far distance past the output start", BlockBuilder('a').literals("bc").match(4, 700).out, 7, ""},
        {"match past the output end", BlockBuilder('a').literal('b').match(6, 2).out, 6, ""},
        {"tag word missing", Bytes{'a'}, 2, ""},
        {"half a tag word", Bytes{'a', 0x00}, 2, ""},
        {"literal byte missing", offTheEnd, 2, ""},
        {"distance byte missing", halfGamma, 6, ""},
        {"gamma runs off the input", endlessGamma, 1 << 20, ""},
        {"empty input", Bytes{}, 1, ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly sized heap copies, so the sanitizers see any stray access.
        std::unique_ptr<uint8_t[]> in(new uint8_t[c.block.size() + (c.block.empty() ? 1 : 0)]);
        // data() of an empty vector may be null, which memcpy does not accept even for a length of
        // 0.
        if (!c.block.empty()) std::memcpy(in.get(), c.block.data(), c.block.size());
        std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(c.outLength)]);
        const int64_t used = decodeBlock(in.get(), int64_t(c.block.size()), out.get(), c.outLength);
        const bool wantSuccess = !c.expected.empty();
        EXPECT_EQ(checkBlock(in.get(), int64_t(c.block.size()), c.outLength), used);
        if (!wantSuccess) {
            EXPECT_EQ(used, -1);
            continue;
        }
        // A good block is used up to its last byte. A single literal uses 1 byte and needs no tag
        // word, since the output is complete before a bit is wanted.
        EXPECT_EQ(used, int64_t(c.block.size()));
        EXPECT_EQ(std::string(out.get(), out.get() + c.outLength), c.expected);
    }
}

// The second block is found only by where the first one ended, so a wrong count of used bytes in
// one block would spoil the next.
TEST(PackBlockDecoder, StreamDecodesBlocksBackToBack) {
    const Bytes stream = twoBlockStream();
    Bytes out(15);
    EXPECT_EQ(decodeStream(stream.data(), int64_t(stream.size()), out.data(), 15), 15);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabcabcabc");
    // The header says 15, so room for 14 is refused, and so is a stream lacking the second block's
    // distance byte.
    EXPECT_EQ(decodeStream(stream.data(), int64_t(stream.size()), out.data(), 14), -1);
    EXPECT_EQ(decodeStream(stream.data(), int64_t(stream.size()) - 1, out.data(), 15), -1);
}

// ---------------------------------------------------------------------------------------------
// Pack reader on hand-built packs

TEST(PackReader, FindsStoredAndCompressedEntriesInBothVersions) {
    // A stored entry that opens with text resembling a stream's magic must come back byte for
    // byte, not be taken for something to decode.
    const Bytes lookalike = bytesOf("1zlb and then some stored bytes");
    // Two mebibytes from a few bytes: far beyond ordinary ratios, so proven before allocating.
    const int64_t flatSize = 2 << 20;
    // One raw byte and one match at distance 1 that repeats it 2097151 times. The match needs 1 +
    // 40 + 2 bits, so three tag words, and the whole stream is 32 bytes long.
    const Bytes flat = streamOf(flatSize, flatSize, {BlockBuilder('-').match(uint64_t(flatSize) - 1, 1).out});
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        OpenedPack opened(packOf(
            version, {stored("font.ttf", bytesOf("glyphs")), compressed("card.bmp", 15, twoBlockStream()),
                      stored("verbatim.bin", lookalike), stored("empty", {}), compressed("flat", flatSize, flat)}));
        ASSERT_NE(opened.pack, nullptr);
        EXPECT_EQ(opened.pack->version, version);
        // Opening must not build the directory; the first extraction below does that without a
        // call to examinePack.
        EXPECT_FALSE(opened.pack->directoryBuilt);  // read on first use only
        struct Expect {
            const char* name;
            std::string content;
        };
        for (const Expect& e : {Expect{"font.ttf", "glyphs"}, Expect{"card.bmp", "abcabcabcabcabc"},
                                Expect{"verbatim.bin", std::string(lookalike.begin(), lookalike.end())},
                                Expect{"empty", ""}, Expect{"flat", std::string(size_t(flatSize), '-')}}) {
            SCOPED_TRACE(e.name);
            Bytes block;
            ASSERT_TRUE(extractEntryToMemory(opened.pack, e.name, block));
            EXPECT_EQ(std::string(block.begin(), block.end()), e.content);
            // Five bytes more than needed: the result must be the entry's size, not the buffer's,
            // and for the empty entry the buffer still has storage.
            Bytes buffer(e.content.size() + 5, 0xEE);
            EXPECT_EQ(extractEntry(opened.pack, e.name, buffer.data(), int64_t(buffer.size())),
                      int64_t(e.content.size()));
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + long(e.content.size())), e.content);
        }
        EXPECT_EQ(extractEntry(opened.pack, "Card.bmp", nullptr, 0), -1);  // case matters
        EXPECT_EQ(extractEntry(opened.pack, "card", nullptr, 0), -1);
    }
}

// The capacity has to be compared with the entry's size before any byte is copied or decoded, for
// stored and compressed entries alike. The 0xEE filling shows up a partial write.
TEST(PackReader, CapacityOneByteShortWritesNothing) {
    OpenedPack opened(packOf(2, {stored("a", bytesOf("stored!")), compressed("b", 15, twoBlockStream())}));
    ASSERT_NE(opened.pack, nullptr);
    for (auto [name, size] : {std::pair<const char*, size_t>{"a", 7}, {"b", 15}}) {
        Bytes buffer(size - 1, 0xEE);
        EXPECT_EQ(extractEntry(opened.pack, name, buffer.data(), int64_t(buffer.size())), -1);
        EXPECT_EQ(buffer, Bytes(size - 1, 0xEE));
    }
}

// The four magic bytes alone are a valid pack with no entries. An unknown version digit, a magic
// one byte short, an empty file and another format all give a null handle, as does a path that
// does not exist.
TEST(PackReader, EmptyPackAndNonPacks) {
    OpenedPack empty(bytesOf("2zlp"));
    ASSERT_NE(empty.pack, nullptr);
    examinePack(empty.pack);
    EXPECT_FALSE(nextEntry(empty.pack));
    EXPECT_EQ(extractEntry(empty.pack, "anything", nullptr, 0), -1);

    for (const char* bytes : {"3zlp", "2zl", "", "PK\3\4 zip"}) {
        SCOPED_TRACE(bytes);
        OpenedPack notPack(bytesOf(bytes));
        EXPECT_EQ(notPack.pack, nullptr);
    }
    EXPECT_EQ(openPack("/nonexistent/Tavimo.data"), nullptr);
}

TEST(PackReader, VersionOneUsesLowSixteenBitsOfNameLength) {
    RawEntry entry = stored("bgm.ogg", bytesOf("music"));
    // The low 16 bits still hold 7, the length of "bgm.ogg", and the upper bits are filled with
    // junk. Finding "next" afterwards shows that the junk did not move the place where the
    // following entry is looked for.
    entry.nameLengthField = 0xABCD123400000000ull | entry.name.size();
    OpenedPack opened(packOf(1, {entry, stored("next", bytesOf("1"))}));
    ASSERT_NE(opened.pack, nullptr);
    Bytes block;
    ASSERT_TRUE(extractEntryToMemory(opened.pack, "bgm.ogg", block));
    EXPECT_EQ(block, bytesOf("music"));
    ASSERT_TRUE(extractEntryToMemory(opened.pack, "next", block));
    EXPECT_EQ(block, bytesOf("1"));
}

// The first 64 entries fill the first step of the directory and the 65th forces the next, to 128.
// A pack of one entry already takes 64.
TEST(PackReader, WalkVisitsEntriesInOrderAndGrowsDirectoryBy64) {
    std::vector<RawEntry> entries;
    // Entry i holds i bytes of value i, so e0 is empty and a mix-up between neighbours shows in
    // the size.
    for (int i = 0; i < 65; ++i) entries.push_back(stored("e" + std::to_string(i), Bytes(size_t(i), uint8_t(i))));
    entries[3] = compressed("e3", 15, twoBlockStream());
    OpenedPack opened(packOf(2, entries));
    ASSERT_NE(opened.pack, nullptr);
    // An empty name means the entry the walk stands on. There is none before the first nextEntry
    // or after the last, and both give -1.
    EXPECT_EQ(extractEntry(opened.pack, "", nullptr, 0), -1);  // no current entry yet
    examinePack(opened.pack);
    EXPECT_EQ(opened.pack->directoryCapacity, 128);
    int count = 0;
    while (nextEntry(opened.pack)) {
        SCOPED_TRACE(count);
        EXPECT_EQ(entryName(opened.pack), "e" + std::to_string(count));
        const int64_t size = count == 3 ? 15 : count;
        EXPECT_EQ(entrySize(opened.pack, 0), size);
        // Selector 0 gives the unpacked size and 1 the size held in the pack; they differ only for
        // e3, with 15 against 36.
        EXPECT_EQ(entrySize(opened.pack, 1), count == 3 ? int64_t(twoBlockStream().size()) : size);
        Bytes buffer(size_t(size) + 1);
        EXPECT_EQ(extractEntry(opened.pack, "", buffer.data(), int64_t(buffer.size())), size);
        ++count;
    }
    EXPECT_EQ(count, 65);
    EXPECT_FALSE(nextEntry(opened.pack));
    EXPECT_EQ(extractEntry(opened.pack, "", nullptr, 0), -1);

    OpenedPack few(packOf(2, {stored("one", {})}));
    examinePack(few.pack);
    EXPECT_EQ(few.pack->directoryCapacity, 64);
}

TEST(PackReader, TruncatedDirectoryEndsAtLastCompleteEntry) {
    const Bytes full = packOf(2, {stored("first", bytesOf("12345")), stored("second", bytesOf("67890"))});
    // Magic, then the first entry's 18-byte version 2 header, 5-byte name and 5 bytes of data: the
    // second entry starts at 32. The cuts run from there to 60, one short of the full 61, and so
    // fall in its header, its name and its data.
    const size_t secondStart = 4 + 18 + 5 + 5;
    for (size_t cut = secondStart; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        OpenedPack opened(Bytes(full.begin(), full.begin() + long(cut)));
        ASSERT_NE(opened.pack, nullptr);
        examinePack(opened.pack);
        ASSERT_TRUE(nextEntry(opened.pack));
        EXPECT_EQ(entryName(opened.pack), "first");
        EXPECT_FALSE(nextEntry(opened.pack));
        EXPECT_EQ(extractEntry(opened.pack, "second", nullptr, 0), -1);
    }
}

// Two kinds of damage with different results. A bad stream under a sound header fails alone and
// later entries still read; a header that makes no sense leaves no way to find the next entry, so
// the directory stops before it.
TEST(PackReader, HostileEntriesFailCleanly) {
    const Bytes good = twoBlockStream();
    // Overwrites width bytes of a copy, lowest first. The offsets used are those of the stream
    // header: 0 for the magic, 8 for the decoded length and 16 for the block length.
    auto patched = [&](size_t at, uint64_t value, int width) {
        Bytes s = good;
        for (int i = 0; i < width; ++i) s[at + size_t(i)] = uint8_t(value >> (8 * i));
        return s;
    };
    Bytes cutBlock = good;
    // Takes the last literal and the distance byte off the second block. The entry's stored size
    // is taken from the shortened stream, so only decoding can find the fault.
    cutBlock.resize(cutBlock.size() - 2);
    struct Hostile {
        const char* what;
        RawEntry entry;
    };
    const std::vector<Hostile> cases = {
        {"stream magic wrong", compressed("x", 15, patched(0, 0x626C7A32, 4))},
        {"decoded length differs from size", compressed("x", 15, patched(8, 14, 8))},
        {"decoded length negative", compressed("x", 15, patched(8, uint64_t(-15), 8))},
        {"block length zero", compressed("x", 15, patched(16, 0, 8))},
        {"block length negative", compressed("x", 15, patched(16, uint64_t(-8), 8))},
        {"block length huge", compressed("x", 15, patched(16, uint64_t(1) << 62, 8))},
        {"size huge", compressed("x", int64_t(1) << 62, patched(8, uint64_t(1) << 62, 8))},
        {"size a gigabyte", compressed("x", 1 << 30, patched(8, 1 << 30, 8))},
        {"stream shorter than its header", compressed("x", 15, Bytes(good.begin(), good.begin() + 20))},
        {"last block cut short", compressed("x", 15, cutBlock)},
        {"size larger than decoded", compressed("x", 16, good)},
    };
    for (const Hostile& c : cases) {
        for (int version : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + " v" + std::to_string(version));
            OpenedPack opened(packOf(version, {c.entry, stored("after", bytesOf("ok"))}));
            ASSERT_NE(opened.pack, nullptr);
            // Larger than the 15 bytes the stream holds, so that in the cases with small sizes a
            // lack of room cannot be the cause of the failure.
            Bytes buffer(64);
            EXPECT_EQ(extractEntry(opened.pack, "x", buffer.data(), int64_t(buffer.size())), -1);
            Bytes block;
            EXPECT_FALSE(extractEntryToMemory(opened.pack, "x", block));
            EXPECT_EQ(extractEntryToFile(opened.pack, "x", opened.dir / "out"), -1);
            EXPECT_FALSE(std::filesystem::exists(opened.dir / "out"));
            EXPECT_TRUE(extractEntryToMemory(opened.pack, "after", block));  // the rest still reads
        }
    }

    // Headers that make no sense end the directory there.
    const std::vector<Hostile> headers = {
        {"negative size", {-1, 2, 1, "x", bytesOf("ab")}},
        {"negative stored size", {2, -2, 1, "x", bytesOf("ab")}},
        {"negative name length", {2, 2, 0xFFFF, "x", bytesOf("ab")}},
        {"stored size past the end", {2, int64_t(1) << 40, 1, "x", bytesOf("ab")}},
        {"name past the end", {2, 2, 30000, "x", bytesOf("ab")}},
    };
    // The good entry stands first here, because what follows the bad header is not reached: the
    // walk gives one entry and then ends. 0xFFFF counts as negative since the name length is read
    // as a signed 16-bit number.
    for (const Hostile& c : headers) {
        for (int version : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + " v" + std::to_string(version));
            OpenedPack opened(packOf(version, {stored("before", bytesOf("ok")), c.entry}));
            ASSERT_NE(opened.pack, nullptr);
            examinePack(opened.pack);
            EXPECT_TRUE(nextEntry(opened.pack));
            EXPECT_FALSE(nextEntry(opened.pack));
        }
    }
}

TEST(PackReader, ExtractToFileWritesAndRemovesHalfWrittenFiles) {
    OpenedPack opened(packOf(2, {compressed("card.bmp", 15, twoBlockStream())}));
    ASSERT_NE(opened.pack, nullptr);
    EXPECT_EQ(extractEntryToFile(opened.pack, "card.bmp", opened.dir / "card.bmp"), 15);
    EXPECT_EQ(readFile(opened.dir / "card.bmp"), bytesOf("abcabcabcabcabc"));
    EXPECT_EQ(extractEntryToFile(opened.pack, "card.bmp", opened.dir / "missing/card.bmp"), -1);
    // A file on a full disk: the write fails at the close and the file is removed again.
    const std::string full = opened.dir / "full";
    // Writes to /dev/full fail for lack of space, which gives a full disk without filling one.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    EXPECT_EQ(extractEntryToFile(opened.pack, "card.bmp", full), -1);
    struct stat info;
    // lstat looks at the link itself and not at the device behind it, so it fails only once the
    // link has been removed.
    EXPECT_NE(lstat(full.c_str(), &info), 0);
}

// ---------------------------------------------------------------------------------------------
// The real tool

struct ToolRun {
    // status is the tool's exit code, or -1 if it did not exit normally, for example when a signal
    // ended it.
    int status;
    std::string out;
    std::string err;
};

// The command goes through the shell unquoted, so arguments are split at spaces and paths must not
// contain any. Output is caught in two files in dir that the next run overwrites; use the returned
// strings to compare runs.
ToolRun runTool(const TempDir& dir, const std::string& arguments) {
    const std::string command = std::string(TAVIMO_BUILD_DIR) + "/tavimo-pack " + arguments + " >" + (dir / "stdout") +
                                " 2>" + (dir / "stderr");
    const int raw = std::system(command.c_str());
    const Bytes out = readFile(dir / "stdout");
    const Bytes err = readFile(dir / "stderr");
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(out.begin(), out.end()),
            std::string(err.begin(), err.end())};
}

// Deterministic test contents: text, 24-bit pixels with gradients and flat areas, noise.
Bytes textLike(size_t n) {
    static const char* words[] = {"card ", "pair ", "the ", "memory ", "match ", "tile ", "board\n", "game ", "turn "};
    std::string s;
    uint32_t seed = 7;
    while (s.size() < n) {
        // The generator wraps at 32 bits, and the word is picked from the upper half because the
        // low bits of such a generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        s += words[(seed >> 16) % 9];
    }
    // The loop ends at or past n, so the last word is cut to give exactly n bytes.
    s.resize(n);
    return bytesOf(s);
}

Bytes pixelLike(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        // Rows of 256 pixels with 3 bytes each, in a chequered pattern of 32 by 32 squares. Odd
        // squares hold a gradient along x that wraps at 256, even ones a flat 200, 150, 100.
        const size_t pixel = i / 3, x = pixel % 256, y = pixel / 256;
        b[i] = (x / 32 + y / 32) % 2 ? uint8_t(x + (i % 3) * 40) : uint8_t(200 - (i % 3) * 50);
    }
    return b;
}

// A xorshift generator: a seed of 0 would stay 0 and give only zero bytes, so pass another value.
// The output has next to nothing for a compressor to find.
Bytes noise(size_t n, uint32_t seed) {
    Bytes b(n);
    for (uint8_t& v : b) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = uint8_t(seed);
    }
    return b;
}

TEST(PackTool, RoundTripsEveryLevelAndVersion) {
    TempDir dir;
    struct Source {
        const char* name;
        Bytes content;
        bool shrinks;
    };
    // shrinks tells which contents must get smaller at every level. For the others the listed
    // stored size must equal the size, so the tool has to keep them verbatim when compression
    // gains nothing.
    const std::vector<Source> sources = {
        {"help.txt", textLike(200000), true},
        {"tile.bmp", pixelLike(150000), true},
        {"noise.bin", noise(50000, 99), false},
        {"empty", {}, false},
        {"one", {'1'}, false},
    };
    std::string files;
    for (const Source& s : sources) {
        ASSERT_TRUE(writeFile(dir / s.name, s.content));
        files += " " + (dir / s.name);
    }
    for (int version : {1, 2}) {
        for (int level = 0; level <= 7; ++level) {
            SCOPED_TRACE("version " + std::to_string(version) + " level " + std::to_string(level));
            const std::string pack = dir / "out.data";
            const std::string options = " --version " + std::to_string(version) + " --level " + std::to_string(level);
            ASSERT_EQ(runTool(dir, "create " + pack + options + files).status, 0);
            const Bytes first = readFile(pack);
            // The same command a second time over the same file: equal bytes show that nothing
            // from the run, such as a time, gets into the pack.
            ASSERT_EQ(runTool(dir, "create " + pack + options + files).status, 0);
            EXPECT_EQ(readFile(pack), first);  // deterministic

            const ToolRun list = runTool(dir, "list " + pack);
            ASSERT_EQ(list.status, 0);
            std::istringstream lines(list.out);
            for (const Source& s : sources) {
                std::string name;
                long long size = -1, storedSize = -1;
                std::string line;
                ASSERT_TRUE(std::getline(lines, line));
                std::istringstream fields(line);
                // Read up to the tab and not by >>, since the name is the first of three fields
                // parted by tabs. The lines must come in the order the files were given.
                std::getline(fields, name, '\t');
                fields >> size >> storedSize;
                EXPECT_EQ(name, s.name);
                EXPECT_EQ(size, (long long)s.content.size());
                if (s.shrinks)
                    EXPECT_LT(storedSize, size * 6 / 10);
                else
                    EXPECT_EQ(storedSize, size);
            }
            // A new folder for each combination, such as x25 for version 2 level 5, so files from
            // an earlier round cannot satisfy the check. The tool makes the folder itself.
            const std::string out = dir / ("x" + std::to_string(version) + std::to_string(level));
            ASSERT_EQ(runTool(dir, "extract " + pack + " " + out).status, 0);
            for (const Source& s : sources) EXPECT_EQ(readFile(out + "/" + s.name), s.content) << s.name;
        }
    }
}

TEST(PackTool, StoredOptionAndTenMebibyteEntry) {
    TempDir dir;
    Bytes big = pixelLike(10 << 20);
    const Bytes tail = noise(1 << 20, 5);
    // One mebibyte of noise from the fourth on puts a stretch that will not shrink between parts
    // that do. It is a tenth of the file, so getting below half the size is still within reach.
    std::copy(tail.begin(), tail.end(), big.begin() + (4 << 20));
    ASSERT_TRUE(writeFile(dir / "big.bmp", big));
    for (const char* options : {"--stored", "--level 7", "--version 1 --level 3"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(
            runTool(dir, std::string("create ") + (dir / "big.data") + " " + options + " " + (dir / "big.bmp")).status,
            0);
        // Opened with the reader library instead of the tool, so the tool's packs are checked
        // against the code that reads them elsewhere in these tests.
        PackHandle pack = openPack(dir / "big.data");
        ASSERT_NE(pack, nullptr);
        examinePack(pack);
        ASSERT_TRUE(nextEntry(pack));
        EXPECT_EQ(entrySize(pack, 0), int64_t(big.size()));
        if (std::string(options) == "--stored")
            EXPECT_EQ(entrySize(pack, 1), int64_t(big.size()));
        else
            EXPECT_LT(entrySize(pack, 1), int64_t(big.size()) / 2);
        Bytes block;
        EXPECT_TRUE(extractEntryToMemory(pack, "big.bmp", block));
        // Compared as a bool, since EXPECT_EQ would try to print the vectors on a mismatch.
        EXPECT_TRUE(block == big);
    }
}

// Extraction must skip names that lead out of the target or are not in plain form, and still write
// the good ones. "link/escape" looks harmless as text and leaves the target only through the
// symlink, so checking the name alone would not catch it.
TEST(PackTool, ExtractRefusesNamesOutsideTheDirectory) {
    TempDir dir;
    const std::string outside = dir / "outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    const std::string target = dir / "target";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(symlink(outside.c_str(), (target + "/link").c_str()), 0);
    const std::vector<std::string> refused = {"../escape", "/tmp/absolute", "",           "sub/../../escape",
                                              "a//b",      "./x",           "link/escape"};
    std::vector<RawEntry> entries = {stored("kept.txt", bytesOf("kept")), stored("sub/inner.txt", bytesOf("inner"))};
    for (const std::string& name : refused) entries.push_back(stored(name, bytesOf("bad")));
    ASSERT_TRUE(writeFile(dir / "evil.data", packOf(2, entries)));

    const ToolRun run = runTool(dir, "extract " + (dir / "evil.data") + " " + target);
    // One refused name is enough for status 1, even though the good entries have been extracted.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("../escape"), std::string::npos);
    EXPECT_EQ(readFile(target + "/kept.txt"), bytesOf("kept"));
    EXPECT_EQ(readFile(target + "/sub/inner.txt"), bytesOf("inner"));
    EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
    // Nothing may have been written through the link either.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute"));
}

// A pack or file that cannot be read or written ends with status 1, a usage error with status 2.
TEST(PackTool, FailuresExitWithOneAndUsageErrorsWithTwo) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "a.txt", bytesOf("alpha")));
    ASSERT_TRUE(writeFile(dir / "junk.data", bytesOf("not a pack at all")));
    ASSERT_EQ(runTool(dir, "create " + (dir / "p.data") + " " + (dir / "a.txt")).status, 0);
    // Option values out of range and unknown commands count as usage errors; a wrong file, a
    // missing entry or a folder that does not exist counts as a failure of the work itself.
    const std::vector<std::pair<std::string, int>> failing = {
        {"list " + (dir / "junk.data"), 1},
        {"list " + (dir / "none.data"), 1},
        {"extract " + (dir / "p.data") + " " + (dir / "o") + " missing.txt", 1},
        {"create " + (dir / "q.data") + " --level 8 " + (dir / "a.txt"), 2},
        {"create " + (dir / "q.data") + " --version 3 " + (dir / "a.txt"), 2},
        {"create " + (dir / "q.data") + " " + (dir / "nothing.txt"), 1},
        {"create " + (dir / "nodir/q.data") + " " + (dir / "a.txt"), 1},
        {"frobnicate " + (dir / "p.data"), 2},
    };
    for (const auto& [arguments, status] : failing) {
        SCOPED_TRACE(arguments);
        const ToolRun run = runTool(dir, arguments);
        EXPECT_EQ(run.status, status);
        EXPECT_FALSE(run.err.empty());
    }
    // Three of the failing create commands name this file, and none may leave it behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "q.data"));
    const ToolRun list = runTool(dir, "list " + (dir / "p.data"));
    // Name, size and stored size: the 5 bytes of "alpha" are kept as they are.
    EXPECT_EQ(list.out, "a.txt\t5\t5\n");
}

}  // namespace
