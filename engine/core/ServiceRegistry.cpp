/*
 * Keeps one value per type in type-indexed slots and ends them newest first.
 */
#include "engine/core/ServiceRegistry.h"

#include <atomic>

#include "engine/core/Engine.h"

namespace engine {

size_t ServiceRegistry::NextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void ServiceRegistry::Clear() {
    while (!held_.empty()) {
        // Unlisted and its slot nulled before it is destroyed, so a destructor calling Get makes a
        // new value and not a dangling one.
        std::unique_ptr<HeldBase> last = std::move(held_.back());
        held_.pop_back();
        slots_[last->slot] = nullptr;
        last.reset();
    }
    slots_.clear();
}

ServiceRegistry& ServiceRegistry::Detached() {
    static ServiceRegistry detached;
    return detached;
}

ServiceRegistry& ServiceRegistry::Current() {
    Engine* e = Engine::Current();
    return e ? e->Services() : Detached();
}

}  // namespace engine
