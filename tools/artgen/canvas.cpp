// Drawing helpers shared by all pictures: canvases, colours, shapes, soft shadows and PNG output.
#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "quantise.h"

// Draws shapes and soft shadows with cairo and writes canvases as PNG. makeCanvas creates a
// surface and its context, which freeCanvas must release; the path helpers only add to the current
// path and leave filling to the caller. softShadow fills a mask, blurs it and paints a colour
// through it. writePng first undoes cairo's premultiplied alpha, then stores the pixels as RGB,
// RGBA or palette indices.
Rgb mix(Rgb a, Rgb b, double t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Canvas makeCanvas(int width, int height) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    canvas.cr = cairo_create(canvas.surface);
    return canvas;
}

void freeCanvas(Canvas& canvas) {
    if (canvas.cr) cairo_destroy(canvas.cr);
    if (canvas.surface) cairo_surface_destroy(canvas.surface);
    // Cleared pointers make a second call on the same canvas do nothing.
    canvas.cr = nullptr;
    canvas.surface = nullptr;
}

void setColour(cairo_t* cr, Rgb colour, double alpha) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void addStop(cairo_pattern_t* pattern, double offset, Rgb colour, double alpha) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held to half the shorter side: a 40 by 20 box asked for 15 gets 10, which
    // makes its ends half circles.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top right corner, and cairo joins each to the next with a
    // straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circlePath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// A box blur's mean with rounding, (sum + window / 2) / window, looked up instead of divided.
struct BoxMeans {
    int window;
    std::vector<uint8_t> table;
    // The table has one entry for each possible sum of window bytes. Radius 2 gives a window of 5
    // and sums 0 to 1275; a sum of 7 gives (7 + 2) / 5 = 1, and 8 gives 2.
    explicit BoxMeans(int radius) : window(2 * radius + 1), table(static_cast<size_t>(255 * window + 1)) {
        for (size_t sum = 0; sum < table.size(); ++sum)
            table[sum] = static_cast<uint8_t>((static_cast<int>(sum) + window / 2) / window);
    }
};

// One pass of a running-sum box blur along a row; the edge pixels stand in for those beyond it.
static void boxBlurRow(uint8_t* data, int count, int radius, const BoxMeans& means, std::vector<uint8_t>& scratch) {
    // The sums must use the unblurred values, which writing into data would destroy.
    scratch.assign(data, data + count);
    int sum = 0;
    // The first window is centred on pixel 0, with the edge repeated. For 10, 20, 30 and radius 1
    // the sum is 10 + 10 + 20 = 40, giving 13; moving on adds 30 and drops 10, so the next sum is
    // 60, giving 20.
    for (int i = -radius; i <= radius; ++i) sum += scratch[std::clamp(i, 0, count - 1)];
    for (int i = 0; i < count; ++i) {
        data[i] = means.table[sum];
        sum += scratch[std::min(i + radius + 1, count - 1)] - scratch[std::max(i - radius, 0)];
    }
}

// The same pass down every column at once, a row at a time, so that memory is read in order.
static void boxBlurColumns(uint8_t* data, int width, int height, int stride, int radius, const BoxMeans& means,
                           std::vector<uint8_t>& scratch, std::vector<int>& sums) {
    scratch.assign(data, data + static_cast<size_t>(stride) * height);
    // One running sum per column, set back to zero because the vector is reused by each pass.
    sums.assign(width, 0);
    auto row = [&](int y) { return scratch.data() + static_cast<size_t>(std::clamp(y, 0, height - 1)) * stride; };
    for (int i = -radius; i <= radius; ++i) {
        const uint8_t* in = row(i);
        for (int x = 0; x < width; ++x) sums[x] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* out = data + static_cast<size_t>(y) * stride;
        // These two rows move the window from y to y + 1, so they are applied after row y has been
        // written.
        const uint8_t* entering = row(std::min(y + radius + 1, height - 1));
        const uint8_t* leaving = row(std::max(y - radius, 0));
        for (int x = 0; x < width; ++x) {
            out[x] = means.table[sums[x]];
            sums[x] += entering[x] - leaving[x];
        }
    }
}

// Three box blurs approximate a Gaussian of the given radius on an A8 surface.
static void blurAlpha(cairo_surface_t* surface, double radius) {
    // Cairo must finish pending drawing before the bytes are touched directly, and be told of the
    // change afterwards with mark_dirty.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // A radius of 10 gives 10 / 1.7 = 5.88, rounded to 6, a window of 13 pixels. The minimum of 1
    // means that even a radius of 0 blurs slightly.
    int box = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
    const BoxMeans means(box);
    std::vector<uint8_t> scratch;
    std::vector<int> sums;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) boxBlurRow(data + y * stride, width, box, means, scratch);
        boxBlurColumns(data, width, height, stride, box, means, scratch, sums);
    }
    cairo_surface_mark_dirty(surface);
}

