// Leaving a match: by the player (back), by the round's end, by the loss of the other machine, by
// pausing or quitting the app. The relay is tidied on the way out (the host destroys its room, a
// client drops its connection) and the follow-up runs once the relay has answered. Once leaving
// has started, a loss of the other machine changes nothing: a leaver cannot become the winner.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/NetworkConnection.h"
#include "game/network/MatchEconomy.h"
#include "game/network/MatchScreenLinks.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/SeatLinks.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace golf {

using engine::Log;

void NetworkManager::RunDisconnectResults() {
    auto actions = std::move(onDisconnectResult_);
    onDisconnectResult_.clear();
    for (auto& a : actions) a();
}

void NetworkManager::CloseRemoteConnections() {
    if (!ServerActive()) return;
    for (engine::NetworkConnection* c : Server().Connections())
        if (c != Server().LocalConnection()) Server().Disconnect(c);
}

void NetworkManager::OnDestroyMatch(bool success, const std::string& extendedInfo) {
    engine::NetworkManagerBase::OnDestroyMatch(success, extendedInfo);
    // The relay has closed the room for its members; the host's own links to them go as well, so
    // no member lingers on a host whose room is gone.
    if (success) CloseRemoteConnections();
    if (matchObservers.onRoom) matchObservers.onRoom("destroyed", success ? "" : extendedInfo);
    RunDisconnectResults();
}

void NetworkManager::OnDropConnection(bool success, const std::string& extendedInfo) {
    engine::NetworkManagerBase::OnDropConnection(success, extendedInfo);
    if (matchObservers.onRoom) matchObservers.onRoom("dropped", success ? "" : extendedInfo);
    RunDisconnectResults();
}

void NetworkManager::StopMatchRoutines() {
    StopSearchLoops();
    StopRoutine(sceneRoutine_);
    StopRoutine(teePoll_);
}

void NetworkManager::BeginLeaving() {
    if (!leaving_) Log::Info("[NetworkManager] leaving the match");
    leaving_ = true;
    // The one who leaves (back, pause, quit) forfeits a started match and claims nothing more.
    if (IsMultiPlay() || IsAIPlay()) MatchEconomy::Of().Leave();
    if (matchObservers.onLeaving) matchObservers.onLeaving();
}

// ---- leaving by the player -------------------------------------------------------------------

void NetworkManager::OnStopMatchGame() {
    switch (networkState_) {
        case ENetworkState::None:
        case ENetworkState::Main: break;
        case ENetworkState::Pregame: DisconnectInPregame(); break;
        case ENetworkState::Search: DisconnectInSearch(); break;
        case ENetworkState::Matching: DoMatchDisconnectToResearch(); break;
        case ENetworkState::Connect: DisconnectInConnect(); break;
        case ENetworkState::LoadingScene: break;
        case ENetworkState::LoadingGame:
        case ENetworkState::InGame: DisconnectInGame(); break;
    }
}

void NetworkManager::DisconnectInPregame() {
    ++searchGeneration_;
    StopMatchRoutines();
    OnRemoveConnectPlayerAll();
    if (matchMaker() && matchInfo() && ServerActive()) {
        onDisconnectResult_.push_back([this] { StopMatched(); });
        DestroyMatch(matchInfo()->networkId, 0);
    } else {
        StopHost();
        StopMatchMaker();
        SetMatchInfo(std::nullopt);
    }
    gameType_ = EGameType::None;
    SetState(ENetworkState::Main);
}

void NetworkManager::DisconnectInSearch() {
    ++searchGeneration_;
    ReportPresence(EPresence::Idle);
    StopMatchRoutines();
    if (!ServerActive()) {
        OnRemoveConnectPlayerAll();
        StopMatchMaker();
        StopClient();
        SetMatchInfo(std::nullopt);
    } else if (matchMaker() && matchInfo()) {
        onDisconnectResult_.push_back([this] { StopMatched(); });
        DestroyMatch(matchInfo()->networkId, matchInfo()->domain);
    } else {
        StopMatched();
    }
    listEnteredMatchInfo_.clear();
    gameType_ = EGameType::None;
    SetState(ENetworkState::Main);
}

