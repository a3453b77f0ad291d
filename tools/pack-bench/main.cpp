// pack-bench: measures the pack block decoder against zlib inflate and memcpy, and the compression ratio.
//
// usage: pack-bench [--level 0..7] [--repeat N] [PACK]
// Prints, for the contents of PACK (when given) and for a generated 64 MiB mixed corpus, the decode
// throughput of the pack code, of zlib's inflate (level 6) and of memcpy on the same bytes.
#include <time.h>
#include <zlib.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack.h"
#include "tools/tavimo-pack/pack_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Processor time of this thread: steadier than wall time on a shared, busy machine.
struct Clock {
    using time_point = double;
    // Only the difference between two readings has a meaning. Time spent blocked, such as waiting
    // for the disk, is not counted, because the thread uses no processor then.
    static double now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

double seconds(double from) { return Clock::now() - from; }

// Best time of several runs of one operation.
template <typename Operation>
double bestOf(int repeat, Operation operation) {
    // Larger than any real run time, so the first run replaces it. With repeat below 1 it would be
    // returned as it is; main refuses such values.
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        // The operation reports failure by returning false. That ends the whole process, since the
        // time of a failed decode says nothing.
        if (!operation()) {
            fprintf(stderr, "pack-bench: a decoding failed\n");
            exit(1);
        }
        const double t = seconds(start);
        // The minimum is kept rather than a mean, because disturbances such as cold caches only
        // make a run longer.
        if (t < best) best = t;
    }
    return best;
}

// Xorshift generator. The state is both memory and result, so a state of zero would give zeros
// forever and the seed must be non-zero. Passing it by reference continues one sequence across
// calls.
uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void appendText(Bytes& out, size_t n, uint32_t& state) {
    static const char* words[] = {"the",   "card",    "pair",   "memory",   "match", "board",    "turn",
                                  "tile",  "picture", "player", "time",     "menu",  "settings", "music",
                                  "sound", "screen",  "window", "language", "of",    "and",      "a",
                                  "to",    "in",      "is",     "with",     "face",  "down",     "up"};
    // Both pushes below check against this end, so exactly n bytes are added and the last word may
    // be cut short.
    const size_t end = out.size() + n;
    size_t column = 0;
    while (out.size() < end) {
        const char* w = words[nextRandom(state) % (sizeof words / sizeof *words)];
        for (const char* p = w; *p && out.size() < end; ++p) out.push_back(uint8_t(*p));
        // Counts the word and its separator. At column 68, "card" gives 73, which is over 70, so
        // the separator becomes a line feed and the count restarts.
        column += strlen(w) + 1;
        if (out.size() < end) out.push_back(column > 70 ? '\n' : (nextRandom(state) % 13 == 0 ? ',' : ' '));
        if (column > 70) column = 0;
    }
}

void appendPixels(Bytes& out, size_t n, uint32_t& state) {
    // A 512-pixel-wide RGBA picture: gradients, flat shapes and a little sensor noise.
    const size_t start = out.size();
    // Sized first and then filled by index. n need not be a multiple of four, as the inner loop
    // also stops at n.
    out.resize(start + n);
    // One draw tints the whole picture: bits 0 to 5 shift red and bits 8 to 13 shift green, so
    // each call gives different gradients.
    const uint32_t shade = nextRandom(state);
    for (size_t i = 0; i < n; i += 4) {
        const size_t pixel = i / 4, x = pixel % 512, y = pixel / 512;
        // Tiles of 64 by 48 pixels are flat where column plus row divides by 3: tile (1, 2) is
        // flat, tile (1, 1) is a gradient.
        const bool shape = ((x / 64) + (y / 48)) % 3 == 0;
        // About one pixel in eight draws a second number, 0 to 3. It reaches only the red of
        // gradient pixels, where sums wrap at 256: 255 + 63 becomes 62.
        const uint8_t wobble = (nextRandom(state) & 7) == 0 ? uint8_t(nextRandom(state) & 3) : 0;
        const uint8_t rgba[4] = {uint8_t(shape ? 230 : (x / 2 + (shade & 63)) + wobble),
                                 uint8_t(shape ? 180 : (y / 3 + ((shade >> 8) & 63))), uint8_t(shape ? 40 : x ^ y),
                                 255};
        for (size_t k = 0; k < 4 && i + k < n; ++k) out[start + i + k] = rgba[k];
    }
}

