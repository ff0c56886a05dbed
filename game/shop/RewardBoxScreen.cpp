/*
 * Plays the opening of a reward box: the box lands, each tap reveals one card, a further tap shows
 * the summary and the last one closes the screen. OnDrawScreen starts a run, and phase_ moves
 * through Landing, Waiting, Opening, Card, Summary, Leaving and Hidden. Timed steps share the
 * single routine step_, so starting one first stops the one before. Despite its name, isBoxOpend
 * works as the tap lock: it is true while an animation runs and false when OnTap may act. Update
 * drives the running count on the card and reads the taps.
 */
#include "game/shop/RewardBoxScreen.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/ShopRules.h"
#include "game/shop/ShopUi.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Log;

using shop::Put;

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool on) { shop::Toggle(go, on); }
void ShowImage(const engine::Ref<engine::Image>& i, bool on) {
    if (i) i->GetGameObject()->SetActive(on);
}
}  // namespace

// Entry point for callers that hold only the granted bundle ids. It passes no callback, and if the
// screen can't be found the items are merely logged as not shown.
void ShowRewardBoxScreen(const std::vector<std::string>& items, EBoxType box) {
    auto* ui = InterfaceManager::Existing();
    RewardBoxScreen* screen = ui ? ui->GetUIComponent<RewardBoxScreen>("rewardBox") : nullptr;
    if (!screen) {
        Log::Warning("[RewardBoxScreen] no reward-box screen; " + std::to_string(items.size()) + " granted items are not shown");
        return;
    }
    screen->OnDrawScreen(items, box, nullptr);
}

// Leaves the screen and its parts hidden; OnDrawScreen later turns on what a run needs.
void RewardBoxScreen::Initialize() {
    UIBase::Initialize();
    if (resultCardList) {
        resultCardList->Initialize();
        resultCardList->GetGameObject()->SetActive(false);
    }
    for (auto& b : arrBox) Show(b, false);
    Reset();
    Show(itemInfo, false);
    Show(itemCard, false);
    Show(tapToOpen, false);
    GetGameObject()->SetActive(false);
}

// Clears what differs from card to card, since revealing a card turns on only its own picture and
// bar. The card, its info and the tap hint are not covered, so callers hide those themselves. The
// summary list is turned off here as well.
void RewardBoxScreen::Reset() {
    Show(driverCountbarObj, false);
    Show(countbarObj, false);
    ShowImage(imageCardDriver, false);
    ShowImage(imageCardBall, false);
    ShowImage(imageCardCurrency, false);
    Show(upgradeNote, false);
    if (resultCardList) resultCardList->GetGameObject()->SetActive(false);
}

void RewardBoxScreen::OnDrawScreen(const std::vector<std::string>& itemList, EBoxType boxType,
                                   std::function<void()> resultCallback) {
    // Box types count from 1 and the array from 0, so type 1 is arrBox[0]. A type outside the
    // array falls back to index 0.
    int kind = static_cast<int>(boxType) - 1;
    if (kind < 0 || kind >= static_cast<int>(arrBox.size())) {
        Log::Warning("[RewardBoxScreen] box kind " + std::to_string(static_cast<int>(boxType)) + " has no box; Bronze shows");
        kind = 0;
    }
    itemIdList = itemList;
    itemCount = static_cast<int>(itemIdList.size());
    openBoxTypeIndex = kind;
    revealed_.clear();
    Put(cardAmountText, std::to_string(itemCount));
    UISound::PlaySound("GameRewardScreen");
    // Over whatever shows now; that screen comes back when this one closes.
    if (auto* ui = InterfaceManager::Existing()) {
        const std::string& shown = ui->DisplayedScreenName();
        // If this screen is already the one displayed, the earlier value is kept; otherwise
        // closing would lead back to the reward screen itself.
        if (shown != id) previousScreen_ = shown;
        ui->ShowOverlay(id, false);
    }
    GetGameObject()->SetActive(true);
    isDisplayed_ = true;
    if (resultCardList) resultCardList->Reset();
    Reset();
    Show(itemCard, false);
    Show(itemInfo, false);
    Show(tapToOpen, false);
    for (size_t i = 0; i < arrBox.size(); ++i) Show(arrBox[i], static_cast<int>(i) == kind);
    if (backGroundImage) {
        backGroundImage->GetGameObject()->SetActive(true);
        backGroundImage->SetAlpha(0);
        engine::tween::DOFade(backGroundImage.Get(), 1.0f, 0.3f);
    }
    // The fallback index 0 is still out of range when the array is empty, so the bounds are tested
    // again.
    if (kind < static_cast<int>(arrBox.size()) && arrBox[static_cast<size_t>(kind)]) {
        auto* t = arrBox[static_cast<size_t>(kind)]->GetTransform();
        // The box starts at double size and shrinks to normal over landDuration, the same time
        // after which Landed runs.
        t->SetLocalScale({2, 2, 2});
        engine::tween::DOScale(t, 1.0f, landDuration);
    }
    isDrawResult = false;
    // Taps stay locked until Landed releases them.
    isBoxOpend = true;
    counting_ = false;
    onResult_ = std::move(resultCallback);
    phase_ = EPhase::Landing;
    // A step left over from an earlier run would otherwise fire in the middle of this one.
    StopRoutine(step_);
    step_ = StartRoutine(After(landDuration, &RewardBoxScreen::Landed));
}

