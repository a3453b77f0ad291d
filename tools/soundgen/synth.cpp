// Small additive and FM instruments, effects and the Ogg Vorbis writer used to make the game's sounds.
#include "synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

void Stereo::add(size_t frame, float value, float leftGain, float rightGain) {
    // Past the end, a looping buffer wraps the sound to its start, so the tail of the last bar
    // rings into the first: frame 4,410,100 of 4,410,000 lands on 100. Otherwise the sample is
    // dropped. A looping buffer must not be empty.
    if (frame >= frames()) {
        if (!loop) return;
        frame %= frames();
    }
    left[frame] += value * leftGain;
    right[frame] += value * rightGain;
}

Panning::Panning(float pan) {
    // Maps pan -1 to 1 onto a quarter circle, so the squares of both gains add up to 1 and
    // loudness stays even. The centre gives 0.707 on each side, -1 gives left only.
    const double angle = (pan + 1.0) * M_PI / 4;
    left = float(std::cos(angle));
    right = float(std::sin(angle));
}

float Noise::next() {
    state = state * 1664525u + 1013904223u;
    // Reading the state as signed and dividing by 2^31 gives values from -1 to 1.
    return float(int32_t(state)) / 2147483648.0f;
}

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz.
double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

namespace {

// Attack, then hold at 1 until `length`, then an exponential release.
double envelope(double t, double attack, double length, double release) {
    double level = t < attack ? t / attack : 1.0;
    // Multiplies rather than replaces the level, so a note released during its attack fades from
    // where it was. One release time after the end, 37% is left.
    if (t > length) level *= std::exp(-(t - length) / release);
    return level;
}

// Seconds a voice keeps sounding after its note is released, and its ring-out length for one-shot voices.
double tailSeconds(Voice voice) {
    // Samples end after this time, so it must outlast the release: the flute's 0.6 s is five times
    // its 0.12 s release, leaving under 1%.
    switch (voice) {
        case Voice::Bell: return 2.2;
        case Voice::Marimba: return 1.2;
        case Voice::Flute: return 0.6;
        case Voice::Pad: return 2.4;
        case Voice::Bass: return 0.5;
        case Voice::Kick: return 0.4;
        case Voice::Shaker: return 0.15;
        case Voice::Sparkle: return 1.0;
    }
    return 1.0;
}

}  // namespace

