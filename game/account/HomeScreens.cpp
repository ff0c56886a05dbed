/*
 * Runs the home scene's interface: map cards, the home panel with its reward boxes and video
 * offer, the top and bottom bars, swiping between side screens, and the option, profile and
 * friend-match popups. The screens read the player store through Store(), which can be null, and
 * redraw when its events fire. A tap on a map card goes to UIHome, which checks the entry
 * conditions and calls the gameplay link. A video offer runs from popup to advert to claim to
 * reward popup; its callbacks hold a Ref and test it, as the screen may be gone when they arrive.
 */
#include "game/account/HomeScreens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Adverts.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "game/account/InventoryArchive.h"
#include "game/account/ItemPicture.h"
#include "game/account/LoginManager.h"
#include "game/account/OfferwallManager.h"
#include "game/core/GameSetting.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;
using Check = PlayerData::EEntryfeeCheck;
namespace tw = engine::tween;

namespace {
// Replaces the first occurrence only; a text without the key comes back unchanged.
std::string Replace(std::string s, const std::string& key, const std::string& value) {
    if (auto p = s.find(key); p != std::string::npos) s.replace(p, key.size(), value);
    return s;
}
// The second value can stand padded or plain in the format: "{0}H:{1:D2}M" with 5 and 7 gives
// "5H:07M", while "{1}" would give "7". A placeholder that is absent is skipped.
std::string Format2(const std::string& f, int64_t a, int64_t b) {
    char mm[16];
    std::snprintf(mm, sizeof mm, "%02lld", static_cast<long long>(b));
    std::string s = Replace(f, "{0}", std::to_string(a));
    s = Replace(s, "{1:D2}", mm);
    return Replace(s, "{1}", std::to_string(b));
}
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
PlayerData* Store() { return PlayerData::Existing(); }
}  // namespace

void StoreListener::Clear() {
    for (auto& sub : subs_)
        if (!sub.ofStore || sub.store) sub.event->Remove(sub.id);
    subs_.clear();
}

// ------------------------------------------------------------------ map cards

void MapUIView::UpdateMapUI(EGameType gameType) {
    auto* s = Store();
    if (!s) return;
    eCurGameType = gameType;
    bool multi = gameType == EGameType::Multiplay || gameType == EGameType::QuickMatch;
    const auto& list = multi ? s->mapUIDatas : s->singleMapUIData;
    // An index outside the chosen list leaves the card showing what it had.
    if (mapUIIndex < 0 || mapUIIndex >= static_cast<int>(list.size())) return;
    // The card keeps its own row from here on, so SetLock and Update can run later without looking
    // it up again.
    mapUIData = list[static_cast<size_t>(mapUIIndex)];
    SetText(textCourse, Format2(CourseFormat, mapUIData.coursemin, mapUIData.coursemax));
    SetText(textReward, std::to_string(mapUIData.reward));
    SetText(textEntryfee, std::to_string(mapUIData.entryfee));
    // Reads the row assigned above, so it has to come after it.
    SetLock();
    // Collected from the card's own images; On1vs1 hands this set to the store when the card is
    // chosen.
    spriteData = MapSpriteData{mapRankSprite, ribbonImage ? ribbonImage->sprite : nullptr,
                               mapNameImage ? mapNameImage->sprite : nullptr};
}

void MapUIView::SetLock() {
    auto* s = Store();
    if (!s) return;
    // Starts from locked, so a check value without a case below leaves the card closed.
    isLock = true;
    switch (mapUIData.entryfeeCheck) {
        case Check::None: isLock = false; break;
        case Check::Score: isLock = s->GetScore() < mapUIData.entryrestrictionspoint; break;
        case Check::EntryFee: isLock = s->Coin < mapUIData.entryfee; break;
        case Check::MovingBalloon:
        case Check::CrossTheRiver:
        case Check::DesertHighway:
        case Check::EasyWarmUp: isLock = !s->IsTimedMapOpen(mapUIData.entryfeeCheck); break;
    }
    if (isLock) SetText(textEntryrestrictionspoint, Replace(EntryrestrictionspointFormat, "{0}", std::to_string(mapUIData.entryrestrictionspoint)));
    if (objectEntryfee) objectEntryfee->SetActive(!isLock);
    if (objectLock) objectLock->SetActive(isLock);
    // A locked card's listed texts and images are drawn at about half opacity.
    float alpha = isLock ? 128.0f / 255.0f : 1.0f;
    for (auto& t : lockAlphaTexts)
        if (t) t->color.a = alpha;
    for (auto& i : lockAlphaImages)
        if (i) i->color.a = alpha;
    // lockColorEnable is the colour of the locked state. This pass comes after the alpha one and
    // replaces the whole colour, so a text in both lists ends up with the alpha of its lock
    // colour.
    for (auto& t : lockColorTexts)
        if (t) t->color = isLock ? lockColorEnable : lockColorDisable;
}

// The index is the row's place in the store list that UpdateMapUI read, so UIHome finds the same
// row. A locked card passes its tap on as well; the entry conditions are tested there.
void MapUIView::OnClick() {
    if (!uIHome) return;
    if (eCurGameType == EGameType::Multiplay || eCurGameType == EGameType::QuickMatch) uIHome->On1vs1(mapUIIndex);
    else uIHome->OnSingle(mapUIIndex);
}

// Only a locked card with a timer text counts down; for the others the method ends before it asks
// for the store.
void MapUIView::Update() {
    if (!isLock || !textTimer) return;
    auto* s = Store();
    if (!s) return;
    UtcMs end = s->TimedMapUpdateTime(mapUIData.entryfeeCheck);
    int64_t remaining = end - PlayerData::GetDateTime();
    if (remaining <= 0) {
        // The time has run out, so the store is asked again. Once it reports the map open, isLock
        // turns false and this method returns early from the next frame on.
        SetLock();
        SetText(textTimer, "");
        return;
    }
    auto c = account::CountdownOf(remaining);
    textTimer->text = Format2(TimerFormat, c.hours, c.minutes);
}

// ------------------------------------------------------------------ home

void UIHome::Initialize() {
    UIBase::Initialize();
    if (mapScrollAnimNotify) {
        // The handler outlives this call, so it holds a Ref to the screen instead of relying on
        // the raw pointer.
        engine::Ref<UIHome> self(this);
        mapScrollAnimNotify->onEvent.Add([self](const engine::AnimationEvent& e) {
            if (self && e.functionName == "OnAnimEvent") self->ShowMatchScreen();
        });
    }
    // The panels begin hidden; OnEnable brings them in through OnPlayShowAnim.
    SetHide(true);
    if (menuPanel) menuPanel->SetActive(false);
    if (objectMapUI) objectMapUI->SetActive(false);
    if (objectSingleMapUI) objectSingleMapUI->SetActive(false);
    if (auto* s = Store()) {
        listener_.Listen(*s, s->eventRewardBox, [this] { UpdateRewardBox(); });
        listener_.Listen(*s, s->eventRewardPointBox, [this] { UpdateRewardPointBox(); });
        // Freshly loaded user data can change the boxes and the map rows alike, so everything
        // drawn from them is refreshed together.
        listener_.Listen(*s, s->eventLoadBackendUserData, [this] {
            UpdateRewardBox();
            UpdateRewardPointBox();
            OnUpdateMapScroll();
        });
        // Entry conditions compare against coins and score, so a change of either re-evaluates the
        // locks without redrawing the cards.
        listener_.Listen(*s, s->eventCoin, [this] { OnUpdateMapLock(); });
        listener_.Listen(*s, s->eventPlayerScore, [this] { OnUpdateMapLock(); });
    }
}

