#include "engine/net/NetworkServer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetClock.h"
#include "engine/net/NetResolve.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/RelayMatchmaker.h"

namespace engine {

namespace {
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}
}  // namespace

NetworkServer::NetworkServer() = default;

NetworkServer::~NetworkServer() { Shutdown(); }

bool NetworkServer::StartLocal() {
    if (active_) return true;
    active_ = true;
    return true;
}

bool NetworkServer::Listen(const std::string& bindAddress, uint16_t port, const TransportSettings& settings) {
    if (active_) Shutdown();
    std::string error;
    transport_.Set(CreateEnetServerTransport(bindAddress, port, settings, &port_, &error));
    if (!transport_) {
        Log::Error("[NetworkServer] cannot listen: " + error);
        return false;
    }
    active_ = true;
    return true;
}

bool NetworkServer::ListenRelay(std::shared_ptr<RelayMatchmaker> matchmaker, const MatchInfo& match) {
    if (active_) Shutdown();
    if (!matchmaker) {
        Log::Error("[NetworkServer] cannot host on the relay without a matchmaker");
        return false;
    }
    transport_.Set(CreateRelayHostTransport(std::move(matchmaker), match));
    active_ = true;
    return true;
}

void NetworkServer::Shutdown() {
    if (!active_ && !transport_ && objects_.empty()) return;
    active_ = false;
    if (localClient_) {
        NetworkClient* c = localClient_;
        localClient_ = nullptr;
        c->Shutdown();
    }
    localConnection_ = nullptr;
    localConnectionOwner_.reset();
    if (transport_) {
        for (auto& [link, r] : remotes_) r.conn->Flush();
        transport_->Shutdown();
        transport_.Retire();
    }
    remotes_.clear();
    // The session's objects go with it; objects of the scene stay, unspawned.
    auto objects = std::move(objects_);
    objects_.clear();
    for (auto& [id, ref] : objects) {
        NetworkIdentity* ident = ref.Get();
        if (!ident) continue;
        bool sceneObject = !ident->sceneId().IsEmpty();
        ident->ResetRuntime();
        if (!sceneObject) GameObject::Destroy(ident->GetGameObject());
    }
    port_ = 0;
}

NetworkConnection* NetworkServer::AddLocalClient(NetworkClient* client) {
    if (!active_ || !client) return nullptr;
    localClient_ = client;
    localConnectionOwner_ = std::make_unique<NetworkConnection>(
        0, "localhost",
        [this](const uint8_t* d, size_t n) {
            if (localClient_) localClient_->QueueLocalBatch(d, n);
            return localClient_ != nullptr;
        },
        true);
    localConnection_ = localConnectionOwner_.get();
    if (callbacks_.onConnect) callbacks_.onConnect(localConnection_);
    return localConnection_;
}

void NetworkServer::RemoveLocalClient() {
    if (localConnection_) {
        DestroyPlayersForConnection(localConnection_);
        for (auto& [id, ref] : objects_)
            if (ref && ref->connectionToClient_ == localConnection_) ref->connectionToClient_ = nullptr;
    }
    localClient_ = nullptr;
    localConnection_ = nullptr;
    localConnectionOwner_.reset();
}

NetworkConnection* NetworkServer::NewRemote(uint32_t link) {
    Remote r;
    r.link = link;
    int id = nextConnectionId_++;
    r.conn = std::make_unique<NetworkConnection>(
        id, transport_ ? transport_->Describe(link) : "",
        [this, link](const uint8_t* d, size_t n) { return transport_ && transport_->Send(link, d, n); }, false);
    r.conn->lastMessageTime = NetWallTime();
    NetworkConnection* c = r.conn.get();
    remotes_[link] = std::move(r);
    return c;
}

NetworkConnection* NetworkServer::AcceptDetachedForTests() {
    if (!active_) return nullptr;
    uint32_t link = 0x40000000u + static_cast<uint32_t>(nextConnectionId_);
    NetworkConnection* c = NewRemote(link);
    remotes_[link].greeted = true;
    c->isReady = true;
    return c;
}