namespace {

// The samples of one note, already scaled by its velocity.
std::vector<float> noteSamples(const Note& note, Noise& noise) {
    const double f = note.frequency;
    const double total = note.length + tailSeconds(note.voice);
    const size_t count = size_t(total * sampleRate);
    std::vector<float> samples(count);
    const double twoPi = 2 * M_PI;
    double previousNoise = 0;
    // Flute and kick change frequency as they sound, so they add up their phase sample by sample.
    // Multiplying a changing frequency by t would bend the pitch wrongly.
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        double v = 0;
        switch (note.voice) {
            case Voice::Bell: {
                // Strength of the frequency modulation. It falls from 2.2 to about 1.1 after 0.1
                // s, so the strike is bright and the ring purer.
                double index = 2.2 * std::exp(-t * 7.0);
                double carrier = std::sin(twoPi * f * t + index * std::sin(twoPi * f * 3.5 * t));
                double shimmer = 0.25 * std::sin(twoPi * f * 2.0 * t) * std::exp(-t * 4.0);
                // The last factor rises from 0 to 1 in 2 ms; starting at full level could click.
                // Other voices use the same kind of ramp.
                v = (carrier + shimmer) * std::exp(-t * 3.2) * std::min(1.0, t / 0.002);
                if (t > note.length) v *= std::exp(-(t - note.length) / 0.35);
                break;
            }
            case Voice::Marimba: {
                // The overtones at 4 and 10 times the pitch die much faster than the fundamental,
                // which gives the knock of the mallet: after 0.05 s the first of them is down to a
                // quarter.
                double body = std::sin(twoPi * f * t) + 0.35 * std::sin(twoPi * f * 4.0 * t) * std::exp(-t * 28.0) +
                              0.12 * std::sin(twoPi * f * 10.0 * t) * std::exp(-t * 60.0);
                v = body * std::exp(-t * 4.5) * std::min(1.0, t / 0.003);
                if (t > note.length) v *= std::exp(-(t - note.length) / 0.12);
                break;
            }
            case Voice::Flute: {
                // Vibrato sets in after 0.18 s and is full 0.3 s later. It moves the pitch by
                // 0.4%, or about 1.8 Hz at 440 Hz.
                double vibrato = 1.0 + 0.004 * std::sin(twoPi * 5.2 * t) * std::min(1.0, std::max(0.0, t - 0.18) / 0.3);
                phase += twoPi * f * vibrato / sampleRate;
                double tone = std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.07 * std::sin(3 * phase);
                // Takes one noise value per sample, so every flute note moves the shared generator
                // on.
                double breath = noise.next() * 0.03 * std::exp(-t * 12.0);
                v = (tone + breath) * envelope(t, 0.05, note.length, 0.12) * (0.9 + 0.1 * std::exp(-t * 3.0));
                break;
            }
            case Voice::Pad: {
                double tone = 0;
                // Three copies a quarter of a percent apart drift against each other; at 440 Hz
                // neighbours differ by 1.1 Hz, a slow beating. The sum is divided by 3 below.
                for (double detune : {-0.0025, 0.0, 0.0025}) {
                    double p = twoPi * f * (1 + detune) * t;
                    tone += std::sin(p) + std::sin(3 * p) / 9.0 + std::sin(5 * p) / 30.0;
                }
                v = tone / 3.0 * envelope(t, 0.7, note.length, 0.7);
                break;
            }
            case Voice::Bass: {
                double p = twoPi * f * t;
                double tone = std::sin(p) + 0.3 * std::sin(2 * p) * std::exp(-t * 6.0) + 0.08 * std::sin(3 * p);
                // The level settles at 55% instead of dying away, so only the release on the next
                // line ends the note.
                v = tone * std::min(1.0, t / 0.006) * (0.55 + 0.45 * std::exp(-t * 5.0));
                if (t > note.length) v *= std::exp(-(t - note.length) / 0.07);
                break;
            }
            case Voice::Kick: {
                // The pitch drops quickly from 118 Hz towards 48 Hz; the note's own frequency is
                // not used.
                phase += twoPi * (48.0 + 70.0 * std::exp(-t * 30.0)) / sampleRate;
                v = std::sin(phase) * std::exp(-t * 14.0) * std::min(1.0, t / 0.002);
                break;
            }
            case Voice::Shaker: {
                double white = noise.next();
                double bright = white - previousNoise;  // a first difference keeps the hiss high and light
                previousNoise = white;
                v = bright * std::exp(-t * 45.0) * std::min(1.0, t / 0.004);
                break;
            }
            case Voice::Sparkle: {
                double index = 1.2 * std::exp(-t * 10.0);
                v = std::sin(twoPi * f * t + index * std::sin(twoPi * f * 5.0 * t)) * std::exp(-t * 7.0) *
                    std::min(1.0, t / 0.001);
                break;
            }
        }
        // Velocity is part of the samples, so renderNote needs it in its key.
        samples[i] = float(v * note.velocity);
    }
    return samples;
}

}  // namespace

void renderNote(Stereo& out, const Note& note, Noise& noise) {
    // The music plays the same notes again and again (the same chord every few bars, the same
    // mallet figure): a note that draws no noise sounds the same wherever it starts, so its
    // samples are made once and added at every start. The sine and exponential of every sample
    // were most of the music's making.
    static std::map<std::tuple<Voice, double, double, double>, std::vector<float>> made;
    // These voices draw from the noise generator, so each of their notes must be computed afresh.
    const bool noisy = note.voice == Voice::Flute || note.voice == Voice::Shaker;
    std::vector<float> fresh;
    // Points at either the fresh or the kept samples, so kept ones are not copied for each note.
    const std::vector<float>* samples = &fresh;
    if (noisy) {
        fresh = noteSamples(note, noise);
    } else {
        // Start and pan are missing from the key because they are applied while adding. The map is
        // shared by all calls and keeps its entries until the program ends.
        const auto key = std::make_tuple(note.voice, note.frequency, note.length, note.velocity);
        auto found = made.find(key);
        if (found == made.end()) found = made.emplace(key, noteSamples(note, noise)).first;
        // Map elements do not move when others are inserted, so the pointer stays valid.
        samples = &found->second;
    }
    // Rounds to the nearest frame: 0.625 s is 27562.5 and becomes 27563. The start must not be
    // negative.
    const size_t first = size_t(std::llround(note.start * sampleRate));
    const Panning panning(float(note.pan));
    for (size_t i = 0; i < samples->size(); ++i) out.add(first + i, (*samples)[i], panning.left, panning.right);
}

