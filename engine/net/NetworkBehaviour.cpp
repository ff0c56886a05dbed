/*
 * Encodes the replicated fields of networked components and routes their commands and client
 * calls. Registration fills two tables keyed by message id; a handler found there is run by
 * InvokeHandler on a behaviour of the target object, and object arguments resolve only while a
 * NetResolveScope is alive. Outgoing calls are packed by the templates in the header and leave
 * through the two internal send functions after their checks. State goes through OnSerialize and
 * OnDeserialize, whose default forms depend on both machines declaring the same fields in the same
 * order.
 */
#include "engine/net/NetworkBehaviour.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/core/Log.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetResolve.h"

namespace engine {

// ---- object references in arguments ------------------------------------------------------

namespace {
// Per thread, and only borrowed: the resolver given to a NetResolveScope must outlive that scope.
thread_local const NetObjectResolver* gResolver = nullptr;
}

// previous_ takes the old pointer before it is replaced, so nested scopes unwind to the outer
// resolver in reverse order.
NetResolveScope::NetResolveScope(const NetObjectResolver& r) : previous_(gResolver) { gResolver = &r; }
NetResolveScope::~NetResolveScope() { gResolver = previous_; }

void NetWrite(NetworkWriter& w, GameObject* v) {
    NetworkIdentity* id = v ? v->GetComponent<NetworkIdentity>() : nullptr;
    w.WriteNetId(id ? id->netId() : NetworkInstanceId{});
}

void NetRead(NetworkReader& r, GameObject*& v) {
    // The id is consumed before any early return, so later arguments still start at the right
    // place.
    NetworkInstanceId id = r.ReadNetId();
    v = nullptr;
    if (id.IsEmpty() || !gResolver || !*gResolver) return;
    if (NetworkIdentity* ident = (*gResolver)(id)) v = ident->GetGameObject();
}

// ---- replicated variables ----------------------------------------------------------------

uint32_t SyncVarList::BitOf(const void* field) const {
    // Fields are matched by address. The third one gives 1 << 2 = 4; a field past the 32nd has no
    // bit and gives 0, so SetSyncVar stores it without marking it dirty.
    for (size_t i = 0; i < vars_.size() && i < 32; ++i)
        if (vars_[i].field == field) return 1u << i;
    return 0;
}

void SyncVarList::WriteVar(NetworkWriter& w, size_t i) const {
    const Var& v = vars_[i];
    switch (v.encoding) {
        case Encoding::Bool: w.WriteBool(*static_cast<bool*>(v.field)); break;
        case Encoding::PackedInt: w.WritePackedInt32(*static_cast<int32_t*>(v.field)); break;
        case Encoding::FixedInt: w.WriteInt32(*static_cast<int32_t*>(v.field)); break;
        case Encoding::Float: w.WriteFloat(*static_cast<float*>(v.field)); break;
        case Encoding::Vector2: w.WriteVector2(*static_cast<Vector2*>(v.field)); break;
        case Encoding::Vector3: w.WriteVector3(*static_cast<Vector3*>(v.field)); break;
        case Encoding::String: w.WriteString(*static_cast<std::string*>(v.field)); break;
    }
}

void SyncVarList::ReadVar(NetworkReader& r, size_t i) const {
    const Var& v = vars_[i];
    switch (v.encoding) {
        case Encoding::Bool: { bool x = r.ReadBool(); if (r.Ok()) *static_cast<bool*>(v.field) = x; break; }
        case Encoding::PackedInt: { int32_t x = r.ReadPackedInt32(); if (r.Ok()) *static_cast<int32_t*>(v.field) = x; break; }
        case Encoding::FixedInt: { int32_t x = r.ReadInt32(); if (r.Ok()) *static_cast<int32_t*>(v.field) = x; break; }
        case Encoding::Float: { float x = r.ReadFloat(); if (r.Ok()) *static_cast<float*>(v.field) = x; break; }
        case Encoding::Vector2: { Vector2 x = r.ReadVector2(); if (r.Ok()) *static_cast<Vector2*>(v.field) = x; break; }
        case Encoding::Vector3: { Vector3 x = r.ReadVector3(); if (r.Ok()) *static_cast<Vector3*>(v.field) = x; break; }
        case Encoding::String: { std::string x = r.ReadString(); if (r.Ok()) *static_cast<std::string*>(v.field) = std::move(x); break; }
    }
}

const SyncVarList& NetworkBehaviour::SyncVars() {
    if (!syncVarsDeclared_) {
        // Declared on first use because a base constructor could not reach the subclass's
        // override. The flag is set first so that a DeclareSyncVars that itself asks for SyncVars
        // does not recurse. A copied behaviour starts with an empty list, so it records its own
        // fields rather than pointers into the source.
        syncVarsDeclared_ = true;
        DeclareSyncVars(syncVars_);
    }
    return syncVars_;
}

bool NetworkBehaviour::OnSerialize(NetworkWriter& w, bool initialState) {
    const SyncVarList& vars = SyncVars();
    if (initialState) {
        // No 32-field limit here, unlike in updates: later fields travel only in the initial
        // state.
        for (size_t i = 0; i < vars.Count(); ++i) vars.WriteVar(w, i);
        return true;
    }
    bool wroteMask = false;
    for (size_t i = 0; i < vars.Count() && i < 32; ++i) {
        // With dirtyBits_ 5, the mask 5 goes out before field 0, field 1 is skipped and field 2
        // follows. The bits stay set; this function does not clear them.
        if (!(dirtyBits_ & (1u << i))) continue;
        if (!wroteMask) {
            w.WritePackedUInt32(dirtyBits_);
            wroteMask = true;
        }
        vars.WriteVar(w, i);
    }
    // The update reader starts by taking a mask, so an unchanged behaviour must still write one.
    if (!wroteMask) w.WritePackedUInt32(0);
    return wroteMask;
}

void NetworkBehaviour::OnDeserialize(NetworkReader& r, bool initialState) {
    const SyncVarList& vars = SyncVars();
    if (initialState) {
        for (size_t i = 0; i < vars.Count() && r.Ok(); ++i) vars.ReadVar(r, i);
        return;
    }
    uint32_t mask = r.ReadPackedUInt32();
    // Stops at the first failed read; fields read before it keep their new values. A failed mask
    // read therefore changes nothing.
    for (size_t i = 0; i < vars.Count() && i < 32 && r.Ok(); ++i)
        if (mask & (1u << i)) vars.ReadVar(r, i);
}

// ---- identity shortcuts --------------------------------------------------------------------

NetworkIdentity* NetworkBehaviour::GetIdentity() const {
    return GetGameObject() ? GetGameObject()->GetComponent<NetworkIdentity>() : nullptr;
}
NetworkInstanceId NetworkBehaviour::netId() const {
    auto* id = GetIdentity();
    return id ? id->netId() : NetworkInstanceId{};
}
bool NetworkBehaviour::isServer() const {
    auto* id = GetIdentity();
    return id && id->isServer();
}
bool NetworkBehaviour::isClient() const {
    auto* id = GetIdentity();
    return id && id->isClient();
}
bool NetworkBehaviour::isLocalPlayer() const {
    auto* id = GetIdentity();
    return id && id->isLocalPlayer();
}
bool NetworkBehaviour::hasAuthority() const {
    auto* id = GetIdentity();
    return id && id->hasAuthority();
}
NetworkConnection* NetworkBehaviour::connectionToClient() const {
    auto* id = GetIdentity();
    return id ? id->connectionToClient() : nullptr;
}
NetworkConnection* NetworkBehaviour::connectionToServer() const {
    auto* id = GetIdentity();
    return id ? id->connectionToServer() : nullptr;
}
bool NetworkBehaviour::ServerActive() const {
    auto* id = GetIdentity();
    return id && id->ServerActiveHere();
}
bool NetworkBehaviour::ClientActive() const {
    auto* id = GetIdentity();
    return id && id->ClientActiveHere();
}

// ---- registration --------------------------------------------------------------------------

namespace {
// Commands and client calls have separate tables, so an id clash matters only within one kind. Map
// nodes do not move, so a handler pointer from the Find functions survives later registrations.
struct Registry {
    std::map<std::string, int> classes;
    std::map<uint32_t, NetworkBehaviour::Handler> commands;
    std::map<uint32_t, NetworkBehaviour::Handler> rpcs;
};
Registry& Reg() {
    // Built on first use, so registration can run during static initialisation of other files.
    static Registry r;
    return r;
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

void Register(std::map<uint32_t, NetworkBehaviour::Handler>& table, const std::string& className, uint32_t id,
              const std::string& method, NetworkBehaviour::Delegate d, NetCallKind kind) {
    uint32_t expected = NetMessageId(className, kind, method);
    // A mismatch is only reported; the handler is stored under the id it was given.
    if (expected != id)
        Log::Warning("[NetworkBehaviour] id " + Hex(id) + " of " + className + ":" + method +
                     " is not the hash of its name (" + Hex(expected) + ")");
    auto it = table.find(id);
    // Repeating the same class and method is quiet. In either case the newest handler replaces the
    // old one.
    if (it != table.end() && (it->second.className != className || it->second.method != method))
        Log::Error("[NetworkBehaviour] id " + Hex(id) + " of " + className + ":" + method + " already used by " +
                   it->second.className + ":" + it->second.method);
    table[id] = NetworkBehaviour::Handler{className, method, std::move(d)};
}
}  // namespace

void NetworkBehaviour::RegisterNetworkClass(const std::string& className, int channel) {
    Reg().classes[className] = channel;
}

void NetworkBehaviour::RegisterCommandDelegate(const std::string& className, uint32_t id, const std::string& method,
                                               Delegate d) {
    Register(Reg().commands, className, id, method, std::move(d), NetCallKind::Cmd);
}

void NetworkBehaviour::RegisterRpcDelegate(const std::string& className, uint32_t id, const std::string& method,
                                           Delegate d) {
    Register(Reg().rpcs, className, id, method, std::move(d), NetCallKind::Rpc);
}

std::vector<std::string> NetworkBehaviour::RegisteredClassList() {
    std::vector<std::string> out;
    for (auto& [name, channel] : Reg().classes) out.push_back(name + ":" + std::to_string(channel));
    return out;  // std::map keeps them sorted
}

const NetworkBehaviour::Handler* NetworkBehaviour::FindCommandHandler(uint32_t id) {
    auto it = Reg().commands.find(id);
    return it == Reg().commands.end() ? nullptr : &it->second;
}

const NetworkBehaviour::Handler* NetworkBehaviour::FindRpcHandler(uint32_t id) {
    auto it = Reg().rpcs.find(id);
    return it == Reg().rpcs.end() ? nullptr : &it->second;
}

bool NetworkBehaviour::InvokeHandler(const Handler& h, NetworkIdentity* identity, NetworkReader& args) {
    // Only the first living match is tried: if its arguments do not read, the result is false even
    // when another behaviour of that class follows. identity must not be null.
    for (NetworkBehaviour* b : identity->Behaviours()) {
        if (!b->IsAlive() || h.className != b->NetClassName()) continue;
        return h.delegate(b, args);
    }
    return false;
}

void NetworkBehaviour::ClearRegistrationsForTests() {
    Reg().classes.clear();
    Reg().commands.clear();
    Reg().rpcs.clear();
}

// ---- sending -------------------------------------------------------------------------------

void NetworkBehaviour::LogCommandOnServer(const char* method) {
    Log::Error(std::string("Command function ") + method + " called on server.");
}

void NetworkBehaviour::LogRpcOnClient(const char* method) {
    Log::Error(std::string("RPC Function ") + method + " called on client.");
}

// The unnamed id is already in body, written by SendCommand ahead of the net id and arguments.
void NetworkBehaviour::SendCommandInternal(uint32_t, const char* method, const NetworkWriter& body) {
    NetworkIdentity* id = GetIdentity();
    NetworkConnection* conn = id ? id->connectionToServer() : nullptr;
    if (!id || id->netId().IsEmpty() || !conn) {
        Log::Warning(std::string("[NetworkBehaviour] Command ") + method + " not sent: object is not spawned");
        return;
    }
    // Being spawned and connected is not enough: this machine must also hold authority over the
    // object.
    if (!id->hasAuthority()) {
        Log::Warning(std::string("[NetworkBehaviour] Command ") + method + " not sent: no authority over " +
                     GetGameObject()->Name());
        return;
    }
    conn->Send(MsgType::Command, body);
}

void NetworkBehaviour::SendRpcInternal(uint32_t, const char* method, const NetworkWriter& body) {
    NetworkIdentity* id = GetIdentity();
    if (!id || id->netId().IsEmpty() || !id->server()) {
        Log::Warning(std::string("[NetworkBehaviour] RPC ") + method + " not sent: object is not spawned");
        return;
    }
    // Unlike a command, which goes down one connection, the call is handed to the server object
    // for delivery.
    id->server()->SendRpc(id, body);
}

}  // namespace engine
