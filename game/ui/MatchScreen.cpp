/*
 * Runs the screen on which an opponent is sought: a strip of pictures rolls until
 * SetOtherPlayerProfile brings the opponent, then it stops on that picture, the pot counts up and
 * the stored callback carries the game on. Control passes from LineEffect to OnStartCoinAnim, the
 * count in Update, OnUpdateCoinComplete and WaitForEnterScene. generation_ guards this chain:
 * enabling, disabling, pairing, going back and restarting raise it, and a waiting routine with an
 * older number gives up. onDrawScreenComplete is moved out and cleared before it is called, so one
 * callback runs at most once.
 */
#include "game/ui/MatchScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Log;

namespace {
// SetActive is called only on a real change, so callers can repeat a state freely.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go && go->ActiveSelf() != on) go->SetActive(on);
}
void Put(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

// Counts 500 coins a second but never longer than three seconds: 250 coins take 0.5 s, and 1500 or
// more take 3 s. A negative pot takes no time.
float UIMatch::PotCountUpDuration(int pot) { return std::min(static_cast<float>(std::max(0, pot)) / 500.0f, 3.0f); }

// A duration of 0 gives the target at once, which is the case of an empty pot. Halfway from 0 to 5
// the value is 2.5 and shows as 2.
int UIMatch::PotShown(float start, float target, float elapsed, float duration) {
    const float t = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    return static_cast<int>(std::nearbyint(start + (target - start) * t));  // the default rounding: halves to even
}

void UIMatch::Initialize() {
    UIBase::Initialize();
    imagesPosY.assign(pictureImages.size(), 0);
    // Each entry is the strip offset that brings slot i into the window, plus 1. With a slotHeight
    // of 100 they are 1, 101, 201 and so on; SetOtherPlayerProfile takes the 1 off again for the
    // place where the strip stops.
    for (size_t i = 0; i < imagesPosY.size(); ++i) imagesPosY[i] = slotHeight * static_cast<float>(i) + 1;
    Show(basicMatchRatingObj, false);
    Show(allInTitleObj, false);
    if (quickMatchRatingRectTr) Show(engine::Ref<engine::GameObject>(quickMatchRatingRectTr->GetGameObject()), false);
}

void UIMatch::OnEnable() {
    // Ends the waits left from an earlier showing, including a Close that is still shrinking the
    // screen.
    ++generation_;
    paired_ = false;
    stopSlot_ = -1;
    isPressedBackButton = false;
    isUpdateCoinEffect = false;
    Show(entryFeeLineObj, false);
    Put(textCoin, "0");
    if (textCoin) Show(engine::Ref<engine::GameObject>(textCoin->GetGameObject()), false);
    Show(coinFXObj, false);
    isScrollPicture = true;
    scrollIndex = 0;
    if (scrollRectTr) scrollRectTr->anchoredPosition.y = 0;
    for (auto& img : pictureImages)
        if (img && !pictureSpriteArr.empty()) img->sprite = pictureSpriteArr[0];
    Show(backButtonObj, true);
    Show(vsObj, true);
    // Close shrinks the whole screen to 0, so the scale has to be restored before it is shown
    // again.
    if (GetGameObject()) GetGameObject()->GetTransform()->SetLocalScale(engine::Vector3{1, 1, 1});
    ShowTitle();
    if (links.ownProfile) SetProfileUI(links.ownProfile(), 0, false);
    if (links.onShown) links.onShown();
}

// Leaves just one of the three title objects on. Quick match is tested first, so a tee name does
// not matter there; the All In title applies only outside quick match.
void UIMatch::ShowTitle() {
    const bool quick = links.isQuickMatch && links.isQuickMatch();
    const std::string tee = links.teeName ? links.teeName() : "";
    const bool allIn = !quick && tee == kAllInMap;
    // A game started without a map (a match menu's offer) learns it at the pairing, as a quick
    // match does; until then the title shows no pictures, not those of a card chosen earlier.
    mapKnownAtShow_ = quick || !tee.empty();
    // Empty art is passed on purpose when no card was chosen, as it hides the pictures of an
    // earlier game. The All In title has its own object and leaves the art alone.
    if (!allIn) PutTitleArt(!quick && mapKnownAtShow_ && links.chosenMapArt ? links.chosenMapArt() : MatchTitleArt{});
    Put(mapNameText, quick ? "" : tee);
    engine::Ref<engine::GameObject> quickObj(quickMatchRatingRectTr ? quickMatchRatingRectTr->GetGameObject() : nullptr);
    if (quick) {
        // Pairing shrinks this title to 0, so the next quick match has to bring it back to full
        // size.
        if (quickMatchRatingRectTr) quickMatchRatingRectTr->GetTransform()->SetLocalScale(engine::Vector3{1, 1, 1});
        Show(quickObj, true);
        Show(allInTitleObj, false);
        Show(basicMatchRatingObj, false);
    } else if (allIn) {
        Show(allInTitleObj, true);
        Show(basicMatchRatingObj, false);
        Show(quickObj, false);
    } else {
        Show(basicMatchRatingObj, true);
        Show(allInTitleObj, false);
        Show(quickObj, false);
    }
}

void UIMatch::OnDisable() {
    // Raised before the callback below is handed on, so a pending WaitForEnterScene or LineEffect
    // cannot carry on the same pairing.
    ++generation_;
    isUpdateCoinEffect = false;
    onUpdateCoinResult = nullptr;
    // A paired game goes on when the screen goes away before its count has ended.
    if (paired_ && onDrawScreenComplete) {
        auto next = std::move(onDrawScreenComplete);
        // Cleared before the call, as the callback may itself switch screens and come back here.
        onDrawScreenComplete = nullptr;
        next();
    }
    paired_ = false;
    Show(coinFXObj, false);
    if (textCoin) Show(engine::Ref<engine::GameObject>(textCoin->GetGameObject()), false);
    if (profiles[1].rankImage) Show(engine::Ref<engine::GameObject>(profiles[1].rankImage->GetGameObject()), false);
    // Blanks the opponent's side, so the next search does not open with the last opponent on it.
    Put(profiles[1].nameText, "");
    Put(profiles[1].scoreText, "");
    Show(playerSearchObj, true);
    Show(allInTitleObj, false);
    Show(basicMatchRatingObj, false);
    if (quickMatchRatingRectTr) Show(engine::Ref<engine::GameObject>(quickMatchRatingRectTr->GetGameObject()), false);
}

// Panel 0 is the own player and 1 the opponent; other numbers are ignored. A picture, frame or
// rank missing from the data leaves the present sprite, though the rank image is still switched
// on.
void UIMatch::SetProfileUI(const MatchProfileView& info, int playerNum, bool isAnim) {
    if (playerNum < 0 || playerNum > 1) return;
    Profile& p = profiles[static_cast<size_t>(playerNum)];
    if (p.pictureImage && info.picture) p.pictureImage->sprite = info.picture;
    if (p.pictureFrame && info.frame) p.pictureFrame->sprite = info.frame;
    if (p.rankImage) {
        Show(engine::Ref<engine::GameObject>(p.rankImage->GetGameObject()), true);
        if (info.rank) p.rankImage->sprite = info.rank;
    }
    Put(p.nameText, info.name);
    Put(p.scoreText, std::to_string(info.score));
    if (isAnim) PlayProfileAnim(playerNum);
}

void UIMatch::PlayProfileAnim(int index) {
    Profile& p = profiles[static_cast<size_t>(index)];
    for (auto* rt : {p.nameTextRectTr.Get(), p.scoreTextRectTr.Get(), p.rankImageRectTr.Get()}) {
        if (!rt) continue;
        engine::Transform* t = rt->GetTransform();
        // Stops a pulse still under way, so that two tweens do not drive the same scale.
        engine::tween::Kill(t);
        engine::tween::DOScale(t, 1.3f, 0.15f).OnComplete([t] { engine::tween::DOScale(t, 1.0f, 0.15f); });
    }
}

// Empty art keeps the title as it is, unlike PutTitleArt, which would hide all three pictures.
void UIMatch::SetRatingTitleImage(const MatchTitleArt& data) {
    if (data.Empty()) return;
    PutTitleArt(data);
}

void UIMatch::PutTitleArt(const MatchTitleArt& data) {
    // A picture the card does not have leaves its place empty rather than a blank block.
    auto put = [](const engine::Ref<engine::Image>& img, const std::shared_ptr<engine::Sprite>& s) {
        if (!img) return;
        img->sprite = s;
        Show(engine::Ref<engine::GameObject>(img->GetGameObject()), s != nullptr);
    };
    put(mapTitleImage, data.mapTitle);
    put(ribbonImage, data.ribbon);
    put(ratingImage, data.rankTitle);
}

void UIMatch::Update() {
    const float dt = engine::Time::DeltaTime();
    if (isScrollPicture && scrollRectTr && !pictureImages.empty()) {
        // The strip runs upwards through the opponent's window; at the last slot it starts over
        // from the first, which takes the last one's picture so that the jump cannot be seen.
        const float span = slotHeight * static_cast<float>(pictureImages.size() - 1);
        float y = scrollRectTr->anchoredPosition.y + scrollSpeed * dt;
        if (span > 0 && y >= span) {
            // Subtracting the span instead of setting 0 keeps the overshoot, so the speed stays
            // even. Four slots of height 100 give a span of 300, and y = 305 becomes 5.
            y -= span;
            if (pictureImages.front() && pictureImages.back()) pictureImages.front()->sprite = pictureImages.back()->sprite;
            // Slot 0 is in the window with the copied picture, so refilling goes on from slot 1.
            scrollIndex = 1;
        }
        scrollRectTr->anchoredPosition.y = y;
        // A slot that has left the window above takes a new random picture before it comes round.
        const size_t n = pictureImages.size();
        // With a slotHeight of 100, slot 1 is refilled once y passes 201. The index then moves on,
        // so a slot is not redrawn in each frame after it has left.
        while (static_cast<size_t>(scrollIndex) < n && imagesPosY[static_cast<size_t>(scrollIndex)] + slotHeight < y) {
            auto& img = pictureImages[static_cast<size_t>(scrollIndex)];
            if (img && !pictureSpriteArr.empty())
                img->sprite = pictureSpriteArr[static_cast<size_t>(
                    rouletteRandom_.Range(0, static_cast<int>(pictureSpriteArr.size())))];
            ++scrollIndex;
        }
        if (static_cast<size_t>(scrollIndex) >= n) scrollIndex = 0;
    }
    if (isUpdateCoinEffect) {
        updateCoinElapsedTime += dt;
        Put(textCoin, std::to_string(PotShown(startCoin, targetCoin, updateCoinElapsedTime, updateCoinDuration)));
        // The test is strict, so a count with duration 0 ends in the first frame whose time is
        // above 0.
        if (updateCoinElapsedTime > updateCoinDuration) {
            isUpdateCoinEffect = false;
            Put(textCoin, std::to_string(PotShown(startCoin, targetCoin, 1, 1)));
            // The flag and the callback are cleared before the call, so that a count started by
            // the callback is not wiped out afterwards.
            auto done = std::move(onUpdateCoinResult);
            onUpdateCoinResult = nullptr;
            if (done) done();
        }
    }
}

void UIMatch::SetOtherPlayerProfile(const MatchProfileView& info, std::function<void()> resultCallback) {
    // Without a new callback, the one stored earlier stays in use.
    if (resultCallback) onDrawScreenComplete = std::move(resultCallback);
    // Raised before the routines below start, since they take the new number and older waits must
    // stop.
    ++generation_;
    paired_ = true;
    Show(backButtonObj, false);
    Show(entryFeeLineObj, true);
    Show(playerSearchObj, false);
    isScrollPicture = false;
    // The roulette stops on the opponent's picture: the next slot still below the window takes it
    // and the strip eases onto it.
    if (scrollRectTr && !pictureImages.empty()) {
        const float y = scrollRectTr->anchoredPosition.y;
        size_t stop = pictureImages.size() - 1;
        // The first slot past y may already be partly in view, so the one after it is chosen. With
        // slots of height 100 and y = 130, slot 2 at 201 is the first, slot 3 takes the picture
        // and the strip eases to 300. Near the end the last slot is used.
        for (size_t i = 0; i < imagesPosY.size(); ++i)
            if (imagesPosY[i] > y) {
                stop = std::min(i + 1, pictureImages.size() - 1);
                break;
            }
        // Remembered because the opponent's picture may arrive later, through
        // SetOtherPlayerPicture.
        stopSlot_ = static_cast<int>(stop);
        if (pictureImages[stop] && info.picture) pictureImages[stop]->sprite = info.picture;
        StartRoutine(TweenStrip(imagesPosY[stop] - 1, 1.0f, generation_));
    }
    SetProfileUI(info, 1, true);
    const bool quick = links.isQuickMatch && links.isQuickMatch();
    // Outside quick match a map known when the title was shown stays as it is.
    if (quick || !mapKnownAtShow_) {
        // The map is known now.
        if (links.mapArtOfTee && links.teeName) SetRatingTitleImage(links.mapArtOfTee(links.teeName()));
        if (links.teeName) Put(mapNameText, links.teeName());
    }
    if (quick) {
        if (quickMatchRatingRectTr) engine::tween::DOScale(quickMatchRatingRectTr->GetTransform(), 0.0f, 0.2f);
        Show(basicMatchRatingObj, true);
    }
    StartRoutine(LineEffect(generation_));
}

// Puts a late picture on the slot where the strip stops. Before a pairing, or after OnRestart has
// reset the slot, it is ignored.
void UIMatch::SetOtherPlayerPicture(const std::shared_ptr<engine::Sprite>& picture) {
    if (!paired_ || !picture || stopSlot_ < 0 || stopSlot_ >= static_cast<int>(pictureImages.size())) return;
    if (auto& img = pictureImages[static_cast<size_t>(stopSlot_)]) img->sprite = picture;
}

engine::Routine UIMatch::TweenStrip(float toY, float duration, uint64_t generation) {
    const float from = scrollRectTr ? scrollRectTr->anchoredPosition.y : 0;
    float elapsed = 0;
    while (generation == generation_ && scrollRectTr && elapsed < duration) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float t = std::min(1.0f, elapsed / duration);
        // Fast at first and slow at the end: half the time covers three quarters of the way, so
        // from 130 to 300 the strip is at 257.5.
        const float eased = 1 - (1 - t) * (1 - t);
        scrollRectTr->anchoredPosition.y = from + (toY - from) * eased;
    }
}

