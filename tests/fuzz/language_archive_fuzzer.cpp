// libFuzzer target: hostile bytes as the "Tavimo.languages" ZIP archive, read from memory: the
// catalogue is built from it (headers and flags), and the first and the last listed languages are
// loaded (each load is one more pass over the archive).
#include <cstdint>
#include <cstdlib>

#include "settings/languages.h"
#include "settings/strings.h"

// The ZIP reader turns every entry's date into local time; with the time zone named here once, the C
// library does not look at /etc/localtime again for each entry.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC0", 1);
    return 0;
}

namespace {

void fuzzArchive(const uint8_t* data, size_t size) {
    Languages languages;
    LanguageList& list = languages.languageList;
    if (!buildLanguageCatalogueFromMemory(languages, data, size)) return;
    if (languageCount(list) != static_cast<int64_t>(textMapSize(languages.languageCatalogue))) abort();
    if (languageCount(list) == 0) return;
    firstLanguage(list);
    (void)loadLanguageFromMemory(data, size, currentLanguageCode(list));
    if (languageCount(list) > 1 && selectLanguage(list, languageCount(list) - 1))
        (void)loadLanguageFromMemory(data, size, currentLanguageCode(list));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzArchive(data, size);
    // The texts loaded go with the input, so that a run frees all it allocated: libFuzzer runs
    // an input again for a leak check whenever it leaves more allocations than it freed.
    clearTextMap(stringTable);
    return 0;
}
