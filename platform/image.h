// Decoded pictures in memory: PNG decoding and smooth resizing, before they become sprites.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace platform {

// Hands out memory for pixels without zero-filling it first: a decoder overwrites every byte.
// Large buffers come from huge pages (see memory.h).
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    T* allocate(size_t n) {
        void* block = n <= SIZE_MAX / sizeof(T) ? allocateBlock(n * sizeof(T)) : nullptr;
        // Out of memory for pixels: the game cannot go on, as with any allocation.
        if (block == nullptr) std::abort();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { freeBlock(block); }
    template <typename U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() noexcept = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// Straight RGBA bytes; resize() leaves new bytes as they come (assign() still fills).
using PixelBuffer = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

// A decoded picture: straight (not premultiplied) RGBA, 4 bytes a pixel, rows top to bottom.
struct Image {
    int64_t width = 0;
    int64_t height = 0;
    PixelBuffer pixels;
};

// Whether PNG bytes are whole: the signature, every chunk inside the bytes with its checksum right,
// a header first and an end last. Cheap (no decoding); a picture that passes can still hold image
// data that does not decode.
bool pngChunksIntact(const uint8_t* data, size_t size);

// Decodes a PNG held in memory. False (and an empty image) when the bytes are not a picture.
bool decodeImage(const uint8_t* data, size_t size, Image& image);

// Resizes: an even average of the pixels underneath when reducing, bilinear when enlarging,
// filtered on premultiplied colour. False when a size is not positive.
bool resizeImage(const Image& source, int64_t width, int64_t height, Image& result);

// The height of a picture fitted to a width, keeping its proportions: computed in single
// precision and rounded to the nearest integer, halves to even.
int64_t fittedHeight(int64_t imageWidth, int64_t imageHeight, int64_t width);

enum class DecodeProgress { More, Done, Failed };

// A PNG decoded a few rows at a time, resized on the way when asked for another size, so that
// decoding can be spread over idle moments and a large picture is never held at full size.
class ImageDecoder {
  public:
    ImageDecoder();
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Reads the header of the PNG bytes, which must stay in place until decoding ends. A width
    // or height of 0 keeps the picture's own size. False when the bytes do not start a readable
    // PNG of a usable size. Chunk and zlib checksums are checked while decoding (a checksum that
    // does not match fails it); `checksums` false skips them, only for benchmarks to weigh them.
    bool start(const uint8_t* data, size_t size, int64_t width, int64_t height, bool checksums = true);
    int64_t sourceWidth() const;
    int64_t sourceHeight() const;
    int64_t width() const;  // size of the result
    int64_t height() const;
    // Decodes about `rows` more rows of the PNG into pixels (width() x height() x 4 bytes, the
    // same buffer on every call).
    DecodeProgress step(uint8_t* pixels, int64_t rows);
    // The same without a buffer for the whole picture: each finished row (width() x 4 bytes) is
    // handed to `sink` with its number, top to bottom, and only a few rows are held at a time.
    // Only for pictures that are not interlaced (streamsRows()); others fail.
    using RowSink = std::function<void(int64_t y, const uint8_t* row)>;
    DecodeProgress step(const RowSink& sink, int64_t rows);
    bool streamsRows() const;
    // Lets go of the decoder's memory (the PNG bytes are no longer needed after this).
    void finish();

    struct State;

  private:
    DecodeProgress advance(uint8_t* pixels, const RowSink* sink, int64_t rows);
    std::unique_ptr<State> state_;
};

}  // namespace platform