// The single-play cards are redrawn whenever home is enabled; the multiplayer cards wait until
// SetActiveMapUI opens their list.
void UIHome::OnEnable() {
    OnSingleMapUIUpdate();
    LoadVideo();  // the video box's networks have a video ready by the time it is asked for
    // Home shown (after the start-up load or a game): its panels come in.
    OnPlayShowAnim();
}

void UIHome::SetHide(bool hide) {
    for (auto& a : animList)
        if (a) a->SetBool("IsHide", hide);
}

void UIHome::OnPlayShowAnim() { SetHide(false); }

// Looks the popup up on first use and keeps it. Without an InterfaceManager the result stays null
// and the next call tries again, so callers test the pointer.
UIPopup* UIHome::Waiting() {
    if (!waittingPopup)
        if (auto* ui = InterfaceManager::Existing()) waittingPopup = engine::Ref<UIPopup>(ui->GetPopupComponent<UIPopup>("waitingPopup"));
    return waittingPopup.Get();
}

CommonErrorPopup* UIHome::NoVideoPopup() {
    if (!adMoviePopup04)
        if (auto* ui = InterfaceManager::Existing())
            adMoviePopup04 = engine::Ref<CommonErrorPopup>(ui->GetPopupComponent<CommonErrorPopup>("commonErrorPopup"));
    return adMoviePopup04.Get();
}

void UIHome::ShowMenu(int viewType) {
    if (!menuScroller) {
        Log::Warning("[UIHome] the match menu list is not in this scene");
        return;
    }
    // Fills the list before the panel becomes visible, so it does not appear with the previous
    // view's entries.
    menuScroller(viewType);
    if (menuPanel) menuPanel->SetActive(true);
}

void UIHome::OnMacthRewardButtonClick() {
    if (!matchRewardPopup) return;
    if (matchRewardPopup->IsDisplayed()) matchRewardPopup->Hide(false);
    else matchRewardPopup->Show(false, "");
}

void UIHome::OnSingleMapUIUpdate() {
    for (auto& v : singleUIViews)
        if (v) v->UpdateMapUI(EGameType::Singleplay);
}

void UIHome::OnMapUIUpdate() {
    SetupMapScroll();
    for (auto& v : mapUIViews)
        if (v) v->UpdateMapUI(EGameType::Multiplay);
}

// Works on the row each multiplayer card already holds; cards that were never filled test an empty
// row until UpdateMapUI runs.
void UIHome::OnUpdateMapLock() {
    for (auto& v : mapUIViews)
        if (v) v->SetLock();
}

// The cards are filled and scrolled before the list is switched on, so it opens on current data.
void UIHome::SetActiveMapUI() {
    OnMapUIUpdate();
    if (objectMapUI) objectMapUI->SetActive(true);
}

void UIHome::SetActiveSingleMapUI() {
    OnSingleMapUIUpdate();
    if (objectSingleMapUI) objectSingleMapUI->SetActive(true);
}

void UIHome::SetHideChildeScreen() {
    if (objectMapUI && objectMapUI->ActiveSelf()) objectMapUI->SetActive(false);
    if (objectSingleMapUI && objectSingleMapUI->ActiveSelf()) objectSingleMapUI->SetActive(false);
}

// Scrolls the multiplayer list so that the card of the last selected tee is in view. The row's
// index is mapped onto 0..1 across the list: index 2 of 5 rows gives 2 / 4 = 0.5.
void UIHome::SetupMapScroll() {
    auto* s = Store();
    auto* ui = InterfaceManager::Existing();
    if (!s || !mapUIScroller) return;
    int count = static_cast<int>(s->mapUIDatas.size());
    std::string tee = ui ? ui->Data().selectedTeeName : "";
    // Used when no tee is selected or none of the rows matches: the list then opens at its second
    // card, at 0.25 with five rows.
    int index = 1;
    for (int i = 0; i < count && !tee.empty(); ++i)
        if (s->mapUIDatas[static_cast<size_t>(i)].enterTeeName == tee) {
            index = i;
            break;
        }
    // With fewer than two rows there is nothing to scroll: the start.
    float pos = count > 1 ? std::clamp(static_cast<float>(index) / static_cast<float>(count - 1), 0.0f, 1.0f) : 0.0f;
    mapUIScroller->SetHorizontalNormalizedPosition(pos);
}

ERuleType UIHome::SelectedRule() const {
    // A missing toggle counts as off, so AddOn is the rule unless LongHit is switched on.
    return toggleLongHit && toggleLongHit->isOn() ? ERuleType::LongHit : ERuleType::AddOn;
}

// Checks a multiplayer row's entry conditions and starts its match. Each refusal logs its reason
// and returns before the fee, the selected map or the gameplay link is touched.
void UIHome::On1vs1(int selectedIndex) {
    auto* s = Store();
    if (!s || selectedIndex < 0 || selectedIndex >= static_cast<int>(s->mapUIDatas.size())) return;
    bool longHit = toggleLongHit && toggleLongHit->isOn(), addUp = toggleAddUp && toggleAddUp->isOn();
    Log::Info("On1vs1 " + std::to_string(selectedIndex) + " " + (longHit ? "True" : "False") + " " + (addUp ? "True" : "False"));
    const auto& row = s->mapUIDatas[static_cast<size_t>(selectedIndex)];
    // Done ahead of the entry checks, so a refused tap also changes the sprites the store holds as
    // selected.
    if (selectedIndex < static_cast<int>(mapUIViews.size()) && mapUIViews[static_cast<size_t>(selectedIndex)])
        s->selectMapSpriteData = mapUIViews[static_cast<size_t>(selectedIndex)]->SpriteData();
    auto feeNotice = [&] {
        if (messagePopup)
            messagePopup->Show(EPopupType::Notice, "ENTRY FEE " + std::to_string(row.entryfee), nullptr, false, nullptr, false);
    };
    switch (row.entryfeeCheck) {
        // A score row asks for both the score and the coins. Too low a score is only logged, while
        // too few coins also show the fee notice.
        case Check::Score:
            if (s->GetScore() < row.entryrestrictionspoint) {
                Log::Info("On1vs1 Lock Score");
                return;
            }
            if (s->Coin < row.entryfee) {
                Log::Info("On1vs1 Lock Coin");
                feeNotice();
                return;
            }
            break;
        case Check::EntryFee:
            if (s->Coin < row.entryfee) {
                Log::Info("On1vs1 Lock EntryFee");
                // Of the rows checked by fee alone, only the one with this exact name shows the
                // notice; the others refuse with a log line.
                if (row.name == "Quick Match") feeNotice();
                return;
            }
            break;
        case Check::MovingBalloon:
        case Check::CrossTheRiver:
        case Check::DesertHighway:
            if (!s->IsTimedMapOpen(row.entryfeeCheck)) {
                Log::Info("On1vs1 Lock Time");
                return;
            }
            break;
        default: break;
    }
    ERuleType rule = SelectedRule();
    // The fee and the selected map are stored before the link is called, so code run by
    // startGameplay already finds them.
    s->CurrentEntryFee = row.entryfee;
    if (auto* ui = InterfaceManager::Existing()) ui->SetSelectedMapData(row.enterTeeName, rule);
    auto& links = AccountLinks::Current();
    if (!links.startGameplay) {
        Log::Warning("[UIHome] no network manager: the match on " + row.enterTeeName + " is not started");
        return;
    }
    links.startGameplay(row.gameType, row.modeType, rule, row.enterSceneName, row.enterTeeName);
    // Cleared before the panels hide, because ShowMatchScreen does nothing while the flag is set.
    isMathced = false;
    SetHide(true);
    // The panels' hide clip shows the matchmaking screen when it ends; without one, at once.
    if (!mapScrollAnimNotify || !mapScrollAnimNotify->controller) ShowMatchScreen();
}

