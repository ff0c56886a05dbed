/*
 * Presents the result of a finished two-player game: OnUpdateScreen takes the scores, settles
 * winner or draw, fills both panels and starts Run, which moves stage_ on from Profile to Buttons
 * over time. generation_ is the shared stop signal: Reset and OnDisable raise it, and a routine or
 * refund reply holding an older number returns without touching the screen. Reports from the other
 * machine that arrive while the stage is Hidden are kept in flags and drawn with the result. The
 * screen must be enabled before OnUpdateScreen is called, because OnEnable resets the results and
 * would stop a run already started.
 */
#include "game/ui/MatchResultScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Log;

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go && go->ActiveSelf() != on) go->SetActive(on);
}
template <class T>
void ShowOf(const engine::Ref<T>& c, bool on) {
    if (c) Show(engine::Ref<engine::GameObject>(c->GetGameObject()), on);
}
void Put(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
// Rounds halves away from zero, so 2.5 becomes "3".
std::string Whole(float v) { return std::to_string(static_cast<long long>(std::lround(v))); }
}  // namespace

// The value that comes in has already moved and t keeps growing, so the steps compound. From 0 to
// 100 with dt = 0.1, the first step has t = 0.033 and gives 3.33, the second has t = 0.067 and
// gives 9.78. Once t reaches 1, after about three seconds, a step lands on the target.
float UIRewardScreen::CountStep(float value, float target, float& t, float dt) {
    t += dt / 3.0f;
    return value + (target - value) * std::min(1.0f, t);
}

// The direction comes from where the count began, so one test serves rising and falling counts.
// With from equal to target it is false at once and no frame is spent.
bool UIRewardScreen::CountGoesOn(float value, float target, float from) {
    return target > from ? value < target - 0.5f : value > target + 0.5f;
}

int UIRewardScreen::CountFrames(float from, float to, float dt) {
    float v = from, t = 0;
    int frames = 0;
    // With a dt of 0 the value never moves, so the cap is what ends the loop.
    while (CountGoesOn(v, to, from) && frames < 100000) {
        v = CountStep(v, to, t, dt);
        ++frames;
    }
    return frames;
}

void UIRewardScreen::Initialize() {
    UIBase::Initialize();
    // Remembered before anything moves the button: hiding the rematch button puts this one at x =
    // 0, and Reset needs the old place to bring it back.
    if (backButtonRectTr) backButtonOriginX_ = backButtonRectTr->anchoredPosition.x;
    if (GetGameObject()) GetGameObject()->SetActive(false);
}

void UIRewardScreen::OnEnable() { Reset(); }

// The reports of the other machine are cleared here and not in Reset, because they can arrive
// before OnEnable and must survive the Reset it makes.
void UIRewardScreen::OnDisable() {
    ++generation_;
    stage_ = EStage::Hidden;
    rematchClosed_ = otherWantsRematch_ = opponentGone_ = false;
}

void UIRewardScreen::Reset() {
    ++generation_;
    stage_ = EStage::Hidden;
    for (auto& p : playerUIProp) {
        Show(p.coinFX, false);
        Show(p.pictureFX, false);
    }
    resultMyScore = resultOtherScore = 0;
    isDraw = false;
    bRematchRequest = false;
    decided_ = refundAsked_ = rematchSent_ = false;
    refunded_ = potShown_ = 0;
    ShowOf(rewardChestImage, false);
    Show(rewardChestFullMessageObj, false);
    ShowOf(winImage, false);
    ShowOf(drawImage, false);
    Show(bottomButtonObj, false);
    // A game after a rematch starts with both buttons again, unless the other machine already
    // took the rematch away.
    Show(rematchButtonObj, !rematchClosed_);
    if (backButtonRectTr) backButtonRectTr->anchoredPosition.x = rematchClosed_ ? 0 : backButtonOriginX_;
    Show(lineObj, false);
    Show(speechBubbleObj, false);
}

// Falls back to seat 0 when no side is marked as own, so callers get an index in any case.
int UIRewardScreen::OwnIndex(const Game& g) const {
    for (size_t i = 0; i < g.players.size(); ++i)
        if (g.players[i].own) return static_cast<int>(i);
    return 0;
}

