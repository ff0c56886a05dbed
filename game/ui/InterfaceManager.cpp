/*
 * Shows and hides screens and popups by looking up their ids in the current screen group, and
 * keeps the map choice on disk as JSON. Awake loads the record, then Start picks the group and
 * shows the default screen; both ways of setting up a group also write the record back. Show uses
 * the remembered screen name to find what to hide, and ShowOverlay to find what to slide out.
 * Timed hiding runs in routines that check after their wait whether it still applies.
 */
#include "game/ui/InterfaceManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "game/ui/UiSystems.h"

namespace golf {

namespace {
const char* kNoGroup = "Null reference Screen Group class";
}

// The rule is stored as its integer, which FromJson reads back, so renumbering ERuleType would
// change the meaning of files already written.
std::string InterfaceManager::InterfaceData::ToJson() const {
    nlohmann::ordered_json j;
    j["selectedTeeName"] = selectedTeeName;
    j["selectedRuleType"] = static_cast<int>(selectedRuleType);
    return j.dump();
}

InterfaceManager::InterfaceData InterfaceManager::InterfaceData::FromJson(const std::string& text) {
    InterfaceData d;
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning(std::string("[InterfaceManager] ") + kFileName + " is not valid JSON; starting with an empty record");
        return d;
    }
    // A missing key or a wrong type leaves just that field at its default: a stored rule of 7
    // reads as None while the tee name is kept.
    if (auto it = j.find("selectedTeeName"); it != j.end() && it->is_string()) d.selectedTeeName = it->get<std::string>();
    if (auto it = j.find("selectedRuleType"); it != j.end() && it->is_number_integer()) {
        int v = it->get<int>();
        // Only the values the rule type has are kept; anything else reads as none.
        d.selectedRuleType = (v == 1 || v == 2) ? static_cast<ERuleType>(v) : ERuleType::None;
    }
    return d;
}

std::string InterfaceManager::FilePath() { return engine::DataFolder::File(kFileName); }

void InterfaceManager::LoadInterfaceData() {
    data_ = InterfaceData{};
    // Set before the file is read, so a missing or unreadable file still counts as an empty record
    // that later saves write out.
    hasData_ = true;
    const std::string path = FilePath();
    if (!engine::File::Exists(path)) return;
    auto text = engine::File::ReadAllText(path);
    if (!text) {
        engine::Log::Warning("[InterfaceManager] could not read " + path);
        return;
    }
    data_ = InterfaceData::FromJson(*text);
}

void InterfaceManager::SaveInterfaceData() {
    // A manager that has neither loaded nor been given a choice, such as a duplicate that left
    // Awake early, must not overwrite the file with defaults.
    if (!hasData_) return;
    engine::File::WriteAllText(FilePath(), data_.ToJson());
}

void InterfaceManager::Awake() {
    EnsureUiSystems();
    SingletonComponent<InterfaceManager>::Awake();
    if (IsDuplicate()) return;
    engine::GameObject::DontDestroyOnLoad(GetTransform()->Root()->GetGameObject());
    LoadInterfaceData();
}

void InterfaceManager::Start() {
    Setup();
    displayedScreenName_.clear();
    Show(defaultShowID, false);
}

void InterfaceManager::ApplySetup() {
    eventSystem_ = engine::Ref<engine::EventSystem>(engine::FindObjectOfType<engine::EventSystem>());
    if (eventSystem_) {
        // Centimetres become pixels through dots per inch: 0.5 cm at 160 dpi gives 0.5 * 160 /
        // 2.54 = 31.5, cut to 31.
        const int threshold = static_cast<int>(dragThresholdCM * engine::Screen::Dpi() / inchToCm);
        eventSystem_->pixelDragThreshold = threshold;
        engine::Log::Info("InterfaceManager pixelDragThreshold " + std::to_string(threshold));
    }
    SaveInterfaceData();
}

void InterfaceManager::Setup() {
    screenGroup_ = engine::Ref<ScreenGroup>(engine::FindObjectOfType<ScreenGroup>());
    ApplySetup();
}

// Takes the assigned main group instead of searching for one. The displayed screen name is kept,
// so the next Show looks it up in the new group.
void InterfaceManager::SetMainScreenGroup() {
    screenGroup_ = engine::Ref<ScreenGroup>(mainScreenGroup.Get());
    ApplySetup();
}

void InterfaceManager::SetActiveMainSceneGroup(bool bActive) {
    if (mainScreenGroup) mainScreenGroup->SetActive(bActive);
}

UIBase* InterfaceManager::Show(const std::string& id, bool bOverlay) {
    if (!screenGroup_) {
        engine::Log::Error(kNoGroup);
        return nullptr;
    }
    UIBase* screen = screenGroup_->GetUI(id);
    if (!screen) return nullptr;
    // The new id is resolved before this, so an unknown one leaves the current screen up. Asking
    // for the screen already shown switches it off and on again.
    if (!bOverlay && !displayedScreenName_.empty()) Hide(displayedScreenName_);
    screen->SetIsDisplayed(true);
    displayedScreenName_ = id;
    screen->GetGameObject()->SetActive(true);
    return screen;
}

