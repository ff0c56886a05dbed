/*
 * Runs the one-player modes and the reward at the end of their game. A mode's turn end records
 * success or failure and calls NextTurnOrEnd, which starts the next turn or ends the game. At the
 * end two paths run side by side: the reward is reset and then claimed, while the shot paths are
 * drawn. Once both are done, OnRewardComplete shows the reward and leads on to the result or the
 * main scene. Flags keep a step from happening twice in a game, and gameSerial_ tells answers of
 * an earlier game apart.
 */
#include "game/rounds/SingleplayMode.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/SoundManager.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/Balloon.h"
#include "game/rounds/GoalArea.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace golf {

using engine::Log;

namespace {
// Keeps the installed interfaces with the engine, so its modes share them. They are plain pointers
// that are not deleted here; an object must be taken out by installing null before it goes away.
class SingleSlots : public engine::System {
public:
    ISingleRewards* rewards = nullptr;
    ISingleScreens* screens = nullptr;
};
// Null without a running engine: the getters then return null and an install does nothing.
SingleSlots* Slots() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->GetOrAddSystem<SingleSlots>() : nullptr;
}
}  // namespace

ISingleRewards* SingleRewards() {
    SingleSlots* s = Slots();
    return s ? s->rewards : nullptr;
}
void InstallSingleRewards(ISingleRewards* rewards) {
    if (SingleSlots* s = Slots()) s->rewards = rewards;
}
ISingleScreens* SingleScreens() {
    SingleSlots* s = Slots();
    return s ? s->screens : nullptr;
}
void InstallSingleScreens(ISingleScreens* screens) {
    if (SingleSlots* s = Slots()) s->screens = screens;
}

int SingleplayMode::SuccessCount(const std::vector<bool>& isFields) {
    int n = 0;
    for (bool b : isFields) n += b ? 1 : 0;
    return n;
}

// The name is empty without a network manager, and ResetRewardTime treats an empty name as a tee
// without a reward.
std::string SingleplayMode::TeeName() const {
    NetworkManager* nm = NetworkManager::Instance();
    return nm ? nm->MatchTeeName() : std::string();
}

// Searches the scene at each call and may find nothing, so Reset and WaitForGameEnd test the
// result.
DrawBallPath* SingleplayMode::DrawPath() const { return engine::FindObjectOfType<DrawBallPath>(); }

void SingleplayMode::Reset() {
    Mode::Reset();
    // A new game draws only its own shots.
    if (DrawBallPath* drawer = DrawPath()) drawer->Reset();
    if (InterfaceManager* im = InterfaceManager::Existing()) im->SetGroupAlpha(1.0f);
    isReciveRewardComplete = false;
    if (listRewardItem) listRewardItem->clear();
    // Changes together with the flags below: under the old serial, a late answer of the last game
    // would be taken for the new one's. showAdVideoCount is left alone because it counts starts
    // across games.
    ++gameSerial_;
    outcomeDecided_ = waiting_ = rewardShown_ = receiveDone_ = returned_ = drawDone_ = false;
}

// The rule text is shown at the first start only, and the screen is handed the step that readies
// the game. If there is no text, or no screen that accepts it, the game is readied at once, so the
// start does not hang.
void SingleplayMode::OnStartGame(std::function<void()>) {
    const bool first = showAdVideoCount <= 0;
    ++showAdVideoCount;
    engine::Ref<GameManager> gm = gameManager;
    auto ready = [gm] {
        if (GameManager* g = gm.Get()) g->SetGameReady();
    };
    ISingleScreens* screens = SingleScreens();
    if (first && !ruleContext.empty() && screens && screens->ShowRule(ruleContext, ready)) return;
    ready();
}

// The turn must be counted before this call: with a maximum of 4, a count of 3 starts another turn
// and 4 ends the game.
void SingleplayMode::NextTurnOrEnd() {
    if (currentTurnCount < maxTurnCount) StartRoutine(SetupNextTurn(1.5f));
    else GameEnd();
}

