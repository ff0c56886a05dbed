#pragma once
// The end of a challenge-map game: how long until the map's reward box can be won again, the
// exit, and a try again after a rewarded video. Each button acts once per show.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/ui/SinglePopupActions.h"
#include "game/ui/UIPopup.h"

namespace golf {

class ShotOutResultPopup : public UIPopup {
public:
    engine::Ref<engine::Text> textTimer;
    std::string teeName;
    SinglePopupActions actions;
    // The time (UTC milliseconds) from which the box of a map ("MovingBalloon", "DesertHighway",
    // "CrossTheRiver") can be won again, from the player store.
    std::function<int64_t(const std::string& tee)> boxUpdateTime;

    ShotOutResultPopup() { animDuration = 0.3f; }

    void Setup(const std::string& shotoutMapName);
    void OnEnable() override;
    void Update() override;
    void OnExitButtonClick();
    void OnTryAgainButtonClick();
    void OnShowVideoADComplete(bool isSuccess);

    // "{m}M {s}S" for `leftMs` milliseconds left: minutes within the hour (hours are not shown);
    // in the last minute a started second counts as a whole one. Nothing for a negative span.
    static std::optional<std::string> TimerText(int64_t leftMs);
    static bool IsBoxMap(const std::string& tee) {
        return tee == "MovingBalloon" || tee == "DesertHighway" || tee == "CrossTheRiver";
    }
    bool Acted() const { return acted_; }

private:
    void SetGroupAlpha(float alpha);
    bool acted_ = false;
    bool waitingVideo_ = false;
};

}  // namespace golf
