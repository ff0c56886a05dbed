/*
 * Runs a match between two golfers from set-up to the result screen. A turn end shows the surface
 * effect and the pip, then either starts a pause that readies the next turn or calls GameEnd.
 * GameEnd stores both totals in outcome_, claims the result from MatchEconomy and starts the end
 * wait; WaitForRewardScreen joins that wait with the answer and fills the screen.
 * rewardGeneration_ ties an answer or a wait to its game, so Reset and a new SetReward make
 * earlier ones stale.
 */
#include "game/rounds/MultiplayMode.h"

#include "engine/core/Log.h"
#include "engine/net/NetClock.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/network/MatchEconomy.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/rounds/GameManager.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

void MultiplayMode::Initialize(GameManager* gm, GameHUD* hud) {
    Mode::Initialize(gm, hud);
    if (InterfaceManager* im = InterfaceManager::Existing()) {
        // The interface is used only if it already exists. Without it the popup and the reward
        // screen stay unset, so later uses test both.
        currentTunrPlayerPopup = engine::Ref<UIPopup>(im->GetPopup("turn"));
        if (im->GetScreenGroup() && im->GetScreenGroup()->GetUI(UIRewardScreen::kId))
            rewardScreen = engine::Ref<UIRewardScreen>(im->GetUIComponent<UIRewardScreen>(UIRewardScreen::kId));
    }
}

void MultiplayMode::Reset() {
    Mode::Reset();
    // The next wind change comes when two turns have been counted; SetupNextTurn moves the mark on
    // by two each time it is reached.
    changeTurnInfoCount = 2;
    ended_ = false;
    outcome_ = {};
    reward_.reset();
    endWaitDone_ = false;
    // Counts on instead of returning to zero, so an answer or a wait begun for the previous game
    // no longer matches and is dropped.
    ++rewardGeneration_;
}

// The win test comes first, so a drop is a Win whatever the totals: 120 against 150 with a drop
// wins. Without a drop, 150 against 150 is a Draw and 120 against 150 a Loss. The totals are
// compared exactly, without a tolerance.
MatchEconomy::EOutcome MultiplayMode::OutcomeOf(float my, float other, bool isDrop) {
    if (IsMyWin(my, other, isDrop)) return MatchEconomy::EOutcome::Win;
    return my == other && !isDrop ? MatchEconomy::EOutcome::Draw : MatchEconomy::EOutcome::Loss;
}

// Needs outcome_ filled before the call. The answer may arrive after this mode is gone or another
// game has begun, so the callback tests both the reference and the generation before it stores
// anything.
void MultiplayMode::SetReward(bool isDrop) {
    const int generation = ++rewardGeneration_;
    engine::Ref<MultiplayMode> self(this);
    const bool asked = MatchEconomy::Of().Settle(OutcomeOf(outcome_.my, outcome_.other, isDrop),
                                                 [self, generation](const MatchEconomy::Settlement& s) {
                                                     MultiplayMode* m = self.Get();
                                                     if (m && generation == m->rewardGeneration_) m->reward_ = s;
                                                 });
    // With no claim under way there is no answer to wait for, so reward_ is filled at once and the
    // screen waits only for the end wait. For a player who is leaving, neither a result nor a
    // screen is prepared.
    if (!asked && !MatchEconomy::Of().IsLeaving()) {
        // A game without stakes (no signed-in player, or the link to the relay lost): the result
        // stands on the old scores.
        MatchEconomy::Settlement s;
        s.outcome = OutcomeOf(outcome_.my, outcome_.other, isDrop);
        NetworkManager* nm = NetworkManager::Instance();
        Player* own = nm ? nm->GetOwnerPlayer() : nullptr;
        Player* other = nm ? nm->GetOtherPlayer() : nullptr;
        s.score = own ? own->Info().score : 0;
        s.otherScore = other ? other->Info().score : 0;
        reward_ = s;
    }
    if (!MatchEconomy::Of().IsLeaving()) StartRoutine(WaitForRewardScreen(generation));
}

