#pragma once
// Client of the relay matchmaking service (golf-relay): lists, creates, joins, destroys rooms,
// drops a connection, sets the listed flag; and carries game traffic once a room is created or
// joined. Every request answers exactly once with a success flag: on the relay's reply, on the
// request's time-out, when the relay connection is lost, or (posted to the main-thread queue)
// when the matchmaker is stopped. Nothing runs on another thread: Pump() does the work.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/RelayProtocol.h"
#include "engine/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace engine {

using relay::MatchInfo;
using relay::RoomSnapshot;

struct MatchmakerSettings {
    std::string address = "127.0.0.1";
    uint16_t port = 7777;
    uint32_t requestTimeoutMs = 10000;
    TransportSettings transport;  // heartbeat and time-out of the relay connection
};

class RelayMatchmaker {
public:
    using BasicCallback = std::function<void(bool success, const std::string& extendedInfo)>;
    using ListCallback =
        std::function<void(bool success, const std::string& extendedInfo, const std::vector<RoomSnapshot>& rooms)>;
    using MatchCallback = std::function<void(bool success, const std::string& extendedInfo, const MatchInfo& info)>;

    explicit RelayMatchmaker(MatchmakerSettings settings);
    ~RelayMatchmaker();
    RelayMatchmaker(const RelayMatchmaker&) = delete;
    RelayMatchmaker& operator=(const RelayMatchmaker&) = delete;

    void ListMatches(uint32_t page, uint32_t pageSize, const std::string& nameFilter, bool filterOutPrivate,
                     int32_t skill, uint32_t domain, ListCallback cb);
    void CreateMatch(const std::string& name, uint32_t size, bool advertise, const std::string& password,
                     const std::string& publicAddress, const std::string& privateAddress, int32_t skill,
                     uint32_t domain, MatchCallback cb);
    void JoinMatch(relay::NetworkId networkId, const std::string& password, const std::string& publicAddress,
                   const std::string& privateAddress, int32_t skill, uint32_t domain, MatchCallback cb);
    void DestroyMatch(relay::NetworkId networkId, uint32_t domain, BasicCallback cb);
    void DropConnection(relay::NetworkId networkId, relay::NodeId nodeId, uint32_t domain, BasicCallback cb);
    void SetMatchAttributes(relay::NetworkId networkId, bool isListed, uint32_t domain, BasicCallback cb);

    // Services the relay connection: replies, time-outs, room events and game traffic.
    void Pump();
    bool Connected() const { return connected_; }
    bool Failed() const { return failed_; }
    relay::NodeId OwnNode() const { return ownNode_; }
    const MatchmakerSettings& Settings() const { return settings_; }
    size_t PendingRequests() const { return pending_.size(); }

    // Game traffic of the room this process hosts or joined (used by the relay transports).
    struct RoomEvent {
        enum class Type { PeerJoined, PeerLeft, Data, RoomClosed, RelayLost };
        Type type;
        relay::NodeId node = 0;
        std::vector<uint8_t> data;
        relay::NetworkId room = 0;  // RoomClosed: the room that closed
    };
    // Sends one batch of framed messages to a node of the room. A batch larger than one datagram
    // leaves as several packets, each of whole messages, in order (the other side sees several
    // Data events, whose messages together are the batch's).
    bool SendData(relay::NodeId to, const uint8_t* data, size_t size);
    void Flush();
    // The room events received since the last call.
    std::deque<RoomEvent> TakeRoomEvents();
    // The same, swapped into `out` (cleared first), so a caller polling every frame reuses it.
    void TakeRoomEvents(std::deque<RoomEvent>& out);

private:
    // Most bytes of messages in one data packet: with the relay's header it stays below ENet's
    // default datagram of 1392 bytes, so no packet is cut into fragments.
    static constexpr size_t kRelayPartBytes = 1200;
    bool SendDataPart(relay::NodeId to, const uint8_t* data, size_t size);
    struct Pending {
        double deadline = 0;
        std::function<void(const relay::Reply&)> answer;
    };
    uint32_t Submit(const relay::ClientPacket& packet, std::function<void(const relay::Reply&)> answer);
    void SendNow(const std::vector<uint8_t>& bytes);
    void Handle(const uint8_t* data, size_t size);
    void FailAll(const std::string& why);
    void Connect();

    MatchmakerSettings settings_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool failed_ = false;
    relay::NodeId ownNode_ = 0;
    uint32_t nextRequest_ = 1;
    std::map<uint32_t, Pending> pending_;
    std::vector<std::vector<uint8_t>> queuedUntilConnected_;
    std::deque<RoomEvent> roomEvents_;
};

// Server transport over a room this process hosts: each member's relay node is a link.
std::unique_ptr<Transport> CreateRelayHostTransport(std::shared_ptr<RelayMatchmaker> matchmaker,
                                                    const MatchInfo& match);
// Client transport over a joined room: link 1 is the room's host.
std::unique_ptr<Transport> CreateRelayClientTransport(std::shared_ptr<RelayMatchmaker> matchmaker,
                                                      const MatchInfo& match);

}  // namespace engine
