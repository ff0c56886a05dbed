/*
 * Describes the game's sounds as lists of synthesizer voices and has a clip made for each name the
 * clip library lacks. Small builders for strikes, landings, note runs and crowds fill a table that
 * is built once, and MakeMissingGameSounds walks it. LoadGameSounds reads the sound folder first,
 * so a file takes precedence over its recipe. BuildSoundManager wires the clips and three players
 * into one object, and RouteUiSounds sends button clicks to the manager present at that moment.
 */
#include "content/sounds/GameSounds.h"

#include <map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/gameplay/SoundManager.h"
#include "game/ui/Widgets.h"

namespace golf::content {
namespace {

using engine::SynthVoice;
using Wave = engine::SynthVoice::Wave;

// Starts and lengths are in seconds, frequencies in Hz; equal `from` and `to` describe a steady
// pitch. Fields not set here, such as tremolo and seed, keep the defaults of SynthVoice.
SynthVoice V(Wave wave, float start, float length, float from, float to, float gain, float attack, float decay) {
    SynthVoice v;
    v.wave = wave;
    v.start = start;
    v.length = length;
    v.freqFrom = from;
    v.freqTo = to;
    v.gain = gain;
    v.attack = attack;
    v.decay = decay;
    return v;
}

// The decay follows the length, so a longer cheer also fades more slowly: 2.6 s gives 1.56 s. The
// two recipes pass different seeds, 7 and 11.
SynthVoice Crowd(float length, float gain, float tremoloRate, uint32_t seed) {
    SynthVoice v = V(Wave::Noise, 0, length, 1400, 900, gain, 0.25f, length * 0.6f);
    v.tremoloDepth = 0.35f;
    v.tremoloRate = tremoloRate;
    v.seed = seed;
    return v;
}

// The club meeting the ball: the tock of the strike, then the rush of the ball leaving, falling
// in pitch as it goes.
std::vector<SynthVoice> Swing(float brightness, float strike) {
    // `brightness` scales only the rush and `strike` only the tock: a miss with 0.6 and 520 rushes
    // from 2400 down to 360 Hz and knocks from 520 to 364 Hz, duller than the 4000 to 600 Hz rush
    // of a nice hit.
    return {V(Wave::Sine, 0.00f, 0.08f, strike, strike * 0.7f, 0.5f, 0.001f, 0.025f),
            V(Wave::Noise, 0.00f, 0.05f, 5000, 3000, 0.3f, 0.001f, 0.015f),
            V(Wave::Noise, 0.01f, 0.40f, 4000 * brightness, 600 * brightness, 0.3f, 0.03f, 0.12f)};
}

// A ball meeting the ground: a low thump, with `rustle` seconds of surface noise at `texture` Hz.
std::vector<SynthVoice> Landing(float thump, float rustle, float texture, float rustleGain) {
    // End pitch and decay are derived from the arguments: the rough's 0.35 s at 1800 Hz sinks to
    // 1080 Hz with a decay of 0.14 s.
    return {V(Wave::Sine, 0, 0.25f, thump, thump * 0.5f, 0.55f, 0.002f, 0.06f),
            V(Wave::Noise, 0, rustle, texture, texture * 0.6f, rustleGain, 0.004f, rustle * 0.4f)};
}

// Notes start `step` apart but each lasts `length`, so they overlap when the length is greater:
// with 0.11 and 0.45 four notes start at 0, 0.11, 0.22 and 0.33 s and the last ends at 0.78 s.
std::vector<SynthVoice> Notes(const std::vector<float>& freqs, float step, float length, float gain, Wave wave) {
    std::vector<SynthVoice> out;
    for (size_t i = 0; i < freqs.size(); ++i)
        out.push_back(V(wave, step * static_cast<float>(i), length, freqs[i], freqs[i], gain, 0.01f, length * 0.5f));
    return out;
}

// Start times are not shifted, so both groups count from the same zero and sound together instead
// of one after the other.
std::vector<SynthVoice> Concat(std::vector<SynthVoice> a, const std::vector<SynthVoice>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A calm loop of eight bars: a bass line under a simple tune, ending where it starts.
std::vector<SynthVoice> CourseMusic() {
    // Both lines must fill the same time for the loop to close: 8 bass notes of 2 beats and 16
    // tune notes of 1 beat each come to 8 s. A note added to one needs matching time in the other.
    const float beat = 0.5f;
    const std::vector<float> bass = {130.81f, 130.81f, 174.61f, 174.61f, 196.00f, 196.00f, 130.81f, 196.00f};
    const std::vector<float> tune = {523.25f, 659.25f, 783.99f, 659.25f, 698.46f, 880.00f, 783.99f, 659.25f,
                                     587.33f, 783.99f, 987.77f, 783.99f, 659.25f, 587.33f, 523.25f, 523.25f};
    std::vector<SynthVoice> out;
    for (size_t i = 0; i < bass.size(); ++i)
        out.push_back(V(Wave::Triangle, 2 * beat * static_cast<float>(i), 2 * beat, bass[i], bass[i], 0.16f, 0.02f, 0.8f));
    for (size_t i = 0; i < tune.size(); ++i)
        out.push_back(V(Wave::Sine, beat * static_cast<float>(i), beat * 0.9f, tune[i], tune[i], 0.12f, 0.02f, 0.3f));
    return out;
}

// Every clip the game plays, as voices. Names are those of SoundManager::GameClipNames and the music.
const std::map<std::string, std::vector<SynthVoice>>& Recipes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A name in GameClipNames without a recipe here has to come from a file, or
    // BuildSoundManager logs it.
    static const std::map<std::string, std::vector<SynthVoice>> recipes = {
        {"SwingNice", Swing(1.0f, 950)},
        {"SwingMiss", Swing(0.6f, 520)},
        {"BallFairwayLand", Landing(110, 0.12f, 700, 0.25f)},
        {"BallRoughLand", Landing(90, 0.35f, 1800, 0.3f)},
        {"BallBunkerLand", Landing(80, 0.45f, 3200, 0.35f)},
        {"BallGrassDetect", Landing(140, 0.22f, 2400, 0.2f)},
        {"BallRoadLand",
         {V(Wave::Sine, 0, 0.06f, 1500, 1100, 0.45f, 0.001f, 0.02f), V(Wave::Square, 0, 0.05f, 420, 380, 0.2f, 0.001f, 0.015f),
          V(Wave::Sine, 0.19f, 0.05f, 1400, 1050, 0.25f, 0.001f, 0.015f)}},
        {"BallWaterDrop",
         {V(Wave::Sine, 0, 0.14f, 280, 950, 0.5f, 0.002f, 0.06f), V(Wave::Noise, 0.03f, 0.5f, 2600, 900, 0.35f, 0.01f, 0.15f)}},
        {"PerfectScream",
         Concat({Crowd(2.6f, 0.35f, 3.0f, 7)},
                {V(Wave::Triangle, 0.1f, 1.2f, 320, 620, 0.1f, 0.2f, 0.8f),
                 V(Wave::Triangle, 0.2f, 1.1f, 410, 760, 0.08f, 0.2f, 0.7f),
                 V(Wave::Triangle, 0.35f, 1.0f, 280, 540, 0.08f, 0.2f, 0.6f)})},
        {"OBCrowd",
         Concat({Crowd(2.0f, 0.3f, 1.5f, 11)},
                {V(Wave::Triangle, 0.05f, 1.2f, 420, 210, 0.1f, 0.15f, 0.9f),
                 V(Wave::Triangle, 0.1f, 1.1f, 330, 170, 0.08f, 0.15f, 0.8f)})},
        {"ShotoutSuccess", Notes({523.25f, 659.25f, 783.99f, 1046.5f}, 0.11f, 0.45f, 0.25f, Wave::Triangle)},
        {"ButtonClick", {V(Wave::Square, 0, 0.035f, 1800, 1400, 0.3f, 0.001f, 0.01f)}},
        {"RewardBoxOpen",
         Concat({V(Wave::Noise, 0, 0.5f, 600, 5000, 0.2f, 0.3f, 0)},
                Notes({1046.5f, 1318.5f, 1568.0f, 2093.0f}, 0.08f, 0.4f, 0.15f, Wave::Sine))},
        {"RewardBoxLand", Landing(70, 0.2f, 900, 0.3f)},
        {"GameRewardScreen", Notes({392.0f, 523.25f, 659.25f, 783.99f, 1046.5f}, 0.14f, 0.6f, 0.22f, Wave::Triangle)},
        // A loop: two coins a half second apart, the clip as long as that so the rhythm holds.
        {"CoinDrop",
         {V(Wave::Sine, 0, 0.2f, 1975, 1975, 0.3f, 0.001f, 0.06f), V(Wave::Sine, 0, 0.2f, 2637, 2637, 0.2f, 0.001f, 0.04f),
          V(Wave::Sine, 0.25f, 0.25f, 2093, 2093, 0.3f, 0.001f, 0.06f),
          V(Wave::Sine, 0.25f, 0.25f, 2794, 2794, 0.2f, 0.001f, 0.04f)}},
        {SoundManager::kCourseMusic, CourseMusic()},
    };
    return recipes;
}

}  // namespace

// The lookup comes before the synthesis, so clips from files or an earlier call are neither
// replaced nor computed again.
void MakeMissingGameSounds() {
    for (const auto& [name, voices] : Recipes())
        if (!engine::AudioClipLibrary::Find(name)) engine::AudioClipLibrary::Add(engine::Synthesize(name, voices));
}

int LoadGameSounds(const std::string& folder) {
    const int files = engine::LoadSoundFolder(folder);
    MakeMissingGameSounds();
    return files;
}

engine::GameObject* BuildSoundManager() {
    // Lets a scene be built without a prior LoadGameSounds; when the clips exist this costs only
    // lookups.
    MakeMissingGameSounds();
    engine::GameObject* sound = engine::GameObject::Create("SoundManager");
    engine::GameObject* bgm = engine::GameObject::Create("BGM", sound->GetTransform());
    engine::GameObject* loop = engine::GameObject::Create("Loop", sound->GetTransform());
    auto* effectsPlayer = sound->AddComponent<engine::AudioPlayer>();
    auto* bgmPlayer = bgm->AddComponent<engine::AudioPlayer>();
    // AudioPlayer::Play copies the loop flag into the voice it starts, so looping has to be set
    // before the music begins.
    bgmPlayer->SetLoop(true);
    auto* loopPlayer = loop->AddComponent<engine::AudioPlayer>();
    loopPlayer->SetLoop(true);
    sound->SetActive(false);  // the lists are filled before the manager's first callbacks
    auto* sm = sound->AddComponent<SoundManager>();
    sm->source = engine::Ref<engine::AudioPlayer>(effectsPlayer);
    sm->bgmSource = engine::Ref<engine::AudioPlayer>(bgmPlayer);
    sm->loopSource = engine::Ref<engine::AudioPlayer>(loopPlayer);
    for (const std::string& name : SoundManager::GameClipNames()) {
        if (auto clip = engine::AudioClipLibrary::Find(name)) sm->clips.push_back(clip);
        else engine::Log::Error("[SoundManager] no clip for the game sound '" + name + "'");
    }
    if (auto clip = engine::AudioClipLibrary::Find(SoundManager::kCourseMusic)) {
        sm->bgmClips.push_back(clip);
        bgmPlayer->SetClip(clip);
    } else {
        engine::Log::Error(std::string("[SoundManager] no clip for the music '") + SoundManager::kCourseMusic + "'");
    }
    sound->SetActive(true);
    return sound;
}

// The manager is looked up at each click instead of being captured, so one call serves later
// scenes too and no pointer to a destroyed manager is kept.
void RouteUiSounds() {
    UISound::SetPlayer([](const std::string& name) {
        if (auto* sm = engine::FindObjectOfType<SoundManager>()) sm->PlaySound(name);
        else engine::Log::Warning("[UISound] no sound manager in the scene to play '" + name + "'");
    });
}

}  // namespace golf::content
