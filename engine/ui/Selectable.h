#pragma once
// Interactive widgets: the selectable base, buttons and toggles with groups.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint };
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable and not under a canvas group that forbids interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    Event<> onPointerDown;
    Event<> onPointerUp;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override { pressed_ = false; }
    void RemapRefs(const CloneMap& map) override { map.Remap(targetGraphic); }

protected:
    void ApplyTint();
    bool interactable_ = true;
    bool pressed_ = false;
    bool tintApplied_ = false;
    Color baseColor_;
};

class Button : public CloneableComponent<Button, Selectable>, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // The click as a tap would give it (tests, keyboard).
    void Press() {
        if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
    }
};

class Toggle;

class ToggleGroup : public CloneableComponent<ToggleGroup> {
public:
    bool allowSwitchOff = false;
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // `t` went on: every other toggle of the group goes off.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None, Fade };
    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;  // shown while on
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Ref<ToggleGroup> group() const { return group_; }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    // The toolkit's click: flips the toggle when it is active and interactable.
    void InternalToggle();
    void OnEnable() override;
    void OnDestroy() override;
    std::unique_ptr<Component> Clone() const override;
    void RemapRefs(const CloneMap& map) override {
        Selectable::RemapRefs(map);
        map.Remap(graphic);
        map.Remap(group_);
    }

protected:
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
