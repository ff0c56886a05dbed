/*
 * Keeps two maps in step: peers_ says which room a node is in, and rooms_ holds each room's host
 * and members. HandlePacket is the way in for packets; it sends game data straight to OnData and
 * parsed requests to their handlers, which answer with a Reply or a refusal through send_. A node
 * is in at most one room, so creating or joining one first takes it out of its present room.
 * LeaveRoom and CloseRoom undo both sides of that link and tell the nodes affected. There is no
 * locking, so calls have to come from one thread at a time.
 */
#include "services/relay/RelayRooms.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <variant>

namespace golf::relay {

using namespace engine::relay;

RelayRooms::RelayRooms(SendFn send, Settings settings) : send_(std::move(send)), settings_(std::move(settings)) {}

NodeId RelayRooms::AddPeer() {
    NodeId node = nextNode_++;
    // Node 0 is skipped on wrap-around, because RelayServer takes a zero in a peer's data to mean
    // that no node is bound to it.
    if (nextNode_ == 0) nextNode_ = 1;
    peers_[node] = Peer{};
    return node;
}

void RelayRooms::SendWelcome(NodeId node) { SendPacket(node, Welcome{kProtocolVersion, node}); }

// The room is left before the entry is erased, since LeaveRoom finds the room through peers_.
// Unknown nodes are ignored, so a second call does no harm.
void RelayRooms::RemovePeer(NodeId node) {
    if (!peers_.count(node)) return;
    LeaveRoom(node, "host lost");
    peers_.erase(node);
}

void RelayRooms::SendPacket(NodeId to, const ServerPacket& p) {
    engine::NetworkWriter w;
    // A packet that cannot be encoded is dropped without a word to the caller.
    if (!Encode(w, p)) return;
    send_(to, w.Data().data(), w.Size());
}

void RelayRooms::Refuse(NodeId to, uint32_t requestId, const std::string& text) {
    ++stats_.refusedRequests;
    Reply reply;
    reply.requestId = requestId;
    reply.success = false;
    reply.text = text;
    SendPacket(to, reply);
}

MatchInfo RelayRooms::MatchFor(const Room& room, NodeId node) const {
    MatchInfo m;
    m.networkId = room.id;
    m.nodeId = node;
    m.hostNodeId = room.host;
    m.domain = room.domain;
    m.address = settings_.relayAddress;
    m.port = settings_.relayPort;
    m.usingRelay = true;
    return m;
}

RelayRooms::Room* RelayRooms::FindRoom(NetworkId id, uint32_t domain) {
    auto it = rooms_.find(id);
    // A room in another domain looks the same as a missing one, so callers answer "room not found"
    // for both.
    if (it == rooms_.end() || it->second.domain != domain) return nullptr;
    return &it->second;
}

void RelayRooms::HandlePacket(NodeId from, const uint8_t* data, size_t size) {
    ++stats_.packetsIn;
    // OnData uses its peers_ lookup without checking it, so unknown nodes must be stopped here.
    // Their packets still count in packetsIn.
    if (!peers_.count(from)) return;
    // Game traffic skips the full parse: only its header is read and the payload forwarded.
    if (size > 0 && data[0] == static_cast<uint8_t>(PacketType::Data)) {
        OnData(from, data, size);
        return;
    }
    std::optional<ClientPacket> packet = ParseClientPacket(data, size);
    if (!packet) {
        ++stats_.badPackets;
        return;
    }
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, ListRoomsRequest>) OnList(from, p);
            else if constexpr (std::is_same_v<T, CreateRoomRequest>) OnCreate(from, p);
            else if constexpr (std::is_same_v<T, JoinRoomRequest>) OnJoin(from, p);
            else if constexpr (std::is_same_v<T, DestroyRoomRequest>) OnDestroy(from, p);
            else if constexpr (std::is_same_v<T, DropConnectionRequest>) OnDrop(from, p);
            else if constexpr (std::is_same_v<T, SetListedRequest>) OnSetListed(from, p);
        },
        *packet);
}

