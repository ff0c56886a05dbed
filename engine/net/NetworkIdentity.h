#pragma once
// Marks a game object as networked: its host-assigned net id, the template (asset id) it is
// spawned from or its scene id, and who has authority over it on this machine.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/net/NetworkTypes.h"

namespace engine {

class NetworkBehaviour;
class NetworkClient;
class NetworkConnection;
class NetworkServer;

class NetworkIdentity : public CloneableComponent<NetworkIdentity> {
public:
    NetworkIdentity() = default;
    // A copy is a fresh, unspawned object of the same template.
    NetworkIdentity(const NetworkIdentity& o)
        : CloneableComponent<NetworkIdentity>(o),
          assetId_(o.assetId_),
          localPlayerAuthority_(o.localPlayerAuthority_),
          serverOnly_(o.serverOnly_) {}

    // Template settings.
    const std::string& assetId() const { return assetId_; }
    void SetAssetId(std::string id) { assetId_ = std::move(id); }
    NetworkSceneId sceneId() const { return sceneId_; }
    void SetSceneId(NetworkSceneId id) { sceneId_ = id; }
    // The owning client, not the server, steers this object (players, golfers).
    bool localPlayerAuthority() const { return localPlayerAuthority_; }
    void SetLocalPlayerAuthority(bool on) { localPlayerAuthority_ = on; }
    // Exists on the host only; never sent to clients.
    bool serverOnly() const { return serverOnly_; }
    void SetServerOnly(bool on) { serverOnly_ = on; }

    // Runtime state.
    NetworkInstanceId netId() const { return netId_; }
    bool isServer() const;
    bool isClient() const;
    bool isLocalPlayer() const { return isLocalPlayer_; }
    bool hasAuthority() const { return hasAuthority_; }
    int16_t playerControllerId() const { return playerControllerId_; }
    // On the server: the connection that owns the object (player or client authority), or null.
    NetworkConnection* connectionToClient() const { return connectionToClient_; }
    // On a client: the connection to the server.
    NetworkConnection* connectionToServer() const { return connectionToServer_; }
    NetworkServer* server() const { return server_; }
    NetworkClient* client() const { return client_; }
    // This machine runs a server (host) / a client, whichever object it is asked of.
    bool ServerActiveHere() const;
    bool ClientActiveHere() const;

    // The networked behaviours of the object, in component order.
    const std::vector<NetworkBehaviour*>& Behaviours();

    void OnDestroy() override;

private:
    friend class NetworkServer;
    friend class NetworkClient;

    void ResetRuntime();
    void RunStartServer();
    void RunStartClient();
    void RunStartAuthority();
    void RunStopAuthority();
    void RunStartLocalPlayer();
    void SetAuthority(bool on);

    std::string assetId_;
    NetworkSceneId sceneId_;
    bool localPlayerAuthority_ = false;
    bool serverOnly_ = false;

    NetworkInstanceId netId_;
    NetworkServer* server_ = nullptr;
    NetworkClient* client_ = nullptr;
    NetworkConnection* connectionToClient_ = nullptr;
    NetworkConnection* connectionToServer_ = nullptr;
    bool isLocalPlayer_ = false;
    bool hasAuthority_ = false;
    int16_t playerControllerId_ = -1;
    bool startedServer_ = false;
    bool startedClient_ = false;
    bool startedLocalPlayer_ = false;
    std::vector<NetworkBehaviour*> behaviours_;
    bool behavioursCached_ = false;
};

}  // namespace engine
