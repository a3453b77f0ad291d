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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Languages languages;
    LanguageList& list = languages.languageList;
    clearTextMap(stringTable);
    if (!buildLanguageCatalogueFromMemory(languages, data, size)) return 0;
    if (languageCount(list) != static_cast<int64_t>(textMapSize(languages.languageCatalogue))) abort();
    if (languageCount(list) == 0) return 0;
    firstLanguage(list);
    (void)loadLanguageFromMemory(data, size, currentLanguageCode(list));
    if (languageCount(list) > 1 && selectLanguage(list, languageCount(list) - 1))
        (void)loadLanguageFromMemory(data, size, currentLanguageCode(list));
    return 0;
}
