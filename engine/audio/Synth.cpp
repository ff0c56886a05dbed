/*
 * Produces mono float clips at AudioClip::kSampleRate in two ways: by summing synthesised voices
 * into a sample buffer, or by reading a WAV file with SDL and converting it. Synthesize first
 * sizes the buffer from the usable voices, then AddVoice adds each of them into it, taking the
 * envelope for every sample from Level. Clamping comes last, so overlapping voices may pass full
 * scale while they are being summed. LoadSoundFolder runs the WAV path over a folder and hands the
 * clips to the shared library.
 */
#include "engine/audio/Synth.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr float kMaxSeconds = 600.0f;  // longer clips are refused rather than filling memory

// Covers gain, envelope and tremolo too, which Usable does not range-check: a NaN there would pass
// through the final clamp into the samples.
bool Finite(const SynthVoice& v) {
    for (float f : {v.start, v.length, v.freqFrom, v.freqTo, v.gain, v.attack, v.decay, v.tremoloDepth, v.tremoloRate})
        if (!std::isfinite(f)) return false;
    return true;
}

// Both frequencies must be positive because AddVoice divides by freqFrom and raises their ratio to
// a power. The end limit of 600 s caps a clip at 13,230,000 samples, about 53 MB.
bool Usable(const SynthVoice& v) {
    return Finite(v) && v.length > 0 && v.start >= 0 && v.start + v.length <= kMaxSeconds && v.freqFrom > 0 &&
           v.freqTo > 0;
}

// The voice's level at `t` seconds into it: a linear attack, an exponential decay, a short release
// at the very end so that no voice clicks off, and the tremolo.
float Level(const SynthVoice& v, float t) {
    float level = v.attack > 0 && t < v.attack ? t / v.attack : 1.0f;
    const float afterAttack = std::max(0.0f, t - std::max(0.0f, v.attack));
    // decay is a time constant: `decay` seconds after the attack the level is exp(-1), about 0.37.
    if (v.decay > 0) level *= std::exp(-afterAttack / v.decay);
    // 5 ms, or a quarter of a very short voice: 0.2 s gives 0.005 s, 0.008 s gives 0.002 s.
    const float release = std::min(0.005f, v.length / 4);
    if (release > 0 && v.length - t < release) level *= std::max(0.0f, (v.length - t) / release);
    if (v.tremoloDepth > 0 && v.tremoloRate > 0) {
        // swing runs from 0 to 1, so a depth of 0.4 moves the level between 1 and 0.6.
        const float swing = 0.5f + 0.5f * static_cast<float>(std::sin(kTwoPi * v.tremoloRate * t));
        level *= 1.0f - std::clamp(v.tremoloDepth, 0.0f, 1.0f) * swing;
    }
    return level;
}

void AddVoice(const SynthVoice& v, std::vector<float>& out) {
    const int rate = AudioClip::kSampleRate;
    const size_t first = static_cast<size_t>(v.start * rate);
    const size_t count = static_cast<size_t>(v.length * rate);
    const double ratio = static_cast<double>(v.freqTo) / v.freqFrom;
    double phase = 0;   // in cycles
    float low1 = 0, low2 = 0;  // the noise's two-stage low-pass state
    // A xorshift state of 0 stays 0 for good, so seed 0 is replaced by 1.
    uint32_t x = v.seed ? v.seed : 1;
    // The buffer size and these two counts are truncated separately, so the end of the buffer is
    // tested as well.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // Equal times give equal pitch ratios: from 440 to 880 Hz the halfway point is about 622
        // Hz, not 660.
        const double freq = v.freqFrom * std::pow(ratio, static_cast<double>(i) / static_cast<double>(count));
        float s = 0;
        switch (v.wave) {
            case SynthVoice::Wave::Sine: s = static_cast<float>(std::sin(kTwoPi * phase)); break;
            case SynthVoice::Wave::Triangle: {
                const double p = phase - std::floor(phase);
                // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back.
                s = static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
                break;
            }
            case SynthVoice::Wave::Square: s = phase - std::floor(phase) < 0.5 ? 0.6f : -0.6f; break;
            case SynthVoice::Wave::Noise: {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                const float white = static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
                // Smoothing factor of a one-pole low-pass, with the cut-off held to half the
                // sample rate. At 1000 Hz it is about 0.25, and the make-up gain below about 2.4.
                const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * std::min(freq, rate / 2.0) / rate));
                low1 += a * (white - low1);
                low2 += a * (low1 - low2);
                // Filtering takes power away; give back most of it so the gain means about the same.
                s = low2 * std::min(8.0f, std::sqrt((2.0f - a) / a) * 0.9f);
                break;
            }
        }
        // Summing the phase step by step keeps the waveform continuous while the frequency glides.
        phase += freq / rate;
        out[first + i] += v.gain * Level(v, t) * s;
    }
}

}  // namespace

std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<SynthVoice>& voices) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    float end = 0;
    for (const auto& v : voices)
        if (Usable(v)) end = std::max(end, v.start + v.length);
    // With no usable voice the end stays 0 and the result is an empty clip, not null.
    clip->samples.assign(static_cast<size_t>(end * AudioClip::kSampleRate), 0.0f);
    for (const auto& v : voices)
        if (Usable(v)) AddVoice(v, clip->samples);
    for (float& s : clip->samples) s = std::clamp(s, -1.0f, 1.0f);
    return clip;
}

std::shared_ptr<AudioClip> LoadWavClip(const std::string& path, const std::string& name, std::string& error) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        error = std::string("cannot read ") + path + ": " + SDL_GetError();
        return nullptr;
    }
    // Bytes for one sample of every channel: 16-bit stereo gives 4, so 10,584,000 bytes at 44100
    // Hz last 60 s.
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * std::max<int>(1, spec.channels);
    if (spec.freq <= 0 || frameBytes <= 0 ||
        static_cast<double>(length) / frameBytes / spec.freq > static_cast<double>(kMaxSeconds)) {
        SDL_FreeWAV(buffer);
        error = path + " is longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s or has no rate";
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, AudioClip::kSampleRate) < 0) {
        SDL_FreeWAV(buffer);
        error = std::string("cannot convert ") + path + ": " + SDL_GetError();
        return nullptr;
    }
    // SDL converts in place and may need len_mult times the input size on the way, so the buffer
    // is made that large beforehand.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = std::string("cannot convert ") + path + ": " + SDL_GetError();
        return nullptr;
    }
    // When no conversion was needed, the bytes copied in are already the result and len_cvt is not
    // used.
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : static_cast<size_t>(length);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples.resize(bytes / sizeof(float));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    // A float WAV can hold NaN or infinity; those samples become silence.
    for (float& s : clip->samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return clip;
}

int LoadSoundFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::vector<fs::path> files;
    // The extension must match exactly, so "hit.WAV" is passed over, and subfolders are not
    // entered.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".wav") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // a fixed order whatever the file system lists
    int added = 0;
    for (const auto& file : files) {
        std::string error;
        auto clip = LoadWavClip(file.string(), file.stem().string(), error);
        if (!clip) {
            Log::Warning("[Audio] skipped a sound file: " + error);
            continue;
        }
        AudioClipLibrary::Add(std::move(clip));
        ++added;
    }
    return added;
}

}  // namespace engine
