#pragma once
// The game's network manager: what kind of game is played, where the connection stands, the
// registered seats, and how a game is started. Every game is a networked game: test play and
// single play host locally on this machine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/net/NetworkManagerBase.h"
#include "game/core/GameTypes.h"
#include "game/network/MatchRecords.h"
#include "game/network/SeatLinks.h"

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

    // ---- matches through the relay (NetworkManagerMatch.cpp) ----
    // What a match went through, for tools that report it (the bot) and for tests.
    struct MatchObservers {
        std::function<void(ENetworkState)> onState;
        // "created", "list", "joined", "dropped", "destroyed" with the room's name or a count
        std::function<void(const std::string& what, const std::string& detail)> onRoom;
        // the opponent's profile, whether this machine hosts, the tee and scene agreed
        std::function<void(const ProfileSnapshot& other, bool host)> onPaired;
        std::function<void()> onSceneActive;
        std::function<void()> onPeerLost;
        std::function<void()> onHome;
        // a notice or error shown to the player by the match ("Your opponent has disconnected", ...)
        std::function<void(const std::string& text)> onNotice;
        // the backend was told where this player stands
        std::function<void(EPresence)> onPresence;
        // this machine started to leave the match (back, pause, quit)
        std::function<void()> onLeaving;
        // a step of the round-data resync: "request", "arrived", "stored", "load", "applied"
        std::function<void(const std::string& what)> onResync;
        // a seat's equipment record was sent (true) or arrived (false)
        std::function<void(bool sent, int playerId)> onEquip;
        // an emoticon bubble shows: playerIndex 0 this machine's, 1 the opponent's
        std::function<void(int index, int playerIndex)> onEmoticon;
        // a seat's ball for its shot was chosen
        std::function<void(int playerId, const std::string& itemId)> onBallPick;
        // the backend counted a use of this machine's ball (-1: a ball without a count)
        std::function<void(const std::string& itemId, int64_t remainingUses)> onBallUse;
        // a seat's used-up ball left this machine's copy of that seat's list
        std::function<void(int playerId, const std::string& itemId)> onBallRemoved;
        // the computer opponent chose its equipment and the match screens show it
        std::function<void(int playerId, const UsedItemData& items)> onComputerEquip;
    } matchObservers;
    // Wall-time waits of a match (seconds): the scene switch after the not-ready notice, and the
    // time-out of every barrier that waits on the other machine.
    float sceneSwitchDelay = 1.5f;
    float peerWaitTimeout = 20.0f;

    void StartMultyplayGame();

    // ---- the computer opponent (NetworkManagerAI.cpp) ----
    // The computer seat's template (made with the built-in loadouts when the scene sets none).
    engine::Ref<engine::GameObject> aiPlayerPrefab;
    // Wall seconds a computer game waits before its course activates, and before its seats get ready.
    float aiSceneDelay = 2.0f;
    float aiReadyDelay = 2.0f;
    // A map match's own room waits alone in its search: the computer may take the other seat.
    bool CanFallBackToComputer();
    // The room is closed and the computer opponent takes the second seat.
    void SetupAIPlayer();
    // A friend match: the inviter opens the room named after itself and waits there; the invited
    // friend looks that room up by the inviter's backend id.
    void StartFriendMatch();
    void OnJoinedFriendMatch(const std::string& inviterBackendId);
    // The friend's room was not found: the matchmaking screen closes and the player is home.
    void OnHideMatchScreen();
    // The relay's answers, each to a request made in search `generation`. An answer that belongs
    // to an earlier search (after back, a stop or a restart) is ignored with a log line; a room it
    // created or joined for nothing is given back to the relay.
    void OnRoomListAnswer(int generation, bool success, const std::string& extendedInfo,
                          const std::vector<engine::RoomSnapshot>& rooms);
    void OnFriendRoomListAnswer(int generation, bool success, const std::string& extendedInfo,
                                const std::vector<engine::RoomSnapshot>& rooms);
    void OnRoomCreatedAnswer(int generation, bool friendRoom, bool success, const std::string& extendedInfo,
                             const engine::MatchInfo& info);
    void OnRoomJoinedAnswer(int generation, bool success, const std::string& extendedInfo,
                            const engine::MatchInfo& info);
    bool IsFriendMatch() const { return isFriendMatch_; }
    // This machine has started to leave the match (back, pause or quit): from then on no turn is
    // played and no reward is asked for, and losing the other machine makes nobody a winner.
    bool IsLeaving() const { return leaving_; }
    // The opponent's profile as it arrived at pairing; it outlives the opponent's seat (the host
    // destroys a lost seat's player), so the result can still name the opponent.
    const ProfileSnapshot& OpponentProfile() const { return opponentProfile_; }
    // A match (or a game against the computer) whose round runs and has not ended.
    bool IsInRunningMatch() const;
    // The course is entered and the round still waits for both seats' equipment: only now are
    // equipment records taken.
    bool IsEquipmentOpen() const;
    // A seat's wait on the other machine ran out: it counts as the loss of that machine.
    void OnSeatWaitTimedOut();
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // The course scene's copy met this one: its templates (golfer, ball) serve the seats.
    void AdoptSceneTemplates(const NetworkManager& sceneCopy);
    void SetSyncMatchInfo(const std::string& sceneName, const std::string& teeName);
    void SetupMatchInfo(const std::string& teeName);
    void SetConnectedPlayerProfile(const ProfileSnapshot& info);
    void OnRemoveConnectPlayerAll();
    void ReturnToMainScene();
    bool IsDisconnectPlayer() const { return isDisconnectPlayer_; }
    int SearchGeneration() const { return searchGeneration_; }
    // the seats' profile messages
    void OnJoinerProfile(Player* from, ProfileSnapshot info);  // host
    void OnHostProfile(ProfileSnapshot info);                  // client
    void OnMatchTeeName(const std::string& teeName);
    void OnStartSceneChanged();

    void OnMatchCreate(bool success, const std::string& extendedInfo, const engine::MatchInfo& info) override;
    void OnMatchList(bool success, const std::string& extendedInfo,
                     const std::vector<engine::RoomSnapshot>& rooms) override;
    void OnMatchJoined(bool success, const std::string& extendedInfo, const engine::MatchInfo& info) override;
    void OnDestroyMatch(bool success, const std::string& extendedInfo) override;
    void OnDropConnection(bool success, const std::string& extendedInfo) override;
    void OnServerConnect(engine::NetworkConnection* conn) override;
    void OnServerDisconnect(engine::NetworkConnection* conn) override;
    void OnServerAddPlayer(engine::NetworkConnection* conn, int16_t playerControllerId) override;
    void OnClientDisconnect(engine::NetworkConnection* conn) override;

