/*
 * Holds an object's network state and passes network events on to its behaviours. The server,
 * client and local player starts each fire once until their flags are cleared, and authority
 * callbacks fire on each change.
 */
#include "engine/net/NetworkIdentity.h"

#include "engine/core/GameObject.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"

namespace engine {

bool NetworkIdentity::ServerActiveHere() const { return server_ && server_->Active(); }

bool NetworkIdentity::ClientActiveHere() const {
    if (client_) return client_->Active();
    // A server object counts as client-side too while the host's local client is active, even
    // before its spawn message has set client_.
    return server_ && server_->LocalClient() && server_->LocalClient()->Active();
}

bool NetworkIdentity::isServer() const { return !netId_.IsEmpty() && ServerActiveHere(); }

bool NetworkIdentity::isClient() const { return !netId_.IsEmpty() && ClientActiveHere(); }

const std::vector<NetworkBehaviour*>& NetworkIdentity::Behaviours() {
    // Components added after the list is cached are not seen until ResetRuntime drops the cache.
    if (!behavioursCached_ && GetGameObject()) {
        behaviours_ = GetGameObject()->GetComponents<NetworkBehaviour>();
        behavioursCached_ = true;
    }
    return behaviours_;
}

void NetworkIdentity::ResetRuntime() {
    netId_ = NetworkInstanceId{};
    server_ = nullptr;
    client_ = nullptr;
    connectionToClient_ = nullptr;
    connectionToServer_ = nullptr;
    isLocalPlayer_ = false;
    hasAuthority_ = false;
    playerControllerId_ = -1;
    startedServer_ = startedClient_ = startedLocalPlayer_ = false;
    behavioursCached_ = false;
    behaviours_.clear();
}

void NetworkIdentity::RunStartServer() {
    if (startedServer_) return;
    // The flag is set before the callbacks, so a nested call returns at once instead of starting
    // the behaviours twice.
    startedServer_ = true;
    for (NetworkBehaviour* b : Behaviours()) b->OnStartServer();
}

void NetworkIdentity::RunStartClient() {
    if (startedClient_) return;
    startedClient_ = true;
    for (NetworkBehaviour* b : Behaviours()) b->OnStartClient();
}

void NetworkIdentity::RunStartAuthority() {
    for (NetworkBehaviour* b : Behaviours()) b->OnStartAuthority();
}

void NetworkIdentity::RunStopAuthority() {
    for (NetworkBehaviour* b : Behaviours()) b->OnStopAuthority();
}

void NetworkIdentity::RunStartLocalPlayer() {
    if (startedLocalPlayer_) return;
    startedLocalPlayer_ = true;
    for (NetworkBehaviour* b : Behaviours()) b->OnStartLocalPlayer();
}

void NetworkIdentity::SetAuthority(bool on) {
    // Setting the same value again fires nothing; on a change, hasAuthority_ is already updated
    // when the callbacks run.
    if (hasAuthority_ == on) return;
    hasAuthority_ = on;
    if (on) RunStartAuthority();
    else RunStopAuthority();
}

void NetworkIdentity::OnDestroy() {
    // Empty for objects not spawned and for those a client has reset before destroying them, so
    // OnNetworkDestroy does not run a second time.
    if (netId_.IsEmpty()) return;
    for (NetworkBehaviour* b : Behaviours())
        b->OnNetworkDestroy();
    if (server_) server_->OnIdentityDestroyed(this);
}

}  // namespace engine
