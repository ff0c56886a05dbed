#pragma once
// Walks the tutorial through the real engine input as a person would: it taps the touch area once
// a bubble has been read, swipes the camera to both sides, opens the ball list and taps the FOCUS
// card; the pulls themselves are the round bot's (it asks MayPull). It reports every step, bubble,
// hint, the caddie coming to rest in sight or out of it, and the tutorial box's answer as one JSON
// object a line.
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"
#include "game/rounds/TutorialController.h"

namespace golf::content {

class TutorialBot {
public:
    explicit TutorialBot(std::function<void(const std::string&)> emit) : emit_(std::move(emit)) {}
    ~TutorialBot();
    TutorialBot(const TutorialBot&) = delete;
    TutorialBot& operator=(const TutorialBot&) = delete;

    // After every frame.
    void Frame(engine::Engine& engine);
    // A ready turn may be played now.
    bool MayPull() const;
    // The tutorial was seen and the game is back on the home screen.
    bool Finished() const;
    // Seconds a bubble stays up before the bot taps on.
    static constexpr float kReadSeconds = 0.6f;

private:
    void Hook(TutorialController* c);
    void Swipe(TutorialController& c);
    void Tap(engine::GameObject* go);
    void ReportCaddie(TutorialController& c);
    std::function<void(const std::string&)> emit_;
    engine::Ref<TutorialController> controller_;
    bool seen_ = false;
    double now_ = 0;
    float shownFor_ = 0;  // since the last step, bubble or tap
    int swipeFrame_ = 0;
    int caddieIn_ = -1;  // the caddie's last reported rest: 1 in sight, 0 out of it, -1 none yet
    bool swipeRight_ = true;
    engine::Vector2 swipeFrom_;
};

}  // namespace golf::content