void UIRewardScreen::ShowBadge(const engine::Ref<engine::Image>& img, bool on, float x) {
    if (!img) return;
    ShowOf(img, on);
    if (auto* rt = img->GetComponent<engine::RectTransform>()) rt->anchoredPosition.x = x;
}

void UIRewardScreen::OnUpdateScreen(int score1, int score2, bool isDropPlayer) {
    if (links.hideBall) links.hideBall();
    UISound::PlaySound("GameRewardScreen");
    // The game is taken once and kept, since Run still reads it after its waits. Blank sides fill
    // it up to two, so both panels have a seat to draw from.
    game_ = links.game ? links.game() : Game{};
    while (game_.players.size() < 2) game_.players.push_back(Side{});
    const int own = OwnIndex(game_);
    const int other = own == 0 ? 1 : 0;
    const Side& me = game_.players[static_cast<size_t>(own)];
    const Side& them = game_.players[static_cast<size_t>(other)];
    prevMyScore = me.prevScore;
    prevOtherScore = them.prevScore;
    resultMyScore = score1;
    resultOtherScore = score2;
    const float a = me.distance, b = them.distance;

    const bool allIn = game_.teeName == "All In";
    Show(AllInTitleObj, allIn);
    Show(basicTitleObj, !allIn);
    Put(titleText, game_.teeName);

    if (a != b || isDropPlayer) {
        // The stayer wins a dropped game whatever the distances.
        const bool ownWins = isDropPlayer || a > b;
        // Kept as a seat number, while isMyWin and the panels count from the own player's view;
        // Run compares it with OwnIndex to choose the first panel.
        winnerPlayerIndex = ownWins ? own : other;
        isMyWin = ownWins;
        if (isDropPlayer) OnHideRematchButton();
        // Against another player, a loser's coins are checked. Against the computer, an All In
        // game loses its rematch button, and other games start the random wait after which the
        // opponent says "I'M BUSY".
        if (!game_.vsComputer) SetResultCoinCheck();
        else if (allIn) OnHideRematchButton();
        else aiExit_ = StartRoutine(WaitForAIExit(generation_));
        decided_ = true;
        if (links.onDecided) links.onDecided(isMyWin, resultMyScore, static_cast<int>(std::lround(a)), game_.rule);
        ShowBadge(winImage, true, isMyWin ? kWinBadgeOwnX : kWinBadgeOtherX);
        potShown_ = std::max(0, game_.pot);
    } else {
        // A draw: neither score moves on the screen, and the pot shows only what the backend
        // reports it gave back.
        isDraw = true;
        // With the results set back to the old scores, both counts in Run end without a step.
        resultMyScore = prevMyScore;
        resultOtherScore = prevOtherScore;
        ShowOf(drawImage, true);
        refundAsked_ = true;
        // Coins already reported are the starting amount, and the refund reply adds to them.
        // Negative amounts count as 0.
        refunded_ = std::max(0, game_.rewardCoin);
        if (links.refundEntryFee) {
            const uint64_t generation = generation_;
            links.refundEntryFee(game_.teeName, [this, generation](int given) {
                // The reply can come after the screen was hidden or reset, when these fields
                // belong to another result.
                if (generation != generation_) return;
                refunded_ += std::max(0, given);
                // From the Coins stage on, the text is counting down from the earlier amount, so a
                // late reply only adds to refunded_ and leaves the text alone.
                if (stage_ < EStage::Coins) {
                    potShown_ = refunded_;
                    Put(rewardCoinText, std::to_string(potShown_));
                }
            });
        }
        aiExit_ = StartRoutine(WaitForAIExit(generation_));
        // Also picks up a reply that was given inside the refund call itself.
        potShown_ = refunded_;
    }
    Put(rewardCoinLabel, isDraw ? "RETURNED" : "POT");
    for (size_t i = 0; i < 2; ++i) {
        const Side& s = game_.players[i];
        // Seats are in connection order, panels have the own player first: with own = 1, seat 0
        // goes to panel 1 and seat 1 to panel 0.
        auto& p = playerUIProp[static_cast<int>(i) == own ? 0 : 1];
        if (p.pictureImage && s.picture) p.pictureImage->sprite = s.picture;
        if (p.pictureFrame && s.frame) p.pictureFrame->sprite = s.frame;
        if (p.trophyImage && s.trophy) p.trophyImage->sprite = s.trophy;
        ShowOf(p.pictureImage, true);
        Put(p.nameText, s.name);
        Put(p.scoreText, std::to_string(s.prevScore));
        Put(p.distanceText, Whole(s.distance));
        Put(p.ruleText, game_.rule == ERuleType::LongHit ? BEST : TOTAL);
    }
    Put(rewardCoinText, std::to_string(potShown_));
    // Must leave Hidden before the kept reports are replayed, because OnShowRematchUI and
    // OnOpponentGone draw nothing in that stage.
    stage_ = EStage::Profile;
    // What the other machine said before this screen showed.
    if (otherWantsRematch_) OnShowRematchUI();
    // Comes after the rematch wish, so "I'M BUSY" replaces "TRY AGAIN?" when both were reported.
    if (opponentGone_) OnOpponentGone();
    if (rematchClosed_) OnHideRematchButton();
    StopRoutine(run_);
    run_ = StartRoutine(Run(generation_));
}

