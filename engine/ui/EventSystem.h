#pragma once
// Turns the pointer into UI events: press, release, click and drag on the topmost raycast hit,
// each going to the nearest object up the hierarchy that handles it.
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

namespace engine {

struct PointerEventData {
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 pressPosition;
    Vector2 delta;          // since the last event
    bool dragging = false;
    bool eligibleForClick = false;
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool used = false;
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };

class EventSystem : public CloneableComponent<EventSystem> {
public:
    // Pixels the pointer must move from its press before a drag begins.
    int pixelDragThreshold = 10;

    static EventSystem* current();
    // Whether the pointer is over a UI raycast target now.
    bool IsPointerOverGameObject() const;
    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    const PointerEventData& Pointer() const { return data_; }

    // Handler lookup: the first object from `go` upwards with a component of kind H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->Parent())
            for (auto& c : t->GetGameObject()->Components())
                if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return t->GetGameObject();
        return nullptr;
    }
    template <class H, class F>
    static bool Execute(GameObject* go, F&& f) {
        if (!go) return false;
        bool any = false;
        for (auto* c : go->GetComponents<Component>())
            if (c->IsAlive() && c->IsActiveAndEnabled())
                if (auto* h = dynamic_cast<H*>(c)) {
                    f(*h);
                    any = true;
                }
        return any;
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Press(Vector2 pos);
    void Move(Vector2 pos);
    void Release(Vector2 pos);
    PointerEventData data_;
    bool down_ = false;
    Ref<GameObject> press_, drag_, selected_;
};

}  // namespace engine
