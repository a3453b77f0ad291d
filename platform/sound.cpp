// A small mixer over SDL audio: Ogg Vorbis sounds decoded at load or streamed while they play,
// on channels with handles that are never reused.
#include "platform/sound.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <memory>

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include "platform/internal.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr int mixRate = 44100;
constexpr size_t channelCount = 32;
// Sounds longer than this are streamed instead of decoded at load.
constexpr double longestDecodedSeconds = 10.0;
// A streamed sound's first seconds are decoded at load; the rest is checked in the background.
constexpr double checkedAtLoadSeconds = 3.0;

//---- Ogg Vorbis from memory -------------------------------------------------------------------

struct MemoryReader {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
};

size_t readMemory(void* target, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const size_t left = reader->bytes->size() - reader->position;
    const size_t items = std::min(count, left / size);
    if (items == 0) return 0;  // also for empty bytes, whose data pointer may be null
    memcpy(target, reader->bytes->data() + reader->position, items * size);
    reader->position += items * size;
    return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<int64_t>(reader->position);
    else if (whence == SEEK_END)
        base = static_cast<int64_t>(reader->bytes->size());
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(reader->bytes->size())) return -1;
    reader->position = static_cast<size_t>(target);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

const ov_callbacks memoryCallbacks{readMemory, seekMemory, nullptr, tellMemory};

// How much each channel of a Vorbis stream adds to the left and the right output, in the
// stream's own channel order. Front channels go to their side, the centre to both at -3 dB,
// surround and rear channels to their side at -3 dB, a rear centre to both at half, and the
// low-frequency channel is left out; each side is then scaled so that full scale stays full scale.
// Beyond eight channels the order is not defined, and every channel goes to both sides alike.
void downMixWeights(int channels, std::vector<float>& left, std::vector<float>& right) {
    constexpr float h = 0.70710678f;
    // Per layout: for each channel its weight on the left and on the right.
    static const std::vector<std::pair<float, float>> layouts[9] = {
        {},
        {{1, 1}},
        {{1, 0}, {0, 1}},
        {{1, 0}, {h, h}, {0, 1}},
        {{1, 0}, {0, 1}, {h, 0}, {0, h}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0.5f, 0.5f}, {0, 0}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}},
    };
    left.assign(static_cast<size_t>(channels), 1.0f);
    right.assign(static_cast<size_t>(channels), 1.0f);
    if (channels <= 8) {
        for (int c = 0; c < channels; ++c) {
            left[static_cast<size_t>(c)] = layouts[channels][static_cast<size_t>(c)].first;
            right[static_cast<size_t>(c)] = layouts[channels][static_cast<size_t>(c)].second;
        }
    }
    float leftSum = 0.0f, rightSum = 0.0f;
    for (int c = 0; c < channels; ++c) {
        leftSum += left[static_cast<size_t>(c)];
        rightSum += right[static_cast<size_t>(c)];
    }
    for (float& w : left) w /= leftSum;
    for (float& w : right) w /= rightSum;
}

// An open decoder over a sound's bytes, producing stereo float frames at the file's own rate.
struct Decoder {
    OggVorbis_File file{};
    MemoryReader reader;
    bool open = false;
    int channels = 0;
    long rate = 0;
    int64_t holes = 0;  // gaps in the data (pages lost to a wrong checksum, say)
    std::vector<float> leftWeights, rightWeights;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (open) ov_clear(&file);
    }

    bool start(const std::vector<uint8_t>& bytes) {
        reader.bytes = &bytes;
        reader.position = 0;
        if (ov_open_callbacks(&reader, &file, nullptr, 0, memoryCallbacks) != 0) return false;
        open = true;
        const vorbis_info* info = ov_info(&file, -1);
        if (info == nullptr || info->channels < 1 || info->rate < 1000 || info->rate > 384000) return false;
        channels = info->channels;
        rate = info->rate;
        downMixWeights(channels, leftWeights, rightWeights);
        return true;
    }

    // Appends up to `frames` stereo frames; 0 at the end, -1 on a broken stream. A gap in the
    // data is counted and decoding goes on after it.
    long decode(std::vector<float>& out, int frames) {
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&file, &pcm, frames, &section);
            if (got == OV_HOLE) {
                ++holes;
                continue;
            }
            if (got <= 0) return got == 0 ? 0 : -1;
            // A chained stream may change its layout from one link to the next.
            const vorbis_info* info = ov_info(&file, -1);
            if (info == nullptr || info->channels < 1) return -1;
            if (info->channels != channels) {
                channels = info->channels;
                downMixWeights(channels, leftWeights, rightWeights);
            }
            const size_t start = out.size();
            out.resize(start + static_cast<size_t>(got) * 2);
            float* frame = out.data() + start;
            for (long i = 0; i < got; ++i, frame += 2) {
                float left = 0.0f, right = 0.0f;
                for (int c = 0; c < channels; ++c) {
                    left += pcm[c][i] * leftWeights[static_cast<size_t>(c)];
                    right += pcm[c][i] * rightWeights[static_cast<size_t>(c)];
                }
                frame[0] = left;
                frame[1] = right;
            }
            return got;
        }
    }
};

