// The room a searching player takes, the texts of a peer made safe, the relay address, and the
// one-against-one winner rule.
#include <gtest/gtest.h>

#include "game/network/MatchNetwork.h"
#include "game/network/RoomChoice.h"
#include "game/rounds/MultiplayMode.h"

namespace golf {
namespace {

using engine::relay::RoomSnapshot;

RoomSnapshot Room(uint32_t id, const std::string& name, uint32_t players) {
    RoomSnapshot r;
    r.networkId = id;
    r.name = name;
    r.size = 2;
    r.currentSize = players;
    return r;
}

struct ChoiceCase {
    const char* what;
    bool quick;
    std::vector<RoomSnapshot> rooms;
    uint32_t ownRoom;
    std::vector<uint32_t> tried;
    int taken;  // index, or -1
    std::string tee;
};

TEST(RoomChoice, TakesOnlyASuitableRoomWithOneWaitingPlayer) {
    const std::vector<ChoiceCase> cases = {
        {"empty and full rooms are skipped", false, {Room(1, "Pro-3", 0), Room(2, "Pro-3", 2), Room(3, "Pro-3", 1)}, 0, {}, 2, ""},
        {"the own room is skipped", false, {Room(5, "Pro-3", 1), Room(6, "Pro-3", 1)}, 5, {}, 1, ""},
        {"a tried room is skipped", false, {Room(5, "Pro-3", 1), Room(6, "Pro-3", 1)}, 0, {5}, 1, ""},
        {"a map match needs the exact name", false, {Room(1, "Pro-2", 1), Room(2, "Pro", 1), Room(3, "Pro-3", 1)}, 0, {}, 2, ""},
        {"a map match never takes a quick room", false, {Room(1, "", 1)}, 0, {}, -1, ""},
        {"a quick match takes an empty name without tee", true, {Room(1, "", 1)}, 0, {}, 0, ""},
        {"a quick match skips friend rooms", true, {Room(1, "ABC-FriendMatch", 1), Room(2, "", 1)}, 0, {}, 1, ""},
        {"a quick match takes a map room of another version", true, {Room(1, "Pro-2", 1)}, 0, {}, 0, "Pro"},
        {"a quick match skips the special maps", true, {Room(1, "All In-3", 1), Room(2, "Quick Match-3", 1)}, 0, {}, -1, ""},
        {"a quick match skips a map it may not enter", true, {Room(1, "Grand-3", 1), Room(2, "Rookie-3", 1)}, 0, {}, 1, "Rookie"},
        {"nothing in an empty list", true, {}, 0, {}, -1, ""},
    };
    for (const auto& c : cases) {
        RoomChoiceRule rule;
        rule.isQuickMatch = c.quick;
        rule.nameFilter = "Pro-3";
        rule.ownRoom = c.ownRoom;
        for (uint32_t t : c.tried) rule.tried.push_back(t);
        rule.canEnterMap = [](const std::string& tee) { return tee != "Grand"; };
        const RoomChoice got = ChooseRoom(c.rooms, rule, 0, 10);
        if (c.taken < 0) {
            EXPECT_FALSE(got.index.has_value()) << c.what;
        } else {
            ASSERT_TRUE(got.index.has_value()) << c.what;
            EXPECT_EQ(*got.index, static_cast<size_t>(c.taken)) << c.what;
            EXPECT_EQ(got.teeName, c.tee) << c.what;
            EXPECT_EQ(got.takenHasTee, !c.tee.empty()) << c.what;
        }
    }
}

TEST(RoomChoice, AFullPageWithNothingTakenAsksForTheNextPageElsePageZero) {
    RoomChoiceRule rule;
    rule.nameFilter = "Pro-3";
    std::vector<RoomSnapshot> full, part;
    for (uint32_t i = 0; i < 10; ++i) full.push_back(Room(i + 1, "Rookie-3", 1));
    for (uint32_t i = 0; i < 9; ++i) part.push_back(Room(i + 1, "Rookie-3", 1));
    EXPECT_EQ(ChooseRoom(full, rule, 2, 10).nextPage, 3u);
    EXPECT_EQ(ChooseRoom(part, rule, 2, 10).nextPage, 0u);
}

TEST(RoomChoice, RoomNamesSplitAtTheFirstDash) {
    EXPECT_EQ(SplitRoomName("Pro-3"), (std::pair<std::string, std::string>{"Pro", "3"}));
    EXPECT_EQ(SplitRoomName("Pro"), (std::pair<std::string, std::string>{"Pro", ""}));
    EXPECT_EQ(SplitRoomName("ID-FriendMatch-x"), (std::pair<std::string, std::string>{"ID", "FriendMatch"}));
    EXPECT_TRUE(IsSpecialMapName("All In"));
    EXPECT_TRUE(IsSpecialMapName("Quick Match"));
    EXPECT_FALSE(IsSpecialMapName("All In 2 "));
}

// The entry rule: special maps never; otherwise some row of the tee with a minimum score not
// above the player's and a fee not above its coins, every row of that tee tried.
TEST(RoomChoice, IsEnterMapNeedsScoreAndFeeOfSomeRowOfThatTee) {
    const std::vector<MapEntryRow> rows = {
        {"Rookie", 0, 100}, {"Pro", 300, 500}, {"Pro", 1000, 50}, {"All In", 0, 0}, {"All In 2", 0, 0},
        {"Quick Match", 0, 0},
    };
    struct Case {
        std::string tee;
        int score, coin;
        bool enters;
    } cases[] = {
        {"Rookie", 0, 100, true},     // fee exactly met
        {"Rookie", 0, 99, false},     // one coin short
        {"Pro", 299, 10000, false},   // score below both Pro rows
        {"Pro", 300, 500, true},      // the first Pro row
        {"Pro", 300, 499, false},     // first row too dear, second row's score not met
        {"Pro", 1000, 50, true},      // the second Pro row
        {"All In", 5000, 1000000, false},
        {"All In 2", 5000, 1000000, false},
        {"Quick Match", 5000, 1000000, false},
        {"Champion", 5000, 1000000, false},  // no row of that tee
        {"", 5000, 1000000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsEnterMap(c.tee, c.score, c.coin, rows), c.enters) << c.tee << " score " << c.score << " coin " << c.coin;
    // The host's draw for a pair: the same rule for the lower coins and score, each tee once.
    EXPECT_EQ(TeesBothCanEnter(1000, 500, rows), (std::vector<std::string>{"Rookie", "Pro"}));
    EXPECT_EQ(TeesBothCanEnter(299, 100000, rows), (std::vector<std::string>{"Rookie"}));
    EXPECT_EQ(TeesBothCanEnter(0, 99, rows), std::vector<std::string>{});
}

TEST(PeerText, ControlCharactersGoAndTheLengthIsCappedOnWholeCharacters) {
    struct Case {
        std::string in;
        size_t cap;
        std::string out;
    } cases[] = {
        {"Guest\n1\t2\x1b[31m", 64, "Guest12[31m"},
        {"ab\x7f" "c", 64, "abc"},
        {"\xc2\x85next", 64, "next"},                       // a C1 control character
        {"caf\xc3\xa9!", 4, "caf"},                         // the 2-byte letter does not fit
        {"caf\xc3\xa9!", 5, "caf\xc3\xa9"},
        {"bad\xff\xfe" "byte", 64, "badbyte"},              // broken sequences dropped
        {"\xe2\x82", 64, ""},                               // a cut sequence at the end
        {std::string(300, 'x'), 64, std::string(64, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanPeerText(c.in, c.cap), c.out) << c.in;
}

TEST(RelayAddress, ReadsHostAndPortOnly) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1:7777", true, "127.0.0.1", 7777}, {"relay.local:1", true, "relay.local", 1},
        {"127.0.0.1", false, "", 0},                  {":7777", false, "", 0},
        {"h:0", false, "", 0},                        {"h:65536", false, "", 0},
        {"h:12a", false, "", 0},                      {"h:", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host = "keep";
        uint16_t port = 9;
        EXPECT_EQ(ParseRelayAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "keep") << c.text;
            EXPECT_EQ(port, 9) << c.text;
        }
    }
}

TEST(MultiplayWinner, OnlyALongerTotalOrTheOthersDropWins) {
    struct Case {
        float my, other;
        bool drop, win;
    } cases[] = {{1066, 1066, false, false}, {1067, 1066, false, true}, {0, 1066, false, false},
                 {0, 1066, true, true},       {0, 0, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MultiplayMode::IsMyWin(c.my, c.other, c.drop), c.win) << c.my << " vs " << c.other;
    EXPECT_EQ(MultiplayMode::TurnText("Guest10437"), "Guest10437's turn");
}

}  // namespace
}  // namespace golf

namespace golf {
namespace {

// A peer's equipment as it is read: ids capped and cleaned, a level that is no decimal number
// read as 1, the ball list bounded.
TEST(PeerItems, RecordsAreCleanedWhereTheyAreRead) {
    UsedItemData d;
    d._avatarId = "avatar\x01\n01";
    d._driverId = std::string(100, 'd');
    d._ballItemIds = std::vector<std::string>(300, "ball\x7f" "01");
    struct Level {
        std::string in, out;
    } levels[] = {{"3", "3"}, {"12", "12"}, {"", "1"}, {"-2", "1"}, {"2x", "1"}, {"\x1b[2J", "1"}, {"123456789", "12345678"}};
    for (const auto& l : levels) {
        d._driverLevel = l.in;
        const UsedItemData c = CleanPeerItems(d);
        EXPECT_EQ(c._driverLevel, l.out) << l.in;
        EXPECT_EQ(c._avatarId, "avatar01");
        EXPECT_EQ(c._driverId.size(), 64u);
        ASSERT_TRUE(c._ballItemIds);
        EXPECT_EQ(c._ballItemIds->size(), 256u);
        EXPECT_EQ(c._ballItemIds->front(), "ball01");
    }
}

// The host acts on a ball pick only for no item, the default ball or a ball the seat announced;
// an emoticon only inside the list.
TEST(PeerItems, BallPicksAndEmoticonsOutsideWhatWasAnnouncedAreRefused) {
    UsedItemData announced;
    announced._ballItemIds = std::vector<std::string>{"ball_fire", "", "ball_ice"};
    UsedItemData none;
    struct Case {
        std::string item;
        const UsedItemData* list;
        bool ok;
    } cases[] = {
        {"", &announced, true},          {"ball_default", &announced, true}, {"ball_fire", &announced, true},
        {"ball_ice", &announced, true},  {"ball_gold", &announced, false},   {"ball_fire", &none, false},
        {"ball_default", &none, true},   {"BALL_FIRE", &announced, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAnnouncedBall(c.item, "ball_default", *c.list), c.ok) << c.item;
    struct Emo {
        int index, count;
        bool ok;
    } emos[] = {{0, 4, true}, {3, 4, true}, {4, 4, false}, {-1, 4, false}, {0, 0, false}, {2147483647, 4, false}};
    for (const auto& e : emos) EXPECT_EQ(IsEmoticonInList(e.index, e.count), e.ok) << e.index << " of " << e.count;
}

}  // namespace
}  // namespace golf
