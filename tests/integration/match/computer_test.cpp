// A map match nobody comes to: after 24 s of wall time alone in its room the client plays the
// computer opponent on the same course, to the end, and the backend settles that game once.
#include <algorithm>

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

    // The guest shows the second default profile picture.
    EXPECT_EQ(computer[0]["picture"], "sprite:Account/Portrait1");

    // Its equipment is shown once, as a remote opponent's arrives: an avatar, a driver with its
    // level and a ball list that starts with the default ball.
    std::vector<json> shown;
    for (const auto& e : OfKind(events, "equip"))
        if (e.value("source", "") == "computer") shown.push_back(e);
    ASSERT_EQ(shown.size(), 1u);
    const json& equip = shown[0];
    EXPECT_EQ(equip["playerId"], 1);
    EXPECT_EQ(equip["avatar"].get<std::string>().rfind("Avatar-", 0), 0u);
    const std::string driver = equip["driver"];
    EXPECT_EQ(driver.rfind("Driver-", 0), 0u);
    const int level = std::stoi(equip["driverLevel"].get<std::string>());
    EXPECT_GE(level, 1);
    const std::vector<std::string> balls = equip["balls"];
    ASSERT_GE(balls.size(), 2u);  // the built-in table gives at least one ball besides the default
    const std::string defaultBall = balls[0];
    EXPECT_EQ(defaultBall.rfind("Ball-", 0), 0u);
    auto inList = [&](const std::string& id) { return std::find(balls.begin(), balls.end(), id) != balls.end(); };

    // The whole match is played: four turns, two of them the computer's.
    auto ends = OfKind(events, "turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends[1]["golferId"], 1);
    EXPECT_EQ(ends[3]["golferId"], 1);
    // Each turn's banner names the driver of the player whose turn it is; the computer's is not
    // the player's (the built-in table holds no driver of a new account).
    auto starts = OfKind(events, "turnStart");
    ASSERT_EQ(starts.size(), 4u);
    for (const auto& t : starts) EXPECT_TRUE(t.contains("driver")) << t.dump();
    EXPECT_NE(starts[1].value("driver", ""), starts[0].value("driver", ""));
    EXPECT_EQ(starts[1].value("driver", ""), starts[3].value("driver", ""));

    // The client's own two shots, and a shot of the computer in each of its turns that did not
    // run out of time, each with a ball of its list: the one it picked last (a turn's ball takes
    // the list's choice), else the default ball. Every pick the computer made is a ball of its list.
    std::vector<json> own, computerShots;
    for (const auto& e : OfKind(events, "shot")) (e.value("golfer", "") == "computer" ? computerShots : own).push_back(e);
    EXPECT_EQ(own.size(), 2u);
    size_t computerTurns = 0;
    for (const auto& e : ends)
        if (e["golferId"] == 1 && !e["timeOut"].get<bool>()) ++computerTurns;
    EXPECT_EQ(computerShots.size(), computerTurns);
    for (const auto& e : OfKind(events, "ballPick")) {
        EXPECT_EQ(e["playerId"], 1) << "the bot never picks a ball";
        EXPECT_TRUE(inList(e["itemId"])) << e.dump();
    }
    std::string inPlay = defaultBall;
    for (const auto& e : events) {
        if (e["event"] == "ballPick") inPlay = e["itemId"];
        if (e["event"] == "shot" && e.value("golfer", "") == "computer") {
            EXPECT_TRUE(inList(e["ball"])) << e.dump();
            EXPECT_EQ(e["ball"], inPlay) << e.dump();
        }
    }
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