void SingleplayMode::GameEnd() {
    GameManager* gm = gameManager.Get();
    if (gm) gm->ChangeGameState(EGameState::End);
    // Asked for before the end wait and the drawing, so that the answer can arrive while they run.
    ResetRewardTime();
    StartRoutine(WaitForGameEnd(1.5f));
    if (gm) gm->NotifyGameEnd();
}

engine::Routine SingleplayMode::WaitForGameEnd(float waitTime) {
    co_await Mode::WaitForGameEnd(waitTime);
    const int serial = gameSerial_;
    DrawBallPath* drawer = DrawPath();
    Golfer* g = currentGolfer.Get();
    // Without a drawer or a golfer there is nothing to draw, and the step after the drawing is
    // called directly; otherwise the reward would not be shown.
    if (drawer && g) {
        engine::Ref<SingleplayMode> self(this);
        drawer->Draw(g->GetTurnInfo().IsFields, [self, serial] {
            if (SingleplayMode* m = self.Get(); m && m->gameSerial_ == serial) m->OnDrawPatchComplete();
        });
    } else {
        OnDrawPatchComplete();
    }
}

// Tries the installed screens, then the popup. With neither, onConfirm runs at once, so a game
// waiting for the confirmation still goes on.
void SingleplayMode::ShowError(const std::string& message, std::function<void()> onConfirm) {
    ErrorPopup* popup = nullptr;
    if (InterfaceManager* im = InterfaceManager::Existing()) popup = im->GetPopupComponent<ErrorPopup>();
    Log::Warning("[SingleplayMode] " + message);
    // onConfirm is not moved here, because the popup below needs it when the screens decline.
    if (ISingleScreens* screens = SingleScreens(); screens && screens->ShowError(message, onConfirm)) return;
    if (popup) popup->Show(EPopupType::Error, message, std::move(onConfirm), false, nullptr, false);
    else if (onConfirm) onConfirm();
}

void SingleplayMode::ReturnToMainOnce() {
    // Error popups and the end of the reward can both lead here; only the first one in a game
    // returns to the main scene.
    if (returned_) return;
    returned_ = true;
    // From the next frame: the return ends the network game, whose objects may own the routine
    // (the path drawing, a wait) this step runs in.
    engine::Ref<GameManager> gm = gameManager;
    engine::MainThreadQueue::Post([gm] {
        if (GameManager* g = gm.Get()) g->ReturnToMainScene();
    });
}

// First of the two reward calls: -1 in place of a count asks for the reset, and Claim sends the
// real count once that is answered with ok. The early returns leave the outcome undecided, so
// WaitForRewardComplete later reports the failure.
void SingleplayMode::ResetRewardTime() {
    const std::string tee = TeeName();
    ISingleRewards* rewards = SingleRewards();
    if (tee.empty() || (tee != kCoinMap && !IsBoxMap(tee))) {
        Log::Warning("[SingleplayMode] the tee '" + tee + "' has no reward");
        return;
    }
    if (!rewards) {
        Log::Warning("[SingleplayMode] no player store: no reward is asked for");
        return;
    }
    engine::Ref<SingleplayMode> self(this);
    const int serial = gameSerial_;
    if (tee == kCoinMap)
        rewards->GetSingleRewardCoin(kCoinMap, -1, [self, serial](const std::string& result, int) {
            if (SingleplayMode* m = self.Get()) m->OnResetRewardTimeComplete(serial, result);
        });
    else
        rewards->GetMapBox(tee, -1, [self, serial](const std::string& result, const std::vector<std::string>*) {
            if (SingleplayMode* m = self.Get()) m->OnResetRewardTimeComplete(serial, result);
        });
}