//---- Sounds and channels ----------------------------------------------------------------------

struct SoundData {
    std::vector<uint8_t> ogg;  // kept for streaming
    bool streamed = false;
    std::vector<float> frames;  // decoded sounds: stereo at the mixing rate
};

struct Channel {
    int64_t handle = 0;  // 0: free
    int64_t sound = -1;
    std::shared_ptr<const SoundData> data;
    bool loop = false;
    bool paused = false;
    bool finished = false;
    float gain = 1.0f;
    size_t position = 0;  // decoded sounds: next frame
    // Streamed sounds: the channel's own decoder and the source frames not yet mixed.
    std::unique_ptr<Decoder> decoder;
    std::vector<float> pending;
    double cursor = 0.0;  // position in pending, in source frames
    double step = 1.0;    // source frames per mixed frame
    bool sourceEnded = false;
    int64_t framesSinceStart = 0;  // frames read since the stream last started from its beginning
};

// A streamed sound decoded from start to end on a thread of its own.
struct SoundCheck {
    int64_t number = 0;
    std::shared_ptr<const SoundData> data;
    SDL_Thread* thread = nullptr;
    std::atomic<bool> decodes{false};
    std::atomic<bool> done{false};
};

struct SoundState {
    SDL_AudioDeviceID device = 0;
    std::map<int64_t, std::shared_ptr<const SoundData>> sounds;
    Channel channels[channelCount];
    int64_t nextHandle = 1;
    std::vector<float> mix;
    std::vector<std::unique_ptr<SoundCheck>> checks;
    std::atomic<bool> stopChecks{false};
    // Posted by every check as it ends, so that a wait for the checks wakes at once.
    SDL_sem* checkEnded = SDL_CreateSemaphore(0);
};

// Never destroyed: the audio thread may still run while the process ends.
SoundState& state = *new SoundState;

