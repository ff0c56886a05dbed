#pragma once
// Identity shared by game objects and components, and the `Ref<T>` handle that tests false once
// the object is destroyed. A destroyed object's memory lives on until the end of the frame, so a
// handle is never left pointing at freed memory while it still tests true.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

struct ObjectControl {
    explicit ObjectControl(Object* p) : ptr(p) {}
    Object* ptr;
    bool alive = true;
};

class Object {
public:
    Object();
    // A copy is a new object with its own identity.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    const std::shared_ptr<ObjectControl>& Control() const { return control_; }
    bool IsAlive() const { return control_->alive; }
    uint64_t InstanceId() const { return id_; }

protected:
    void MarkDestroyed() { control_->alive = false; }

private:
    std::shared_ptr<ObjectControl> control_;
    uint64_t id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : control_(p ? p->Control() : nullptr), ptr_(p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : control_(o.control_), ptr_(o.ptr_) {}

    T* Get() const { return control_ && control_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        control_.reset();
        ptr_ = nullptr;
    }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<ObjectControl> control_;
    T* ptr_ = nullptr;
};

}  // namespace engine
