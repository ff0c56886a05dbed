// The golf client's headless bot, run as a process: a planned test round, its JSON lines, its exit
// codes, and a screenshot of a moment of the round.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "tests/common/ScratchDir.h"
#include "tests/integration/common/ChildProcess.h"

namespace {

// Runs the golf binary as a child process with a chosen command line and checks what it prints and
// how it exits. Standard output is read as one JSON event per line, so a test picks events by name
// and compares their fields, while the exit code tells a finished round from a stuck one or a bad
// option. The last test goes round these helpers and reads a pipe itself, because it runs the
// windowed game under a virtual display.
struct ProcessRun : golf::test::CommandRun {
    std::vector<nlohmann::json> lines;
};

ProcessRun Golf(const std::string& args) {
    ProcessRun r;
    // Assigns only the base part of r, so the code and the captured output are set while lines
    // stays empty for the loop below.
    static_cast<golf::test::CommandRun&>(r) = golf::test::RunCommand(std::string(GOLF_BIN) + " " + args);
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        // With exceptions switched off a bad line parses to a discarded value. It is kept as a
        // "not json" event in its place, so lines.back() still stands for the last line printed.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) r.lines.push_back(j);
        else r.lines.push_back(nlohmann::json{{"event", "not json"}, {"text", line}});
    }
    return r;
}

std::vector<nlohmann::json> Events(const ProcessRun& r, const char* name) {
    std::vector<nlohmann::json> out;
    // r is const, so the lookup by "event" cannot add a missing key: every line must be an object
    // that has one.
    for (auto& l : r.lines)
        if (l["event"] == name) out.push_back(l);
    return out;
}

TEST(BotProcessTest, APlannedRoundEndsWithFourTurnsTheThirdATimeOut) {
    // Semicolons separate the turns: three pulls and one timeout, hence four turnEnd events but
    // three shot events, with the timeout at index 2.
    const std::string args = "--headless --bot --scene EasyWarmUp --plan \"0,1.0,0;20,1.1,25;timeout;-10,0.9,-5\"";
    ProcessRun r = Golf(args);
    ASSERT_EQ(r.code, 0) << r.err;
    for (auto& l : r.lines) EXPECT_NE(l["event"], "not json") << l;
    auto ends = Events(r, "turnEnd");
    ASSERT_EQ(ends.size(), 4u) << r.out;
    EXPECT_EQ(ends[2]["timeOut"], true);
    EXPECT_EQ(ends[0]["timeOut"], false);
    EXPECT_EQ(Events(r, "shot").size(), 3u);
    EXPECT_EQ(Events(r, "gameEnd").size(), 1u);
    EXPECT_EQ(r.lines.back()["event"], "done");
    // logs stay on stderr
    EXPECT_EQ(r.out.find("[Audio]"), std::string::npos);
    // the same options print the same lines
    EXPECT_EQ(Golf(args).out, r.out);
    // another seed draws other winds
    EXPECT_NE(Golf(args + " --seed 9").out, r.out);
}

TEST(BotProcessTest, AGivenWindIsEveryTurnsWind) {
    ProcessRun r = Golf("--headless --bot --plan \"0,1.0,0;timeout\" --wind 1,12,-1 --seconds 200");
    ASSERT_EQ(r.code, 0) << r.err;
    for (auto& s : Events(r, "turnStart")) EXPECT_EQ(s["wind"], (nlohmann::json::array({1.0, 12.0, -1.0})));
}

TEST(BotProcessTest, AWeakPullIsReportedAsNoShotAndTheTurnTimesOut) {
    ProcessRun r = Golf("--headless --bot --plan \"0,0.5,0;timeout;timeout;timeout\"");
    ASSERT_EQ(r.code, 0) << r.err;
    auto shots = Events(r, "shot");
    // A pull that is too weak still prints a shot event, with its "shot" field false, so counting
    // these events does not count balls hit. The three timeouts print none.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["shot"], false);
    EXPECT_EQ(shots[0]["reason"], "the pull was below the shot rate");
    auto ends = Events(r, "turnEnd");
    ASSERT_EQ(ends.size(), 4u);
    for (auto& e : ends) EXPECT_EQ(e["timeOut"], true);
    EXPECT_EQ(ends[3]["pips"], (nlohmann::json::array({"red", "red", "red", "red"})));
}