void SingleplayMode::OnResetRewardTimeComplete(int serial, const std::string& result) {
    // The outcome may also have been decided by the time limit in WaitForRewardComplete; claiming
    // after that would follow a failure the player has already been shown.
    if (serial != gameSerial_ || outcomeDecided_) {
        Log::Info("[SingleplayMode] a reward answer of an earlier game was dropped");
        return;
    }
    if (result != "ok") {
        // The claim would be refused without its reset: the game ends here.
        outcomeDecided_ = true;
        ShowError("Reward Failed", [this] { ReturnToMainOnce(); });
        return;
    }
    Claim(serial);
}

// Second reward call, made only after the reset succeeded. The success count is taken from the
// golfer's recorded turns: true, true, false, true claims 3, and without a golfer the claim is 0.
void SingleplayMode::Claim(int serial) {
    const std::string tee = TeeName();
    ISingleRewards* rewards = SingleRewards();
    if (!rewards) return;
    Golfer* g = currentGolfer.Get();
    if (!g && gameManager) g = gameManager->CurrentGolfer();
    const int count = g ? SuccessCount(g->GetTurnInfo().IsFields) : 0;
    engine::Ref<SingleplayMode> self(this);
    if (tee == kCoinMap)
        rewards->GetSingleRewardCoin(kCoinMap, count, [self, serial](const std::string& result, int coin) {
            SingleplayMode* m = self.Get();
            if (!m) return;
            if (serial != m->gameSerial_) {
                Log::Info("[SingleplayMode] a reward answer of an earlier game was dropped");
                return;
            }
            m->OnRewardCoinComplete(result, coin);
        });
    else
        rewards->GetMapBox(tee, count, [self, serial](const std::string& result, const std::vector<std::string>* items) {
            SingleplayMode* m = self.Get();
            if (!m) return;
            if (serial != m->gameSerial_) {
                Log::Info("[SingleplayMode] a reward answer of an earlier game was dropped");
                return;
            }
            m->OnRewardBoxComplete(result, items);
        });
}

// The first outcome stands: an answer that comes after the time limit was reported changes
// nothing.
void SingleplayMode::OnRewardCoinComplete(const std::string& result, int coin) {
    if (outcomeDecided_) return;
    outcomeDecided_ = true;
    if (result == "ok") {
        isReciveRewardComplete = true;
        if (!listRewardItem) listRewardItem.emplace();
        // The amount is kept as text in the list that also serves box items; OnRewardComplete
        // turns it back into a number.
        listRewardItem->push_back(std::to_string(coin));
        // Shows the reward here only if no other step will. While the paths are being drawn,
        // OnDrawPatchComplete does it, and while waiting_ is set, the polling routine does.
        if (!waiting_ && rewardShown_ == false && drawDone_) OnRewardComplete();
    } else if (result == "errortime") {
        ShowError("Your abnormal game play. Return to main scene", [this] { ReturnToMainOnce(); });
    } else {
        // A failed coin claim still goes to the end popup, with 0 coins because the list is empty.
        ShowError("Sorry...\n Reward Failed", [this] { OnRewardComplete(); });
    }
}

// Follows the coin answer's flow, except that a failure goes past the reward box straight to the
// result.
void SingleplayMode::OnRewardBoxComplete(const std::string& result, const std::vector<std::string>* items) {
    if (outcomeDecided_) return;
    outcomeDecided_ = true;
    if (result == "ok") {
        isReciveRewardComplete = true;
        // Without a list of items the one cleared by Reset stays empty, and OnRewardComplete then
        // opens no box.
        if (items) listRewardItem = *items;
        if (!waiting_ && rewardShown_ == false && drawDone_) OnRewardComplete();
    } else if (result == "errortime") {
        ShowError("Your abnormal game play. Return to main scene", [this] { ReturnToMainOnce(); });
    } else {
        ShowError("Sorry...\n Reward Failed", [this] { OnReciveRewardComplete(); });
    }
}

// Here the drawing meets the reward: a reward already received is shown now, a pending one is
// polled for.
void SingleplayMode::OnDrawPatchComplete() {
    drawDone_ = true;
    if (isReciveRewardComplete) {
        OnRewardComplete();
        return;
    }
    // A failed answer has its popup; only a missing answer is waited for.
    if (outcomeDecided_ || waiting_) return;
    // Set before the routine starts, so that a second call does not start another one.
    waiting_ = true;
    StartRoutine(WaitForRewardComplete(gameSerial_));
}

