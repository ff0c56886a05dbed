/*
 * Runs the turn cycle shared by the modes and the test round built on it. Starting a game sets the
 * round ready; each turn end, whether by a resting ball or a timeout, is counted, scored through
 * the rule and shown on the HUD. The test mode then either starts a delayed routine that hands
 * over to the next turn or ends the round. Popups, HUD, rule and manager are looked up and checked
 * at each use, so scoring still works when some are absent.
 */
#include "game/rounds/Mode.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/SoundManager.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

void Mode::Initialize(GameManager* gm, GameHUD* hud) {
    currentTurnCount = 0;
    gameManager = engine::Ref<GameManager>(gm);
    gameHUD = engine::Ref<GameHUD>(hud);
    if (InterfaceManager* im = InterfaceManager::Existing()) distancePopup = engine::Ref<UIPopup>(im->GetPopup("distance"));
}

void Mode::Reset() {
    currentTurnCount = 0;
    NetworkManager* nm = NetworkManager::Instance();
    GameManager* gm = gameManager.Get();
    if (!nm || !gm) return;
    // Golfer ids are taken as 0 up to the connected player count; an id without a golfer is
    // skipped.
    for (int id = 0; id < nm->ConnectPlayerCount(); ++id)
        if (Golfer* g = gm->GetGolferByID(id)) g->ResetTurn();
}

// The callback is not called here; readiness is signalled only through the manager's state.
void Mode::OnStartGame(std::function<void()>) {
    if (GameHUD* hud = gameHUD.Get())
        if (UIWind* w = hud->WindComp()) w->SetActiveArrow(true);
    if (GameManager* gm = gameManager.Get()) gm->SetGameReady();
}

void Mode::OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool) {
    // Counted before the null check, so a turn whose golfer is gone still uses up one of the
    // round's turns.
    ++currentTurnCount;
    if (!golfer) {
        engine::Log::Warning("[Mode] a turn end without a golfer was only counted");
        return;
    }
    const bool in = IsFieldIn(fieldType);
    golfer->GetTurnInfo().IsFields.push_back(in);
    // A ball off the counted fields scores 0 whatever its distance: 152.6 on a counted field shows
    // "153 YARD" and passes 152.6 to the rule, while elsewhere it passes 0 and shows no popup.
    const float d = in ? ballDist : 0.0f;
    if (in && distancePopup) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f YARD", static_cast<double>(d));
        distancePopup->ShowAndHide(1.5f, buf, true, true);
    }
    if (rule) rule->SetBrennick(golfer->GetTurnInfo(), d);
    if (GameHUD* hud = gameHUD.Get())
        hud->OnUpdateDistanceUI(golfer->GetTurnInfo().BestDistance(), golfer->GetTurnInfo().TotalDistance());
}

// Ends a turn without a shot: control is reset and the ball hidden first, then the turn is scored
// with distance 0 and no field, so it still counts towards the round.
void Mode::OnTimeOut(Golfer* golfer) {
    if (golfer) {
        golfer->ResetControl();
        if (GolfBall* b = golfer->Ball()) b->GetGameObject()->SetActive(false);
    }
    if (InterfaceManager* im = InterfaceManager::Existing()) im->ShowAndHidePopup("timeOut", 2.0f, true, false);
    // A turn without a shot keeps its place among the paths, so each path keeps its turn's colour.
    if (DrawBallPath* drawer = DrawPath()) drawer->SavePathInfo({});
    OnTurnEnd(golfer, 0.0f, EFieldType::None, true);
}

engine::Routine Mode::SetupNextTurn(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    SoundManager::Instance()->StopSound(true, 1.0f);
    // Read after the wait, since the golfer or ball may have gone meanwhile. The trail goes off
    // before ChangeTurn, while currentGolfer is still the one who just played.
    if (Golfer* g = currentGolfer.Get())
        if (GolfBall* b = g->Ball()) b->SetDisableTrail();
    if (GameManager* gm = gameManager.Get()) gm->ChangeTurn();
}

