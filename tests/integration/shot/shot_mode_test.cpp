// The golf client's shot mode, run as a process: one JSON line per shot, usage errors exit 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/integration/common/ChildProcess.h"

namespace {

using ProcessRun = golf::test::CommandRun;

// The arguments are joined to the binary path as plain text, so spaces in args separate the
// options.
ProcessRun Golf(const std::string& args) { return golf::test::RunCommand(std::string(GOLF_BIN) + " " + args); }

TEST(ShotModeTest, AStraightFullShotPrintsOneJsonLine) {
    ProcessRun r = Golf("--headless --course EasyWarmUp --shot 0,1.2,0 --seed 3");
    ASSERT_EQ(r.code, 0) << r.err;
    // The first newline must also be the last character: "{}\n" has size 3 and its newline at
    // index 2, while a second line would put the first newline earlier and fail.
    ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["flightType"], "Strait");
    EXPECT_EQ(j["perfect"], true);
    EXPECT_EQ(j["curvePower"], 0.0);
    EXPECT_EQ(j["surface"], "Fairway");
    EXPECT_EQ(j["outOfBounds"], false);
    ASSERT_EQ(j["launchVelocity"].size(), 3u);
    ASSERT_EQ(j["landingPoint"].size(), 3u);
    ASSERT_EQ(j["restPoint"].size(), 3u);
    const double restZ = j["restPoint"][2];
    EXPECT_GT(restZ, 600);
    // With no sideways aim or curve, nearly all the distance must come from z, so the two may
    // differ by at most 1.0.
    EXPECT_NEAR(j["distance"].get<double>(), restZ, 1.0);
    EXPECT_GT(j["timeToRest"].get<double>(), 3.0);
}

TEST(ShotModeTest, WindAndSeedAreUsedAndRunsRepeat) {
    const std::string args = "--headless --shot 0.5,1.0,12 --wind 1,3,-1 --seed 9";
    // Two separate processes get identical arguments and their whole output is compared, so any
    // value that varies per run, such as a timestamp, would break this test.
    ProcessRun a = Golf(args), b = Golf(args);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    auto j = nlohmann::json::parse(a.out);
    EXPECT_EQ(j["flightType"], "Fade");
    // Same shot and seed with only --wind left out, so a different rest point shows that the wind
    // took effect.
    ProcessRun calm = Golf("--headless --shot 0.5,1.0,12 --seed 9");
    EXPECT_NE(nlohmann::json::parse(calm.out)["restPoint"], j["restPoint"]);
}

TEST(ShotModeTest, BadValuesGetTheUsageAndExitCodeTwo) {
    // The cases cover out-of-range numbers, missing or trailing fields, non-numbers, and a known
    // course given as a path instead of a bare name.
    for (const char* args : {"--headless --shot 0,1.3,0", "--headless --shot 0,0.4,0", "--headless --shot 0,1,46",
                             "--headless --shot 0,1", "--headless --shot a,b,c", "--headless --shot 0,1,0,",
                             "--headless --shot 0,1,nan", "--headless --shot 0,1,0 --wind 2,1,0",
                             "--headless --shot 0,1,0 --wind 1,-1,0", "--headless --shot 0,1,0 --wind x",
                             "--headless --shot 0,1,0 --course NoSuchCourse",
                             "--headless --shot 0,1,0 --course ../courses/EasyWarmUp", "--headless --shot 0,1,0 --seed -1"}) {
        ProcessRun r = Golf(args);
        EXPECT_EQ(r.code, 2) << args;
        // Rejected input must leave stdout empty, with the usage text on stderr only.
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_NE(r.err.find("usage: golf"), std::string::npos) << args;
    }
}

}  // namespace
