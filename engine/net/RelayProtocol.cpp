/*
 * Turns the relay's packet records into bytes and back, with one field list per record serving
 * both directions, so the two cannot drift apart. Encoding visits the variant, writes the type
 * byte and runs that record's list over the writer. Parsing checks the size, walks the variant's
 * alternatives at compile time until a type byte matches, then runs the same list over a reader.
 * Data packets skip the lists: their header is a type byte and a node, and the rest is payload. No
 * state is kept between calls; errors show in the writer's state or as an empty result.
 */
#include "engine/net/RelayProtocol.h"

#include <type_traits>

#include "engine/net/WireFields.h"

namespace engine::relay {

// The field list of every packet: one line per field, shared by the encoders and the parsers.
// A packet starts with its type byte (written and checked outside these lists).
namespace {

// R is a const record when encoding and a mutable one when parsing, so one body serves both. The
// order of the calls is the wire order; changing it needs both ends changed together.
template <class Io, class R>
void RoomFields(Io& io, R& room) {
    io.Fixed64(room.networkId, "networkId");
    io.Text(room.name, kMaxNameLength, "name");
    io.Packed(room.size, "size");
    io.Packed(room.currentSize, "currentSize");
    io.Bool(room.isPrivate, "isPrivate");
    io.Packed(room.skill, "skill");
    io.Packed(room.hostNodeId, "hostNodeId");
}
// The least one room takes on the wire: id 8, name length 2, four packed values and a bool.
constexpr size_t kMinRoomWireSize = 15;

template <class Io, class R>
void MatchFields(Io& io, R& m) {
    io.Fixed64(m.networkId, "networkId");
    io.Packed(m.nodeId, "nodeId");
    io.Packed(m.hostNodeId, "hostNodeId");
    io.Packed(m.domain, "domain");
    io.Text(m.address, kMaxNameLength, "address");
    io.Fixed16(m.port, "port");
    io.Bool(m.usingRelay, "usingRelay");
}

// What a creating or joining node tells the relay about itself, in both requests' order.
template <class Io, class R>
void JoinerFields(Io& io, R& p) {
    // This block follows `advertise` in a create request and `networkId` in a join request, so a
    // field added here changes both packets.
    io.Text(p.password, kMaxPasswordLength, "password");
    io.Text(p.publicAddress, kMaxNameLength, "publicAddress");
    io.Text(p.privateAddress, kMaxNameLength, "privateAddress");
    io.Packed(p.skill, "skill");
    io.Packed(p.domain, "domain");
}

// Strips const before comparing, so an overload below accepts the const record of the encoder as
// well as the parser's mutable one.
template <class R, class T>
concept Is = std::is_same_v<std::remove_const_t<R>, T>;

// The record's type alone picks the overload. Since a parsed packet may leave no bytes over, a
// field added to a list makes its packets unreadable to a peer built without it.
struct PacketFields {
    template <class Io, class R>
        requires Is<R, ListRoomsRequest>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Packed(p.page, "page");
        io.Packed(p.pageSize, "pageSize");
        io.Text(p.nameFilter, kMaxNameLength, "nameFilter");
        io.Bool(p.filterOutPrivate, "filterOutPrivate");
        io.Packed(p.skill, "skill");
        io.Packed(p.domain, "domain");
    }
    template <class Io, class R>
        requires Is<R, CreateRoomRequest>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Text(p.name, kMaxNameLength, "name");
        io.Packed(p.size, "size");
        io.Bool(p.advertise, "advertise");
        JoinerFields(io, p);
    }
    template <class Io, class R>
        requires Is<R, JoinRoomRequest>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Fixed64(p.networkId, "networkId");
        JoinerFields(io, p);
    }
    template <class Io, class R>
        requires Is<R, DestroyRoomRequest>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Fixed64(p.networkId, "networkId");
        io.Packed(p.domain, "domain");
    }
    template <class Io, class R>
        requires Is<R, DropConnectionRequest>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Fixed64(p.networkId, "networkId");
        io.Packed(p.nodeId, "nodeId");
        io.Packed(p.domain, "domain");
    }
    template <class Io, class R>
        requires Is<R, SetListedRequest>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Fixed64(p.networkId, "networkId");
        io.Bool(p.listed, "listed");
        io.Packed(p.domain, "domain");
    }
    template <class Io, class R>
        requires Is<R, Reply>
    void operator()(Io& io, R& p) const {
        io.Fixed32(p.requestId, "requestId");
        io.Bool(p.success, "success");
        io.Text(p.text, kMaxNameLength, "text");
        // The kind has to come before the body, because the parser knows which branch to take only
        // once it has read it. The second argument names the enum's last value. A Plain reply ends
        // here, and a body that does not match the kind is not sent.
        io.Enum8(p.kind, ReplyKind::Match, "kind");
        if (p.kind == ReplyKind::List)
            io.List(p.rooms, kMinRoomWireSize, "rooms", [](auto& rio, auto& room) { RoomFields(rio, room); });
        else if (p.kind == ReplyKind::Match)
            MatchFields(io, p.match);
    }
    // Both records carry just a node, so only the type byte, 21 or 22, tells them apart.
    template <class Io, class R>
        requires Is<R, PeerJoined> || Is<R, PeerLeft>
    void operator()(Io& io, R& p) const {
        io.Packed(p.node, "node");
    }
    template <class Io, class R>
        requires Is<R, RoomClosed>
    void operator()(Io& io, R& p) const {
        io.Fixed64(p.networkId, "networkId");
        io.Text(p.reason, kMaxNameLength, "reason");
    }
    template <class Io, class R>
        requires Is<R, Welcome>
    void operator()(Io& io, R& p) const {
        // The version is only carried: it is not compared with kProtocolVersion here, so that is
        // left to the receiver.
        io.Fixed16(p.version, "version");
        io.Packed(p.nodeId, "nodeId");
    }
};

