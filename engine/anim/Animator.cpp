/*
 * Runs animation state machines: each late frame the system advances its active animators, and
 * each of them first looks for a transition, then moves time, fires the events passed and writes
 * the sampled tracks to its object and descendants. Reset, Play and transitions all go through
 * EnterState, which poses the object at once. Event receivers may change the state in the middle
 * of a step, so FireEvents and Advance compare state names afterwards.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Holds the first value before the first key and the last value after the last key: keys (0, 0)
// and (2, 10) give 2.5 at 0.5. Two inner keys with the same time make a jump, where the earlier
// one counts at that very time and the later one after it.
float AnimationTrack::Sample(float time) const {
    // A track without keys is not skipped: ApplyTracks writes this 0 to the property.
    if (keys.empty()) return 0;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (time <= keys[i].first) {
            float t0 = keys[i - 1].first, t1 = keys[i].first;
            float k = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
            return keys[i - 1].second + (keys[i].second - keys[i - 1].second) * k;
        }
    return keys.back().second;
}

const AnimatorState* AnimatorController::FindState(const std::string& n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

AnimatorSystem& AnimatorSystem::Get() {
    Engine* e = Engine::Current();
    if (!e) {
        static AnimatorSystem orphan;
        return orphan;
    }
    return *e->GetOrAddSystem<AnimatorSystem>();
}

void AnimatorSystem::Register(Animator* a) {
    for (auto& r : animators_)
        if (r.Get() == a) return;
    animators_.emplace_back(a);
}

void AnimatorSystem::Unregister(Animator* a) {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                    [a](const Ref<Animator>& r) { return !r || r.Get() == a; }),
                     animators_.end());
}

void AnimatorSystem::OnLateFrame(float dt) {
    // Works on a copy because an event receiver may create or destroy animators, which changes the
    // list. The animator's speed is applied here and the state's in Advance, so 0.1 s at speeds 2
    // and 0.5 moves the clip by 0.1 s.
    auto snapshot = animators_;
    for (auto& r : snapshot)
        if (r && r->IsActiveAndEnabled()) r->Advance(dt * r->speed);
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                     animators_.end());
}

void Animator::Awake() { AnimatorSystem::Get().Register(this); }
void Animator::OnDestroy() { AnimatorSystem::Get().Unregister(this); }

void Animator::OnEnable() {
    // Re-enabling rewinds to the default state, as when the machine was first bound.
    Reset();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller = std::move(c);
    initialised_ = false;
    Reset();
}

void Animator::Reset() {
    params_.clear();
    state_.clear();
    time_ = 0;
    if (!controller) return;
    params_ = controller->parameters;
    std::string first = controller->defaultState;
    if (first.empty() && !controller->states.empty()) first = controller->states.front().name;
    // Set before entering the state, since that can dispatch start events; a receiver calling
    // SetBool or Play would otherwise find the flag false and reset again from within.
    initialised_ = true;
    if (!first.empty()) EnterState(first, 0);
}

bool Animator::HasParameter(const std::string& n) const { return controller && controller->parameters.count(n) > 0; }

void Animator::SetBool(const std::string& n, bool v) {
    if (!initialised_) Reset();
    if (controller && !controller->parameters.count(n))
        Log::Warning("[Animator] parameter '" + n + "' does not exist on '" + controller->name + "'");
    params_[n] = v;
}

bool Animator::GetBool(const std::string& n) const {
    auto it = params_.find(n);
    return it != params_.end() && it->second;
}

const AnimatorState* Animator::Current() const { return controller ? controller->FindState(state_) : nullptr; }

float Animator::NormalizedTime() const {
    const AnimatorState* s = Current();
    // A clip without length counts as finished once some time has passed, so a transition with an
    // exit time of 1 can leave it.
    if (!s || s->clip.length <= 0) return time_ > 0 ? 1.0f : 0.0f;
    return time_ / s->clip.length;
}

void Animator::Play(const std::string& name, float normalizedTime) {
    // Without this, the next Advance would reset an uninitialised animator and throw away the
    // state chosen here.
    if (!initialised_) Reset();
    const AnimatorState* s = controller ? controller->FindState(name) : nullptr;
    if (!s) {
        Log::Warning("[Animator] state '" + name + "' could not be found");
        return;
    }
    EnterState(name, normalizedTime * s->clip.length);
}

// Tracks are applied before the start events, so receivers find the object already posed. Entering
// part-way, with a time other than 0, skips the start events.
void Animator::EnterState(const std::string& name, float time) {
    state_ = name;
    time_ = time;
    enteredThisStep_ = true;
    ApplyTracks();
    // Events keyed exactly at the start of a clip fire on entry.
    const AnimatorState* s = Current();
    if (s && time == 0)
        for (auto& e : s->clip.events)
            if (e.time <= 0) Dispatch(e);
}

void Animator::Dispatch(const AnimationEvent& e) {
    GameObject* go = GetGameObject();
    if (!go) return;
    for (auto* c : go->GetComponents<Component>())
        if (c->IsAlive() && c->Enabled())
            if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c)) r->OnAnimationEvent(e);
    onEvent.Invoke(e);
}

// The interval excludes `from` and includes `to`, so consecutive steps do not fire the same key
// twice. On a 1 s loop a key at 0.25 fires twice between 0.9 and 2.3, at 1.25 and 2.25. A key at 0
// of the first lap is left to EnterState.
void Animator::FireEvents(float from, float to) {
    const AnimatorState* s = Current();
    if (!s || to <= from) return;
    const AnimationClip& clip = s->clip;
    std::string stateAtStart = state_;
    if (!clip.loop || clip.length <= 0) {
        for (auto& e : clip.events)
            if (e.time > from && e.time <= to && e.time > 0) {
                Dispatch(e);
                if (state_ != stateAtStart) return;  // a receiver changed the state
            }
        return;
    }
    // A looping clip fires its keys once per lap that the interval crosses.
    float lapStart = std::floor(from / clip.length) * clip.length;
    for (float base = lapStart; base < to; base += clip.length)
        for (auto& e : clip.events) {
            float t = base + e.time;
            if (t > from && t <= to && (t > 0 || e.time > 0)) {
                Dispatch(e);
                if (state_ != stateAtStart) return;
            }
        }
}

void Animator::FireEventsBetween(float fromN, float toN) {
    const AnimatorState* s = Current();
    if (!s) return;
    FireEvents(fromN * s->clip.length, toN * s->clip.length);
}

// Transitions are tried in list order and the first that passes wins, at most one per call; one to
// a missing state is logged and the search goes on.
void Animator::CheckTransitions() {
    if (!controller) return;
    for (auto& tr : controller->transitions) {
        if (!tr.from.empty() && tr.from != "*" && tr.from != state_) continue;
        // An any-state transition does not re-enter its own target; otherwise a bool left true
        // would restart the state at every step. One that names its source state may do so.
        if (tr.to == state_ && (tr.from.empty() || tr.from == "*")) continue;
        bool ok = true;
        for (auto& c : tr.conditions)
            if (GetBool(c.parameter) != c.value) ok = false;
        if (ok && tr.hasExitTime && NormalizedTime() < tr.exitTime) ok = false;
        if (!ok) continue;
        if (!controller->FindState(tr.to)) {
            Log::Warning("[Animator] transition to missing state '" + tr.to + "'");
            continue;
        }
        EnterState(tr.to, 0);
        return;
    }
}

void Animator::Advance(float dt) {
    if (!controller) return;
    if (!initialised_) Reset();
    enteredThisStep_ = false;
    CheckTransitions();
    const AnimatorState* s = Current();
    if (!s) return;
    float from = time_;
    // Time moves before the events fire, so a receiver that calls Play sets a time that is not
    // overwritten here.
    time_ += dt * s->speed;
    std::string before = state_;
    FireEvents(from, time_);
    if (state_ == before) ApplyTracks();
    // A transition whose condition became true during this step fires at the next one, like a
    // frame-driven machine; exit-time transitions likewise.
}

void Animator::ApplyTracks() {
    const AnimatorState* s = Current();
    GameObject* go = GetGameObject();
    if (!s || !go) return;
    float t = time_;
    // Only the pose wraps; time_ keeps growing, which exit times and event laps rely on. A clip
    // that does not loop holds its last keys through Sample.
    if (s->clip.loop && s->clip.length > 0) t = std::fmod(t, s->clip.length);
    for (auto& tr : s->clip.tracks) {
        Transform* target = go->GetTransform();
        if (!tr.path.empty()) {
            size_t start = 0;
            // Walks down one name at a time: "Panel/Title" finds Panel, then Title below it. A
            // missing child ends the walk and the track is skipped.
            while (target && start <= tr.path.size()) {
                size_t slash = tr.path.find('/', start);
                std::string part = tr.path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                target = target->Find(part);
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        }
        if (!target) continue;
        float v = tr.Sample(t);
        GameObject* tgo = target->GetGameObject();
        switch (tr.property) {
            case AnimationTrack::Property::LocalScale: target->SetLocalScale({v, v, v}); break;
            case AnimationTrack::Property::ScaleX: { auto sc = target->LocalScale(); sc.x = v; target->SetLocalScale(sc); break; }
            case AnimationTrack::Property::ScaleY: { auto sc = target->LocalScale(); sc.y = v; target->SetLocalScale(sc); break; }
            case AnimationTrack::Property::AnchoredX: if (auto* r = tgo->GetComponent<RectTransform>()) r->anchoredPosition.x = v; break;
            case AnimationTrack::Property::AnchoredY: if (auto* r = tgo->GetComponent<RectTransform>()) r->anchoredPosition.y = v; break;
            case AnimationTrack::Property::RotationZ: target->SetLocalEulerAngles({0, 0, v}); break;
            case AnimationTrack::Property::GraphicAlpha: if (auto* g = tgo->GetComponent<Graphic>()) g->color.a = v; break;
            case AnimationTrack::Property::GroupAlpha: if (auto* g = tgo->GetComponent<CanvasGroup>()) g->alpha = v; break;
            // The animator's own object is left alone, since OnLateFrame does not advance an
            // inactive one and it could not switch itself on again. The 0.5 limit turns
            // interpolated values into on or off.
            case AnimationTrack::Property::Active: if (tgo != go) tgo->SetActive(v >= 0.5f); break;
        }
    }
}

}  // namespace engine
