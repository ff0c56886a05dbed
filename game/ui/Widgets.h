#pragma once
// Small input widgets: a button that shrinks while pressed, a toggle that switches on touch-down,
// and a sprite swap that follows such a toggle.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

namespace golf {

// Where UI widgets send their click sounds. The game's sound manager installs itself here; until
// it does, sounds are only counted (tests read the last name).
class UISound {
public:
    static void SetPlayer(std::function<void(const std::string&)> player);
    static void PlaySound(const std::string& name);
    static const std::string& LastPlayed();
    static int PlayCount();
    static void ResetForTests();
};

class ButtonEvent : public engine::CloneableComponent<ButtonEvent>,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
public:
    enum class EButtonEventType { None = 0, Scale = 1 };
    EButtonEventType eventType = EButtonEventType::Scale;
    std::string clickSoundName = "ButtonClick";
    float targetValue = -0.08f;
    float duration = 0.08f;
    std::vector<engine::Ref<engine::Transform>> eventGroupTrs;
    engine::Vector3 ownerOriginScale;
    std::vector<engine::Vector3> originScales;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void RemapRefs(const engine::CloneMap& map) override {
        for (auto& r : eventGroupTrs) map.Remap(r);
    }
};

class PointerDownToggle : public engine::Toggle {
public:
    void OnPointerClick(engine::PointerEventData&) override {}
    void OnPointerDown(engine::PointerEventData& e) override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PointerDownToggle>(*this); }
};

class ToggleSpriteSwap : public engine::CloneableComponent<ToggleSpriteSwap>,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
public:
    engine::Ref<engine::Image> targetImage;
    std::shared_ptr<engine::Sprite> onSprite, offSprite;
    bool isOn = false;
    engine::Ref<engine::GameObject> objectPointerDown;
    engine::Ref<PointerDownToggle> toggle;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool v) {
        isOn = v;
        UpdateValue(false);
    }
    void Initialize(bool value) { SetIsOn(value); }
    void UpdateValue(bool notifySubscribers);
    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void RemapRefs(const engine::CloneMap& map) override {
        map.Remap(targetImage);
        map.Remap(objectPointerDown);
        map.Remap(toggle);
    }
};

}  // namespace golf
