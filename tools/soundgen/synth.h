// Small additive and FM instruments, effects and the Ogg Vorbis writer used to make the game's sounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int sampleRate = 44100;

// A stereo buffer. When `loop` is set, anything written past the end wraps around to the start, so the
// tails of the last notes sound at the beginning and the loop point is seamless.
struct Stereo {
    std::vector<float> left, right;
    bool loop = false;
    explicit Stereo(size_t frames, bool looping = false) : left(frames, 0.0f), right(frames, 0.0f), loop(looping) {}
    size_t frames() const { return left.size(); }
    void add(size_t frame, float value, float leftGain, float rightGain);
};

// Equal-power panning: the gains of a sound placed at `pan` (-1 left .. +1 right).
struct Panning {
    float left, right;
    explicit Panning(float pan);
};

// Deterministic white noise.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float next();
};

enum class Voice {
    Bell,     // FM bell, bright attack and long ring
    Marimba,  // soft mallet with a quick woody decay
    Flute,    // breathy lead with gentle vibrato
    Pad,      // warm sustained chord tone
    Bass,     // round plucked bass
    Kick,     // soft low thump
    Shaker,   // quiet noise tick
    Sparkle,  // high glassy ping
};

struct Note {
    double start;      // seconds
    double length;     // seconds the note is held (the release follows)
    double frequency;  // Hz
    double velocity;   // 0..1
    double pan;        // -1..1
    Voice voice;
};

double midiToHz(double midi);

// Renders one note into the buffer (adding).
void renderNote(Stereo& out, const Note& note, Noise& noise);

// Effects applied in place. For a looping buffer they are run twice round the loop, so their echoes
// of the end already sound at the start.
void pingPongDelay(Stereo& buffer, double seconds, double feedback, double wet);
void reverb(Stereo& buffer, double roomSize, double damping, double wet);

// Mixes `source` into `target` at a gain.
void mixInto(Stereo& target, const Stereo& source, double gain);

// Scales the buffer so its highest peak is `peak` (0..1).
void normalise(Stereo& buffer, double peak);

// Fades the last `seconds` to silence (for one-shot effects).
void fadeOut(Stereo& buffer, double seconds);

// Encodes as Ogg Vorbis (quality -0.1..1) with a fixed stream serial, so the same samples give the same file.
bool writeOgg(const Stereo& buffer, const std::string& path, float quality);
