#pragma once
// The round-data resync between the two machines of a match. One machine asks ("Play"): the
// other stores its round data on the backend -- once its landed ball has given way to the next
// turn -- and then asks the first to load it, which reads it back from the backend and jumps to
// the other's turn, timer, camera, ball and scores. The other requests leave the match ("Pause"
// with the disconnect settlement, "End" and "Main" without). The chain keeps what this machine
// asked for, so that a peer's load request or a loaded dictionary that nobody asked for is
// dropped.
#include <functional>
#include <map>
#include <string>

#include "game/core/GameTypes.h"

namespace golf {

// The chain's messages to the other machine: the resync request on the seat, and the load request
// on the own golfer's touch relay. The host sends client calls, a client commands.
enum class ESyncMessage { RpcSetSyncData, CmdSetSyncData, RpcSetLoadBackendSyncData, CmdSetLoadBackendSyncData };
const char* ToString(ESyncMessage m);

// Where a set-sync message arrived, as its receiver sees it.
struct SyncArrival {
    bool isCommand = false;       // a command (on the host) or a client call (on a client)
    bool onHost = false;          // this machine hosts the match
    bool matchBetweenTwo = false;  // a match with another machine (not the computer)
    bool inGame = false;          // the match's course is running
    bool ownSeat = false;         // the object is this machine's own seat
    bool opponentSeat = false;    // the object is the paired opponent's seat
};
// Whether the message comes from the paired opponent: a command from the client's seat on the
// host, or the host seat's client call on a client, while a match between two machines runs.
bool IsFromPairedSeat(const SyncArrival& a);

// What the chain does on this machine (the seat's network object and the round above it).
class ISyncSide {
public:
    virtual ~ISyncSide() = default;
    virtual bool IsHost() const = 0;
    virtual void Send(ESyncMessage message) = 0;
    // The backend's disconnect settlement of the match (a leave: the match is forfeited).
    virtual void AskDisconnectSettlement() = 0;
    // Back home through the round controller.
    virtual void ReturnHome() = 0;
    // Whether a round controller exists, its state, and whether the current ball has come down.
    virtual bool HasRound() const = 0;
    virtual EGameState RoundState() const = 0;
    virtual bool BallLanded() const = 0;
    // The round controller uploads its resync dictionary; `stored` runs once the backend kept it,
    // with this machine's side as it is then.
    virtual void UploadRoundData(std::function<void(ISyncSide&)> stored) = 0;
    // The other player's uploaded round data is read back from the backend.
    virtual void LoadOtherRoundData() = 0;
    // The round controller applies a dictionary read back from the backend.
    virtual void ApplyRoundData(const std::map<std::string, std::string>& data) = 0;
    // Wall time in seconds (the wait for the next turn is bounded on it).
    virtual double WallNow() const = 0;
    // The player is leaving the match: nothing more is started.
    virtual bool Leaving() const = 0;
};

class SyncChain {
public:
    // How long a machine waits for its round to be ready again after a landed ball.
    static constexpr double kReadyWaitSeconds = 20.0;

    // `SyncDataRequest`: "Play" asks the other machine; "Pause" settles the leave and goes home;
    // "End" and "Main" go home; any other state does nothing.
    void Request(const std::string& state, ISyncSide& side);
    // The other machine's set-sync message arrived (its sender already checked).
    void OnSetSyncData(ISyncSide& side);
    // One frame while an arrival waits for the round to be ready (`Waiting`).
    void Frame(ISyncSide& side);
    // The other machine has stored its data and asks this one to load it: acted on only when
    // this machine asked for a resync.
    bool OnLoadAsked(ISyncSide& side);
    // The other player's data came back from the backend: applied only when this machine asked.
    bool OnLoaded(const std::map<std::string, std::string>& data, ISyncSide& side);

    bool Waiting() const { return waiting_; }
    bool Uploading() const { return uploading_; }
    bool AwaitingLoad() const { return awaitingLoad_; }
    bool AwaitingData() const { return awaitingData_; }

private:
    void Upload(ISyncSide& side);
    bool waiting_ = false;
    double waitUntil_ = 0;
    bool uploading_ = false;
    bool awaitingLoad_ = false;  // this machine asked; the other's load request may come
    bool awaitingData_ = false;  // this machine asked the backend for the other's data
};

}  // namespace golf
