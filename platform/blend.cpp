#include "platform/blend.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// v / 255 rounded to the nearest, for v up to 255 * 255.
inline uint32_t by255(uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// One pixel: a, then every channel (the source's top byte counting as 255).
inline uint32_t blendPixel(uint32_t s, uint32_t d, uint32_t extra) {
    const uint32_t a = by255((s >> 24) * extra), keep = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t from = shift == 24 ? 255 : (s >> shift) & 0xffu;
        out |= by255(from * a + ((d >> shift) & 0xffu) * keep) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The same for the eight 16-bit lanes of two pixels' channels at once: (v + 128) * 257 / 65536
// is the same as adding the high byte and shifting, in one multiply.
inline __m128i by255(__m128i v) { return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(128)), _mm_set1_epi16(257)); }

inline __m128i blendTwo(__m128i s, __m128i d, __m128i extra) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    const __m128i a = by255(_mm_mullo_epi16(alpha, extra));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i top = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i from = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(top, _mm_set1_epi16(255)), s), top);
    return by255(_mm_add_epi16(_mm_mullo_epi16(from, a), _mm_mullo_epi16(d, keep)));
}
#endif

#if defined(__x86_64__)
// The same again for the sixteen lanes of four pixels, on processors with AVX2.
__attribute__((target("avx2"))) inline __m256i by255(__m256i v) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Four pixels' channels (`from`, the source with its top byte 255, and `d`) and the source's
// alpha in each of a pixel's four lanes.
__attribute__((target("avx2"))) inline __m256i blendFour(__m256i from, __m256i d, __m256i alpha, __m256i extra) {
    const __m256i a = by255(_mm256_mullo_epi16(alpha, extra));
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return by255(_mm256_add_epi16(_mm256_mullo_epi16(from, a), _mm256_mullo_epi16(d, keep)));
}

// Eight pixels at a time (the widening and packing work within each half of the register, so
// the order of the pixels comes back as it was); returns how many it did.
__attribute__((target("avx2"))) int64_t blendRowWide(const uint32_t* source, uint32_t* target, int64_t width,
                                                     uint32_t extra) {
    const __m256i zero = _mm256_setzero_si256(), wideExtra = _mm256_set1_epi16(static_cast<short>(extra));
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Each pixel's alpha byte into the four 16-bit lanes of its channels, for the pixels the low
    // and the high unpacking take.
    const __m256i lowAlpha = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                                              -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i highAlpha = _mm256_add_epi8(lowAlpha, _mm256_setr_epi8(8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8,
                                                                         0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0, 8, 0));
    int64_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + x));
        const __m256i from = _mm256_or_si256(s, top);
        const __m256i low = blendFour(_mm256_unpacklo_epi8(from, zero), _mm256_unpacklo_epi8(d, zero),
                                      _mm256_shuffle_epi8(s, lowAlpha), wideExtra);
        const __m256i high = blendFour(_mm256_unpackhi_epi8(from, zero), _mm256_unpackhi_epi8(d, zero),
                                       _mm256_shuffle_epi8(s, highAlpha), wideExtra);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x), _mm256_packus_epi16(low, high));
    }
    return x;
}

bool withAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
#endif

void blendRow(const uint32_t* source, uint32_t* target, int64_t width, uint32_t extra) {
    int64_t x = 0;
#if defined(__x86_64__)
    if (withAvx2()) x = blendRowWide(source, target, width, extra);
#endif
#if defined(__SSE2__)
    // Four pixels at a time, each widened to 16 bits a channel (two pixels a register).
    const __m128i zero = _mm_setzero_si128(), wideExtra = _mm_set1_epi16(static_cast<short>(extra));
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + x));
        const __m128i low = blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wideExtra);
        const __m128i high = blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), wideExtra);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x) target[x] = blendPixel(source[x], target[x], extra);
}

}  // namespace

void blendPixels(const uint32_t* source, int64_t sourcePitch, uint32_t* target, int64_t targetPitch, int64_t width,
                 int64_t height, int extra) {
    const uint32_t alpha = static_cast<uint32_t>(extra < 0 ? 0 : extra > 255 ? 255 : extra);
    for (int64_t y = 0; y < height; ++y) blendRow(source + y * sourcePitch, target + y * targetPitch, width, alpha);
}

}  // namespace platform