void UIHome::ShowMatchScreen() {
    // Two paths lead here, the animation event and the direct call from On1vs1. The flag makes the
    // first one count and turns later ones into no-ops until the next match.
    if (isMathced) return;
    auto* ui = InterfaceManager::Existing();
    // Returns with the flag still clear, so a later animation event can try again once the screens
    // exist.
    if (!ui || !ui->GetScreenGroup()) return;
    // The matchmaking screen comes with its own work; until then the lookup logs that it is absent.
    if (ui->GetScreenGroup()->GetUI("match")) ui->Show("match", true);
    isMathced = true;
}

void UIHome::OnSingle(int selectedIndex) {
    auto* s = Store();
    if (!s || selectedIndex < 0 || selectedIndex >= static_cast<int>(s->singleMapUIData.size())) return;
    Log::Info("OnSingle " + std::to_string(selectedIndex));
    const auto& row = s->singleMapUIData[static_cast<size_t>(selectedIndex)];
    // Compares by enum order, so the checks that depend on time must stay at MovingBalloon and
    // after it. Score and fee conditions are not tested for single play.
    if (row.entryfeeCheck >= Check::MovingBalloon && !s->IsTimedMapOpen(row.entryfeeCheck)) {
        Log::Info("On Single Lock Time");
        return;
    }
    auto& links = AccountLinks::Current();
    if (!links.startGameplay) {
        Log::Warning("[UIHome] no network manager: the single play on " + row.enterTeeName + " is not started");
        return;
    }
    links.startGameplay(row.gameType, row.modeType, ERuleType::None, row.enterSceneName, row.enterTeeName);
}

void UIHome::OnOptionButtonClick() {
    if (!optionPopup) return;
    if (auto* p = optionPopup->GetComponent<UIPopup>()) p->Show(true, "");
    else optionPopup->SetActive(true);
}

void UIHome::UpdateRewardBox() {
    auto* s = Store();
    if (!s) return;
    for (size_t i = 0; i < rewardBoxTexts.size(); ++i) {
        // The state is either one of three words or the date-time at which the box is done. A time
        // 90 minutes ahead shows as "1H:30M"; a time already past shows "0H:00M", since the
        // countdown does not go below zero.
        std::string state = s->GetRewardBox(static_cast<int>(i));
        std::string text;
        if (state == "none") text = "EMPTY";
        else if (state == "unlock") text = "UNLOCK";
        else if (state == "open") text = "OPEN";
        else if (auto t = account::ParseDateTime(state)) text = account::CountdownText(*t - PlayerData::GetDateTime());
        else text = "?";
        SetText(rewardBoxTexts[i], text);
    }
}

void UIHome::UpdateRewardPointBox() {
    auto* s = Store();
    if (!s) return;
    SetText(textRewardPoint, "POINTS " + std::to_string(s->GetRewardPoint()) + "/" + std::to_string(s->RewardPointMax));
    bool free = s->CheckFreeBox();
    SetText(textFreeBox, free ? "FREE BOX READY" : "FREE BOX " + account::CountdownText(s->limitDateTimeFreeBox - PlayerData::GetDateTime()));
}

// The countdown texts are rebuilt once per tick instead of in every frame. The counter restarts
// from zero, so the part of a frame beyond the tick is dropped.
void UIHome::Update() {
    elapseVideoAddTime += engine::Time::DeltaTime();
    if (elapseVideoAddTime < tickVideoAddTime) return;
    elapseVideoAddTime = 0;
    UpdateVideoAddTimer();
    UpdateRewardBox();
    UpdateRewardPointBox();
}

void UIHome::UpdateVideoAddTimer() {
    auto* s = Store();
    if (!s) return;
    bool available = s->IsAdMovieBox();
    if (objectVideoAddTimer) objectVideoAddTimer->SetActive(!available);
    if (!available) {
        // Needed only while the offer is closed. CountdownOf rounds minutes up under an hour, so
        // 30 seconds left show as 0 hours and 1 minute.
        auto c = account::CountdownOf(s->GetAdMovieBoxTime());
        SetText(textVideoAddHour, std::to_string(c.hours));
        SetText(textVideoAddMin, std::to_string(c.minutes));
    }
    SetText(textVideoBox, available ? "VIDEO BOX" : "VIDEO BOX " + account::CountdownText(s->GetAdMovieBoxTime()));
}

// Asks three sources for content: the first advert network, the store's rewarded video and the
// offerwall. Each gets a request only when it reports nothing ready, so enabling home again does
// not reload what is already there.
void UIHome::LoadVideo() {
    auto* s = Store();
    auto& first = engine::AdNetworkOf(1);
    Log::Info(std::string("LoadVideo first network ") + (first.IsReady() ? "True" : "False"));
    if (!first.IsReady()) first.Load();
    if (s) {
        bool loaded = s->IsLoadedrewardBasedVideo();
        Log::Info(std::string("LoadVideo reward based video ") + (loaded ? "True" : "False"));
        if (!loaded) s->RequestRewardBasedVideo();
    }
    if (auto* wall = OfferwallManager::Existing()) {
        bool ready = wall->IsContentReady();
        Log::Info(std::string("LoadVideo placement ") + (ready ? "True" : "False"));
        if (!ready) wall->RequestPlacement();
    }
}

// Offers the video box: it shows what the reward would be and waits for a choice. Accepting leads
// to OnCompleteVideoAddPopup, declining to OnCancelVideoAddPopup.
void UIHome::VideoAdd(AdMoviePopup* adMoviePopup) {
    auto* s = Store();
    if (!s) return;
    Log::Info(std::string("VideoAdd IsAdMovieBox ") + (s->IsAdMovieBox() ? "True" : "False"));
    if (!s->IsAdMovieBox() || !adMoviePopup) return;
    // The preview is for the box after the current count: with a count of 2 the rewards are read
    // from the keys of box number 3.
    AdMovieReward r = SumAdMovieReward(*s, AdMovieBoxItems(*s, s->GetAdMovieBoxCount() + 1));
    engine::Ref<UIHome> self(this);
    adMoviePopup->Show(
        r.coin, r.jewelry, r.ball, r.ballCount, r.ballEntries > 1,
        [self] {
            if (self) self->OnCompleteVideoAddPopup();
        },
        [self] {
            if (self) self->OnCancelVideoAddPopup();
        },
        "OnCompleteVideoAddPopup", "OnCancelVideoAddPopup");
}

