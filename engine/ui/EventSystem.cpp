/*
 * Turns polled pointer state into handler calls. A press ray casts the canvases and fixes the
 * press, drag and selection targets; later frames feed movement to the drag target, and a release
 * ends both. Only the current system, kept in the service registry, does this; the others return
 * early from Update.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/ServiceRegistry.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
struct CurrentEventSystem {
    Ref<EventSystem> system;
};
Ref<EventSystem>& Current() { return ServiceRegistry::Current().Get<CurrentEventSystem>().system; }
GameObject* Top(const std::vector<RaycastResult>& hits) { return hits.empty() ? nullptr : hits.front().gameObject; }
}  // namespace

EventSystem* EventSystem::current() {
    if (!Current()) Current() = Ref<EventSystem>(FindObjectOfType<EventSystem>());
    return Current().Get();
}

void EventSystem::OnEnable() {
    // The first system enabled takes the slot; a later one does not displace it.
    if (!Current()) Current() = Ref<EventSystem>(this);
}

void EventSystem::OnDisable() {
    if (Current().Get() == this) Current().Reset();
    // The press is dropped without pointer-up or end-drag calls, and a release that follows is
    // ignored.
    down_ = false;
    press_.Reset();
    drag_.Reset();
}

bool EventSystem::IsPointerOverGameObject() const { return !ui::RaycastAll(Input::PointerPosition()).empty(); }

void EventSystem::Update() {
    if (current() != this) return;
    if (Input::PointerPressed()) Press(Input::PointerPosition());
    else if (Input::PointerHeld() && down_) Move(Input::PointerPosition());
    // Tested apart from the press, so a press and release seen in one frame still make a click.
    if (Input::PointerReleased() && down_) {
        Move(Input::PointerPosition());
        Release(Input::PointerPosition());
    }
}

void EventSystem::Press(Vector2 pos) {
    auto hits = ui::RaycastAll(pos);
    GameObject* top = Top(hits);
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = pos;
    data_.eligibleForClick = true;
    if (!hits.empty()) data_.pointerCurrentRaycast = data_.pointerPressRaycast = hits.front();
    down_ = true;
    GameObject* downHandler = GetEventHandler<IPointerDownHandler>(top);
    // A pointer-down handler further up the hierarchy wins over a nearer click handler.
    GameObject* press = downHandler ? downHandler : GetEventHandler<IPointerClickHandler>(top);
    press_ = Ref<GameObject>(press);
    drag_ = Ref<GameObject>(GetEventHandler<IDragHandler>(top));
    selected_ = Ref<GameObject>(top);
    data_.pointerPress = press;
    data_.pointerDrag = drag_.Get();
    if (downHandler) Execute<IPointerDownHandler>(downHandler, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::Move(Vector2 pos) {
    data_.delta = pos - data_.position;
    data_.position = pos;
    if (!drag_) return;
    if (!data_.dragging) {
        float t = static_cast<float>(pixelDragThreshold);
        // With a threshold of 10, a move of (6, 7) gives 85 < 100 and stays a press; (6, 8) gives
        // 100 and starts the drag.
        if ((pos - data_.pressPosition).SqrMagnitude() < t * t) return;
        data_.dragging = true;
        Execute<IBeginDragHandler>(drag_.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // A drag handed to another object (a list under a button) ends the press without a click.
        if (press_ && press_.Get() != drag_.Get()) {
            Execute<IPointerUpHandler>(press_.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            data_.eligibleForClick = false;
            press_.Reset();
            data_.pointerPress = nullptr;
        }
    }
    // Tested again, since OnBeginDrag may have disabled this system, which resets drag_.
    if (drag_) Execute<IDragHandler>(drag_.Get(), [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(Vector2 pos) {
    down_ = false;
    auto hits = ui::RaycastAll(pos);
    if (!hits.empty()) data_.pointerCurrentRaycast = hits.front();
    GameObject* clickHere = GetEventHandler<IPointerClickHandler>(Top(hits));
    if (press_) {
        GameObject* p = press_.Get();
        Execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
        // OnPointerUp may have cleared the press. A click also needs the release to resolve to the
        // object that was pressed.
        if (press_ && data_.eligibleForClick && clickHere == press_.Get())
            Execute<IPointerClickHandler>(press_.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging && drag_) Execute<IEndDragHandler>(drag_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    data_.dragging = false;
    press_.Reset();
    drag_.Reset();
}

}  // namespace engine