engine::Routine Mode::WaitForGameEnd(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    SoundManager::Instance()->StopSound(true, 1.0f);
    GameManager* gm = gameManager.Get();
    // Falls back to the round's golfer when no turn end has recorded one, so the trail and camera
    // are still reset.
    if (!currentGolfer && gm) currentGolfer = engine::Ref<Golfer>(gm->CurrentGolfer());
    if (Golfer* g = currentGolfer.Get()) {
        if (GolfBall* b = g->Ball()) b->SetDisableTrail();
        if (CameraController* c = g->CameraCtrl()) c->Reset();
    }
}

// ---- TestMode -------------------------------------------------------------------------------

const char* TestMode::FieldTypeEffect(EFieldType type) {
    // Anything not listed, including None, shows the out-of-bounds effect.
    switch (type) {
        case EFieldType::Hazard: return "hazard";
        case EFieldType::Fairway:
        case EFieldType::Fairway2: return "fairway";
        case EFieldType::Rough: return "rough";
        case EFieldType::Bunker: return "bunker";
        default: return "ob";
    }
}

void TestMode::Initialize(GameManager* gm, GameHUD* hud) {
    Mode::Initialize(gm, hud);
    if (InterfaceManager* im = InterfaceManager::Existing())
        currentTunrPlayerPopup = engine::Ref<UIPopup>(im->GetPopup("turn"));
}

void TestMode::OnStartGame(std::function<void()> onStart) {
    if (InterfaceManager* im = InterfaceManager::Existing()) im->SetGroupAlpha(1.0f);
    Mode::OnStartGame(std::move(onStart));
}

void TestMode::ShowFieldTypeEffect(EFieldType type) {
    EffectBase* e = EffectManager::Instance()->Show(FieldTypeEffect(type));
    // Shown where the ball rests, so that the landing's surface is seen at the ball.
    if (e && currentGolfer && currentGolfer->Ball())
        e->GetTransform()->SetPosition(currentGolfer->Ball()->GetTransform()->Position());
}

void TestMode::OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) {
    // Set before the effect is shown, because ShowFieldTypeEffect takes its position from this
    // golfer's ball. A timeout has no landing, so it shows no surface effect.
    currentGolfer = engine::Ref<Golfer>(golfer);
    if (!isTimeOut) ShowFieldTypeEffect(fieldType);
    Mode::OnTurnEnd(golfer, ballDist, fieldType, isTimeOut);
    currentGolfer = engine::Ref<Golfer>(golfer);
    if (GameHUD* hud = gameHUD.Get()) hud->DrawBallCount(IsFieldIn(fieldType));
    // The base call has already counted this turn: with a maxTurnCount of 3, the first and second
    // turns lead to another, and the third gives 3 < 3, which ends the game.
    if (currentTurnCount < maxTurnCount) StartRoutine(SetupNextTurn(2.0f));
    else GameEnd();
}

void TestMode::GameEnd() {
    Mode::GameEnd();
    // The test round ends where it stands: no result screen, the timer stopped.
    if (GameManager* gm = gameManager.Get()) {
        gm->ChangeGameState(EGameState::End);
        gm->NotifyGameEnd();
    }
}

engine::Routine TestMode::SetupNextTurn(float waitTime) {
    // The base routine must finish first, as it waits and changes the turn. Wind and avatar are
    // then refreshed for the new turn, and ready comes last so that play opens with both up to
    // date.
    co_await Mode::SetupNextTurn(waitTime);
    GameManager* gm = gameManager.Get();
    if (!gm) co_return;
    gm->UpdateWindInfo();
    if (GameHUD* hud = gameHUD.Get())
        if (UIAvatar* a = hud->Avatar()) a->OnUpdate(EBallFlightType::None, false);
    gm->SetGameReady();
}

}  // namespace golf
