/*
 * Finds UI objects by path, reads their centre and text, steps frames in pace with the backend,
 * and presses the login button. The path lookup works on the current engine and gives null when
 * there is none. LoginPresser needs one Frame call per engine step, since it adds up `dt` to know
 * how long the popup has been open.
 */
#include "app/golf/UiDriver.h"

#include <chrono>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Transform.h"
#include "engine/platform/SignIn.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/input/Input.h"
#include "game/account/LoginManager.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"

namespace golf::app {

namespace {
// Set during static initialisation, so WallSeconds does not count from its first call.
const auto g_start = std::chrono::steady_clock::now();
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

engine::GameObject* FindByPath(const std::string& path) {
    auto* e = engine::Engine::Current();
    if (!e || path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    engine::GameObject* go = nullptr;
    for (engine::Scene* scene : {&e->ActiveScene(), &e->PersistentScene()}) {
        for (auto* root : scene->RootObjects())
            if (root->Name() == first) {
                go = root;
                break;
            }
        if (go) break;
    }
    // Each round takes one segment: for "A/B/C" the root is A, then `slash` 1 and `next` 3 give B,
    // and a `next` of npos gives C. A missing child makes `go` null and ends the walk.
    while (go && slash != std::string::npos) {
        size_t next = path.find('/', slash + 1);
        std::string name = path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        engine::Transform* child = go->GetTransform()->Find(name);
        go = child ? child->GetGameObject() : nullptr;
        slash = next;
    }
    return go;
}

bool ScreenCentre(engine::GameObject* go, engine::Vector2& out) {
    if (!go) return false;
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) return false;
    engine::Vector2 c[4];
    rt->GetWorldCorners(c);
    // Opposite corners, so the midpoint is the centre even of a turned rectangle.
    out = (c[0] + c[2]) * 0.5f;
    return true;
}

bool TextOf(engine::GameObject* go, std::string& out) {
    if (!go) return false;
    if (auto* t = go->GetComponent<engine::Text>()) {
        out = t->text;
        return true;
    }
    auto* tr = go->GetTransform();
    for (int i = 0; i < tr->ChildCount(); ++i) {
        engine::GameObject* child = tr->GetChild(i)->GetGameObject();
        // Depth first in child order; an inactive child is skipped with everything below it.
        if (child->ActiveSelf() && TextOf(child, out)) return true;
    }
    return false;
}

void StepWaitingForBackend(engine::Engine& engine, float dt) {
    // Wait (up to a while) for replies rather than letting simulated time pass without them.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Something in the main-thread queue ends the wait at once; otherwise the frame is held back
    // for at most 15 wall seconds, then stepped without the reply.
    while (account::RequestsInFlight() + engine::SignInRequestsInFlight() > 0 && engine::MainThreadQueue::Pending() == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine.Step(dt);
}

void LoginPresser::Frame(float dt) {
    if (kind_.empty() || pressed_) return;
    auto* lm = LoginManager::Existing();
    if (!lm || !lm->loginPopup || !lm->loginPopup->IsDisplayed()) {
        shownFor_ = 0;
        return;
    }
    shownFor_ += dt;
    if (shownFor_ < 0.5f) return;  // the opening animation first
    std::string name = kind_ == "guest" ? "GuestLoginButton" : kind_ == "social" ? "SocialLoginButton" : "PlatformLoginButton";
    engine::GameObject* button = FindInChildren(lm->loginPopup->GetGameObject(), name);
    engine::Vector2 at;
    // No button or no rectangle yet: `pressed_` stays false and the next frame tries again.
    if (!ScreenCentre(button, at)) return;
    engine::Input::InjectTap(at);
    pressed_ = true;
}

engine::GameObject* LoginPresser::FindInChildren(engine::GameObject* go, const std::string& name) {
    if (!go) return nullptr;
    if (go->Name() == name) return go;
    auto* t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        if (auto* f = FindInChildren(t->GetChild(i)->GetGameObject(), name)) return f;
    return nullptr;
}

}  // namespace golf::app
