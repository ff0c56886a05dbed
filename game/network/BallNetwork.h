#pragma once
// Carries a ball's launch record over the match layer: the shooting client's command to the
// host, the host's client call to every machine.
#include "engine/net/NetworkBehaviour.h"
#include "game/gameplay/RoundServices.h"
#include "game/network/MatchRecords.h"

namespace golf {

class GolfBallNetwork : public engine::CloneableComponent<GolfBallNetwork, engine::NetworkBehaviour>, public IShotRelay {
public:
    static void RegisterClass();
    const char* NetClassName() const override { return "GolfBall"; }
    bool OnSerialize(engine::NetworkWriter& w, bool initialState) override;
    void OnDeserialize(engine::NetworkReader&, bool) override {}

    bool RelayShot(const ShootingInfoSnapshot& info) override;
    void CmdShooting(ShootingInfoSnapshot info);
    void RpcShooting(ShootingInfoSnapshot info);
};

}  // namespace golf
