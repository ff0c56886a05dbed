/*
 * Turns queued touch and key events into per-frame state. The Inject calls only append to queue_;
 * OnFrameStart drains it in order and sets the pressed, held and released flags that the static
 * getters read. Draining stops early when an event would change the touch or a key a second time
 * in one frame, so no edge is lost. Every static call goes through Get, which finds the current
 * engine's instance.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

namespace engine {

Input& Input::Get() {
    Engine* e = Engine::Current();
    if (!e) {
        // Outside an engine (a plain unit test of some helper): a private, inert instance.
        static Input orphan;
        return orphan;
    }
    return *e->GetOrAddSystem<Input>();
}

Vector2 Input::PointerPosition() { return Get().position_; }
bool Input::PointerPressed() { return Get().pressed_; }
bool Input::PointerHeld() { return Get().held_; }
bool Input::PointerReleased() { return Get().released_; }
TouchPhase Input::Phase() {
    const Input& in = Get();
    // The edges are tested before held_: a press frame also has held_ set, and a release frame has
    // it already cleared.
    if (in.pressed_) return TouchPhase::Began;
    if (in.released_) return TouchPhase::Ended;
    if (!in.held_) return TouchPhase::None;
    return in.position_ == in.lastPosition_ ? TouchPhase::Stationary : TouchPhase::Moved;
}
Vector2 Input::PointerDelta() { return Get().position_ - Get().lastPosition_; }
bool Input::GetKeyDown(KeyCode k) { return Get().keysDown_.count(k) > 0; }
bool Input::GetKey(KeyCode k) { return Get().keysHeld_.count(k) > 0; }
bool Input::GetKeyUp(KeyCode k) { return Get().keysUp_.count(k) > 0; }

void Input::InjectTouchDown(Vector2 p) { Get().queue_.push_back({Pending::TouchDown, p, KeyCode::None}); }
void Input::InjectTouchMove(Vector2 p) { Get().queue_.push_back({Pending::TouchMove, p, KeyCode::None}); }
void Input::InjectTouchUp(Vector2 p) { Get().queue_.push_back({Pending::TouchUp, p, KeyCode::None}); }
void Input::InjectKey(KeyCode k, bool down) {
    Get().queue_.push_back({down ? Pending::KeyDown : Pending::KeyUp, {}, k});
}

// The pointer positions are kept, so PointerPosition still gives the last known place.
void Input::Reset() {
    Input& in = Get();
    in.queue_.clear();
    in.held_ = in.pressed_ = in.released_ = false;
    in.keysHeld_.clear();
    in.keysDown_.clear();
    in.keysUp_.clear();
}

void Input::OnFrameStart() {
    pressed_ = released_ = false;
    // Taken before any event is applied, so PointerDelta covers all moves of this frame together.
    lastPosition_ = position_;
    keysDown_.clear();
    keysUp_.clear();
    bool touchChanged = false;
    std::set<KeyCode> keysChanged;
    while (!queue_.empty()) {
        const Pending ev = queue_.front();
        switch (ev.kind) {
            case Pending::TouchDown:
                // Returning before pop_front leaves the event at the head of the queue. For a tap,
                // down is applied now and up stops here, to be applied next frame.
                if (touchChanged) return;  // the rest waits for the next frame
                // A second down while held makes no new press; it only moves the pointer.
                if (!held_) {
                    held_ = pressed_ = true;
                    touchChanged = true;
                }
                position_ = ev.pos;
                break;
            case Pending::TouchMove:
                position_ = ev.pos;
                break;
            case Pending::TouchUp:
                if (touchChanged) return;
                if (held_) {
                    held_ = false;
                    released_ = touchChanged = true;
                }
                position_ = ev.pos;
                break;
            case Pending::KeyDown:
            case Pending::KeyUp: {
                if (ev.key == KeyCode::None) break;
                // One change per key per frame. Later events wait behind this one, even for other
                // keys, which preserves their order.
                if (keysChanged.count(ev.key)) return;
                const bool down = ev.kind == Pending::KeyDown;
                // A repeated down for a held key, or an up for one not held, is consumed without
                // an edge.
                if (down && !keysHeld_.count(ev.key)) {
                    keysHeld_.insert(ev.key);
                    keysDown_.insert(ev.key);
                    keysChanged.insert(ev.key);
                } else if (!down && keysHeld_.count(ev.key)) {
                    keysHeld_.erase(ev.key);
                    keysUp_.insert(ev.key);
                    keysChanged.insert(ev.key);
                }
                break;
            }
        }
        queue_.pop_front();
    }
}

}  // namespace engine