void RelayRooms::OnList(NodeId from, const ListRoomsRequest& r) {
    std::vector<const Room*> found;
    for (const auto& [id, room] : rooms_) {
        if (room.domain != r.domain || !room.listed) continue;
        if (r.filterOutPrivate && !room.password.empty()) continue;
        if (!r.nameFilter.empty() && room.name.find(r.nameFilter) == std::string::npos) continue;
        found.push_back(&room);
    }
    auto distance = [&r](const Room* room) {
        // Widened before subtracting, as the gap between two 32-bit skills may not fit in 32 bits.
        return std::llabs(static_cast<long long>(room->skill) - static_cast<long long>(r.skill));
    };
    // Nearest skill first, then oldest: for a request with skill 10, a room at 12 (distance 2)
    // comes before one at 7 (distance 3).
    std::sort(found.begin(), found.end(), [&](const Room* a, const Room* b) {
        long long da = distance(a), db = distance(b);
        return da != db ? da < db : a->seq < b->seq;
    });
    Reply reply;
    reply.requestId = r.requestId;
    reply.success = true;
    reply.kind = ReplyKind::List;
    // Held in 64 bits so that page times pageSize cannot overflow. With a page size of 10, page 2
    // covers indexes 20 to 29; a page past the end gives a successful reply with no rooms.
    uint64_t pageSize = std::min<uint32_t>(r.pageSize, kMaxPageSize);
    uint64_t first = static_cast<uint64_t>(r.page) * pageSize;
    for (uint64_t i = first; i < found.size() && i < first + pageSize; ++i) {
        const Room& room = *found[i];
        reply.rooms.push_back(RoomSnapshot{room.id, room.name, room.size,
                                           static_cast<uint32_t>(1 + room.members.size()), !room.password.empty(),
                                           room.skill, room.host});
    }
    SendPacket(from, reply);
}

void RelayRooms::OnCreate(NodeId from, const CreateRoomRequest& r) {
    // Checked before LeaveRoom, so a refused request leaves the node in its present room. The size
    // includes the host, so 1 means a room with no members.
    if (r.size < 1 || r.size > settings_.maxRoomSize) {
        Refuse(from, r.requestId, "room size must be 1 to " + std::to_string(settings_.maxRoomSize));
        return;
    }
    LeaveRoom(from, "host left");
    Room room;
    room.id = nextRoom_++;
    room.seq = nextSeq_++;
    room.name = r.name;
    room.size = r.size;
    room.listed = r.advertise;
    room.password = r.password;
    room.skill = r.skill;
    room.domain = r.domain;
    room.host = from;
    // Copied now because room is moved into the map on the next line.
    NetworkId id = room.id;
    rooms_[id] = std::move(room);
    peers_[from].room = id;
    Reply reply;
    reply.requestId = r.requestId;
    reply.success = true;
    reply.kind = ReplyKind::Match;
    reply.match = MatchFor(rooms_[id], from);
    SendPacket(from, reply);
}

void RelayRooms::OnJoin(NodeId from, const JoinRoomRequest& r) {
    Room* room = FindRoom(r.networkId, r.domain);
    if (!room) {
        Refuse(from, r.requestId, "room not found");
        return;
    }
    if (room->host == from || std::find(room->members.begin(), room->members.end(), from) != room->members.end()) {
        Refuse(from, r.requestId, "already in this room");
        return;
    }
    // The host takes one place without being in members: a room of size 2 with one member gives 1
    // + 1 >= 2 and is full.
    if (1 + room->members.size() >= room->size) {
        Refuse(from, r.requestId, "room is full");
        return;
    }
    if (room->password != r.password) {
        Refuse(from, r.requestId, "wrong password");
        return;
    }
    NetworkId id = room->id;
    // Comes after all the refusals, so a failed join does not cost the node its old room. If it
    // hosted that room, the room closes and its members get this reason.
    LeaveRoom(from, "host left");
    room = &rooms_.at(id);  // leaving another room may have changed the map, not this entry
    room->members.push_back(from);
    peers_[from].room = id;
    Reply reply;
    reply.requestId = r.requestId;
    reply.success = true;
    reply.kind = ReplyKind::Match;
    reply.match = MatchFor(*room, from);
    SendPacket(from, reply);
    SendPacket(room->host, PeerJoined{from});
}

void RelayRooms::OnDestroy(NodeId from, const DestroyRoomRequest& r) {
    Room* room = FindRoom(r.networkId, r.domain);
    if (!room) {
        Refuse(from, r.requestId, "room not found");
        return;
    }
    if (room->host != from) {
        Refuse(from, r.requestId, "only the room's host may destroy it");
        return;
    }
    // This erases the room and leaves the room pointer dangling, so the reply below is built from
    // the request alone. Members hear RoomClosed; the host gets just the reply.
    CloseRoom(room->id, "room destroyed");
    Reply reply;
    reply.requestId = r.requestId;
    reply.success = true;
    SendPacket(from, reply);
}

