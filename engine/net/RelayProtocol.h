#pragma once
// Packets between a game process and the relay matchmaking service (golf-relay). Every packet is
// one ENet packet on channel 0: a one-byte type, then fields in the layer's writer encoding.
// Both sides parse with the functions below, which refuse truncated or oversize packets.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace engine::relay {

inline constexpr uint16_t kProtocolVersion = 1;
// Larger packets are refused by both sides (a game message is at most 64 KiB plus framing).
inline constexpr size_t kMaxPacketSize = 70 * 1024;
inline constexpr size_t kMaxNameLength = 256;
inline constexpr size_t kMaxPasswordLength = 256;
inline constexpr uint32_t kMaxPageSize = 100;

using NetworkId = uint64_t;  // a room's id
using NodeId = uint32_t;     // a connection's id on the relay; 0 is none

enum class PacketType : uint8_t {
    ListRooms = 1,
    CreateRoom = 2,
    JoinRoom = 3,
    DestroyRoom = 4,
    DropConnection = 5,
    SetListed = 6,
    Data = 7,          // both ways: to the relay it names the target node (host -> member;
                       // a member's target is ignored, it always goes to its host); from the relay
                       // it names the sender
    Reply = 20,        // relay -> client: the answer to one request
    PeerJoined = 21,   // relay -> room host
    PeerLeft = 22,     // relay -> room host
    RoomClosed = 23,   // relay -> room member: the room is gone or this member was dropped
    Welcome = 24,      // relay -> client, first packet: protocol version and own node id
};

struct ListRoomsRequest {
    uint32_t requestId = 0;
    uint32_t page = 0;
    uint32_t pageSize = 10;
    std::string nameFilter;  // substring of the room name; "" matches every room
    bool filterOutPrivate = true;
    int32_t skill = 0;
    uint32_t domain = 0;
};

struct CreateRoomRequest {
    uint32_t requestId = 0;
    std::string name;
    uint32_t size = 2;  // players including the host
    bool advertise = true;
    std::string password;
    std::string publicAddress;
    std::string privateAddress;
    int32_t skill = 0;
    uint32_t domain = 0;
};

struct JoinRoomRequest {
    uint32_t requestId = 0;
    NetworkId networkId = 0;
    std::string password;
    std::string publicAddress;
    std::string privateAddress;
    int32_t skill = 0;
    uint32_t domain = 0;
};

struct DestroyRoomRequest {
    uint32_t requestId = 0;
    NetworkId networkId = 0;
    uint32_t domain = 0;
};

struct DropConnectionRequest {
    uint32_t requestId = 0;
    NetworkId networkId = 0;
    NodeId nodeId = 0;
    uint32_t domain = 0;
};

struct SetListedRequest {
    uint32_t requestId = 0;
    NetworkId networkId = 0;
    bool listed = true;
    uint32_t domain = 0;
};

struct DataPacket {
    NodeId node = 0;
    std::vector<uint8_t> payload;
};

using ClientPacket = std::variant<ListRoomsRequest, CreateRoomRequest, JoinRoomRequest, DestroyRoomRequest,
                                  DropConnectionRequest, SetListedRequest, DataPacket>;

// One room as a list request returns it.
struct RoomSnapshot {
    NetworkId networkId = 0;
    std::string name;
    uint32_t size = 0;
    uint32_t currentSize = 0;
    bool isPrivate = false;
    int32_t skill = 0;
    NodeId hostNodeId = 0;
    bool operator==(const RoomSnapshot&) const = default;
};

// What a created or joined room tells its user.
struct MatchInfo {
    NetworkId networkId = 0;
    NodeId nodeId = 0;       // own node on the relay
    NodeId hostNodeId = 0;   // the room host's node (own node for the host)
    uint32_t domain = 0;
    std::string address;     // the relay's address and port, kept for a reconnect
    uint16_t port = 0;
    bool usingRelay = true;
    bool operator==(const MatchInfo&) const = default;
};

enum class ReplyKind : uint8_t { Plain = 0, List = 1, Match = 2 };

struct Reply {
    uint32_t requestId = 0;
    bool success = false;
    std::string text;  // the relay's reason on failure, "" on success
    ReplyKind kind = ReplyKind::Plain;
    std::vector<RoomSnapshot> rooms;  // List
    MatchInfo match;                  // Match
};

struct Welcome {
    uint16_t version = 0;
    NodeId nodeId = 0;
};
struct PeerJoined {
    NodeId node = 0;
};
struct PeerLeft {
    NodeId node = 0;
};
struct RoomClosed {
    NetworkId networkId = 0;
    std::string reason;
};

using ServerPacket = std::variant<Reply, PeerJoined, PeerLeft, RoomClosed, DataPacket, Welcome>;

// Encoders. They return false when a field does not fit its wire form.
bool Encode(NetworkWriter& w, const ClientPacket& p);
bool Encode(NetworkWriter& w, const ServerPacket& p);
// Data packets are the hot path: header written straight in front of the payload.
void EncodeData(NetworkWriter& w, NodeId node, const uint8_t* payload, size_t size);

// Parsers: std::nullopt for an unknown type, a truncated field, trailing bytes, a text over its
// limit or a packet over kMaxPacketSize. For Data only the header is parsed; `payloadOffset`
// tells where the payload starts, so the relay forwards it without copying twice.
std::optional<ClientPacket> ParseClientPacket(const uint8_t* data, size_t size);
std::optional<ServerPacket> ParseServerPacket(const uint8_t* data, size_t size);
// Parses only a Data header (type byte and node); false when the packet is not a Data packet.
bool ParseDataHeader(const uint8_t* data, size_t size, NodeId& node, size_t& payloadOffset);

}  // namespace engine::relay
