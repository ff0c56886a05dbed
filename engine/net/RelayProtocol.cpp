#include "engine/net/RelayProtocol.h"

#include <type_traits>

namespace engine::relay {
namespace {

bool WriteLimited(NetworkWriter& w, const std::string& s, size_t limit) {
    if (s.size() > limit) {
        w.Fail("text of " + std::to_string(s.size()) + " bytes over the limit of " + std::to_string(limit));
        return false;
    }
    return w.WriteString(s);
}

std::string ReadLimited(NetworkReader& r, size_t limit) {
    std::string s = r.ReadString();
    if (s.size() > limit) r.Fail();
    return s;
}

void WriteRoom(NetworkWriter& w, const RoomSnapshot& room) {
    w.WriteUInt64(room.networkId);
    WriteLimited(w, room.name, kMaxNameLength);
    w.WritePackedUInt32(room.size);
    w.WritePackedUInt32(room.currentSize);
    w.WriteBool(room.isPrivate);
    w.WritePackedInt32(room.skill);
    w.WritePackedUInt32(room.hostNodeId);
}

RoomSnapshot ReadRoom(NetworkReader& r) {
    RoomSnapshot room;
    room.networkId = r.ReadUInt64();
    room.name = ReadLimited(r, kMaxNameLength);
    room.size = r.ReadPackedUInt32();
    room.currentSize = r.ReadPackedUInt32();
    room.isPrivate = r.ReadBool();
    room.skill = r.ReadPackedInt32();
    room.hostNodeId = r.ReadPackedUInt32();
    return room;
}

void WriteMatch(NetworkWriter& w, const MatchInfo& m) {
    w.WriteUInt64(m.networkId);
    w.WritePackedUInt32(m.nodeId);
    w.WritePackedUInt32(m.hostNodeId);
    w.WritePackedUInt32(m.domain);
    WriteLimited(w, m.address, kMaxNameLength);
    w.WriteUInt16(m.port);
    w.WriteBool(m.usingRelay);
}

MatchInfo ReadMatch(NetworkReader& r) {
    MatchInfo m;
    m.networkId = r.ReadUInt64();
    m.nodeId = r.ReadPackedUInt32();
    m.hostNodeId = r.ReadPackedUInt32();
    m.domain = r.ReadPackedUInt32();
    m.address = ReadLimited(r, kMaxNameLength);
    m.port = r.ReadUInt16();
    m.usingRelay = r.ReadBool();
    return m;
}

template <class T>
std::optional<T> Finish(NetworkReader& r, T value) {
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return value;
}

}  // namespace

void EncodeData(NetworkWriter& w, NodeId node, const uint8_t* payload, size_t size) {
    w.WriteByte(static_cast<uint8_t>(PacketType::Data));
    w.WritePackedUInt32(node);
    w.WriteBytes(payload, size);
    if (w.Size() > kMaxPacketSize) w.Fail("relay packet over the size limit");
}

bool Encode(NetworkWriter& w, const ClientPacket& packet) {
    std::visit(
        [&w](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, ListRoomsRequest>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::ListRooms));
                w.WriteUInt32(p.requestId);
                w.WritePackedUInt32(p.page);
                w.WritePackedUInt32(p.pageSize);
                WriteLimited(w, p.nameFilter, kMaxNameLength);
                w.WriteBool(p.filterOutPrivate);
                w.WritePackedInt32(p.skill);
                w.WritePackedUInt32(p.domain);
            } else if constexpr (std::is_same_v<T, CreateRoomRequest>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::CreateRoom));
                w.WriteUInt32(p.requestId);
                WriteLimited(w, p.name, kMaxNameLength);
                w.WritePackedUInt32(p.size);
                w.WriteBool(p.advertise);
                WriteLimited(w, p.password, kMaxPasswordLength);
                WriteLimited(w, p.publicAddress, kMaxNameLength);
                WriteLimited(w, p.privateAddress, kMaxNameLength);
                w.WritePackedInt32(p.skill);
                w.WritePackedUInt32(p.domain);
            } else if constexpr (std::is_same_v<T, JoinRoomRequest>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::JoinRoom));
                w.WriteUInt32(p.requestId);
                w.WriteUInt64(p.networkId);
                WriteLimited(w, p.password, kMaxPasswordLength);
                WriteLimited(w, p.publicAddress, kMaxNameLength);
                WriteLimited(w, p.privateAddress, kMaxNameLength);
                w.WritePackedInt32(p.skill);
                w.WritePackedUInt32(p.domain);
            } else if constexpr (std::is_same_v<T, DestroyRoomRequest>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::DestroyRoom));
                w.WriteUInt32(p.requestId);
                w.WriteUInt64(p.networkId);
                w.WritePackedUInt32(p.domain);
            } else if constexpr (std::is_same_v<T, DropConnectionRequest>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::DropConnection));
                w.WriteUInt32(p.requestId);
                w.WriteUInt64(p.networkId);
                w.WritePackedUInt32(p.nodeId);
                w.WritePackedUInt32(p.domain);
            } else if constexpr (std::is_same_v<T, SetListedRequest>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::SetListed));
                w.WriteUInt32(p.requestId);
                w.WriteUInt64(p.networkId);
                w.WriteBool(p.listed);
                w.WritePackedUInt32(p.domain);
            } else if constexpr (std::is_same_v<T, DataPacket>) {
                EncodeData(w, p.node, p.payload.data(), p.payload.size());
            }
        },
        packet);
    if (w.Size() > kMaxPacketSize) w.Fail("relay packet over the size limit");
    return w.Ok();
}

