#pragma once
// What the ball, the tee manager and their helpers need of the subsystems built around them (the
// catalog and inventory of the player store, the round controller and the network manager). Each
// is a small interface with defaults that let a shot be played with no backend and no round:
// nothing is in the catalog, this machine is the host, it is always this machine's turn and the
// game type is None (a test play).
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Vector.h"
#include "game/core/GameTypes.h"

namespace engine {
class ServiceRegistry;
}

namespace golf {

class DrawBallPath;

// Catalog custom data of items and the upgrade distances of drivers.
class IItemStats {
public:
    virtual ~IItemStats() = default;
    // The item's custom-data text under the key; nothing when the item or key is unknown.
    virtual std::optional<std::string> GetCatalogCustomData(const std::string& /*itemId*/,
                                                            const std::string& /*key*/) const {
        return std::nullopt;
    }
    // The custom-data value as a number; 0 when missing or not a number.
    virtual float GetCatalogCustomDataFloat(const std::string& itemId, const std::string& key) const;
    // A driver's carry at an upgrade level ("upgradeleveldistance-<level>"); 0 when unknown.
    virtual float GetItemUpgradeLevelDistance(const std::string& itemId, int level) const;

    // The catalog installed in the current engine.
    static const IItemStats& Current();
    static void Install(const IItemStats* stats);  // null goes back to the empty catalog
};

// The computer opponent's driver, as the ball of its turn needs it.
struct OpponentDriver {
    std::string driverId;
    int level = 1;
};

// The round controller and the network manager as seen from a shot.
class IRoundLink {
public:
    virtual ~IRoundLink() = default;
    virtual EGameType GameType() const { return EGameType::None; }
    bool IsTestPlay() const {
        EGameType t = GameType();
        return t == EGameType::None || t == EGameType::Testplay || t == EGameType::Tutorial;
    }
    bool IsAIPlay() const { return GameType() == EGameType::AIPlay; }
    // A server runs on this machine (single play hosts locally).
    virtual bool IsServer() const { return true; }
    // This machine has authority over the golfer whose turn it is.
    virtual bool IsMyTurn() const { return true; }

    // Round resync dictionary; ignored while no round controller exists.
    virtual void SetDicSyncData(const std::string& /*key*/, const std::string& /*value*/) {}
    // The host's ball came to rest (fieldType None when it left the course).
    virtual void SetupNextTurn(const engine::Vector3& /*ballPosition*/, EFieldType /*fieldType*/) {}
    // A shot was launched on this machine.
    virtual void UpdateAfterShooting(EBallFlightType /*flightType*/, bool /*isPerfect*/) {}
    // The current mode's path drawer, when it has one.
    virtual DrawBallPath* ModeDrawPath() const { return nullptr; }
    // The other machine stored its round data and asks this one to load it (the resync chain
    // decides whether this machine asked for it).
    virtual void LoadOtherRoundData() {}

    // The computer opponent's driver, when the other seat is a computer player.
    virtual std::optional<OpponentDriver> OtherComputerDriver() const { return std::nullopt; }
    // The avatar the avatar panel shows for the other seat ("" when none).
    virtual std::string OtherAvatarID() const { return ""; }

    // The link installed in the current engine.
    static IRoundLink& Current();
    static IRoundLink* Installed();         // null while the default is in use
    static void Install(IRoundLink* link);  // null goes back to the default (no round)
};

// Installs a link in the current engine for the lifetime of a scope (tests, the shot harness),
// then puts back the link it replaced.
class ScopedRoundLink {
public:
    explicit ScopedRoundLink(IRoundLink* link);
    ~ScopedRoundLink();
    ScopedRoundLink(const ScopedRoundLink&) = delete;
    ScopedRoundLink& operator=(const ScopedRoundLink&) = delete;

private:
    engine::ServiceRegistry* registry_;
    std::weak_ptr<const void> alive_;
    IRoundLink* previous_;
};

}  // namespace golf
