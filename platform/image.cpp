// PNG decoding with libpng, a few rows at a time, and smooth resizing of straight-RGBA pictures
// in fixed-point arithmetic over strips of rows.
#include "platform/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>
#include <zlib.h>

namespace platform {

namespace {

//---- Filter taps -------------------------------------------------------------------------------

constexpr int weightBits = 14;
constexpr int32_t weightOne = 1 << weightBits;

// Every output position of one axis reads `count` neighbouring source positions from its first
// one; the weights of each position add up to weightOne exactly.
struct AxisTaps {
    int64_t count = 1;
    std::vector<int32_t> first;
    std::vector<int32_t> weights;  // count per output position
};

// Reducing averages every source pixel under the output pixel, weighted by how much of it is
// covered (no aliasing on the large shrinks of the art); enlarging is bilinear.
AxisTaps axisTaps(int64_t from, int64_t to) {
    std::vector<int64_t> firsts(static_cast<size_t>(to));
    std::vector<std::vector<double>> raw(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    for (int64_t i = 0; i < to; ++i) {
        std::vector<double>& w = raw[static_cast<size_t>(i)];
        int64_t first = 0;
        if (from == to) {
            first = i;
            w.push_back(1.0);
        } else if (to < from) {
            const double low = static_cast<double>(i) * scale, high = static_cast<double>(i + 1) * scale;
            const int64_t last = std::min<int64_t>(static_cast<int64_t>(std::ceil(high)), from) - 1;
            first = -1;
            for (int64_t s = static_cast<int64_t>(std::floor(low)); s <= last; ++s) {
                const double covered =
                    std::min(high, static_cast<double>(s + 1)) - std::max(low, static_cast<double>(s));
                if (covered <= 1e-9) {
                    if (first >= 0) break;
                    continue;
                }
                if (first < 0) first = s;
                w.push_back(covered);
            }
            if (first < 0) {
                first = std::clamp<int64_t>(static_cast<int64_t>(low), 0, from - 1);
                w.assign(1, 1.0);
            }
        } else {
            const double centre =
                std::clamp((static_cast<double>(i) + 0.5) * scale - 0.5, 0.0, static_cast<double>(from - 1));
            first = static_cast<int64_t>(std::floor(centre));
            const double f = centre - static_cast<double>(first);
            w.push_back(1.0 - f);
            if (first + 1 < from) w.push_back(f);
        }
        firsts[static_cast<size_t>(i)] = first;
    }
    AxisTaps taps;
    for (const auto& w : raw) taps.count = std::max<int64_t>(taps.count, static_cast<int64_t>(w.size()));
    taps.first.resize(static_cast<size_t>(to));
    taps.weights.assign(static_cast<size_t>(to * taps.count), 0);
    for (int64_t i = 0; i < to; ++i) {
        const std::vector<double>& w = raw[static_cast<size_t>(i)];
        double total = 0.0;
        for (double v : w) total += v;
        // Padded to the common count with zero weights, kept inside the picture.
        const int64_t first = std::min(firsts[static_cast<size_t>(i)], from - taps.count);
        const int64_t skip = firsts[static_cast<size_t>(i)] - first;
        int32_t* out = &taps.weights[static_cast<size_t>(i * taps.count + skip)];
        int32_t sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            out[k] = static_cast<int32_t>(std::lround(w[k] / total * weightOne));
            sum += out[k];
            if (out[k] > out[largest]) largest = k;
        }
        out[largest] += weightOne - sum;
        taps.first[static_cast<size_t>(i)] = static_cast<int32_t>(first);
    }
    return taps;
}

// Filters one row across: each output pixel is the weighted sum of `N` (or taps.count when N is
// 0) neighbouring source pixels, all four channels alike, shifted down by `Shift` bits.
// Four channels of one pixel side by side, worked on at once.
typedef uint32_t Lanes __attribute__((vector_size(16)));
typedef uint8_t PixelBytes __attribute__((vector_size(4)));

template <typename In, int Shift, int N>
void filterAcross(const In* row, uint16_t* out, const AxisTaps& taps, int64_t width) {
    const int64_t n = N > 0 ? N : taps.count;
    const int32_t* first = taps.first.data();
    const int32_t* weights = taps.weights.data();
    const Lanes rounding = {1u << (Shift - 1), 1u << (Shift - 1), 1u << (Shift - 1), 1u << (Shift - 1)};
    for (int64_t x = 0; x < width; ++x) {
        const In* p = row + static_cast<int64_t>(first[x]) * 4;
        const int32_t* w = weights + x * n;
        Lanes sum = rounding;
        for (int64_t k = 0; k < n; ++k, p += 4) {
            const Lanes pixel = {p[0], p[1], p[2], p[3]};
            sum += pixel * static_cast<uint32_t>(w[k]);
        }
        sum >>= Shift;
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<uint16_t>(sum[c]);
    }
}

template <typename In, int Shift>
void filterAcross(const In* row, uint16_t* out, const AxisTaps& taps, int64_t width) {
    switch (taps.count) {
        case 1: filterAcross<In, Shift, 1>(row, out, taps, width); break;
        case 2: filterAcross<In, Shift, 2>(row, out, taps, width); break;
        case 3: filterAcross<In, Shift, 3>(row, out, taps, width); break;
        case 4: filterAcross<In, Shift, 4>(row, out, taps, width); break;
        default: filterAcross<In, Shift, 0>(row, out, taps, width); break;
    }
}

// Rounded division by 255 for values up to 65535.
inline uint32_t divide255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

//---- Resizing over strips of rows --------------------------------------------------------------

// Takes source rows one after another and writes each result row as soon as every source row it
// needs has arrived; only the few rows the vertical filter spans are held, filtered across.
//
// Opaque pictures are filtered on their colour as it is (8 extra bits of precision); pictures
// with transparency on premultiplied colour (c * a, alpha as a * 255), so transparent pixels
// leave no dark fringes.
class StripResizer {
  public:
    void setup(int64_t sourceWidth, int64_t sourceHeight, int64_t width, int64_t height, bool opaque) {
        sourceWidth_ = sourceWidth;
        width_ = width;
        height_ = height;
        opaque_ = opaque;
        across_ = axisTaps(sourceWidth, width);
        down_ = axisTaps(sourceHeight, height);
        if (!opaque) premultiplied_.resize(static_cast<size_t>(sourceWidth * 4));
        ring_.resize(static_cast<size_t>(down_.count * width * 4));
        sums_.resize(static_cast<size_t>(width * 4));
        received_ = 0;
        emitted_ = 0;
    }

