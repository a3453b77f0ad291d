// The game's music loop and its two effects, composed in code: chords, bass, mallets, a flute melody.
#include "music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double beatsPerMinute = 96;
constexpr double beat = 60.0 / beatsPerMinute;  // 0.625 s
// A bar of whole samples puts every bar line, and the end of the loop, exactly on a sample.
// Another tempo may lose this.
constexpr double bar = 4 * beat;                // 2.5 s, exactly 110250 samples
constexpr double eighth = beat / 2;

// Unused tones must come last: the bells and the mallets read the first three without checking for
// 0.
struct Chord {
    int root;      // bass note (MIDI)
    int tones[4];  // pad voicing (MIDI), 0 for unused
};

// C major: the chords the sections are made of.
const Chord chordC{48, {60, 64, 67, 0}};
const Chord chordAm{45, {57, 60, 64, 0}};
const Chord chordF{41, {57, 60, 65, 0}};
const Chord chordG{43, {55, 59, 62, 0}};
// The only chord with a fourth tone. The pad plays it; mallets and bells keep to the first three.
const Chord chordG7{43, {55, 59, 62, 65}};
const Chord chordDm{50, {57, 62, 65, 0}};
const Chord chordEm{52, {55, 59, 64, 0}};

// Eight bars, one chord each. makeMusic tests the seed and the bells flag separately.
struct Section {
    Chord chords[8];
    int melodySeed;  // 0: no melody
    // Bars count from 0, so 6 changes the last two bars of the section.
    int variedFrom;  // bars from here on use a different melody seed (8: none)
    bool bells;      // bell counter-line instead of the melody
};

// Form: A A B A' C, forty bars. The last chord (G7) leads back into the first (C), so the loop flows.
const Section form[] = {
    {{chordC, chordAm, chordF, chordG, chordC, chordAm, chordDm, chordG}, 11, 8, false},
    {{chordC, chordAm, chordF, chordG, chordC, chordAm, chordDm, chordG}, 11, 6, false},
    {{chordF, chordG, chordEm, chordAm, chordF, chordG, chordC, chordG}, 23, 8, false},
    {{chordC, chordAm, chordF, chordG, chordC, chordAm, chordDm, chordG}, 11, 8, false},
    {{chordF, chordC, chordDm, chordG, chordF, chordC, chordDm, chordG7}, 0, 8, true},
};

// The same seed gives the same numbers, which keeps the composition fixed. The multiplication
// spreads small seeds over all 32 bits; the state must not become 0, or it would stay there.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return int(next() % uint32_t(n)); }
};

const int majorScale[] = {0, 2, 4, 5, 7, 9, 11};

bool inScale(int midi) {
    // The second modulo brings negative numbers into 0 to 11: -1 becomes 11, which is B.
    int pc = ((midi % 12) + 12) % 12;
    for (int s : majorScale)
        if (s == pc) return true;
    return false;
}

// Octaves do not matter: 72 matches tone 60, as they differ by 12. The bass root counts as a chord
// tone too.
bool inChord(int midi, const Chord& chord) {
    for (int t : chord.tones)
        if (t != 0 && (midi - t) % 12 == 0) return true;
    return (midi - chord.root) % 12 == 0;
}

// The scale step `steps` scale degrees away from `midi`.
int scaleStep(int midi, int steps) {
    // Walks by semitones and counts only those in the scale: two steps up from 72 pass 73 and 75
    // uncounted and end at 76. Zero steps return the note unchanged.
    int direction = steps > 0 ? 1 : -1;
    for (int moved = 0; moved != steps;) {
        midi += direction;
        if (inScale(midi)) moved += direction;
    }
    return midi;
}

