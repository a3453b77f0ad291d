// libFuzzer target: hostile bytes as a "*.language" file in a languages directory: the catalogue
// is built from it and its texts are loaded into the string table.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/languages.h"
#include "settings/strings.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeScratchFile("xx_XX.language", data, size);
    clearTextMap(languageCatalogue);
    clearTextMap(stringTable);
    const std::string directory = fuzzing::scratchDirectory();
    if (!buildLanguageCatalogue(directory)) abort();
    if (languageCount() != static_cast<int64_t>(textMapSize(languageCatalogue)) || languageCount() > 1) abort();
    for (bool more = firstLanguage(); more; more = nextLanguage()) {
        if (!loadLanguage(directory, currentLanguageCode())) abort();
        (void)lookupText("tLangFileNAME");
    }
    return 0;
}