// The one timer behind the timed steps: it waits, then calls the given member. Both parameters are
// taken by value, so the coroutine holds its own copies across the wait.
engine::Routine RewardBoxScreen::After(float seconds, void (RewardBoxScreen::*step)()) {
    co_await engine::WaitForSeconds(seconds);
    (this->*step)();
}

void RewardBoxScreen::Landed() {
    UISound::PlaySound("RewardBoxLand");
    Show(tapToOpen, true);
    isBoxOpend = false;
    phase_ = EPhase::Waiting;
}

void RewardBoxScreen::Update() {
    if (counting_) {
        countElapsed_ += engine::Time::DeltaTime();
        // A duration of 0 or less counts as finished at once, which also avoids the division. With
        // a target of 40 and a quarter of the time gone, the label shows 10.
        float t = countDuration > 0 ? std::min(1.0f, countElapsed_ / countDuration) : 1.0f;
        float v = static_cast<float>(maxCountbarCount) * t;
        // In the default rounding mode halves go to the even number, so 2.5 shows as 2.
        // UpdateCountComplete writes the exact end value afterwards.
        int shown = static_cast<int>(std::nearbyint(v));
        if (itemType == EItemType::Driver) {
            Put(driverCountbarAmountText, std::to_string(shown) + "/" + std::to_string(maxDriverUpgradLevel));
            if (imageDriverCountbar) imageDriverCountbar->fillAmount = shop::UpgradeBarFill(shown, maxDriverUpgradLevel, true);
        } else {
            Put(countbarAmountText, shop::Thousands(shown));
        }
        if (countElapsed_ >= countDuration) UpdateCountComplete();
    }
    // Taps are read after the count, so a tap in the frame where the count ends finds it already
    // settled.
    if (engine::Input::PointerPressed()) OnTap();
}

void RewardBoxScreen::OnTap() {
    // Taps count only once the box has landed (or a card has grown in), never while leaving.
    if (isBoxOpend || phase_ == EPhase::Leaving || phase_ == EPhase::Hidden) return;
    // No cards are left: the first tap draws the summary and the next one closes the screen. An
    // empty list gets here with the first tap after the landing.
    if (itemCount <= 0) {
        if (!isDrawResult) OnDrawResult();
        else OnHide();
        return;
    }
    isBoxOpend = true;
    Show(tapToOpen, false);
    // The count is finished before the box opens, because Update would otherwise go on writing the
    // old card's numbers. OpenBox then hides whatever this turned on, such as the upgrade note.
    if (counting_) UpdateCountComplete();
    OpenBox();
}

void RewardBoxScreen::OpenBox() {
    Show(itemCard, false);
    Show(itemInfo, false);
    // The former card's picture, bar and note must go before the next card turns on its own.
    Reset();
    phase_ = EPhase::Opening;
    UISound::PlaySound("RewardBoxOpen");
    StopRoutine(step_);
    step_ = StartRoutine(After(openDuration, &RewardBoxScreen::OnOpenBoxComplete));
}

