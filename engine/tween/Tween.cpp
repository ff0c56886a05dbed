/*
 * Runs time-based changes of values, from the easing curves to the per-frame update. The DO
 * functions wrap a getter and a setter in closures and hand them to TweenSystem::Add, which stores
 * a shared state and returns a handle to it. OnLateFrame then waits out the delay, reads the start
 * value, applies progress and finally runs the completion callback. States that end are only
 * flagged at first; the next OnLateFrame sweeps them from the list. Callbacks may add or kill
 * tweens, so loops that call them work on a copy of the list.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Progress outside 0..1 is clamped, and each curve maps 0 to 0 and 1 to 1. At 0.5 OutQuad has
// already reached 0.75; InOutQuad gives 0.125 at 0.25 and 0.875 at 0.75.
float Evaluate(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float s = 1.70158f;
            float u = t - 1;
            // Passes the target and comes back: at t = 0.5, u is -0.5 and the result is about
            // 1.088. Setters must therefore cope with values beyond the end.
            return u * u * ((s + 1) * u + s) + 1;
        }
    }
    return t;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) {
        // A tween still waiting or not yet stepped has no start value, so it is read now; the
        // apply closures interpolate from it.
        if (!s_->started && s_->onStart) s_->onStart();
        s_->started = true;
        if (s_->apply) s_->apply(1.0f);
        if (s_->applyRaw) s_->applyRaw(1.0f);
        // Marked finished before the callback runs, so killing the same tween from inside it does
        // nothing. Moving the callback out also ensures it runs once.
        s_->finished = true;
        auto cb = std::move(s_->onComplete);
        if (cb) cb();
    }
    s_->killed = true;
}

TweenSystem& TweenSystem::Get() {
    Engine* e = Engine::Current();
    if (!e) {
        // With no current engine, tweens go to a separate fallback list that lives until process
        // exit.
        static TweenSystem orphan;
        return orphan;
    }
    return *e->GetOrAddSystem<TweenSystem>();
}

// Nothing runs here; the first step comes with OnLateFrame, which leaves the caller time to chain
// a delay, ease or callback.
Tween TweenSystem::Add(const Object* target, float duration, std::function<void()> onStart,
                       std::function<void(float)> apply, bool easeSelf) {
    auto s = std::make_shared<detail::TweenState>();
    // The control block tells whether the target still lives, while targetKey is just compared and
    // not dereferenced. A null target gives a tween that no object's destruction ends.
    if (target) s->target = target->Control();
    s->targetKey = target;
    s->duration = duration < 0 ? 0 : duration;
    s->ease = tween::kDefaultEase;
    s->onStart = std::move(onStart);
    // Exactly one of the two callbacks is filled; for raw ones the state's ease has no effect.
    if (easeSelf) s->applyRaw = std::move(apply);
    else s->apply = std::move(apply);
    tweens_.push_back(s);
    return Tween(s);
}

// A null target matches just the tweens added without one, unlike Count, where null means all of
// them.
int TweenSystem::Kill(const Object* target, bool complete) {
    int n = 0;
    // Completion callbacks may start new tweens on the same target; those survive.
    auto snapshot = tweens_;
    for (auto& s : snapshot)
        if (s->targetKey == target && !s->killed && !s->finished) {
            Tween(s).Kill(complete);
            ++n;
        }
    return n;
}

int TweenSystem::KillAll() {
    int n = 0;
    // No callbacks run here, so the list cannot change and needs no copy.
    for (auto& s : tweens_)
        if (!s->killed && !s->finished) {
            s->killed = true;
            ++n;
        }
    return n;
}

size_t TweenSystem::Count(const Object* target) const {
    size_t n = 0;
    for (auto& s : tweens_)
        if (!s->killed && !s->finished && (!target || s->targetKey == target)) ++n;
    return n;
}

void TweenSystem::Finish(detail::TweenState& s) {
    s.finished = true;
    auto cb = std::move(s.onComplete);
    if (cb) cb();
}

void TweenSystem::OnLateFrame(float dt) {
    // Tweens added by a callback are not in the copy and get their first step next frame. The copy
    // also keeps each state alive while its callbacks run.
    auto snapshot = tweens_;
    for (auto& sp : snapshot) {
        detail::TweenState& s = *sp;
        if (s.killed || s.finished) continue;
        // Checked before any callback, so an ended target is not touched and its completion
        // callback does not run.
        if (s.target && !s.target->alive) {
            s.killed = true;
            continue;
        }
        s.elapsed += dt;
        // elapsed includes the delay, and time beyond it counts: with a delay of 0.5 and a
        // duration of 1, frames of 0.3 make the first step at 0.6 with progress 0.1.
        if (s.elapsed < s.delay) continue;
        if (!s.started) {
            s.started = true;
            // Reading the start this late lets a delayed tween begin from wherever the value is
            // once the delay is over.
            if (s.onStart) s.onStart();
        }
        float t = s.duration <= 0 ? 1.0f : (s.elapsed - s.delay) / s.duration;
        // Frame times summed in float fall a hair short of round durations; treat that as done.
        if (t >= 1.0f - 1e-4f) t = 1.0f;
        if (s.apply) s.apply(Evaluate(s.ease, t));
        if (s.applyRaw) s.applyRaw(t);
        if (t >= 1.0f) Finish(s);
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const std::shared_ptr<detail::TweenState>& s) { return s->killed || s->finished; }),
                  tweens_.end());
}

namespace tween {

namespace {
// The start value is shared because it is filled in by the first closure and read by the second.
// Going from 2 to 10 at eased progress 0.75 sets 8. A null target returns an empty handle, on
// which chained settings do nothing.
template <class T, class V, class Get, class Set>
Tween Make(T* target, V to, float duration, Get get, Set set) {
    if (!target) return {};
    auto from = std::make_shared<V>();
    Ref<T> ref(target);
    return TweenSystem::Get().Add(
        target, duration, [ref, from, get] { if (ref) *from = get(*ref.Get()); },
        [ref, from, to, set](float k) {
            if (ref) set(*ref.Get(), *from + (to - *from) * k);
        });
}
}  // namespace

Tween DOScale(Transform* t, Vector3 to, float duration) {
    return Make(t, to, duration, [](Transform& x) { return x.LocalScale(); },
                [](Transform& x, Vector3 v) { x.SetLocalScale(v); });
}
Tween DOScale(Transform* t, float to, float duration) { return DOScale(t, Vector3(to, to, to), duration); }
Tween DOScaleX(Transform* t, float to, float duration) {
    return Make(t, to, duration, [](Transform& x) { return x.LocalScale().x; },
                [](Transform& x, float v) { auto s = x.LocalScale(); s.x = v; x.SetLocalScale(s); });
}
Tween DOScaleY(Transform* t, float to, float duration) {
    return Make(t, to, duration, [](Transform& x) { return x.LocalScale().y; },
                [](Transform& x, float v) { auto s = x.LocalScale(); s.y = v; x.SetLocalScale(s); });
}
Tween DOLocalMoveX(Transform* t, float to, float duration) {
    return Make(t, to, duration, [](Transform& x) { return x.LocalPosition().x; },
                [](Transform& x, float v) { auto p = x.LocalPosition(); p.x = v; x.SetLocalPosition(p); });
}

// SetEase does not affect a punch, because each segment between keys is eased on its own.
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!t) return {};
    elasticity = Mathf::Clamp01(elasticity);
    // Key offsets: out to the punch, then alternating swings that shrink to rest.
    int segments = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    auto keys = std::make_shared<std::vector<Vector3>>();
    keys->push_back(Vector3::zero());
    for (int i = 0; i < segments - 1; ++i) {
        float decay = 1.0f - static_cast<float>(i) / static_cast<float>(segments);
        keys->push_back(i % 2 == 0 ? punch * decay : punch * (-elasticity * decay));
    }
    keys->push_back(Vector3::zero());
    auto base = std::make_shared<Vector3>();
    Ref<Transform> ref(t);
    return TweenSystem::Get().Add(
        t, duration, [ref, base] { if (ref) *base = ref->LocalScale(); },
        [ref, base, keys](float raw) {
            if (!ref) return;
            const size_t n = keys->size() - 1;
            float pos = raw * static_cast<float>(n);
            // At raw = 1 the position equals n, so the min keeps i + 1 inside the list. With 4
            // segments, raw 0.625 is position 2.5: segment 2, halfway, eased to 0.75.
            size_t i = std::min(n - 1, static_cast<size_t>(pos));
            float local = Evaluate(kDefaultEase, pos - static_cast<float>(i));
            Vector3 off = (*keys)[i] + ((*keys)[i + 1] - (*keys)[i]) * local;
            ref->SetLocalScale(*base + off);
        },
        true);
}

Tween DOAnchorPos(RectTransform* r, Vector2 to, float duration) {
    return Make(r, to, duration, [](RectTransform& x) { return x.anchoredPosition; },
                [](RectTransform& x, Vector2 v) { x.anchoredPosition = v; });
}
Tween DOAnchorPosX(RectTransform* r, float to, float duration) {
    return Make(r, to, duration, [](RectTransform& x) { return x.anchoredPosition.x; },
                [](RectTransform& x, float v) { x.anchoredPosition.x = v; });
}
Tween DOAnchorPosY(RectTransform* r, float to, float duration) {
    return Make(r, to, duration, [](RectTransform& x) { return x.anchoredPosition.y; },
                [](RectTransform& x, float v) { x.anchoredPosition.y = v; });
}
Tween DOFade(Graphic* g, float to, float duration) {
    return Make(g, to, duration, [](Graphic& x) { return x.color.a; }, [](Graphic& x, float v) { x.color.a = v; });
}
Tween DOFade(CanvasGroup* g, float to, float duration) {
    return Make(g, to, duration, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, float v) { x.alpha = v; });
}
Tween DOFillAmount(Image* i, float to, float duration) {
    // Only the end is clamped; the start is taken as found.
    to = Mathf::Clamp01(to);
    return Make(i, to, duration, [](Image& x) { return x.fillAmount; }, [](Image& x, float v) { x.fillAmount = v; });
}
// The target may be null here. The closures do not check it themselves, so whatever get and set
// capture must outlive the tween. Without a getter the start is 0.
Tween DOValue(const Object* target, std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    auto from = std::make_shared<float>(0.0f);
    return TweenSystem::Get().Add(
        target, duration, [from, get] { *from = get ? get() : 0.0f; },
        [from, set, to](float k) { if (set) set(*from + (to - *from) * k); });
}

int Kill(const Object* target, bool complete) { return TweenSystem::Get().Kill(target, complete); }

}  // namespace tween

}  // namespace engine
