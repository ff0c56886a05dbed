#pragma once
// Tweens: a value moved from where it is to a target over a duration, advanced once per frame
// after the late callbacks. Tweens keep running while their target's object is inactive and end
// when the target is destroyed. Each tween remembers its target so all of a target's tweens can
// be killed at once.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {

class Transform;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Evaluate(Ease ease, float t);

namespace detail {
struct TweenState {
    std::shared_ptr<ObjectControl> target;  // the tween ends when this object is destroyed
    const Object* targetKey = nullptr;
    float duration = 0, elapsed = 0, delay = 0;
    Ease ease = Ease::OutQuad;
    bool started = false, finished = false, killed = false;
    std::function<void()> onStart;              // reads the start value
    std::function<void(float)> apply;           // eased progress 0..1
    std::function<void(float)> applyRaw;        // raw progress, for shapes that ease themselves
    std::function<void()> onComplete;
};
}  // namespace detail

// Handle to a running tween; settings chain. Handles outlive their tweens safely.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}
    Tween& SetEase(Ease e) {
        if (s_) s_->ease = e;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        if (s_) s_->delay = seconds < 0 ? 0 : seconds;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        if (s_) s_->onComplete = std::move(fn);
        return *this;
    }
    bool IsActive() const { return s_ && !s_->finished && !s_->killed; }
    // Stops it; with `complete` it jumps to its end value and runs its completion callback.
    void Kill(bool complete = false);
    float Duration() const { return s_ ? s_->duration : 0; }

private:
    std::shared_ptr<detail::TweenState> s_;
};

// The frame hook that advances every tween.
class TweenSystem final : public System {
public:
    static TweenSystem& Get();
    Tween Add(const Object* target, float duration, std::function<void()> onStart, std::function<void(float)> apply,
              bool easeSelf = false);
    int Kill(const Object* target, bool complete = false);
    int KillAll();
    size_t Count(const Object* target = nullptr) const;
    void OnLateFrame(float dt) override;
    void OnSceneUnload() override {}

private:
    void Finish(detail::TweenState& s);
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

namespace tween {
// The default easing of every tween below.
constexpr Ease kDefaultEase = Ease::OutQuad;

Tween DOScale(Transform* t, Vector3 to, float duration);
Tween DOScale(Transform* t, float to, float duration);
Tween DOScaleX(Transform* t, float to, float duration);
Tween DOScaleY(Transform* t, float to, float duration);
// Shakes the scale by `punch` and settles back where it started. `vibrato` is oscillations per
// second (0 gives one swing out and back); `elasticity` 0..1 is how far it swings past the start.
Tween DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOLocalMoveX(Transform* t, float to, float duration);
Tween DOAnchorPos(RectTransform* r, Vector2 to, float duration);
Tween DOAnchorPosX(RectTransform* r, float to, float duration);
Tween DOAnchorPosY(RectTransform* r, float to, float duration);
Tween DOFade(Graphic* g, float to, float duration);
Tween DOFade(CanvasGroup* g, float to, float duration);
Tween DOFillAmount(Image* i, float to, float duration);
// Any float: `get` reads the start when the tween starts, `set` receives each value.
Tween DOValue(const Object* target, std::function<float()> get, std::function<void(float)> set, float to, float duration);

// Kills every tween whose target is `target` (the same object passed to the DO call).
int Kill(const Object* target, bool complete = false);
}  // namespace tween

}  // namespace engine
