#pragma once
// Driving the UI from outside, as a person would: objects named by their path from a scene root
// ("MainScreenGroup/home/Panel/Button"), taps and swipes injected through the input system so the
// real event system decides what they hit, texts read back, and the run's wall clock.
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"

namespace golf::app {

// The object at `path`: the first segment is a root object of the active or the persistent
// scene, the rest are child names; inactive objects are found too. Null when absent.
engine::GameObject* FindByPath(const std::string& path);
// The centre of the object's rectangle in screen pixels; false without a rectangle.
bool ScreenCentre(engine::GameObject* go, engine::Vector2& out);
// The text of the object's own Text component, or of its first active descendant with one.
bool TextOf(engine::GameObject* go, std::string& out);

// Steps one frame; while the account has backend requests in flight and nothing has been posted
// back, it waits on the wall clock instead (simulated time never runs ahead of the replies).
void StepWaitingForBackend(engine::Engine& engine, float dt);
// Wall seconds since the process started.
double WallSeconds();

// Presses the login popup's button named by --login once, when the popup shows.
class LoginPresser {
public:
    explicit LoginPresser(std::string kind) : kind_(std::move(kind)) {}
    void Frame(float dt);
    static engine::GameObject* FindInChildren(engine::GameObject* go, const std::string& name);

private:
    std::string kind_;
    bool pressed_ = false;
    float shownFor_ = 0;
};

}  // namespace golf::app
