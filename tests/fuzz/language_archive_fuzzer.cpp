// libFuzzer target: hostile bytes as the "Tavimo.languages" ZIP archive: the catalogue is built
// from it (headers and flags) and every listed language is loaded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/languages.h"
#include "settings/strings.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = fuzzing::writeScratchFile("Tavimo.languages", data, size);
    clearTextMap(languageCatalogue);
    clearTextMap(stringTable);
    if (!buildLanguageCatalogue(archive)) return 0;
    if (languageCount() != static_cast<int64_t>(textMapSize(languageCatalogue))) abort();
    int loaded = 0;
    for (bool more = firstLanguage(); more && loaded < 16; more = nextLanguage(), ++loaded)
        (void)loadLanguage(archive, currentLanguageCode());
    return 0;
}