void appendRandom(Bytes& out, size_t n, uint32_t& state) {
    for (size_t i = 0; i < n; ++i) out.push_back(uint8_t(nextRandom(state) >> 7));
}

Bytes mixedCorpus(size_t total) {
    Bytes out;
    out.reserve(total);
    // A fixed seed makes the corpus identical on each run, so results can be compared.
    uint32_t state = 2463534242u;
    const size_t chunk = 1 << 20;
    for (size_t i = 0; out.size() < total; ++i) {
        const size_t n = total - out.size() < chunk ? total - out.size() : chunk;
        // For 64 MiB this makes 26 chunks of text, 26 of pixels and 12 of random bytes.
        switch (i % 5) {
            case 0:
            case 2: appendText(out, n, state); break;
            case 1:
            case 3: appendPixels(out, n, state); break;
            default: appendRandom(out, n, state); break;
        }
    }
    return out;
}

double megabytesPerSecond(size_t bytes, double t) { return double(bytes) / 1e6 / t; }

// Compresses content with the pack code and with zlib, then times the three decoders.
void measure(const char* title, const Bytes& content, int level, int repeat) {
    // Encoding is timed once, unlike decoding, so its figure varies more between runs.
    const auto encodeStart = Clock::now();
    const Bytes stream = encodeStream(content.data(), int64_t(content.size()), level);
    const double encodeTime = seconds(encodeStart);

    // Starts as the worst-case size for the buffer; compress2 then replaces it with the real
    // length, which the inflate runs and the ratio use.
    uLongf zlibLength = compressBound(uLong(content.size()));
    Bytes deflated(zlibLength);
    const auto zlibStart = Clock::now();
    if (compress2(deflated.data(), &zlibLength, content.data(), uLong(content.size()), 6) != Z_OK) {
        fprintf(stderr, "pack-bench: zlib compression failed\n");
        exit(1);
    }
    const double zlibEncodeTime = seconds(zlibStart);

    Bytes out(content.size() + 1);
    const double packTime = bestOf(repeat, [&] {
        return decodeStream(stream.data(), int64_t(stream.size()), out.data(), int64_t(content.size())) ==
               int64_t(content.size());
    });
    // Compared outside the timed operation, so the check costs no measured time, and before the
    // zlib runs overwrite the buffer.
    if (std::memcmp(out.data(), content.data(), content.size()) != 0) {
        fprintf(stderr, "pack-bench: the pack code did not round-trip\n");
        exit(1);
    }
    const double zlibTime = bestOf(repeat, [&] {
        // Capacity going in, decoded length coming out, so it must be set again for each run.
        uLongf length = uLongf(content.size());
        return uncompress(out.data(), &length, deflated.data(), zlibLength) == Z_OK && length == content.size();
    });
    const double copyTime = bestOf(repeat, [&] {
        std::memcpy(out.data(), content.data(), content.size());
        // Tells the compiler that the copied bytes may be read, so it cannot drop a memcpy whose
        // result nobody uses.
        asm volatile("" : : "r"(out.data()) : "memory");
        return true;
    });

    const double size = double(content.size());
    printf("%s: %.2f MiB\n", title, size / 1048576.0);
    printf("  %-22s %10s %10s %10s %12s\n", "", "ratio", "decode", "vs inflate", "encode");
    // The ratio is compressed size over original size, so lower is better. Speed-up divides times:
    // inflate 0.2 s against 0.1 s prints 2.00x.
    printf("  %-22s %9.1f%% %6.0f MB/s %9.2fx %7.1f MB/s\n", ("pack code, level " + std::to_string(level)).c_str(),
           100.0 * double(stream.size()) / size, megabytesPerSecond(content.size(), packTime), zlibTime / packTime,
           megabytesPerSecond(content.size(), encodeTime));
    printf("  %-22s %9.1f%% %6.0f MB/s %9.2fx %7.1f MB/s\n", "zlib inflate, level 6", 100.0 * double(zlibLength) / size,
           megabytesPerSecond(content.size(), zlibTime), 1.0, megabytesPerSecond(content.size(), zlibEncodeTime));
    printf("  %-22s %9.1f%% %6.0f MB/s %9.2fx\n", "memcpy", 100.0, megabytesPerSecond(content.size(), copyTime),
           zlibTime / copyTime);
    printf("  pack decoder speed = %.2f x inflate, %.3f x memcpy\n", zlibTime / packTime, copyTime / packTime);
}

