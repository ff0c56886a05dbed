#pragma once
// What the seats need of the round controller above them, and the services of the player store,
// the maintenance gate and matchmaking that later work installs. With none installed a game
// takes the test-play path: no profile, no gate, a local host.
#include <functional>
#include <string>

#include "engine/core/Transform.h"
#include "game/gameplay/RoundServices.h"

namespace golf {

class ISeatRound {
public:
    virtual ~ISeatRound() = default;
    virtual engine::Transform* RespawnTr() const = 0;
    // The host's turn timer ran out: every machine ends the turn as timed out.
    virtual void OnTimeOut() = 0;
};

inline ISeatRound* SeatRound() { return FindCached<ISeatRound>(); }

// The own profile as the player store knows it, and the maintenance check before a game.
class ISeatServices {
public:
    virtual ~ISeatServices() = default;
    virtual std::string ProfileName() const { return "Player"; }
    virtual int ProfileScore() const { return 0; }
    // Calls `proceed` when no maintenance or forced update stands in the way.
    virtual void CheckMaintenance(std::function<void()> proceed) { proceed(); }
    // Stores the round's resync text on the backend; `stored` runs once it is kept. Without a
    // player store nothing is stored and `stored` does not run.
    virtual void UpdateSyncData(const std::string& /*json*/, std::function<void()> /*stored*/) {}
};

// The installed services of the current engine, or the test-play defaults.
ISeatServices& SeatServices();
void InstallSeatServices(ISeatServices* services);

}  // namespace golf