    // Built twice, the whole filtering inlined: for processors with AVX2 (chosen when the game
    // starts) and for any x86-64. The results are the same to the bit; the first is about three
    // times as fast.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
    __attribute__((target_clones("avx2", "default"), flatten))
#endif
    void
    push(const uint8_t* row, uint8_t* result, const ImageDecoder::RowSink* sink = nullptr) {
        uint16_t* filtered = &ring_[static_cast<size_t>((received_ % down_.count) * width_ * 4)];
        if (opaque_)
            filterOpaqueRow(row, filtered);
        else
            filterRow(row, filtered);
        ++received_;
        while (emitted_ < height_ && down_.first[static_cast<size_t>(emitted_)] + down_.count <= received_) {
            if (sink != nullptr) {
                if (out_.empty()) out_.resize(static_cast<size_t>(width_ * 4));
                writeRow(emitted_, out_.data());
                (*sink)(emitted_, out_.data());
            } else {
                writeRow(emitted_, result + emitted_ * width_ * 4);
            }
            ++emitted_;
        }
    }

  private:
    // Colour * 256: the weights' 14 bits less 6.
    void filterOpaqueRow(const uint8_t* row, uint16_t* out) const {
        filterAcross<uint8_t, 6>(row, out, across_, width_);
    }

    void filterRow(const uint8_t* row, uint16_t* out) {
        uint16_t* pre = premultiplied_.data();
        for (int64_t x = 0; x < sourceWidth_; ++x) {
            const uint32_t a = row[x * 4 + 3];
            pre[x * 4 + 0] = static_cast<uint16_t>(row[x * 4 + 0] * a);
            pre[x * 4 + 1] = static_cast<uint16_t>(row[x * 4 + 1] * a);
            pre[x * 4 + 2] = static_cast<uint16_t>(row[x * 4 + 2] * a);
            pre[x * 4 + 3] = static_cast<uint16_t>(a * 255);
        }
        filterAcross<uint16_t, weightBits>(pre, out, across_, width_);
    }

