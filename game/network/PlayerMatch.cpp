// The seat's match messages: the profile exchange, the host's tee choice and the scene switch.
#include "engine/core/Log.h"
#include "game/network/MessageIds.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/SeatLinks.h"

namespace golf {

using engine::Log;
namespace Ids = MessageIds::Player;

// The id and the name string in a registration match those passed to SendCommand or SendRpc in the
// methods below, so a change to one side has to be made on the other as well.
void Player::RegisterMatchMessages() {
    RegisterCommand<Player>("Player", Ids::kCmdCmdReciveProfileInfo, "CmdReciveProfileInfo",
                            &Player::CmdReciveProfileInfo);
    RegisterRpc<Player>("Player", Ids::kRpcRpcReciveProfileInfo, "RpcReciveProfileInfo", &Player::RpcReciveProfileInfo);
    RegisterRpc<Player>("Player", Ids::kRpcRpcSetMatchTeeName, "RpcSetMatchTeeName", &Player::RpcSetMatchTeeName);
    RegisterRpc<Player>("Player", Ids::kRpcRpcStartSceneChanged, "RpcStartSceneChanged", &Player::RpcStartSceneChanged);
}

void Player::SendProfileInfo() {
    NetworkManager* nm = NetworkManager::Instance();
    // A copy is filled in, so the coin, tee and scene values go out with the message while
    // playerInfo_ keeps its own. Without a manager the copy is sent as it stands.
    ProfileSnapshot info = playerInfo_;
    if (nm) {
        info.coin = SeatServices().Coin();
        info.teeName = nm->MatchTeeName();
        info.sceneName = nm->EnterMatchSceneName();
    }
    // The host has no one to command, so its profile travels as a client call; a client's goes up
    // as a command and ends in OnJoinerProfile.
    if (ServerActive()) SendRpc(Ids::kRpcRpcReciveProfileInfo, "RpcReciveProfileInfo", info);
    else SendCommand(Ids::kCmdCmdReciveProfileInfo, "CmdReciveProfileInfo", &Player::CmdReciveProfileInfo, info);
}

void Player::CmdReciveProfileInfo(ProfileSnapshot info) {
    if (NetworkManager* nm = NetworkManager::Instance()) nm->OnJoinerProfile(this, std::move(info));
}

void Player::RpcReciveProfileInfo(ProfileSnapshot info) {
    if (ServerActive()) return;  // the host's own profile, met again on the host
    if (NetworkManager* nm = NetworkManager::Instance()) nm->OnHostProfile(std::move(info));
}

void Player::CallRpcSetMatchTeeName(const std::string& teeName) {
    SendRpc(Ids::kRpcRpcSetMatchTeeName, "RpcSetMatchTeeName", teeName);
}

// There is no ServerActive() return here, unlike in RpcReciveProfileInfo, so a host that meets its
// own call again handles it through OnMatchTeeName too.
void Player::RpcSetMatchTeeName(std::string teeName) {
    if (NetworkManager* nm = NetworkManager::Instance()) nm->OnMatchTeeName(teeName);
}

void Player::CallRpcStartSceneChanged() { SendRpc(Ids::kRpcRpcStartSceneChanged, "RpcStartSceneChanged"); }

void Player::RpcStartSceneChanged() {
    if (NetworkManager* nm = NetworkManager::Instance()) nm->OnStartSceneChanged();
}

}  // namespace golf