void InterfaceManager::Hide(const std::string& id) {
    if (!screenGroup_) {
        engine::Log::Error(kNoGroup);
        return;
    }
    if (UIBase* screen = screenGroup_->GetUI(id)) {
        screen->SetIsDisplayed(false);
        screen->GetGameObject()->SetActive(false);
    }
}

UIBase* InterfaceManager::ShowOverlay(const std::string& id, bool bAnimation) {
    if (id == displayedScreenName_ || !screenGroup_) return nullptr;
    UIBase* next = screenGroup_->GetUI(id);
    if (!next) return nullptr;
    prevDisplayedScreenName_ = displayedScreenName_;
    next->SetIsDisplayed(true);
    displayedScreenName_ = id;
    next->GetGameObject()->SetActive(true);
    // Without animation the previous screen stays active; with it, TransitionScreen slides it out
    // and deactivates it afterwards.
    if (bAnimation && !prevDisplayedScreenName_.empty())
        if (UIBase* current = screenGroup_->GetUI(prevDisplayedScreenName_)) TransitionScreen(current, next);
    return next;
}

void InterfaceManager::TransitionScreen(UIBase* currentScreen, UIBase* nextScreen) {
    if (!currentScreen || !nextScreen) return;
    auto rectOf = [](UIBase* s) {
        return s->RectTr() ? s->RectTr() : s->GetComponent<engine::RectTransform>();
    };
    engine::RectTransform* cur = rectOf(currentScreen);
    engine::RectTransform* next = rectOf(nextScreen);
    if (!cur || !next) return;
    // The current screen leaves on the side opposite to where the next one waits. With a width of
    // 1080, a next screen at x = 1080 sends it to -1080, and one at -1080 sends it to 1080.
    const float sign = next->anchoredPosition.x >= 0 ? 1.0f : -1.0f;
    const float width = cur->rect().width;
    engine::tween::DOAnchorPosX(next, 0.0f, 0.3f);
    engine::tween::DOAnchorPosX(cur, -(sign * width), 0.3f);
    StartRoutine(WaitForDisable(engine::Ref<UIBase>(currentScreen)));
}

// The wait equals the 0.3 s slides; a shorter one would make the outgoing screen vanish midway.
engine::Routine InterfaceManager::WaitForDisable(engine::Ref<UIBase> screen) {
    co_await engine::WaitForSeconds(0.3f);
    if (screen) screen->GetGameObject()->SetActive(false);
}

UIPopup* InterfaceManager::ShowPopup(const std::string& id, bool bAnimation) {
    if (!screenGroup_) {
        engine::Log::Error(kNoGroup);
        return nullptr;
    }
    UIPopup* p = screenGroup_->GetPopup(id);
    if (p) p->Show(bAnimation, "");
    return p;
}

void InterfaceManager::HidePopup(const std::string& id, bool bAnimation) {
    if (!screenGroup_) {
        engine::Log::Error(kNoGroup);
        return;
    }
    if (UIPopup* p = screenGroup_->GetPopup(id)) p->Hide(bAnimation);
}

void InterfaceManager::ShowAndHidePopup(const std::string& id, float duration, bool isShowAnim, bool isHideAnim) {
    ShowPopup(id, isShowAnim);
    // The newest request for a popup owns its timer: an older timer would close it too early.
    const uint64_t timer = ++nextTimer_;
    hideTimers_[id] = timer;
    StartRoutine(WaitForHide(id, duration, isHideAnim, timer));
}

// The id is taken by value because the routine outlives the caller's string. If a popup is
// requested for 3 s at time 0 and again at time 2, timer 1 wakes at 3, finds 2 recorded and quits,
// and timer 2 closes the popup at 5.
engine::Routine InterfaceManager::WaitForHide(std::string id, float duration, bool isHideAnim, uint64_t timer) {
    co_await engine::WaitForSeconds(duration);
    auto it = hideTimers_.find(id);
    if (it == hideTimers_.end() || it->second != timer) co_return;
    hideTimers_.erase(it);
    HidePopup(id, isHideAnim);
}

UIPopup* InterfaceManager::GetPopup(const std::string& id) {
    if (!screenGroup_) {
        engine::Log::Error(kNoGroup);
        return nullptr;
    }
    return screenGroup_->GetPopup(id);
}

void InterfaceManager::SetGroupAlpha(float alpha) {
    if (screenGroup_) screenGroup_->SetCanvasGroupAlpha(alpha);
}

// Changes memory only; the file follows at the next SaveInterfaceData, which group setup and
// quitting both call.
void InterfaceManager::SetSelectedMapData(const std::string& teeName, ERuleType ruleType) {
    data_.selectedTeeName = teeName;
    data_.selectedRuleType = ruleType;
    hasData_ = true;
}

}  // namespace golf