NetworkServer::Remote* NetworkServer::FindRemote(NetworkConnection* conn) {
    for (auto& [link, r] : remotes_)
        if (r.conn.get() == conn) return &r;
    return nullptr;
}

std::vector<NetworkConnection*> NetworkServer::Connections() const {
    std::vector<NetworkConnection*> out;
    if (localConnection_) out.push_back(localConnection_);
    for (auto& [link, r] : remotes_)
        if (r.greeted) out.push_back(r.conn.get());
    return out;
}

NetworkConnection* NetworkServer::FindConnection(int connectionId) const {
    for (NetworkConnection* c : Connections())
        if (c->connectionId() == connectionId) return c;
    return nullptr;
}

void NetworkServer::Pump() {
    if (transport_) {
        transport_.Poll(events_);
        for (TransportEvent& e : events_) {
            switch (e.type) {
                case TransportEvent::Type::Connected:
                    if (!remotes_.count(e.link)) NewRemote(e.link);
                    break;
                case TransportEvent::Type::Data: {
                    auto it = remotes_.find(e.link);
                    if (it != remotes_.end()) HandleBatch(it->second.conn.get(), e.data.data(), e.data.size());
                    break;
                }
                case TransportEvent::Type::Disconnected: {
                    auto it = remotes_.find(e.link);
                    if (it != remotes_.end()) RemoveConnection(it->second.conn.get(), true);
                    break;
                }
            }
        }
    }
    if (!active_) return;
    SendStateUpdates(false);
    if (localConnection_) localConnection_->Flush();
    for (auto& [link, r] : remotes_) r.conn->Flush();
    if (transport_) transport_->Flush();
}

void NetworkServer::RemoveConnection(NetworkConnection* conn, bool raiseCallback) {
    Remote* r = FindRemote(conn);
    if (!r || conn->closing) return;
    conn->closing = true;
    conn->isReady = false;
    const uint32_t link = r->link;
    if (raiseCallback && r->greeted) {
        Log::Info("[NetworkServer] connection " + std::to_string(conn->connectionId()) + " lost");
        if (callbacks_.onDisconnect) callbacks_.onDisconnect(conn);
        // The game may have stopped the server from inside the callback.
        if (!StillConnected(conn, link)) return;
    }
    // Whatever the callback left of the connection's objects goes with it.
    DestroyPlayersForConnection(conn);
    for (auto& [id, ref] : objects_)
        if (ref && ref->connectionToClient_ == conn) ref->connectionToClient_ = nullptr;
    remotes_.erase(link);
}

bool NetworkServer::StillConnected(NetworkConnection* conn, uint32_t link) const {
    if (conn == localConnection_ && conn) return true;
    auto it = remotes_.find(link);
    return it != remotes_.end() && it->second.conn.get() == conn;
}

void NetworkServer::Disconnect(NetworkConnection* conn) {
    if (!conn || conn == localConnection_) return;
    Remote* r = FindRemote(conn);
    if (!r) return;
    uint32_t link = r->link;
    conn->Flush();
    RemoveConnection(conn, false);
    if (transport_) transport_->Disconnect(link);
}

void NetworkServer::Malformed(NetworkConnection* conn, const std::string& what) {
    ++stats_.malformed;
    Log::Warning("[NetworkServer] malformed " + what + " from connection " + std::to_string(conn->connectionId()) +
                 " dropped");
}

void NetworkServer::HandleBatch(NetworkConnection* conn, const uint8_t* data, size_t size) {
    if (!active_ || !conn || conn->closing) return;
    uint32_t link = 0;
    if (!conn->isLocal()) {
        Remote* r = FindRemote(conn);
        if (!r) return;
        link = r->link;
    }
    conn->lastMessageTime = NetWallTime();
    NetMessageSplitter split(data, size);
    NetMessageView m;
    while (split.Next(m)) {
        ++stats_.messagesIn;
        ++conn->messagesIn;
        HandleMessage(conn, m.kind, m.body);
        // A handler may have stopped the server or closed this connection (which may then be
        // gone: test before touching it).
        if (!active_ || !StillConnected(conn, link) || conn->closing) return;
    }
    if (split.Truncated()) Malformed(conn, "batch (truncated frame)");
}

