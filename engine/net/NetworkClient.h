#pragma once
// The client side: a connection to a server (ENet, relay, or the host's own in-process link),
// the ready flag, player requests, and the copies of the server's objects built from registered
// templates. Pumped on the main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/RelayProtocol.h"
#include "engine/net/Transport.h"

namespace engine {

class NetworkIdentity;
class NetworkServer;
class RelayMatchmaker;
using relay::MatchInfo;

class NetworkClient {
public:
    struct Callbacks {
        std::function<void(NetworkConnection*)> onConnect;
        std::function<void(NetworkConnection*)> onDisconnect;  // the host was lost (not when we stopped)
        std::function<void(NetworkConnection*)> onNotReady;
    };

    NetworkClient();
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    void SetCallbacks(Callbacks cb) { callbacks_ = std::move(cb); }

    bool Connect(const std::string& address, uint16_t port, const TransportSettings& settings);
    bool ConnectRelay(std::shared_ptr<RelayMatchmaker> matchmaker, const MatchInfo& match);
    // The host's local client: shares the server's objects.
    bool ConnectLocal(NetworkServer* server);
    // Stops without raising onDisconnect; copies of server objects are destroyed.
    void Shutdown();

    bool Active() const { return active_; }
    bool IsConnected() const { return connected_; }
    bool IsLocal() const { return localServer_ != nullptr; }
    NetworkConnection* Connection() const { return connection_.get(); }

    // Ready: asks the server for its objects. False without a connection.
    bool Ready();
    bool IsReady() const { return ready_; }
    bool AddPlayer(int16_t playerControllerId);
    bool RemovePlayer(int16_t playerControllerId);

    void Pump();
    // Test and fuzzing hook: a connected remote-style client with no socket; its outgoing
    // messages are dropped and HandleBatch feeds it.
    void StartDetachedForTests();
    void HandleBatch(const uint8_t* data, size_t size);
    // Server -> local client path: batches queued and handled on the next pump.
    void QueueLocalBatch(const uint8_t* data, size_t size);

    NetworkIdentity* FindLocalObject(NetworkInstanceId id) const;
    // The copies this client made (empty for the local client, which shares the server's).
    const std::map<uint32_t, Ref<NetworkIdentity>>& Objects() const { return objects_; }

    // Templates by asset id, shared by every client of the process.
    static void RegisterPrefab(GameObject* prefab);
    static void UnregisterPrefab(const std::string& assetId);
    static void ClearPrefabs();
    static GameObject* FindPrefab(const std::string& assetId);

    // Scene objects are matched by scene id among this machine's unspawned identities.
    struct Stats {
        uint64_t malformed = 0;
        uint64_t messagesIn = 0;
    };
    const Stats& GetStats() const { return stats_; }

private:
    void Start();
    void SendHello();
    void HandleMessage(uint16_t kind, NetworkReader& body);
    void OnSpawn(NetworkReader& r, bool sceneObject);
    void OnDestroyMsg(NetworkReader& r, bool destroy);
    void OnUpdateVars(NetworkReader& r);
    void OnRpc(NetworkReader& r);
    void OnOwner(NetworkReader& r);
    void ApplyState(NetworkIdentity* id, NetworkReader& r, bool initial);
    void Lost();
    void Malformed(const std::string& what);
    void DestroyCopies();

    Callbacks callbacks_;
    bool active_ = false;
    bool connected_ = false;
    bool ready_ = false;
    PolledTransport transport_;
    std::unique_ptr<NetworkConnection> connection_;
    NetworkServer* localServer_ = nullptr;
    std::deque<std::vector<uint8_t>> localInbox_;
    std::map<uint32_t, Ref<NetworkIdentity>> objects_;
    std::map<uint32_t, int16_t> pendingOwner_;  // Owner messages for objects not spawned yet
    std::vector<TransportEvent> events_;
    Stats stats_;
};

}  // namespace engine
