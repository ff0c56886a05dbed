/*
 * Drives the engine frame by frame until a network condition holds, records which network
 * callbacks a manager received, and finds the test players on either side. A test usually starts
 * managers, pumps until the expected players exist, then picks out the local and the other one and
 * checks their fields. The pumping is needed because messages cross real sockets and arrive some
 * frames after they are sent.
 */
#pragma once
// Helpers for tests that pump the network with real sockets.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkManagerBase.h"
#include "TestNetPlayer.h"

namespace nettest {

// Steps frames (which pump every manager) until `done` or `seconds` of wall time.
inline bool PumpUntil(engine::Engine& e, const std::function<bool()>& done, double seconds = 5.0) {
    // A steady clock keeps the deadline unaffected by changes to the system time.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        e.Step(1.0f / 60.0f);
        // Tested after the step, so with a positive time limit a frame normally runs even if the
        // condition already held.
        if (done()) return true;
        // Gives the sockets some real time. A pass simulates 1/60 s but may last little more than
        // 1 ms, so simulated time can run well ahead of wall time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A manager that counts the layer's callbacks.
class CountingManager : public engine::NetworkManagerBase {
public:
    // These totals are never reset, so a test with several phases must count from what earlier
    // phases left.
    int serverConnect = 0, serverDisconnect = 0, clientConnect = 0, clientDisconnect = 0, clientNotReady = 0;
    int matchCreated = 0, matchJoined = 0, matchListed = 0, destroyed = 0, dropped = 0;
    // Shared by the match callbacks below, so it holds the result of whichever came last.
    bool lastSuccess = false;
    std::vector<engine::RoomSnapshot> lastRooms;

    void OnServerConnect(engine::NetworkConnection* c) override {
        // Counted before the base class acts, so the number is already right if the default
        // handling stops the manager or calls back into it. The other overrides that forward keep
        // this order.
        ++serverConnect;
        NetworkManagerBase::OnServerConnect(c);
    }
    void OnServerDisconnect(engine::NetworkConnection* c) override {
        ++serverDisconnect;
        NetworkManagerBase::OnServerDisconnect(c);
    }
    void OnClientConnect(engine::NetworkConnection* c) override {
        ++clientConnect;
        NetworkManagerBase::OnClientConnect(c);
    }
    void OnClientDisconnect(engine::NetworkConnection* c) override {
        ++clientDisconnect;
        NetworkManagerBase::OnClientDisconnect(c);
    }
    // Only counts: unlike the other overrides, it doesn't pass the call on to the base class.
    void OnClientNotReady(engine::NetworkConnection*) override { ++clientNotReady; }
    void OnMatchCreate(bool ok, const std::string& info, const engine::MatchInfo& m) override {
        ++matchCreated;
        lastSuccess = ok;
        NetworkManagerBase::OnMatchCreate(ok, info, m);
    }
    void OnMatchJoined(bool ok, const std::string& info, const engine::MatchInfo& m) override {
        ++matchJoined;
        lastSuccess = ok;
        NetworkManagerBase::OnMatchJoined(ok, info, m);
    }
    void OnMatchList(bool ok, const std::string& info, const std::vector<engine::RoomSnapshot>& rooms) override {
        ++matchListed;
        lastSuccess = ok;
        lastRooms = rooms;
        NetworkManagerBase::OnMatchList(ok, info, rooms);
    }
    void OnDestroyMatch(bool ok, const std::string& info) override {
        ++destroyed;
        lastSuccess = ok;
        NetworkManagerBase::OnDestroyMatch(ok, info);
    }
    void OnDropConnection(bool ok, const std::string& info) override {
        ++dropped;
        lastSuccess = ok;
        NetworkManagerBase::OnDropConnection(ok, info);
    }
};

// Players spawned by a given side, in creation order.
inline std::vector<TestNetPlayer*> PlayersOf(engine::NetworkClient& client, engine::NetworkServer* server = nullptr) {
    std::vector<TestNetPlayer*> out;
    // With a server given, its objects are listed and `client` is ignored. The pointers returned
    // are plain ones, so fetch them again after pumping frames that may destroy players.
    const auto& objects = server ? server->Objects() : client.Objects();
    for (auto& [id, ref] : objects)
        if (ref)
            if (auto* p = ref->GetGameObject()->GetComponent<TestNetPlayer>()) out.push_back(p);
    return out;
}

// Returns null while no local player exists, which lets it serve as a condition for PumpUntil.
inline TestNetPlayer* LocalPlayer(const std::vector<TestNetPlayer*>& ps) {
    for (auto* p : ps)
        if (p->isLocalPlayer()) return p;
    return nullptr;
}
// Returns the first player that isn't local, so the answer is clear only in a session of two.
inline TestNetPlayer* OtherPlayer(const std::vector<TestNetPlayer*>& ps) {
    for (auto* p : ps)
        if (!p->isLocalPlayer()) return p;
    return nullptr;
}

}  // namespace nettest
