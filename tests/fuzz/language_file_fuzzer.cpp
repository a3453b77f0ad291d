// libFuzzer target: hostile bytes as a "*.language" file, held in memory and parsed once: its
// record joins the catalogue and its texts go into the string table.
#include <cstdint>
#include <cstdlib>

#include "settings/languages.h"
#include "settings/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clearTextMap(languageCatalogue);
    clearTextMap(stringTable);
    useLanguageFile("xx_XX", data, size);
    if (languageCount() != static_cast<int64_t>(textMapSize(languageCatalogue)) || languageCount() != 1) abort();
    if (!firstLanguage() || currentLanguageCode() != "xx_XX") abort();
    (void)lookupText("tLangFileNAME");
    return 0;
}
