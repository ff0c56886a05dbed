/*
 * Redraws the box widgets from PlayerData on a timer and turns taps into backend calls whose
 * replies update the store first and the widgets after it. The free box and the reward-point box
 * claim through SendClaim and ApplyRewardBoxClaim; the slots call store methods with the callback
 * from ReplyTo. A slot's state is one string: "none", "unlock", "open", or otherwise the end time
 * of a running unlock, so the three words must be tested before the text is parsed as a time.
 * Reply callbacks hold a Ref to their widget and test it, because the widget may be gone when the
 * answer comes.
 */
#include "game/shop/RewardWidgets.h"

#include "engine/core/Log.h"
#include "engine/core/Engine.h"
#include "game/account/AccountRules.h"
#include "game/account/PlayerData.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/shop/ShopRules.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;
using nlohmann::json;

namespace {

// A value of the backend's user-data form {"Data": {key: {"Value": text}}}.
std::optional<std::string> UserDataValue(const json& userData, const std::string& key) {
    // Takes both the wrapped and the bare form: {"Data": {"K": {"Value": "5"}}} and {"Data": {"K":
    // "5"}} both give "5". A missing key, a wrong shape or a value that is not a string gives
    // nullopt, and the callers then leave the stored value as it was.
    if (!userData.is_object()) return std::nullopt;
    auto d = userData.find("Data");
    if (d == userData.end() || !d->is_object()) return std::nullopt;
    auto it = d->find(key);
    if (it == d->end()) return std::nullopt;
    if (it->is_object()) {
        auto v = it->find("Value");
        if (v != it->end() && v->is_string()) return v->get<std::string>();
        return std::nullopt;
    }
    if (it->is_string()) return it->get<std::string>();
    return std::nullopt;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void SetAlpha(const engine::Ref<engine::Image>& i, float a) {
    if (i) i->SetAlpha(a);
}

// About 0.5: the picture of a box that cannot be claimed yet is drawn half transparent.
constexpr float kDimAlpha = 128.0f / 255.0f;

// Tests the pointer first, so a caller that got true may use the store without its own null check.
bool LoggedIn(PlayerData* store) { return store && store->Client().IsLoggedIn(); }

// The store must not be null. The box name sent here is the same word that ApplyRewardBoxClaim
// later expects as the reply's action, so the two have to be changed together.
void SendClaim(PlayerData* store, const std::string& box, std::function<void(const ScriptResult&)> reply) {
    store->ExecuteScript("GetRewardBox", json{{"Box", box}, {"catalogversion", store->BackendCatalogVersion}}, true,
                         std::move(reply));
}

}  // namespace

void HideWaitingPopup() {
    if (auto* ui = InterfaceManager::Existing()) ui->HidePopup("waitingPopup", false);
}

// Callers look at r.Error before they come here. The steps run in a fixed order: free box time,
// success check, reward points, grants, screen.
bool ApplyRewardBoxClaim(const ScriptResult& r, const std::string& action, EBoxType box) {
    auto* store = PlayerData::Existing();
    if (!store) return false;
    const std::string result = r.Text("result");
    // A reply that names another action is logged and dropped, so its grants are not booked under
    // this box.
    const bool forThis = r.Text("action") == action;
    const json userData = r.Json("userData");
    // Runs before the success check, because an "errortime" answer also carries the time: it is
    // stored here and the function still returns false below.
    if (forThis && action == "FreeBox" && (result == "ok" || result == "errortime"))
        if (auto v = UserDataValue(userData, "FreeBox-UpdateTime")) store->SetFreeBoxUpdateTime(*v);
    if (!forThis || result != "ok") {
        Log::Info("[RewardBox] " + action + " claim answered " + result + " " + r.Text("action"));
        return false;
    }
    // Points and time are both stored before the event fires, so its listeners read the new
    // values.
    if (action == "RewardPointBox") {
        if (auto v = UserDataValue(userData, "RewardPointBox")) store->SetRewardPointBox(*v);
        if (auto v = UserDataValue(userData, "RewardPointBox-UpdateTime")) store->SetRewardPointBoxUpdateTime(*v);
        store->eventRewardPointBox.Invoke();
    }
    // The grant goes into the store first; the screen gets just the resulting item list and the
    // box kind to draw.
    std::vector<std::string> items = store->ApplyBoxGrant(r.Json("rewardbox"));
    ShowRewardBoxScreen(items, box);
    return true;
}

// ------------------------------------------------------------------ free box

void FreeBox::Start() { UpdateTick(); }

// The counter restarts at zero and drops the remainder, so ticks are at least tickTime apart. With
// frames of 0.4 s and a tickTime of 1 the redraw comes at 1.2 s, then at 2.4 s.
void FreeBox::Update() {
    elapseTime += engine::Time::DeltaTime();
    if (elapseTime < tickTime) return;
    elapseTime = 0;
    UpdateTick();
}

bool FreeBox::IsAvailable() const {
    auto* store = PlayerData::Existing();
    if (!store) return false;
    const bool inWindow = store->CheckFreeBox();  // also moves the window's end
    // A box time the backend has not told yet: the box shows ready, and the claim asks for it.
    return inWindow || (store->LoadCompleted() && !store->isInitFreeBoxUpdateTime);
}

void FreeBox::UpdateTick() {
    auto* store = PlayerData::Existing();
    if (!store) return;
    // Has to come before the countdown below: IsAvailable calls CheckFreeBox, which moves
    // limitDateTimeFreeBox, and the timer text is worked out from that end.
    const bool available = IsAvailable();
    SetActive(gameObjectLock, !available);
    SetActive(gameObjectUnLock, available);
    SetActive(gameObjectCount, available);
    if (available) {
        SetAlpha(imageUnLock, 1);
        return;
    }
    SetText(textTimer, shop::FreeBoxTimerText(store->limitDateTimeFreeBox - PlayerData::GetDateTime()));
    SetAlpha(imageUnLock, kDimAlpha);
}

// Sends nothing when logged out or when the box is not ready. Both branches send the same
// "FreeBox" claim; they differ in the handler that receives the reply. The waiting popup goes up
// after either one and comes down in the reply.
void FreeBox::OnReceiveButtonClick() {
    auto* store = PlayerData::Existing();
    if (!LoggedIn(store) || !IsAvailable()) return;
    engine::Ref<FreeBox> self(this);
    if (!store->isInitFreeBoxUpdateTime) {
        GetFirstFreeBoxTime();
    } else {
        // The waiting popup does not belong to this widget, so the reply hides it even when the
        // widget is gone; otherwise it would stay over the screen.
        SendClaim(store, "FreeBox", [self](const ScriptResult& r) {
            if (self) self->OnCompleteGetRewardBox(r);
            else HideWaitingPopup();
        });
    }
    if (auto* ui = InterfaceManager::Existing()) ui->ShowPopup("waitingPopup", false);
}

// A transport error carries no usable result and is only logged. The popup is hidden on both
// paths.
void FreeBox::OnCompleteGetRewardBox(const ScriptResult& r) {
    if (r.Error) Log::Error("OnCompleteGetRewardBox : " + r.Error->StackTrace);
    else OnCompleteCommonGetRewardBox(r);
    HideWaitingPopup();
}

// Redraws whatever the claim returned, because a refused claim with "errortime" may still have
// stored a new box time.
void FreeBox::OnCompleteCommonGetRewardBox(const ScriptResult& r) {
    ApplyRewardBoxClaim(r, "FreeBox", EBoxType::Silver);
    UpdateTick();
}

// Runs only while the store has no free box time. An "ok" reply brings the box along with the
// time, and an "errortime" reply brings the time alone, after which the widget can show a
// countdown.
void FreeBox::GetFirstFreeBoxTime() {
    auto* store = PlayerData::Existing();
    if (!store || store->isInitFreeBoxUpdateTime) return;
    Log::Info("GetFirstFreeBoxTime");
    engine::Ref<FreeBox> self(this);
    SendClaim(store, "FreeBox", [self](const ScriptResult& r) {
        if (self) {
            if (r.Error) Log::Error("OnCompleteGetFirstFreeBoxTime : " + r.Error->StackTrace);
            else self->OnCompleteCommonGetRewardBox(r);
        }
        HideWaitingPopup();
    });
}

// ------------------------------------------------------------------ slot detail popup

void FourRewardPopup::Prepare() {
    // Sizes the per-page lists on first use and takes each timer label's text as its template.
    // This must happen before SetTimer writes to a label, since that replaces the "{0}" and "{1}"
    // marks. Later calls find equal sizes and keep the templates, so the page list should be
    // complete before the first Show.
    if (listRewardBoxes.size() == listFourRewardUIs.size()) return;
    listRewardBoxes.assign(listFourRewardUIs.size(), {});
    shownPrices_.assign(listFourRewardUIs.size(), 0);
    listTimerStringFormat.clear();
    for (auto& page : listFourRewardUIs)
        listTimerStringFormat.push_back(page.textTimer ? page.textTimer->text : std::string("{0}:{1}"));
}

// 0 stands for an unknown page or one whose price has not been worked out yet.
int FourRewardPopup::ShownPrice(int index) const {
    if (index < 0 || index >= static_cast<int>(shownPrices_.size())) return 0;
    return shownPrices_[static_cast<size_t>(index)];
}

// Needs a valid index and a finished Prepare; Show sees to both before calling.
void FourRewardPopup::SetTimer(int index, const std::string& endText) {
    auto& page = listFourRewardUIs[static_cast<size_t>(index)];
    SetActive(page.timer, true);
    SetActive(page.notice, false);
    auto end = shop::ParseBoxTime(endText);
    if (!end) {
        Log::Warning("[FourRewardPopup] slot " + std::to_string(index) + " holds no time: '" + endText + "'");
        return;
    }
    int64_t left = *end - PlayerData::GetDateTime();
    // An end that has passed leaves the page's last texts and price in place.
    if (left <= 0) return;
    auto t = shop::SlotTimerOf(left);
    shownPrices_[static_cast<size_t>(index)] = t.price;
    SetText(page.textJewelry, std::to_string(t.price));
    std::string text = listTimerStringFormat[static_cast<size_t>(index)];
    // Replaces the first occurrence of a mark and ignores a mark the template lacks. The template
    // "{0}:{1}" with hour "1" and minute "30" becomes "1:30".
    auto put = [&text](const std::string& key, const std::string& v) {
        if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), v);
    };
    put("{0}", t.hour);
    put("{1}", t.minute);
    SetText(page.textTimer, text);
}

