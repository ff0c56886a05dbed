#pragma once
// Animator state machines described as data: bool parameters, named states with clips, transitions
// on parameters or at the end of a clip, property tracks, and animation events at keyed times that
// go to every component of the animator's object that receives them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace engine {

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

// A keyed property of the animator's object or of a descendant (`path`: child names joined by '/').
struct AnimationTrack {
    enum class Property { LocalScale, ScaleX, ScaleY, AnchoredX, AnchoredY, RotationZ, GraphicAlpha, GroupAlpha, Active };
    std::string path;
    Property property = Property::LocalScale;
    std::vector<std::pair<float, float>> keys;  // (time, value), sorted by time; linear between keys
    float Sample(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<AnimationTrack> tracks;
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

struct AnimatorTransition {
    std::string from;  // "" or "*": from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time at which it may fire
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::map<std::string, bool> parameters;  // defaults
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* FindState(const std::string& name) const;
};

// Receives the events of clips played by an animator on the same object.
struct IAnimationEventReceiver {
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

class Animator : public CloneableComponent<Animator> {
public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;
    // Raised after the receivers of the object for each fired event.
    Event<const AnimationEvent&> onEvent;

    void SetController(std::shared_ptr<const AnimatorController> c);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    // Plays a state from `normalizedTime` (0: its start). Unknown states are logged and ignored.
    void Play(const std::string& state, float normalizedTime = 0);
    const std::string& CurrentStateName() const { return state_; }
    bool IsInState(const std::string& name) const { return state_ == name; }
    // Time in the current state over the clip's length; keeps growing past 1 on a clip that does not loop.
    float NormalizedTime() const;
    // Back to the default state at time 0 with the default parameters (as when first enabled).
    void Reset();
    // Advances by `dt` seconds (the frame does this for active, enabled animators; tests may call it).
    void Advance(float dt);
    // Fires the events keyed in (fromNormalised, toNormalised] of the current clip, without moving time.
    void FireEventsBetween(float fromNormalised, float toNormalised);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void EnterState(const std::string& name, float time);
    void ApplyTracks();
    void FireEvents(float from, float to);
    void CheckTransitions();
    void Dispatch(const AnimationEvent& e);
    const AnimatorState* Current() const;
    std::map<std::string, bool> params_;
    std::string state_;
    float time_ = 0;  // seconds in the state, unwrapped
    bool initialised_ = false;
    bool enteredThisStep_ = false;
};

class AnimatorSystem final : public System {
public:
    static AnimatorSystem& Get();
    void Register(Animator* a);
    void Unregister(Animator* a);
    void OnLateFrame(float dt) override;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
