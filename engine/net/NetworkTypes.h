#pragma once
// Small value types shared by the whole networking layer.
#include <cstdint>

namespace engine {

// The host-assigned id of a networked object; 0 means "no object".
struct NetworkInstanceId {
    uint32_t value = 0;
    constexpr NetworkInstanceId() = default;
    constexpr explicit NetworkInstanceId(uint32_t v) : value(v) {}
    constexpr bool IsEmpty() const { return value == 0; }
    constexpr bool operator==(const NetworkInstanceId&) const = default;
    static constexpr NetworkInstanceId Invalid() { return NetworkInstanceId{}; }
};

// The deterministic id of an object placed by a scene builder; 0 means "not a scene object".
struct NetworkSceneId {
    uint32_t value = 0;
    constexpr NetworkSceneId() = default;
    constexpr explicit NetworkSceneId(uint32_t v) : value(v) {}
    constexpr bool IsEmpty() const { return value == 0; }
    constexpr bool operator==(const NetworkSceneId&) const = default;
};

// Kinds of the layer's own messages. Values are part of the wire format.
enum class MsgType : uint16_t {
    None = 0,
    Hello = 1,            // client -> server: protocol version and networked class names
    HelloReply = 2,       // server -> client: accepted, the connection id
    ObjectSpawn = 3,      // server -> client: template asset id, net id, transform, initial state
    ObjectSpawnScene = 4, // server -> client: scene id, net id, transform, initial state
    SpawnFinished = 5,    // server -> client: the batch of spawns after a ready is complete
    ObjectDestroy = 6,    // server -> client: net id
    ObjectHide = 7,       // server -> client: net id (the connection stops seeing it)
    UpdateVars = 8,       // server -> client: net id, state blocks
    Command = 9,          // client -> server
    Rpc = 10,             // server -> client
    Ready = 11,           // client -> server
    NotReady = 12,        // server -> client (and client -> server when it leaves a scene)
    AddPlayer = 13,       // client -> server: controller id
    RemovePlayer = 14,    // client -> server: controller id
    Owner = 15,           // server -> client: net id, controller id: this is your player
    LocalAuthority = 16,  // server -> client: net id, authority flag
    Count = 17,
};

}  // namespace engine