    void writeRow(int64_t y, uint8_t* out) {
        const int64_t n = down_.count;
        const int64_t first = down_.first[static_cast<size_t>(y)];
        const int32_t* w = &down_.weights[static_cast<size_t>(y * n)];
        const int64_t values = width_ * 4;
        uint32_t* sums = sums_.data();
        std::fill(sums_.begin(), sums_.end(), 0u);
        for (int64_t k = 0; k < n; ++k) {
            const uint32_t wk = static_cast<uint32_t>(w[k]);
            if (wk == 0) continue;
            const uint16_t* row = &ring_[static_cast<size_t>(((first + k) % down_.count) * values)];
            // Blocks of a fixed length, which the compiler turns into vector instructions.
            int64_t j = 0;
            for (; j + 16 <= values; j += 16)
                for (int l = 0; l < 16; ++l) sums[j + l] += static_cast<uint32_t>(row[j + l]) * wk;
            for (; j < values; ++j) sums[j] += static_cast<uint32_t>(row[j]) * wk;
        }
        if (opaque_) {
            const Lanes rounding = {1u << 21, 1u << 21, 1u << 21, 1u << 21};
            for (int64_t x = 0; x < width_; ++x) {
                Lanes v;
                memcpy(&v, sums + x * 4, sizeof v);
                PixelBytes q = __builtin_convertvector((v + rounding) >> 22, PixelBytes);
                q[3] = 255;
                memcpy(out + x * 4, &q, sizeof q);
            }
            return;
        }
        for (int64_t x = 0; x < width_; ++x) {
            const uint32_t* s = &sums[x * 4];
            const uint32_t alpha = (s[3] + weightOne / 2) >> weightBits;  // a * 255
            uint8_t* q = out + x * 4;
            if (alpha == 0) {
                q[0] = q[1] = q[2] = q[3] = 0;
                continue;
            }
            // Back to straight colour: c * a / (a * 255 / 255), through one reciprocal a pixel.
            const uint64_t inverse = (uint64_t{255} << 32) / alpha;
            for (int c = 0; c < 3; ++c) {
                const uint64_t v = ((s[c] + weightOne / 2) >> weightBits) * inverse + (uint64_t{1} << 31);
                q[c] = static_cast<uint8_t>(std::min<uint64_t>(v >> 32, 255));
            }
            q[3] = static_cast<uint8_t>(divide255(alpha));
        }
    }

    int64_t sourceWidth_ = 0, width_ = 0, height_ = 0;
    bool opaque_ = false;
    AxisTaps across_, down_;
    std::vector<uint16_t> premultiplied_;  // one source row
    std::vector<uint16_t> ring_;           // the last down_.count rows, filtered across
    std::vector<uint32_t> sums_;
    std::vector<uint8_t> out_;  // the row handed to a sink
    int64_t received_ = 0, emitted_ = 0;
};

}  // namespace

//---- Decoding ---------------------------------------------------------------------------------

struct ImageDecoder::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    int64_t sourceWidth = 0, sourceHeight = 0, width = 0, height = 0;
    int passes = 1;
    int64_t rowsRead = 0;  // over every interlace pass
    bool opaque = false;
    bool resizing = false;
    bool prepared = false;
    bool checksums = true;
    PixelBuffer source;  // one source row, or the whole picture when interlaced and resized
    StripResizer resizer;