// Holds the mixer thread off the channels for one scope. Declared after anything that is to be
// released outside the lock (decoders of cleared channels), so that it unlocks first.
class MixerLock {
  public:
    MixerLock() : device(state.device) {
        if (device != 0) SDL_LockAudioDevice(device);
    }
    ~MixerLock() {
        if (device != 0) SDL_UnlockAudioDevice(device);
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;

  private:
    SDL_AudioDeviceID device;
};

// Makes sure pending holds the source frames up to index `needed`; false once the sound has no
// more of them. Every read moves through the stream, and a loop that comes round without a single
// frame, or a stream that fails, ends the channel: the mixer never spins while it holds the lock.
bool fillPending(Channel& channel, size_t needed) {
    while (channel.pending.size() / 2 <= needed) {
        if (channel.sourceEnded) return false;
        const long got = channel.decoder->decode(channel.pending, 2048);
        if (got > 0) {
            channel.framesSinceStart += got;
            continue;
        }
        if (got == 0 && channel.loop && channel.framesSinceStart > 0 && ov_pcm_seek(&channel.decoder->file, 0) == 0) {
            channel.framesSinceStart = 0;  // seamless loop
            continue;
        }
        channel.sourceEnded = true;
    }
    return true;
}

// Next stereo frame of a streamed channel at the mixing rate; false when the sound has ended.
bool nextStreamedFrame(Channel& channel, float& left, float& right) {
    const size_t index = static_cast<size_t>(channel.cursor);
    const float fraction = static_cast<float>(channel.cursor - static_cast<double>(index));
    if (!fillPending(channel, index)) return false;
    left = channel.pending[index * 2];
    right = channel.pending[index * 2 + 1];
    if (fraction > 0.0f && fillPending(channel, index + 1)) {
        left += (channel.pending[index * 2 + 2] - left) * fraction;
        right += (channel.pending[index * 2 + 3] - right) * fraction;
    }
    channel.cursor += channel.step;
    // Drop what has been mixed now and then, keeping the buffer short.
    const size_t used = static_cast<size_t>(channel.cursor);
    if (used >= 8192) {
        const size_t drop = std::min(used, channel.pending.size() / 2);
        channel.pending.erase(channel.pending.begin(), channel.pending.begin() + static_cast<long>(drop * 2));
        channel.cursor -= static_cast<double>(drop);
    }
    return true;
}

void mixChannel(Channel& channel, float* mix, int frames) {
    const float gain = channel.gain;
    if (channel.data->streamed) {
        for (int i = 0; i < frames; ++i) {
            float left = 0.0f, right = 0.0f;
            if (!nextStreamedFrame(channel, left, right)) {
                channel.finished = true;
                return;
            }
            mix[i * 2] += left * gain;
            mix[i * 2 + 1] += right * gain;
        }
        return;
    }
    const std::vector<float>& source = channel.data->frames;
    const size_t total = source.size() / 2;
    for (int i = 0; i < frames; ++i) {
        if (channel.position >= total) {
            if (!channel.loop || total == 0) {
                channel.finished = true;
                return;
            }
            channel.position = 0;
        }
        mix[i * 2] += source[channel.position * 2] * gain;
        mix[i * 2 + 1] += source[channel.position * 2 + 1] * gain;
        ++channel.position;
    }
}

void audioCallback(void*, Uint8* stream, int length) {
    const int frames = length / 4;
    state.mix.assign(static_cast<size_t>(frames * 2), 0.0f);
    for (Channel& channel : state.channels) {
        if (channel.handle == 0 || channel.paused || channel.finished) continue;
        mixChannel(channel, state.mix.data(), frames);
    }
    auto* out = reinterpret_cast<Sint16*>(stream);
    for (int i = 0; i < frames * 2; ++i) {
        const float v = std::clamp(state.mix[static_cast<size_t>(i)], -1.0f, 1.0f);
        out[i] = static_cast<Sint16>(v * 32767.0f);
    }
}

Channel* findChannel(int64_t number, int64_t handle) {
    if (handle <= 0) return nullptr;
    for (Channel& channel : state.channels)
        if (channel.handle == handle && channel.sound == number) return &channel;
    return nullptr;
}

// Empties a channel under the lock; its decoder is handed back to be closed outside it.
std::unique_ptr<Decoder> clearChannel(Channel& channel) {
    std::unique_ptr<Decoder> decoder = std::move(channel.decoder);
    channel = Channel{};
    return decoder;
}

// Linear resampling of decoded stereo frames to the mixing rate; frames already at that rate are
// handed back as they are.
std::vector<float> resample(std::vector<float> frames, long rate) {
    if (rate == mixRate || frames.empty()) return frames;
    const size_t inFrames = frames.size() / 2;
    const size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames) * mixRate / static_cast<double>(rate));
    std::vector<float> out(outFrames * 2);
    const double step = static_cast<double>(rate) / mixRate;
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t index = std::min(static_cast<size_t>(at), inFrames - 1);
        const size_t next = std::min(index + 1, inFrames - 1);
        const float fraction = static_cast<float>(at - static_cast<double>(index));
        for (int c = 0; c < 2; ++c)
            out[i * 2 + c] = frames[index * 2 + c] + (frames[next * 2 + c] - frames[index * 2 + c]) * fraction;
    }
    return out;
}