void softShadow(Canvas& canvas, const std::function<void(cairo_t*)>& buildPath, double radius, double dx, double dy,
                Rgb colour, double alpha) {
    // The mask is as large as the canvas, so parts of the shape outside it are cut off before the
    // blur and cast no shadow inward.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, canvas.width, canvas.height);
    cairo_t* mcr = cairo_create(mask);
    // The offset has to be set before the path is built. The path is made on this separate
    // context, so a transformation on the canvas does not reach buildPath, though it does apply
    // when the mask is painted.
    cairo_translate(mcr, dx, dy);
    buildPath(mcr);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    cairo_fill(mcr);
    cairo_destroy(mcr);
    blurAlpha(mask, radius);
    // Saving and restoring gives the caller back the source colour that setColour replaces.
    cairo_save(canvas.cr);
    setColour(canvas.cr, colour, alpha);
    cairo_mask_surface(canvas.cr, mask, 0, 0);
    cairo_restore(canvas.cr);
    cairo_surface_destroy(mask);
}

// A xorshift step followed by a multiplication, of which the upper 32 bits are returned. The state
// must not be zero, as shifts and xors would keep it zero for good.
uint32_t Random::next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// Dividing by 2 to the 32nd keeps the fraction below 1: a draw of 2147483648 between 10 and 20
// gives 15.
double Random::uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }

// Straight (not premultiplied) RGBA pixels of a canvas, row by row.
static std::vector<uint8_t> straightRgba(const Canvas& canvas) {
    cairo_surface_flush(canvas.surface);
    const uint8_t* data = cairo_image_surface_get_data(canvas.surface);
    int stride = cairo_image_surface_get_stride(canvas.surface);
    std::vector<uint8_t> out(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; ++y) {
        // Cairo stores each pixel as one native 32-bit number with alpha on top, so shifts find
        // the channels whatever the byte order.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        uint8_t* o = out.data() + static_cast<size_t>(y) * canvas.width * 4;
        for (int x = 0; x < canvas.width; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (a != 0 && a != 255) {
                // Divides the alpha back out with rounding: alpha 128 and stored red 64 give
                // (16320 + 64) / 128 = 128. Opaque pixels need no change.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            } else if (a == 0) {
                // A fully transparent pixel has no colour to recover, and dividing by its alpha
                // would be a division by zero.
                r = g = b = 0;
            }
            o[x * 4] = static_cast<uint8_t>(r);
            o[x * 4 + 1] = static_cast<uint8_t>(g);
            o[x * 4 + 2] = static_cast<uint8_t>(b);
            o[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

long writePng(const Canvas& canvas, const std::string& path, PngKind kind, int level) {
    std::vector<uint8_t> rgba = straightRgba(canvas);
    const int w = canvas.width, h = canvas.height;

    std::vector<uint8_t> pixels;
    int channels = 4;
    int colourType = PNG_COLOR_TYPE_RGBA;
    QuantisedImage quantised;
    if (kind == PngKind::Rgb) {
        channels = 3;
        colourType = PNG_COLOR_TYPE_RGB;
        pixels.resize(static_cast<size_t>(w) * h * 3);
        // Alpha is dropped, not blended: a translucent pixel keeps its full straight colour, so
        // this kind suits opaque pictures.
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
            pixels[i * 3] = rgba[i * 4];
            pixels[i * 3 + 1] = rgba[i * 4 + 1];
            pixels[i * 3 + 2] = rgba[i * 4 + 2];
        }
    } else if (kind == PngKind::Palette) {
        channels = 1;
        colourType = PNG_COLOR_TYPE_PALETTE;
        // Pixels become one-byte indices here; the palette holds four bytes per entry and is split
        // into colours and alphas below.
        quantised = quantiseRgba(rgba, w, h);
        pixels = quantised.indices;
    } else {
        pixels = std::move(rgba);
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failed write further down ends
    // in this branch and returns -1.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return -1;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_compression_mem_level(png, 9);
    // Unfiltered rows decode fastest: the game decodes the splash before its first picture, and the
    // art's long runs repeat whole rows, which deflate copies as long matches (the Up or Paeth
    // filters turn them into runs of zeros that inflate copies a byte at a time, three to five
    // times slower). The files come out about as small.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(quantised.palette.size() / 4);
        std::vector<png_byte> alphas(palette.size());
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] =
                png_color{quantised.palette[i * 4], quantised.palette[i * 4 + 1], quantised.palette[i * 4 + 2]};
            alphas[i] = quantised.palette[i * 4 + 3];
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // Palette and alphas must be set before png_write_info, because both chunks come ahead of
        // the image data.
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // Rows are packed without padding, so each starts w * channels bytes after the last.
    for (int y = 0; y < h; ++y) png_write_row(png, pixels.data() + static_cast<size_t>(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // After png_write_end the file position is the number of bytes written; it has to be read
    // before closing.
    long size = std::ftell(file);
    std::fclose(file);
    return size;
}
