#pragma once
// The home screen's box widgets: the free box of each 12-hour UTC window, the four reward-box
// slots with their unlock timers, the reward-point box, and the slot detail popup. Each redraws
// itself once a second from the player store; every claim, unlock and open goes to the backend
// through the store, and the reward-box screen shows what came back.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIPopup.h"

namespace golf {

enum class EBoxType { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

using ScriptResult = engine::backend::ExecuteScriptResult;

// Applies the reply of a "GetRewardBox" claim for `action` ("FreeBox", "RewardPointBox"): box time,
// points, grants and balances; opens the reward-box screen with `box`. False when the reply is not
// a success for that action (then only the free box's "errortime" time is taken).
bool ApplyRewardBoxClaim(const ScriptResult& r, const std::string& action, EBoxType box);

// Hides the waiting popup (every reply path and every transport failure ends here).
void HideWaitingPopup();

class FreeBox : public engine::Component {
public:
    engine::Ref<engine::GameObject> gameObjectLock, gameObjectUnLock, gameObjectCount;
    engine::Ref<engine::Image> imageUnLock;  // optional
    engine::Ref<engine::Text> textTimer;
    float elapseTime = 0;
    float tickTime = 1;

    void UpdateTick();
    void OnReceiveButtonClick();
    void GetFirstFreeBoxTime();
    void OnCompleteGetRewardBox(const ScriptResult& r);
    void OnCompleteCommonGetRewardBox(const ScriptResult& r);

    void OnEnable() override { UpdateTick(); }
    void Start() override;
    void Update() override;
    // Ready in a new window, or while the backend has not told the store any box time yet (the
    // claim then asks for it; the backend decides).
    bool IsAvailable() const;
};

class RewardBox;

// The slot detail popup: one page per slot, with the unlock's time left and its open-now price.
class FourRewardPopup : public UIPopup {
public:
    struct FourRewardUI {
        engine::Ref<engine::GameObject> page;
        engine::Ref<engine::Button> buttonOpenNow;
        engine::Ref<engine::Text> textJewelry;
        engine::Ref<engine::GameObject> timer;
        engine::Ref<engine::Text> textTimer;
        engine::Ref<engine::GameObject> notice;  // shown for a box not yet unlocking
    };
    std::vector<FourRewardUI> listFourRewardUIs;
    std::vector<engine::Ref<RewardBox>> listRewardBoxes;
    std::vector<std::string> listTimerStringFormat;  // "{0}" hours, "{1}" minutes

    void Show(int index, RewardBox* rewardBox);
    void OnClickOpenNow(int index);
    // The price shown on a page (what "open now" will charge), for the page of `index`.
    int ShownPrice(int index) const;

private:
    void Prepare();
    void SetTimer(int index, const std::string& endText);
    std::vector<int> shownPrices_;
};

class RewardBox : public engine::Component {
public:
    int RewardBoxIndex = 0;
    engine::Ref<engine::GameObject> gameObjectNone, gameObjectOpen, gameObjectBox, gameObjectUnlockButton,
        gameObjectTimerButton;
    engine::Ref<engine::Text> textTimerJewelry, textTimerHour, textTimerMin;
    engine::Ref<FourRewardPopup> uITimeClearOpenPopup;  // optional
    float elapseTime = 0;
    float tickTime = 1;

    void UpdateTick();
    void SetNone();
    void SetLock();
    void SetOpen();
    void SetTimer(const std::string& strRewardBox);
    void OnUnlockButtonClick();
    void OnUnlockButtonClickForce();
    void OnTimerButtonClick();
    void TimeClearRewardBox();
    void OnOpenButtonClick();
    void OnCompleteRewardBox(const ScriptResult& r);

    void OnEnable() override { UpdateTick(); }
    void Start() override { UpdateTick(); }
    void Update() override;

private:
    // The slot is one of the store's; a request for another is logged and not sent.
    bool SlotKnown() const;
};

class RewardPointBox : public engine::Component {
public:
    engine::Ref<engine::GameObject> gameObjectLock, gameObjectCount;
    engine::Ref<engine::Image> imageGage;
    engine::Ref<engine::Image> imageUnLock;  // optional
    engine::Ref<engine::Text> textCount, textTimer;
    std::string countFormat = "{0}/{1}";
    float elapseTime = 0;
    float tickTime = 1;

    void UpdateTick();
    void OnReceiveButtonClick();
    void OnCompleteGetRewardBox(const ScriptResult& r);

    void OnEnable() override { UpdateTick(); }
    void Start() override { UpdateTick(); }
    void Update() override;
};

}  // namespace golf