void FourRewardPopup::Show(int index, RewardBox* rewardBox) {
    Prepare();
    if (index < 0 || index >= static_cast<int>(listFourRewardUIs.size())) {
        Log::Warning("[FourRewardPopup] no page for slot " + std::to_string(index));
        return;
    }
    auto* store = PlayerData::Existing();
    // Without a store the slot counts as "none". For "none" and "open" neither the timer nor the
    // notice is touched.
    const std::string state = store ? store->GetRewardBox(index) : "none";
    auto& page = listFourRewardUIs[static_cast<size_t>(index)];
    if (state == "unlock") {
        SetActive(page.timer, false);
        SetActive(page.notice, true);
    } else if (state != "none" && state != "open") {
        SetTimer(index, state);
    }
    for (size_t i = 0; i < listFourRewardUIs.size(); ++i) SetActive(listFourRewardUIs[i].page, static_cast<int>(i) == index);
    // OnClickOpenNow gets just an index, so the widget is remembered here for it to act on.
    listRewardBoxes[static_cast<size_t>(index)] = engine::Ref<RewardBox>(rewardBox);
    UIPopup::Show(false, "");
}

void FourRewardPopup::OnClickOpenNow(int index) {
    Log::Info("OnClickOpenNow " + std::to_string(index));
    Prepare();
    auto* store = PlayerData::Existing();
    if (store && index >= 0 && index < static_cast<int>(listRewardBoxes.size())) {
        // The state is read again, because an unlock can run out while the popup is open. "unlock"
        // starts the unlock through the Force variant, as the plain click handler could open this
        // popup again; a running time is cleared; "none" and "open" only close the popup.
        const std::string state = store->GetRewardBox(index);
        RewardBox* box = listRewardBoxes[static_cast<size_t>(index)].Get();
        if (!box) Log::Warning("[FourRewardPopup] slot " + std::to_string(index) + " has no widget");
        else if (state == "unlock") box->OnUnlockButtonClickForce();
        else if (state != "none" && state != "open") box->TimeClearRewardBox();
    }
    Hide(false);
}