// Decodes a sound from its start (the decoder has just been started on it), all of it or its first
// `seconds`. False when the stream fails,
// has a gap, gives no frame at all, or ends before the length its pages promise. The decoded
// frames go to `frames` when given. Freeing the sounds stops a check early (its result is then moot).
bool checkDecodes(Decoder& decoder, double seconds, std::vector<float>* frames) {
    const ogg_int64_t promised = ov_pcm_total(&decoder.file, -1);
    const int64_t wanted =
        seconds > 0.0 ? static_cast<int64_t>(seconds * static_cast<double>(decoder.rate)) : INT64_MAX;
    std::vector<float> scratch;
    std::vector<float>& out = frames != nullptr ? *frames : scratch;
    int64_t total = 0;
    while (total < wanted) {
        if (state.stopChecks.load()) return false;
        if (frames == nullptr) scratch.clear();
        const long got = decoder.decode(out, 4096);
        if (got < 0 || decoder.holes > 0) return false;
        if (got == 0) break;
        total += got;
    }
    if (total == 0) return false;
    return total >= wanted || promised < 0 || total >= promised;
}

int runCheck(void* data) {
    auto* check = static_cast<SoundCheck*>(data);
    Decoder decoder;
    check->decodes.store(decoder.start(check->data->ogg) && checkDecodes(decoder, 0.0, nullptr));
    check->done.store(true);
    if (state.checkEnded != nullptr) SDL_SemPost(state.checkEnded);
    return 0;
}

// Waits for every background check; the number of the first sound that failed, or -1.
int64_t finishChecks() {
    int64_t failed = -1;
    for (auto& check : state.checks) {
        if (check->thread != nullptr) SDL_WaitThread(check->thread, nullptr);
        if (!check->decodes.load() && failed < 0) failed = check->number;
    }
    state.checks.clear();
    return failed;
}

void stopChecks() {
    state.stopChecks.store(true);
    finishChecks();
    state.stopChecks.store(false);
}

}  // namespace

bool initSound(std::string* problem) {
    if (state.device != 0) return true;
    keepSdlOutOfSignals();
    auto failed = [&] {
        if (problem != nullptr) *problem = SDL_GetError();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failed();
    SDL_AudioSpec wanted{};
    wanted.freq = mixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = audioCallback;
    SDL_AudioSpec obtained{};
    state.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (state.device == 0) return failed();
    SDL_PauseAudioDevice(state.device, 0);
    return true;
}

void closeSound() {
    stopChecks();
    if (state.device == 0) return;
    SDL_CloseAudioDevice(state.device);
    state.device = 0;
    for (Channel& channel : state.channels) clearChannel(channel);
    state.sounds.clear();
}

bool loadSound(int64_t number, std::vector<uint8_t> oggBytes) {
    auto data = std::make_shared<SoundData>();
    data->ogg = std::move(oggBytes);
    // One decoder reads the headers and then the sound itself (or its first seconds).
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->start(data->ogg)) return false;
    const ogg_int64_t total = ov_pcm_total(&decoder->file, -1);
    data->streamed =
        total < 0 || static_cast<double>(total) / static_cast<double>(decoder->rate) > longestDecodedSeconds;
    if (data->streamed) {
        // Only the first seconds now: minutes of music are not decoded on the way to the first frame.
        if (!checkDecodes(*decoder, checkedAtLoadSeconds, nullptr)) return false;
        decoder.reset();
        auto check = std::make_unique<SoundCheck>();
        check->number = number;
        check->data = data;
        check->thread = SDL_CreateThread(runCheck, "sound check", check.get());
        if (check->thread == nullptr) runCheck(check.get());  // no thread to spare: check it here
        state.checks.push_back(std::move(check));
    } else {
        std::vector<float> frames;
        if (!checkDecodes(*decoder, 0.0, &frames)) return false;
        data->frames = resample(std::move(frames), decoder->rate);
        decoder.reset();
        data->ogg.clear();
        data->ogg.shrink_to_fit();
    }
    // Channels still playing the old sound under this number stop.
    std::vector<std::unique_ptr<Decoder>> closing;
    const MixerLock guard;
    for (Channel& channel : state.channels)
        if (channel.handle != 0 && channel.sound == number) closing.push_back(clearChannel(channel));
    state.sounds[number] = std::move(data);
    return true;
}