// Concerns the loser only. Without a canPayRematch link the player counts as able to pay;
// otherwise a loser who cannot pay tells the other machine and loses the button here too.
void UIRewardScreen::SetResultCoinCheck() {
    if (isMyWin) return;
    if (!links.canPayRematch || links.canPayRematch()) return;
    if (links.sendCoinEmpty) links.sendCoinEmpty();
    OnHideRematchButton();
}

void UIRewardScreen::OnHideRematchButton() {
    // The flag is set even while the screen is hidden; Reset reads it and leaves the button out
    // when the screen is enabled.
    rematchClosed_ = true;
    Show(rematchButtonObj, false);
    if (backButtonRectTr) backButtonRectTr->anchoredPosition.x = 0;
}

void UIRewardScreen::OnShowProfileComplete() {
    if (isDraw) return;
    // The winner's picture lights up.
    Show(playerUIProp[isMyWin ? 0 : 1].pictureFX, true);
}

// Plays the stages in order. After each wait the generation is compared again, since the screen
// may have been hidden or reused meanwhile and the rest would draw over the next result.
engine::Routine UIRewardScreen::Run(uint64_t generation) {
    co_await engine::WaitForSeconds(profileAnimTime);
    if (generation != generation_) co_return;
    OnShowProfileComplete();

    stage_ = EStage::Scores;
    // After a decided game the loser's panel counts first.
    const int own = OwnIndex(game_);
    const bool winnerIsOwn = winnerPlayerIndex >= 0 && winnerPlayerIndex < static_cast<int>(game_.players.size()) &&
                             winnerPlayerIndex == own;
    // Panel 1 is the opponent, so an own win begins there and a loss begins with the own panel;
    // the step at the loop's end switches to the other one.
    int panel = winnerIsOwn ? 1 : 0;
    for (int n = 0; n < 2; ++n) {
        const float from = static_cast<float>(panel == 0 ? prevMyScore : prevOtherScore);
        const float to = static_cast<float>(panel == 0 ? resultMyScore : resultOtherScore);
        co_await CountPanel(panel, from, to, generation);
        if (generation != generation_) co_return;
        co_await engine::WaitForSeconds(0.5f);
        if (generation != generation_) co_return;
        panel = (panel + 1) % 2;
    }

    stage_ = EStage::Line;
    Show(lineObj, true);
    co_await engine::WaitForSeconds(lineAnimTime);
    if (generation != generation_) co_return;
    Show(lineObj, false);

    stage_ = EStage::Coins;
    if (isDraw) {
        // Both panels get coins in a draw, but only if something was given back by now.
        if (refunded_ > 0)
            for (auto& p : playerUIProp) Show(p.coinFX, true);
    } else if (potShown_ > 0) {
        Show(playerUIProp[isMyWin ? 0 : 1].coinFX, true);
    }
    if (potShown_ > 0) UISound::PlaySound("CoinDrop");
    co_await engine::WaitForSeconds(0.5f);
    if (generation != generation_) co_return;
    // The pot flies to the winner: its text counts down from what it showed.
    float v = static_cast<float>(potShown_), t = 0;
    // The pull towards 0 is complete once t reaches 1, so this ends after about three seconds at
    // most whatever the pot. A pot of 0 skips the loop.
    while (v > 0.1f) {
        co_await engine::NextFrame{};
        if (generation != generation_) co_return;
        v = CountStep(v, 0, t, engine::Time::DeltaTime());
        Put(rewardCoinText, Whole(v));
    }
    Put(rewardCoinText, "0");
    co_await engine::WaitForSeconds(0.5f);
    if (generation != generation_) co_return;
    for (auto& p : playerUIProp) Show(p.coinFX, false);
    co_await engine::WaitForSeconds(0.5f);
    if (generation != generation_) co_return;

    stage_ = EStage::Chest;
    // A draw does not write isMyWin, which can still hold the previous game's value, so isDraw has
    // to be tested as well.
    if (isMyWin && !isDraw) {
        const bool full = links.isRewardBoxFull && links.isRewardBoxFull();
        // Sprite 1 is for a full reward box, sprite 0 for one with room. Without the link the box
        // counts as having room.
        if (rewardChestImage) rewardChestImage->sprite = listRewardChestSprite[full ? 1 : 0];
        ShowOf(rewardChestImage, true);
        Show(rewardChestFullMessageObj, full);
        co_await engine::WaitForSeconds(chestAnimTime);
    } else {
        ShowOf(rewardChestImage, false);
        co_await engine::WaitForSeconds(0.5f);
    }
    if (generation != generation_) co_return;
    SetActiveBottomButtons();
}