// ------------------------------------------------------------------ reward-box slot

void RewardBox::Update() {
    elapseTime += engine::Time::DeltaTime();
    if (elapseTime < tickTime) return;
    elapseTime = 0;
    UpdateTick();
}

// Any text other than the three known words is taken as the end time of a running unlock. A
// missing store draws the slot as empty.
void RewardBox::UpdateTick() {
    auto* store = PlayerData::Existing();
    const std::string state = store ? store->GetRewardBox(RewardBoxIndex) : "none";
    if (state == "none") SetNone();
    else if (state == "unlock") SetLock();
    else if (state == "open") SetOpen();
    else SetTimer(state);
}

void RewardBox::SetNone() {
    SetActive(gameObjectNone, true);
    SetActive(gameObjectOpen, false);
    SetActive(gameObjectBox, false);
}

// Drawn for the state "unlock", which means the box still waits to be unlocked: the box is visible
// with its unlock button, and the timer button is hidden.
void RewardBox::SetLock() {
    SetActive(gameObjectNone, false);
    SetActive(gameObjectOpen, false);
    SetActive(gameObjectBox, true);
    SetActive(gameObjectUnlockButton, true);
    SetActive(gameObjectTimerButton, false);
}

void RewardBox::SetOpen() {
    SetActive(gameObjectNone, false);
    SetActive(gameObjectOpen, true);
    SetActive(gameObjectBox, false);
    SetActive(gameObjectUnlockButton, false);
    SetActive(gameObjectTimerButton, false);
}

