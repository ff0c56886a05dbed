#pragma once
// Stand-ins of the four rewarded-video advert networks. What a shown advert reports is a setting
// of the run (--ads): "watched", "skipped", "failed", "none" (no network has a video ready), or by
// default a placeholder advert screen that stays for two seconds of engine time and then reports
// watched. Answers arrive on the main thread, one per shown advert, from the frame loop.
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

enum class AdOutcome { Watched, Skipped, Failed };

struct AdSettings {
    enum class Mode { Placeholder, Watched, Skipped, Failed, None };
    Mode mode = Mode::Placeholder;
    float placeholderSeconds = 2.0f;
    static AdSettings& Current();
    // "watched", "skipped", "failed", "none" or "placeholder"; false for anything else.
    static bool Parse(const std::string& text, Mode& out);
};

// One network (1 to 4). Networks 1 to 3 can show a video; 4 is only initialised and kept loaded.
class AdNetwork {
public:
    explicit AdNetwork(int kind = 1) : kind_(kind) {}
    int Kind() const { return kind_; }
    void Initialize() { initialized_ = true; }
    bool IsInitialized() const { return initialized_; }
    // Whether a video is ready; with the mode "none" never.
    bool IsReady() const;
    void Load() { loaded_ = true; }
    void Unload() { loaded_ = false; }  // as after a shown video, until the next load
    // Whether a video is loaded (also for network 4, which never shows one).
    bool IsLoaded() const { return initialized_ && loaded_; }
    // Starts the video; false when none is ready. `onDone` runs once, later, with the outcome.
    bool Show(std::function<void(AdOutcome)> onDone);

private:
    int kind_;
    bool initialized_ = false;
    bool loaded_ = false;
};

// The frame hook that ends shown adverts and tells whether one is on screen.
class AdPlayer final : public System {
public:
    static AdPlayer& Get();  // the current engine's (added on first use)
    bool Showing() const { return showing_; }
    int ShowingNetwork() const { return network_; }
    float Remaining() const { return remaining_; }
    void Begin(int network, std::function<void(AdOutcome)> onDone);
    void OnLateFrame(float dt) override;

private:
    bool showing_ = false;
    int network_ = 0;
    float remaining_ = 0;
    AdOutcome outcome_ = AdOutcome::Watched;
    std::function<void(AdOutcome)> onDone_;
};

AdNetwork& AdNetworkOf(int kind);  // 1..4; other values give network 1

}  // namespace engine
