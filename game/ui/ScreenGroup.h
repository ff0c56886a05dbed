#pragma once
// One scene's UI: its screens, popups and canvas layers; and the main scene's group, which
// survives scene loads and fades out the start-up logo.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIPopup.h"

namespace golf {

class ScreenGroup : public engine::Component {
public:
    std::vector<engine::Ref<UIBase>> arrScreen;
    std::vector<engine::Ref<UIPopup>> arrPopup;
    std::vector<engine::Ref<engine::CanvasGroup>> canvasGroups;

    UIBase* GetUI(const std::string& id) const;
    UIPopup* GetPopup(const std::string& id) const;
    template <class T>
    T* GetUIComponent() const {
        for (auto& s : arrScreen)
            if (s)
                if (T* c = s->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    T* GetPopupCompoenent() const {
        for (auto& p : arrPopup)
            if (p)
                if (T* c = p->GetComponent<T>()) return c;
        return nullptr;
    }
    void SetCanvasGroupAlpha(float alpha);

    void Start() override;
    bool Initialized() const { return initialized_; }

protected:
    void InitializeAll();
    bool initialized_ = false;
};

class MainScreenGroup : public ScreenGroup {
public:
    engine::Ref<engine::Component> guiCamera;  // the UI camera (an engine::Camera)
    engine::Ref<engine::Canvas> canvas3D;
    std::vector<engine::Ref<engine::Image>> listLogoImages;
    std::vector<engine::Ref<engine::Text>> listLogoText;

    static MainScreenGroup* Instance();
    void SetActive(bool value);
    void OnFadeOutLogo();
    // Ends the start-up logo at once, fading or not: a screen the player opens (the matchmaking
    // screen) is never covered by it.
    void EndLogo();
    bool LogoShown() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine FadeOutLogo();
    void SetLogoAlpha(float alpha);
    engine::RoutineHandle logoFade_;
};

}  // namespace golf