// The loop stops within 0.5 of the target, so the exact score is written at the end: a count to
// 120 may stop at 119.6. When nothing changes, the score is written at once without waiting a
// frame.
engine::Routine UIRewardScreen::CountPanel(int panel, float from, float to, uint64_t generation) {
    auto& p = playerUIProp[static_cast<size_t>(panel)];
    float v = from, t = 0;
    while (CountGoesOn(v, to, from)) {
        co_await engine::NextFrame{};
        if (generation != generation_) co_return;
        v = CountStep(v, to, t, engine::Time::DeltaTime());
        Put(p.scoreText, Whole(v));
    }
    Put(p.scoreText, Whole(to));
}

// The wait starts with the result and runs beside Run, so the bubble can appear before the buttons
// do.
engine::Routine UIRewardScreen::WaitForAIExit(uint64_t generation) {
    co_await engine::WaitForSeconds(waitRandom_.Range(1.0f, 10.0f));
    if (generation != generation_) co_return;
    OnDisconnectUI();
}

void UIRewardScreen::SetActiveBottomButtons() {
    stage_ = EStage::Buttons;
    Show(bottomButtonObj, true);
}

// Reads what is really on the screen, including hidden parents, whereas RematchOffered goes by the
// flags alone.
bool UIRewardScreen::RematchShown() const {
    return bottomButtonObj && bottomButtonObj->ActiveInHierarchy() && rematchButtonObj && rematchButtonObj->ActiveSelf();
}

void UIRewardScreen::OnRematchButtonClick() {
    if (stage_ == EStage::Hidden || !RematchOffered() || !links.sendRematch || rematchSent_) {
        Log::Info("[UIRewardScreen] no rematch can be asked for now");
        return;
    }
    // Set before the link is called, so a second click, or a call back into this method, is
    // refused.
    rematchSent_ = true;
    links.sendRematch();
}

void UIRewardScreen::OnShowRematchUI() {
    otherWantsRematch_ = true;
    if (stage_ == EStage::Hidden) return;  // shown with the result
    // After a loss the win badge stands on the opponent's side, so it makes way for the opponent's
    // bubble; an own badge stays.
    if (!isMyWin) ShowOf(winImage, false);
    Put(speechText, "TRY AGAIN?");
    Show(speechBubbleObj, true);
}

void UIRewardScreen::OnDisconnectUI() {
    if (!isMyWin) ShowOf(winImage, false);
    Put(speechText, "I'M BUSY");
    Show(speechBubbleObj, true);
}

// Closes the rematch first, which also holds while hidden; the bubble waits until the result is
// drawn.
void UIRewardScreen::OnOpponentGone() {
    opponentGone_ = true;
    OnHideRematchButton();
    if (stage_ == EStage::Hidden) return;  // shown with the result
    OnDisconnectUI();
}

void UIRewardScreen::OnBackButtonClick() {
    Log::Info("[UIRewardScreen] back");
    if (links.back) links.back();
    else Log::Warning("[UIRewardScreen] no way back is linked");
}

}  // namespace golf
