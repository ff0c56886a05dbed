// The relay's room rules, fed packets directly (no sockets).
#include <gtest/gtest.h>

#include <map>

#include "services/relay/RelayRooms.h"

using namespace engine::relay;
using golf::relay::RelayRooms;

namespace {

// Drives RelayRooms without a network. A test encodes a request and hands over the bytes;
// RelayRooms answers through its send callback, which parses each packet and files it in the inbox
// of the node it is meant for. The helpers read the inbox straight after sending, so they rely on
// replies being delivered before HandlePacket returns.
class RoomsFixture : public ::testing::Test {
protected:
    RoomsFixture()
        : rooms([this](NodeId to, const uint8_t* d, size_t n) {
              // Everything the server sends must parse; the fatal check also keeps an empty result
              // from being dereferenced.
              auto p = ParseServerPacket(d, n);
              ASSERT_TRUE(p.has_value());
              inbox[to].push_back(*p);
          },
          RelayRooms::Settings{}) {}

    NodeId Peer() {
        NodeId n = rooms.AddPeer();
        // Discards anything sent while the peer was added, so later counts cover only what the
        // test itself causes.
        inbox[n].clear();
        return n;
    }
    void SendReq(NodeId from, const ClientPacket& p) {
        engine::NetworkWriter w;
        // A packet that fails to encode ends this helper before anything reaches the server.
        ASSERT_TRUE(Encode(w, p));
        rooms.HandlePacket(from, w.Data().data(), w.Size());
    }
    // The last reply a node got.
    Reply LastReply(NodeId n) {
        // Searches from the newest packet backwards, since notifications may lie after the reply.
        // The request id is not compared, so call this right after the request of interest.
        for (auto it = inbox[n].rbegin(); it != inbox[n].rend(); ++it)
            if (auto* r = std::get_if<Reply>(&*it)) return *r;
        // Marks the test as failed but lets it run on with a default reply.
        ADD_FAILURE() << "no reply for node " << n;
        return {};
    }
    template <class T>
    int CountOf(NodeId n) {
        int c = 0;
        for (auto& p : inbox[n]) c += std::holds_alternative<T>(p) ? 1 : 0;
        return c;
    }
    // The host counts towards the size, so the default of 2 leaves space for one member. Expects
    // success, so tests of refused creation build the request themselves.
    NetworkId Create(NodeId host, const std::string& name, int skill = 0, std::string password = "", uint32_t size = 2) {
        CreateRoomRequest c;
        c.requestId = ++req;
        c.name = name;
        c.skill = skill;
        c.password = std::move(password);
        c.size = size;
        SendReq(host, c);
        Reply r = LastReply(host);
        EXPECT_TRUE(r.success) << r.text;
        return r.match.networkId;
    }
    Reply Join(NodeId node, NetworkId id, std::string password = "") {
        JoinRoomRequest j;
        j.requestId = ++req;
        j.networkId = id;
        j.password = std::move(password);
        SendReq(node, j);
        return LastReply(node);
    }
    // By default, rooms with a password are left out of the result.
    std::vector<RoomSnapshot> List(NodeId node, const std::string& filter, int skill = 0, uint32_t page = 0,
                                   uint32_t pageSize = 10, bool filterPrivate = true) {
        ListRoomsRequest l;
        l.requestId = ++req;
        l.nameFilter = filter;
        l.skill = skill;
        l.page = page;
        l.pageSize = pageSize;
        l.filterOutPrivate = filterPrivate;
        SendReq(node, l);
        Reply r = LastReply(node);
        EXPECT_TRUE(r.success);
        EXPECT_EQ(r.kind, ReplyKind::List);
        return r.rooms;
    }

    // Declared before rooms because the callback writes here: members are built in this order and
    // destroyed in reverse, so the inbox outlives the server.
    std::map<NodeId, std::vector<ServerPacket>> inbox;
    RelayRooms rooms;
    // Incremented before use, so the first request id is 1.
    uint32_t req = 0;
};

// Keeps the order of the listing, so comparing the result checks sorting as well as content.
std::vector<std::string> Names(const std::vector<RoomSnapshot>& rs) {
    std::vector<std::string> out;
    for (auto& r : rs) out.push_back(r.name);
    return out;
}

}  // namespace