void UIHome::OnCompleteVideoAddPopup() {
    auto* s = Store();
    if (!s) return;
    engine::Ref<UIHome> self(this);
    // The return value tells whether an advert started; the callback tells later whether it was
    // watched. Only a failed start shows the message about missing videos.
    bool started = s->ShowAdMovie(PlayerData::EAdMovieType::Third, [self](bool watched) {
        if (self) self->OnCompleteVideoAdd(watched);
    });
    if (!started) {
        Log::Warning("OnCompleteVideoAddPopup: no advert network could show a video");
        if (auto* p = NoVideoPopup()) p->Show("No video is available right now.\n Please try again later.", nullptr, nullptr);
    }
}

void UIHome::OnCompleteVideoAdd(bool result) {
    Log::Info(std::string("OnCompleteVideoAdd ") + (result ? "True" : "False"));
    auto* s = Store();
    if (!s) return;
    if (!result) {
        VideoAdd(adMoviePopup03.Get());  // the offer again
        return;
    }
    // The waiting popup covers the time until the claim is answered; the overload taking the item
    // list hides it again.
    if (auto* w = Waiting()) w->Show(false, "");
    engine::Ref<UIHome> self(this);
    // Accepting claims with 1, while declining passes -1 to the same call. Both answers arrive in
    // the same method.
    s->GetAdMovieBox(1, [self](const std::string& error, const std::vector<std::string>* items) {
        if (self) self->OnCompleteVideoAdd(error, items);
    });
}

void UIHome::OnCancelVideoAddPopup() {
    auto* s = Store();
    // With a count of zero there is nothing to claim yet, so declining the first offer ends here
    // without a request.
    if (!s || s->GetAdMovieBoxCount() < 1) return;
    if (auto* w = Waiting()) w->Show(false, "");
    engine::Ref<UIHome> self(this);
    s->GetAdMovieBox(-1, [self](const std::string& error, const std::vector<std::string>* items) {
        if (self) self->OnCompleteVideoAdd(error, items);
    });
}

// Receives the answer to both claims. A null list stands for an answer without items and is only
// logged, while a filled one leads to the reward popup, from which the player can go on to the
// next video or stop.
void UIHome::OnCompleteVideoAdd(const std::string& error, const std::vector<std::string>* listItem) {
    auto* s = Store();
    if (!s) return;
    const char* availability = s->IsAdMovieBox() ? "True" : "False";
    Log::Info("OnCompleteVideoAdd " + error + " " + availability);
    if (!listItem) Log::Info("OnCompleteVideoAdd listItem NULL");
    else
        for (const auto& id : *listItem) Log::Info("OnCompleteVideoAdd : " + id);
    if (listItem && !listItem->empty()) {
        // A list of three or more items also goes to the reward-box screen; the summary popup
        // below is shown for shorter lists too.
        if (listItem->size() > 2) {
            if (AccountLinks::Current().showRewardBox) AccountLinks::Current().showRewardBox(*listItem, 1);
            else Log::Warning("[UIHome] the reward-box screen is not in this scene");
        }
        AdMovieReward r = SumAdMovieReward(*s, *listItem);
        engine::Ref<UIHome> self(this);
        if (adMoviePopup02)
            adMoviePopup02->Show(
                r.coin, r.jewelry, r.ball, r.ballCount, false,
                [self] {
                    if (self) self->OnNextVideoAddRewardPopup();
                },
                [self] {
                    if (self) self->OnCancelVideoAddPopup();
                },
                "OnNextVideoAddRewardPopup", "OnCancelVideoAddPopup");
    }
    // Reached for errors and empty lists as well, so the waiting popup does not stay up after a
    // failed claim.
    if (auto* w = Waiting()) w->Hide(false);
    // The claim can change whether a further box is available, so the timer is redrawn now instead
    // of at the next tick.
    UpdateVideoAddTimer();
    Log::Info(std::string("OnCompleteVideoAdd ") + (s->IsAdMovieBox() ? "True" : "False"));
}

namespace {
// Takes what follows the first comma, or the whole value when there is none: "a,b" gives "b".
std::string BallImageName(const std::string& value) {
    auto comma = value.find(',');
    return comma == std::string::npos ? value : value.substr(comma + 1);
}
}  // namespace

// Adds up what a list of catalog items contains. Coins and jewels accumulate over the items: two
// bundles of 100 and 50 GC give 150 coins. For balls the picture and the count come from the last
// ball item, and ballEntries tells how many there were. Items that are unknown or have no bundle
// are skipped.
AdMovieReward SumAdMovieReward(const PlayerData& store, const std::vector<std::string>& itemIds) {
    AdMovieReward r;
    for (const auto& id : itemIds) {
        const auto* item = store.GetCatalog(id);
        if (!item || !item->Bundle) continue;
        const auto& bundle = *item->Bundle;
        if (item->ItemClass == "currency") {
            // One currency item counts as coins or as jewels: when it holds a GC amount, its GJ
            // amount is not looked at.
            if (auto gc = bundle.BundledVirtualCurrencies.find("GC"); gc != bundle.BundledVirtualCurrencies.end())
                r.coin += static_cast<int>(gc->second);
            else if (auto gj = bundle.BundledVirtualCurrencies.find("GJ"); gj != bundle.BundledVirtualCurrencies.end())
                r.jewelry += static_cast<int>(gj->second);
        } else if (item->ItemClass == "ball") {
            if (!bundle.BundledItems.empty()) {
                std::string image = BallImageName(store.GetCatalogCustomData(bundle.BundledItems[0], "imagename").value_or(""));
                r.ball = image.empty() ? nullptr : store.GetImageSprite(image);
                // A ball without a picture of its own shows the drawn one of its grade.
                if (!image.empty() && !r.ball)
                    r.ball = engine::SpriteLibrary::Find("Account/Item/ball/" +
                                                         std::to_string(store.GetCatalogCustomDataGradeIndex(bundle.BundledItems[0])));
            }
            ++r.ballEntries;
            r.ballCount = static_cast<int>(bundle.BundledItems.size());
        }
    }
    return r;
}

// Reads the numbered keys from 1 up to 19 and stops at the first empty one, so a gap hides what
// follows: with entries 1, 2 and 4 only two ids come back.
std::vector<std::string> AdMovieBoxItems(const PlayerData& store, int number) {
    std::vector<std::string> ids;
    for (int i = 1; i < 20; ++i) {
        std::string id = store.GetCustomDataKey("ADMOVIEREWARD-" + std::to_string(number) + "-" + std::to_string(i));
        if (id.empty()) break;
        ids.push_back(id);
    }
    return ids;
}

void UIHome::TestClaim(const std::string& name, const std::string& box, int count) {
    auto* s = Store();
    if (!s) return;
    const std::string key = box + "-UpdateTime";
    const bool tutorial = box == "TutorialBox";
    // The tutorial box is given once: ready while no time is stored; the map boxes by their time.
    auto ready = [tutorial, key] {
        auto* st = Store();
        return st && (tutorial ? st->IsTutorialBox() : st->IsShotOutBox(key)) ? "True" : "False";
    };
    Log::Info(name + " " + ready() + (tutorial ? "" : " " + account::FormatUtc(s->GetShotOutBoxUpdateTime(key))));
    // The state is logged before the claim and again in the answer, so the log shows whether the
    // claim changed it. The tutorial box is claimed with 1 whatever count was passed.
    s->GetShotOutBox(box, tutorial ? 1 : count, [name, ready](const std::string& error, const std::vector<std::string>* items) {
        Log::Info(name + "C " + error + " " + ready());
        if (!items) Log::Info(name + "C listItem NULL");
        else
            for (const auto& id : *items) Log::Info(name + "C : " + id);
        Log::Info(name + "C " + ready());
    });
}

