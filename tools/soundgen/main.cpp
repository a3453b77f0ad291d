// soundgen: writes the music loop or the two effects of the data pack as Ogg Vorbis files.
#include <cmath>
#include <cstdio>
#include <string>

#include "music.h"

static bool save(const Stereo& sound, const std::string& path, float quality) {
    if (!writeOgg(sound, path, quality)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    // Level and loop-seam figures: the step from the last sample to the first should look like any other step.
    double peak = 0, sum = 0, steps = 0;
    size_t n = sound.frames();
    for (size_t i = 0; i < n; ++i) {
        peak = std::fmax(peak, std::fmax(std::fabs(sound.left[i]), std::fabs(sound.right[i])));
        sum += double(sound.left[i]) * sound.left[i] + double(sound.right[i]) * sound.right[i];
        if (i > 0) steps += std::fabs(sound.left[i] - sound.left[i - 1]);
    }
    double seam = std::fabs(sound.left[0] - sound.left[n - 1]);
    std::printf("soundgen: %s, %.2f s, peak %.1f dBFS, rms %.1f dBFS, seam step %.4f (mean step %.4f)\n", path.c_str(),
                double(n) / sampleRate, 20 * std::log10(peak), 10 * std::log10(sum / (2.0 * n)), seam,
                steps / double(n - 1));
    return true;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen music|effects OUTDIR\n");
        return 2;
    }
    std::string group = argv[1], dir = argv[2];
    bool ok;
    if (group == "music") {
        ok = save(makeMusic(), dir + "/music.ogg", 0.4f);
    } else if (group == "effects") {
        ok = save(makeChime(), dir + "/collect_item_14.ogg", 0.6f) &&
             save(makeJingle(), dir + "/points_ticker_bonus_score_reward_jingle_01.ogg", 0.6f);
    } else {
        std::fprintf(stderr, "usage: soundgen music|effects OUTDIR\n");
        return 2;
    }
    return ok ? 0 : 1;
}