// The chord tone nearest to `midi` within the melody's range.
int nearestChordTone(int midi, const Chord& chord, int lowest, int highest) {
    int best = midi;
    int bestDistance = 100;
    for (int candidate = lowest; candidate <= highest; ++candidate) {
        if (!inChord(candidate, chord)) continue;
        int distance = std::abs(candidate - midi);
        // The search goes upwards and a tie does not replace the earlier find, so the lower note
        // wins: over C major, 74 lies 2 from both 72 and 76 and becomes 72.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

// Rhythms of one bar, in eighths; a negative length is a rest.
const std::vector<std::vector<int>> rhythms = {
    {2, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 4}, {4, 2, 2}, {1, 1, 2, 4}, {2, 2, 4},
};
// Lengths and rests of each rhythm add up to eight eighths, here 4 + 2 + 2; a longer one would run
// into the next bar.
const std::vector<int> phraseEnd = {4, 2, -2};
const std::vector<int> finalEnd = {6, -2};

void addMelody(std::vector<Note>& notes, double sectionStart, const Section& section) {
    const int lowest = 67, highest = 81;
    // Sections with equal seeds and chords get equal tunes. The second section shares its first
    // six bars with the first, then draws from the other generator.
    Random random(uint32_t(section.melodySeed));
    Random varied(uint32_t(section.melodySeed * 7 + 3));
    int pitch = 72;
    for (int b = 0; b < 8; ++b) {
        Random& r = b >= section.variedFrom ? varied : random;
        const Chord& chord = section.chords[b];
        // Bars 3 and 7 have fixed endings and draw no rhythm number. Any added or removed draw
        // changes all later notes taken from that generator.
        const std::vector<int>& rhythm = b == 7   ? finalEnd
                                         : b == 3 ? phraseEnd
                                                  : rhythms[size_t(r.below(int(rhythms.size())))];
        int position = 0;
        for (size_t k = 0; k < rhythm.size(); ++k) {
            int length = rhythm[k];
            if (length < 0) {
                // The length is negative, so subtracting it moves the position forward over the
                // rest.
                position -= length;
                continue;
            }
            // True at eighths 0 and 4, beats one and three. These notes, and the last of a rhythm,
            // land on chord tones; the others step to a neighbouring scale note.
            bool strong = position % 4 == 0;
            if (strong || k + 1 == rhythm.size()) {
                int move = r.below(5) - 2;
                // Without this the line could aim at its old pitch; it also makes one step up
                // twice as likely as the other moves.
                if (move == 0) move = 1;
                pitch = nearestChordTone(scaleStep(pitch, move), chord, lowest, highest);
            } else {
                int step = r.below(2) ? 1 : -1;
                pitch = scaleStep(pitch, step);
            }
            // Steps on weak beats can leave the range. Both limits, G and A, are in the scale, so
            // a clamped note is too.
            pitch = std::clamp(pitch, lowest, highest);
            if (!inScale(pitch)) pitch = scaleStep(pitch, 1);
            double start = sectionStart + b * bar + position * eighth;
            double accent = strong ? 0.6 : 0.5;
            // The note is held for 92% of its length, which separates it from the next, while its
            // release rings on.
            notes.push_back({start, length * eighth * 0.92, midiToHz(pitch), accent, 0.12, Voice::Flute});
            position += length;
        }
    }
}

void addBells(std::vector<Note>& notes, double sectionStart, const Section& section) {
    Random random(77);
    for (int b = 0; b < 8; ++b) {
        const Chord& chord = section.chords[b];
        for (int k = 0; k < 3; ++k) {
            // Two octaves above the pad. Drawing from three avoids the fourth slot, which may be
            // 0.
            int tone = chord.tones[random.below(3)] + 24;
            // Starts at eighths 0, 3 and 6, that is 0, 0.9375 and 1.875 s into the bar.
            double start = sectionStart + b * bar + (k == 0 ? 0 : k == 1 ? 3 : 6) * eighth;
            notes.push_back({start, 0.3, midiToHz(tone), k == 0 ? 0.3 : 0.22, k == 1 ? -0.5 : 0.45, Voice::Bell});
        }
    }
}

void addAccompaniment(std::vector<Note>& dry, std::vector<Note>& wet, double sectionStart, const Section& section) {
    // Indices into arp, where 3 is the first tone one octave higher. C major gives 72, 76, 79, 84,
    // 79, 76, 84, 79.
    const int arpOrder[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int b = 0; b < 8; ++b) {
        const Chord& chord = section.chords[b];
        const double barStart = sectionStart + b * bar;
        // Pad: the whole bar, softly.
        for (int t : chord.tones)
            if (t != 0) wet.push_back({barStart, bar * 0.96, midiToHz(t), 0.16, 0.0, Voice::Pad});
        // Bass: root on one, fifth on three, a pickup on four-and.
        dry.push_back({barStart, beat * 1.6, midiToHz(chord.root), 0.45, 0.0, Voice::Bass});
        dry.push_back({barStart + 2 * beat, beat * 1.2, midiToHz(chord.root + 7), 0.38, 0.0, Voice::Bass});
        // Every second bar only, an octave above the root, leading into the next bar.
        if (b % 2 == 1)
            dry.push_back({barStart + 3.5 * beat, eighth * 0.8, midiToHz(chord.root + 12), 0.35, 0.0, Voice::Bass});
        // Mallets: broken chord in eighths, an octave above the pad.
        int arp[4] = {chord.tones[0] + 12, chord.tones[1] + 12, chord.tones[2] + 12, chord.tones[0] + 24};
        for (int e = 0; e < 8; ++e) {
            double velocity = (e % 2 == 0 ? 0.26 : 0.19);
            double pan = (e % 2 == 0) ? -0.35 : 0.35;
            wet.push_back(
                {barStart + e * eighth, eighth * 0.9, midiToHz(arp[arpOrder[e]]), velocity, pan, Voice::Marimba});
        }
        // Soft kick on one and three, shaker on the off-beats.
        dry.push_back({barStart, 0.2, 0, 0.5, 0.0, Voice::Kick});
        // The frequency is 0 because the drum voices do not read it.
        dry.push_back({barStart + 2 * beat, 0.2, 0, 0.4, 0.0, Voice::Kick});
        for (int e = 0; e < 8; ++e)
            dry.push_back({barStart + e * eighth, 0.05, 0, e % 2 ? 0.11 : 0.05, 0.3, Voice::Shaker});
    }
}

Stereo renderAll(const std::vector<Note>& notes, size_t frames, bool loop, uint32_t seed) {
    Stereo bus(frames, loop);
    Noise noise(seed);
    // The notes share one noise generator, so the order of the list decides which noise each of
    // them gets.
    for (const Note& note : notes) renderNote(bus, note, noise);
    return bus;
}

}  // namespace

Stereo makeMusic() {
    const int bars = 8 * int(std::size(form));
    // 40 bars of 2.5 s make 4,410,000 frames. Rounding guards against losing a frame to a result
    // just below the whole number.
    const size_t frames = size_t(std::llround(bars * bar * sampleRate));
    // Three groups with different effects: dry gets none, wet gets reverb, lead gets echo and then
    // the same reverb.
    std::vector<Note> dry, wet, lead;
    for (size_t s = 0; s < std::size(form); ++s) {
        double start = double(s) * 8 * bar;
        addAccompaniment(dry, wet, start, form[s]);
        if (form[s].melodySeed != 0) addMelody(lead, start, form[s]);
        if (form[s].bells) addBells(lead, start, form[s]);
    }
    Stereo rhythm = renderAll(dry, frames, true, 1);
    Stereo harmony = renderAll(wet, frames, true, 2);
    Stereo melody = renderAll(lead, frames, true, 3);
    pingPongDelay(melody, beat * 0.75, 0.35, 0.3);
    // Mixed before the reverb so that lead and harmony share one room; the rhythm joins after it
    // and stays dry.
    mixInto(harmony, melody, 1.0);
    reverb(harmony, 0.82, 0.35, 0.35);
    mixInto(rhythm, harmony, 1.0);
    // Well below full scale, so the effects stay clear above the music.
    normalise(rhythm, 0.4);
    return rhythm;
}

Stereo makeChime() {
    // Not a looping buffer, so the parts of the bell tails beyond 0.45 s are dropped.
    Stereo out(size_t(0.45 * sampleRate));
    std::vector<Note> notes = {
        {0.0, 0.05, midiToHz(88), 0.55, -0.2, Voice::Bell},
        {0.065, 0.05, midiToHz(95), 0.6, 0.2, Voice::Bell},
        {0.065, 0.05, midiToHz(107), 0.25, 0.0, Voice::Sparkle},
    };
    Noise noise(5);
    for (const Note& note : notes) renderNote(out, note, noise);
    reverb(out, 0.7, 0.4, 0.5);
    // Comes after the reverb so its tail fades too, and before the level is set, since both change
    // the peak.
    fadeOut(out, 0.2);
    normalise(out, 0.7);
    return out;
}

Stereo makeJingle() {
    Stereo out(size_t(2.4 * sampleRate));
    std::vector<Note> notes;
    // A quick run up the C major chord ...
    const int run[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // The mallet moves from left to right, pan -0.3 to 0.3, while the bell an octave above
        // moves the other way.
        notes.push_back({i * 0.09, 0.08, midiToHz(run[i]), 0.5, -0.3 + 0.2 * i, Voice::Marimba});
        notes.push_back({i * 0.09, 0.05, midiToHz(run[i] + 12), 0.18, 0.3 - 0.2 * i, Voice::Bell});
    }
    // ... then "ta-daa": a short G and a long bright C chord.
    notes.push_back({0.36, 0.12, midiToHz(79), 0.5, 0.0, Voice::Flute});
    notes.push_back({0.5, 0.9, midiToHz(84), 0.6, 0.0, Voice::Flute});
    for (int tone : {76, 79, 84, 88})
        notes.push_back({0.5, 0.8, midiToHz(tone), 0.22, tone % 2 ? -0.4 : 0.4, Voice::Bell});
    for (int tone : {60, 64, 67}) notes.push_back({0.5, 1.1, midiToHz(tone), 0.35, 0.0, Voice::Pad});
    notes.push_back({0.5, 0.6, midiToHz(48), 0.6, 0.0, Voice::Bass});
    notes.push_back({0.5, 0.2, 0, 0.5, 0.0, Voice::Kick});
    // Sparkles falling around the chord.
    const int sparkles[] = {108, 103, 100, 105, 96, 101};
    for (int i = 0; i < 6; ++i)
        notes.push_back({0.6 + i * 0.13, 0.05, midiToHz(sparkles[i]), 0.16, i % 2 ? 0.6 : -0.6, Voice::Sparkle});
    Noise noise(9);
    for (const Note& note : notes) renderNote(out, note, noise);
    pingPongDelay(out, 0.14, 0.3, 0.25);
    reverb(out, 0.8, 0.35, 0.7);
    // Covers 1.8 s to the end; the last sparkle starts at 1.25 s.
    fadeOut(out, 0.6);
    normalise(out, 0.7);
    return out;
}