void RelayRooms::OnDrop(NodeId from, const DropConnectionRequest& r) {
    Room* room = FindRoom(r.networkId, r.domain);
    if (!room) {
        Refuse(from, r.requestId, "room not found");
        return;
    }
    bool fromHost = room->host == from;
    // A member may drop only itself. Past this check, a request that names the host can only have
    // come from the host.
    if (!fromHost && r.nodeId != from) {
        Refuse(from, r.requestId, "only the host may drop another connection");
        return;
    }
    Reply reply;
    reply.requestId = r.requestId;
    reply.success = true;
    if (r.nodeId == room->host) {
        // The host dropping itself leaves the room, which then closes.
        CloseRoom(room->id, "host left");
        SendPacket(from, reply);
        return;
    }
    auto it = std::find(room->members.begin(), room->members.end(), r.nodeId);
    if (it == room->members.end()) {
        Refuse(from, r.requestId, "connection not in this room");
        return;
    }
    room->members.erase(it);
    // Clears the other half of the link; with room 0, any data this node still sends is dropped in
    // OnData.
    peers_[r.nodeId].room = 0;
    // The side that did not ask is told: the dropped member when the host asked, the host when a
    // member dropped itself.
    if (fromHost) {
        SendPacket(r.nodeId, RoomClosed{room->id, "dropped by host"});
    } else {
        SendPacket(room->host, PeerLeft{r.nodeId});
    }
    SendPacket(from, reply);
}

void RelayRooms::OnSetListed(NodeId from, const SetListedRequest& r) {
    Room* room = FindRoom(r.networkId, r.domain);
    if (!room) {
        Refuse(from, r.requestId, "room not found");
        return;
    }
    if (room->host != from) {
        Refuse(from, r.requestId, "only the room's host may change it");
        return;
    }
    // Only OnList looks at this flag, so an unlisted room can still be joined by its id.
    room->listed = r.listed;
    Reply reply;
    reply.requestId = r.requestId;
    reply.success = true;
    SendPacket(from, reply);
}

void RelayRooms::OnData(NodeId from, const uint8_t* data, size_t size) {
    NodeId target = 0;
    size_t offset = 0;
    if (!ParseDataHeader(data, size, target, offset)) {
        ++stats_.badPackets;
        return;
    }
    auto peer = peers_.find(from);
    // A peer in no room has id 0, which matches no entry as room ids start at 1, so its data
    // counts as dropped.
    auto roomIt = rooms_.find(peer->second.room);
    if (roomIt == rooms_.end()) {
        ++stats_.droppedData;
        return;
    }
    Room& room = roomIt->second;
    NodeId to = 0;
    if (room.host == from) {
        if (std::find(room.members.begin(), room.members.end(), target) == room.members.end()) {
            ++stats_.droppedData;
            return;
        }
        to = target;
    } else {
        // A member's target is ignored: whatever node it names, its data goes to the host.
        to = room.host;
    }
    engine::NetworkWriter w;
    // The outgoing header carries the sender where the incoming one had the target, so the
    // receiver can tell whom the payload is from.
    EncodeData(w, from, data + offset, size - offset);
    if (!w.Ok()) {
        ++stats_.droppedData;
        return;
    }
    ++stats_.relayedPackets;
    // Counts the payload without its header.
    stats_.relayedBytes += size - offset;
    send_(to, w.Data().data(), w.Size());
}

void RelayRooms::LeaveRoom(NodeId node, const char* reasonForMembers) {
    auto peer = peers_.find(node);
    if (peer == peers_.end() || peer->second.room == 0) return;
    NetworkId id = peer->second.room;
    // Cleared before the room is looked up, so the node is free of it on every path below.
    peer->second.room = 0;
    auto roomIt = rooms_.find(id);
    if (roomIt == rooms_.end()) return;
    Room& room = roomIt->second;
    if (room.host == node) {
        CloseRoom(id, reasonForMembers);
        return;
    }
    auto it = std::find(room.members.begin(), room.members.end(), node);
    if (it != room.members.end()) {
        room.members.erase(it);
        SendPacket(room.host, PeerLeft{node});
    }
}

void RelayRooms::CloseRoom(NetworkId id, const char* reason) {
    auto roomIt = rooms_.find(id);
    if (roomIt == rooms_.end()) return;
    // Moved out and erased first, so the room can no longer be found while its members are being
    // told. The host and member lists are then read from this local copy.
    Room room = std::move(roomIt->second);
    rooms_.erase(roomIt);
    auto host = peers_.find(room.host);
    // The link is cleared only if it still points at this room; LeaveRoom may already have reset
    // the host's.
    if (host != peers_.end() && host->second.room == id) host->second.room = 0;
    for (NodeId m : room.members) {
        auto p = peers_.find(m);
        if (p != peers_.end() && p->second.room == id) p->second.room = 0;
        SendPacket(m, RoomClosed{id, reason});
    }
}

}  // namespace golf::relay
