/*
 * Runs the client end of a session: it opens a link, turns incoming batches into spawned, updated
 * and destroyed objects, and batches requests back to the server. Pump drives this, feeding queued
 * local batches or polled transport events through HandleBatch and HandleMessage, then flushing. A
 * session is active first, connected once a HelloReply is accepted, and ready after Ready. A
 * remote client keeps its own copies in objects_, while a host client works on the server's
 * objects and leaves that map empty. Owner messages that come too early wait in pendingOwner_ for
 * the spawn.
 */
#include "engine/net/NetworkClient.h"

#include <cstdio>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetResolve.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/RelayMatchmaker.h"

namespace engine {

namespace {
struct PrefabTable {
    std::map<std::string, Ref<GameObject>> byAssetId;
};
std::map<std::string, Ref<GameObject>>& Prefabs() { return ServiceRegistry::Current().Get<PrefabTable>().byAssetId; }
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}
}  // namespace

void NetworkClient::RegisterPrefab(GameObject* prefab) {
    NetworkIdentity* id = prefab ? prefab->GetComponent<NetworkIdentity>() : nullptr;
    if (!id || id->assetId().empty()) {
        Log::Error("[NetworkClient] RegisterPrefab needs an object with a NetworkIdentity and an asset id");
        return;
    }
    // A second template with the same asset id replaces the first.
    Prefabs()[id->assetId()] = Ref<GameObject>(prefab);
}

void NetworkClient::UnregisterPrefab(const std::string& assetId) { Prefabs().erase(assetId); }
void NetworkClient::ClearPrefabs() { Prefabs().clear(); }

GameObject* NetworkClient::FindPrefab(const std::string& assetId) {
    auto it = Prefabs().find(assetId);
    return it == Prefabs().end() ? nullptr : it->second.Get();
}

NetworkClient::NetworkClient() = default;
// Shutdown clears the client_ pointers that the server's objects hold to this client, which would
// otherwise dangle after it is gone.
NetworkClient::~NetworkClient() { Shutdown(); }

bool NetworkClient::Connect(const std::string& address, uint16_t port, const TransportSettings& settings) {
    // The old session ends before the new link is tried, so a failed Connect leaves the client
    // stopped rather than still on its former server.
    Shutdown();
    std::string error;
    transport_.Set(CreateEnetClientTransport(address, port, settings, &error));
    if (!transport_) {
        Log::Error("[NetworkClient] cannot connect: " + error);
        return false;
    }
    Start();
    return true;
}

bool NetworkClient::ConnectRelay(std::shared_ptr<RelayMatchmaker> matchmaker, const MatchInfo& match) {
    Shutdown();
    if (!matchmaker) {
        Log::Error("[NetworkClient] cannot join on the relay without a matchmaker");
        return false;
    }
    transport_.Set(CreateRelayClientTransport(std::move(matchmaker), match));
    Start();
    return true;
}

void NetworkClient::Start() {
    active_ = true;
    connected_ = false;
    ready_ = false;
    // The sink keeps this raw pointer, so transport_ must be set before Start runs, and Shutdown
    // flushes the connection before it retires the transport.
    Transport* t = transport_.get();
    connection_ = std::make_unique<NetworkConnection>(
        0, "server", [t](const uint8_t* d, size_t n) { return t->Send(1, d, n); }, false);
}

void NetworkClient::StartDetachedForTests() {
    Shutdown();
    active_ = true;
    // The handshake is skipped by setting the flags directly, so HandleMessage accepts messages at
    // once.
    connected_ = true;
    ready_ = true;
    connection_ = std::make_unique<NetworkConnection>(0, "detached", [](const uint8_t*, size_t) { return true; },
                                                      false);
}

bool NetworkClient::ConnectLocal(NetworkServer* server) {
    Shutdown();
    if (!server || !server->Active()) {
        Log::Error("[NetworkClient] no active server to join locally");
        return false;
    }
    localServer_ = server;
    active_ = true;
    connected_ = false;
    ready_ = false;
    NetworkConnection* serverSide = server->AddLocalClient(this);
    connection_ = std::make_unique<NetworkConnection>(
        0, "localhost",
        [this, serverSide](const uint8_t* d, size_t n) {
            // Shutdown clears localServer_ before it drops the connection, so a late flush fails
            // here instead of calling into a server already left.
            if (!localServer_) return false;
            localServer_->HandleBatch(serverSide, d, n);
            return true;
        },
        true);
    // Connected from the next pump on, as a remote client would be.
    NetworkWriter hello;
    hello.WriteBool(true);
    hello.WritePackedUInt32(0);
    hello.WriteString("");
    NetworkWriter frame;
    frame.StartMessage(static_cast<uint16_t>(MsgType::HelloReply));
    frame.WriteBytes(hello.Data());
    frame.FinishMessage();
    localInbox_.push_back(frame.Data());
    return true;
}

