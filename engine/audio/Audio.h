#pragma once
// Sound playback: named clips made by code (tones and noise), audio players as components, and the
// audio system that mixes them to an SDL device or, with no device, only records what played.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

// Mono 32-bit float samples at AudioClip::kSampleRate.
struct AudioClip {
    static constexpr int kSampleRate = 22050;
    std::string name;
    std::vector<float> samples;
    float Length() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

// Clips by name, shared by every engine of the process: the content the start-up adds (made in
// code or read from WAV files, see Synth.h) and whatever a test adds.
class AudioClipLibrary {
public:
    // The clip of that name, generating it when it is one of the built-in sounds; null for an
    // empty or unknown name (the caller plays nothing).
    static std::shared_ptr<AudioClip> Find(const std::string& name);
    static void Add(std::shared_ptr<AudioClip> clip);
    static void Clear();
    // Generators for clips made in code.
    static std::shared_ptr<AudioClip> MakeTone(const std::string& name, float frequency, float seconds,
                                               float gain = 0.4f);
    static std::shared_ptr<AudioClip> MakeNoise(const std::string& name, float seconds, float gain = 0.3f,
                                                uint32_t seed = 1);
};

// What one play request was, for tests and headless runs.
struct AudioPlayRecord {
    std::string player;  // name of the player's object
    std::string clip;
    float volume = 1;    // player volume (times the one-shot scale for one-shots)
    bool loop = false;
    bool oneShot = false;
    double time = 0;     // engine time of the request
};

// Every play request since the last Clear, in order, whether or not a device sounds it.
class AudioRecorder {
public:
    static const std::vector<AudioPlayRecord>& Records();
    static std::vector<std::string> ClipNames();  // the clips of Records(), in order
    static size_t Count(const std::string& clip);
    static void Clear();
    static void Add(AudioPlayRecord record);
};

// One audio source: a current clip with volume and loop, plus one-shots layered over it.
class AudioSystem;
class AudioPlayer : public CloneableComponent<AudioPlayer> {
public:
    AudioPlayer() = default;
    // A copy takes the settings (clip, volume, loop), not what is sounding.
    AudioPlayer(const AudioPlayer& o);
    ~AudioPlayer() override;

    // Looks the clip up by name (absent for an unknown or empty name; Play then plays nothing).
    void SetClip(const std::string& name);
    void SetClip(std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> Clip() const { return clip_; }
    std::string ClipName() const { return clip_ ? clip_->name : std::string(); }

    // Starts the current clip from its beginning (restarts it if it is playing).
    void Play();
    // Plays a clip once over whatever plays; several may sound at once. Scaled by `volumeScale`.
    void PlayOneShot(const std::string& name, float volumeScale = 1.0f);
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Stops the current clip and every one-shot.
    void Stop();

    void SetVolume(float v);  // clamped to [0,1]; applies at once, also to sounding one-shots
    float Volume() const { return volume_; }
    void SetLoop(bool on) { loop_ = on; }
    bool Loop() const { return loop_; }
    // True while the current clip or any one-shot still sounds.
    bool IsPlaying() const;
    // Seconds into the current clip (0 when stopped).
    float PlayTime() const;

    void OnEnable() override;
    void OnDisable() override;

    // Called by the audio system once per frame with the frame's time.
    void Advance(float dt);
    // Adds this player's sound for `frames` samples into `out` (the device mixer).
    void MixInto(float* out, int frames);

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double pos = 0;    // samples from the start, by engine time
        size_t mixPos = 0; // samples already handed to the device
        float scale = 1;
        bool loop = false;
    };
    void Record(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool oneShot);
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playing_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
    AudioSystem* system_ = nullptr;
};

// Advances every player each frame; with an open SDL audio device it queues their mixed sound.
class AudioSystem : public System {
public:
    AudioSystem();
    ~AudioSystem() override;
    // Opens the default device (needs SDL's audio subsystem); false leaves the system recording only.
    bool OpenDevice();
    void CloseDevice();
    bool HasDevice() const { return device_ != 0; }
    void OnLateFrame(float dt) override;
    void Add(AudioPlayer* p);
    void Remove(AudioPlayer* p);
    size_t PlayerCount() const { return players_.size(); }
    // With this on, every play request is also logged as one line:
    // "[Audio] play CLIP on PLAYER (one-shot|loop|once) volume V at T s".
    void SetLogPlays(bool on) { logPlays_ = on; }
    bool LogsPlays() const { return logPlays_; }

private:
    std::vector<AudioPlayer*> players_;
    uint32_t device_ = 0;
    std::vector<float> mix_;
    bool logPlays_ = false;
};

}  // namespace engine