bool Encode(NetworkWriter& w, const ServerPacket& packet) {
    std::visit(
        [&w](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Reply>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::Reply));
                w.WriteUInt32(p.requestId);
                w.WriteBool(p.success);
                WriteLimited(w, p.text, kMaxNameLength);
                w.WriteByte(static_cast<uint8_t>(p.kind));
                if (p.kind == ReplyKind::List) {
                    if (w.WriteCount(p.rooms.size()))
                        for (const RoomSnapshot& room : p.rooms) WriteRoom(w, room);
                } else if (p.kind == ReplyKind::Match) {
                    WriteMatch(w, p.match);
                }
            } else if constexpr (std::is_same_v<T, PeerJoined>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::PeerJoined));
                w.WritePackedUInt32(p.node);
            } else if constexpr (std::is_same_v<T, PeerLeft>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::PeerLeft));
                w.WritePackedUInt32(p.node);
            } else if constexpr (std::is_same_v<T, RoomClosed>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::RoomClosed));
                w.WriteUInt64(p.networkId);
                WriteLimited(w, p.reason, kMaxNameLength);
            } else if constexpr (std::is_same_v<T, Welcome>) {
                w.WriteByte(static_cast<uint8_t>(PacketType::Welcome));
                w.WriteUInt16(p.version);
                w.WritePackedUInt32(p.nodeId);
            } else if constexpr (std::is_same_v<T, DataPacket>) {
                EncodeData(w, p.node, p.payload.data(), p.payload.size());
            }
        },
        packet);
    if (w.Size() > kMaxPacketSize) w.Fail("relay packet over the size limit");
    return w.Ok();
}

bool ParseDataHeader(const uint8_t* data, size_t size, NodeId& node, size_t& payloadOffset) {
    if (size == 0 || size > kMaxPacketSize || data[0] != static_cast<uint8_t>(PacketType::Data)) return false;
    NetworkReader r(data + 1, size - 1);
    node = r.ReadPackedUInt32();
    if (!r.Ok()) return false;
    payloadOffset = 1 + r.Position();
    return true;
}