void NetworkManager::StopMatched() {
    OnRemoveConnectPlayerAll();
    StopMatchMaker();
    StopHost();
    SetMatchInfo(std::nullopt);
    gameType_ = EGameType::None;
    SetState(ENetworkState::Main);
}

void NetworkManager::DisconnectInConnect() {
    // The one who leaves goes home; the one who stays searches again (its peer-lost path).
    ++searchGeneration_;
    BeginLeaving();
    ReportPresence(EPresence::Idle);
    StopMatchRoutines();
    onDisconnectResult_.push_back([this] {
        StopMatched();
        ArrivedHome();
    });
    if (matchMaker() && matchInfo()) {
        if (ServerActive()) DestroyMatch(matchInfo()->networkId, 0);
        else DropConnection(matchInfo()->networkId, matchInfo()->nodeId, 0);
    } else {
        RunDisconnectResults();
    }
}

void NetworkManager::DisconnectInGame() {
    ++searchGeneration_;
    BeginLeaving();
    StopMatchRoutines();
    onDisconnectResult_.push_back([this] { ReturnToMainScene(); });
    if (matchMaker() && matchInfo()) {
        if (ServerActive()) DestroyMatch(matchInfo()->networkId, 0);
        else DropConnection(matchInfo()->networkId, matchInfo()->nodeId, 0);
        return;
    }
    RunDisconnectResults();
}

void NetworkManager::ReturnToMainScene() {
    ++searchGeneration_;
    StopMatchRoutines();
    for (Player* p : GetAllConnectedPlayers()) p->CallCmdClearReady();
    OnRemoveConnectPlayerAll();
    if (ServerActive()) StopHost();
    else StopClient();
    StopMatchMaker();
    SetMatchInfo(std::nullopt);
    // A course load held back at 0.9 is given up, so it cannot hold the next one.
    if (sceneAsyncOper_ && !sceneAsyncOper_->isDone) engine::SceneManager::CancelSceneLoad(sceneAsyncOper_);
    sceneAsyncOper_.reset();
    gameType_ = EGameType::None;
    SetState(ENetworkState::Main);
    if (engine::SceneManager::ActiveScene().Name() == mainSceneName) {
        // Still on the home scene (the course had not been switched to).
        if (sceneChangedHandler_) engine::SceneManager::activeSceneChanged().Remove(sceneChangedHandler_);
        sceneChangedHandler_ = 0;
        ArrivedHome();
        return;
    }
    if (sceneChangedHandler_) engine::SceneManager::activeSceneChanged().Remove(sceneChangedHandler_);
    sceneChangedHandler_ = engine::SceneManager::activeSceneChanged().Add(
        [this](const std::string& from, const std::string& next) { OnMainSceneChanged(from, next); });
    engine::SceneManager::LoadScene(mainSceneName);
}

// ---- back home -------------------------------------------------------------------------------

void NetworkManager::OnMainSceneChanged(const std::string&, const std::string& to) {
    // The return itself is the scene watch's (OnActiveSceneChanged): here the match stops
    // listening.
    if (to != mainSceneName) return;
    engine::SceneManager::activeSceneChanged().Remove(sceneChangedHandler_);
    sceneChangedHandler_ = 0;
}

void NetworkManager::ArrivedHome() {
    const int generation = ++homeGeneration_;
    engine::Ref<NetworkManager> self(this);
    SeatServices().CheckMaintenanceAtHome([self, generation] {
        if (self && generation == self->homeGeneration_) self->OnMainSceneLoadComplete();
    });
}

