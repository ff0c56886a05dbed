#pragma once
// What the seats need of the round controller above them, and the services of the player store,
// the maintenance gate and matchmaking that later work installs. With none installed a game
// takes the test-play path: no profile, no gate, a local host.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Transform.h"
#include "game/core/GameTypes.h"
#include "game/gameplay/RoundServices.h"
#include "game/network/MatchRecords.h"

namespace golf {

class ISeatRound {
public:
    virtual ~ISeatRound() = default;
    virtual engine::Transform* RespawnTr() const = 0;
    // The host's turn timer ran out: every machine ends the turn as timed out.
    virtual void OnTimeOut() = 0;
    virtual EGameState SeatRoundState() const = 0;
    // The other machine was lost after the round started: the stayer wins.
    virtual void DropOtherPlayer() = 0;
    // The round-data resync: whether the current ball has come down, the upload of the round's
    // dictionary (`stored` runs once the backend kept it), the apply of the other machine's
    // dictionary as read back from the backend, and the way home through the round controller.
    virtual bool CurrentBallLanded() const { return false; }
    virtual void UploadRoundData(std::function<void()> stored) { (void)stored; }
    virtual void ApplyRoundData(const std::map<std::string, std::string>& data) { (void)data; }
    virtual void ReturnHome() {}
};

inline ISeatRound* SeatRound() { return FindCached<ISeatRound>(); }

// The presence the backend keeps for a player (the values of the player store's own states).
enum class EPresence { None = 0, Idle = 1, Playing = 2, WaitMatch = 3, Matched = 4, Pause = 5, Quit = 6 };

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
    // Reads back the round data the other player stored (it arrives through the own seat's
    // Player::OnRoundDataLoaded), and tells the backend the match state ("Play", "Main", "End").
    virtual void LoadSyncData(const std::string& /*otherBackendId*/) {}
    virtual void ReportMatchState(const std::string& /*state*/) {}

    // ---- what matchmaking asks of the player store (test-play defaults: the warm-up course) ----
    virtual std::string BackendId() const { return ""; }
    virtual std::string PictureUrl() const { return ""; }
    // The name of a default profile picture of the player store (0: the own one until a social
    // picture arrives, 1: the opponent's); "" when there is none.
    virtual std::string DefaultPictureName(int /*index*/) const { return ""; }
    virtual int Coin() const { return 0; }
    virtual std::string MatchVersion() const { return "1"; }
    // A map both players can pay for with `fee` coins, or "" when there is none.
    virtual std::string EnterTeeByEntryFee(int /*fee*/) const { return "EasyWarmUp"; }
    // A map both players may enter: its fee within `coin` and its minimum score within `score`
    // (the lower of the two players' coins and scores), or "" when there is none.
    virtual std::string EnterTeeForBoth(int coin, int /*score*/) const { return EnterTeeByEntryFee(coin); }
    // The course scene of a tee.
    virtual std::string EnterSceneName(const std::string& teeName) const { return teeName; }
    // Whether this player may enter the map with its score `eloScore` (its fee and minimum score).
    virtual bool CanEnterMap(const std::string& teeName, int /*eloScore*/) const { return !teeName.empty(); }
    // Records the opponent on the backend; `done` runs once it answered (or at once without a store).
    virtual void RecordOpponent(const std::string& /*backendId*/, int /*score*/, const std::string& /*teeName*/,
                                std::function<void()> done) {
        done();
    }
    // What this player plays with: avatar, driver and its level, its ball items (the equipment
    // record sent to the opponent in a match), and the ball played when no item is chosen.
    virtual UsedItemData OwnUsedItems() const { return UsedItemData{}; }
    virtual std::string DefaultBallId() const { return ""; }
    // Tells the backend where this player stands (a friend's invitation checks it).
    virtual void ReportPresence(EPresence /*state*/) {}
    // The friend-match mailbox poll: stopped while a match is paired, started again after it.
    virtual void StartMailboxPoll() {}
    virtual void StopMailboxPoll() {}
    // Back home after a game: the maintenance check; `proceed` runs once it has passed. A check
    // that could not be made lets home come back too (the next game start checks again).
    virtual void CheckMaintenanceAtHome(std::function<void()> proceed) { proceed(); }
    // Home is back: its screens refresh what a game may have changed (leaderboard, home panels).
    virtual void RefreshHome() {}
};

// A picture address may name one of the game's own pictures instead of one to download:
// "sprite:" and the picture's name (the computer opponent's default picture is one).
inline constexpr const char* kOwnPictureScheme = "sprite:";
inline std::string OwnPictureAddress(const std::string& pictureName) {
    return pictureName.empty() ? "" : kOwnPictureScheme + pictureName;
}
// The picture's name when `address` names one of the game's own pictures.
inline std::optional<std::string> OwnPictureName(const std::string& address) {
    const std::string scheme = kOwnPictureScheme;
    if (address.size() <= scheme.size() || address.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    return address.substr(scheme.size());
}

// The installed services of the current engine, or the test-play defaults.
ISeatServices& SeatServices();
void InstallSeatServices(ISeatServices* services);

}  // namespace golf
