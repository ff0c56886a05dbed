#pragma once
// The game's network manager: what kind of game is played, where the connection stands, the
// registered seats, and how a game is started. Every game is a networked game: test play and
// single play host locally on this machine.
#include <string>
#include <vector>

#include "engine/net/NetworkManagerBase.h"
#include "game/core/GameTypes.h"

namespace golf {

class Player;

class NetworkManager : public engine::NetworkManagerBase {
public:
    enum class ENetworkState { None = 0, Main = 1, Pregame = 2, Search = 3, Matching = 4, Connect = 5, LoadingScene = 6, LoadingGame = 7, InGame = 8 };
    static constexpr int maxPlayerNum = 2;
    static constexpr const char* mainSceneName = "MainScene";

    // The live instance of the current engine; null when there is none.
    static NetworkManager* Instance();

    float matchSearchIntervalTime = 4.0f;
    float matchJoinedWaitTime = 8.0f;
    int aiMatchCount = 5;
    int matchPageSize = 10;
    int limitEloScoreGap = 200;

    EGameType GameType() const { return gameType_; }
    ENetworkState NetworkState() const { return networkState_; }
    const std::string& MatchTeeName() const { return matchTeeName_; }
    void SetMatchTeeName(const std::string& name) { matchTeeName_ = name; }
    EModeType MatchModeType() const { return matchModeType_; }
    ERuleType MatchRuleType() const { return matchRuleType_; }
    const std::string& EnterMatchSceneName() const { return enterMatchSceneName_; }
    bool IsQuickMatch() const { return isQuickMatch_; }
    bool IsTestPlay() const {
        return gameType_ == EGameType::None || gameType_ == EGameType::Testplay || gameType_ == EGameType::Tutorial;
    }
    bool IsAIPlay() const { return gameType_ == EGameType::AIPlay; }
    bool IsMultiPlay() const { return gameType_ == EGameType::Multiplay; }
    bool IsTutorial() const { return gameType_ == EGameType::Tutorial; }

    void StartGameplay(EGameType gameType, EModeType modeType, ERuleType ruleType, const std::string& enterSceneName,
                       const std::string& enterTeeName);
    // The course scene was started directly: a test game on a local host.
    void StartTestPlay();
    // Asks the next course scene started directly to play this game on its tee instead of a test
    // game (the bot's single play); the scene's start uses the request once.
    static void RequestSceneGame(EGameType gameType, EModeType modeType, const std::string& teeName);
    void Disconnect();

    // seats
    void RegisterPlayer(Player* player);
    int ConnectPlayerCount() const;
    // The seat with this id (its index in the list); null outside [0, count).
    Player* GetPlayerByID(int id) const;
    Player* GetOwnerPlayer() const;
    Player* GetOtherPlayer() const;
    std::vector<Player*> GetAllConnectedPlayers() const;
    bool IsAllPlayerReady() const;
    bool IsAllPlayerRematchReady() const;
    bool IsAllSceneChangeReady() const;
    void SetOwnerPlayerReady();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnStartServer() override;
    void OnStopClient() override;
    void OnStopServer() override;

private:
    void StartSingleplayGame();
    void StartInScene(EGameType gameType, EModeType modeType, const std::string& teeName);
    bool IsDuplicate() const;
    EGameType gameType_ = EGameType::None;
    ENetworkState networkState_ = ENetworkState::Main;
    std::vector<engine::Ref<Player>> connectedPlayers_;
    int matchPageNum_ = 0;
    std::string matchNameFilter_;
    std::string matchTeeName_;
    int eloScore_ = 0;
    std::string enterMatchSceneName_;
    int matchSearchingCount_ = 0;
    bool isEnterSceneReady_ = false;
    EModeType matchModeType_ = EModeType::None;
    ERuleType matchRuleType_ = ERuleType::None;
    bool isQuickMatch_ = false;
    bool isDisconnectPlayer_ = false;
    bool removed_ = false;
    bool enteredDirectly_ = false;  // the course scene was started directly (test play, the bot)
};

}  // namespace golf