void NetworkManager::OnMainSceneLoadComplete() {
    ReportPresence(EPresence::Idle);
    InterfaceManager* im = InterfaceManager::Existing();
    if (isDisconnectPlayer_) {
        isDisconnectPlayer_ = false;
        auto* popup = im ? im->GetPopupComponent<ErrorPopup>("errorPopup") : nullptr;
        if (matchObservers.onNotice) matchObservers.onNotice("The other player is out.");
        if (popup && !popup->IsDisplayed()) popup->Show(EPopupType::Error, "The other player is out.");
        else if (!popup) Log::Info("[NetworkManager] The other player is out.");
    }
    SeatServices().StartMailboxPoll();
    if (im) {
        im->Show("home");
        im->Hide("loading");
        SeatServices().RefreshHome();
    }
    if (matchObservers.onHome) matchObservers.onHome();
}

// ---- the other machine lost --------------------------------------------------------------

void NetworkManager::OnServerConnect(engine::NetworkConnection* conn) {
    // The host has one seat for another machine: a second remote connection, or any once the
    // computer holds that seat, is closed before it gets a player.
    if (!IsMultiPlay() && !IsAIPlay()) return;
    if (conn == Server().LocalConnection()) return;
    int remote = 0;
    for (engine::NetworkConnection* c : Server().Connections())
        if (c != Server().LocalConnection()) ++remote;
    if (IsAIPlay() || remote > maxPlayerNum - 1) {
        Log::Warning("[NetworkManager] a connection beyond the game's seats was closed");
        Server().Disconnect(conn);
    }
}

void NetworkManager::OnServerAddPlayer(engine::NetworkConnection* conn, int16_t playerControllerId) {
    // A host never seats a third machine, nor anybody once the computer holds the other seat.
    const bool local = conn == Server().LocalConnection();
    if (!local && (ConnectPlayerCount() >= maxPlayerNum || IsAIPlay())) {
        Log::Warning("[NetworkManager] a connection beyond the game's seats was refused");
        Server().Disconnect(conn);
        return;
    }
    engine::NetworkManagerBase::OnServerAddPlayer(conn, playerControllerId);
}

void NetworkManager::OnServerDisconnect(engine::NetworkConnection* conn) {
    if (!IsMultiPlay()) {
        engine::NetworkManagerBase::OnServerDisconnect(conn);
        return;
    }
    Log::Warning("Disconnect Client Player");
    // Before pairing ends the lost seat goes at once; later its objects stay with the stayer's
    // round until the scene is left (the opponent's profile is kept apart for the result).
    if (networkState_ == ENetworkState::Search || networkState_ == ENetworkState::Connect ||
        networkState_ == ENetworkState::Pregame) {
        for (Player* p : GetAllConnectedPlayers())
            if (p->connectionToClient() == conn) {
                connectedPlayers_.erase(std::remove_if(connectedPlayers_.begin(), connectedPlayers_.end(),
                                                       [p](const engine::Ref<Player>& r) { return r.Get() == p; }),
                                        connectedPlayers_.end());
                Server().Destroy(p->GetGameObject());
            }
    }
    OnPeerLost(false);
}

void NetworkManager::OnClientDisconnect(engine::NetworkConnection* conn) {
    if (!IsMultiPlay()) {
        engine::NetworkManagerBase::OnClientDisconnect(conn);
        return;
    }
    Log::Warning("Disconnect Server Player");
    OnPeerLost(true);
}