void UIHome::T1() { TestClaim("T1", "MovingBalloonBox", CountTest); }
void UIHome::T2() { TestClaim("T2", "CrossingRiverBox", CountTest); }
void UIHome::T3() { TestClaim("T3", "DesertHighwayBox", CountTest); }
void UIHome::T4() { TestClaim("T4", "TutorialBox", 1); }

// The pointer leads into the card itself and is valid only as long as that card lives. It is null
// when no multiplayer card carries the tee's name.
const MapSpriteData* UIHome::GetMapSpriteData(const std::string& teeName) const {
    for (auto& v : mapUIViews)
        if (v && v->mapName == teeName) return &v->SpriteData();
    return nullptr;
}

// ------------------------------------------------------------------ top bar

void UISideMenuTop::Start() {
    // Each event redraws just the part it concerns, while loaded user data redraws the whole bar.
    if (auto* s = Store()) {
        listener_.Listen(*s, s->eventCoin, [this] { UpdateCoin(); });
        listener_.Listen(*s, s->eventJewelry, [this] { UpdateJewelry(); });
        listener_.Listen(*s, s->eventPlayerScore, [this] { UpdateRank(); });
        listener_.Listen(*s, s->eventLoadGradeLeaderboard, [this] { UpdatePictureFrame(); });
        listener_.Listen(*s, s->eventLoadBackendUserData, [this] {
            SetProfileInfo();
            UpdatePictureFrame();
            UpdateCoin();
            UpdateJewelry();
        });
    }
    // The user data may have been loaded before the listeners were added, so the profile is drawn
    // once without waiting for an event.
    SetProfileInfo();
}

void UISideMenuTop::OnEnable() {
    UpdateJewelry();
    UpdateCoin();
}

void UISideMenuTop::UpdateJewelry() {
    if (auto* s = Store()) SetText(JewelryText, std::to_string(s->GetJewelry()));
}
void UISideMenuTop::UpdateCoin() {
    if (auto* s = Store()) SetText(CoinText, std::to_string(s->GetCoin()));
}

void UISideMenuTop::SetProfileInfo() {
    auto* s = Store();
    if (!s) return;
    if (imagePlayerProfile) imagePlayerProfile->sprite = s->playerInfoData.picture;
    SetText(nameText, s->playerInfoData.name);
    UpdateRank();
}

void UISideMenuTop::UpdateRank() {
    auto* s = Store();
    if (!s) return;
    // The rank picture follows from the score, which is why a score event is enough to refresh it.
    if (imageRank) imageRank->sprite = s->GetRankImage(s->GetScore());
    SetText(scoreText, std::to_string(s->GetScore()));
    SetText(nameText, s->playerInfoData.name);
}

void UISideMenuTop::UpdatePictureFrame() {
    if (auto* s = Store())
        if (imagePictureFrame) imagePictureFrame->sprite = s->GetMyPictureFrame();
}

void UISideMenuTop::OnSettingButtonClick() {
    if (settingPopup) settingPopup->Show(true, "");
}

void UISideMenuTop::OnProfileClick() {
    auto* s = Store();
    if (!profilePopup || !s) return;
    profilePopup->OnDraw(&s->playerInfoData, s->GetSelectItemId(ItemDefine::ECategory::driver));
}

void UISideMenuTop::OnShopClick() {
    if (uISideMenuBottom) uISideMenuBottom->OnShopButtonClick();
}

// ------------------------------------------------------------------ bottom bar and swiping

float UISideMenuBottom::Width(int i) const {
    // An index past either end counts as width 0. The swipe code asks for both neighbours of the
    // displayed screen without testing whether they exist.
    if (i < 0 || i >= static_cast<int>(screens.size()) || !screens[static_cast<size_t>(i)]) return 0;
    auto* rt = screens[static_cast<size_t>(i)]->GetComponent<engine::RectTransform>();
    return rt ? rt->Size().x : 0;
}
float UISideMenuBottom::X(int i) const {
    if (i < 0 || i >= static_cast<int>(screens.size()) || !screens[static_cast<size_t>(i)]) return 0;
    auto* rt = screens[static_cast<size_t>(i)]->GetComponent<engine::RectTransform>();
    return rt ? rt->anchoredPosition.x : 0;
}
void UISideMenuBottom::SetX(int i, float x) {
    // A missing neighbour is ignored, so a drag can position three screens even at the ends of the
    // row.
    if (i < 0 || i >= static_cast<int>(screens.size()) || !screens[static_cast<size_t>(i)]) return;
    if (auto* rt = screens[static_cast<size_t>(i)]->GetComponent<engine::RectTransform>()) rt->anchoredPosition.x = x;
}
void UISideMenuBottom::MoveTo(int i, float x) {
    if (i < 0 || i >= static_cast<int>(screens.size()) || !screens[static_cast<size_t>(i)]) return;
    if (auto* rt = screens[static_cast<size_t>(i)]->GetComponent<engine::RectTransform>()) {
        // Ends a slide still in progress; otherwise two tweens would pull the same position toward
        // different targets.
        tw::Kill(rt);
        tw::DOAnchorPosX(rt, x, screenTransitionSpeed);
    }
}

void UISideMenuBottom::Setup() {
    // The side screens stay active all the time; being shown or not is purely a matter of their
    // horizontal position.
    for (auto& s : screens)
        if (s) s->GetGameObject()->SetActive(true);
    if (objectBadgeGroup) objectBadgeGroup->SetActive(false);
    Log::Info("UISideMenuBottom Setup");
    auto* s = Store();
    const std::string id = "Shop-" + (s ? s->GetVersion() : std::string());
    shopAdvertisementInfo = {id, id, {OfferwallManager::AdvertisementType::Offerwall}};
    // The offerwall gets the address of a member, so the description exists for as long as this
    // bar does.
    if (auto* wall = OfferwallManager::Existing()) wall->CreatePlacement(&shopAdvertisementInfo);
}

void UISideMenuBottom::OnShopButtonClick() {
    // Button numbers are one above screen numbers, so button 3 brings in screen 2.
    ShowButton(3, true);
    if (objectShopPopups)
        for (auto* child : objectShopPopups->GetTransform()->Children()) child->GetGameObject()->SetActive(false);
    auto* wall = OfferwallManager::Existing();
    if (!wall || shopAdvertisementInfo.advertisementID.empty()) return;
    // Content that is ready is shown at once. Otherwise this tap only requests it, and the shop
    // opens without it.
    if (wall->IsContentReady(&shopAdvertisementInfo)) wall->ShowPlacement(&shopAdvertisementInfo);
    else wall->CreatePlacement(&shopAdvertisementInfo);
}

void UISideMenuBottom::Start() {
    Setup();
    // Gives the hidden screens their places before any button or swipe reads their positions.
    ParkOthers();
    // The displayed screen is already in place, so only the button's look is set.
    ShowButton(displayedIndex + 1, false);
    if (auto* s = Store()) listener_.Listen(*s, s->eventBadge, [this] { UpdateBadge(); });
}

