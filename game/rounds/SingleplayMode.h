#pragma once
// The single-player challenges: what every one of them shares (the rule popup before the first
// game, the game end with the drawn shot paths, the reward asked of the backend by map, the end
// screens) and the warm-up range and desert highway modes built on it.
//
// One outcome per game: every game has its own number; an answer that belongs to an earlier game
// is dropped, the first final answer (or the time-out) decides the game, and each end step runs
// at most once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/rounds/Mode.h"

namespace golf {

class BalloonControl;
class GoalArea;

// The player store's reward calls as single play uses them. A count of -1 restarts the map's
// reward timer; a count of 0 or more claims the reward for that many successful turns.
class ISingleRewards {
public:
    using CoinCallback = std::function<void(const std::string& result, int coin)>;
    using BoxCallback = std::function<void(const std::string& result, const std::vector<std::string>* items)>;
    virtual ~ISingleRewards() = default;
    virtual void GetSingleRewardCoin(const std::string& label, int count, CoinCallback cb) = 0;
    // `tee` is one of the box maps ("MovingBalloon", "CrossTheRiver", "DesertHighway").
    virtual void GetMapBox(const std::string& tee, int count, BoxCallback cb) = 0;
};
// The installed reward calls of the current engine; null when none are installed.
ISingleRewards* SingleRewards();
void InstallSingleRewards(ISingleRewards* rewards);

// The screens of a single-play game's start and end. Each returns false when the scene has no
// such screen, and the flow then goes on without it.
class ISingleScreens {
public:
    virtual ~ISingleScreens() = default;
    virtual bool ShowRule(const std::string& /*text*/, std::function<void()> /*onStart*/) { return false; }
    virtual bool ShowEndCoin(int /*coin*/, bool /*showAdvert*/) { return false; }
    virtual bool ShowRewardBox(const std::vector<std::string>& /*items*/, std::function<void()> /*onClose*/) { return false; }
    virtual bool ShowResult(const std::string& /*teeName*/) { return false; }
    // An error of the flow; true when it was shown (its confirmation then runs `onConfirm`).
    virtual bool ShowError(const std::string& /*message*/, std::function<void()> /*onConfirm*/) { return false; }
};
ISingleScreens* SingleScreens();
void InstallSingleScreens(ISingleScreens* screens);

class SingleplayMode : public engine::CloneableComponent<SingleplayMode, Mode> {
public:
    static constexpr const char* kCoinMap = "EasyWarmUp";
    static bool IsBoxMap(const std::string& tee) {
        return tee == "MovingBalloon" || tee == "CrossTheRiver" || tee == "DesertHighway";
    }
    static int SuccessCount(const std::vector<bool>& isFields);

    int maxShowAdVideoCount = 4;
    std::string ruleContext;
    int showAdVideoCount = 0;
    bool isReciveRewardComplete = false;
    std::optional<std::vector<std::string>> listRewardItem;
    float rewardCheckInterval = 0.25f;
    int rewardCheckCount = 20;

    void Reset() override;
    void OnStartGame(std::function<void()> onStart) override;
    void GameEnd() override;
    engine::Routine WaitForGameEnd(float waitTime) override;
    // The scene's path drawer: the game's shots are drawn at its end.
    DrawBallPath* DrawPath() const override;
    virtual void OnRewardComplete();
    void OnReciveRewardComplete();

    // The reward flow's steps (public for the screens and for tests).
    void ResetRewardTime();
    void OnRewardCoinComplete(const std::string& result, int coin);
    void OnRewardBoxComplete(const std::string& result, const std::vector<std::string>* items);
    void OnDrawPatchComplete();
    int GameSerial() const { return gameSerial_; }
    bool OutcomeDecided() const { return outcomeDecided_; }

protected:
    std::string TeeName() const;
    void NextTurnOrEnd();
    // The common error popup (type Error, no refuse button, no animation); without one in the
    // scene the message is logged and `onConfirm` runs.
    void ShowError(const std::string& message, std::function<void()> onConfirm);
    void ReturnToMainOnce();

private:
    void OnResetRewardTimeComplete(int serial, const std::string& result);
    void Claim(int serial);
    engine::Routine WaitForRewardComplete(int serial);

    int gameSerial_ = 0;
    bool outcomeDecided_ = false;   // a final answer, a failed reset or the time-out
    bool waiting_ = false;
    bool rewardShown_ = false, receiveDone_ = false, returned_ = false;
    bool drawDone_ = false;  // the end's path drawing is over
};

// The warm-up range: a turn succeeds when the ball rests on a fairway; a new wind every turn.
class EasyWarmUpMode : public engine::CloneableComponent<EasyWarmUpMode, SingleplayMode> {
public:
    void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) override;
    engine::Routine SetupNextTurn(float waitTime) override;
};

// The desert highway: a turn succeeds when the ball rests inside the scene's goal area.
class DesertHighwayMode : public engine::CloneableComponent<DesertHighwayMode, SingleplayMode> {
public:
    bool isSuccessTurn = false;

    void Initialize(GameManager* newGameManager, GameHUD* newGameInfo) override;
    void OnStartGame(std::function<void()> onStart) override;
    void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) override;
    engine::Routine SetupNextTurn(float waitTime) override;
    void SetSuccessTurn(bool value) { isSuccessTurn = value; }
    GoalArea* Goal() const { return goalArea.Get(); }

private:
    engine::Ref<GoalArea> goalArea;
};

// The moving balloon: a turn succeeds when the ball hits the balloon; a hit ends its turn 2.5 s
// later whatever the ball does meanwhile, and the ball's later rest does not count again.
class MovingBalloonMode : public engine::CloneableComponent<MovingBalloonMode, SingleplayMode> {
public:
    static constexpr float kHitTurnEndDelay = 2.5f;
    bool isHitBalloon = false;
    bool isAlreadyTurnEnd = false;

    void Initialize(GameManager* newGameManager, GameHUD* newGameInfo) override;
    void OnStartGame(std::function<void()> onStart) override;
    void UpdateAfterShooting() override { isAlreadyTurnEnd = false; }
    void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) override;
    engine::Routine SetupNextTurn(float waitTime) override;
    void OnHitBalloon();
    BalloonControl* Balloon() const { return balloonCtrl.Get(); }

private:
    engine::Routine WaitForTurnEnd(int turn);
    engine::Ref<BalloonControl> balloonCtrl;
};

}  // namespace golf
