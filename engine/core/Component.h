#pragma once
// Base of every behaviour attached to a game object. The engine calls, in order: Awake (at once
// when added to an active object), OnEnable, Start (before the first frame it is active in),
// FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy; contact callbacks come from physics.
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;
class Transform;

// What a contact or trigger callback says about the other object.
struct Collision {
    Ref<GameObject> gameObject;  // the other object
    int layer = 0;               // its physics layer
    std::string tag;             // its tag
    Vector3 point;               // first contact point (world)
    Vector3 normal;              // contact normal, pointing towards this object
    Vector3 relativeVelocity;
};

// Maps objects of a template to their copies while an object is instantiated.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Find(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // Points `ref` at the copy of what it referred to, when that was part of the template.
    template <class T>
    void Remap(Ref<T>& ref) const {
        if (!ref) return;
        if (Object* o = Find(ref.Get())) ref = Ref<T>(static_cast<T*>(o));
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
public:
    Component() = default;
    // Copies carry values only; the engine attaches them to their new object.
    Component(const Component& o) : Object(o), enabled_(o.enabled_), phases_(o.phases_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* GetGameObject() const { return gameObject_; }
    Transform* GetTransform() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    const std::string& Name() const;
    bool CompareTag(const std::string& tag) const;
    Ref<Component> GetRef() { return Ref<Component>(this); }

    template <class T>
    T* GetComponent() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Instantiation support: the default cannot be copied (a log line says so).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Called on a fresh copy so it can point its handles at the copied hierarchy.
    virtual void RemapRefs(const CloneMap&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(const Collision&) {}
    virtual void OnTriggerExit(const Collision&) {}
    // Pause and focus notices from the platform (app sent to background and back).
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    uint64_t order_ = 0;          // creation order, for deterministic finds
    // Which of FixedUpdate, Update, LateUpdate the concrete type overrides (bits 1, 2, 4); the frame
    // skips the rest. Unknown types (made elsewhere and attached) get every phase.
    uint8_t phases_ = 7;
};

namespace detail {
// True when T keeps the empty base version of the callback. A callback that T declares where it
// cannot be reached from here (protected, private) counts as its own.
#define GOLF_ENGINE_INHERITS(Fn)                                                                    \
    template <class T>                                                                              \
    constexpr bool Inherits##Fn() {                                                                 \
        if constexpr (requires { &T::Fn; })                                                        \
            return std::is_same_v<decltype(&T::Fn), void (Component::*)()>;                        \
        else                                                                                        \
            return false;                                                                           \
    }
GOLF_ENGINE_INHERITS(FixedUpdate)
GOLF_ENGINE_INHERITS(Update)
GOLF_ENGINE_INHERITS(LateUpdate)
#undef GOLF_ENGINE_INHERITS

template <class T>
constexpr uint8_t PhasesOf() {
    return static_cast<uint8_t>((InheritsFixedUpdate<T>() ? 0 : 1) | (InheritsUpdate<T>() ? 0 : 2) |
                                (InheritsLateUpdate<T>() ? 0 : 4));
}
}  // namespace detail

// Derive from this to make a component copyable by Instantiate.
template <class Derived, class Base = Component>
class CloneableComponent : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