TEST(BotProcessTest, ASwipeBeforeThePullTurnsTheShot) {
    // The wind is fixed at zero in both runs, which leaves the swipe as the only difference
    // between them.
    const std::string base = "--headless --bot --plan \"0,1.0,0;timeout;timeout;timeout\" --wind 0,0,0";
    ProcessRun straight = Golf(base);
    ProcessRun turned = Golf(base + " --swipe 300");
    ASSERT_EQ(straight.code, 0) << straight.err;
    ASSERT_EQ(turned.code, 0) << turned.err;
    auto a = Events(straight, "turnEnd"), b = Events(turned, "turnEnd");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a[0]["surface"], 12);  // straight down the fairway
    EXPECT_NE(b[0]["surface"], a[0]["surface"]);
}

TEST(BotProcessTest, ATooShortLimitReportsWhereItGotStuck) {
    ProcessRun r = Golf("--headless --bot --plan timeout --seconds 30");
    EXPECT_EQ(r.code, 1);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back()["event"], "stuck");
    EXPECT_EQ(r.lines.back()["where"], "waiting for the turn's end");
}

TEST(BotProcessTest, BadOptionsGetTheUsageAndExitCodeTwo) {
    // The first plan has the form of a valid one, but its second number is 1.5 where 1.1 is
    // accepted elsewhere, so ranges are checked as well as syntax.
    for (const char* args : {"--headless --bot --plan \"0,1.5,0\"", "--headless --bot --plan \"fast\"",
                             "--headless --bot --wind 2,5,0", "--headless --bot --scene Nowhere",
                             "--headless --bot --swipe nan"}) {
        ProcessRun r = Golf(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

TEST(BotProcessTest, AScreenshotMidPullShowsTheController) {
    const golf::test::ScratchDir scratch("golf-bot-pull");
    const std::string file = (scratch / "pull.png").string();
    ProcessRun r = Golf("--headless --bot --plan \"0,1.0,0\" --seconds 20 --size 450x800 --screenshot " + file + " --at 0.7");
    EXPECT_EQ(r.code, 1) << r.out << r.err;  // one planned turn of four within 20 s: stuck, but the picture is taken
    auto img = engine::LoadPngSprite(file, "pull");
    ASSERT_TRUE(img) << r.err;
    const int w = img->width;
    EXPECT_EQ(img->width, 450);
    EXPECT_EQ(img->height, 800);
    const auto& rgba = img->rgba;
    // The pulled ball is drawn below the ball image: a near-white disc where the grass would be.
    size_t white = 0;
    for (int y = 500; y < 600; ++y)
        for (int x = 200; x < 250; ++x) {
            // Four bytes a pixel, row by row: at width 450, x 200 and y 500 start at byte (500 *
            // 450 + 200) * 4 = 900800.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++white;
        }
    // The window scanned is 50 by 100, or 5000 pixels, so more than 4% of it must be near-white.
    EXPECT_GT(white, 200u) << r.out;
}

TEST(BotProcessTest, InTheWindowADragOnTheBallFiresAShotAndTheTurnEnds) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run not installed";
    // Without --headless the game needs a display, which xvfb-run supplies; the dummy driver
    // removes the need for a sound device, and timeout ends a run that hangs after 60 seconds.
    const std::string cmd = "timeout 60 xvfb-run -a sh -c \"SDL_AUDIODRIVER=dummy " + std::string(GOLF_BIN) +
                            " --bot --plan 0,1.0,0 --seconds 10 --size 270x480\" 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        pclose(p);
    }
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    bool shot = false, ended = false;
    for (auto& l : lines) {
        // Lines that are not JSON are passed over here, not counted as failures as in the first
        // test.
        if (l.is_discarded()) continue;
        if (l["event"] == "shot" && l["shot"] == true) shot = true;
        // Order matters: a turn that ends before any shot was fired does not count.
        if (l["event"] == "turnEnd" && shot) ended = true;
    }
    EXPECT_TRUE(shot) << out;
    EXPECT_TRUE(ended) << out;
}

}  // namespace
