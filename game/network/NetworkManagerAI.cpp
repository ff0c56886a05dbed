// The computer opponent: a map match alone in its room for the fallback time closes the room, and
// the computer seat takes the other place on this machine; the course then loads here alone,
// without the two-machine barrier, and both seats are readied after a pause. Every wait runs on
// wall time, as a match's do.
#include "engine/core/Log.h"
#include "engine/net/NetClock.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkIdentity.h"
#include "game/network/AIPlayer.h"
#include "game/network/NetworkManager.h"
#include "game/network/SeatLinks.h"

namespace golf {

using engine::Log;

namespace {
engine::WaitUntil WallSeconds(double seconds) {
    const double at = engine::NetWallTime() + seconds;
    return engine::WaitUntil([at] { return engine::NetWallTime() >= at; });
}

engine::GameObject* MakeComputerPlayerTemplate() {
    engine::GameObject* go = engine::GameObject::Create("AIPlayer");
    go->SetActive(false);
    auto* id = go->AddComponent<engine::NetworkIdentity>();
    id->SetAssetId("AIPlayer");
    // Left to a player: the host holds no authority over it, so it is the other seat here.
    id->SetLocalPlayerAuthority(true);
    go->AddComponent<AIPlayer>()->itemArr = AIPlayer::DefaultLoadouts();
    engine::GameObject::DontDestroyOnLoad(go);
    return go;
}
}  // namespace

bool NetworkManager::CanFallBackToComputer() {
    if (gameType_ != EGameType::Multiplay || isQuickMatch_ || networkState_ != ENetworkState::Search) return false;
    if (!ServerActive() || ConnectPlayerCount() != 1 || !GetOwnerPlayer()) return false;
    // A machine that has already connected may still become the opponent.
    for (engine::NetworkConnection* c : Server().Connections())
        if (c != Server().LocalConnection()) return false;
    return true;
}

void NetworkManager::SetupAIPlayer() {
    Log::Info("[NetworkManager] nobody came: the computer opponent takes the other seat");
    gameType_ = EGameType::AIPlay;
    StopRoutine(joinedCheck_);
    if (matchMaker() && matchInfo()) DestroyMatch(matchInfo()->networkId, matchInfo()->domain);
    if (matchObservers.onState) matchObservers.onState(networkState_);
    // Not the scene routine's handle: the seat's arrival may start the scene load from inside it.
    StartRoutine(WaitForCreateAIPlayer(searchGeneration_));
}

engine::Routine NetworkManager::WaitForCreateAIPlayer(int generation) {
    const double until = engine::NetWallTime() + peerWaitTimeout;
    while (ConnectPlayerCount() == 0) {
        co_await WallSeconds(0.25);
        if (generation != searchGeneration_ || !IsAIPlay()) co_return;
        if (engine::NetWallTime() >= until) {
            Log::Warning("[NetworkManager] the own seat never came: the computer game is given up");
            isDisconnectPlayer_ = true;
            ReturnToMainScene();
            co_return;
        }
    }
    if (!aiPlayerPrefab) aiPlayerPrefab = engine::Ref<engine::GameObject>(MakeComputerPlayerTemplate());
    engine::GameObject* go = engine::Instantiate(aiPlayerPrefab.Get());
    if (go) {
        go->SetActive(true);
        if (Player* own = GetOwnerPlayer()) {
            // The seat plays with the course's golfer and balls, as the person's seat does.
            auto* ai = go->GetComponent<AIPlayer>();
            ai->ballTemplate = own->ballTemplate;
            ai->golferTemplate = own->golferTemplate;
        }
    }
    if (!go || !Server().Spawn(go)) {
        Log::Error("[NetworkManager] the computer opponent could not be made: the game is given up");
        if (go) engine::GameObject::Destroy(go);
        isDisconnectPlayer_ = true;
        ReturnToMainScene();
    }
    // Its start registers the seat and introduces the invented guest (Connect).
}

engine::Routine NetworkManager::WaitForEnterScene(std::string sceneName, int generation) {
    if (!engine::Engine::Current()->HasScene(sceneName)) {
        Log::Error("[NetworkManager] no scene named '" + sceneName + "' for the computer game");
        ReturnToMainScene();
        co_return;
    }
    sceneAsyncOper_ = engine::SceneManager::LoadSceneAsync(sceneName);
    sceneAsyncOper_->allowSceneActivation = false;
    auto& changed = engine::SceneManager::activeSceneChanged();
    if (sceneChangedHandler_) changed.Remove(sceneChangedHandler_);
    sceneChangedHandler_ = changed.Add([this](const std::string& from, const std::string& to) { OnAISeceneChanged(from, to); });
    while (sceneAsyncOper_ && sceneAsyncOper_->progress < 0.9f && !sceneAsyncOper_->isDone) {
        co_await engine::NextFrame{};
        if (generation != searchGeneration_) co_return;
    }
    isEnterSceneReady_ = false;
    co_await WallSeconds(aiSceneDelay);
    if (generation != searchGeneration_ || !sceneAsyncOper_) co_return;
    sceneAsyncOper_->allowSceneActivation = true;
}

void NetworkManager::OnAISeceneChanged(const std::string&, const std::string&) {
    auto& changed = engine::SceneManager::activeSceneChanged();
    changed.Remove(sceneChangedHandler_);
    sceneChangedHandler_ = changed.Add([this](const std::string& from, const std::string& next) {
        OnMainSceneChanged(from, next);
    });
    sceneAsyncOper_.reset();
    SetState(ENetworkState::InGame);
    if (ServerActive()) Server().SpawnObjects();
    auto players = GetAllConnectedPlayers();
    if (players.size() == 2) players[1]->GetGameObject()->SetActive(true);
    if (!Client().IsReady()) Client().Ready();
    if (matchObservers.onSceneActive) matchObservers.onSceneActive();
    StopRoutine(sceneRoutine_);
    sceneRoutine_ = StartRoutine(WaitForAIPlayerReady(searchGeneration_));
}

engine::Routine NetworkManager::WaitForAIPlayerReady(int generation) {
    co_await WallSeconds(aiReadyDelay);
    if (generation != searchGeneration_ || !IsAIPlay()) co_return;
    auto players = GetAllConnectedPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
        players[i]->GetGameObject()->SetName("Player_" + std::to_string(i));
        players[i]->SetPlayerId(static_cast<int>(i));
        players[i]->OnEnterScene();
        players[i]->CallCmdSetReady();
    }
}

}  // namespace golf
