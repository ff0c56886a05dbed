#pragma once
// The round controller of a course scene: a networked object whose state machine the host walks
// (enter, start-up, loading, ready, shooting or times-up, end), with the turns, the turn timer,
// the wind, the mode and its rule, and the round's resync dictionary.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/core/GameTypes.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/RoundServices.h"
#include "game/network/SeatLinks.h"
#include "game/rounds/SyncText.h"

namespace golf {

class GameHUD;
class Golfer;
class GolfBall;
class Mode;
class Player;
class ScreenGroup;
class UIBallList;

class GameManager : public engine::NetworkBehaviour, public IGolferRound, public ISeatRound {
public:
    static void RegisterClass();
    const char* NetClassName() const override { return "GameManager"; }
    static GameManager* Instance() { return FindCached<GameManager>(); }

    GameManager();
    ~GameManager() override;

    // scene values
    engine::Ref<engine::GameObject> controllerCanvasObj;
    engine::Ref<ScreenGroup> screenGroupComp;
    engine::Ref<GameHUD> gameHUD;

    // What happened in the round, for tools that report it (the bot) and for tests.
    struct Observers {
        std::function<void()> onTurnReady;                                  // a turn may be played
        std::function<void(Golfer*, float, EFieldType, bool)> onTurnEnd;    // after the mode scored it
        std::function<void(EBallFlightType, bool)> onShot;                  // a shot was launched
        std::function<void(int)> onCameraState;
        std::function<void()> onGameEnd;
    } observers;

    // ---- IGolferRound / ISeatRound ----
    EGameState GameState() const override { return gameState_; }
    float CurrentTimer() const override { return timer_; }
    engine::Vector3 WindVector() const override { return windVector_; }
    void SetDicSyncData(const std::string& key, const std::string& value) override;
    void AddGolfer(Golfer* golfer) override;
    bool IsCurrentGolfer(const Golfer* golfer) const override;
    bool IsCurrentBall(const GolfBall* ball) const override { return ball && CurrentBall() == ball; }
    bool BindPlayer(Golfer* golfer, int playerId) override;
    GolfBall* CreateBallForOwner() override;
    engine::GameObject* ControllerCanvas() const override { return controllerCanvasObj.Get(); }
    engine::Transform* RespawnTr() const override { return respawnTr_.Get(); }
    bool IsTestPlay() const override;
    void OnCameraState(int state) override;
    void OnTimeOut() override;
    EGameState SeatRoundState() const override { return gameState_; }
    void DropOtherPlayer() override { OnDropOtherPlayer(); }
    bool CurrentBallLanded() const override;
    void UploadRoundData(std::function<void()> stored) override { UpdateBackendSyncData(std::move(stored)); }
    void ApplyRoundData(const std::map<std::string, std::string>& data) override;
    void ReturnHome() override { ReturnToMainScene(); }

    // The index the start-up's client call carries for seats with these profile scores: the seat
    // after it plays first (the strictly highest score, the first seat on a tie). -1 with none.
    static int StartUpIndex(const std::vector<int>& scores);
    // The golfer after `current` of `count` (0 when there are none).
    static int NextGolferIndex(int current, int count) { return count > 0 ? ((current + 1) % count + count) % count : 0; }

    // ---- round operations ----
    void ChangeGameState(EGameState state);
    void SetGameReady() { ChangeGameState(EGameState::Ready); }
    void ChangeTurn();
    void SetupNextTurn(const engine::Vector3& ballPosition, EFieldType fieldType);
    void UpdateAfterShooting(EBallFlightType flightType, bool isPerfect);
    void UpdateWindInfo();
    void OnSingleplayRestart();
    void ReturnToMainScene();
    void OnDropOtherPlayer();
    void SetEnableControl(bool value);
    void SetDisableBall();
    // The mode ended the game.
    void NotifyGameEnd();
    // The mode ended the current turn itself (a hit target): the shot's later rest no longer ends it.
    void NotifyTurnEndedByMode(Golfer* golfer, float ballDistance, EFieldType fieldType);

    Golfer* GetGolferByID(int id) const;
    Player* GetCurrentPlayer() const;
    Golfer* GetOwnerGolfer() const;
    Golfer* GetOtherGolfer() const;
    const std::vector<engine::Ref<Golfer>>& Golfers() const { return golferList_; }
    GameHUD* HUD() const { return gameHUD.Get(); }
    Golfer* CurrentGolfer() const { return currentGolfer_.Get(); }
    GolfBall* CurrentBall() const;
    bool IsMyTurn() const;
    int RoundCount() const { return roundCount_; }
    Mode* GameMode() const { return gameMode_.Get(); }
    bool IsDropGame() const { return isDropGame_; }
    int CurrentGolferIndex() const { return currentGolferIndex_; }

    // ---- resync dictionary ----
    const sync::Dictionary& SyncData() const { return dicSyncData_; }
    void SetBallCountStatus(bool isSuccess);
    void SetDistanceRecorde(bool isMe, const std::string& bestDist, const std::string& totalDist);
    // Applies a dictionary of the other machine; a missing or unreadable key leaves its value
    // unchanged with a log line.
    void SetSyncData(const sync::Dictionary& newDic);
    // Fills the live keys (timer, ball, camera) and uploads the dictionary; the text it sent.
    std::string UpdateBackendSyncData(std::function<void()> resultCallback);

    // ---- replicated state ----
    void SetTimer(float value);
    void SetWindVector(const engine::Vector3& value);
    bool OnSerialize(engine::NetworkWriter& w, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& r, bool initialState) override;
    float GetNetworkSendInterval() const override { return 0.1f; }

    // ---- client calls ----
    void RpcEnterScene(std::string syncTeeName);
    void RpcOnStartUp(int32_t disableGolferIndex);
    void RpcOnGameStartRequest();
    void RpcSetupNextTurn(float ballDistance, EFieldType fieldType);
    void RpcStartRematch();
    // Host: restarts the round on both machines in the same scene.
    void CallRpcStartRematch();

    engine::Event<> onReset;

    void Awake() override;
    void OnStartClient() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void OnEnterSceneToServer();
    void OnStartUpToServer();
    void OnGameStartToServer();
    void OnGameEnd();
    // The player has begun to leave the match under way.
    bool LeavingMatch() const;
    void RegisterGolfBall();
    void OnLoadingComplete();
    void ResetRound();
    void SyncTimer(float value);
    void SyncWindDirect(const engine::Vector3& value);
    // The resync's ball choices: the opponent's into its list, the own into the own list.
    void ApplyBallChoices(UIBallList& list, const sync::Dictionary& newDic);

    class Link;
    std::unique_ptr<Link> link_;

    float timer_ = 0;
    engine::Vector3 windVector_;
    EGameState gameState_ = EGameState::Enter;
    bool inTimerHook_ = false, inWindHook_ = false;
    std::vector<engine::Ref<Golfer>> golferList_;
    int currentGolferIndex_ = 0;
    engine::Ref<Golfer> currentGolfer_;
    float skyboxRunTime_ = 0;
    int roundCount_ = 0;
    sync::Dictionary dicSyncData_ = sync::Dictionary::Fresh();
    engine::Ref<Mode> gameMode_;
    engine::Ref<engine::Transform> respawnTr_;
    bool isDropGame_ = false;
    bool otherGone_ = false;  // the other player left this course (during a game or after its end)
    bool turnEndSent_ = false;
};

}  // namespace golf
