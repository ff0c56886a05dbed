/*
 * Finds clips by name in two lists and plays them on three players, any of which may be unset.
 * Play requests first ask Enabled(), which reads the sound setting at the time of the call; stop
 * requests skip that test. Changes of the setting arrive through a handler that Awake adds and
 * OnDestroy removes, and they alter volumes without stopping players. Fades run as a routine over
 * several frames, so the call that starts one returns before the sound has changed.
 */
#include "game/gameplay/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameSetting.h"

namespace golf {

const std::vector<std::string>& SoundManager::GameClipNames() {
    static const std::vector<std::string> names = {
        "BallFairwayLand", "BallRoughLand", "BallBunkerLand", "BallGrassDetect", "BallWaterDrop", "BallRoadLand",
        "PerfectScream",   "OBCrowd",       "SwingNice",      "SwingMiss",       "ShotoutSuccess", "ButtonClick",
        "RewardBoxOpen",   "RewardBoxLand", "GameRewardScreen", "CoinDrop"};
    return names;
}

void SoundManager::ReportMissing(const std::string& name, const char* list) {
    // The insert yields false for a name already in the set, which ends the call. Effects and
    // music share this set, so a name missing from both lists is logged just for the first one
    // asked.
    if (name.empty() || !reportedMissing_.insert(name).second) return;
    engine::Log::Warning("[SoundManager] no " + std::string(list) + " clip named '" + name + "'; nothing plays");
}

void SoundManager::Awake() {
    // An effects player assigned beforehand wins; otherwise the one on this object is used. It may
    // still be unset afterwards, so each use tests it.
    if (!source)
        if (auto* p = GetComponent<engine::AudioPlayer>()) source = engine::Ref<engine::AudioPlayer>(p);
    engine::Ref<SoundManager> self(this);
    // The returned number is kept because OnDestroy needs it to remove this same handler.
    settingHandler_ = GameSetting::SoundSettingChanged().Add([self](bool on) {
        if (self) self->SetUsableSound(on);
    });
}

void SoundManager::OnDestroy() { GameSetting::SoundSettingChanged().Remove(settingHandler_); }

void SoundManager::Start() { SetVloume(Enabled() ? 1.0f : 0.0f); }

bool SoundManager::Enabled() const {
    GameSetting* settings = GameSetting::Existing();
    // With no settings object even after the scene search, sound counts as on.
    if (!settings) settings = engine::FindObjectOfType<GameSetting>();
    return settings ? settings->IsUsableSound() : true;
}

void SoundManager::SetVloume(float volume) {
    // Music runs at half level and has no steps in between: a volume of 1 gives 0.5, while 0.8
    // gives 0 for music and 0.8 for the other two players.
    if (bgmSource) bgmSource->SetVolume(volume >= 1.0f ? 0.5f : 0.0f);
    if (source) source->SetVolume(volume);
    if (loopSource) loopSource->SetVolume(volume);
}

void SoundManager::SetUsableSound(bool value) {
    const float v = value ? 1.0f : 0.0f;
    if (bgmSource) bgmSource->SetVolume(v);
    if (source) source->SetVolume(v);
    if (loopSource) loopSource->SetVolume(v);
}

std::shared_ptr<engine::AudioClip> SoundManager::GetAudioClip(const std::string& name) const {
    if (name.empty()) return nullptr;
    // Null entries are skipped, and of two clips with the same name the earlier one is returned.
    for (const auto& c : clips)
        if (c && c->name == name) return c;
    return nullptr;
}

std::shared_ptr<engine::AudioClip> SoundManager::GetBGMAudioClip(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& c : bgmClips)
        if (c && c->name == name) return c;
    return nullptr;
}

void SoundManager::PlaySound(const std::string& name, bool fade, bool loop) {
    if (!Enabled()) return;
    auto clip = GetAudioClip(name);
    if (!clip) {
        ReportMissing(name, "effect");
        return;
    }
    // A loop request replaces the clip of the loop player and ignores `fade`; the one-shot player
    // is left untouched.
    if (loop) {
        if (loopSource) {
            loopSource->SetClip(clip);
            loopSource->Play();
        }
        return;
    }
    if (!source) return;
    // Fades out what the player is sounding over 0.3 seconds, then starts the new clip at volume
    // 1.
    if (fade) StartRoutine(FadeOut(source, clip, 0.3f, 1.0f, false));
    else source->PlayOneShot(clip);
}

void SoundManager::PlaySound(const std::vector<std::string>& names) {
    if (!Enabled() || !source) return;
    for (const auto& n : names) {
        // A missing name is reported and the remaining names still play.
        if (auto clip = GetAudioClip(n)) source->PlayOneShot(clip);
        else ReportMissing(n, "effect");
    }
}

void SoundManager::StopSound(bool isFade, float fadeTime) {
    if (!source) return;
    // The current volume is read before the fade begins and handed over as the level to restore,
    // so the stopped player is not left at 0 for the next sound.
    if (isFade) StartRoutine(FadeOut(source, nullptr, fadeTime, source->Volume(), false));
    else source->Stop();
}

void SoundManager::StopLoopSound(bool isFade, float fadeTime) {
    if (!loopSource) return;
    if (isFade) StartRoutine(FadeOut(loopSource, nullptr, fadeTime, loopSource->Volume(), false));
    else loopSource->Stop();
}

void SoundManager::PlayBGM(engine::AudioPlayer* player, std::shared_ptr<engine::AudioClip> clip) {
    if (!Enabled()) return;
    // A caller's own player replaces bgmSource, and `clip` counts only together with it. Without a
    // player, bgmSource plays the clip it already holds.
    if (player) {
        if (clip) player->SetClip(clip);
        player->Play();
        return;
    }
    if (bgmSource) bgmSource->Play();
}

void SoundManager::PlayBGM(const std::string& name, bool bFade) {
    if (!Enabled()) return;
    auto clip = GetBGMAudioClip(name);
    if (!clip) ReportMissing(name, "music");
    if (!clip || !bgmSource) return;
    if (bFade) {
        StartRoutine(FadeOut(bgmSource, clip, 0.7f, bgmSource->Volume(), true));
    } else {
        bgmSource->SetClip(clip);
        bgmSource->Play();
    }
}

// Lowers the volume linearly to 0, stops the player, sets `vloume`, then starts `newAudio` if
// there is one. From 0.5 over 0.7 seconds, the volume at 0.35 seconds is 0.25. A duration of 0
// skips the loop and switches at once.
engine::Routine SoundManager::FadeOut(engine::Ref<engine::AudioPlayer> player, std::shared_ptr<engine::AudioClip> newAudio,
                                      float duration, float vloume, bool bLoop) {
    if (!isSound || !player) co_return;
    float t = 0;
    const float startVolume = player->Volume();
    while (t < duration) {
        t += engine::Time::DeltaTime();
        // The player is tested again after each wait, since it can disappear between two frames.
        if (!player) co_return;
        player->SetVolume(engine::Mathf::Lerp(startVolume, 0.0f, duration > 0 ? t / duration : 1.0f));
        co_await engine::NextFrame();
    }
    if (!player) co_return;
    player->Stop();
    player->SetVolume(vloume);
    if (newAudio) {
        if (bLoop) {
            player->SetClip(newAudio);
            player->SetLoop(true);
            player->Play();
        } else {
            player->PlayOneShot(newAudio);
        }
    }
}

}  // namespace golf