namespace {

// A delay line that feeds its output back through a low-pass filter, so the echoes get duller as
// they fade. The line must have its size before process runs, as it is indexed at once.
struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0;
    float process(float in, float feedback, float damp) {
        float output = line[at];
        // A larger damp keeps more of the old value and darkens the echoes: 0.35 mixes 65% new
        // with 35% old.
        store = output * (1 - damp) + store * damp;
        // Written after the old value was read from the same place, so the delay is exactly the
        // length of the line.
        line[at] = in + store * feedback;
        if (++at == line.size()) at = 0;
        return output;
    }
};

// Spreads each echo into several without favouring a pitch as much as a comb does; the combs feed
// it in series.
struct AllPass {
    std::vector<float> line;
    size_t at = 0;
    float process(float in) {
        float buffered = line[at];
        float output = -in + buffered;
        line[at] = in + buffered * 0.5f;
        if (++at == line.size()) at = 0;
        return output;
    }
};

// Runs `step` over every frame: twice round a looping buffer (keeping the second pass), once otherwise.
template <typename Step>
void runEffect(Stereo& buffer, Step step) {
    const size_t n = buffer.frames();
    // Results go to separate buffers because a second pass must read the original input. By then
    // the delay lines inside the step hold the end of the loop, so its echoes sound over the
    // start.
    std::vector<float> outLeft(n), outRight(n);
    int passes = buffer.loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < n; ++i) step(buffer.left[i], buffer.right[i], outLeft[i], outRight[i]);
    buffer.left.swap(outLeft);
    buffer.right.swap(outRight);
}

}  // namespace

void pingPongDelay(Stereo& buffer, double seconds, double feedback, double wet) {
    // Must come to at least one frame, since the lines are read at index 0. For 0.46875 s it is
    // 20672.
    size_t length = size_t(std::llround(seconds * sampleRate));
    std::vector<float> lineLeft(length, 0.0f), lineRight(length, 0.0f);
    size_t at = 0;
    float fb = float(feedback), w = float(wet);
    runEffect(buffer, [&](float inL, float inR, float& outL, float& outR) {
        // Both sides are read before either is written, as each line feeds the other.
        float dl = lineLeft[at], dr = lineRight[at];
        // The echo bounces between the sides: left feeds right and right feeds left.
        lineLeft[at] = (inL + inR) * 0.5f + dr * fb;
        // New sound enters only the left line, so echoes alternate: left first, then right. With
        // feedback 0.35 their strengths go 1, 0.35, 0.1225, each times wet.
        lineRight[at] = dl * fb;
        if (++at == length) at = 0;
        outL = inL + w * dl;
        outR = inR + w * dr;
    });
}