std::optional<ClientPacket> ParseClientPacket(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxPacketSize) return std::nullopt;
    NetworkReader r(data + 1, size - 1);
    switch (static_cast<PacketType>(data[0])) {
        case PacketType::ListRooms: {
            ListRoomsRequest p;
            p.requestId = r.ReadUInt32();
            p.page = r.ReadPackedUInt32();
            p.pageSize = r.ReadPackedUInt32();
            p.nameFilter = ReadLimited(r, kMaxNameLength);
            p.filterOutPrivate = r.ReadBool();
            p.skill = r.ReadPackedInt32();
            p.domain = r.ReadPackedUInt32();
            return Finish<ClientPacket>(r, p);
        }
        case PacketType::CreateRoom: {
            CreateRoomRequest p;
            p.requestId = r.ReadUInt32();
            p.name = ReadLimited(r, kMaxNameLength);
            p.size = r.ReadPackedUInt32();
            p.advertise = r.ReadBool();
            p.password = ReadLimited(r, kMaxPasswordLength);
            p.publicAddress = ReadLimited(r, kMaxNameLength);
            p.privateAddress = ReadLimited(r, kMaxNameLength);
            p.skill = r.ReadPackedInt32();
            p.domain = r.ReadPackedUInt32();
            return Finish<ClientPacket>(r, p);
        }
        case PacketType::JoinRoom: {
            JoinRoomRequest p;
            p.requestId = r.ReadUInt32();
            p.networkId = r.ReadUInt64();
            p.password = ReadLimited(r, kMaxPasswordLength);
            p.publicAddress = ReadLimited(r, kMaxNameLength);
            p.privateAddress = ReadLimited(r, kMaxNameLength);
            p.skill = r.ReadPackedInt32();
            p.domain = r.ReadPackedUInt32();
            return Finish<ClientPacket>(r, p);
        }
        case PacketType::DestroyRoom: {
            DestroyRoomRequest p;
            p.requestId = r.ReadUInt32();
            p.networkId = r.ReadUInt64();
            p.domain = r.ReadPackedUInt32();
            return Finish<ClientPacket>(r, p);
        }
        case PacketType::DropConnection: {
            DropConnectionRequest p;
            p.requestId = r.ReadUInt32();
            p.networkId = r.ReadUInt64();
            p.nodeId = r.ReadPackedUInt32();
            p.domain = r.ReadPackedUInt32();
            return Finish<ClientPacket>(r, p);
        }
        case PacketType::SetListed: {
            SetListedRequest p;
            p.requestId = r.ReadUInt32();
            p.networkId = r.ReadUInt64();
            p.listed = r.ReadBool();
            p.domain = r.ReadPackedUInt32();
            return Finish<ClientPacket>(r, p);
        }
        case PacketType::Data: {
            DataPacket p;
            size_t offset = 0;
            if (!ParseDataHeader(data, size, p.node, offset)) return std::nullopt;
            p.payload.assign(data + offset, data + size);
            return ClientPacket{std::move(p)};
        }
        default:
            return std::nullopt;
    }
}

std::optional<ServerPacket> ParseServerPacket(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxPacketSize) return std::nullopt;
    NetworkReader r(data + 1, size - 1);
    switch (static_cast<PacketType>(data[0])) {
        case PacketType::Reply: {
            Reply p;
            p.requestId = r.ReadUInt32();
            p.success = r.ReadBool();
            p.text = ReadLimited(r, kMaxNameLength);
            uint8_t kind = r.ReadByte();
            if (kind > static_cast<uint8_t>(ReplyKind::Match)) return std::nullopt;
            p.kind = static_cast<ReplyKind>(kind);
            if (p.kind == ReplyKind::List) {
                uint16_t n = r.ReadCount();
                // A room takes at least 15 bytes; refuse counts the packet cannot hold.
                if (!r.Ok() || static_cast<size_t>(n) * 15 > r.Remaining()) return std::nullopt;
                for (uint16_t i = 0; i < n && r.Ok(); ++i) p.rooms.push_back(ReadRoom(r));
            } else if (p.kind == ReplyKind::Match) {
                p.match = ReadMatch(r);
            }
            return Finish<ServerPacket>(r, std::move(p));
        }
        case PacketType::PeerJoined: {
            PeerJoined p;
            p.node = r.ReadPackedUInt32();
            return Finish<ServerPacket>(r, p);
        }
        case PacketType::PeerLeft: {
            PeerLeft p;
            p.node = r.ReadPackedUInt32();
            return Finish<ServerPacket>(r, p);
        }
        case PacketType::RoomClosed: {
            RoomClosed p;
            p.networkId = r.ReadUInt64();
            p.reason = ReadLimited(r, kMaxNameLength);
            return Finish<ServerPacket>(r, std::move(p));
        }
        case PacketType::Welcome: {
            Welcome p;
            p.version = r.ReadUInt16();
            p.nodeId = r.ReadPackedUInt32();
            return Finish<ServerPacket>(r, p);
        }
        case PacketType::Data: {
            DataPacket p;
            size_t offset = 0;
            if (!ParseDataHeader(data, size, p.node, offset)) return std::nullopt;
            p.payload.assign(data + offset, data + size);
            return ServerPacket{std::move(p)};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace engine::relay