engine::Routine SingleplayMode::WaitForRewardComplete(int serial) {
    for (int i = 0; i < rewardCheckCount; ++i) {
        co_await engine::WaitForSeconds(rewardCheckInterval);
        // Leaves waiting_ untouched, since the flag belongs to the new game by now.
        if (serial != gameSerial_) co_return;
        if (isReciveRewardComplete) {
            waiting_ = false;
            OnRewardComplete();
            co_return;
        }
        if (outcomeDecided_) {
            waiting_ = false;
            co_return;
        }
    }
    waiting_ = false;
    // Decided before the popup opens, so that an answer arriving later is ignored.
    outcomeDecided_ = true;
    ShowError("Sorry...\n Reward Failed", [this] { OnReciveRewardComplete(); });
}

void SingleplayMode::OnRewardComplete() {
    // The drawing, the polling, an answer and a confirmed error can all lead here; the first one
    // shows the reward.
    if (rewardShown_) return;
    rewardShown_ = true;
    // Hides the game's interface behind the end screens; Reset brings it back.
    if (InterfaceManager* im = InterfaceManager::Existing()) im->SetGroupAlpha(0.0f);
    if (GameHUD* hud = gameHUD.Get())
        if (UIWind* w = hud->WindComp()) w->SetActiveArrow(false);
    ISingleScreens* screens = SingleScreens();
    if (TeeName() == kCoinMap) {
        int coin = 0;
        if (listRewardItem && !listRewardItem->empty()) {
            try {
                // Text that is no number, or one too large for an int, throws and is shown as 0
                // coins.
                coin = std::stoi(listRewardItem->front());
            } catch (...) {
                coin = 0;
            }
        }
        // Once the popup accepts, leading on is left to it. Without one, the code below goes on to
        // the result itself.
        if (screens && screens->ShowEndCoin(coin, showAdVideoCount < maxShowAdVideoCount)) return;
        Log::Info("[SingleplayMode] no end popup in this scene");
        OnReciveRewardComplete();
        return;
    }
    engine::Ref<SingleplayMode> self(this);
    // The box screen calls back when it is done. An empty list, a missing screen or a refusal goes
    // on at once instead.
    if (listRewardItem && !listRewardItem->empty() && screens &&
        screens->ShowRewardBox(*listRewardItem, [self] {
            if (SingleplayMode* m = self.Get()) m->OnReciveRewardComplete();
        }))
        return;
    if (listRewardItem && !listRewardItem->empty()) Log::Info("[SingleplayMode] no reward box screen; the items were granted");
    OnReciveRewardComplete();
}

void SingleplayMode::OnReciveRewardComplete() {
    if (receiveDone_) return;
    receiveDone_ = true;
    ISingleScreens* screens = SingleScreens();
    // With a limit of 3, the first and second start may end in the result screen and the third
    // returns to the main scene, as does a game without a result screen.
    if (showAdVideoCount < maxShowAdVideoCount && screens && screens->ShowResult(TeeName())) return;
    ReturnToMainOnce();
}

// ---- EasyWarmUpMode -------------------------------------------------------------------------

void EasyWarmUpMode::OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) {
    Mode::OnTurnEnd(golfer, ballDist, fieldType, isTimeOut);
    currentGolfer = engine::Ref<Golfer>(golfer);
    // A turn that ran out of time is a miss wherever the ball lies. It shows no effect, but its
    // pip is still drawn.
    const bool success = !isTimeOut && IsFieldIn(fieldType);
    if (!isTimeOut) EffectManager::Instance()->Show(success ? "success" : "fail");
    if (GameHUD* hud = gameHUD.Get()) hud->DrawBallCount(success);
    NextTurnOrEnd();
}

