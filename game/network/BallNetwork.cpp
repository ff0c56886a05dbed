/*
 * Moves a shot between machines and ends each path in GolfBall::ShootingFromClient. RelayShot is
 * the entry: the server sends the client call, while a client sends the command and launches its
 * own ball directly. CmdShooting then checks the turn on the host before launching there.
 * RegisterClass ties both message ids to their handlers.
 */
#include "game/network/BallNetwork.h"

#include "engine/core/Log.h"
#include "game/gameplay/GolfBall.h"
#include "game/network/MessageIds.h"

namespace golf {

namespace Ids = MessageIds::GolfBall;

void GolfBallNetwork::RegisterClass() {
    RegisterNetworkClass("GolfBall", 0);
    RegisterCommand<GolfBallNetwork>("GolfBall", Ids::kCmdCmdShooting, "CmdShooting", &GolfBallNetwork::CmdShooting);
    RegisterRpc<GolfBallNetwork>("GolfBall", Ids::kRpcRpcShooting, "RpcShooting", &GolfBallNetwork::RpcShooting);
}

// The ball writes no state and never reports a change.
bool GolfBallNetwork::OnSerialize(engine::NetworkWriter& w, bool initialState) {
    if (!initialState) w.WritePackedUInt32(0);
    return false;
}

bool GolfBallNetwork::RelayShot(const ShootingInfoSnapshot& info) {
    // Without a net id the ball cannot be addressed over the network; false tells the caller that
    // nothing was sent or launched.
    if (netId().IsEmpty()) return false;
    if (ServerActive()) {
        SendRpc(Ids::kRpcRpcShooting, "RpcShooting", info);
        return true;
    }
    SendCommand(Ids::kCmdCmdShooting, "CmdShooting", &GolfBallNetwork::CmdShooting, info);
    // The shooter's ball starts now instead of waiting for an answer from the host.
    if (auto* ball = GetComponent<GolfBall>()) ball->ShootingFromClient(info);
    return true;
}

void GolfBallNetwork::CmdShooting(ShootingInfoSnapshot info) {
    IGolferRound* round = GolferRound();
    GolfBall* ball = GetComponent<GolfBall>();
    // Without a round service there is no turn to check against, and the shot is accepted.
    if (round && (!round->IsPlayReady() || !round->IsCurrentBall(ball))) {
        engine::Log::Warning("[GolfBall] CmdShooting outside a ready turn or for another ball was dropped");
        return;
    }
    if (ball) ball->ShootingFromClient(info);
}

void GolfBallNetwork::RpcShooting(ShootingInfoSnapshot info) {
    if (auto* ball = GetComponent<GolfBall>()) ball->ShootingFromClient(info);
}

}  // namespace golf
