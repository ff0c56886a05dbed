/*
 * Answers a component's queries through its owning object and hands enable, disable and routine
 * requests to the current engine. An unattached component reports an empty name, no transform and
 * not active.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Transform* Component::GetTransform() const { return gameObject_ ? gameObject_->GetTransform() : nullptr; }

const std::string& Component::Name() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->Name() : empty;
}

bool Component::CompareTag(const std::string& tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag above is stored even when no callback may run yet; waking or reactivating the
    // object later reads it and calls OnEnable then.
    if (!gameObject_ || destroyed_ || !gameObject_->ActiveInHierarchy() || !awoken_) return;
    Engine* e = Engine::Current();
    if (on)
        e->CallEnable(this);
    else
        e->CallDisable(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Routines are refused on an inactive object because deactivation has already stopped those of
    // its components.
    if (!gameObject_ || destroyed_ || !gameObject_->ActiveInHierarchy()) {
        Log::Warning("[Routine] cannot start a routine on the inactive object '" + Name() + "'");
        return {};
    }
    return Engine::Current()->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (Engine* e = Engine::Current()) e->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->Routines().StopAllFor(this);
}

}  // namespace engine
