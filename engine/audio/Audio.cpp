/*
 * Keeps named clips, records plays and mixes the players' voices for the SDL output. Each voice
 * has two positions: one follows frame time and decides when a sound ends, the other counts
 * samples handed to the mix, so players keep time even with no device open. A player belongs to
 * the system while enabled; each holds a raw pointer to the other, and whichever is destroyed
 * first clears it. Clips are shared, so replacing one in the library leaves a playing sound
 * intact.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceRegistry.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Clips() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
    return clips;
}

// The play requests of the current engine.
struct Recording {
    std::vector<AudioPlayRecord> records;
};
std::vector<AudioPlayRecord>& RecordList() { return ServiceRegistry::Current().Get<Recording>().records; }

// Short fades at both ends so generated clips do not click.
void Envelope(std::vector<float>& s) {
    // The fade lasts 10 ms, or a quarter of a clip under 40 ms, so the two ends do not overlap.
    // Below 4 samples the ramp is 0 and the loop, with its division, is skipped.
    const size_t ramp = std::min<size_t>(s.size() / 4, AudioClip::kSampleRate / 100);
    for (size_t i = 0; i < ramp; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(ramp);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

size_t SampleCount(float seconds) {
    // Written so that NaN also gives 0; the cap at 600 s below bounds the memory and turns
    // infinity into a usable count.
    if (!(seconds > 0)) return 0;
    return static_cast<size_t>(std::min(seconds, 600.0f) * AudioClip::kSampleRate);
}

}  // namespace

// ---- clips ----

std::shared_ptr<AudioClip> AudioClipLibrary::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = Clips().find(name);
    return it == Clips().end() ? nullptr : it->second;
}

// A clip of the same name is replaced, while players that hold the old one keep it.
void AudioClipLibrary::Add(std::shared_ptr<AudioClip> clip) {
    if (!clip || clip->name.empty()) return;
    Clips()[clip->name] = std::move(clip);
}

void AudioClipLibrary::Clear() { Clips().clear(); }

std::shared_ptr<AudioClip> AudioClipLibrary::MakeTone(const std::string& name, float frequency, float seconds,
                                                      float gain) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.resize(SampleCount(seconds));
    // Phase step per sample in radians, in double so that the pitch stays accurate over long
    // clips. The finished clip is returned but not added to the library.
    const double w = 2.0 * 3.14159265358979 * frequency / AudioClip::kSampleRate;
    for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = gain * static_cast<float>(std::sin(w * i));
    Envelope(c->samples);
    return c;
}

std::shared_ptr<AudioClip> AudioClipLibrary::MakeNoise(const std::string& name, float seconds, float gain,
                                                       uint32_t seed) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.resize(SampleCount(seconds));
    // The shifts below would keep a zero state at zero for good, hence 1. The same seed gives the
    // same samples.
    uint32_t x = seed ? seed : 1;
    float prev = 0;
    for (size_t i = 0; i < c->samples.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        float white = static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
        prev = prev * 0.7f + white * 0.3f;  // a little low-pass: softer, crowd-like
        // The filter keeps the value within -1 to 1 but weakens it; the doubling makes up for
        // that, and peaks above 1 are cut in AudioSystem::OnLateFrame.
        c->samples[i] = gain * prev * 2.0f;
    }
    Envelope(c->samples);
    return c;
}

// ---- recorder ----

const std::vector<AudioPlayRecord>& AudioRecorder::Records() { return RecordList(); }

std::vector<std::string> AudioRecorder::ClipNames() {
    std::vector<std::string> out;
    for (auto& r : RecordList()) out.push_back(r.clip);
    return out;
}

size_t AudioRecorder::Count(const std::string& clip) {
    return static_cast<size_t>(
        std::count_if(RecordList().begin(), RecordList().end(), [&](auto& r) { return r.clip == clip; }));
}

void AudioRecorder::Clear() { RecordList().clear(); }

void AudioRecorder::Add(AudioPlayRecord record) {
    // Bounded so a long unattended run does not grow without end.
    if (RecordList().size() >= 100000) RecordList().erase(RecordList().begin(), RecordList().begin() + 50000);
    RecordList().push_back(std::move(record));
}

// ---- player ----

AudioPlayer::AudioPlayer(const AudioPlayer& o)
    : CloneableComponent<AudioPlayer>(o), clip_(o.clip_), volume_(o.volume_), loop_(o.loop_) {}

AudioPlayer::~AudioPlayer() {
    if (system_) system_->Remove(this);
}

void AudioPlayer::OnEnable() {
    // Without an engine the player joins no system: Play still records, but no system advances or
    // mixes it.
    if (Engine* e = Engine::Current()) {
        system_ = e->GetOrAddSystem<AudioSystem>();
        system_->Add(this);
    }
}

void AudioPlayer::OnDisable() {
    Stop();
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

void AudioPlayer::SetClip(const std::string& name) { clip_ = AudioClipLibrary::Find(name); }
void AudioPlayer::SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }

void AudioPlayer::Record(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool oneShot) {
    AudioPlayRecord r;
    r.player = GetGameObject() ? GetGameObject()->Name() : std::string();
    r.clip = clip->name;
    r.volume = volume;
    r.loop = loop;
    r.oneShot = oneShot;
    r.time = Engine::Current() ? Engine::Current()->TimeSinceStart() : 0.0;
    if (system_ && system_->LogsPlays()) {
        char line[96];
        std::snprintf(line, sizeof line, " volume %.2f at %.2f s", static_cast<double>(r.volume), r.time);
        Log::Info("[Audio] play " + r.clip + " on " + r.player + (oneShot ? " (one-shot)" : loop ? " (loop)" : " (once)") +
                  line);
    }
    AudioRecorder::Add(std::move(r));
}

void AudioPlayer::Play() {
    if (!clip_) return;
    main_ = Voice{clip_, 0, 0, 1.0f, loop_};
    // An empty clip is recorded but does not play; Advance would otherwise wrap a loop with a
    // length of 0.
    playing_ = !clip_->samples.empty();
    Record(clip_, volume_, loop_, false);
}

void AudioPlayer::PlayOneShot(const std::string& name, float volumeScale) {
    PlayOneShot(AudioClipLibrary::Find(name), volumeScale);
}

void AudioPlayer::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    float scale = Mathf::Clamp01(std::isfinite(volumeScale) ? volumeScale : 0.0f);
    // The record holds the product (0.5 times 0.8 gives 0.4), the voice only the scale, because
    // MixInto applies the player's volume itself; SetVolume thus also affects one-shots already
    // sounding.
    Record(clip, volume_ * scale, false, true);
    if (clip->samples.empty()) return;
    // Many overlapping one-shots: the oldest gives way.
    if (oneShots_.size() >= 16) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back(Voice{std::move(clip), 0, 0, scale, false});
}

void AudioPlayer::Stop() {
    playing_ = false;
    main_ = Voice{};
    oneShots_.clear();
}

void AudioPlayer::SetVolume(float v) { volume_ = Mathf::Clamp01(std::isfinite(v) ? v : 0.0f); }

bool AudioPlayer::IsPlaying() const { return playing_ || !oneShots_.empty(); }

float AudioPlayer::PlayTime() const {
    return playing_ ? static_cast<float>(main_.pos / AudioClip::kSampleRate) : 0.0f;
}

// Negative time counts as 0. A loop of 1000 samples at position 2300 wraps to 300, so a long frame
// may pass several laps.
void AudioPlayer::Advance(float dt) {
    const double step = std::max(0.0f, dt) * static_cast<double>(AudioClip::kSampleRate);
    if (playing_) {
        main_.pos += step;
        const double len = static_cast<double>(main_.clip->samples.size());
        if (main_.pos >= len) {
            if (main_.loop)
                main_.pos = std::fmod(main_.pos, len);
            else
                playing_ = false;
        }
    }
    for (auto& v : oneShots_) v.pos += step;
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const Voice& v) { return v.pos >= static_cast<double>(v.clip->samples.size()); }),
                    oneShots_.end());
}

// Adds to `out`, which the caller has zeroed, so players and voices sum up. A voice that runs out
// leaves the rest of the buffer untouched, and a loop starts over at sample 0 as often as needed.
void AudioPlayer::MixInto(float* out, int frames) {
    auto mix = [&](Voice& v, bool loop) {
        const auto& s = v.clip->samples;
        if (s.empty()) return;
        const float gain = volume_ * v.scale;
        for (int i = 0; i < frames; ++i) {
            if (v.mixPos >= s.size()) {
                if (!loop) return;
                v.mixPos = 0;
            }
            out[i] += s[v.mixPos++] * gain;
        }
    };
    if (playing_) mix(main_, main_.loop);
    for (auto& v : oneShots_) mix(v, false);
}

// ---- system ----

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    CloseDevice();
    for (AudioPlayer* p : players_) p->system_ = nullptr;
}

void AudioSystem::Add(AudioPlayer* p) {
    if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
}

void AudioSystem::Remove(AudioPlayer* p) { players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end()); }

bool AudioSystem::OpenDevice() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("[Audio] no audio device, recording only: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    // No callback is given, so samples are queued by hand; allowing no changes (the last 0) makes
    // SDL convert from mono float to what the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Info(std::string("[Audio] no audio device, recording only: ") + SDL_GetError());
        // Balances the successful SDL_InitSubSystem, which counts its calls; CloseDevice does the
        // same for an opened device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused, so playback has to be started.
    SDL_PauseAudioDevice(device_, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("[Audio] device open, driver ") + (driver ? driver : "?"));
    return true;
}

void AudioSystem::CloseDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::OnLateFrame(float dt) {
    // Copy: a player may be removed while we walk (its object destroyed by nobody here, but be safe).
    std::vector<AudioPlayer*> players = players_;
    // Players advance before the mixing, and also without a device, so IsPlaying and PlayTime keep
    // working in a silent run.
    for (AudioPlayer* p : players) p->Advance(dt);
    if (!device_) return;
    // Keep about 80 ms queued: enough to ride out a slow frame, little enough to feel immediate.
    const int target = AudioClip::kSampleRate * 8 / 100;
    // SDL counts bytes; with one channel, one float is one frame. With 30 ms still queued, 50 ms
    // are mixed now.
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(float));
    const int frames = target - queued;
    if (frames <= 0) return;
    mix_.assign(static_cast<size_t>(frames), 0.0f);
    for (AudioPlayer* p : players) p->MixInto(mix_.data(), frames);
    // Summed voices can exceed 1, so the mix is cut to the range of float samples.
    for (float& s : mix_) s = std::clamp(s, -1.0f, 1.0f);
    SDL_QueueAudio(device_, mix_.data(), static_cast<uint32_t>(frames * sizeof(float)));
}

}  // namespace engine
