#pragma once
// What belongs to one engine rather than to the process: singleton instances, installed links and
// the state of engine services, one value of each type per engine. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() { Clear(); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // The registry's T, made (value-initialised) on first use and kept until the registry ends.
    template <class T>
    T& Get() {
        const size_t slot = SlotOf<T>();
        if (slot < slots_.size() && slots_[slot]) return *static_cast<T*>(slots_[slot]);
        // made before it is listed: its constructor may ask for other values
        auto held = std::make_unique<Held<T>>(slot);
        T* raw = &held->value;
        if (slots_.size() <= slot) slots_.resize(slot + 1, nullptr);
        slots_[slot] = raw;
        held_.push_back(std::move(held));
        return *raw;
    }
    // The registry's T if it was made; nothing is made.
    template <class T>
    T* Find() const {
        const size_t slot = SlotOf<T>();
        return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
    }

    // Ends every value, the last made first. A value that asks for another while ending gets a
    // new one, which is ended in turn.
    void Clear();
    // Expires when the registry ends: a holder that may outlive it checks this before use.
    std::weak_ptr<const void> Alive() const { return alive_; }

    // The registry of the current engine; while no engine exists, one detached registry of the
    // process (plain functions under test, a program before it makes its engine).
    static ServiceRegistry& Current();
    static ServiceRegistry& Detached();

private:
    struct HeldBase {
        explicit HeldBase(size_t s) : slot(s) {}
        virtual ~HeldBase() = default;
        size_t slot;
    };
    template <class T>
    struct Held final : HeldBase {
        explicit Held(size_t s) : HeldBase(s), value() {}
        T value;
    };
    // A fixed index per type, shared by every registry (an identity, not state).
    template <class T>
    static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }
    static size_t NextSlot();

    std::vector<void*> slots_;
    std::vector<std::unique_ptr<HeldBase>> held_;
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};

}  // namespace engine
