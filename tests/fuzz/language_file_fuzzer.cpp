// libFuzzer target: hostile bytes as a "*.language" file, held in memory and parsed once: its
// record joins the catalogue and its texts go into the string table.
#include <cstdint>
#include <cstdlib>

#include "settings/languages.h"
#include "settings/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        Languages languages;
        const LanguageList& list = languages.languageList;
        useLanguageFile(languages, "xx_XX", data, size);
        if (languageCount(list) != static_cast<int64_t>(textMapSize(languages.languageCatalogue)) ||
            languageCount(list) != 1)
            abort();
        if (!firstLanguage(languages.languageList) || currentLanguageCode(list) != "xx_XX") abort();
        (void)lookupText("tLangFileNAME");
    }
    // The texts stored go with the input, so that a run frees all it allocated: libFuzzer runs
    // an input again for a leak check whenever it leaves more allocations than it freed.
    clearTextMap(stringTable);
    return 0;
}
