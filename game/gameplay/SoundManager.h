#pragma once
// Plays the game's sounds by clip name on three players: music, one-shot effects and one loop.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/core/Singleton.h"

namespace golf {

class SoundManager : public SingletonComponent<SoundManager> {
public:
    engine::Ref<engine::AudioPlayer> bgmSource;
    engine::Ref<engine::AudioPlayer> source;
    engine::Ref<engine::AudioPlayer> loopSource;
    std::vector<std::shared_ptr<engine::AudioClip>> bgmClips;
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    bool isSound = true;

    // Every effect clip name the game plays (the ball, the shot, the crowd, the screens); a scene's
    // effect list is expected to hold a clip for each.
    static const std::vector<std::string>& GameClipNames();
    // The music the course plays.
    static constexpr const char* kCourseMusic = "CourseBGM";

    void SetVloume(float volume);
    void SetUsableSound(bool value);
    void PlaySound(const std::string& name, bool fade = false, bool loop = false);
    void PlaySound(const std::vector<std::string>& names);
    void StopSound(bool isFade, float fadeTime);
    void StopLoopSound(bool isFade, float fadeTime);
    void PlayBGM(engine::AudioPlayer* player = nullptr, std::shared_ptr<engine::AudioClip> clip = nullptr);
    void PlayBGM(const std::string& name, bool bFade);
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& name) const;
    std::shared_ptr<engine::AudioClip> GetBGMAudioClip(const std::string& name) const;
    engine::Routine FadeOut(engine::Ref<engine::AudioPlayer> player, std::shared_ptr<engine::AudioClip> newAudio,
                            float duration, float vloume, bool bLoop);

    void Start() override;
    void OnDestroy() override;

protected:
    // Registers nothing: the manager is found by scene search and lives with its scene.
    void Awake() override;

private:
    bool Enabled() const;
    // Logs, once per name, a play request whose name has no clip (an empty name is no request).
    void ReportMissing(const std::string& name, const char* list);
    uint64_t settingHandler_ = 0;
    std::set<std::string> reportedMissing_;
};

}  // namespace golf