TEST_F(RoomsFixture, ListingOrdersBySkillDistanceThenAgeAndFilters) {
    NodeId a = Peer(), b = Peer(), c = Peer(), d = Peer(), e = Peer(), seeker = Peer();
    // Seen from skill 1000, the distances are 0 for a, 100 for c and 150 for b, which gives the
    // order a, c, b.
    Create(a, "Desert-1", 1000);
    Create(b, "River-1", 1150);
    Create(c, "Desert-1", 900);   // same distance as a, younger
    Create(d, "Secret-1", 1000, "pw");
    NetworkId hidden = Create(e, "Desert-1", 1000);
    // Unlisting happens after creation. This room would match skill 1000 exactly, yet it must stay
    // out of every listing below, even the one that includes private rooms.
    SetListedRequest s;
    s.requestId = 99;
    s.networkId = hidden;
    s.listed = false;
    SendReq(e, s);
    EXPECT_TRUE(LastReply(e).success);

    EXPECT_EQ(Names(List(seeker, "", 1000)), (std::vector<std::string>{"Desert-1", "Desert-1", "River-1"}));
    auto all = List(seeker, "", 1000);
    EXPECT_EQ(all[0].hostNodeId, a);  // older first among equal distance
    EXPECT_EQ(all[1].hostNodeId, c);
    EXPECT_EQ(all[0].currentSize, 1u);
    // The filter matches inside a name, not only at its start. Skill falls back to 0 here, but
    // both hits share a name, so their order does not show.
    EXPECT_EQ(Names(List(seeker, "esert")), (std::vector<std::string>{"Desert-1", "Desert-1"}));
    EXPECT_EQ(Names(List(seeker, "", 1000, 0, 10, false)).size(), 4u);  // password room shown without the filter
    EXPECT_TRUE(List(seeker, "nothing").empty());
    // Paging.
    EXPECT_EQ(List(seeker, "", 1000, 0, 2).size(), 2u);
    // Pages count from 0: with three rooms and a page size of 2, page 1 holds the one left over,
    // and a page past the end is empty rather than an error.
    EXPECT_EQ(Names(List(seeker, "", 1000, 1, 2)), (std::vector<std::string>{"River-1"}));
    EXPECT_TRUE(List(seeker, "", 1000, 7, 2).empty());
}

