#pragma once
// The manager a game's network manager derives from: starts and stops a host (server plus local
// client), a server or a client, directly over ENet or through a relay room, owns the relay
// matchmaker, and turns the layer's events into overridable callbacks. Every callback runs on
// the main thread, from the frame's network pump (NetworkSystem) or from Pump() in tests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/RelayMatchmaker.h"

namespace engine {

class NetworkManagerBase : public Component {
public:
    NetworkManagerBase();
    ~NetworkManagerBase() override;

    // ---- settings (set before starting) ----
    std::string networkAddress = "127.0.0.1";  // server to join directly
    uint16_t networkPort = 7777;               // direct ENet port (0 picks a free one when listening)
    std::string serverBindAddress = "127.0.0.1";
    // StartHost without a relay match listens on networkPort only when this is set; otherwise
    // the host has no socket (single play).
    bool serverListens = false;
    std::string matchHost = "127.0.0.1";  // relay (golf-relay)
    uint16_t matchPort = 7777;
    uint32_t matchRequestTimeoutMs = 10000;
    TransportSettings transportSettings;
    Ref<GameObject> playerPrefab;
    bool autoCreatePlayer = true;
    std::vector<Ref<GameObject>> spawnPrefabs;

    // ---- start and stop ----
    // Host: a server plus this process's local client. Over the relay when a match was created.
    bool StartHost();
    bool StartServer();
    // Client: to the joined relay match if any, else to networkAddress:networkPort.
    bool StartClient();
    void StopHost();
    void StopServer();
    void StopClient();
    bool IsNetworkActive() const;

    NetworkServer& Server() { return server_; }
    NetworkClient& Client() { return client_; }
    bool ServerActive() const { return server_.Active(); }
    bool ClientActive() const { return client_.Active(); }
    uint16_t ListeningPort() const { return server_.Port(); }

    // ---- relay matchmaking ----
    void StartMatchMaker();
    void StopMatchMaker();
    RelayMatchmaker* matchMaker() const { return matchMaker_.get(); }
    const std::optional<MatchInfo>& matchInfo() const { return matchInfo_; }
    void SetMatchInfo(std::optional<MatchInfo> info) { matchInfo_ = std::move(info); }
    // The requests, answered through the On... callbacks below.
    void ListMatches(uint32_t page, uint32_t pageSize, const std::string& nameFilter, bool filterOutPrivate,
                     int32_t skill, uint32_t domain);
    void CreateMatch(const std::string& name, uint32_t size, bool advertise, const std::string& password,
                     int32_t skill, uint32_t domain);
    void JoinMatch(relay::NetworkId networkId, const std::string& password, int32_t skill, uint32_t domain);
    void DestroyMatch(relay::NetworkId networkId, uint32_t domain);
    void DropConnection(relay::NetworkId networkId, relay::NodeId nodeId, uint32_t domain);
    void SetMatchAttributes(relay::NetworkId networkId, bool isListed, uint32_t domain);

    // ---- the game reports its own scene change; the layer then runs OnClientSceneChanged ----
    void ClientChangedScene();

    // Services the matchmaker, server and client once (the frame's pump calls this).
    void Pump();

    // ---- callbacks (override; call the base where "the layer's own handling" should run) ----
    virtual void OnStartHost() {}
    virtual void OnStopHost() {}
    virtual void OnStartServer() {}
    virtual void OnStopServer() {}
    virtual void OnStartClient(NetworkClient*) {}
    virtual void OnStopClient() {}
    virtual void OnServerConnect(NetworkConnection*) {}
    // A client was lost (never raised for a connection we closed).
    virtual void OnServerDisconnect(NetworkConnection* conn);
    virtual void OnServerReady(NetworkConnection* conn);
    virtual void OnServerAddPlayer(NetworkConnection* conn, int16_t playerControllerId);
    virtual void OnServerRemovePlayer(NetworkConnection* conn, PlayerController player);
    virtual void OnClientConnect(NetworkConnection* conn);
    // The host was lost (never raised when we stopped the client ourselves).
    virtual void OnClientDisconnect(NetworkConnection* conn);
    virtual void OnClientNotReady(NetworkConnection*) {}
    virtual void OnClientSceneChanged(NetworkConnection* conn);

    virtual void OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& info);
    virtual void OnMatchList(bool success, const std::string& extendedInfo, const std::vector<RoomSnapshot>& rooms);
    virtual void OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& info);
    virtual void OnDestroyMatch(bool success, const std::string& extendedInfo);
    virtual void OnDropConnection(bool success, const std::string& extendedInfo);
    virtual void OnSetMatchAttributes(bool success, const std::string& extendedInfo);

    void Awake() override;
    void OnDestroy() override;

    // Rooms of the last successful list.
    std::vector<RoomSnapshot> matches;

private:
    void WireCallbacks();
    void RegisterPrefabs();
    // Guards callbacks of requests that outlive this component.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    NetworkServer server_;
    NetworkClient client_;
    std::shared_ptr<RelayMatchmaker> matchMaker_;
    std::optional<MatchInfo> matchInfo_;
    bool hosting_ = false;
};

// Pumps every live manager at the start of each frame.
class NetworkSystem : public System {
public:
    void OnFrameStart() override;
    void Add(NetworkManagerBase* m);
    void Remove(NetworkManagerBase* m);

private:
    std::vector<NetworkManagerBase*> managers_;
};

}  // namespace engine