void MultiplayMode::OnStartGame(std::function<void()> onStart) {
    // Undoes the end of the previous game, where WaitForRewardScreen set the group's alpha to 0
    // and switched the reward screen on.
    if (InterfaceManager* im = InterfaceManager::Existing()) im->SetGroupAlpha(1.0f);
    if (UIRewardScreen* s = rewardScreen.Get()) s->GetGameObject()->SetActive(false);
    ShowTurnPlayerName();
    Mode::OnStartGame(std::move(onStart));
}

void MultiplayMode::ShowTurnPlayerName() {
    GameManager* gm = gameManager.Get();
    Player* p = gm ? gm->GetCurrentPlayer() : nullptr;
    if (!p || !currentTunrPlayerPopup) return;
    const std::string text = TurnText(p->Info().name);
    engine::Log::Info("[MultiplayMode] turn banner: " + text);
    currentTunrPlayerPopup->ShowAndHide(playerNamePopupDuration, text, true, true);
}

// currentGolfer must be set before the call, as the effect is moved to that golfer's ball. Without
// a golfer or a ball it stays where Show put it.
void MultiplayMode::ShowFieldTypeEffect(EFieldType type) {
    EffectBase* e = EffectManager::Instance()->Show(TestMode::FieldTypeEffect(type));
    if (e && currentGolfer && currentGolfer->Ball())
        e->GetTransform()->SetPosition(currentGolfer->Ball()->GetTransform()->Position());
}

void MultiplayMode::OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) {
    currentGolfer = engine::Ref<Golfer>(golfer);
    if (!isTimeOut) ShowFieldTypeEffect(fieldType);
    Mode::OnTurnEnd(golfer, ballDist, fieldType, false);
    currentGolfer = engine::Ref<Golfer>(golfer);
    const bool inField = IsFieldIn(fieldType);
    // Comes after the base turn end because the pip is read from the last entry of IsFields, which
    // has to be this turn's.
    if (GameHUD* hud = gameHUD.Get(); hud && golfer) DrawTurnEndPip(*hud, golfer->GetTurnInfo().IsFields);
    if (GameManager* gm = gameManager.Get()) gm->SetBallCountStatus(inField);
    // With a maximum of 4, a count of 1, 2 or 3 starts the next turn and 4 ends the game.
    if (currentTurnCount < maxTurnCount) StartRoutine(SetupNextTurn(waitNextTurnTime));
    else GameEnd();
}

// Results true, false, true draw pip 2 from the last true. An empty list has no last entry to
// read.
void MultiplayMode::DrawTurnEndPip(GameHUD& hud, const std::vector<bool>& isFields) {
    if (isFields.empty()) return;
    hud.DrawBallCount(isFields.back(), static_cast<int>(isFields.size()) - 1, false);
}

void MultiplayMode::DrawTurnStartPips(GameHUD& hud, const std::vector<bool>& isFields) {
    hud.DrawBallCount(isFields, true);
}

engine::Routine MultiplayMode::SetupNextTurn(float waitTime) {
    // With the mark at 2, count 1 passes by, count 2 moves it to 4 and count 3 passes by, so a
    // game of four turns changes its wind once. The mark moves on both machines, though only the
    // server draws the wind.
    if (currentTurnCount >= changeTurnInfoCount) {
        changeTurnInfoCount += 2;
        // The host draws the new wind as the pause begins, so that it has reached the other
        // machine as replicated state before the next turn starts there.
        if (GameManager* gm = gameManager.Get(); gm && gm->ServerActive()) gm->UpdateWindInfo();
    }
    co_await Mode::SetupNextTurn(waitTime);
    GameManager* gm = gameManager.Get();
    // GameEnd can run during the pause, so ended_ is tested after it; readying a turn now would
    // follow the End state.
    if (!gm || ended_) co_return;
    if (GameHUD* hud = gameHUD.Get()) {
        if (UIAvatar* a = hud->Avatar()) a->OnUpdate(EBallFlightType::None, false);
        if (Golfer* next = gm->CurrentGolfer()) DrawTurnStartPips(*hud, next->GetTurnInfo().IsFields);
    }
    ShowTurnPlayerName();
    gm->SetGameReady();
}