void NetworkManager::OnPeerLost(bool hostLost) {
    if (leaving_) {
        Log::Info("[NetworkManager] the other machine went while this one was leaving: nothing changes");
        return;
    }
    isDisconnectPlayer_ = true;
    if (matchObservers.onPeerLost) matchObservers.onPeerLost();
    if (networkState_ >= ENetworkState::Pregame && networkState_ <= ENetworkState::Connect)
        if (IMatchScreenHost* screen = MatchScreenHost()) screen->OnSearchRestart();
    switch (networkState_) {
        case ENetworkState::None:
        case ENetworkState::Main: break;
        case ENetworkState::Pregame:
        case ENetworkState::Search:
        case ENetworkState::Matching:
            // The stayer searches again.
            isDisconnectPlayer_ = false;
            profileReceived_ = false;
            StopRoutine(teePoll_);
            if (hostLost) DoMatchDisconnectToResearch();
            else DoResearchingMatch();
            break;
        case ENetworkState::Connect:
            // The opponent was already shown: the stayer is told and searches again.
            isDisconnectPlayer_ = false;
            profileReceived_ = false;
            StopMatchRoutines();
            ShowMatchNotice("Your opponent has disconnected", false, nullptr);
            if (isFriendMatch_) {
                // A friend match has nobody else to meet.
                OnHideMatchScreen();
                break;
            }
            if (hostLost) {
                OnRemoveConnectPlayerAll();
                StopClient();
                StopMatchMaker();
                SetMatchInfo(std::nullopt);
                SetState(ENetworkState::Main);
                StartMultyplayGame();
            } else {
                DoResearchingMatch();
            }
            break;
        case ENetworkState::LoadingScene:
            // Neither machine waits for a vanished one: both go home with the notice (a client has
            // no barrier of its own that the loss could open). Nothing was played: the stake
            // goes back.
            MatchEconomy::Of().AbandonBeforeStart();
            ReturnToMainScene();
            break;
        case ENetworkState::LoadingGame:
            MatchEconomy::Of().AbandonBeforeStart();
            ReturnToMainScene();
            break;
        case ENetworkState::InGame: {
            ISeatRound* round = SeatRound();
            if (!round) break;
            if (matchMaker() && !matchMaker()->Connected()) {
                // This machine lost its own link, not the other one: it wins nothing by it.
                Log::Warning("[NetworkManager] the link to the relay was lost: the match is left without a result");
                MatchEconomy::Of().LostOwnLink();
                ReturnToMainScene();
                break;
            }
            isDisconnectPlayer_ = false;
            const EGameState s = round->SeatRoundState();
            if (s == EGameState::Enter || s == EGameState::StartUp || s == EGameState::Loading) {
                MatchEconomy::Of().AbandonBeforeStart();
                ReturnToMainScene();
            } else {
                round->DropOtherPlayer();
            }
            break;
        }
    }
}

bool NetworkManager::IsEquipmentOpen() const {
    if (networkState_ != ENetworkState::InGame) return false;
    ISeatRound* round = SeatRound();
    return !round || round->SeatRoundState() == EGameState::Enter;
}

void NetworkManager::OnSeatWaitTimedOut() { OnPeerLost(!ServerActive()); }

// ---- pause and quit ----------------------------------------------------------------------------

bool NetworkManager::IsInRunningMatch() const {
    if (!IsMultiPlay() && !IsAIPlay()) return false;
    if (networkState_ != ENetworkState::InGame) return false;
    ISeatRound* round = SeatRound();
    return round && round->SeatRoundState() != EGameState::End;
}

void NetworkManager::OnApplicationPause(bool paused) {
    if (removed_) return;
    if (paused) {
        ReportPresence(EPresence::Pause);
        if (!IsInRunningMatch()) return;
        // The match is lost for the one who paused: its link goes now, the other machine wins.
        Log::Warning("[NetworkManager] paused in a running match: the match is left");
        pausedInMatch_ = true;
        BeginLeaving();
        StopMatchRoutines();
        if (ServerActive()) StopHost();
        else StopClient();
        StopMatchMaker();
        SetMatchInfo(std::nullopt);
        return;
    }
    if (!pausedInMatch_) {
        ReportPresence(EPresence::Idle);
        return;
    }
    pausedInMatch_ = false;
    ReportPresence(EPresence::Playing);
    // This machine lost its own link: it claims nothing, is told and goes home.
    ShowMatchNotice("Your opponent has disconnected", true, [this] {
        if (networkState_ != ENetworkState::Main) ReturnToMainScene();
    });
}

void NetworkManager::OnApplicationQuit() {
    if (removed_) return;
    ReportPresence(EPresence::Quit);
    if (networkState_ == ENetworkState::Main || networkState_ == ENetworkState::None) return;
    BeginLeaving();
    if (ServerActive()) StopHost();
    else StopClient();
    StopMatchMaker();
}

}  // namespace golf
