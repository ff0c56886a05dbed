#pragma once
// The game mode: the strategy object the round controller calls when the round is set up, reset
// and started, after every shot, at every turn end and time-out, between turns and at the end.
// TestMode serves a course scene started directly: every landing shows its surface, the AddOn
// rule scores, and after its turns the round ends.
#include "engine/core/Routine.h"
#include "game/core/GameTypes.h"
#include "game/core/ModeBase.h"
#include "game/ui/UIPopup.h"

namespace golf {

class DrawBallPath;
class GameHUD;
class GameManager;
class Golfer;

class Mode : public ModeBase {
public:
    Mode() = default;
    Mode(const Mode& o) : ModeBase(o), maxTurnCount(o.maxTurnCount) {}

    int maxTurnCount = 4;
    int MaxRoundCount() const { return maxTurnCount; }
    int CurrentTurnCount() const { return currentTurnCount; }
    void SetTurnCount(int count) { currentTurnCount = count; }
    static bool IsFieldIn(EFieldType type) { return type == EFieldType::Fairway || type == EFieldType::Fairway2; }

    virtual void Initialize(GameManager* newGameManager, GameHUD* newGameInfo);
    virtual void Reset();
    virtual void OnStartGame(std::function<void()> onStart);
    virtual void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut);
    virtual void GameEnd() {}
    virtual void DoRematch() {}
    virtual void UpdateAfterShooting() {}
    virtual void OnTimeOut(Golfer* golfer);
    virtual engine::Routine SetupNextTurn(float waitTime);
    virtual engine::Routine WaitForGameEnd(float waitTime);
    // The drawer that keeps this mode's shot paths for the end of the game; none by default.
    virtual DrawBallPath* DrawPath() const { return nullptr; }

protected:
    engine::Ref<GameManager> gameManager;
    engine::Ref<GameHUD> gameHUD;
    engine::Ref<UIPopup> distancePopup;
    engine::Ref<Golfer> currentGolfer;
    int currentTurnCount = 0;
};

class TestMode : public engine::CloneableComponent<TestMode, Mode> {
public:
    static const char* FieldTypeEffect(EFieldType type);

    void Initialize(GameManager* newGameManager, GameHUD* newGameInfo) override;
    void OnStartGame(std::function<void()> onStart) override;
    void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) override;
    void GameEnd() override;
    engine::Routine SetupNextTurn(float waitTime) override;
    void ShowFieldTypeEffect(EFieldType type);

private:
    engine::Ref<UIPopup> currentTunrPlayerPopup;
};

}  // namespace golf