void RewardBox::SetTimer(const std::string& strRewardBox) {
    SetActive(gameObjectNone, false);
    SetActive(gameObjectOpen, false);
    SetActive(gameObjectUnlockButton, false);
    SetActive(gameObjectBox, true);
    SetActive(gameObjectTimerButton, true);
    auto end = shop::ParseBoxTime(strRewardBox);
    // The box and its timer button stay visible with their old texts, and the warning repeats on
    // each tick while the text stays unreadable.
    if (!end) {
        Log::Warning("[RewardBox] slot " + std::to_string(RewardBoxIndex) + " holds no time: '" + strRewardBox + "'");
        return;
    }
    int64_t left = *end - PlayerData::GetDateTime();
    // When the time is up the store's slot is set to "open" as well, so the next tick goes
    // straight to SetOpen without parsing a time.
    if (left <= 0) {
        if (auto* store = PlayerData::Existing()) store->SetRewardBox(RewardBoxIndex, "open");
        SetOpen();
        return;
    }
    auto t = shop::SlotTimerOf(left);
    SetText(textTimerJewelry, std::to_string(t.price));
    SetText(textTimerHour, t.hour);
    SetText(textTimerMin, t.minute);
}

// If the store reports IsUnlockRewardBox and a popup is wired, the detail popup comes first, and
// its open-now button leads back through OnUnlockButtonClickForce. Otherwise the request goes out
// at once.
void RewardBox::OnUnlockButtonClick() {
    auto* store = PlayerData::Existing();
    if (store && store->IsUnlockRewardBox() && uITimeClearOpenPopup) {
        uITimeClearOpenPopup->Show(RewardBoxIndex, this);
        return;
    }
    OnUnlockButtonClickForce();
}

namespace {
// The store must take in the reply even when the slot widget is gone, so the callback then hands
// it to the store directly. With a live widget OnCompleteRewardBox does the same and redraws too.
std::function<void(const ScriptResult&)> ReplyTo(RewardBox* box) {
    engine::Ref<RewardBox> self(box);
    return [self](const ScriptResult& r) {
        if (self) self->OnCompleteRewardBox(r);
        else if (auto* store = PlayerData::Existing()) store->OnCompleteRewardBox(r);
    };
}
}  // namespace

// True also means that the store exists, which is why the callers use PlayerData::Existing()
// without another null check. Valid indexes run from 0 to RewardBoxMax - 1.
bool RewardBox::SlotKnown() const {
    auto* store = PlayerData::Existing();
    if (store && RewardBoxIndex >= 0 && RewardBoxIndex < store->RewardBoxMax) return true;
    Log::Warning("[RewardBox] no slot " + std::to_string(RewardBoxIndex) + "; nothing is sent");
    return false;
}

