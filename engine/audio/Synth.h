#pragma once
// Clips made in code from layered voices, and clips read from WAV files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

// One layer of a synthesised clip: a waveform with a pitch glide and an attack-decay envelope,
// sounding from `start` for `length` seconds.
struct SynthVoice {
    enum class Wave { Sine, Triangle, Square, Noise };
    Wave wave = Wave::Sine;
    float start = 0;        // seconds into the clip
    float length = 0.2f;    // seconds
    float freqFrom = 440;   // Hz at the start; for noise, the cut-off of its low-pass filter
    float freqTo = 440;     // Hz at the end, glided exponentially
    float gain = 0.3f;
    float attack = 0.005f;  // seconds to full level
    float decay = 0;        // seconds for the level to fall to about a third (0: held to the end)
    float tremoloDepth = 0; // 0 to 1: how far the level swings
    float tremoloRate = 0;  // swings a second
    uint32_t seed = 1;      // of the noise
};

// A clip holding the sum of the voices, as long as the last of them; samples clamped to [-1, 1].
// Voices with no length, or with a non-finite value, add nothing.
std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<SynthVoice>& voices);

// Reads a WAV file (any format SDL reads) as a mono clip at AudioClip::kSampleRate. Null with
// `error` set when the file is missing or not a sound SDL can convert.
std::shared_ptr<AudioClip> LoadWavClip(const std::string& path, const std::string& name, std::string& error);

// Adds every *.wav of a folder to the clip library, named after its file without the extension,
// replacing a clip of the same name. Files that cannot be read are logged and skipped. Returns
// how many were added; a missing folder adds none.
int LoadSoundFolder(const std::string& folder);

}  // namespace engine