// Marks one button as chosen and, when asked, slides to its screen. Button i belongs to screen i -
// 1.
void UISideMenuBottom::ShowButton(int index, bool isShowScreen) {
    for (size_t i = 0; i < imageButtons.size(); ++i)
        if (imageButtons[i]) imageButtons[i]->GetGameObject()->SetActive(static_cast<int>(i) == index);
    for (size_t i = 0; i < buttonAnims.size(); ++i) {
        auto& a = buttonAnims[i];
        if (!a) continue;
        const bool chosen = static_cast<int>(i) == index;
        a->SetEnabled(chosen);
        if (chosen) a->Play("03_Home", 0);
    }
    // Button 1 leads to the bag, and opening it clears the badge.
    if (index == 1 && objectBadgeGroup) objectBadgeGroup->SetActive(false);
    // The button of the screen already shown starts no slide, as that screen would be sent out and
    // in at the same time.
    if (isShowScreen && index != displayedIndex + 1) ShowScreen(index - 1);
}

void UISideMenuBottom::ShowScreen(int index) {
    if (index < 0 || index >= static_cast<int>(screens.size())) return;
    // The target's side decides the direction: a screen parked on the right comes in from there
    // and pushes the current one out to the left by its own width. With width 1080 the old screen
    // ends at -1080.
    float sign = X(index) >= 0 ? 1.0f : -1.0f;
    float width = Width(displayedIndex);
    MoveTo(index, 0);
    MoveTo(displayedIndex, -(sign * width));
    displayedIndex = index;
    engine::Ref<UISideMenuBottom> self(this);
    // The lambda captures nothing and gets its values as parameters, because a coroutine keeps
    // copies of its parameters, while captures would vanish with the temporary lambda.
    StartRoutine([](engine::Ref<UISideMenuBottom> me, float wait) -> engine::Routine {
        co_await engine::WaitForSeconds(wait);
        // Going from screen 0 to 2 leaves screen 1 on the right, although it now belongs on the
        // left. Parking after the slide puts it there unseen.
        if (me) me->ParkOthers();
    }(self, screenTransitionSpeed));
}

// Keeps the order of the row: lower numbers wait on the left and higher ones on the right, each
// moved out by its own width. With screen 1 displayed, 0 goes to minus its width and 2 to plus its
// width.
void UISideMenuBottom::ParkOthers() {
    for (int i = 0; i < static_cast<int>(screens.size()); ++i)
        if (i != displayedIndex) SetX(i, i < displayedIndex ? -Width(i) : Width(i));
}

void UISideMenuBottom::OnHomeButtonClick() {
    ShowButton(2, true);
    // The home button also leaves an open map list, so it returns to the plain home panel even
    // from within home.
    if (auto* ui = InterfaceManager::Existing())
        if (auto* home = ui->GetUIComponent<UIHome>("home")) home->SetHideChildeScreen();
}

void UISideMenuBottom::UpdateBadge() {
    auto* inv = InventoryArchive::Existing();
    // The bag counts as shown while its button is lit. The number is still updated then, but the
    // badge group stays as it is, so it does not reappear over the open bag.
    bool bagShown = imageButtons.size() > 1 && imageButtons[1] && imageButtons[1]->GetGameObject()->ActiveSelf();
    const int count = inv ? inv->GetBadgeCount() : 0;
    if (textBadgeCount) textBadgeCount->text = BadgeCountText(count);
    if (!bagShown && objectBadgeGroup) objectBadgeGroup->SetActive(count > 0);
}

// 99 is written out and 100 becomes "99+"; negative counts read as "0".
std::string UISideMenuBottom::BadgeCountText(int count) { return count > 99 ? "99+" : std::to_string(std::max(count, 0)); }

// Decides in each held frame whether the pointer movement belongs to the screen row. Movement
// within the dead zone does not, which keeps taps from shifting the screens.
bool UISideMenuBottom::IsSwipe(engine::Vector2 pos) const {
    if (!PastDeadZone(pos.x, startPosX_)) return false;
    // Before a swipe begins, a list that is dragged or still rolling keeps the gesture. Once the
    // swipe runs, this test is left out, so a list cannot take it back halfway.
    if (!isSwipe)
        for (auto& l : listScrollRect)
            if (l && (l->velocity.x != 0 || l->velocity.y != 0 || l->Dragging())) return false;
    // Tagged elements under the pointer refuse the swipe, also when the finger moves onto them
    // midway; the screens then stay where they are until it leaves.
    for (auto& hit : engine::ui::RaycastAll(pos))
        if (hit.tag == "Ignore Raycaster") return false;
    return true;
}

void UISideMenuBottom::Update() { OnMouseSwipe(); }

// Follows one press from start to release. The press records the starting values, held frames
// shift the displayed screen and its two neighbours with the finger, and the release either
// switches or slides back.
void UISideMenuBottom::OnMouseSwipe() {
    using engine::Input;
    engine::Vector2 pos = Input::PointerPosition();
    if (Input::PointerPressed()) {
        pressed_ = true;
        swipeTime_ = engine::Time::TimeSinceStart();
        startPosX_ = inputPosX_ = pos.x;
        prevInputDist_ = 0;
        // Read from the screen instead of assuming 0, since a press can come while the screen is
        // away from its resting place.
        startScreenPosX_ = X(displayedIndex);
        // Neighbour widths are taken once per press; an end of the row has no neighbour and gives
        // 0.
        sideScreenWidthList_[0] = Width(displayedIndex - 1);
        sideScreenWidthList_[1] = Width(displayedIndex + 1);
    }
    if (pressed_ && Input::PointerHeld() && IsSwipe(pos)) {
        // Stops the lists in every swipe frame, so they do not scroll along with the screens.
        for (auto& l : listScrollRect)
            if (l) l->StopMovement();
        if (pos.x != inputPosX_) {
            inputPosX_ = pos.x;
            float d = pos.x - startPosX_;
            prevInputDist_ = std::abs(d);
            // The first screen cannot be pulled to the right nor the last one to the left, as
            // nothing lies there.
            bool blocked = (displayedIndex == 0 && d > 0) || (displayedIndex == static_cast<int>(screens.size()) - 1 && d < 0);
            if (!blocked) {
                // All three are placed from the starting position, not from the last frame, so no
                // error adds up. From 0 with widths of 1080, a pull of -200 puts them at -200,
                // -1280 and 880.
                SetX(displayedIndex, startScreenPosX_ + d);
                SetX(displayedIndex - 1, startScreenPosX_ - sideScreenWidthList_[0] + d);
                SetX(displayedIndex + 1, startScreenPosX_ + sideScreenWidthList_[1] + d);
                isSwipe = true;
            }
        }
    }
    if (pressed_ && Input::PointerReleased()) {
        pressed_ = false;
        // A press that moved no screen was a tap and leaves the positions alone.
        if (!isSwipe) return;
        isSwipe = false;
        float x = X(displayedIndex);
        float held = static_cast<float>(engine::Time::TimeSinceStart() - swipeTime_);
        // Holding time, the screen's offset and the finger's distance together decide; the sign of
        // x then tells the direction to whichever method runs.
        if (ShouldSwitch(held, x, prevInputDist_)) OnSwitchingScreen(x);
        else OnReturnToScreenPosition(x);
        for (auto& l : listScrollRect)
            if (l) l->StopMovement();
    }
}

