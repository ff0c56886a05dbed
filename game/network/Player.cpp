/*
 * Brings a seat from joining to having a golfer and a ball on the course. The client side keeps
 * the object across scene loads, fills in the local profile and, on entering a course scene, sends
 * a command; the server side answers it by spawning the golfer with the seat's connection as
 * owner. That spawn waits for two things in turn: the tee manager, by an event, and a ready
 * connection, by polling. Once the golfer reports in through SetReadyInGameScene, the seat sends
 * its equipment. Ball spawning shares one helper, and the small senders at the end raise or clear
 * the synced barrier flags.
 */
#include "game/network/Player.h"

#include "engine/core/Log.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/network/MessageIds.h"
#include "game/network/NetworkManager.h"
#include "game/network/SeatLinks.h"

namespace golf {

using engine::Log;
namespace Ids = MessageIds::Player;

// Binds each message id to the member that runs when it arrives. The senders below pass the same
// ids and names, so a changed id or name has to change in both places.
void Player::RegisterClass() {
    RegisterNetworkClass("Player", 0);
    RegisterCommand<Player>("Player", Ids::kCmdCmdClientReadyInGameScene, "CmdClientReadyInGameScene",
                            &Player::CmdClientReadyInGameScene);
    RegisterCommand<Player>("Player", Ids::kCmdCmdSetReady, "CmdSetReady", &Player::CmdSetReady);
    RegisterCommand<Player>("Player", Ids::kCmdCmdClearReady, "CmdClearReady", &Player::CmdClearReady);
    RegisterCommand<Player>("Player", Ids::kCmdCmdSetRematchReady, "CmdSetRematchReady", &Player::CmdSetRematchReady);
    RegisterCommand<Player>("Player", Ids::kCmdCmdClearRematchReady, "CmdClearRematchReady",
                            &Player::CmdClearRematchReady);
    RegisterCommand<Player>("Player", Ids::kCmdCmdSetSceneChangeReady, "CmdSetSceneChangeReady",
                            &Player::CmdSetSceneChangeReady);
    RegisterCommand<Player>("Player", Ids::kCmdCmdSpawnGolfBall, "CmdSpawnGolfBall", &Player::CmdSpawnGolfBall);
    RegisterRpc<Player>("Player", Ids::kRpcRpcOnTimeOut, "RpcOnTimeOut", &Player::RpcOnTimeOut);
    RegisterMatchMessages();
    RegisterItemMessages();
    RegisterResultMessages();
    RegisterSyncMessages();
}

void Player::OnStartClient() {
    if (!ClientActive()) {
        Log::Warning("[Client] function 'Player::OnStartClient' called on server");
        return;
    }
    // Without this the seat would go with its scene, and its flags and number with it.
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    if (NetworkManager* nm = NetworkManager::Instance()) nm->RegisterPlayer(this);
}

void Player::OnStartLocalPlayer() {
    if (!ClientActive()) {
        Log::Warning("[Client] function 'Player::OnStartLocalPlayer' called on server");
        return;
    }
    // Starts from an empty snapshot, so fields not filled below hold their defaults rather than
    // values from an earlier start.
    playerInfo_ = ProfileSnapshot{};
    playerInfo_.name = SeatServices().ProfileName();
    playerInfo_.score = SeatServices().ProfileScore();
    playerInfo_.backendId = SeatServices().BackendId();
    playerInfo_.pictureURL = SeatServices().PictureUrl();
    // The joiner introduces itself; the host answers once both seats are there.
    if (!ServerActive()) SendProfileInfo();
}

void Player::OnEnterScene() {
    if (!ClientActive()) {
        Log::Warning("[Client] function 'Player::OnEnterScene' called on server");
        return;
    }
    NetworkManager* nm = NetworkManager::Instance();
    // In AI and test play a seat this machine has no authority over asks as well. In other modes
    // such a seat, for instance the opponent's copy, stops at the check below.
    const bool hostAsks = nm && (nm->IsAIPlay() || nm->IsTestPlay());
    if (!hasAuthority() && !hostAsks) return;
    SendCommand(Ids::kCmdCmdClientReadyInGameScene, "CmdClientReadyInGameScene", &Player::CmdClientReadyInGameScene);
}

// Spawns at once if the tee manager exists, otherwise subscribes to its arrival. The flag keeps a
// repeated command from adding a second handler.
void Player::CmdClientReadyInGameScene() {
    if (GolfTeeManager::Existing()) {
        SetSpawnGolferToServer();
        return;
    }
    if (isLateSetupGolfer_) return;  // already waiting for the tee manager
    isLateSetupGolfer_ = true;
    // The handler may run after this seat is gone, so it captures a Ref and does nothing when that
    // yields null.
    engine::Ref<Player> self(this);
    teeManagerHandler_ = GolfTeeManager::InstanceSet().Add([self] {
        if (Player* p = self.Get()) p->OnTeeManagerSet();
    });
}

void Player::OnTeeManagerSet() {
    if (!isLateSetupGolfer_) return;
    // One-shot: the handler is removed and the flag cleared, so a later course can wait again.
    GolfTeeManager::InstanceSet().Remove(teeManagerHandler_);
    isLateSetupGolfer_ = false;
    SetSpawnGolferToServer();
}

// Looks every quarter second until the connection exists and is ready, then re-enters
// SetSpawnGolferToServer, which runs its checks again from the top.
engine::Routine Player::WaitForClientReady() {
    while (true) {
        co_await engine::WaitForSeconds(0.25f);
        engine::NetworkConnection* conn = connectionToClient();
        if (conn && conn->isReady) {
            SetSpawnGolferToServer();
            co_return;
        }
    }
}

void Player::SetSpawnGolferToServer() {
    if (!ServerActive()) {
        Log::Warning("[Server] function 'Player::SetSpawnGolferToServer' called on client");
        return;
    }
    engine::NetworkConnection* conn = connectionToClient();
    // Nothing has been instantiated yet, so leaving here and starting over later leaves no
    // half-made golfer behind.
    if (!conn || !conn->isReady) {
        StartRoutine(WaitForClientReady());
        return;
    }
    NetworkManager* nm = NetworkManager::Instance();
    // The tutorial template is used only in the tutorial and only if one is set; otherwise the
    // ordinary one serves.
    engine::GameObject* templ = (nm && nm->IsTutorial() && tutorialGolferTemplate) ? tutorialGolferTemplate.Get()
                                                                                   : golferTemplate.Get();
    if (!templ) {
        Log::Error("[Player] no golfer template for seat " + std::to_string(playerId_));
        return;
    }
    engine::GameObject* go = engine::Instantiate(templ);
    if (!go) return;
    go->SetActive(true);
    Golfer* golfer = go->GetComponent<Golfer>();
    if (!golfer) {
        Log::Error("[Player] the golfer template has no golfer");
        // From here on the copy belongs to this method: each failure path destroys it, or it would
        // stay in the host's scene.
        engine::GameObject::Destroy(go);
        return;
    }
    engine::NetworkIdentity* id = GetIdentity();
    if (!id || !id->server() || !id->server()->SpawnWithClientAuthority(go, conn)) {
        Log::Error("[Player] the golfer could not be spawned");
        engine::GameObject::Destroy(go);
        return;
    }
    // Stored only after the spawn succeeded, so a failed attempt leaves the previous reference
    // untouched.
    myGolfer_ = engine::Ref<Golfer>(golfer);
    golfer->SetPlayerId(playerId_);
}

void Player::SetReadyInGameScene(Golfer* golfer) {
    if (!ClientActive()) {
        Log::Warning("[Client] function 'Player::SetReadyInGameScene' called on server");
        return;
    }
    // A null golfer keeps the one already known.
    if (golfer) myGolfer_ = engine::Ref<Golfer>(golfer);
    NetworkManager* nm = NetworkManager::Instance();
    if (hasAuthority() || (nm && (nm->IsAIPlay() || nm->IsTestPlay()))) SetupOwner();
}

void Player::SetupOwner() {
    // Drops the rematch wish of the previous match before this one starts.
    CallCmdClearRematchReady();
    // The in-match ball list belongs to the match screens; without one the seat still sends its
    // equipment, so that the round's ready barrier can pass.
    SendUsedItemData();
}


// Shared by the three ball spawners below. Returns null on any failure, after destroying a copy
// that could not be spawned.
engine::GameObject* Player::SpawnBallObject(engine::Transform* respawn) {
    if (!ServerActive()) {
        Log::Warning("[Server] function 'Player::CreateBall' called on client");
        return nullptr;
    }
    if (!ballTemplate || !respawn) {
        Log::Error("[Player] no ball template or tee to spawn a ball");
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(ballTemplate.Get());
    if (!go) return nullptr;
    // Placed before the spawn, so the ball is already at the tee when it goes out to the clients.
    go->GetTransform()->SetPosition(respawn->Position());
    go->GetTransform()->SetRotation(respawn->Rotation());
    go->SetActive(true);
    engine::NetworkIdentity* id = GetIdentity();
    engine::NetworkConnection* conn = connectionToClient();
    if (!id || !id->server() || !id->server()->SpawnWithClientAuthority(go, conn)) {
        Log::Error("[Player] the ball could not be spawned");
        engine::GameObject::Destroy(go);
        return nullptr;
    }
    return go;
}

GolfBall* Player::CreateBall(engine::Transform* respawn) {
    engine::GameObject* go = SpawnBallObject(respawn);
    // Null also when the spawned object carries no GolfBall.
    return go ? go->GetComponent<GolfBall>() : nullptr;
}

void Player::SpawnGolfBall() {
    ISeatRound* round = SeatRound();
    // Without a round the tee is null, which SpawnBallObject logs and refuses.
    SpawnBallObject(round ? round->RespawnTr() : nullptr);
}

void Player::CmdSpawnGolfBall() {
    ISeatRound* round = SeatRound();
    engine::GameObject* go = SpawnBallObject(round ? round->RespawnTr() : nullptr);
    if (!go) return;
    // Sent after the spawn because the call carries the spawned ball itself as its argument.
    if (myGolfer_) myGolfer_->SendRpc(MessageIds::Golfer::kRpcRpcSetupGolfBall, "RpcSetupGolfBall", go);
}

// Each sender only asks: the flag changes in the command's body through SetSyncVar, so on a joined
// client Ready() turns true when the synced value comes back, not when this returns.
void Player::CallCmdSetReady() { SendCommand(Ids::kCmdCmdSetReady, "CmdSetReady", &Player::CmdSetReady); }
void Player::CallCmdClearReady() { SendCommand(Ids::kCmdCmdClearReady, "CmdClearReady", &Player::CmdClearReady); }
void Player::CallCmdSetRematchReady() {
    SendCommand(Ids::kCmdCmdSetRematchReady, "CmdSetRematchReady", &Player::CmdSetRematchReady);
}
void Player::CallCmdClearRematchReady() {
    SendCommand(Ids::kCmdCmdClearRematchReady, "CmdClearRematchReady", &Player::CmdClearRematchReady);
}
void Player::CallCmdSetSceneChangeReady() {
    SendCommand(Ids::kCmdCmdSetSceneChangeReady, "CmdSetSceneChangeReady", &Player::CmdSetSceneChangeReady);
}
void Player::CallRpcOnTimeOut() { SendRpc(Ids::kRpcRpcOnTimeOut, "RpcOnTimeOut"); }

void Player::RpcOnTimeOut() {
    // A time-out that arrives while no round exists is ignored.
    if (ISeatRound* round = SeatRound()) round->OnTimeOut();
}

}  // namespace golf
