#pragma once
// Base of every manager component: one registered instance per type and engine, found or made on
// demand. The instance and its event belong to the engine's registry, so two engines never share
// a manager.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Engine.h"

namespace golf {

// The type's name without namespaces, e.g. "GolfTeeManager".
template <class T>
std::string SimpleTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && d ? d.get() : typeid(T).name();
    if (auto lt = name.find('<'); lt != std::string::npos) name = name.substr(0, lt);
    if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

// What one engine keeps for a singleton type.
template <class T>
struct SingletonSlot {
    engine::Ref<T> instance;
    engine::Event<> instanceSet;
};

template <class T>
class SingletonComponent : public engine::Component {
public:
    // The registered instance; found among the active objects, or made on a new object named
    // after the type. Never absent.
    static T* Instance() {
        auto& inst = InstanceRef();
        if (!inst) inst = engine::Ref<T>(engine::FindObjectOfType<T>());
        if (!inst) {
            engine::GameObject* go = engine::GameObject::Create(SimpleTypeName<T>());
            T* made = go->AddComponent<T>();
            if (!inst) inst = engine::Ref<T>(made);
        }
        return inst.Get();
    }
    // The instance if one is registered (no search, nothing made).
    static T* Existing() { return InstanceRef().Get(); }
    // Raised when an instance registers in the current engine.
    static engine::Event<>& InstanceSet() { return engine::ServiceRegistry::Current().Get<SingletonSlot<T>>().instanceSet; }

protected:
    // The creation step: register, or remove this duplicate's whole object.
    void Awake() override {
        auto& inst = InstanceRef();
        T* self = static_cast<T*>(this);
        if (!inst) {
            inst = engine::Ref<T>(self);
            if (!InstanceSet().Empty()) InstanceSet().Invoke();
        } else if (inst.Get() != self) {
            engine::GameObject::Destroy(GetGameObject());
        }
    }
    bool IsDuplicate() const { return InstanceRef().Get() != static_cast<const T*>(this); }

    static engine::Ref<T>& InstanceRef() { return engine::ServiceRegistry::Current().Get<SingletonSlot<T>>().instance; }
};

}  // namespace golf
