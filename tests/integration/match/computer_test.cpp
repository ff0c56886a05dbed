// A map match nobody comes to: after 24 s of wall time alone in its room the client plays the
// computer opponent on the same course, to the end, and the backend settles that game once.
#include "tests/integration/match/MatchFixture.h"

namespace golf::test {
namespace {

TEST_F(MatchProcess, ALoneMapMatchMeetsTheComputerAt24SecondsAndIsSettledOnce) {
    ChildProcess& lone = Client("lone", "map:Rookie", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0");
    ASSERT_NE(lone.WaitLine("\"home\"", 150), "") << "the client did not get home";
    auto events = Events(lone);

    auto created = OfKind(events, "room");
    double createdAt = -1;
    for (const auto& r : created)
        if (r["what"] == "created") createdAt = r["t"].get<double>();
    ASSERT_GE(createdAt, 0) << "no room was made";
    auto computer = OfKind(events, "computer");
    ASSERT_EQ(computer.size(), 1u);
    // Six search rounds of 4 s: the computer comes at 24 s, not before.
    const double after = computer[0]["t"].get<double>() - createdAt;
    EXPECT_GE(after, 23.9);
    EXPECT_LE(after, 27.0);
    const std::string name = computer[0]["name"];
    ASSERT_EQ(name.rfind("Guest", 0), 0u);
    const int number = std::stoi(name.substr(5));
    EXPECT_GE(number, 10000);
    EXPECT_LE(number, 10999);
    const int score = computer[0]["score"];
    EXPECT_GE(score, 1000 - 100);
    EXPECT_LE(score, 1000 - 11);
    auto paired = OfKind(events, "paired");
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0]["opponent"], "AIPlayer");
    EXPECT_EQ(paired[0]["tee"], "Rookie");

    // The whole match is played: four turns, two of them the computer's.
    auto ends = OfKind(events, "turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends[1]["golferId"], 1);
    EXPECT_EQ(ends[3]["golferId"], 1);
    EXPECT_EQ(OfKind(events, "shot").size(), 2u);  // the client's own shots
    auto end = OfKind(events, "gameEnd");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_FALSE(end[0]["drop"].get<bool>());

    auto reward = OfKind(events, "reward");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_TRUE(reward[0]["answered"].get<bool>());
    const std::string outcome = reward[0]["outcome"];
    // A win is paid the pot; a draw gives the fee back; a loss keeps nothing.
    const int expected = outcome == "win" ? 3000 + 200 : outcome == "draw" ? 3000 : 3000 - 200;
    EXPECT_EQ(reward[0]["coin"], outcome == "win" ? 400 : outcome == "draw" ? 200 : 0);
    EXPECT_EQ(OfKind(events, "home")[0]["coin"], expected);
    clients.clear();
    EXPECT_EQ(AccountAtHome("lone")["coin"], expected);
}

}  // namespace
}  // namespace golf::test