TEST_F(RoomsFixture, JoinRefusals) {
    NodeId host = Peer(), first = Peer(), second = Peer(), locked = Peer();
    NetworkId room = Create(host, "");
    NetworkId pwRoom = Create(locked, "p", 0, "secret");
    struct Case {
        NodeId who;
        NetworkId id;
        std::string password;
        bool ok;
        std::string text;
    };
    // The rows run in order and build on each other. The third row fills the two-place room, which
    // is why the fourth is refused, and the last shows that a wrong password does not prevent a
    // second try.
    const Case cases[] = {
        {first, 12345, "", false, "room not found"},
        {host, room, "", false, "already in this room"},
        {first, room, "", true, ""},
        {second, room, "", false, "room is full"},
        {second, pwRoom, "nope", false, "wrong password"},
        {second, pwRoom, "secret", true, ""},
    };
    for (const Case& c : cases) {
        Reply r = Join(c.who, c.id, c.password);
        EXPECT_EQ(r.success, c.ok) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
    // Only the one successful join is announced to this host; the refused attempts leave no trace
    // in its inbox.
    EXPECT_EQ(CountOf<PeerJoined>(host), 1);
}

TEST_F(RoomsFixture, DataGoesOnlyBetweenHostAndItsMembers) {
    NodeId host = Peer(), member = Peer(), stranger = Peer();
    NetworkId room = Create(host, "r");
    ASSERT_TRUE(Join(member, room).success);

    // A member leaves the node as 0, and the host receives the packet with the sender's node
    // filled in.
    SendReq(member, DataPacket{0, {1, 2, 3}});
    ASSERT_EQ(CountOf<DataPacket>(host), 1);
    auto& got = std::get<DataPacket>(inbox[host].back());
    EXPECT_EQ(got.node, member);
    EXPECT_EQ(got.payload, (std::vector<uint8_t>{1, 2, 3}));

    // In the other direction the host names the member that should receive the data.
    SendReq(host, DataPacket{member, {9}});
    EXPECT_EQ(CountOf<DataPacket>(member), 1);
    SendReq(host, DataPacket{stranger, {9}});  // not in the room
    SendReq(stranger, DataPacket{host, {9}});  // in no room
    EXPECT_EQ(CountOf<DataPacket>(stranger), 0);
    EXPECT_EQ(CountOf<DataPacket>(host), 1);
    // Both misdirected packets are counted as dropped, one from the host to a non-member and one
    // from a peer without a room.
    EXPECT_EQ(rooms.Stats().droppedData, 2u);
}

// The inboxes are never cleared during this test, so each expected count is a running total: the
// member's RoomClosed count climbs from 0 to 3 as the steps go by.
TEST_F(RoomsFixture, DestroyDropAndLossTellTheOtherSideOnly) {
    NodeId host = Peer(), member = Peer(), other = Peer();
    NetworkId room = Create(host, "r");
    ASSERT_TRUE(Join(member, room).success);

    // Only the host may destroy; a member may drop only itself.
    SendReq(other, DestroyRoomRequest{1, room, 0});
    EXPECT_FALSE(LastReply(other).success);
    SendReq(other, DropConnectionRequest{2, room, member, 0});
    EXPECT_FALSE(LastReply(other).success);

    // The member leaves: the host hears of it, the member gets no RoomClosed.
    SendReq(member, DropConnectionRequest{3, room, member, 0});
    EXPECT_TRUE(LastReply(member).success);
    EXPECT_EQ(CountOf<PeerLeft>(host), 1);
    EXPECT_EQ(CountOf<RoomClosed>(member), 0);

    // Rejoin, then the host destroys: the member hears, the host does not hear of its member.
    ASSERT_TRUE(Join(member, room).success);
    SendReq(host, DestroyRoomRequest{4, room, 0});
    EXPECT_TRUE(LastReply(host).success);
    EXPECT_EQ(CountOf<RoomClosed>(member), 1);
    // Still the one from the earlier voluntary leave; destroying the room adds none.
    EXPECT_EQ(CountOf<PeerLeft>(host), 1);
    EXPECT_EQ(rooms.RoomCount(), 0u);
    EXPECT_FALSE(Join(other, room).success);

    // A host drops its member: the member hears.
    NetworkId room2 = Create(host, "r2");
    ASSERT_TRUE(Join(member, room2).success);
    SendReq(host, DropConnectionRequest{5, room2, member, 0});
    EXPECT_TRUE(LastReply(host).success);
    EXPECT_EQ(CountOf<RoomClosed>(member), 2);

    // The host's loss removes its room and tells the member once.
    ASSERT_TRUE(Join(member, room2).success);
    // Stands for a lost connection: no request is sent, and the server has to clean up by itself.
    rooms.RemovePeer(host);
    EXPECT_EQ(CountOf<RoomClosed>(member), 3);
    EXPECT_EQ(rooms.RoomCount(), 0u);
    // A member's loss tells its host once.
    NetworkId room3 = Create(other, "r3");
    ASSERT_TRUE(Join(member, room3).success);
    rooms.RemovePeer(member);
    EXPECT_EQ(CountOf<PeerLeft>(other), 1);
}

TEST_F(RoomsFixture, CreatingOrJoiningElsewhereLeavesTheOldRoom) {
    NodeId a = Peer(), b = Peer(), c = Peer();
    NetworkId ra = Create(a, "a");
    ASSERT_TRUE(Join(c, ra).success);
    NetworkId rb = Create(b, "b");
    // a abandons its room to join b's: c is told its room closed.
    ASSERT_TRUE(Join(a, rb).success);
    EXPECT_EQ(CountOf<RoomClosed>(c), 1);
    // Only b's room remains, since a's room went away when its host left.
    EXPECT_EQ(rooms.RoomCount(), 1u);
}

TEST_F(RoomsFixture, BadPacketsAreCountedAndIgnored) {
    NodeId a = Peer();
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {0xEE},
        {1, 0, 0},                   // truncated list request
        {6, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0xFF},  // trailing bytes
        {7},                          // data without a node
    };
    // For the empty entry data() may be null, so the length has to be checked before any byte is
    // read.
    for (auto& b : bad) rooms.HandlePacket(a, b.data(), b.size());
    // One byte over the limit, the smallest size that is too large.
    std::vector<uint8_t> huge(kMaxPacketSize + 1, 1);
    rooms.HandlePacket(a, huge.data(), huge.size());
    // Five listed packets plus the oversized one make six, each counted exactly once.
    EXPECT_EQ(rooms.Stats().badPackets, bad.size() + 1);
    // Malformed input gets no reply at all, not even a refusal.
    EXPECT_TRUE(inbox[a].empty());
    // The server still works for the same peer afterwards.
    Create(a, "still-ok");
}

// Sizes of 0 and 1000 are both refused with a reply, and neither attempt may leave a room behind.
TEST_F(RoomsFixture, RoomSizeIsChecked) {
    NodeId a = Peer();
    CreateRoomRequest c;
    c.requestId = 1;
    c.size = 0;
    SendReq(a, c);
    EXPECT_FALSE(LastReply(a).success);
    c.size = 1000;
    SendReq(a, c);
    EXPECT_FALSE(LastReply(a).success);
    EXPECT_EQ(rooms.RoomCount(), 0u);
}
