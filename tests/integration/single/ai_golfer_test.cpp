// The computer golfer playing the seat of a single-play game, run as the golf program's headless
// bot (alone, and signed in to a real golf-backend process): it aims, pulls and lets go on its own,
// and a hit of the moving balloon ends that turn 2.5 s of engine time later.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/account/AccountProcesses.h"

namespace {

using nlohmann::json;

std::vector<json> Lines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
    return lines;
}

struct Turns {
    std::vector<json> shots, ends, hits, claims;
};

// The computer's shots, turn ends and balloon hits of a run; the hit turn ends 2.5 s after the hit.
Turns CheckComputerGame(const golf::test::CommandRun& run) {
    Turns t;
    for (const json& l : Lines(run.out)) {
        EXPECT_FALSE(l.is_discarded()) << run.out;
        if (l.is_discarded()) continue;
        if (l["event"] == "shot") t.shots.push_back(l);
        if (l["event"] == "turnEnd") t.ends.push_back(l);
        if (l["event"] == "balloonHit") t.hits.push_back(l);
        if (l["event"] == "backendRequest" && l["function"] == "GetRewardBox") t.claims.push_back(l["arguments"]);
    }
    // Every turn is the computer's own shot, none a time-out.
    EXPECT_EQ(t.ends.size(), 4u) << run.out;
    EXPECT_EQ(t.shots.size(), 4u) << run.out;
    for (const json& s : t.shots) {
        EXPECT_EQ(s["golfer"], "computer");
        EXPECT_EQ(s["shot"], true);
        EXPECT_GE(s["distYrate"].get<double>(), 0.55);
    }
    for (const json& e : t.ends) EXPECT_EQ(e["timeOut"], false);
    for (const json& hit : t.hits) {
        const int turn = hit["turn"];
        if (turn < 1 || turn > static_cast<int>(t.ends.size())) {
            ADD_FAILURE() << "a hit in turn " << turn;
            continue;
        }
        const json& end = t.ends[static_cast<size_t>(turn - 1)];
        EXPECT_EQ(end["turn"], turn);
        // The hit is seen in the frame of its physics step; the delayed end in the first frame 2.5 s on.
        const double delay = end["seconds"].get<double>() - hit["seconds"].get<double>();
        EXPECT_GE(delay, 2.5 - 1e-4);
        EXPECT_LE(delay, 2.5 + 0.02 + 1e-4);
        EXPECT_EQ(end["pips"][static_cast<size_t>(turn - 1)], "green");
    }
    // The other turns are misses.
    int green = 0;
    if (!t.ends.empty())
        for (const auto& p : t.ends.back()["pips"]) green += p == "green" ? 1 : 0;
    EXPECT_EQ(green, static_cast<int>(t.hits.size()));
    return t;
}

TEST(ComputerGolferProcess, HitsTheMovingBalloonAndThatTurnEndsTwoAndAHalfSecondsLater) {
    // With this seed the computer's second shot meets the balloon.
    const std::string cmd = std::string(GOLF_CLIENT_BIN) +
                            " --headless --bot --game single --play MovingBalloon --golfer computer --seed 8";
    const auto run = golf::test::RunCommand(cmd);
    ASSERT_EQ(run.code, 0) << run.err;
    const Turns t = CheckComputerGame(run);
    ASSERT_EQ(t.hits.size(), 1u) << run.out;
    EXPECT_EQ(t.hits[0]["turn"], 2);
    // The same seed plays the same game.
    EXPECT_EQ(golf::test::RunCommand(cmd).out, run.out);
}

TEST(ComputerGolferProcess, SignedInItsHitsClaimTheBalloonBoxFromTheBackend) {
    auto dir = golf::account::test::TestDir("computer-balloon");
    golf::account::test::Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    // Signed in, the game starts from the home screen; with this seed the first shot hits.
    const auto run = golf::test::RunCommand(std::string(GOLF_CLIENT_BIN) +
                                            " --headless --bot --game single --play MovingBalloon --golfer computer"
                                            " --seed 4 --login guest --backend " + b.Address() +
                                            " --data-dir " + (dir / "client").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const Turns t = CheckComputerGame(run);
    ASSERT_EQ(t.hits.size(), 1u) << run.out;
    ASSERT_EQ(t.claims.size(), 2u) << run.out;
    EXPECT_EQ(t.claims[0]["Count"], -1);
    EXPECT_EQ(t.claims[1]["Count"], 1);
}

TEST(ComputerGolferProcess, AnUnknownGolferIsABadOption) {
    const auto run = golf::test::RunCommand(std::string(GOLF_CLIENT_BIN) + " --headless --bot --golfer robot");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("--golfer"), std::string::npos) << run.err;
}

}  // namespace