// The pack's own entries: its stored ratio, extraction from the file, and then its contents
// re-measured through all three decoders.
bool measurePack(const std::string& path, int level, int repeat) {
    PackHandle pack = openPack(path);
    if (!pack) {
        fprintf(stderr, "pack-bench: %s: not a readable pack\n", path.c_str());
        return false;
    }
    Bytes all;
    int64_t stored = 0, compressedEntries = 0, entries = 0;
    examinePack(pack);
    while (nextEntry(pack)) {
        Bytes block;
        if (!extractEntryToMemory(pack, "", block)) {
            fprintf(stderr, "pack-bench: %s: entry %s does not decode\n", path.c_str(), entryName(pack).c_str());
            return false;
        }
        all.insert(all.end(), block.begin(), block.end());
        stored += entrySize(pack, 1);
        // An entry counts as compressed when its two sizes differ; the comparison adds 0 or 1.
        compressedEntries += entrySize(pack, 1) != entrySize(pack, 0);
        ++entries;
    }
    // Room for all entries together, so each single one fits. Every extraction starts at the front
    // again and overwrites the one before.
    Bytes buffer(all.size() + 1);
    const double extractTime = bestOf(repeat, [&] {
        // Starts each timed walk over the entries, so its cost and that of nextEntry are part of
        // the extraction time.
        examinePack(pack);
        while (nextEntry(pack))
            if (extractEntry(pack, "", buffer.data(), int64_t(buffer.size())) < 0) return false;
        return true;
    });
    printf(
        "%s: %lld entries (%lld compressed), %.2f MiB decoded, stored as %.1f%%; extracting all from the file: %.0f "
        "MB/s\n",
        path.c_str(), (long long)entries, (long long)compressedEntries, double(all.size()) / 1048576.0,
        all.empty() ? 100.0 : 100.0 * double(stored) / double(all.size()), megabytesPerSecond(all.size(), extractTime));
    // An empty pack is left out because measure divides by the content size.
    if (!all.empty()) measure("  its contents re-encoded", all, level, repeat);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int level = 7, repeat = 5;
    std::string packPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option without a value fails this test and, starting with a dash, ends at the usage
        // text. So does a second path.
        if ((argument == "--level" || argument == "--repeat") && i + 1 < argc) {
            (argument == "--level" ? level : repeat) = atoi(argv[++i]);
        } else if (argument[0] != '-' && packPath.empty()) {
            packPath = argument;
        } else {
            fprintf(stderr, "usage: pack-bench [--level 0..7] [--repeat N] [PACK]\n");
            return 1;
        }
    }
    // atoi gives 0 for text that is not a number, so such a repeat count is refused here.
    if (level < 0 || level > packMaxLevel || repeat < 1) {
        fprintf(stderr, "pack-bench: level must be 0..7 and repeat at least 1\n");
        return 1;
    }
    if (!packPath.empty() && !measurePack(packPath, level, repeat)) return 1;
    measure("generated mixed corpus (40% text, 40% pixels, 20% random)", mixedCorpus(64u << 20), level, repeat);
    return 0;
}