void NetworkClient::Shutdown() {
    if (!active_ && !transport_ && !localServer_ && objects_.empty()) return;
    // Clearing the flags first stops the loops in Pump and HandleBatch when a handler calls
    // Shutdown, and makes Lost return without raising onDisconnect.
    active_ = false;
    connected_ = false;
    ready_ = false;
    // Messages still batched get a last chance to leave; this has to come while the transport or
    // localServer_ is set, since the sink needs it.
    if (connection_) connection_->Flush();
    if (transport_) {
        transport_->Flush();
        transport_->Shutdown();
        transport_.Retire();
    }
    if (localServer_) {
        NetworkServer* s = localServer_;
        localServer_ = nullptr;
        // The host's objects lose their client-side start state.
        for (auto& [id, ref] : s->Objects())
            if (ref && ref->client_ == this) {
                // These objects belong to the server and live on, so the fields are cleared one by
                // one; ResetRuntime would wipe netId_ and the server side too.
                ref->client_ = nullptr;
                ref->connectionToServer_ = nullptr;
                ref->isLocalPlayer_ = false;
                ref->startedClient_ = false;
                ref->startedLocalPlayer_ = false;
            }
        if (s->LocalClient() == this) s->RemoveLocalClient();
    }
    localInbox_.clear();
    pendingOwner_.clear();
    DestroyCopies();
    connection_.reset();
}

void NetworkClient::DestroyCopies() {
    // The map is moved out first so that code run by Destroy cannot change it during the loop.
    auto objects = std::move(objects_);
    objects_.clear();
    for (auto& [id, ref] : objects) {
        NetworkIdentity* ident = ref.Get();
        if (!ident) continue;
        bool sceneObject = !ident->sceneId().IsEmpty();
        // With netId_ emptied, NetworkIdentity::OnDestroy returns early. A scene object is kept,
        // and its cleared net id and client make it a match for a later scene spawn.
        ident->ResetRuntime();
        if (!sceneObject) GameObject::Destroy(ident->GetGameObject());
    }
}

void NetworkClient::SendHello() {
    NetworkWriter w;
    w.WriteUInt16(kNetProtocolVersion);
    auto classes = NetworkBehaviour::RegisteredClassList();
    w.WriteCount(classes.size());
    for (auto& c : classes) w.WriteString(c);
    connection_->Send(MsgType::Hello, w);
    connection_->Flush();
    transport_->Flush();
}

bool NetworkClient::Ready() {
    if (!active_ || !connected_ || !connection_) {
        Log::Warning("[NetworkClient] Ready without a connection");
        return false;
    }
    // Set without waiting for an answer; a NotReady message from the server clears it again.
    // Returning true means the request was batched, and Pump flushes it.
    ready_ = true;
    NetworkWriter w;
    connection_->Send(MsgType::Ready, w);
    return true;
}

bool NetworkClient::AddPlayer(int16_t playerControllerId) {
    if (!active_ || !connected_ || !connection_) {
        Log::Warning("[NetworkClient] AddPlayer without a connection");
        return false;
    }
    NetworkWriter w;
    // The cast keeps the bit pattern, and OnOwner casts ids back the same way: -1 travels as 65535
    // and is read as -1 again.
    w.WriteUInt16(static_cast<uint16_t>(playerControllerId));
    connection_->Send(MsgType::AddPlayer, w);
    return true;
}

bool NetworkClient::RemovePlayer(int16_t playerControllerId) {
    if (!active_ || !connected_ || !connection_) return false;
    NetworkWriter w;
    w.WriteUInt16(static_cast<uint16_t>(playerControllerId));
    connection_->Send(MsgType::RemovePlayer, w);
    return true;
}

void NetworkClient::QueueLocalBatch(const uint8_t* data, size_t size) {
    localInbox_.emplace_back(data, data + size);
}