// Takes effect once per game. ended_ is set before the other steps, so a second call, such as a
// drop after the last turn, claims no second result. Reset opens it again.
void MultiplayMode::GameEnd() {
    GameManager* gm = gameManager.Get();
    if (!gm || ended_) return;
    ended_ = true;
    gm->ChangeGameState(EGameState::End);
    const bool drop = gm->IsDropGame();
    if (drop && currentTunrPlayerPopup) {
        // A banner still on screen only gets the new text; otherwise the popup is opened for three
        // seconds.
        if (currentTunrPlayerPopup->IsDisplayed()) currentTunrPlayerPopup->SetMessage("Your opponent has disconnected");
        else currentTunrPlayerPopup->ShowAndHide(3.0f, "Your opponent has disconnected", true, true);
    }
    Golfer* own = gm->GetOwnerGolfer();
    Golfer* other = gm->GetOtherGolfer();
    // A missing golfer counts as a total of 0. The totals must be stored before SetReward, which
    // reads them from outcome_.
    outcome_.my = own ? own->GetTurnInfo().TotalDistance() : 0.0f;
    outcome_.other = other ? other->GetTurnInfo().TotalDistance() : 0.0f;
    outcome_.isDrop = drop;
    outcome_.isMyWin = IsMyWin(outcome_.my, outcome_.other, drop);
    SetReward(drop);
    StartRoutine(WaitForGameEnd(1.5f));
    if (gm->ServerActive())
        if (NetworkManager* nm = NetworkManager::Instance())
            for (Player* p : nm->GetAllConnectedPlayers()) p->CallCmdClearReady();
    gm->NotifyGameEnd();
}

engine::Routine MultiplayMode::WaitForGameEnd(float waitTime) {
    co_await Mode::WaitForGameEnd(waitTime);
    if (GameHUD* hud = gameHUD.Get())
        if (UIAvatar* a = hud->Avatar()) a->SetCurrentAvatar(true);
    // One of the two conditions WaitForRewardScreen waits for; an answer that comes earlier is
    // held until this is set.
    endWaitDone_ = true;
}

engine::Routine MultiplayMode::WaitForRewardScreen(int generation) {
    // The backend's answer may be lost: after the time-out the screen shows the old scores, and
    // its back button still leads home.
    const double until = engine::NetWallTime() + rewardReplyTimeout;
    // Checks once a frame. A changed generation leaves the loop at once; otherwise the end wait
    // must be over and either the answer be there or the time-out have passed, 15 seconds by
    // default.
    while (generation == rewardGeneration_ && !(endWaitDone_ && (reward_ || engine::NetWallTime() >= until)))
        co_await engine::NextFrame{};
    // The game may have been reset, or the player begun to leave, during the wait. Neither case
    // may show a screen or change the scores.
    if (generation != rewardGeneration_ || MatchEconomy::Of().IsLeaving()) co_return;
    NetworkManager* nm = NetworkManager::Instance();
    Player* own = nm ? nm->GetOwnerPlayer() : nullptr;
    Player* other = nm ? nm->GetOtherPlayer() : nullptr;
    if (!reward_) {
        engine::Log::Warning("[MultiplayMode] the backend gave no result in time: the result shows the old scores");
        MatchEconomy::Settlement s;
        s.outcome = OutcomeOf(outcome_.my, outcome_.other, outcome_.isDrop);
        s.score = own ? own->Info().score : 0;
        s.otherScore = other ? other->Info().score : 0;
        reward_ = s;
    }
    if (GameHUD* hud = gameHUD.Get())
        if (UIWind* w = hud->WindComp()) w->SetActiveArrow(false);
    UIRewardScreen* screen = rewardScreen.Get();
    // Without a screen the routine stops before the group is faded out and before the players'
    // scores are changed.
    if (!screen) co_return;
    if (InterfaceManager* im = InterfaceManager::Existing()) im->SetGroupAlpha(0.0f);
    screen->GetGameObject()->SetActive(true);
    screen->OnUpdateScreen(reward_->score, reward_->otherScore, outcome_.isDrop);
    // A decided game's scores are the profiles' scores of the next game.
    if (screen->Decided()) {
        if (own) own->Info().score = reward_->score;
        if (other) other->Info().score = reward_->otherScore;
    }
}

void MultiplayMode::DoRematch() {
    GameManager* gm = gameManager.Get();
    // Only the server starts the rematch; on another machine the call does nothing.
    if (gm && gm->ServerActive()) gm->CallRpcStartRematch();
}

}  // namespace golf