void RewardBoxScreen::OnOpenBoxComplete() {
    // The reduced count is also the index of the card to show, so the list is revealed from its
    // end: three items give index 2, then 1, then 0.
    --itemCount;
    if (itemCount < 0) {
        itemCount = 0;
        return;
    }
    Put(cardAmountText, std::to_string(itemCount));
    const std::string bundleId = itemIdList[static_cast<size_t>(itemCount)];
    auto* store = PlayerData::Existing();
    const auto* bundle = store ? store->GetCatalog(bundleId) : nullptr;
    if (!bundle || !bundle->Bundle) {
        // Skipped: the next tap opens the next card (or the summary).
        Log::Error("Find Not Catalog Item : " + bundleId);
        isBoxOpend = false;
        Show(tapToOpen, true);
        phase_ = EPhase::Waiting;
        return;
    }
    // Only ids that resolve to a bundle get this far; skipped ones appear neither in revealed_ nor
    // in the summary.
    revealed_.push_back(bundleId);
    CardAtributte card;
    itemType = EItemType::None;
    // Holds the number of cards needed for the next level, not a level; 0 stands for no further
    // upgrade.
    maxDriverUpgradLevel = 0;
    // The value the count runs up to: what the player holds, as opposed to amount, which is what
    // this bundle contains.
    maxCountbarCount = 0;
    int amount = 0;
    if (bundle->ItemClass == "currency") {
        if (itemNameText) itemNameText->color = engine::Color::white();
        ShowImage(imageCardCurrency, true);
        const auto& vc = bundle->Bundle->BundledVirtualCurrencies;
        // Coins are looked for first, so a bundle with both currencies is shown as coins.
        if (auto it = vc.find("GC"); it != vc.end()) {
            amount = static_cast<int>(it->second);
            card.itemImage = coinSprite;
            Put(itemNameText, COIN);
            Put(itemTypeText, COIN);
            maxCountbarCount = store->GetCoin();
            itemType = EItemType::Coin;
        } else if (auto jt = vc.find("GJ"); jt != vc.end()) {
            amount = static_cast<int>(jt->second);
            card.itemImage = jewelrySprite;
            Put(itemNameText, JEWELRY);
            Put(itemTypeText, JEWELRY);
            maxCountbarCount = store->GetJewelry();
            itemType = EItemType::Jewelry;
        }
        Put(itemRankText, "");
        if (imageCardCurrency) imageCardCurrency->sprite = card.itemImage;
    } else {
        // As with deal bundles, the number of ids is the amount and the first id describes the
        // card.
        amount = static_cast<int>(bundle->Bundle->BundledItems.size());
        const std::string itemId = bundle->Bundle->BundledItems.empty() ? std::string() : bundle->Bundle->BundledItems[0];
        const auto* item = store->GetCatalog(itemId);
        engine::Color gradeColor = store->GetCatalogCustomDataGradeColor(itemId);
        if (itemNameText) itemNameText->color = gradeColor;
        if (itemRankText) itemRankText->color = gradeColor;
        // An item the catalog doesn't know is shown by its id.
        Put(itemNameText, item ? item->DisplayName : itemId);
        Put(itemRankText, store->GetCatalogCustomDataGradeString(itemId));
        Put(itemTypeText, bundle->ItemClass);
        // The content item's class decides if the item is known; otherwise the bundle's own class
        // does.
        auto category = InventoryArchive::GetItemCategory(item ? item->ItemClass : bundle->ItemClass);
        const auto* owned = InventoryArchive::Instance()->GetItem(category, itemId);
        auto picture = ItemPicture(itemId);
        if (category == ItemDefine::ECategory::ball) {
            ShowImage(imageCardBall, true);
            if (imageCardBall) imageCardBall->sprite = picture;
            // An item not found in the inventory counts up to 0.
            maxCountbarCount = owned ? static_cast<int>(owned->RemainingUses.value_or(0)) : 0;
            itemType = EItemType::Ball;
        } else if (category == ItemDefine::ECategory::driver) {
            ShowImage(imageCardDriver, true);
            if (imageCardDriver) imageCardDriver->sprite = picture;
            // Level 1 is assumed when the driver isn't owned or has no readable "upgradelevel".
            int level = 1;
            if (owned)
                if (auto it = owned->CustomData.find("upgradelevel"); it != owned->CustomData.end())
                    if (auto n = account::ParseDecimal(it->second)) level = static_cast<int>(*n);
            // The key carries the current level: at level 3 it is "upgradelevelcount-3".
            maxDriverUpgradLevel = store->GetCatalogCustomDataInt(itemId, "upgradelevelcount-" + std::to_string(level));
            Put(itemLevelText, std::to_string(level));
            maxCountbarCount = owned ? static_cast<int>(owned->RemainingUses.value_or(0)) : 0;
            Put(upgradeText, maxDriverUpgradLevel > 0 ? UPGRADE_AVAILABLE : MAX_UPGRADE);  // a next level exists
            Show(driverCountbarObj, true);
            itemType = EItemType::Driver;
        } else {
            // Other categories borrow the driver's picture slot but keep the type None, so their
            // numbers go to the plain bar.
            ShowImage(imageCardDriver, true);
            if (imageCardDriver) imageCardDriver->sprite = picture;
        }
        card.itemImage = picture;
    }
    card.type = itemType;
    // Reset hid both bars, so an active driver bar means that the driver branch above turned it
    // on. Everything else gets the plain one.
    if (!driverCountbarObj || !driverCountbarObj->ActiveSelf()) Show(countbarObj, true);
    Put(itemAmountText, "X" + shop::Thousands(amount));
    // The labels start at zero so that the former card's numbers aren't seen while this one grows;
    // the count itself begins in CardShown.
    if (itemType == EItemType::Driver) {
        Put(driverCountbarAmountText, "0/" + std::to_string(maxDriverUpgradLevel));
        if (imageDriverCountbar) imageDriverCountbar->fillAmount = 0;
    } else {
        Put(countbarAmountText, "0");
    }
    Show(itemCard, true);
    if (itemCard) {
        auto* t = itemCard->GetTransform();
        t->SetLocalScale({0.2f, 0.2f, 0.2f});
        engine::tween::DOScale(t, 1.0f, cardDuration);
    }
    // Cards join the summary as they are revealed, so the last id of the list comes first.
    if (resultCardList) resultCardList->AddCard(card);
    phase_ = EPhase::Card;
    StopRoutine(step_);
    step_ = StartRoutine(After(cardDuration, &RewardBoxScreen::CardShown));
}