void NetworkServer::HandleMessage(NetworkConnection* conn, uint16_t kind, NetworkReader& body) {
    Remote* remote = conn->isLocal() ? nullptr : FindRemote(conn);
    if (remote && !remote->greeted && kind != static_cast<uint16_t>(MsgType::Hello)) {
        Malformed(conn, "message before the handshake");
        return;
    }
    switch (static_cast<MsgType>(kind)) {
        case MsgType::Hello:
            if (remote && !remote->greeted) OnHello(conn, body);
            else Malformed(conn, "repeated handshake");
            break;
        case MsgType::Command:
            OnCommand(conn, body);
            break;
        case MsgType::Ready:
            if (!body.AtEnd()) { Malformed(conn, "ready message"); break; }
            if (callbacks_.onReady) callbacks_.onReady(conn);
            else SetClientReady(conn);
            break;
        case MsgType::NotReady:
            conn->isReady = false;
            break;
        case MsgType::AddPlayer:
            OnAddPlayer(conn, body);
            break;
        case MsgType::RemovePlayer:
            OnRemovePlayer(conn, body);
            break;
        case MsgType::Rpc: {
            uint32_t id = body.ReadPackedUInt32();
            const auto* h = NetworkBehaviour::FindRpcHandler(id);
            Log::Error("RPC " + (h ? h->method : Hex(id)) + " called on server.");
            break;
        }
        default:
            Malformed(conn, "message of kind " + std::to_string(kind));
            break;
    }
}

void NetworkServer::OnHello(NetworkConnection* conn, NetworkReader& r) {
    uint16_t version = r.ReadUInt16();
    uint16_t n = r.ReadCount();
    std::vector<std::string> classes;
    if (r.Ok() && static_cast<size_t>(n) * 2 <= r.Remaining())
        for (uint16_t i = 0; i < n && r.Ok(); ++i) classes.push_back(r.ReadString());
    else
        r.Fail();
    if (!r.Ok() || !r.AtEnd()) {
        Malformed(conn, "handshake");
        Disconnect(conn);
        return;
    }
    std::string refusal;
    if (version != kNetProtocolVersion) {
        refusal = "protocol " + std::to_string(version) + ", expected " + std::to_string(kNetProtocolVersion);
    } else if (classes != NetworkBehaviour::RegisteredClassList()) {
        refusal = "networked classes differ";
    }
    NetworkWriter reply;
    reply.WriteBool(refusal.empty());
    reply.WritePackedUInt32(static_cast<uint32_t>(conn->connectionId()));
    reply.WriteString(refusal);
    conn->Send(MsgType::HelloReply, reply);
    if (!refusal.empty()) {
        Log::Error("[NetworkServer] connection " + std::to_string(conn->connectionId()) + " refused: " + refusal);
        Disconnect(conn);
        return;
    }
    FindRemote(conn)->greeted = true;
    if (callbacks_.onConnect) callbacks_.onConnect(conn);
}

void NetworkServer::OnCommand(NetworkConnection* conn, NetworkReader& r) {
    uint32_t id = r.ReadPackedUInt32();
    NetworkInstanceId netId = r.ReadNetId();
    if (!r.Ok()) {
        Malformed(conn, "command");
        return;
    }
    const NetworkBehaviour::Handler* h = NetworkBehaviour::FindCommandHandler(id);
    if (!h) {
        ++stats_.droppedCommands;
        Log::Warning("[NetworkServer] no handler for command " + Hex(id) + "; dropped");
        return;
    }
    NetworkIdentity* ident = FindLocalObject(netId);
    if (!ident) {
        ++stats_.droppedCommands;
        Log::Warning("[NetworkServer] Command " + h->method + " for unknown object " + std::to_string(netId.value) +
                     " dropped");
        return;
    }
    if (!conn->Owns(netId)) {
        ++stats_.droppedCommands;
        Log::Warning("[NetworkServer] Command " + h->method + " on " + ident->GetGameObject()->Name() +
                     " from connection " + std::to_string(conn->connectionId()) +
                     " dropped: the connection does not own the object");
        return;
    }
    NetObjectResolver resolve = [this](NetworkInstanceId i) { return FindLocalObject(i); };
    NetResolveScope scope(resolve);
    if (!NetworkBehaviour::InvokeHandler(*h, ident, r)) Malformed(conn, "arguments of command " + h->method);
}

