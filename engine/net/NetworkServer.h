#pragma once
// The host side: accepts connections (ENet, relay or the in-process local client), assigns net
// ids, spawns objects to ready connections, runs commands from the connections that own their
// objects, sends client calls and replicated state. Pumped on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/RelayProtocol.h"
#include "engine/net/Transport.h"

namespace engine {

class NetworkClient;
class NetworkIdentity;
class RelayMatchmaker;
using relay::MatchInfo;

inline constexpr uint16_t kNetProtocolVersion = 1;

class NetworkServer {
public:
    struct Callbacks {
        std::function<void(NetworkConnection*)> onConnect;
        std::function<void(NetworkConnection*)> onDisconnect;  // a client was lost (not one we closed)
        std::function<void(NetworkConnection*)> onReady;
        std::function<void(NetworkConnection*, int16_t)> onAddPlayer;
        std::function<void(NetworkConnection*, PlayerController)> onRemovePlayer;
    };

    NetworkServer();
    ~NetworkServer();
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    void SetCallbacks(Callbacks cb) { callbacks_ = std::move(cb); }

    // Without a socket (single play: only the local client will connect).
    bool StartLocal();
    // Direct ENet on bindAddress:port (0 picks a free port; see Port()).
    bool Listen(const std::string& bindAddress, uint16_t port, const TransportSettings& settings);
    // Over a room this process created on the relay.
    bool ListenRelay(std::shared_ptr<RelayMatchmaker> matchmaker, const MatchInfo& match);
    // Stops: connections closed without callbacks, spawned objects destroyed (scene objects kept
    // and reset).
    void Shutdown();
    bool Active() const { return active_; }
    uint16_t Port() const { return port_; }

    // The host's own client: joins as a connection without any socket.
    NetworkConnection* AddLocalClient(NetworkClient* client);
    void RemoveLocalClient();
    NetworkClient* LocalClient() const { return localClient_; }
    NetworkConnection* LocalConnection() const { return localConnection_; }

    // Test and fuzzing hook: a greeted, ready remote connection with no socket behind it.
    NetworkConnection* AcceptDetachedForTests();
    // Reads sockets, handles messages, sends due state, flushes every connection.
    void Pump();
    // Handles one batch of framed messages from a connection (also the local client's path).
    void HandleBatch(NetworkConnection* conn, const uint8_t* data, size_t size);

    // ---- objects ----
    bool Spawn(GameObject* go);
    bool SpawnWithClientAuthority(GameObject* go, NetworkConnection* owner);
    bool AddPlayerForConnection(NetworkConnection* conn, GameObject* player, int16_t playerControllerId);
    // Spawns every unspawned scene object (identities with a scene id) in the active scene.
    bool SpawnObjects();
    // Unspawns on every client and destroys the object here.
    void Destroy(GameObject* go);
    // Unspawns on every client; the object stays here, unspawned.
    void UnSpawn(GameObject* go);
    void DestroyPlayersForConnection(NetworkConnection* conn);
    NetworkIdentity* FindLocalObject(NetworkInstanceId id) const;
    const std::map<uint32_t, Ref<NetworkIdentity>>& Objects() const { return objects_; }

    // ---- ready ----
    void SetClientReady(NetworkConnection* conn);
    void SetClientNotReady(NetworkConnection* conn);
    void SetAllClientsNotReady();

    // ---- connections ----
    std::vector<NetworkConnection*> Connections() const;
    NetworkConnection* FindConnection(int connectionId) const;
    // Closes one connection from our side: no onDisconnect for it.
    void Disconnect(NetworkConnection* conn);

    // ---- used by NetworkBehaviour ----
    void SendRpc(NetworkIdentity* identity, const NetworkWriter& body);
    // Sends the pending state of every object now (before a client call, so order holds).
    void FlushDirtyState();
    // A spawned object was destroyed by game code: tell the clients.
    void OnIdentityDestroyed(NetworkIdentity* identity);

    struct Stats {
        uint64_t malformed = 0;
        uint64_t droppedCommands = 0;
        uint64_t messagesIn = 0;
    };
    const Stats& GetStats() const { return stats_; }

private:
    struct Remote {
        std::unique_ptr<NetworkConnection> conn;
        uint32_t link = 0;
        bool greeted = false;
    };
    NetworkConnection* NewRemote(uint32_t link);
    void RemoveConnection(NetworkConnection* conn, bool raiseCallback);
    bool SpawnInternal(GameObject* go, NetworkConnection* owner);
    void SendSpawnTo(NetworkIdentity* id, NetworkConnection* conn);
    void HandleMessage(NetworkConnection* conn, uint16_t kind, NetworkReader& body);
    void OnHello(NetworkConnection* conn, NetworkReader& r);
    void OnCommand(NetworkConnection* conn, NetworkReader& r);
    void OnAddPlayer(NetworkConnection* conn, NetworkReader& r);
    void OnRemovePlayer(NetworkConnection* conn, NetworkReader& r);
    void SendStateUpdates(bool force);
    void WriteInitialState(NetworkIdentity* id, NetworkWriter& w);
    void Malformed(NetworkConnection* conn, const std::string& what);
    Remote* FindRemote(NetworkConnection* conn);
    bool StillConnected(NetworkConnection* conn, uint32_t link) const;

    Callbacks callbacks_;
    bool active_ = false;
    uint16_t port_ = 0;
    PolledTransport transport_;
    std::map<uint32_t, Remote> remotes_;  // by transport link
    std::unique_ptr<NetworkConnection> localConnectionOwner_;
    NetworkConnection* localConnection_ = nullptr;
    NetworkClient* localClient_ = nullptr;
    int nextConnectionId_ = 1;
    uint32_t nextNetId_ = 1;
    std::map<uint32_t, Ref<NetworkIdentity>> objects_;
    std::vector<TransportEvent> events_;
    Stats stats_;
};

}  // namespace engine