void RewardBoxScreen::CardShown() {
    Show(itemInfo, true);
    isBoxOpend = false;
    // The last card gets no hint, although a tap still works and leads to the summary.
    if (itemCount > 0) Show(tapToOpen, true);
    StartUpdateCount();
}

void RewardBoxScreen::StartUpdateCount() {
    // From here Update advances the count frame by frame until the time is up or a tap cuts it
    // short.
    counting_ = true;
    countElapsed_ = 0;
}

// Jumps to the end values, whether the time ran out or a tap came early. The guard makes a second
// call harmless.
void RewardBoxScreen::UpdateCountComplete() {
    if (!counting_) return;
    counting_ = false;
    if (itemType == EItemType::Driver) {
        // Holding 12 cards where 10 are needed reads "12/10", and the upgrade note appears.
        Put(driverCountbarAmountText, std::to_string(maxCountbarCount) + "/" + std::to_string(maxDriverUpgradLevel));
        if (imageDriverCountbar)
            imageDriverCountbar->fillAmount = shop::UpgradeBarFill(maxCountbarCount, maxDriverUpgradLevel, maxDriverUpgradLevel <= 0);
        // The note shows when the cards held reach what the next level needs (as on the bag's cards).
        Show(upgradeNote, maxDriverUpgradLevel <= 0 || maxCountbarCount >= maxDriverUpgradLevel);
    } else {
        Put(countbarAmountText, shop::Thousands(maxCountbarCount));
    }
}

void RewardBoxScreen::OnDrawResult() {
    isDrawResult = true;
    isBoxOpend = true;
    // The count is dropped, not completed, since its labels are being hidden.
    counting_ = false;
    Show(itemCard, false);
    Show(itemInfo, false);
    Show(tapToOpen, false);
    Reset();
    phase_ = EPhase::Summary;
    // This must follow Reset, which switches the summary list off.
    if (resultCardList) resultCardList->OnDraw();
    // The summary's own tap counts once its first card is in.
    StopRoutine(step_);
    step_ = StartRoutine(After(0.3f, &RewardBoxScreen::SummaryReady));
}

// The tap released here is the one that closes the screen, because isDrawResult is already true.
void RewardBoxScreen::SummaryReady() { isBoxOpend = false; }

// Starts the fade-out and locks taps for good; only a new OnDrawScreen leads back to a state that
// accepts them. The screen itself stays up until Finish runs.
void RewardBoxScreen::OnHide() {
    phase_ = EPhase::Leaving;
    isBoxOpend = true;
    Show(tapToOpen, false);
    if (cardAmountText) engine::tween::DOScale(cardAmountText->GetTransform(), 0.0f, 0.2f);
    if (resultCardList) resultCardList->Reset();
    if (backGroundImage) engine::tween::DOFade(backGroundImage.Get(), 0.0f, backgroundHideDuration);
    StopRoutine(step_);
    step_ = StartRoutine(After(backgroundHideDuration, &RewardBoxScreen::Finish));
}

void RewardBoxScreen::Finish() {
    // The callback is moved out and the member cleared before the call, so it runs at most once
    // per run. It is called while the screen is still up, and the steps below then undo anything
    // it changes on this screen's box or phase.
    if (auto cb = std::move(onResult_)) {
        onResult_ = nullptr;
        cb();
    }
    for (auto& b : arrBox) Show(b, false);
    // OnHide shrank the counter to nothing; without this it would be invisible in the next run.
    if (cardAmountText) cardAmountText->GetTransform()->SetLocalScale({1, 1, 1});
    phase_ = EPhase::Hidden;
    isDisplayed_ = false;
    if (auto* ui = InterfaceManager::Existing()) {
        // This screen is hidden before the remembered one is shown again. With no manager there is
        // nothing to return to, and the object is just switched off.
        ui->Hide(id);
        if (!previousScreen_.empty()) ui->Show(previousScreen_, true);
    } else {
        GetGameObject()->SetActive(false);
    }
    previousScreen_.clear();
}

}  // namespace golf
