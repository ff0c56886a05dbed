// Value encodings of the network writer and reader, framing, and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/net/NetMessageHash.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

using namespace engine;

namespace {
// Pins the exact bytes that the network writer produces and checks that the reader gives the same
// values back. Values carry no type tags, so reads must follow the order of the writes. Both sides
// record failure as a state that Ok() reports, which lets a caller do several reads and check once
// at the end. Messages are framed with a length and a kind, and a splitter walks a buffer of them
// and tells a clean end from a cut one.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}
}  // namespace

TEST(NetWire, PackedUInt32Layouts) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // Each byte carries seven bits, lowest group first, and a set high bit means another byte
    // follows. 128 has seven zero bits and then a 1, giving 0x80 0x01. The values sit on both
    // sides of the points where the length grows, and the largest needs five bytes, the last
    // holding just four bits.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {1, Bytes({0x01})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x01})},
        {16383, Bytes({0xFF, 0x7F})},
        {16384, Bytes({0x80, 0x80, 0x01})},
        {0xFFFFFFFFu, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
    };
    for (const Case& c : cases) {
        NetworkWriter w;
        w.WritePackedUInt32(c.value);
        EXPECT_EQ(w.Data(), c.bytes) << c.value;
        NetworkReader r(w.Data());
        EXPECT_EQ(r.ReadPackedUInt32(), c.value);
        EXPECT_TRUE(r.Ok());
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(NetWire, NegativeIntTravelsAsItsBitPattern) {
    NetworkWriter w;
    w.WritePackedInt32(-1);
    w.WritePackedInt32(std::numeric_limits<int32_t>::min());
    // Both values have bit 31 set, so each takes the full five bytes. Small negative numbers are
    // therefore no cheaper than large ones.
    EXPECT_EQ(w.Size(), 10u);
    NetworkReader r(w.Data());
    EXPECT_EQ(r.ReadPackedInt32(), -1);
    EXPECT_EQ(r.ReadPackedInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(r.Ok());
}

TEST(NetWire, FixedWidthValuesAreLittleEndian) {
    NetworkWriter w;
    w.WriteInt32(0x01020304);
    w.WriteUInt16(0xBEEF);
    w.WriteFloat(1.0f);
    w.WriteBool(true);
    w.WriteBool(false);
    // The float 1.0 is 0x3F800000, so its low zero bytes come first. Each bool takes a whole byte.
    EXPECT_EQ(w.Data(), Bytes({0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00}));
}

TEST(NetWire, EveryValueRoundTrips) {
    NetworkWriter w;
    w.WriteFloat(-3.25f);
    w.WriteInt32(-7);
    w.WritePackedUInt32(300);
    w.WriteBool(true);
    w.WriteCount(3);
    // The accented letter is two bytes in UTF-8, so the length prefix must count six bytes, not
    // five characters.
    EXPECT_TRUE(w.WriteString("h\xC3\xA9llo"));
    w.WriteString("");
    w.WriteVector2({1.5f, -2.5f});
    w.WriteVector3({1, 2, 3});
    w.WriteNetId(NetworkInstanceId(42));
    ASSERT_TRUE(w.Ok());

    NetworkReader r(w.Data());
    EXPECT_EQ(r.ReadFloat(), -3.25f);
    EXPECT_EQ(r.ReadInt32(), -7);
    EXPECT_EQ(r.ReadPackedUInt32(), 300u);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadCount(), 3);
    EXPECT_EQ(r.ReadString(), "h\xC3\xA9llo");
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.ReadVector2(), Vector2(1.5f, -2.5f));
    EXPECT_EQ(r.ReadVector3(), Vector3(1, 2, 3));
    EXPECT_EQ(r.ReadNetId(), NetworkInstanceId(42));
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(NetWire, StringIsLengthThenBytes) {
    NetworkWriter w;
    w.WriteString("ab");
    // The length is a 16-bit value, low byte first, with no terminator after the text.
    EXPECT_EQ(w.Data(), Bytes({0x02, 0x00, 'a', 'b'}));
}

TEST(NetWire, WriterRefusesWhatSixteenBitsCannotHold) {
    {
        NetworkWriter w;
        // 65535 is the largest length that the 16-bit prefix can express, and one more must be
        // refused.
        EXPECT_TRUE(w.WriteString(std::string(65535, 'x')));
        EXPECT_TRUE(w.Ok());
    }
    {
        NetworkWriter w;
        EXPECT_FALSE(w.WriteString(std::string(65536, 'x')));
        EXPECT_FALSE(w.Ok());
        EXPECT_EQ(w.Size(), 0u);  // nothing half-written
    }
    {
        NetworkWriter w;
        EXPECT_FALSE(w.WriteCount(65536));
        EXPECT_FALSE(w.Ok());
    }
    {
        // A frame's length is also 16 bits, so a body of 65536 bytes cannot be finished as a
        // message.
        NetworkWriter w;
        w.StartMessage(9);
        std::vector<uint8_t> big(65536, 1);
        w.WriteBytes(big);
        EXPECT_FALSE(w.FinishMessage());
        EXPECT_FALSE(w.Ok());
    }
}

TEST(NetWire, ReadsPastTheEndFailAndYieldZero) {
    // Every prefix of a valid buffer must fail cleanly when read in full.
    NetworkWriter w;
    w.WriteString("golf");
    w.WriteFloat(2.0f);
    w.WritePackedUInt32(70000);
    w.WriteVector3({1, 2, 3});
    // Stops short of the full size, which would succeed. A cut in the string must still show after
    // the later reads, so a failure has to stick. With one byte missing, it is the final vector
    // that runs short.
    for (size_t n = 0; n < w.Size(); ++n) {
        NetworkReader r(w.Data().data(), n);
        r.ReadString();
        r.ReadFloat();
        r.ReadPackedUInt32();
        r.ReadVector3();
        EXPECT_FALSE(r.Ok()) << "prefix " << n;
    }
    // A default reader has no bytes at all, so its first read already fails and still returns a
    // defined value.
    NetworkReader empty;
    EXPECT_EQ(empty.ReadUInt32(), 0u);
    EXPECT_EQ(empty.ReadString(), "");
    EXPECT_FALSE(empty.Ok());
}

TEST(NetWire, MalformedValuesAreRefused) {
    {
        // The fifth byte supplies bits 28 and up, so 0x0F is its largest valid value; 0x1F would
        // set bit 32.
        auto b = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x1F});  // 33 bits
        NetworkReader r(b);
        r.ReadPackedUInt32();
        EXPECT_FALSE(r.Ok());
    }
    {
        // The fifth byte still asks for another, although five are enough for 32 bits.
        auto b = Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01});  // sixth byte
        NetworkReader r(b);
        r.ReadPackedUInt32();
        EXPECT_FALSE(r.Ok());
    }
    {
        auto b = Bytes({0x02});  // a bool is 0 or 1
        NetworkReader r(b);
        r.ReadBool();
        EXPECT_FALSE(r.Ok());
    }
    {
        // The prefix says five bytes but two remain. The result is empty, not the partial "ab".
        auto b = Bytes({0x05, 0x00, 'a', 'b'});  // string longer than the buffer
        NetworkReader r(b);
        EXPECT_EQ(r.ReadString(), "");
        EXPECT_FALSE(r.Ok());
    }
}

