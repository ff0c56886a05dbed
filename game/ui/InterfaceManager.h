/*
 * Holds the state that the screen, popup and storage calls share, and implements the typed
 * lookups, which go through the current group by id or by type. A group has to be set first, by
 * Setup, SetMainScreenGroup or SetScreenGroup; until then the lookups return null. The map choice
 * lives in memory between loading and saving, so readers of Data see changes before they reach the
 * file.
 */
#pragma once
// The game's one UI service: the current screen group, one screen shown at a time by id, popups
// by id, typed lookups, group fades, and the stored map choice in "/InterfaceData.bytes".
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameTypes.h"
#include "game/core/Singleton.h"
#include "game/ui/ScreenGroup.h"

namespace golf {

class InterfaceManager : public SingletonComponent<InterfaceManager> {
public:
    struct InterfaceData {
        std::string selectedTeeName;
        ERuleType selectedRuleType = ERuleType::None;
        std::string ToJson() const;
        // Empty record for text that is not a JSON object (with a log line).
        static InterfaceData FromJson(const std::string& text);
    };
    static constexpr const char* kFileName = "/InterfaceData.bytes";
    static constexpr float inchToCm = 2.54f;

    std::string defaultShowID;
    engine::Ref<MainScreenGroup> mainScreenGroup;
    // A physical length, so that a drag needs about the same finger travel whatever the pixel
    // density; ApplySetup converts it to pixels.
    float dragThresholdCM = 0.5f;

    UIBase* Show(const std::string& id, bool bOverlay = false);
    void Hide(const std::string& id);
    UIBase* ShowOverlay(const std::string& id, bool bAnimation);
    void TransitionScreen(UIBase* currentScreen, UIBase* nextScreen);
    UIPopup* ShowPopup(const std::string& id, bool bAnimation);
    void HidePopup(const std::string& id, bool bAnimation);
    void ShowAndHidePopup(const std::string& id, float duration, bool isShowAnim, bool isHideAnim);
    UIPopup* GetPopup(const std::string& id);

    // A missing group or unknown id returns null without a log line here; the error is kept for a
    // screen that exists but lacks a T.
    template <class T>
    T* GetUIComponent(const std::string& id) {
        if (!screenGroup_) return nullptr;
        UIBase* s = screenGroup_->GetUI(id);
        if (!s) return nullptr;
        T* c = s->GetComponent<T>();
        if (!c) engine::Log::Error("[InterfaceManager] Find not '" + id + "' UI component");
        return c;
    }
    // Searches the group by type, and unlike the lookup by id logs an error for a missing group
    // too.
    template <class T>
    T* GetUIComponent() {
        T* c = screenGroup_ ? screenGroup_->GetUIComponent<T>() : nullptr;
        if (!c) engine::Log::Error("[InterfaceManager] Find not T UI Component");
        return c;
    }
    template <class T>
    T* GetPopupComponent(const std::string& id) {
        if (!screenGroup_) return nullptr;
        UIPopup* p = screenGroup_->GetPopup(id);
        if (!p) return nullptr;
        T* c = p->GetComponent<T>();
        if (!c) engine::Log::Error("[InterfaceManager] Find not '" + id + "' Popup component");
        return c;
    }
    template <class T>
    T* GetPopupComponent() {
        T* c = screenGroup_ ? screenGroup_->GetPopupCompoenent<T>() : nullptr;
        if (!c) engine::Log::Error("[InterfaceManager] Find not T Componenet");
        return c;
    }

    void SetGroupAlpha(float alpha);
    void SetSelectedMapData(const std::string& teeName, ERuleType ruleType);
    const InterfaceData& Data() const { return data_; }
    // Swaps the group alone: unlike Setup, it neither recomputes the drag threshold nor saves the
    // record.
    void SetScreenGroup(ScreenGroup* group) { screenGroup_ = engine::Ref<ScreenGroup>(group); }
    void Setup();
    void SetMainScreenGroup();
    void SetActiveMainSceneGroup(bool bActive);

    MainScreenGroup* MainScreen() const { return mainScreenGroup.Get(); }
    ScreenGroup* GetScreenGroup() const { return screenGroup_.Get(); }
    // Compares groups, not screens, so it stays false whichever screen of the main group is
    // showing, and also when both groups are unset.
    bool IsNotMainScreen() const { return screenGroup_.Get() != static_cast<ScreenGroup*>(mainScreenGroup.Get()); }
    const std::string& DisplayedScreenName() const { return displayedScreenName_; }
    const std::string& PrevDisplayedScreenName() const { return prevDisplayedScreenName_; }
    engine::EventSystem* GetEventSystem() const { return eventSystem_.Get(); }

    static std::string FilePath();
    void SaveInterfaceData();
    void LoadInterfaceData();

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override { SaveInterfaceData(); }

private:
    void ApplySetup();
    engine::Routine WaitForHide(std::string id, float duration, bool isHideAnim, uint64_t timer);
    engine::Routine WaitForDisable(engine::Ref<UIBase> screen);
    engine::Ref<ScreenGroup> screenGroup_;
    engine::Ref<engine::EventSystem> eventSystem_;
    // The id last shown by Show or ShowOverlay. Hide does not clear it, so it may name a screen
    // that is now inactive.
    std::string displayedScreenName_;
    // Written by ShowOverlay alone; a plain Show leaves the older value in place.
    std::string prevDisplayedScreenName_;
    InterfaceData data_;
    bool hasData_ = false;
    // Popup id to the number of its newest hide timer; a waking timer acts only if its own number
    // is still the one stored.
    std::map<std::string, uint64_t> hideTimers_;
    // Raised before use, so the first timer is 1, and shared by all popups, so two requests do not
    // get the same number.
    uint64_t nextTimer_ = 0;
};

}  // namespace golf