void reverb(Stereo& buffer, double roomSize, double damping, double wet) {
    // A small Schroeder–Moorer room: parallel damped combs into series all-passes, per side.
    const int combSizes[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const int allPassSizes[] = {556, 441, 341};
    // The right side's lines are 23 frames longer. Both sides get the same mono input, so this
    // difference makes the room sound wide.
    const int spread = 23;
    Comb combs[2][6];
    AllPass passes[2][3];
    for (int side = 0; side < 2; ++side) {
        for (int c = 0; c < 6; ++c) combs[side][c].line.assign(combSizes[c] + side * spread, 0.0f);
        for (int a = 0; a < 3; ++a) passes[side][a].line.assign(allPassSizes[a] + side * spread, 0.0f);
    }
    // The feedback must stay below 1, or the combs would grow instead of fading.
    float feedback = float(roomSize), damp = float(damping), w = float(wet);
    runEffect(buffer, [&](float inL, float inR, float& outL, float& outR) {
        // The factor 0.05 makes up for the build-up: at feedback 0.82 a steady input grows about
        // 5.6 times in each of six combs, 33 times in all, which this brings to about 1.7.
        float input = (inL + inR) * 0.5f * 0.05f;
        float result[2];
        for (int side = 0; side < 2; ++side) {
            float sum = 0;
            for (Comb& comb : combs[side]) sum += comb.process(input, feedback, damp);
            for (AllPass& pass : passes[side]) sum = pass.process(sum);
            result[side] = sum;
        }
        outL = inL + w * result[0];
        outR = inR + w * result[1];
    });
}

void mixInto(Stereo& target, const Stereo& source, double gain) {
    // Frames of the longer buffer beyond the shorter one are left alone.
    size_t n = std::min(target.frames(), source.frames());
    for (size_t i = 0; i < n; ++i) {
        target.left[i] += float(source.left[i] * gain);
        target.right[i] += float(source.right[i] * gain);
    }
}

void normalise(Stereo& buffer, double peak) {
    float highest = 0;
    for (size_t i = 0; i < buffer.frames(); ++i)
        highest = std::max({highest, std::fabs(buffer.left[i]), std::fabs(buffer.right[i])});
    // Silence has no peak to scale, and the division below would be by zero.
    if (highest <= 0) return;
    // One gain for both sides keeps their balance. A peak of 1.6 with a target of 0.4 gives 0.25;
    // quiet sound is raised in the same way.
    float gain = float(peak / highest);
    for (size_t i = 0; i < buffer.frames(); ++i) {
        buffer.left[i] *= gain;
        buffer.right[i] *= gain;
    }
}

void fadeOut(Stereo& buffer, double seconds) {
    size_t n = buffer.frames();
    // A fade longer than the sound is cut to its length, so the indices below stay inside the
    // buffer.
    size_t length = std::min(n, size_t(seconds * sampleRate));
    for (size_t i = 0; i < length; ++i) {
        // Counts back from the end, so the last frame gets 0. With a length of 4 the squared gains
        // from the end are 0, 1/16, 1/4 and 9/16.
        float gain = float(i) / float(length);
        gain *= gain;
        buffer.left[n - 1 - i] *= gain;
        buffer.right[n - 1 - i] *= gain;
    }
}

bool writeOgg(const Stereo& buffer, const std::string& path, float quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, sampleRate, quality) != 0) {
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Tavimo");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x54415649);  // fixed serial: the same sound always gives the same bytes
    ogg_packet header, headerComment, headerCode;
    // A decoder needs these three packets, in this order, before any audio.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    bool ok = true;
    // Flushing writes out pages even when they are not full, so the audio starts on a page of its
    // own as the format demands.
    while (ogg_stream_flush(&stream, &page) != 0) {
        // A failed write is only remembered; the encoding runs on so that the clean-up below is
        // reached, and the result is false.
        ok &= std::fwrite(page.header, 1, page.header_len, file) == size_t(page.header_len);
        ok &= std::fwrite(page.body, 1, page.body_len, file) == size_t(page.body_len);
    }

    const size_t chunk = 4096;
    size_t written = 0;
    bool endOfStream = false;
    while (!endOfStream) {
        size_t count = std::min(chunk, buffer.frames() - written);
        if (count == 0) {
            // A count of zero tells the encoder that the input has ended. It then gives out its
            // remaining blocks and marks the last packet as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** channels = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i) {
                channels[0][i] = buffer.left[written + i];
                channels[1][i] = buffer.right[written + i];
            }
            vorbis_analysis_wrote(&dsp, int(count));
            written += count;
        }
        // The encoder collects input until it has a block, so one chunk may give none or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is asked for here, because the bitrate code takes the block and hands out
            // packets in the loop below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    ok &= std::fwrite(page.header, 1, page.header_len, file) == size_t(page.header_len);
                    ok &= std::fwrite(page.body, 1, page.body_len, file) == size_t(page.body_len);
                    // The only way out of the outer loop: the last page must have been written,
                    // not merely the last input passed in.
                    if (ogg_page_eos(&page)) endOfStream = true;
                }
            }
        }
    }
    // Cleared in reverse order of setting up, since the block depends on the encoder state and
    // that on the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing writes out what is still buffered, so a full disk may show only here.
    ok &= std::fclose(file) == 0;
    return ok;
}
