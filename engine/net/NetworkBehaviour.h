#pragma once
// Base of every networked component: commands (client -> host), client calls (host -> every
// client) and replicated variables with dirty bits. Several may sit on one NetworkIdentity.
//
// A networked class registers, once, its short name and a handler per message id:
//     RegisterNetworkClass("Player");
//     RegisterCommand<Player>("Player", kCmdCmdSetReady, "CmdSetReady", &Player::CmdSetReady);
// and sends with
//     SendCommand(kCmdCmdSetReady, "CmdSetReady", &Player::CmdSetReady);
//     SendRpc(kRpcRpcShowEmoticon, "RpcShowEmoticon", id);
// Arguments are encoded by NetWrite/NetRead overloads (found by argument-dependent lookup, so a
// game record type adds its own pair in its namespace).
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetMessageHash.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace engine {

// ---- argument encodings -------------------------------------------------------------------
inline void NetWrite(NetworkWriter& w, bool v) { w.WriteBool(v); }
inline void NetWrite(NetworkWriter& w, int32_t v) { w.WritePackedInt32(v); }
inline void NetWrite(NetworkWriter& w, uint32_t v) { w.WritePackedUInt32(v); }
inline void NetWrite(NetworkWriter& w, float v) { w.WriteFloat(v); }
inline void NetWrite(NetworkWriter& w, const Vector2& v) { w.WriteVector2(v); }
inline void NetWrite(NetworkWriter& w, const Vector3& v) { w.WriteVector3(v); }
inline void NetWrite(NetworkWriter& w, const std::string& v) { w.WriteString(v); }
inline void NetWrite(NetworkWriter& w, const char* v) { w.WriteString(v ? v : ""); }
inline void NetWrite(NetworkWriter& w, NetworkInstanceId v) { w.WriteNetId(v); }
// Enumerations travel as fixed 32-bit integers.
template <class E>
    requires std::is_enum_v<E>
void NetWrite(NetworkWriter& w, E v) {
    w.WriteInt32(static_cast<int32_t>(v));
}
// A networked object travels as its net id (0 for none).
void NetWrite(NetworkWriter& w, GameObject* v);

inline void NetRead(NetworkReader& r, bool& v) { v = r.ReadBool(); }
inline void NetRead(NetworkReader& r, int32_t& v) { v = r.ReadPackedInt32(); }
inline void NetRead(NetworkReader& r, uint32_t& v) { v = r.ReadPackedUInt32(); }
inline void NetRead(NetworkReader& r, float& v) { v = r.ReadFloat(); }
inline void NetRead(NetworkReader& r, Vector2& v) { v = r.ReadVector2(); }
inline void NetRead(NetworkReader& r, Vector3& v) { v = r.ReadVector3(); }
inline void NetRead(NetworkReader& r, std::string& v) { v = r.ReadString(); }
inline void NetRead(NetworkReader& r, NetworkInstanceId& v) { v = r.ReadNetId(); }
template <class E>
    requires std::is_enum_v<E>
void NetRead(NetworkReader& r, E& v) {
    v = static_cast<E>(r.ReadInt32());
}
// Resolved against the objects of the machine the message arrived on; null when unknown.
void NetRead(NetworkReader& r, GameObject*& v);

// ---- replicated variables -----------------------------------------------------------------
// A behaviour lists its replicated fields in declaration order; the i-th field's dirty bit is 1 << i.
class SyncVarList {
public:
    enum class Encoding { Bool, PackedInt, FixedInt, Float, Vector2, Vector3, String };
    void Bool(bool& f) { Add(&f, Encoding::Bool); }
    void PackedInt(int32_t& f) { Add(&f, Encoding::PackedInt); }
    void FixedInt(int32_t& f) { Add(&f, Encoding::FixedInt); }
    template <class E>
        requires std::is_enum_v<E> && (sizeof(E) == 4)
    void Enum(E& f) {
        Add(reinterpret_cast<int32_t*>(&f), Encoding::FixedInt);
    }
    void Float(float& f) { Add(&f, Encoding::Float); }
    void Vec2(engine::Vector2& f) { Add(&f, Encoding::Vector2); }
    void Vec3(engine::Vector3& f) { Add(&f, Encoding::Vector3); }
    void String(std::string& f) { Add(&f, Encoding::String); }

    size_t Count() const { return vars_.size(); }
    // The bit of a field, 0 when the field is not listed.
    uint32_t BitOf(const void* field) const;
    void WriteVar(NetworkWriter& w, size_t i) const;
    // Reads into the field only when the whole value was read.
    void ReadVar(NetworkReader& r, size_t i) const;

private:
    struct Var {
        void* field;
        Encoding encoding;
    };
    void Add(void* f, Encoding e) { vars_.push_back({f, e}); }
    std::vector<Var> vars_;
};

class NetworkBehaviour : public Component {
public:
    NetworkBehaviour() = default;
    // A copy keeps values, not runtime links or dirty bits.
    NetworkBehaviour(const NetworkBehaviour& o) : Component(o) {}

    // The class's short name for message ids; a subclass that adds no messages keeps its base's.
    virtual const char* NetClassName() const = 0;

    // ---- per-object state ----
    NetworkIdentity* GetIdentity() const;
    NetworkInstanceId netId() const;
    bool isServer() const;
    bool isClient() const;
    bool isLocalPlayer() const;
    bool hasAuthority() const;
    NetworkConnection* connectionToClient() const;
    NetworkConnection* connectionToServer() const;
    // This machine runs an active server / client (the checks of the command and call rules).
    bool ServerActive() const;
    bool ClientActive() const;

    // ---- lifecycle from the layer (each runs once per object per machine) ----
    virtual void OnStartServer() {}
    virtual void OnStartClient() {}
    virtual void OnStartLocalPlayer() {}
    virtual void OnStartAuthority() {}
    virtual void OnStopAuthority() {}
    virtual void OnNetworkDestroy() {}

    // ---- replicated state ----
    virtual void DeclareSyncVars(SyncVarList&) {}
    // The update or initial state block. The default walks the declared fields: initial form is
    // every field, no mask; update form is the mask once before the first changed field, then the
    // changed fields in bit order; no change writes the lone mask 0 and returns false.
    virtual bool OnSerialize(NetworkWriter& w, bool initialState);
    virtual void OnDeserialize(NetworkReader& r, bool initialState);
    // Seconds between state sends of this behaviour (0 sends every pump).
    virtual float GetNetworkSendInterval() const { return 0.1f; }

    uint32_t syncVarDirtyBits() const { return dirtyBits_; }
    void SetDirtyBit(uint32_t bits) { dirtyBits_ |= bits; }
    void ClearAllDirtyBits() { dirtyBits_ = 0; }
    // Stores the value; marks the field's bit when it changed.
    template <class T>
    void SetSyncVar(T& field, const T& value) {
        if (field == value) return;
        field = value;
        dirtyBits_ |= SyncVars().BitOf(&field);
    }
    const SyncVarList& SyncVars();

    // ---- registration (once per class, both machines) ----
    using Delegate = std::function<bool(NetworkBehaviour*, NetworkReader&)>;
    static void RegisterNetworkClass(const std::string& className, int channel = 0);
    static void RegisterCommandDelegate(const std::string& className, uint32_t id, const std::string& method,
                                        Delegate d);
    static void RegisterRpcDelegate(const std::string& className, uint32_t id, const std::string& method,
                                    Delegate d);

    template <class T, class... A>
    static void RegisterCommand(const std::string& className, uint32_t id, const std::string& method,
                                void (T::*body)(A...)) {
        RegisterCommandDelegate(className, id, method, MakeDelegate<T>(body));
    }
    template <class T, class... A>
    static void RegisterRpc(const std::string& className, uint32_t id, const std::string& method,
                            void (T::*body)(A...)) {
        RegisterRpcDelegate(className, id, method, MakeDelegate<T>(body));
    }

    // ---- sending ----
    // The command rule: needs an active client here (else logs "Command function X called on
    // server."); on the host runs `body` at once; elsewhere sends it to the host's copy.
    template <class T, class... A, class... P>
    void SendCommand(uint32_t id, const char* method, void (T::*body)(A...), P&&... args) {
        if (!ClientActive()) {
            LogCommandOnServer(method);
            return;
        }
        if (ServerActive()) {
            (static_cast<T*>(this)->*body)(std::forward<P>(args)...);
            return;
        }
        NetworkWriter w;
        w.WritePackedUInt32(id);
        w.WriteNetId(netId());
        (NetWrite(w, args), ...);
        SendCommandInternal(id, method, w);
    }
    // The client call rule: needs an active server here (else logs "RPC Function X called on
    // client."); runs on every ready client, the host's own local client included, after any
    // pending state of the same objects has been sent.
    template <class... P>
    void SendRpc(uint32_t id, const char* method, P&&... args) {
        if (!ServerActive()) {
            LogRpcOnClient(method);
            return;
        }
        NetworkWriter w;
        w.WritePackedUInt32(id);
        w.WriteNetId(netId());
        (NetWrite(w, args), ...);
        SendRpcInternal(id, method, w);
    }

    // Registered names (for the class handshake and tools).
    static std::vector<std::string> RegisteredClassList();
    struct Handler {
        std::string className;
        std::string method;
        Delegate delegate;
    };
    static const Handler* FindCommandHandler(uint32_t id);
    static const Handler* FindRpcHandler(uint32_t id);
    // Runs a handler on the first behaviour of `identity` whose class matches. False when none
    // matches or the arguments did not read.
    static bool InvokeHandler(const Handler& h, NetworkIdentity* identity, NetworkReader& args);
    // Forgets every registration (tests only).
    static void ClearRegistrationsForTests();

private:
    template <class T, class... A>
    static Delegate MakeDelegate(void (T::*body)(A...)) {
        return [body](NetworkBehaviour* b, NetworkReader& r) -> bool {
            T* self = dynamic_cast<T*>(b);
            if (!self) return false;
            std::tuple<std::decay_t<A>...> args;
            std::apply([&r](auto&... a) { (NetRead(r, a), ...); }, args);
            if (!r.Ok() || !r.AtEnd()) return false;
            std::apply([self, body](auto&... a) { (self->*body)(a...); }, args);
            return true;
        };
    }
    void SendCommandInternal(uint32_t id, const char* method, const NetworkWriter& body);
    void SendRpcInternal(uint32_t id, const char* method, const NetworkWriter& body);
    static void LogCommandOnServer(const char* method);
    static void LogRpcOnClient(const char* method);

    uint32_t dirtyBits_ = 0;
    double lastSendTime_ = -1e9;
    SyncVarList syncVars_;
    bool syncVarsDeclared_ = false;
    friend class NetworkServer;
};

}  // namespace engine