private:
    void SetState(ENetworkState s);
    void ReportPresence(EPresence state);
    // `type` None: the notice that closes itself after 2 s; Notice or Error: the error popup.
    void ShowMatchNotice(const std::string& text, int type, std::function<void()> onConfirm);
    void CloseRemoteConnections();
    void StopMatchRoutines();
    void BeginLeaving();
    // Home again without a course to leave (a left search, a course load given up): as after a
    // game, the maintenance check and then OnMainSceneLoadComplete.
    void ArrivedHome();
    // Home is back after a game and the maintenance check has passed: presence, the notice of a
    // lost opponent, the mailbox poll and the home screens.
    void OnMainSceneLoadComplete();
    // requests of the current search, answered through the On...Answer steps above
    void ListRooms(const std::string& nameFilter, bool friendList);
    void CreateRoom(bool friendRoom);
    void JoinRoom(engine::relay::NetworkId networkId);
    void TakeRoom(const engine::RoomSnapshot& room);
    void CreateFriendMatchRoom();
    bool InSearch() const;
    void OnStopMatchGame();
    void DisconnectInPregame();
    void DisconnectInSearch();
    void DisconnectInConnect();
    void DisconnectInGame();
    void StopMatched();
    void DoResearchingMatch();
    void DoMatchDisconnectToResearch();
    void OnPeerLost(bool hostLost);
    void StartSearchLoop();
    void StopSearchLoops();
    void RunDisconnectResults();
    void OnEnterMatchScene();
    void OnSceneChanged(const std::string& from, const std::string& to);
    void OnMainSceneChanged(const std::string& from, const std::string& to);
    engine::Routine WaitForSerachMatchList(int generation);
    engine::Routine WaitForMatchDisconnect(int generation);
    engine::Routine WaitForSetupMatchTeeName(ProfileSnapshot info, int generation);
    engine::Routine UpdateEnterScene(std::string sceneName, int generation);
    engine::Routine WaitForReady(int generation);
    engine::Routine WaitForCreateAIPlayer(int generation);
    engine::Routine WaitForEnterScene(std::string sceneName, int generation);
    void OnAISeceneChanged(const std::string& from, const std::string& to);
    engine::Routine WaitForAIPlayerReady(int generation);
    std::vector<engine::relay::NetworkId> listEnteredMatchInfo_;
    std::vector<std::function<void()>> onDisconnectResult_;
    std::shared_ptr<engine::AsyncOperation> sceneAsyncOper_;
    uint64_t sceneChangedHandler_ = 0;
    bool profileReceived_ = false;
    int searchGeneration_ = 0;
    engine::RoutineHandle searchLoop_, joinedCheck_, sceneRoutine_, teePoll_;

    void StartSingleplayGame();
    // Leaves single play or the tutorial: the host stops, and an entered game returns home.
    void OnStopSinglePlay();
    void OnActiveSceneChanged(const std::string& from, const std::string& to);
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
    bool isFriendMatch_ = false;
    bool leaving_ = false;
    bool pausedInMatch_ = false;
    int homeGeneration_ = 0;
    ProfileSnapshot opponentProfile_;
    std::string friendInviterId_;  // the invited friend's: whose room it looks for
    bool isDisconnectPlayer_ = false;
    bool removed_ = false;
    bool enteredDirectly_ = false;
    bool leftHome_ = false;  // a game's scene replaced the home scene
    uint64_t sceneWatch_ = 0;  // the course scene was started directly (test play, the bot)
};

}  // namespace golf
