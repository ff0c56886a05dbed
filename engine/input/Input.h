#pragma once
// Pointer (a single touch) and keys, sampled once per frame. The window and the headless runner
// feed it through the Inject* calls; tests do the same. Escape is the back key.
#include <cstdint>
#include <deque>
#include <set>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"

namespace engine {

enum class TouchPhase { None, Began, Moved, Stationary, Ended };

enum class KeyCode { None = 0, Escape, Return, Space, Backspace, Tab, Up, Down, Left, Right, F1, F12 };

class Input final : public System {
public:
    // Screen pixels, origin bottom-left, y up (the camera's screen convention).
    static Vector2 PointerPosition();
    static bool PointerPressed();   // went down this frame
    static bool PointerHeld();      // down now
    static bool PointerReleased();  // went up this frame
    static int TouchCount() { return PointerHeld() || PointerReleased() ? 1 : 0; }
    // The single touch's phase this frame (None without a touch).
    static engine::TouchPhase Phase();
    static Vector2 PointerDelta();  // movement since the last frame
    static bool GetKeyDown(KeyCode k);
    static bool GetKey(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool BackPressed() { return GetKeyDown(KeyCode::Escape); }

    // Queued and applied at the start of the next frame. A press and release queued for the same
    // frame are spread over two frames so that both are seen.
    static void InjectTouchDown(Vector2 screenPos);
    static void InjectTouchMove(Vector2 screenPos);
    static void InjectTouchUp(Vector2 screenPos);
    static void InjectKey(KeyCode k, bool down);
    // Down now, up on the next frame.
    static void InjectTap(Vector2 screenPos) {
        InjectTouchDown(screenPos);
        InjectTouchUp(screenPos);
    }
    static void InjectKeyPress(KeyCode k) {
        InjectKey(k, true);
        InjectKey(k, false);
    }
    // Drops queued events and state (a new scene in a test, focus lost).
    static void Reset();

    static Input& Get();  // the current engine's input system (added on first use)

    void OnFrameStart() override;

private:
    struct Pending {
        enum Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp } kind;
        Vector2 pos;
        KeyCode key = KeyCode::None;
    };
    std::deque<Pending> queue_;
    Vector2 position_, lastPosition_;
    bool held_ = false, pressed_ = false, released_ = false;
    std::set<KeyCode> keysHeld_, keysDown_, keysUp_;
};

}  // namespace engine