void NetworkClient::Pump() {
    if (localServer_) {
        // Handle what is queued now; what handlers cause waits for the next pump.
        size_t n = localInbox_.size();
        // A handler may call Shutdown, which empties the inbox and clears active_, so both are
        // tested on each turn.
        for (size_t i = 0; i < n && !localInbox_.empty() && active_; ++i) {
            std::vector<uint8_t> batch = std::move(localInbox_.front());
            localInbox_.pop_front();
            HandleBatch(batch.data(), batch.size());
        }
    } else if (transport_) {
        transport_.Poll(events_);
        for (TransportEvent& e : events_) {
            if (!active_) break;
            switch (e.type) {
                case TransportEvent::Type::Connected:
                    SendHello();
                    break;
                case TransportEvent::Type::Data:
                    HandleBatch(e.data.data(), e.data.size());
                    break;
                case TransportEvent::Type::Disconnected:
                    Lost();
                    break;
            }
        }
    }
    if (active_ && connection_) connection_->Flush();
    if (transport_) transport_->Flush();
}

// Serves a dropped link and a refused or failed connect alike, so onDisconnect also fires for a
// session that never reached onConnect. active_ and connection_ stay set until Shutdown. The
// callback comes last, since it may call Shutdown and destroy the connection.
void NetworkClient::Lost() {
    if (!active_ || !connection_) return;
    bool wasConnected = connected_;
    connected_ = false;
    ready_ = false;
    Log::Info(wasConnected ? "[NetworkClient] connection to the server lost"
                           : "[NetworkClient] could not connect to the server");
    if (callbacks_.onDisconnect) callbacks_.onDisconnect(connection_.get());
}

void NetworkClient::Malformed(const std::string& what) {
    ++stats_.malformed;
    Log::Warning("[NetworkClient] malformed " + what + " from the server dropped");
}

// Handles the framed messages in order. Complete frames ahead of a truncated one have already been
// handled when the truncation is counted.
void NetworkClient::HandleBatch(const uint8_t* data, size_t size) {
    NetMessageSplitter split(data, size);
    NetMessageView m;
    while (active_ && split.Next(m)) {
        ++stats_.messagesIn;
        HandleMessage(m.kind, m.body);
    }
    if (split.Truncated()) Malformed("batch (truncated frame)");
}

NetworkIdentity* NetworkClient::FindLocalObject(NetworkInstanceId id) const {
    if (localServer_) return localServer_->FindLocalObject(id);
    auto it = objects_.find(id.value);
    return it == objects_.end() ? nullptr : it->second.Get();
}

void NetworkClient::HandleMessage(uint16_t kind, NetworkReader& body) {
    // Until the handshake is done, a HelloReply is the one message let through; after it, the
    // connected_ test below rejects a second one.
    if (!connected_ && kind != static_cast<uint16_t>(MsgType::HelloReply)) {
        Malformed("message before the handshake");
        return;
    }
    switch (static_cast<MsgType>(kind)) {
        case MsgType::HelloReply: {
            bool ok = body.ReadBool();
            uint32_t connectionId = body.ReadPackedUInt32();
            std::string reason = body.ReadString();
            (void)connectionId;
            if (!body.Ok() || connected_) {
                Malformed("handshake reply");
                return;
            }
            if (!ok) {
                Log::Error("[NetworkClient] the server refused the connection: " + reason);
                Lost();
                return;
            }
            connected_ = true;
            if (callbacks_.onConnect) callbacks_.onConnect(connection_.get());
            break;
        }
        case MsgType::ObjectSpawn: OnSpawn(body, false); break;
        case MsgType::ObjectSpawnScene: OnSpawn(body, true); break;
        // Listed so that it does not land in default and count as malformed.
        case MsgType::SpawnFinished: break;
        case MsgType::ObjectDestroy: OnDestroyMsg(body, true); break;
        case MsgType::ObjectHide: OnDestroyMsg(body, true); break;
        case MsgType::UpdateVars: OnUpdateVars(body); break;
        case MsgType::Rpc: OnRpc(body); break;
        case MsgType::Owner: OnOwner(body); break;
        case MsgType::NotReady:
            ready_ = false;
            if (callbacks_.onNotReady) callbacks_.onNotReady(connection_.get());
            break;
        case MsgType::Command: {
            uint32_t id = body.ReadPackedUInt32();
            const auto* h = NetworkBehaviour::FindCommandHandler(id);
            Log::Error("Command " + (h ? h->method : Hex(id)) + " called on client.");
            break;
        }
        default:
            Malformed("message of kind " + std::to_string(kind));
            break;
    }
}

