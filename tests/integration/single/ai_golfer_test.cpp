// The computer golfer playing the seat of a single-play game, run as the golf program's headless
// bot: it aims, pulls and lets go on its own, and a hit of the moving balloon ends that turn 2.5 s
// of engine time later.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/integration/common/ChildProcess.h"

namespace {

using nlohmann::json;

std::vector<json> Lines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
    return lines;
}

TEST(ComputerGolferProcess, HitsTheMovingBalloonAndThatTurnEndsTwoAndAHalfSecondsLater) {
    // With this seed the computer's second shot meets the balloon.
    const std::string cmd = std::string(GOLF_CLIENT_BIN) +
                            " --headless --bot --game single --play MovingBalloon --golfer computer --seed 8";
    const auto run = golf::test::RunCommand(cmd);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = Lines(run.out);
    std::vector<json> shots, ends, hits;
    for (const json& l : lines) {
        ASSERT_FALSE(l.is_discarded()) << run.out;
        if (l["event"] == "shot") shots.push_back(l);
        if (l["event"] == "turnEnd") ends.push_back(l);
        if (l["event"] == "balloonHit") hits.push_back(l);
    }
    // Every turn is the computer's own shot, none a time-out.
    ASSERT_EQ(ends.size(), 4u) << run.out;
    ASSERT_EQ(shots.size(), 4u) << run.out;
    for (const json& s : shots) {
        EXPECT_EQ(s["golfer"], "computer");
        EXPECT_EQ(s["shot"], true);
        EXPECT_GE(s["distYrate"].get<double>(), 0.55);
    }
    for (const json& e : ends) EXPECT_EQ(e["timeOut"], false);
    ASSERT_EQ(hits.size(), 1u) << run.out;
    const int turn = hits[0]["turn"];
    ASSERT_GE(turn, 1);
    const json& end = ends[static_cast<size_t>(turn - 1)];
    EXPECT_EQ(end["turn"], turn);
    // The hit is seen in the frame of its physics step; the delayed end in the first frame 2.5 s on.
    const double delay = end["seconds"].get<double>() - hits[0]["seconds"].get<double>();
    EXPECT_GE(delay, 2.5 - 1e-4);
    EXPECT_LE(delay, 2.5 + 0.02 + 1e-4);
    EXPECT_EQ(end["pips"][static_cast<size_t>(turn - 1)], "green");
    // The other turns are misses.
    int green = 0;
    for (const auto& p : ends.back()["pips"]) green += p == "green" ? 1 : 0;
    EXPECT_EQ(green, 1);
    // The same seed plays the same game.
    EXPECT_EQ(golf::test::RunCommand(cmd).out, run.out);
}

TEST(ComputerGolferProcess, AnUnknownGolferIsABadOption) {
    const auto run = golf::test::RunCommand(std::string(GOLF_CLIENT_BIN) + " --headless --bot --golfer robot");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("--golfer"), std::string::npos) << run.err;
}

}  // namespace