void RewardBox::OnUnlockButtonClickForce() {
    if (SlotKnown()) PlayerData::Existing()->UnlockRewardBox(RewardBoxIndex, ReplyTo(this));
}

void RewardBox::OnTimerButtonClick() {
    if (uITimeClearOpenPopup) uITimeClearOpenPopup->Show(RewardBoxIndex, this);
}

void RewardBox::TimeClearRewardBox() {
    auto* store = PlayerData::Existing();
    if (!SlotKnown()) return;
    // The price worked out here goes only into the log; the request below passes on the slot index
    // and the callback.
    if (auto end = shop::ParseBoxTime(store->GetRewardBox(RewardBoxIndex)))
        Log::Info("quotientTotalMinutes " + std::to_string(account::SlotPrice(*end - PlayerData::GetDateTime())));
    store->TimeClearRewardBox(RewardBoxIndex, ReplyTo(this));
}

void RewardBox::OnOpenButtonClick() {
    if (SlotKnown()) PlayerData::Existing()->OpenRewardBox(RewardBoxIndex, ReplyTo(this));
    // Redraws at once from what the store holds now; the reply brings a second redraw.
    UpdateTick();
}

void RewardBox::OnCompleteRewardBox(const ScriptResult& r) {
    // The store comes first, since UpdateTick reads the slot's new state from it.
    if (auto* store = PlayerData::Existing()) store->OnCompleteRewardBox(r);
    UpdateTick();
}

// ------------------------------------------------------------------ reward-point box

void RewardPointBox::Update() {
    elapseTime += engine::Time::DeltaTime();
    if (elapseTime < tickTime) return;
    elapseTime = 0;
    UpdateTick();
}

void RewardPointBox::UpdateTick() {
    auto* store = PlayerData::Existing();
    if (!store) return;
    // The lock, the dimming and the timer text follow the time left, while the count and the gauge
    // below follow the points, so a locked box still shows its progress.
    const int64_t left = store->rewardPointBoxUpdateTime - PlayerData::GetDateTime();
    if (left > 0) {
        SetText(textTimer, shop::RewardPointTimerText(left));
        SetAlpha(imageUnLock, kDimAlpha);
        SetActive(gameObjectLock, true);
        SetActive(gameObjectCount, false);
    } else {
        SetText(textTimer, "REWARD BOX");
        SetAlpha(imageUnLock, 1);
        SetActive(gameObjectLock, false);
        SetActive(gameObjectCount, true);
    }
    // With the default format 7 points give "7/10" and a gauge of 0.7. 13 points give "13/10", but
    // the gauge stops at 1.
    const int points = store->GetRewardPoint();
    std::string text = countFormat;
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(points));
    if (auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, "10");
    SetText(textCount, text);
    if (imageGage) imageGage->fillAmount = std::min(1.0f, static_cast<float>(points) / 10.0f);
}

void RewardPointBox::OnReceiveButtonClick() {
    auto* store = PlayerData::Existing();
    // LoggedIn comes first because it also covers a missing store. After that both store checks,
    // points and time, have to pass before a claim is sent.
    if (!LoggedIn(store) || !store->IsRewardPointBox() || !store->IsRewardPointBoxTime()) return;
    engine::Ref<RewardPointBox> self(this);
    SendClaim(store, "RewardPointBox", [self](const ScriptResult& r) {
        if (self) self->OnCompleteGetRewardBox(r);
        else HideWaitingPopup();
    });
    if (auto* ui = InterfaceManager::Existing()) ui->ShowPopup("waitingPopup", false);
}

void RewardPointBox::OnCompleteGetRewardBox(const ScriptResult& r) {
    // Redraws on success only: a refused claim for this box has stored nothing, so there is
    // nothing new to draw before the next tick.
    if (r.Error) Log::Error("OnCompleteGetRewardBox : " + r.Error->StackTrace);
    else if (ApplyRewardBoxClaim(r, "RewardPointBox", EBoxType::Gold)) UpdateTick();
    HideWaitingPopup();
}

}  // namespace golf
