#pragma once
// One connection between a server and a client, seen from either end. It batches outgoing
// messages (flushed once per pump) and carries the ready flag and the player objects.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/NetworkTypes.h"
#include "engine/net/NetworkWriter.h"

namespace engine {

class GameObject;
class NetworkIdentity;
class Transport;

struct PlayerController {
    int16_t playerControllerId = 0;
    Ref<NetworkIdentity> identity;
    GameObject* gameObject() const;
    bool IsValid() const { return static_cast<bool>(identity); }
};

class NetworkConnection {
public:
    // Where the batched bytes go: a transport link, or straight into the other end in-process.
    using Sink = std::function<bool(const uint8_t* data, size_t size)>;

    NetworkConnection(int connectionId, std::string address, Sink sink, bool isLocal);

    int connectionId() const { return connectionId_; }
    const std::string& address() const { return address_; }
    bool isLocal() const { return isLocal_; }

    // Ready: the client has the current scene and wants objects, state and client calls.
    bool isReady = false;

    // Appends one framed message to the batch; false when the message cannot be framed.
    bool Send(MsgType kind, const NetworkWriter& body);
    bool SendBytes(uint16_t kind, const uint8_t* body, size_t size);
    // Hands the batch to the sink; false when the sink refused it.
    bool Flush();
    bool HasPending() const { return !batch_.empty(); }

    std::vector<PlayerController>& playerControllers() { return players_; }
    const std::vector<PlayerController>& playerControllers() const { return players_; }
    PlayerController* GetPlayerController(int16_t id);
    // Objects whose commands this connection may send (its players and client-authority spawns).
    std::set<uint32_t>& clientOwnedObjects() { return owned_; }
    bool Owns(NetworkInstanceId id) const { return owned_.count(id.value) > 0; }

    double lastMessageTime = 0;
    uint64_t messagesIn = 0, messagesOut = 0;
    bool closing = false;

private:
    int connectionId_;
    std::string address_;
    Sink sink_;
    bool isLocal_;
    std::vector<uint8_t> batch_;
    std::vector<PlayerController> players_;
    std::set<uint32_t> owned_;
};

// Largest batch handed to a transport at once (a single message may be up to 64 KiB + header).
inline constexpr size_t kMaxBatchBytes = 65539;

}  // namespace engine
