// The string table: every text the screens and message boxes show, looked up by key.
#include "settings/strings.h"

// Texts are stored and looked up through one map whose bucket is chosen by hashing the key, read
// as UTF-8 but hashed as UTF-16 units, so a changed hash would also change the map's iteration
// order.
TextMap<std::string> stringTable;

uint32_t textHash(const std::string& utf8) {
    uint32_t hash = 0;
    auto add = [&hash](uint32_t unit) { hash = hash * 65599u + unit; };
    size_t i = 0;
    const size_t size = utf8.size();
    while (i < size) {
        const uint8_t lead = static_cast<uint8_t>(utf8[i]);
        // These defaults stand for a bad byte: it counts as one U+FFFD and decoding resumes at the
        // very next byte.
        uint32_t codePoint = 0xFFFD;
        size_t length = 1;
        size_t extra = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, codePoint = lead & 0x1Fu, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, codePoint = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, codePoint = lead & 0x07u, minimum = 0x10000;
        }
        if (extra > 0) {
            bool valid = i + extra < size;
            for (size_t k = 1; valid && k <= extra; ++k) {
                const uint8_t next = static_cast<uint8_t>(utf8[i + k]);
                if ((next & 0xC0) != 0x80)
                    valid = false;
                else
                    codePoint = (codePoint << 6) | (next & 0x3Fu);
            }
            // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800, so E0
            // becomes U+FFFD and each 80 is then judged alone.
            if (valid && codePoint >= minimum && codePoint <= 0x10FFFF &&
                !(codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
                length = extra + 1;
            } else {
                codePoint = 0xFFFD;
            }
        }
        if (codePoint >= 0x10000) {
            // A surrogate pair adds two units: U+1F600 leaves 0xF600, giving 0xD83D, then 0xDE00.
            add(0xD800 + ((codePoint - 0x10000) >> 10));
            add(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            add(codePoint);
        }
        i += length;
    }
    return hash;
}

// Returns a copy, so the text outlasts later additions that may move the bucket's entries.
std::string lookupText(const std::string& key) { return textMapEntry(stringTable, key); }

void storeText(const std::string& key, const std::string& text) { textMapEntry(stringTable, key) = text; }