// The type byte of each packet record.
template <class T> constexpr PacketType kTypeOf = PacketType::Data;
// A record without its own line here would take the primary template's value, Data.
template <> constexpr PacketType kTypeOf<ListRoomsRequest> = PacketType::ListRooms;
template <> constexpr PacketType kTypeOf<CreateRoomRequest> = PacketType::CreateRoom;
template <> constexpr PacketType kTypeOf<JoinRoomRequest> = PacketType::JoinRoom;
template <> constexpr PacketType kTypeOf<DestroyRoomRequest> = PacketType::DestroyRoom;
template <> constexpr PacketType kTypeOf<DropConnectionRequest> = PacketType::DropConnection;
template <> constexpr PacketType kTypeOf<SetListedRequest> = PacketType::SetListed;
template <> constexpr PacketType kTypeOf<Reply> = PacketType::Reply;
template <> constexpr PacketType kTypeOf<PeerJoined> = PacketType::PeerJoined;
template <> constexpr PacketType kTypeOf<PeerLeft> = PacketType::PeerLeft;
template <> constexpr PacketType kTypeOf<RoomClosed> = PacketType::RoomClosed;
template <> constexpr PacketType kTypeOf<Welcome> = PacketType::Welcome;

template <class Variant>
bool EncodePacket(NetworkWriter& w, const Variant& packet) {
    std::visit(
        [&w](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, DataPacket>) {
                EncodeData(w, p.node, p.payload.data(), p.payload.size());
            } else {
                // The parsers look for the type at data[0], so the packet has to start in an empty
                // writer.
                w.WriteByte(static_cast<uint8_t>(kTypeOf<T>));
                wire::Write(w, p, PacketFields{});
            }
        },
        packet);
    // Checked after writing, on the total with the type byte: 71680 bytes pass, 71681 fail the
    // writer and make the result false.
    if (w.Size() > kMaxPacketSize) w.Fail("relay packet over the size limit");
    return w.Ok();
}

// Parses the alternative of Variant whose type byte is `type`; a packet must end where its last
// field does.
template <class Variant, size_t I = 0>
std::optional<Variant> ParseAlternative(uint8_t type, const uint8_t* data, size_t size) {
    // Past the last alternative no type matched. This also refuses a packet going the wrong way: a
    // Reply, type 20, given to ParseClientPacket ends here.
    if constexpr (I == std::variant_size_v<Variant>) {
        return std::nullopt;
    } else {
        using T = std::variant_alternative_t<I, Variant>;
        if constexpr (std::is_same_v<T, DataPacket>) {
            if (type == static_cast<uint8_t>(PacketType::Data)) {
                DataPacket p;
                size_t offset = 0;
                if (!ParseDataHeader(data, size, p.node, offset)) return std::nullopt;
                // Whatever follows the header is payload, so there is no trailing-bytes check, and
                // a packet of only a header gives an empty payload.
                p.payload.assign(data + offset, data + size);
                return Variant{std::move(p)};
            }
        } else if (type == static_cast<uint8_t>(kTypeOf<T>)) {
            // The callers have already refused size 0; otherwise `size - 1` would wrap round to a
            // huge length.
            NetworkReader r(data + 1, size - 1);
            auto p = wire::Read<T>(r, PacketFields{});
            if (!p || !r.AtEnd()) return std::nullopt;
            return Variant{std::move(*p)};
        }
        // Tries the next alternative. For type 3 in a ClientPacket, indexes 0 and 1 (types 1 and
        // 2) are passed over and index 2, JoinRoomRequest, parses it.
        return ParseAlternative<Variant, I + 1>(type, data, size);
    }
}

}  // namespace

// Returns nothing, so a direct caller learns of an oversize packet from the writer's Ok(). With a
// node that packs into one byte, up to 71678 payload bytes fit.
void EncodeData(NetworkWriter& w, NodeId node, const uint8_t* payload, size_t size) {
    w.WriteByte(static_cast<uint8_t>(PacketType::Data));
    w.WritePackedUInt32(node);
    w.WriteBytes(payload, size);
    if (w.Size() > kMaxPacketSize) w.Fail("relay packet over the size limit");
}

bool Encode(NetworkWriter& w, const ClientPacket& packet) { return EncodePacket(w, packet); }
bool Encode(NetworkWriter& w, const ServerPacket& packet) { return EncodePacket(w, packet); }

bool ParseDataHeader(const uint8_t* data, size_t size, NodeId& node, size_t& payloadOffset) {
    if (size == 0 || size > kMaxPacketSize || data[0] != static_cast<uint8_t>(PacketType::Data)) return false;
    NetworkReader r(data + 1, size - 1);
    node = r.ReadPackedUInt32();
    // On this failure `node` has already been overwritten while `payloadOffset` has not, so use
    // neither unless the result is true.
    if (!r.Ok()) return false;
    // The reader started after the type byte, hence the added 1: a node packed into one byte gives
    // offset 2.
    payloadOffset = 1 + r.Position();
    return true;
}

std::optional<ClientPacket> ParseClientPacket(const uint8_t* data, size_t size) {
    // Must come before data[0] is read, as an empty packet has no type byte.
    if (size == 0 || size > kMaxPacketSize) return std::nullopt;
    return ParseAlternative<ClientPacket>(data[0], data, size);
}

std::optional<ServerPacket> ParseServerPacket(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxPacketSize) return std::nullopt;
    return ParseAlternative<ServerPacket>(data[0], data, size);
}

}  // namespace engine::relay
