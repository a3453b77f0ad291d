// soundgen: writes the music loop or the two effects of the data pack as Ogg Vorbis files.
#include <cstdio>
#include <string>

#include "music.h"

static bool save(const Stereo& sound, const std::string& path, float quality)
{
    if (!writeOgg(sound, path, quality)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("soundgen: %s, %.2f s\n", path.c_str(), double(sound.frames()) / sampleRate);
    return true;
}

int main(int argc, char** argv)
{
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