bool soundsDecode(int64_t& failedNumber) {
    // A termination request does not wait for minutes of music to be checked: the game is ending.
    const auto allDone = [] {
        return std::all_of(state.checks.begin(), state.checks.end(), [](const auto& check) { return check->done.load(); });
    };
    while (!allDone()) {
        if (terminationRequested()) {
            stopChecks();
            failedNumber = -1;
            return true;
        }
        // Woken as soon as a check ends, and every 10 ms to see to a termination request.
        if (state.checkEnded != nullptr)
            SDL_SemWaitTimeout(state.checkEnded, 10);
        else
            SDL_Delay(10);
    }
    failedNumber = finishChecks();
    return failedNumber < 0;
}

int64_t playSound(int64_t number, int flags, int64_t volume) {
    auto found = state.sounds.find(number);
    if (found == state.sounds.end() || state.device == 0) return 0;
    Channel fresh;
    fresh.sound = number;
    fresh.data = found->second;
    fresh.loop = (flags & SoundLoop) != 0;
    fresh.gain = static_cast<float>(std::clamp<int64_t>(volume, 0, 100)) / 100.0f;
    if (fresh.data->streamed) {
        fresh.decoder = std::make_unique<Decoder>();
        if (!fresh.decoder->start(fresh.data->ogg)) return 0;
        fresh.step = static_cast<double>(fresh.decoder->rate) / mixRate;
        fresh.pending.reserve(16384 * 2);
    }
    std::vector<std::unique_ptr<Decoder>> closing;
    const MixerLock guard;
    // Without a new channel the sound's other instances end first.
    if ((flags & SoundNewChannel) == 0)
        for (Channel& channel : state.channels)
            if (channel.handle != 0 && channel.sound == number) closing.push_back(clearChannel(channel));
    Channel* slot = nullptr;
    for (Channel& channel : state.channels)
        if (channel.handle == 0 || channel.finished) {
            slot = &channel;
            break;
        }
    if (slot == nullptr) {
        // Every channel busy: the one paused longest ago gives way.
        for (Channel& channel : state.channels)
            if (channel.paused && (slot == nullptr || channel.handle < slot->handle)) slot = &channel;
    }
    int64_t handle = 0;
    if (slot != nullptr) {
        closing.push_back(clearChannel(*slot));
        handle = state.nextHandle++;
        fresh.handle = handle;
        *slot = std::move(fresh);
    }
    return handle;
}

int64_t soundStatus(int64_t number, int64_t channel) {
    const MixerLock guard;
    const Channel* found = findChannel(number, channel);
    int64_t status = SoundStopped;
    if (found != nullptr && !found->finished) status = found->paused ? SoundPaused : SoundPlaying;
    return status;
}

void pauseSound(int64_t number, int64_t channel) {
    const MixerLock guard;
    if (Channel* found = findChannel(number, channel)) found->paused = true;
}

void resumeSound(int64_t number, int64_t channel) {
    const MixerLock guard;
    if (Channel* found = findChannel(number, channel)) found->paused = false;
}

void stopSound(int64_t number, int64_t channel) {
    std::unique_ptr<Decoder> closing;
    const MixerLock guard;
    if (Channel* found = findChannel(number, channel)) closing = clearChannel(*found);
}

void setSoundVolume(int64_t number, int64_t volume, int64_t channel) {
    const MixerLock guard;
    if (Channel* found = findChannel(number, channel))
        found->gain = static_cast<float>(std::clamp<int64_t>(volume, 0, 100)) / 100.0f;
}

void stopAllSounds() {
    std::vector<std::unique_ptr<Decoder>> closing;
    const MixerLock guard;
    for (Channel& channel : state.channels)
        if (channel.handle != 0) closing.push_back(clearChannel(channel));
}

void freeAllSounds() {
    stopChecks();
    stopAllSounds();
    const MixerLock guard;
    state.sounds.clear();
}

}  // namespace platform