void UISideMenuBottom::OnSwitchingScreen(float x) {
    // A positive offset means the row was pulled to the right, which uncovers the previous screen.
    int target = x > 0 ? displayedIndex - 1 : displayedIndex + 1;
    if (target < 0 || target >= static_cast<int>(screens.size())) {
        OnReturnToScreenPosition(x);
        return;
    }
    // Only the button changes here. The movement is done below, and ShowScreen would start a
    // second one.
    ShowButton(target + 1, false);
    MoveTo(target, 0);
    // The old screen leaves on the side opposite to the new one: from 1 to 2 it goes to minus its
    // width. displayedIndex changes last, because both moves still need the old value.
    MoveTo(displayedIndex, target > displayedIndex ? -Width(displayedIndex) : Width(displayedIndex));
    displayedIndex = target;
}

void UISideMenuBottom::OnReturnToScreenPosition(float x) {
    MoveTo(displayedIndex, 0);
    // Only the neighbour that was pulled into view slides back along with the displayed screen.
    int side = x > 0 ? displayedIndex - 1 : displayedIndex + 1;
    if (side >= 0 && side < static_cast<int>(screens.size()))
        MoveTo(side, side < displayedIndex ? -Width(side) : Width(side));
}

// ------------------------------------------------------------------ options popup

void OptionPopup::Initialize() {
    UIPopup::Initialize();
    Redraw();
}

void OptionPopup::Redraw() {
    auto* gs = GameSetting::Existing();
    // Without a GameSetting both lines read ON.
    SetText(soundText, std::string("SOUND ") + (!gs || gs->IsUsableSound() ? "ON" : "OFF"));
    SetText(vibrationText, std::string("VIBRATION ") + (!gs || gs->IsUsableVibration() ? "ON" : "OFF"));
    auto* s = Store();
    // Linking is offered to guest accounts only, so the buttons disappear for other login types
    // and without a store.
    if (linkButtons) linkButtons->SetActive(s && s->loginType == ELoginType::Guest);
}

void OptionPopup::OnEnable() {
    Redraw();
    wasDisplayed_ = true;
    engine::Transform* panel = optionObj ? optionObj->GetTransform() : GetTransform();
    // A punch cut short would leave the panel at an odd scale, and the new one would start from
    // it. Stopping it and resetting to one gives each opening the same start.
    tw::Kill(panel);
    panel->SetLocalScale(engine::Vector3::one());
    tw::DOPunchScale(panel, {0.08f, 0.08f, 0.08f}, 0.3f, 0, 1);
}

void OptionPopup::OnDisable() {
    // Every change made in the popup is written when it closes.
    if (!wasDisplayed_) return;
    // Cleared so that a further disable without an enable in between does not save again.
    wasDisplayed_ = false;
    if (auto* gs = GameSetting::Existing()) gs->SaveSettingInfo();
}

void OptionPopup::OnSoundToggleClick() {
    if (auto* gs = GameSetting::Existing()) gs->SetSoundSetting(!gs->IsUsableSound());
    Redraw();
}

void OptionPopup::OnVibrationClick() {
    if (auto* gs = GameSetting::Existing()) gs->SetVibrationSetting(!gs->IsUsableVibration());
    Redraw();
}

void OptionPopup::OnSocialButtonClick() {
    auto* s = Store();
    // Tested again at the click, since the login type may have changed after the buttons were last
    // drawn.
    if (s && s->loginType == ELoginType::Guest)
        if (auto* lm = LoginManager::Existing()) lm->OnSocialLinkClick();
}

void OptionPopup::OnPlatformButtonClick() {
    auto* s = Store();
    if (s && s->loginType == ELoginType::Guest)
        if (auto* lm = LoginManager::Existing()) lm->OnPlatformLinkClick();
}

void OptionPopup::OnTutorialButtonClick() {
    auto& links = AccountLinks::Current();
    if (links.startGameplay) links.startGameplay(EGameType::Tutorial, EModeType::Tutorial, ERuleType::AddOn, "EasyWarmUp_00", "EasyWarmUp");
    else Log::Warning("[OptionPopup] no network manager: the tutorial is not started");
    // The popup closes in both cases, also when the tutorial could not be started.
    Hide(false);
}

// ------------------------------------------------------------------ profile popup

void ProfilePopup::DrawInfo(const PlayerInfo& info, const std::string& driverId, const std::string& upgradeLevel) {
    auto* s = Store();
    if (imagePicture) imagePicture->sprite = info.picture;
    // The store derives the rank picture from the score; the picture carried in the info is the
    // fallback without a store.
    if (imageRank) imageRank->sprite = s ? s->GetRankImage(info.score) : info.rankSprite;
    SetText(textName, info.name);
    SetText(textScore, std::to_string(info.score));
    SetText(textTotalGames, std::to_string(info.winCount + info.loseCount));
    SetText(textGameWon, std::to_string(info.winCount));
    // 3 wins and 1 loss show as "75%"; without games it is "0%".
    SetText(textWinPercent, std::to_string(account::WinRatePercent(info.winCount, info.loseCount)) + "%");
    SetText(textWinStreak, std::to_string(info.winningStreakCount));
    SetText(textLongHit, std::to_string(info.bestLongHitDist));
    SetText(textAddOn, std::to_string(info.bestAddonDist));
    SetText(textDriverUpgradeLevel, "LV " + upgradeLevel);
    auto* inv = InventoryArchive::Existing();
    const auto* owned = inv ? inv->GetItem(ItemDefine::ECategory::driver, driverId) : nullptr;
    // An owned driver shows its own name, one that is not owned the catalog's. "Driver" remains
    // when the source consulted has none.
    std::string name = owned && !owned->DisplayName.empty() ? owned->DisplayName : "Driver";
    if (!owned && s)
        if (const auto* c = s->GetCatalog(driverId); c && !c->DisplayName.empty()) name = c->DisplayName;
    SetText(textDriverName, name);
    if (s) {
        SetText(textDriverRank, s->GetCatalogCustomDataGradeString(driverId));
        if (textDriverRank) textDriverRank->color = s->GetCatalogCustomDataGradeColor(driverId);
        // The driver's own picture, as the bag and the shop show it.
        if (imageDriver) imageDriver->sprite = ItemPicture(driverId);
    }
}

void ProfilePopup::Open() {
    // A close still waiting would hide the popup just after it was reopened, so its routine is
    // stopped first.
    if (closing_) StopRoutine(closing_);
    closing_ = engine::RoutineHandle();
    Show(false, "");
    engine::Transform* card = profileObj ? profileObj->GetTransform() : GetTransform();
    tw::Kill(card);
    // The closing animation shrinks the card toward zero, so the scale is restored before the
    // punch.
    card->SetLocalScale(engine::Vector3::one());
    tw::DOPunchScale(card, {0.08f, 0.08f, 0.08f}, 0.3f, 0, 1);
}

// Opens the popup in its loading state: frame and loading circle are visible while the content
// stays hidden. SetOtherPlayerProfile swaps the two once the data is there.
void ProfilePopup::SetActive(int leaderboardPosition) {
    auto* s = Store();
    if (imagePictureFrame && s) imagePictureFrame->sprite = s->GetPictureFrame(leaderboardPosition);
    if (contextObj) contextObj->SetActive(false);
    if (LoadingCircleObj) LoadingCircleObj->SetActive(true);
    Open();
}

