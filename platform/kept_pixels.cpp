// Pictures fitted to a width, and the file that keeps a fitted picture's pixels from one start
// to the next.
#include "platform/kept_pixels.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/internal.h"

namespace platform {

// The size a picture is decoded at when fitted to `width` (0 x 0: its own), and that size in
// pixels; false when the PNG header does not read.
bool fittedSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height, int64_t& pixelWidth,
                int64_t& pixelHeight) {
    ImageDecoder header;
    if (data == nullptr || !header.start(data, size, 0, 0)) return false;
    height = 0;
    if (width > 0 && header.sourceWidth() != width) {
        height = fittedHeight(header.sourceWidth(), header.sourceHeight(), width);
        if (!sizeAllowed(width, height)) width = height = 0;  // too odd to fit: kept as it is
    } else {
        width = 0;
    }
    pixelWidth = width > 0 ? width : header.sourceWidth();
    pixelHeight = width > 0 ? height : header.sourceHeight();
    return true;
}

namespace {

// A file of kept pixels: this header, then the straight RGBA rows. It is only ever read back on
// the machine that wrote it.
struct KeptHeader {
    char magic[8];
    uint32_t version;
    uint32_t width, height;   // of the pixels
    uint32_t fittedTo;        // the width asked for
    uint64_t sourceBytes;     // the PNG bytes they were decoded from: their length,
    uint32_t sourceChecksum;  // their CRC-32
    uint32_t pixelChecksum;   // and the pixels' own Adler-32
};
constexpr char keptMagic[8] = {'T', 'a', 'v', 'i', 'm', 'o', 'P', 'x'};
// Changed whenever decoding or fitting would give other pixels from the same bytes.
constexpr uint32_t keptVersion = 1;

KeptHeader keptHeaderFor(const uint8_t* data, size_t size, int64_t width, int64_t pixelWidth, int64_t pixelHeight) {
    KeptHeader header{};
    std::memcpy(header.magic, keptMagic, sizeof keptMagic);
    header.version = keptVersion;
    header.width = static_cast<uint32_t>(pixelWidth);
    header.height = static_cast<uint32_t>(pixelHeight);
    header.fittedTo = static_cast<uint32_t>(std::max<int64_t>(width, 0));
    header.sourceBytes = size;
    header.sourceChecksum = static_cast<uint32_t>(crc32_z(0, data, size));
    return header;
}

bool readFully(int fd, uint8_t* out, size_t length) {
    while (length > 0) {
        const ssize_t got = read(fd, out, length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

// The kept file opened and read past its header when it says it holds exactly these pixels (the
// pixels themselves are not yet checked); -1 otherwise.
int openKeptPixels(const std::string& path, const KeptHeader& expected, KeptHeader& found) {
    // A named pipe or a device put in the cache's place is refused at once, like a missing file.
    const int fd = openRegularFile(path, false);
    if (fd < 0) return -1;
    const size_t bytes = size_t{expected.width} * expected.height * 4;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == sizeof found + bytes &&
        readFully(fd, reinterpret_cast<uint8_t*>(&found), sizeof found) &&
        std::memcmp(found.magic, expected.magic, sizeof found.magic) == 0 && found.version == expected.version &&
        found.width == expected.width && found.height == expected.height && found.fittedTo == expected.fittedTo &&
        found.sourceBytes == expected.sourceBytes && found.sourceChecksum == expected.sourceChecksum)
        return fd;
    close(fd);
    return -1;
}

// The kept pixels when the file holds exactly these, whole; empty otherwise.
PixelBuffer readKeptPixels(const std::string& path, const KeptHeader& expected) {
    KeptHeader found{};
    const int fd = openKeptPixels(path, expected, found);
    if (fd < 0) return {};
    const size_t bytes = size_t{expected.width} * expected.height * 4;
    PixelBuffer pixels;
    pixels.resize(bytes);
    if (!readFully(fd, pixels.data(), bytes) || adler32_z(1, pixels.data(), bytes) != found.pixelChecksum)
        pixels = PixelBuffer();
    close(fd);
    return pixels;
}

// Written under a temporary name and renamed into place, so a reader never sees half a file.
void writeKeptPixels(const std::string& path, KeptHeader header, const PixelBuffer& pixels) {
    header.pixelChecksum = static_cast<uint32_t>(adler32_z(1, pixels.data(), pixels.size()));
    const size_t slash = path.rfind('/');
    std::string temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    bool ok = writeAllBytes(fd, reinterpret_cast<const uint8_t*>(&header), sizeof header) &&
              writeAllBytes(fd, pixels.data(), pixels.size());
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}


}  // namespace

// True when the kept file says it holds these bytes fitted to that width.
bool keptPixelsWaiting(const uint8_t* data, size_t size, int64_t width, const std::string& keptPath) {
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    if (keptPath.empty() || !fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return false;
    KeptHeader found{};
    const int fd = openKeptPixels(keptPath, keptHeaderFor(data, size, width, pixelWidth, pixelHeight), found);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// A picture's pixels fitted to a width: read from the kept file when it holds them, else decoded
// (and then kept). Touches nothing but its arguments, so it runs on any thread; empty when the
// bytes do not decode.
PixelBuffer fitPixels(const uint8_t* data, size_t size, int64_t width, const std::string& keptPath) {
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    if (!pngChunksIntact(data, size) || !fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return {};
    const KeptHeader header =
        keptPath.empty() ? KeptHeader{} : keptHeaderFor(data, size, width, pixelWidth, pixelHeight);
    PixelBuffer pixels;
    if (!keptPath.empty()) pixels = readKeptPixels(keptPath, header);
    if (!pixels.empty()) return pixels;
    ImageDecoder decoder;
    if (!decoder.start(data, size, width, height)) return {};
    pixels.resize(static_cast<size_t>(decoder.width() * decoder.height() * 4));
    if (decoder.step(pixels.data(), INT64_MAX) != DecodeProgress::Done) return {};
    if (!keptPath.empty()) writeKeptPixels(keptPath, header, pixels);
    return pixels;
}

}  // namespace platform
