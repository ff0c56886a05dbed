#pragma once
// The relay's rooms and the peers in them, without any socket: the server feeds it each packet
// with the node it came from and delivers what it sends. A room has one host and at most
// size - 1 members; traffic goes only between a room's host and its members.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/net/RelayProtocol.h"

namespace golf::relay {

using engine::relay::NetworkId;
using engine::relay::NodeId;

struct RelayStats {
    uint64_t packetsIn = 0;
    uint64_t badPackets = 0;      // unparsable, unknown type or oversize
    uint64_t droppedData = 0;     // data with no room or to a node outside the sender's room
    uint64_t relayedPackets = 0;
    uint64_t relayedBytes = 0;
    uint64_t refusedRequests = 0;
};

class RelayRooms {
public:
    // Delivers one packet to a node (the server turns it into an ENet send).
    using SendFn = std::function<void(NodeId to, const uint8_t* data, size_t size)>;

    struct Settings {
        uint32_t maxRoomSize = 16;
        std::string relayAddress = "127.0.0.1";  // told to room users for a reconnect
        uint16_t relayPort = 0;
    };

    RelayRooms(SendFn send, Settings settings);

    // A new peer; the server binds the node to its socket peer, then sends the welcome.
    NodeId AddPeer();
    void SendWelcome(NodeId node);
    // A peer left or timed out: its room closes if it hosted one, else its host hears PeerLeft.
    void RemovePeer(NodeId node);
    // One packet from a node; anything malformed is counted and dropped.
    void HandlePacket(NodeId from, const uint8_t* data, size_t size);

    const RelayStats& Stats() const { return stats_; }
    size_t RoomCount() const { return rooms_.size(); }
    size_t PeerCount() const { return peers_.size(); }
    void SetRelayPort(uint16_t port) { settings_.relayPort = port; }

private:
    struct Room {
        NetworkId id = 0;
        uint64_t seq = 0;  // creation order: older rooms list first among equals
        std::string name;
        uint32_t size = 2;
        bool listed = true;
        std::string password;
        int32_t skill = 0;
        uint32_t domain = 0;
        NodeId host = 0;
        std::vector<NodeId> members;
    };
    struct Peer {
        NetworkId room = 0;
    };

    void OnList(NodeId from, const engine::relay::ListRoomsRequest& r);
    void OnCreate(NodeId from, const engine::relay::CreateRoomRequest& r);
    void OnJoin(NodeId from, const engine::relay::JoinRoomRequest& r);
    void OnDestroy(NodeId from, const engine::relay::DestroyRoomRequest& r);
    void OnDrop(NodeId from, const engine::relay::DropConnectionRequest& r);
    void OnSetListed(NodeId from, const engine::relay::SetListedRequest& r);
    void OnData(NodeId from, const uint8_t* data, size_t size);

    // Leaves whatever room the node is in, telling the other side (no word to the node itself).
    void LeaveRoom(NodeId node, const char* reasonForMembers);
    void CloseRoom(NetworkId id, const char* reason);
    Room* FindRoom(NetworkId id, uint32_t domain);
    void SendPacket(NodeId to, const engine::relay::ServerPacket& p);
    void Refuse(NodeId to, uint32_t requestId, const std::string& text);
    engine::relay::MatchInfo MatchFor(const Room& room, NodeId node) const;

    SendFn send_;
    Settings settings_;
    std::map<NodeId, Peer> peers_;
    std::map<NetworkId, Room> rooms_;
    NodeId nextNode_ = 1;
    NetworkId nextRoom_ = 1;
    uint64_t nextSeq_ = 1;
    RelayStats stats_;
};

}  // namespace golf::relay