void ProfilePopup::PlayCloseAnimation() {
    // Without this a popup that is already hidden would be shrunk and hidden again.
    if (!IsDisplayed()) return;
    engine::Transform* card = profileObj ? profileObj->GetTransform() : GetTransform();
    tw::Kill(card);
    tw::DOScale(card, 0.0f, 0.1f);
    if (closing_) StopRoutine(closing_);
    // The routine waits as long as the shrinking lasts, so the popup is hidden when the card has
    // reached zero.
    closing_ = StartRoutine(CloseAfter(0.1f));
}

engine::Routine ProfilePopup::CloseAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The routine is about to end by itself, so its handle is dropped and a later Open has nothing
    // to stop.
    closing_ = engine::RoutineHandle();
    Hide(false);
    // Restored only after hiding, so the card does not flash back to full size.
    if (profileObj) profileObj->GetTransform()->SetLocalScale(engine::Vector3::one());
}

// Shows the player's own profile; a null info is the request to close. The confirm button is the
// only one of the three that is visible here.
void ProfilePopup::OnDraw(const PlayerInfo* info, const std::string& driverIdIn) {
    if (!info) {
        PlayCloseAnimation();
        return;
    }
    auto* s = Store();
    // An empty id is replaced by the store's default driver before anything is looked up with it.
    std::string driverId = driverIdIn.empty() && s ? s->GetDefaultDriver() : driverIdIn;
    if (imagePictureFrame && s) imagePictureFrame->sprite = s->GetMyPictureFrame();
    auto* inv = InventoryArchive::Existing();
    const auto* owned = inv ? inv->GetItem(ItemDefine::ECategory::driver, driverId) : nullptr;
    // Stays "1" when the driver is not owned or carries no upgrade entry.
    std::string level = "1";
    if (owned)
        if (auto it = owned->CustomData.find("upgradelevel"); it != owned->CustomData.end()) level = it->second;
    DrawInfo(*info, driverId, level);
    if (confirmButtonObj) confirmButtonObj->SetActive(true);
    if (matchOnButtonObj) matchOnButtonObj->SetActive(false);
    if (matchOffButtonObj) matchOffButtonObj->SetActive(false);
    if (contextObj) contextObj->SetActive(true);
    if (LoadingCircleObj) LoadingCircleObj->SetActive(false);
    Open();
}

void ProfilePopup::SetOtherPlayerProfile(const PlayerInfo* info, const std::string& backendId, const std::string& driverId,
                                         const std::string& driverUpgradeLevel, const std::string& state) {
    if (!info) {
        PlayCloseAnimation();
        return;
    }
    selectedBackendId = backendId;
    DrawInfo(*info, driverId, driverUpgradeLevel);
    bool idle = state == "Idle";
    if (state.empty()) Log::Info("Null");
    // The state picks exactly one button: empty shows confirm, "Idle" shows the active match
    // button, and any other state the inactive one.
    if (confirmButtonObj) confirmButtonObj->SetActive(state.empty());
    if (matchOnButtonObj) matchOnButtonObj->SetActive(idle);
    if (matchOffButtonObj) matchOffButtonObj->SetActive(!state.empty() && !idle);
    if (LoadingCircleObj) LoadingCircleObj->SetActive(false);
    if (contextObj) contextObj->SetActive(true);
    // When SetActive has already opened the popup, only its content is exchanged and the opening
    // punch is not repeated.
    if (!IsDisplayed()) Open();
}

void ProfilePopup::OnMatchButtonClick() {
    if (selectedBackendId.empty()) return;
    engine::Ref<ProfilePopup> self(this);
    if (auto* s = Store())
        s->SetMatchRequest(selectedBackendId, [self] {
            // Runs when the request is answered, by which time the popup may be gone; the Ref
            // covers that case.
            if (self) self->SetDisable();
        });
}

// ------------------------------------------------------------------ friend-match banner

void FriendMatchPopup::Initialize() {
    UIPopup::Initialize();
    // The layout's starting height is the hidden position. Its mirror image is the shown one, so
    // 120 hidden means -120 shown.
    if (auto* rt = GetComponent<engine::RectTransform>()) originPosY = rt->anchoredPosition.y;
}

// The first argument has no effect here: the banner slides in with the message and does not go
// through the base class's way of showing.
void FriendMatchPopup::Show(bool, const std::string& message) {
    SetMessage(message);
    UpdateAnimation(true);
}

void FriendMatchPopup::UpdateAnimation(bool isShow) {
    shown_ = isShow;
    // Two slides at once would both write the height. The new one starts from wherever the banner
    // is, so turning back midway causes no jump.
    if (slide_.Running()) StopRoutine(slide_);
    slide_ = StartRoutine(Slide(isShow ? -originPosY : originPosY));
}

engine::Routine FriendMatchPopup::Slide(float target) {
    auto* rt = GetComponent<engine::RectTransform>();
    if (!rt) co_return;
    float start = rt->anchoredPosition.y, elapsed = 0;
    while (elapsed < animDuration) {
        elapsed += engine::Time::DeltaTime();
        // The last frame usually overshoots the duration; clamping keeps the banner from passing
        // its target.
        float t = std::clamp(elapsed / animDuration, 0.0f, 1.0f);
        rt->anchoredPosition.y = start + (target - start) * t;
        co_await engine::NextFrame();
    }
    // Also covers a duration of zero, where the loop does not run and the banner goes straight to
    // the target.
    rt->anchoredPosition.y = target;
}

void FriendMatchPopup::OnYesButtonClick() {
    if (auto* s = Store()) s->OnJoinFriendMatch();
    // Slides the banner away even without a store to join through.
    UpdateAnimation(false);
}

// ------------------------------------------------------------------ side screens

void SideScreenSummary::Start() {
    if (auto* s = Store()) {
        // All five events lead to the same redraw, since each can change a figure in one of the
        // three summaries.
        for (auto* e : {&s->eventLoadBackendUserData, &s->eventCoin, &s->eventJewelry, &s->eventPlayerScore, &s->eventBadge})
            listener_.Listen(*s, *e, [this] { Redraw(); });
    }
    Redraw();
}

void SideScreenSummary::Redraw() {
    auto* s = Store();
    if (!text || !s) return;
    auto* inv = InventoryArchive::Existing();
    // Without an inventory the counts read 0.
    auto count = [&](ItemDefine::ECategory c) { return std::to_string(inv ? inv->GetCount(c) : 0); };
    switch (kind) {
        case Kind::Bag:
            text->text = "DRIVERS " + count(ItemDefine::ECategory::driver) + "   BALLS " + count(ItemDefine::ECategory::ball) +
                         "   AVATARS " + count(ItemDefine::ECategory::avatar);
            break;
        case Kind::Shop: text->text = "COINS " + std::to_string(s->Coin) + "   JEWELS " + std::to_string(s->Jewelry); break;
        case Kind::Leaderboard: text->text = "YOUR SCORE " + std::to_string(s->GetScore()); break;
    }
}

// ------------------------------------------------------------------ advert placeholder

void AdvertScreen::LateUpdate() {
    auto* e = engine::Engine::Current();
    auto* player = e ? e->GetSystem<engine::AdPlayer>() : nullptr;
    bool showing = player && player->Showing();
    // Switches the panel only on a change, not in each frame.
    if (panel && panel->ActiveSelf() != showing) panel->SetActive(showing);
    // Rounded up, so 4.2 seconds left show as 5 and the display reaches 0 only when the time is
    // over.
    if (showing && countdown) countdown->text = "ADVERT  " + std::to_string(static_cast<int>(std::ceil(player->Remaining())));
}

}  // namespace golf