void NetworkServer::OnAddPlayer(NetworkConnection* conn, NetworkReader& r) {
    int16_t controllerId = static_cast<int16_t>(r.ReadUInt16());
    if (!r.Ok() || !r.AtEnd()) {
        Malformed(conn, "add-player message");
        return;
    }
    if (conn->GetPlayerController(controllerId)) {
        Log::Warning("[NetworkServer] connection " + std::to_string(conn->connectionId()) +
                     " already has player " + std::to_string(controllerId));
        return;
    }
    if (callbacks_.onAddPlayer) callbacks_.onAddPlayer(conn, controllerId);
}

void NetworkServer::OnRemovePlayer(NetworkConnection* conn, NetworkReader& r) {
    int16_t controllerId = static_cast<int16_t>(r.ReadUInt16());
    if (!r.Ok() || !r.AtEnd()) {
        Malformed(conn, "remove-player message");
        return;
    }
    PlayerController* pc = conn->GetPlayerController(controllerId);
    if (!pc) return;
    PlayerController copy = *pc;
    if (callbacks_.onRemovePlayer) callbacks_.onRemovePlayer(conn, copy);
    else if (copy.identity) Destroy(copy.identity->GetGameObject());
    auto& players = conn->playerControllers();
    players.erase(std::remove_if(players.begin(), players.end(),
                                 [&](const PlayerController& p) { return p.playerControllerId == controllerId; }),
                  players.end());
}

// ---- objects -------------------------------------------------------------------------------

NetworkIdentity* NetworkServer::FindLocalObject(NetworkInstanceId id) const {
    auto it = objects_.find(id.value);
    return it == objects_.end() ? nullptr : it->second.Get();
}

bool NetworkServer::Spawn(GameObject* go) { return SpawnInternal(go, nullptr); }

bool NetworkServer::SpawnWithClientAuthority(GameObject* go, NetworkConnection* owner) {
    if (!owner) {
        Log::Error("[NetworkServer] SpawnWithClientAuthority without a connection");
        return false;
    }
    return SpawnInternal(go, owner);
}

bool NetworkServer::SpawnInternal(GameObject* go, NetworkConnection* owner) {
    if (!active_) {
        Log::Error("[NetworkServer] Spawn while the server is not active");
        return false;
    }
    NetworkIdentity* ident = go ? go->GetComponent<NetworkIdentity>() : nullptr;
    if (!ident) {
        Log::Error("[NetworkServer] Spawn of an object without NetworkIdentity: " + (go ? go->Name() : "null"));
        return false;
    }
    if (ident->netId().IsEmpty()) {
        ident->netId_ = NetworkInstanceId(nextNetId_++);
        ident->server_ = this;
        objects_[ident->netId_.value] = Ref<NetworkIdentity>(ident);
    }
    if (owner) {
        ident->connectionToClient_ = owner;
        owner->clientOwnedObjects().insert(ident->netId_.value);
    }
    ident->RunStartServer();
    // Authority on this machine: the owning connection's, else the server's unless the template
    // leaves it to a player.
    bool authority = owner ? owner == localConnection_ : !ident->localPlayerAuthority();
    ident->SetAuthority(authority);
    for (NetworkConnection* c : Connections())
        if (c->isReady && (!ident->serverOnly() || c->isLocal())) SendSpawnTo(ident, c);
    return true;
}