engine::Routine EasyWarmUpMode::SetupNextTurn(float waitTime) {
    co_await Mode::SetupNextTurn(waitTime);
    GameManager* gm = gameManager.Get();
    if (!gm) co_return;
    // Each further turn gets its own wind, drawn before the turn is readied.
    gm->UpdateWindInfo();
    if (GameHUD* hud = gameHUD.Get())
        if (UIAvatar* a = hud->Avatar()) a->OnUpdate(EBallFlightType::None, false);
    gm->SetGameReady();
}

// ---- DesertHighwayMode ----------------------------------------------------------------------

void DesertHighwayMode::Initialize(GameManager* gm, GameHUD* hud) {
    SingleplayMode::Initialize(gm, hud);
    goalArea = engine::Ref<GoalArea>(engine::FindObjectOfType<GoalArea>());
    if (GoalArea* goal = goalArea.Get()) {
        engine::Ref<DesertHighwayMode> self(this);
        // The goal area reports into isSuccessTurn, which OnTurnEnd reads. The callback tests its
        // reference because the goal may call after this mode is gone.
        goal->Setup([self](bool value) {
            if (DesertHighwayMode* m = self.Get()) m->SetSuccessTurn(value);
        });
        return;
    }
    // Without a goal area no turn could succeed, so the game reports the failure and returns to
    // the main scene.
    ShowError("Initialize Failed...", [this] { ReturnToMainOnce(); });
}

void DesertHighwayMode::OnStartGame(std::function<void()> onStart) {
    isSuccessTurn = false;
    SingleplayMode::OnStartGame(std::move(onStart));
    if (GoalArea* goal = goalArea.Get()) goal->ResetEffect();
}

// Counts and records the turn itself instead of calling Mode::OnTurnEnd, because success comes
// from the goal area and not from the surface.
void DesertHighwayMode::OnTurnEnd(Golfer* golfer, float ballDist, EFieldType, bool isTimeOut) {
    currentGolfer = engine::Ref<Golfer>(golfer);
    ++currentTurnCount;
    const bool success = isSuccessTurn && !isTimeOut;
    if (!isTimeOut) {
        if (success) {
            EffectManager::Instance()->Show("success");
        } else {
            SoundManager::Instance()->PlaySound("OBCrowd");
            EffectManager::Instance()->Show("fail");
        }
    }
    if (golfer) {
        golfer->GetTurnInfo().IsFields.push_back(success);
        // Must come before the display update, which reads the best and total distances this
        // writes.
        if (rule) rule->SetBrennick(golfer->GetTurnInfo(), ballDist);
        if (GameHUD* hud = gameHUD.Get())
            hud->OnUpdateDistanceUI(golfer->GetTurnInfo().BestDistance(), golfer->GetTurnInfo().TotalDistance());
    } else {
        Log::Warning("[DesertHighwayMode] a turn end without a golfer was only counted");
    }
    if (GameHUD* hud = gameHUD.Get()) hud->DrawBallCount(success);
    NextTurnOrEnd();
}

engine::Routine DesertHighwayMode::SetupNextTurn(float waitTime) {
    co_await Mode::SetupNextTurn(waitTime);
    // Cleared before the turn is readied; a success left from the last shot would count for the
    // next one as well.
    isSuccessTurn = false;
    if (GoalArea* goal = goalArea.Get()) goal->ResetEffect();
    if (GameManager* gm = gameManager.Get()) gm->SetGameReady();
}

// ---- MovingBalloonMode ----------------------------------------------------------------------

void MovingBalloonMode::Initialize(GameManager* gm, GameHUD* hud) {
    SingleplayMode::Initialize(gm, hud);
    engine::GameObject* go = engine::GameObject::FindWithTag("Balloon");
    // If the tag lookup finds nothing, all objects are searched and the last tagged one with a
    // BalloonControl is taken.
    if (!go)
        for (engine::GameObject* each : engine::Engine::Current()->AllObjects())
            if (each->Tag() == "Balloon" && each->GetComponent<BalloonControl>()) go = each;
    balloonCtrl = engine::Ref<BalloonControl>(go ? go->GetComponent<BalloonControl>() : nullptr);
    if (BalloonControl* b = balloonCtrl.Get()) {
        engine::Ref<MovingBalloonMode> self(this);
        b->Setup([self] {
            if (MovingBalloonMode* m = self.Get()) m->OnHitBalloon();
        });
        return;
    }
    ShowError("Initialize Failed...", [this] { ReturnToMainOnce(); });
}

