// Byte layouts of the match records and the ids of every match message.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ExpectedIds.h"
#include "game/network/MatchRecords.h"
#include "game/network/MessageIds.h"

using namespace golf;
using engine::NetworkReader;
using engine::NetworkWriter;

// Both tables are walked by the same index, so their order must match as well as their contents.
// The sizes are asserted first because a shorter table would be read past its end.
TEST(MessageIds, EveryTableIdComesFromTheHash) {
    ASSERT_EQ(std::size(kExpectedIds), 58u);
    ASSERT_EQ(std::size(MessageIds::kAllMessageIds), std::size(kExpectedIds));
    std::set<uint32_t> seen;
    for (size_t i = 0; i < std::size(kExpectedIds); ++i) {
        const ExpectedId& e = kExpectedIds[i];
        const MessageIds::MessageIdEntry& c = MessageIds::kAllMessageIds[i];
        // The hashed text is the class, the first three letters of the method, and the whole
        // method, joined by colons. A method CmdSetReady of Player gives "Player:Cmd:CmdSetReady",
        // so renaming either part changes the id on the wire.
        std::string text = std::string(e.cls) + ":" + std::string(e.method).substr(0, 3) + ":" + e.method;
        EXPECT_EQ(engine::NetMessageHash(text), e.id) << text;
        EXPECT_EQ(c.id, e.id) << text;
        EXPECT_STREQ(c.className, e.cls);
        EXPECT_STREQ(c.method, e.method);
        seen.insert(c.id);
    }
    EXPECT_EQ(seen.size(), 58u);  // no two messages share an id
}

TEST(MessageIds, NamedConstants) {
    EXPECT_EQ(MessageIds::Player::kCmdCmdSetReady, 0xBF0CA0C2u);
    EXPECT_EQ(MessageIds::Player::kRpcRpcOnTimeOut, 0xA458690Bu);
    EXPECT_EQ(MessageIds::GameManager::kRpcRpcStartRematch, 0x2AFF5CA1u);
    EXPECT_EQ(MessageIds::GolfBall::kCmdCmdShooting, 0xF9414864u);
    // The last slot takes every class not named in the chain. The five expected counts add up to
    // 58, the size of the whole table, so a message moved between classes shows up here even if
    // the total stays the same.
    int counts[5] = {};
    for (const auto& e : MessageIds::kAllMessageIds) {
        std::string c = e.className;
        counts[c == "GolfBall" ? 0 : c == "Golfer" ? 1 : c == "InputControl" ? 2 : c == "Player" ? 3 : 4]++;
    }
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 5);
    EXPECT_EQ(counts[2], 11);
    EXPECT_EQ(counts[3], 35);
    EXPECT_EQ(counts[4], 5);
}