bool NetworkServer::AddPlayerForConnection(NetworkConnection* conn, GameObject* player, int16_t controllerId) {
    NetworkIdentity* ident = player ? player->GetComponent<NetworkIdentity>() : nullptr;
    if (!conn || !ident) {
        Log::Error("[NetworkServer] AddPlayerForConnection needs a connection and a networked object");
        return false;
    }
    if (conn->GetPlayerController(controllerId)) {
        Log::Error("[NetworkServer] connection " + std::to_string(conn->connectionId()) + " already has player " +
                   std::to_string(controllerId));
        return false;
    }
    ident->playerControllerId_ = controllerId;
    conn->playerControllers().push_back(PlayerController{controllerId, Ref<NetworkIdentity>(ident)});
    if (!SpawnInternal(player, conn)) return false;
    NetworkWriter w;
    w.WriteNetId(ident->netId());
    w.WriteUInt16(static_cast<uint16_t>(controllerId));
    conn->Send(MsgType::Owner, w);
    return true;
}

bool NetworkServer::SpawnObjects() {
    if (!active_) return false;
    Engine* e = Engine::Current();
    if (!e) return false;
    std::vector<NetworkIdentity*> found;
    for (Component* c : e->AllComponents()) {
        auto* id = dynamic_cast<NetworkIdentity*>(c);
        if (id && id->IsAlive() && !id->sceneId().IsEmpty() && id->netId().IsEmpty()) found.push_back(id);
    }
    for (NetworkIdentity* id : found) {
        if (!id->GetGameObject()->ActiveSelf()) id->GetGameObject()->SetActive(true);
        Spawn(id->GetGameObject());
    }
    return true;
}

void NetworkServer::WriteInitialState(NetworkIdentity* id, NetworkWriter& w) {
    const auto& behaviours = id->Behaviours();
    w.WritePackedUInt32(static_cast<uint32_t>(behaviours.size()));
    for (size_t i = 0; i < behaviours.size(); ++i) {
        NetworkWriter block;
        behaviours[i]->OnSerialize(block, true);
        w.WritePackedUInt32(static_cast<uint32_t>(i));
        if (block.Size() > 0xFFFF) {
            w.Fail("state block over 65535 bytes");
            return;
        }
        w.WriteUInt16(static_cast<uint16_t>(block.Size()));
        w.WriteBytes(block.Data());
    }
}

void NetworkServer::SendSpawnTo(NetworkIdentity* id, NetworkConnection* conn) {
    NetworkWriter w;
    bool scene = !id->sceneId().IsEmpty();
    w.WriteNetId(id->netId());
    if (scene) w.WriteUInt32(id->sceneId().value);
    else w.WriteString(id->assetId());
    Transform* t = id->GetTransform();
    w.WriteVector3(t ? t->Position() : Vector3{});
    w.WriteQuaternion(t ? t->Rotation() : Quaternion{});
    w.WriteBool(id->connectionToClient() == conn);
    if (!conn->isLocal()) WriteInitialState(id, w);
    conn->Send(scene ? MsgType::ObjectSpawnScene : MsgType::ObjectSpawn, w);
    // A player of this connection learns it is local once its copy exists.
    if (id->connectionToClient() == conn && id->playerControllerId() >= 0 && !conn->isLocal()) {
        NetworkWriter o;
        o.WriteNetId(id->netId());
        o.WriteUInt16(static_cast<uint16_t>(id->playerControllerId()));
        conn->Send(MsgType::Owner, o);
    }
}

void NetworkServer::SetClientReady(NetworkConnection* conn) {
    if (!conn) return;
    conn->isReady = true;
    for (auto& [netId, ref] : objects_) {
        NetworkIdentity* id = ref.Get();
        if (!id || (id->serverOnly() && !conn->isLocal())) continue;
        SendSpawnTo(id, conn);
    }
    NetworkWriter done;
    conn->Send(MsgType::SpawnFinished, done);
}