    ~State() {
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

namespace {

using State = ImageDecoder::State;

[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t length) {
    auto* state = static_cast<State*>(png_get_io_ptr(png));
    if (length > state->size - state->offset) png_error(png, "truncated");
    memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

// Header and conversion to 8-bit straight RGBA in sRGB; false on a libpng error.
bool readHeader(State& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, pngRead);
    // A damaged picture must fail, not draw garbage: libpng checks the chunk checksums and zlib's
    // own by default. Benchmarks switch both off to weigh what they cost.
    if (!s.checksums) {
        png_set_crc_action(s.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#if defined(PNG_IGNORE_ADLER32) && defined(PNG_SET_OPTION_SUPPORTED)
        png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_set_user_limits(s.png, 16384, 16384);
    png_read_info(s.png, s.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    png_set_expand(s.png);
    if (depth == 16) png_set_scale_16(s.png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(s.png);
    if (!alpha) png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_alpha_mode(s.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    s.passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    s.sourceWidth = w;
    s.sourceHeight = h;
    s.opaque = !alpha;
    return png_get_rowbytes(s.png, s.info) == static_cast<size_t>(w) * 4;
}

// Reads rows until `end` (counted over every pass) into the picture's pixels, or hands them to
// `sink` (a picture that is not interlaced); false on a libpng error.
bool readRows(State& s, uint8_t* pixels, const ImageDecoder::RowSink* sink, int64_t end) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    while (s.rowsRead < end) {
        const int64_t y = s.rowsRead % s.sourceHeight;
        uint8_t* row = !s.resizing && sink == nullptr ? pixels + y * s.sourceWidth * 4
                       : s.passes > 1                 ? s.source.data() + y * s.sourceWidth * 4
                                                      : s.source.data();
        png_read_row(s.png, row, nullptr);
        if (s.resizing && s.passes == 1) s.resizer.push(row, pixels, sink);
        if (!s.resizing && sink != nullptr) (*sink)(y, row);
        ++s.rowsRead;
    }
    return true;
}

}  // namespace

ImageDecoder::ImageDecoder() = default;
ImageDecoder::~ImageDecoder() = default;

bool ImageDecoder::start(const uint8_t* data, size_t size, int64_t width, int64_t height, bool checksums) {
    state_.reset();
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    auto s = std::make_unique<State>();
    s->data = data;
    s->size = size;
    s->checksums = checksums;
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s.get(), pngError, pngWarning);
    if (s->png == nullptr) return false;
    s->info = png_create_info_struct(s->png);
    if (s->info == nullptr || !readHeader(*s) || s->sourceWidth <= 0 || s->sourceHeight <= 0) return false;
    s->width = width > 0 ? width : s->sourceWidth;
    s->height = height > 0 ? height : s->sourceHeight;
    if (s->width > 16384 || s->height > 16384) return false;
    s->resizing = s->width != s->sourceWidth || s->height != s->sourceHeight;
    state_ = std::move(s);
    return true;
}

int64_t ImageDecoder::sourceWidth() const { return state_ ? state_->sourceWidth : 0; }
int64_t ImageDecoder::sourceHeight() const { return state_ ? state_->sourceHeight : 0; }
int64_t ImageDecoder::width() const { return state_ ? state_->width : 0; }
int64_t ImageDecoder::height() const { return state_ ? state_->height : 0; }

DecodeProgress ImageDecoder::step(uint8_t* pixels, int64_t rows) {
    if (pixels == nullptr) return DecodeProgress::Failed;
    return advance(pixels, nullptr, rows);
}

DecodeProgress ImageDecoder::step(const RowSink& sink, int64_t rows) {
    if (!streamsRows()) return DecodeProgress::Failed;
    return advance(nullptr, &sink, rows);
}

bool ImageDecoder::streamsRows() const { return state_ && state_->passes == 1; }

DecodeProgress ImageDecoder::advance(uint8_t* pixels, const RowSink* sink, int64_t rows) {
    if (!state_) return DecodeProgress::Failed;
    State& s = *state_;
    if (!s.prepared) {
        if (s.resizing) {
            s.source.resize(static_cast<size_t>(s.sourceWidth * 4 * (s.passes > 1 ? s.sourceHeight : 1)));
            s.resizer.setup(s.sourceWidth, s.sourceHeight, s.width, s.height, s.opaque);
        }
        s.prepared = true;
    }
    // Rows handed on pass through one source row.
    if (sink != nullptr && s.source.empty()) s.source.resize(static_cast<size_t>(s.sourceWidth * 4));
    const int64_t total = s.passes * s.sourceHeight;
    const int64_t end = s.rowsRead + std::clamp<int64_t>(rows, 1, total - s.rowsRead);
    if (!readRows(s, pixels, sink, end)) {
        finish();
        return DecodeProgress::Failed;
    }
    if (s.rowsRead < total) return DecodeProgress::More;
    if (s.resizing && s.passes > 1)
        for (int64_t y = 0; y < s.sourceHeight; ++y) s.resizer.push(s.source.data() + y * s.sourceWidth * 4, pixels);
    finish();
    return DecodeProgress::Done;
}

void ImageDecoder::finish() { state_.reset(); }

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool pngChunksIntact(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    size_t at = 8;
    bool first = true, imageData = false;
    while (size - at >= 12) {
        const uint32_t length = bigEndian32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        const uint8_t* type = data + at + 4;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + length);
        if (crc != bigEndian32(type + 4 + length)) return false;
        if (first && (memcmp(type, "IHDR", 4) != 0 || length != 13)) return false;
        first = false;
        if (memcmp(type, "IDAT", 4) == 0) imageData = true;
        at += 12 + length;
        if (memcmp(type, "IEND", 4) == 0) return imageData;
    }
    return false;
}

bool decodeImage(const uint8_t* data, size_t size, Image& image) {
    image = Image{};
    ImageDecoder decoder;
    if (!decoder.start(data, size, 0, 0)) return false;
    PixelBuffer pixels;
    pixels.resize(static_cast<size_t>(decoder.width() * decoder.height() * 4));
    const int64_t width = decoder.width(), height = decoder.height();
    if (decoder.step(pixels.data(), INT64_MAX) != DecodeProgress::Done) return false;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return true;
}

//---- Resizing ---------------------------------------------------------------------------------

bool resizeImage(const Image& source, int64_t width, int64_t height, Image& result) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
        source.pixels.size() < static_cast<size_t>(source.width * source.height * 4))
        return false;
    const int64_t sw = source.width, sh = source.height;
    bool opaque = true;
    for (int64_t i = 0; i < sw * sh && opaque; ++i) opaque = source.pixels[static_cast<size_t>(i * 4 + 3)] == 255;
    StripResizer resizer;
    resizer.setup(sw, sh, width, height, opaque);
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width * height * 4));
    for (int64_t y = 0; y < sh; ++y) resizer.push(&source.pixels[static_cast<size_t>(y * sw * 4)], out.pixels.data());
    result = std::move(out);
    return true;
}

int64_t fittedHeight(int64_t imageWidth, int64_t imageHeight, int64_t width) {
    if (imageWidth <= 0) return 0;
    return static_cast<int64_t>(std::nearbyint(static_cast<float>(
        static_cast<double>(width) * static_cast<double>(imageHeight) / static_cast<double>(imageWidth))));
}

}  // namespace platform