// Six floats of 4 bytes fill offsets 0 to 23, the integer takes 24 to 27 and the flag takes 28,
// which makes 29 bytes without padding. The integer 6 is stored low byte first, so offset 24 holds
// 6 and the next three hold 0.
TEST(MatchRecords, ShootingInfoIs29BytesInFieldOrder) {
    ShootingInfoSnapshot s{1.0f, 2.0f, 3.0f, -0.5f, 0.25f, 4.0f, 6, true};
    NetworkWriter w;
    ASSERT_TRUE(WriteShootingInfo(w, s));
    ASSERT_EQ(w.Size(), ShootingInfoSnapshot::kWireSize);
    ASSERT_EQ(w.Size(), 29u);
    const uint8_t* b = w.Data().data();
    float f;
    const float expected[6] = {1.0f, 2.0f, 3.0f, -0.5f, 0.25f, 4.0f};
    for (int i = 0; i < 6; ++i) {
        std::memcpy(&f, b + 4 * i, 4);
        EXPECT_EQ(f, expected[i]) << i;
    }
    EXPECT_EQ(b[24], 6);
    EXPECT_EQ(b[25], 0);
    EXPECT_EQ(b[26], 0);
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(b[28], 1);

    NetworkReader r(w.Data());
    auto back = ReadShootingInfo(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_TRUE(r.AtEnd());
}

// Each string is a 16-bit length, low byte first, followed by its characters with no terminator.
// The list is a 16-bit count followed by its strings, so the empty second ball is still written,
// as a zero length of two bytes.
TEST(MatchRecords, UsedItemDataLayout) {
    UsedItemData d{"av1", "dr2", "3", std::vector<std::string>{"b1", ""}};
    NetworkWriter w;
    ASSERT_TRUE(WriteUsedItemData(w, d));
    const std::vector<uint8_t> expected = {3, 0, 'a', 'v', '1', 3, 0, 'd', 'r', '2', 1, 0, '3',
                                           2, 0, 2,   0,   'b', '1', 0, 0};
    EXPECT_EQ(w.Data(), expected);
    NetworkReader r(w.Data());
    auto back = ReadUsedItemData(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
}

// Both forms are written as a count of zero, so a reader can't tell them apart. Code that receives
// a record must not give a missing list a meaning of its own.
TEST(MatchRecords, MissingAndEmptyBallListsAreByteIdentical) {
    UsedItemData missing{"a", "d", "1", std::nullopt};
    UsedItemData empty{"a", "d", "1", std::vector<std::string>{}};
    NetworkWriter w1, w2;
    ASSERT_TRUE(WriteUsedItemData(w1, missing));
    ASSERT_TRUE(WriteUsedItemData(w2, empty));
    EXPECT_EQ(w1.Data(), w2.Data());
    NetworkReader r(w1.Data());
    auto back = ReadUsedItemData(r);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->_ballItemIds.has_value());  // arrives as an empty list
    EXPECT_TRUE(back->_ballItemIds->empty());
}

// The count has 16 bits, so 65535 entries are the most it can hold; 65536 would wrap to 0. The
// writer must report this to its caller, and the second half checks that the largest valid length
// still passes.
TEST(MatchRecords, BallListLongerThanSixteenBitsIsRefused) {
    UsedItemData d{"a", "d", "1", std::vector<std::string>(65536)};
    NetworkWriter w;
    EXPECT_FALSE(WriteUsedItemData(w, d));
    d._ballItemIds->resize(65535);
    NetworkWriter ok;
    EXPECT_TRUE(WriteUsedItemData(ok, d));
}

TEST(MatchRecords, ProfileSnapshotRoundTripsNegativeCoin) {
    ProfileSnapshot p{"http://x/p.png", "Kim", "ABC123", 1500, 3, -250, "Desert", "DesertScene"};
    NetworkWriter w;
    ASSERT_TRUE(WriteProfileSnapshot(w, p));
    NetworkReader r(w.Data());
    auto back = ReadProfileSnapshot(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    EXPECT_EQ(back->coin, -250);
    EXPECT_TRUE(r.AtEnd());
}

// Every proper prefix is tried, from no bytes to one short of the full record, so a cut inside a
// length, a string or a number is covered. The full length is left out because it must succeed.
TEST(MatchRecords, TruncatedRecordsAreRefusedAtEveryLength) {
    NetworkWriter ws, wu, wp;
    WriteShootingInfo(ws, ShootingInfoSnapshot{1, 2, 3, 4, 5, 6, 1, false});
    WriteUsedItemData(wu, UsedItemData{"a", "b", "1", std::vector<std::string>{"x", "y"}});
    WriteProfileSnapshot(wp, ProfileSnapshot{"u", "n", "id", 1, 2, 3, "t", "s"});
    for (size_t n = 0; n < ws.Size(); ++n) {
        NetworkReader r(ws.Data().data(), n);
        EXPECT_FALSE(ReadShootingInfo(r)) << n;
    }
    for (size_t n = 0; n < wu.Size(); ++n) {
        NetworkReader r(wu.Data().data(), n);
        EXPECT_FALSE(ReadUsedItemData(r)) << n;
    }
    for (size_t n = 0; n < wp.Size(); ++n) {
        NetworkReader r(wp.Data().data(), n);
        EXPECT_FALSE(ReadProfileSnapshot(r)) << n;
    }
}

TEST(MatchRecords, HostileBallCountDoesNotAllocate) {
    // Count 65535 with no entries behind it.
    std::vector<uint8_t> b = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // The first six bytes are three empty strings, which read correctly, so the refusal has to
    // come from the list. The reader must also stay marked as failed, so that code checking it
    // afterwards sees the error.
    NetworkReader r(b);
    EXPECT_FALSE(ReadUsedItemData(r));
    EXPECT_FALSE(r.Ok());
}