engine::Routine UIMatch::LineEffect(uint64_t generation) {
    co_await engine::WaitForSeconds(lineEffectTime);
    if (generation != generation_) co_return;
    OnStartCoinAnim();
}

void UIMatch::OnStartCoinAnim() {
    startCoin = 0;
    // The pot is asked for only when the count begins, not at the pairing. A missing link or a
    // negative pot counts as 0.
    targetCoin = static_cast<float>(links.pot ? std::max(0, links.pot()) : 0);
    updateCoinElapsedTime = 0;
    updateCoinDuration = PotCountUpDuration(static_cast<int>(targetCoin));
    if (textCoin) Show(engine::Ref<engine::GameObject>(textCoin->GetGameObject()), true);
    Put(textCoin, "0");
    Show(coinFXObj, true);
    UISound::PlaySound("CoinDrop");
    // A result callback already set is kept; otherwise the count leads on to WaitForEnterScene.
    if (!onUpdateCoinResult) onUpdateCoinResult = [this] { OnUpdateCoinComplete(); };
    isUpdateCoinEffect = true;
}

void UIMatch::OnUpdateCoinComplete() {
    Show(coinFXObj, false);
    StartRoutine(WaitForEnterScene(generation_));
}

engine::Routine UIMatch::WaitForEnterScene(uint64_t generation) {
    co_await engine::WaitForSeconds(enterSceneDelay);
    // If the screen was disabled during the delay, OnDisable has already passed the callback on.
    if (generation != generation_) co_return;
    auto next = std::move(onDrawScreenComplete);
    onDrawScreenComplete = nullptr;
    if (next) next();
}

