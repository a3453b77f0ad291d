// artgen: draws the pictures of the data pack, one group per run, so a build can draw groups in parallel.
#include <cstdio>
#include <string>

#include "art.h"
#include "emoji.h"
#include "lettering.h"

// Runs one drawing group per call: main checks the argument count, registers the fonts, sets the
// emoji folder and only then hands an ArtJob to the group's function, which relies on both. The
// exit code is 0 on success, 1 when setup or drawing fails and 2 for wrong usage, including an
// unknown group name.
static int usage() {
    std::fprintf(stderr,
                 "usage: artgen GROUP OUTDIR ASSETDIR\n"
                 "  GROUP: scenes-3x2 | scenes-4x3 | scenes-5x4 | scenes-16x9 | scenes-16x10 | panels | cards | "
                 "sprites | icon | preview\n"
                 "  ASSETDIR: the folder holding fonts/ (Baloo 2), emoji/ (card subjects) and art/ (the game's own "
                 "drawings)\n");
    return 2;
}

// Shared exit for the groups' PNG files: a negative size from writePng means failure, which is
// reported here, so callers only combine the results.
bool savePicture(const ArtJob& job, const Canvas& canvas, const std::string& name, PngKind kind, int level) {
    long size = writePng(canvas, job.outDir + "/" + name, kind, level);
    if (size < 0) {
        std::fprintf(stderr, "artgen: cannot write %s\n", name.c_str());
        return false;
    }
    std::printf("artgen: %-24s %5dx%-5d %8ld bytes\n", name.c_str(), canvas.width, canvas.height, size);
    return true;
}

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    std::string group = argv[1];
    std::string assets = argv[3];
    ArtJob job{argv[2], assets + "/art"};

    std::string fonts = assets + "/fonts/";
    if (!registerFonts(fonts + "Baloo2-Regular.ttf", fonts + "Baloo2-Bold.ttf")) {
        std::fprintf(stderr, "artgen: cannot register the Baloo 2 fonts under %s\n", fonts.c_str());
        return 1;
    }
    if (!setEmojiDirectory(assets + "/emoji")) {
        std::fprintf(stderr, "artgen: no emoji folder under %s\n", assets.c_str());
        return 1;
    }

    bool ok;
    // Searching backwards from position 0 can match only at the start, making this a prefix test;
    // "scenes-3x2" passes "3x2" on.
    if (group.rfind("scenes-", 0) == 0)
        ok = drawScenes(job, group.substr(7));
    else if (group == "panels")
        ok = drawPanels(job);
    else if (group == "cards")
        ok = drawCards(job);
    else if (group == "sprites")
        ok = drawSprites(job);
    else if (group == "icon")
        ok = drawAppIcon(job);
    else if (group == "preview")
        ok = drawPreviews(job);
    else
        return usage();
    return ok ? 0 : 1;
}