void MovingBalloonMode::OnStartGame(std::function<void()> onStart) {
    SingleplayMode::OnStartGame(std::move(onStart));
    isHitBalloon = false;
    isAlreadyTurnEnd = false;
    // Only a hidden balloon is switched on and given a path update; one already shown carries on
    // as it is.
    if (BalloonControl* b = balloonCtrl.Get(); b && !b->GetGameObject()->ActiveSelf()) {
        b->GetGameObject()->SetActive(true);
        b->OnUpdatePath();
    }
}

void MovingBalloonMode::OnHitBalloon() {
    if (isAlreadyTurnEnd) return;
    isHitBalloon = true;
    // The current count goes along so that the delayed end can tell whether its turn is still
    // running.
    StartRoutine(WaitForTurnEnd(currentTurnCount));
}

// Ends the turn some time after the hit. If the hit came at count 1 and the time ran out during
// the delay, the count is 2 by now and the routine stops; otherwise one turn would be counted
// twice.
engine::Routine MovingBalloonMode::WaitForTurnEnd(int turn) {
    EffectManager::Instance()->Show("success");
    co_await engine::WaitForSeconds(kHitTurnEndDelay);
    // The turn may have ended meanwhile (its time ran out): the delayed end belongs to it only.
    if (turn != currentTurnCount || isAlreadyTurnEnd) co_return;
    GameManager* gm = gameManager.Get();
    Golfer* golfer = gm ? gm->CurrentGolfer() : currentGolfer.Get();
    OnTurnEnd(golfer, 0.0f, EFieldType::Fairway, false);
    // The mode ended this turn itself, so the manager is told afterwards. This mode's OnTurnEnd
    // reads neither the distance nor the surface passed here.
    if (gm) gm->NotifyTurnEndedByMode(golfer, 0.0f, EFieldType::Fairway);
}

void MovingBalloonMode::OnTurnEnd(Golfer* golfer, float, EFieldType, bool isTimeOut) {
    if (isAlreadyTurnEnd && !isTimeOut) return;
    isAlreadyTurnEnd = true;
    currentGolfer = engine::Ref<Golfer>(golfer);
    ++currentTurnCount;
    // A hit does not count if the turn ran out of time before its delayed end.
    const bool hit = isHitBalloon && !isTimeOut;
    if (!isTimeOut && !hit) EffectManager::Instance()->Show("fail");
    if (golfer) golfer->GetTurnInfo().IsFields.push_back(hit);
    else Log::Warning("[MovingBalloonMode] a turn end without a golfer was only counted");
    if (GameHUD* hud = gameHUD.Get()) hud->DrawBallCount(hit);
    NextTurnOrEnd();
}

engine::Routine MovingBalloonMode::SetupNextTurn(float waitTime) {
    co_await Mode::SetupNextTurn(waitTime);
    // Only a hit balloon is switched on again with a new path update. UpdateTurn below runs after
    // hits and misses alike, before the turn is readied.
    if (isHitBalloon) {
        isHitBalloon = false;
        if (BalloonControl* b = balloonCtrl.Get()) {
            b->GetGameObject()->SetActive(true);
            b->OnUpdatePath();
        }
    }
    if (GameHUD* hud = gameHUD.Get())
        if (UIAvatar* a = hud->Avatar()) a->OnUpdate(EBallFlightType::None, false);
    if (BalloonControl* b = balloonCtrl.Get()) b->UpdateTurn();
    if (GameManager* gm = gameManager.Get()) gm->SetGameReady();
}

}  // namespace golf