void UIMatch::OnBackButtonClick() {
    if (isPressedBackButton) return;
    // Blocks further clicks until Close has finished or the screen is enabled again.
    isPressedBackButton = true;
    ++generation_;
    isScrollPicture = false;
    if (links.disconnect) links.disconnect();
    StartRoutine(Close());
}

engine::Routine UIMatch::Close() {
    // Taken after the click has raised the number, so only a later change, such as the screen
    // being enabled again, stops the close from being reported.
    const uint64_t generation = generation_;
    if (GetGameObject()) engine::tween::DOScale(GetGameObject()->GetTransform(), 0.0f, closeTime);
    co_await engine::WaitForSeconds(closeTime);
    if (generation != generation_) co_return;
    isPressedBackButton = false;
    if (links.onClosed) links.onClosed();
}

// Returns to the search without hiding the screen. In contrast to OnDisable, the stored callback
// is dropped and not called, because the pairing it belonged to no longer counts.
void UIMatch::OnRestart() {
    ++generation_;
    paired_ = false;
    stopSlot_ = -1;
    isUpdateCoinEffect = false;
    onUpdateCoinResult = nullptr;
    onDrawScreenComplete = nullptr;
    Show(backButtonObj, true);
    if (textCoin) Show(engine::Ref<engine::GameObject>(textCoin->GetGameObject()), false);
    Put(textCoin, "0");
    Show(entryFeeLineObj, false);
    Show(coinFXObj, false);
    // The strip rolls on from where it stopped, as its position is not reset here.
    isScrollPicture = true;
    Put(profiles[1].nameText, "");
    Put(profiles[1].scoreText, "");
    if (profiles[1].rankImage) Show(engine::Ref<engine::GameObject>(profiles[1].rankImage->GetGameObject()), false);
    Show(playerSearchObj, true);
    Log::Info("[UIMatch] searching again");
}

}  // namespace golf
