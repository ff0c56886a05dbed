/*
 * Keeps the press, tint and on/off state of widgets and the rules of toggle groups. Pointer events
 * pass the IsInteractable check before they start a press or a click. Toggle state changes run
 * through Toggle::Set, which updates its own flag and then has the group switch the others off
 * through their own Set. That order matters, since each of them checks whether another toggle is
 * still on.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    // Drops a press in progress, so the later pointer-up does not raise onPointerUp.
    if (!on) pressed_ = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    // The walk starts at this object itself; a disabled group has no say.
    for (Transform* t = GetTransform(); t; t = t->Parent())
        for (auto* g : t->GetGameObject()->GetComponents<CanvasGroup>())
            if (g->Enabled() && !g->interactable) return false;
    return true;
}

void Selectable::ApplyTint() {
    if (transition != Transition::ColorTint || !targetGraphic) return;
    // The untinted colour is taken once. Reading it again on a later call would multiply tint upon
    // tint, 0.78 and then 0.61.
    if (!tintApplied_) {
        baseColor_ = targetGraphic->color;
        tintApplied_ = true;
    }
    Color tint = !interactable_ ? disabledColor : (pressed_ ? pressedColor : normalColor);
    targetGraphic->color = baseColor_ * tint;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
    onPointerDown.Invoke();
}

void Selectable::OnPointerUp(PointerEventData&) {
    bool was = pressed_;
    pressed_ = false;
    ApplyTint();
    // Raised only for a press that was accepted, with IsPressed() already false.
    if (was) onPointerUp.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void ToggleGroup::RegisterToggle(Toggle* t) {
    // SetGroup and OnEnable both register, so a repeat must not add a second entry.
    for (auto& r : toggles_)
        if (r.Get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Entries whose toggle is gone are cleared out on the same pass.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return !r || r.Get() == t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* t, bool sendCallback) {
    for (auto& r : toggles_) {
        if (!r || r.Get() == t) continue;
        if (sendCallback) r->SetIsOn(false);
        else r->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

// Active here means on; a disabled toggle that is on is listed too.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Lifted for the loop, or the last toggle that is on would refuse to go off.
    allowSwitchOff = true;
    for (auto& r : toggles_)
        if (r) {
            if (sendCallback) r->SetIsOn(false);
            else r->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff = old;
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (group_) group_->UnregisterToggle(this);
    group_ = Ref<ToggleGroup>(g);
    if (g) {
        g->RegisterToggle(this);
        // A toggle that joins while on wins over the ones already there. It must be registered
        // first, so that they find it on.
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    // The last toggle of a group that forbids "none on" stays on.
    if (!on && group_ && !group_->allowSwitchOff && IsActiveAndEnabled()) {
        bool otherOn = false;
        for (Toggle* t : group_->ActiveToggles())
            if (t != this) otherOn = true;
        if (!otherOn) return;
    }
    // Set before the group is told. If A is on and B is switched on, A finds B on and may go off;
    // A's callback runs before B's.
    isOn_ = on;
    if (on && group_) group_->NotifyToggleOn(this, notify);
    UpdateGraphic();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (!graphic || toggleTransition == ToggleTransition::None) {
        if (graphic) graphic->SetEnabled(isOn_);
        return;
    }
    graphic->SetEnabled(isOn_);
}

void Toggle::InternalToggle() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // A copied toggle can hold a group without having gone through SetGroup.
    if (group_) group_->RegisterToggle(this);
    UpdateGraphic();
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(this);
}

std::unique_ptr<Component> Toggle::Clone() const { return std::make_unique<Toggle>(*this); }

}  // namespace engine
