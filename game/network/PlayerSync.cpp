// The seat's part of the round-data resync: the request, the set-sync message each way, the wait
// for the next turn after a landed ball, the upload and the other machine's load. The set-sync
// messages are acted on only from the paired seat of a match under way; a load request or a
// loaded dictionary only when this machine asked for the resync.
#include "game/network/PlayerSync.h"

#include "engine/core/Log.h"
#include "engine/net/NetClock.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/InputControl.h"
#include "game/network/MatchEconomy.h"
#include "game/network/MessageIds.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/SeatLinks.h"

namespace golf {

using engine::Log;
namespace Ids = MessageIds::Player;

// ---- the chain ---------------------------------------------------------------------------------

const char* ToString(ESyncMessage m) {
    // There is no default case; a value outside the four enumerators falls through to the empty
    // string.
    switch (m) {
        case ESyncMessage::RpcSetSyncData: return "RpcSetSyncData";
        case ESyncMessage::CmdSetSyncData: return "CmdSetSyncData";
        case ESyncMessage::RpcSetLoadBackendSyncData: return "RpcSetLoadBackendSyncData";
        case ESyncMessage::CmdSetLoadBackendSyncData: return "CmdSetLoadBackendSyncData";
    }
    return "";
}

bool IsFromPairedSeat(const SyncArrival& a) {
    // All the state conditions must hold before the direction is looked at. The last line then
    // compares the two flags: a command on the host (true, true) and a client call on a client
    // (false, false) pass, while a client call met on the host (false, true) is refused.
    if (!a.matchBetweenTwo || !a.inGame || a.ownSeat || !a.opponentSeat) return false;
    // Commands reach only the host; client calls are the host's, read on a client.
    return a.isCommand == a.onHost;
}

void SyncChain::Request(const std::string& state, ISyncSide& side) {
    if (state == "Play") {
        // Nothing is marked as awaited when the player is leaving, so a later load request finds
        // awaitingLoad_ unchanged by this call.
        if (side.Leaving()) {
            Log::Info("[Player] no resync is asked while leaving the match");
            return;
        }
        // Set before the message goes out, because OnLoadAsked drops a load request that arrives
        // while this flag is false.
        awaitingLoad_ = true;
        side.Send(side.IsHost() ? ESyncMessage::RpcSetSyncData : ESyncMessage::CmdSetSyncData);
        return;
    }
    if (state == "Pause") {
        Log::Info("Other Player Pause");
        side.AskDisconnectSettlement();
        side.ReturnHome();
        return;
    }
    if (state == "End" || state == "Main") {
        side.ReturnHome();
        return;
    }
    // Any other state asks for nothing.
}

void SyncChain::OnSetSyncData(ISyncSide& side) {
    if (!side.HasRound()) {
        Log::Warning("[Player] a resync request without a round was dropped");
        return;
    }
    if (side.Leaving()) {
        Log::Info("[Player] a resync request while leaving the match was dropped");
        return;
    }
    // One resync is served at a time: waiting_ covers the time until the next turn, uploading_ the
    // time until the backend has answered. A request that comes in between is dropped, not queued.
    if (waiting_ || uploading_) {
        Log::Info("[Player] a resync request while one is under way was dropped");
        return;
    }
    // With the round at its end there is no turn left to hand over, so this machine goes home and
    // sends no answer.
    if (side.RoundState() == EGameState::End) {
        Log::Info("Other Player Game End");
        side.ReturnHome();
        return;
    }
    // A ball that has not landed, or a round already back at Ready, needs no wait and goes
    // straight to Upload. Only a landed ball in another state is parked, to be picked up by Frame.
    if (side.BallLanded() && side.RoundState() != EGameState::Ready) {
        // The shot has come down: the round data is sent once the next turn is set up.
        waiting_ = true;
        // The deadline is fixed once, at arrival: a request taken at wall time 100 is given up
        // from 120 on.
        waitUntil_ = side.WallNow() + kReadyWaitSeconds;
        return;
    }
    Upload(side);
}

void SyncChain::Frame(ISyncSide& side) {
    if (!waiting_) return;
    // The round or the match can go away between two frames, so both are tested again before the
    // state is read. Clearing waiting_ is also what ends the routine in WaitForReadyToSync.
    if (!side.HasRound() || side.Leaving()) {
        waiting_ = false;
        Log::Info("[Player] the resync wait ended with the round");
        return;
    }
    const EGameState s = side.RoundState();
    // Ready is tested before the deadline, so a round that becomes ready on the very frame the
    // time runs out is still uploaded.
    if (s == EGameState::Ready) {
        // The wait is closed before Upload raises uploading_, so the two flags are not up
        // together.
        waiting_ = false;
        Upload(side);
        return;
    }
    if (s == EGameState::End || side.WallNow() >= waitUntil_) {
        waiting_ = false;
        Log::Warning(std::string("[Player] the round was not ready again ") +
                     (s == EGameState::End ? "before it ended" : "in time") + ": the resync is given up");
    }
}

void SyncChain::Upload(ISyncSide& side) {
    uploading_ = true;
    // The callback takes the side as a parameter and does not capture the one above, which lives
    // on the caller's stack and is gone by the time a late answer comes. It does capture the chain
    // itself, so the chain must outlive the call; SeatSyncSide sees to that by running it only
    // while the seat that holds the chain exists.
    side.UploadRoundData([this](ISyncSide& now) {
        // Cleared before the leaving test, so the chain does not stay busy when the load request
        // is held back.
        uploading_ = false;
        if (now.Leaving()) return;
        now.Send(now.IsHost() ? ESyncMessage::RpcSetLoadBackendSyncData : ESyncMessage::CmdSetLoadBackendSyncData);
    });
}

// Second step on the asking machine. The permission moves from awaitingLoad_ to awaitingData_, so
// one request allows one load and a repeated load request is dropped. Returns true when the load
// was started.
bool SyncChain::OnLoadAsked(ISyncSide& side) {
    if (!awaitingLoad_) {
        Log::Warning("[Player] a request to load the other player's round data that this machine never asked for was dropped");
        return false;
    }
    if (side.Leaving() || !side.HasRound()) {
        // The request is used up even though nothing is loaded, so a load request repeated later
        // is not honoured for a round that has ended.
        awaitingLoad_ = false;
        Log::Info("[Player] the other player's round data is not loaded: the round is over");
        return false;
    }
    awaitingLoad_ = false;
    // Raised before the load starts, so that OnLoaded accepts the dictionary however soon it comes
    // back.
    awaitingData_ = true;
    side.LoadOtherRoundData();
    return true;
}

bool SyncChain::OnLoaded(const std::map<std::string, std::string>& data, ISyncSide& side) {
    if (!awaitingData_) {
        Log::Warning("[Player] round data that this machine never asked for was dropped");
        return false;
    }
    // Used up before the other tests: a dictionary is applied at most once per load, and one that
    // comes too late does not leave the flag up for the next round.
    awaitingData_ = false;
    if (side.Leaving() || !side.HasRound()) {
        Log::Info("[Player] the other player's round data came after the round: not applied");
        return false;
    }
    side.ApplyRoundData(data);
    return true;
}

// ---- the seat ----------------------------------------------------------------------------------

namespace {

void NoteSync(const char* what) {
    NetworkManager* nm = NetworkManager::Instance();
    if (nm && nm->matchObservers.onResync) nm->matchObservers.onResync(what);
}

// The chain's view of this machine: the own seat, the round above it and the player store.
class SeatSyncSide final : public ISyncSide {
public:
    // Holds just a reference to the seat, so it is cheap to build on the stack for one call and
    // must not be kept beyond it.
    explicit SeatSyncSide(Player& own) : own_(own) {}
    bool IsHost() const override { return own_.ServerActive(); }
    void Send(ESyncMessage m) override {
        switch (m) {
            case ESyncMessage::RpcSetSyncData: own_.CallRpcSetSyncData(); return;
            case ESyncMessage::CmdSetSyncData: own_.CallCmdSetSyncData(); return;
            // The load messages leave the switch, since they travel through the own golfer's
            // InputControl and not through the seat; the code below needs a golfer for them.
            case ESyncMessage::RpcSetLoadBackendSyncData:
            case ESyncMessage::CmdSetLoadBackendSyncData: break;
        }
        Golfer* g = own_.MyGolfer();
        InputControl* ic = g ? g->InputEvent() : nullptr;
        if (!ic) {
            Log::Warning("[Player] no own golfer to ask the other machine to load the round data");
            return;
        }
        if (m == ESyncMessage::RpcSetLoadBackendSyncData) ic->CallRpcSetLoadBackendSyncData();
        else ic->CallCmdSetLoadBackendSyncData();
    }
    void AskDisconnectSettlement() override { MatchEconomy::Of().Leave(); }
    void ReturnHome() override {
        if (ISeatRound* round = SeatRound()) round->ReturnHome();
        else if (NetworkManager* nm = NetworkManager::Instance()) nm->ReturnToMainScene();
    }
    bool HasRound() const override { return SeatRound() != nullptr; }
    EGameState RoundState() const override {
        ISeatRound* round = SeatRound();
        // Without a round the state is None, which matches neither Ready nor End in the chain.
        return round ? round->SeatRoundState() : EGameState::None;
    }
    bool BallLanded() const override {
        ISeatRound* round = SeatRound();
        return round && round->CurrentBallLanded();
    }
    void UploadRoundData(std::function<void(ISyncSide&)> stored) override {
        ISeatRound* round = SeatRound();
        if (!round) return;
        // The round and this seat may be gone when the backend answers.
        engine::Ref<Player> self(&own_);
        round->UploadRoundData([self, stored = std::move(stored)] {
            if (Player* p = self.Get()) {
                NoteSync("stored");
                // A fresh side is built from the seat that is still alive; the object that started
                // the upload may already be destroyed.
                SeatSyncSide side(*p);
                stored(side);
            }
        });
    }
    void LoadOtherRoundData() override {
        NetworkManager* nm = NetworkManager::Instance();
        const std::string other = nm ? nm->OpponentProfile().backendId : "";
        if (other.empty()) {
            Log::Warning("[Player] no opponent to load the round data of");
            return;
        }
        NoteSync("load");
        SeatServices().LoadSyncData(other);
    }
    void ApplyRoundData(const std::map<std::string, std::string>& data) override {
        ISeatRound* round = SeatRound();
        if (!round) return;
        round->ApplyRoundData(data);
        NoteSync("applied");
    }
    double WallNow() const override { return engine::NetWallTime(); }
    bool Leaving() const override {
        NetworkManager* nm = NetworkManager::Instance();
        // A missing manager counts as leaving, so the chain sends and loads nothing once the
        // network side is gone.
        return !nm || nm->IsLeaving() || MatchEconomy::Of().IsLeaving();
    }

private:
    Player& own_;
};

// The own seat of this machine, which keeps the chain.
Player* OwnSeat() {
    NetworkManager* nm = NetworkManager::Instance();
    return nm ? nm->GetOwnerPlayer() : nullptr;
}

}  // namespace

void Player::RegisterSyncMessages() {
    RegisterCommand<Player>("Player", Ids::kCmdCmdSetSyncData, "CmdSetSyncData", &Player::CmdSetSyncData);
    RegisterRpc<Player>("Player", Ids::kRpcRpcSetSyncData, "RpcSetSyncData", &Player::RpcSetSyncData);
}

void Player::SyncDataRequest(const std::string& state) {
    // The chain that remembers the request sits in the seat it is called on, and answers are
    // matched against the own seat's chain, so a request on another seat would not be found again.
    if (!hasAuthority()) {
        Log::Warning("[Player] a resync is asked only by this machine's own seat");
        return;
    }
    NoteSync("request");
    SeatSyncSide side(*this);
    sync_.Request(state, side);
}

void Player::CallRpcSetSyncData() { SendRpc(Ids::kRpcRpcSetSyncData, "RpcSetSyncData"); }

void Player::CallCmdSetSyncData() { SendCommand(Ids::kCmdCmdSetSyncData, "CmdSetSyncData", &Player::CmdSetSyncData); }

// Collects what this machine knows about the arrival and leaves the decision to IsFromPairedSeat.
// With no manager the match, game and opponent flags stay false, so the message is refused.
bool Player::IsPairedPeerSeat(bool isCommand) const {
    NetworkManager* nm = NetworkManager::Instance();
    SyncArrival a;
    a.isCommand = isCommand;
    a.onHost = ServerActive();
    a.matchBetweenTwo = nm && nm->IsMultiPlay();
    a.inGame = nm && nm->NetworkState() == NetworkManager::ENetworkState::InGame;
    a.ownSeat = hasAuthority();
    a.opponentSeat = nm && nm->GetOtherPlayer() == this;
    const bool ok = IsFromPairedSeat(a);
    if (!ok) Log::Warning("[Player] a resync request that is not the paired opponent's was dropped");
    return ok;
}

void Player::CmdSetSyncData() {
    if (!IsPairedPeerSeat(true)) return;
    OnSetSyncDataArrived();
}

void Player::RpcSetSyncData() {
    if (ServerActive()) return;  // the host's own request, met again on the host
    if (!IsPairedPeerSeat(false)) return;
    OnSetSyncDataArrived();
}

// Runs on the opponent's seat object, where the message arrived, but the work is handed to the own
// seat, whose chain holds this machine's state.
void Player::OnSetSyncDataArrived() {
    Player* own = OwnSeat();
    if (!own) {
        Log::Warning("[Player] a resync request without an own seat was dropped");
        return;
    }
    NoteSync("arrived");
    SeatSyncSide side(*own);
    own->sync_.OnSetSyncData(side);
    // An arrival that was uploaded at once or dropped with no wait pending needs no routine; a
    // parked one needs Frame to be called until it resolves.
    if (own->sync_.Waiting()) own->StartRoutine(own->WaitForReadyToSync());
}

// Drives the parked arrival frame by frame until Frame clears waiting_. It yields first, so the
// first look at the round comes a frame after the arrival, and the side is rebuilt each time so
// none is held across a suspension.
engine::Routine Player::WaitForReadyToSync() {
    while (sync_.Waiting()) {
        co_await engine::NextFrame{};
        SeatSyncSide side(*this);
        sync_.Frame(side);
    }
}

// No sender check is made here; the chain's own awaitingLoad_ decides whether the request is acted
// on.
void Player::OnLoadRoundDataAsked() {
    SeatSyncSide side(*this);
    sync_.OnLoadAsked(side);
}

void Player::OnRoundDataLoaded(const std::map<std::string, std::string>& data) {
    SeatSyncSide side(*this);
    sync_.OnLoaded(data, side);
}

}  // namespace golf