void NetworkServer::SetClientNotReady(NetworkConnection* conn) {
    if (!conn) return;
    conn->isReady = false;
    NetworkWriter w;
    conn->Send(MsgType::NotReady, w);
}

void NetworkServer::SetAllClientsNotReady() {
    for (NetworkConnection* c : Connections()) SetClientNotReady(c);
}

void NetworkServer::UnSpawn(GameObject* go) {
    NetworkIdentity* ident = go ? go->GetComponent<NetworkIdentity>() : nullptr;
    if (!ident || ident->netId().IsEmpty() || ident->server() != this) return;
    uint32_t netId = ident->netId().value;
    NetworkWriter w;
    w.WriteNetId(ident->netId());
    for (NetworkConnection* c : Connections()) {
        c->Send(MsgType::ObjectDestroy, w);
        c->clientOwnedObjects().erase(netId);
        auto& players = c->playerControllers();
        players.erase(std::remove_if(players.begin(), players.end(),
                                     [&](const PlayerController& p) { return p.identity.Get() == ident; }),
                      players.end());
    }
    objects_.erase(netId);
    ident->ResetRuntime();
}

void NetworkServer::Destroy(GameObject* go) {
    if (!go) return;
    UnSpawn(go);
    GameObject::Destroy(go);
}

void NetworkServer::OnIdentityDestroyed(NetworkIdentity* identity) {
    if (!objects_.count(identity->netId().value)) return;
    if (active_) UnSpawn(identity->GetGameObject());
    else objects_.erase(identity->netId().value);
}

void NetworkServer::DestroyPlayersForConnection(NetworkConnection* conn) {
    if (!conn) return;
    auto players = conn->playerControllers();
    conn->playerControllers().clear();
    for (auto& p : players)
        if (p.identity) Destroy(p.identity->GetGameObject());
}

// ---- client calls and state ------------------------------------------------------------------

void NetworkServer::SendRpc(NetworkIdentity* identity, const NetworkWriter& body) {
    FlushDirtyState();
    for (NetworkConnection* c : Connections()) {
        bool wanted = c->isLocal() || (c->isReady && !identity->serverOnly());
        if (wanted) c->Send(MsgType::Rpc, body);
    }
}

void NetworkServer::FlushDirtyState() { SendStateUpdates(true); }

void NetworkServer::SendStateUpdates(bool force) {
    double now = NetTime();
    bool anyRemoteReady = false;
    for (auto& [link, r] : remotes_) anyRemoteReady |= r.greeted && r.conn->isReady;
    for (auto& [netId, ref] : objects_) {
        NetworkIdentity* id = ref.Get();
        if (!id) continue;
        const auto& behaviours = id->Behaviours();
        NetworkWriter w;
        w.WriteNetId(id->netId());
        NetworkWriter blocks;
        uint32_t count = 0;
        for (size_t i = 0; i < behaviours.size(); ++i) {
            NetworkBehaviour* b = behaviours[i];
            if (!b->IsAlive() || b->syncVarDirtyBits() == 0) continue;
            if (!force && now - b->lastSendTime_ < b->GetNetworkSendInterval()) continue;
            NetworkWriter block;
            bool changed = b->OnSerialize(block, false);
            b->ClearAllDirtyBits();
            b->lastSendTime_ = now;
            if (!changed) continue;
            if (block.Size() > 0xFFFF) {
                Log::Error("[NetworkServer] state of " + id->GetGameObject()->Name() + " over 65535 bytes; not sent");
                continue;
            }
            blocks.WritePackedUInt32(static_cast<uint32_t>(i));
            blocks.WriteUInt16(static_cast<uint16_t>(block.Size()));
            blocks.WriteBytes(block.Data());
            ++count;
        }
        if (count == 0 || !anyRemoteReady || id->serverOnly()) continue;
        w.WritePackedUInt32(count);
        w.WriteBytes(blocks.Data());
        for (auto& [link, r] : remotes_)
            if (r.greeted && r.conn->isReady) r.conn->Send(MsgType::UpdateVars, w);
    }
}

}  // namespace engine
