/*
 * Implements click sounds, the press animation of buttons, and toggles that react on touch-down.
 * Pressing a button reports its sound, then shrinks it and its group from rest scales remembered
 * at the first press; releasing tweens them back. The sprite swap keeps its own on flag, copied
 * from the toggle beside it on a press, and draws from that flag.
 */
#include "game/ui/Widgets.h"

#include "engine/core/GameObject.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace golf {

namespace {
struct SoundState {
    std::function<void(const std::string&)> player;
    std::string last;
    int count = 0;
};
// The state belongs to the current service registry and not to a global, so switching the registry
// switches the player and the counts too.
SoundState& Sound() { return engine::ServiceRegistry::Current().Get<SoundState>(); }
}  // namespace

void UISound::SetPlayer(std::function<void(const std::string&)> player) { Sound().player = std::move(player); }
void UISound::PlaySound(const std::string& name) {
    // Name and count are recorded before the player test, so they change even with no player
    // installed.
    Sound().last = name;
    ++Sound().count;
    if (Sound().player) Sound().player(name);
}
const std::string& UISound::LastPlayed() { return Sound().last; }
int UISound::PlayCount() { return Sound().count; }
void UISound::ResetForTests() {
    // The installed player is left in place.
    Sound().last.clear();
    Sound().count = 0;
}

void ButtonEvent::OnPointerDown(engine::PointerEventData&) {
    if (!clickSoundName.empty()) UISound::PlaySound(clickSoundName);
    engine::Transform* t = GetTransform();
    // A zero scale marks the rest scale as not yet taken. Taking it again on a later press could
    // catch the button half-shrunk.
    if (ownerOriginScale == engine::Vector3::zero()) ownerOriginScale = t->LocalScale();
    // With a rest scale of 1 and the default -0.08 the button shrinks to 0.92.
    engine::Vector3 target = ownerOriginScale + engine::Vector3::one() * targetValue;
    // A quick second press starts from where the last tween left it instead of fighting it.
    engine::tween::Kill(t);
    engine::tween::DOScale(t, target, duration);
    if (!eventGroupTrs.empty()) {
        // Rest scales are taken once, like the button's own: read again on a quick second press
        // they would be the half-shrunk ones and the group would never grow back.
        if (originScales.size() != eventGroupTrs.size()) {
            originScales.clear();
            for (auto& g : eventGroupTrs) originScales.push_back(g ? g->LocalScale() : engine::Vector3::one());
        }
        for (auto& g : eventGroupTrs) {
            if (g) {
                engine::tween::Kill(g.Get());
                engine::tween::DOScale(g.Get(), target, duration);
            }
        }
    }
}

void ButtonEvent::OnPointerUp(engine::PointerEventData&) {
    engine::tween::Kill(GetTransform());
    engine::tween::DOScale(GetTransform(), ownerOriginScale, duration);
    // The second bound covers a release before any press, when no rest scales have been taken.
    for (size_t i = 0; i < eventGroupTrs.size() && i < originScales.size(); ++i)
        if (eventGroupTrs[i]) {
            engine::tween::Kill(eventGroupTrs[i].Get());
            engine::tween::DOScale(eventGroupTrs[i].Get(), originScales[i], duration);
        }
}

void PointerDownToggle::OnPointerDown(engine::PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The press was already passed to Selectable; a disabled toggle stops here, before its value
    // changes or its group is told.
    if (!IsInteractable()) return;
    InternalToggle();
    if (group_) group_->NotifyToggleOn(this);
}

void ToggleSpriteSwap::Start() {
    toggle = engine::Ref<PointerDownToggle>(GetComponent<PointerDownToggle>());
    // Both built-in transitions are switched off, leaving the look to the sprite chosen in
    // UpdateValue.
    if (toggle) toggle->toggleTransition = engine::Toggle::ToggleTransition::None;
    if (toggle) toggle->transition = engine::Selectable::Transition::None;
    UpdateValue(false);
}

void ToggleSpriteSwap::UpdateValue(bool) {
    if (targetImage) targetImage->sprite = isOn ? onSprite : offSprite;
}

void ToggleSpriteSwap::OnPointerDown(engine::PointerEventData&) {
    if (toggle) isOn = toggle->isOn();
    UpdateValue(false);
    if (objectPointerDown) objectPointerDown->SetActive(true);
}

void ToggleSpriteSwap::OnPointerUp(engine::PointerEventData&) {
    if (objectPointerDown) objectPointerDown->SetActive(false);
}

}  // namespace golf