// Reads a count, then for each block a behaviour index, a byte length and that many bytes. The
// index is a position in Behaviours(), so the sender must number the components in the same order.
// Blocks applied before an error stay applied.
void NetworkClient::ApplyState(NetworkIdentity* id, NetworkReader& r, bool initial) {
    uint32_t count = r.ReadPackedUInt32();
    const auto& behaviours = id->Behaviours();
    for (uint32_t n = 0; n < count && r.Ok(); ++n) {
        uint32_t index = r.ReadPackedUInt32();
        uint16_t len = r.ReadUInt16();
        // Each behaviour gets a reader limited to its own block, so a misread does not shift the
        // next one. With three behaviours and blocks for indexes 0 and 5, block 0 is applied,
        // block 5 is counted as malformed and skipped, and r still reaches its end.
        NetworkReader block = r.ReadSubReader(len);
        if (!r.Ok()) break;
        if (index >= behaviours.size()) {
            Malformed("state of " + id->GetGameObject()->Name() + " (no behaviour " + std::to_string(index) + ")");
            continue;
        }
        behaviours[index]->OnDeserialize(block, initial);
        if (!block.Ok()) Malformed("state block of " + id->GetGameObject()->Name());
    }
    if (!r.Ok() || !r.AtEnd()) Malformed("state of " + id->GetGameObject()->Name());
}

// The message carries the net id, a scene id or asset id, the transform and the authority flag;
// the object's state stays in r for ApplyState. The host client, a repeated spawn and a new object
// then take separate paths.
void NetworkClient::OnSpawn(NetworkReader& r, bool sceneObject) {
    NetworkInstanceId netId = r.ReadNetId();
    uint32_t sceneId = 0;
    std::string assetId;
    if (sceneObject) sceneId = r.ReadUInt32();
    else assetId = r.ReadString();
    Vector3 position = r.ReadVector3();
    Quaternion rotation = r.ReadQuaternion();
    bool authority = r.ReadBool();
    if (!r.Ok() || netId.IsEmpty()) {
        Malformed("spawn message");
        return;
    }

    if (localServer_) {
        // The host's own client shares the server's object: it only starts it here.
        NetworkIdentity* id = localServer_->FindLocalObject(netId);
        if (!id) return;
        id->client_ = this;
        id->connectionToServer_ = connection_.get();
        id->RunStartClient();
        if (auto it = pendingOwner_.find(netId.value); it != pendingOwner_.end()) {
            id->isLocalPlayer_ = true;
            id->RunStartLocalPlayer();
            pendingOwner_.erase(it);
        }
        return;
    }

    NetworkIdentity* existing = FindLocalObject(netId);
    if (existing) {
        // Spawned again after this client turned ready again: state only, no second start.
        ApplyState(existing, r, true);
        return;
    }

    NetworkIdentity* id = nullptr;
    if (sceneObject) {
        if (Engine* e = Engine::Current())
            for (Component* c : e->AllComponents()) {
                auto* cand = dynamic_cast<NetworkIdentity*>(c);
                // A candidate must be unspawned and unclaimed: an identity held by a server or
                // another client in this process has server() or client() set and is passed over.
                if (cand && cand->IsAlive() && cand->sceneId().value == sceneId && cand->netId().IsEmpty() &&
                    !cand->server() && !cand->client()) {
                    id = cand;
                    break;
                }
            }
        if (!id) {
            Log::Warning("[NetworkClient] no scene object with scene id " + std::to_string(sceneId) +
                         " to spawn as " + std::to_string(netId.value));
            return;
        }
    } else {
        GameObject* prefab = FindPrefab(assetId);
        if (!prefab) {
            Log::Error("[NetworkClient] no registered template for asset id '" + assetId + "'; object " +
                       std::to_string(netId.value) + " not spawned");
            return;
        }
        GameObject* copy = Instantiate(prefab);
        id = copy ? copy->GetComponent<NetworkIdentity>() : nullptr;
        if (!id) {
            Log::Error("[NetworkClient] template '" + assetId + "' could not be copied");
            if (copy) GameObject::Destroy(copy);
            return;
        }
    }
    GameObject* go = id->GetGameObject();
    go->GetTransform()->SetPosition(position);
    go->GetTransform()->SetRotation(rotation);
    // The object is registered before it is activated and its state applied, so code that runs
    // during either step can find it through FindLocalObject.
    id->netId_ = netId;
    id->client_ = this;
    id->connectionToServer_ = connection_.get();
    objects_[netId.value] = Ref<NetworkIdentity>(id);
    if (!go->ActiveSelf()) go->SetActive(true);
    // State goes in before the start callbacks, so OnStartClient already sees the server's values.
    // Authority and local player callbacks follow in that order.
    ApplyState(id, r, true);
    id->RunStartClient();
    if (authority) id->SetAuthority(true);
    if (auto it = pendingOwner_.find(netId.value); it != pendingOwner_.end()) {
        id->isLocalPlayer_ = true;
        id->playerControllerId_ = it->second;
        id->RunStartLocalPlayer();
        pendingOwner_.erase(it);
    }
}