TEST(NetWire, FramedMessagesSplitAndTruncationIsSeen) {
    NetworkWriter w;
    w.StartMessage(9);
    w.WritePackedUInt32(5);
    ASSERT_TRUE(w.FinishMessage());
    w.StartMessage(10);
    w.WriteString("x");
    ASSERT_TRUE(w.FinishMessage());
    // The length counts the body alone: packed 5 is one byte, and the header is left out. The
    // length fills offsets 0 and 1, so the kind starts at 2.
    EXPECT_EQ(w.Data()[0], 1);  // body length of the first
    EXPECT_EQ(w.Data()[2], 9);  // its kind

    NetMessageSplitter all(w.Data().data(), w.Size());
    NetMessageView m;
    ASSERT_TRUE(all.Next(m));
    EXPECT_EQ(m.kind, 9);
    EXPECT_EQ(m.body.ReadPackedUInt32(), 5u);
    ASSERT_TRUE(all.Next(m));
    EXPECT_EQ(m.kind, 10);
    EXPECT_EQ(m.body.ReadString(), "x");
    EXPECT_FALSE(all.Next(m));
    EXPECT_FALSE(all.Truncated());

    // Dropping the last byte damages only the second message. The first is still delivered, and
    // Truncated() tells this stop from the ordinary end above, where Next() also returns false.
    NetMessageSplitter cut(w.Data().data(), w.Size() - 1);
    ASSERT_TRUE(cut.Next(m));
    EXPECT_FALSE(cut.Next(m));
    EXPECT_TRUE(cut.Truncated());
}

TEST(NetWire, MessageIdHash) {
    // The static_assert requires the id to be computable at compile time, as constants that hold
    // message ids need. The fixed values here would expose a change in the hash, which would alter
    // the ids on the wire.
    static_assert(NetCmdId("Player", "CmdSetReady") == 0xBF0CA0C2u);
    EXPECT_EQ(NetMessageHash("GolfBall:Cmd:CmdShooting"), 0xF9414864u);
    // Narrow and 16-bit text must hash alike, so an id does not depend on the string type it was
    // made from.
    EXPECT_EQ(NetMessageHash(u"GolfBall:Cmd:CmdShooting"), 0xF9414864u);
    EXPECT_EQ(NetMessageHash(""), 0u);
    EXPECT_EQ(NetMessageHash("a"), 97u);
    // Another short name gives another id.
    EXPECT_NE(NetRpcId("Player", "RpcOnTimeOut"), NetRpcId("AIPlayer", "RpcOnTimeOut"));
}