void NetworkClient::OnDestroyMsg(NetworkReader& r, bool) {
    NetworkInstanceId netId = r.ReadNetId();
    if (!r.Ok() || !r.AtEnd()) {
        Malformed("destroy message");
        return;
    }
    // Dropped on the host too, so a stale owner entry cannot attach to a later object under the
    // same id.
    pendingOwner_.erase(netId.value);
    if (localServer_) return;  // the server destroys the shared object itself
    auto it = objects_.find(netId.value);
    if (it == objects_.end()) return;
    NetworkIdentity* id = it->second.Get();
    // Removed before the callbacks, so a lookup from OnNetworkDestroy no longer returns the
    // object.
    objects_.erase(it);
    if (!id) return;
    // Called here because ResetRuntime empties netId_, after which NetworkIdentity::OnDestroy
    // skips these callbacks; this way they run once.
    for (NetworkBehaviour* b : id->Behaviours()) b->OnNetworkDestroy();
    bool sceneObject = !id->sceneId().IsEmpty();
    id->ResetRuntime();
    // A scene object is not built from a template, so it is switched off and kept; OnSpawn
    // switches it on again when its scene id is spawned.
    if (sceneObject) id->GetGameObject()->SetActive(false);
    else GameObject::Destroy(id->GetGameObject());
}

void NetworkClient::OnUpdateVars(NetworkReader& r) {
    NetworkInstanceId netId = r.ReadNetId();
    if (!r.Ok()) {
        Malformed("state update");
        return;
    }
    if (localServer_) return;  // shared objects are already current
    NetworkIdentity* id = FindLocalObject(netId);
    if (!id) return;  // destroyed here already; nothing to update
    ApplyState(id, r, false);
}

void NetworkClient::OnRpc(NetworkReader& r) {
    uint32_t rpcId = r.ReadPackedUInt32();
    NetworkInstanceId netId = r.ReadNetId();
    if (!r.Ok()) {
        Malformed("client call");
        return;
    }
    const NetworkBehaviour::Handler* h = NetworkBehaviour::FindRpcHandler(rpcId);
    if (!h) {
        Log::Warning("[NetworkClient] no handler for client call " + Hex(rpcId) + "; dropped");
        return;
    }
    NetworkIdentity* id = FindLocalObject(netId);
    if (!id) {
        Log::Warning("[NetworkClient] RPC " + h->method + " for unknown object " + std::to_string(netId.value) +
                     " dropped");
        return;
    }
    // Object ids met while the call runs are looked up through this client while the scope lives.
    // resolve is declared first, so it outlives the scope.
    NetObjectResolver resolve = [this](NetworkInstanceId i) { return FindLocalObject(i); };
    NetResolveScope scope(resolve);
    if (!NetworkBehaviour::InvokeHandler(*h, id, r)) Malformed("arguments of client call " + h->method);
}

void NetworkClient::OnOwner(NetworkReader& r) {
    NetworkInstanceId netId = r.ReadNetId();
    int16_t controllerId = static_cast<int16_t>(r.ReadUInt16());
    if (!r.Ok() || !r.AtEnd()) {
        Malformed("owner message");
        return;
    }
    NetworkIdentity* id = FindLocalObject(netId);
    // On the host the object exists before the local client has started it; wait for that.
    if (!id || (localServer_ && !id->startedClient_)) {
        // OnSpawn picks this up and completes the local player start; a second Owner message for
        // the same id overwrites the first.
        pendingOwner_[netId.value] = controllerId;
        return;
    }
    // Set before the callbacks, so OnStartAuthority and OnStartLocalPlayer see the final values.
    id->isLocalPlayer_ = true;
    id->playerControllerId_ = controllerId;
    if (!id->hasAuthority()) id->SetAuthority(true);
    id->RunStartLocalPlayer();
}

}  // namespace engine
