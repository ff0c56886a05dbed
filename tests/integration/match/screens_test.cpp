// The match screens on a real match: a client in a window under a virtual display and a headless
// one meet through golf-relay; the window's pictures of the matchmaking screen (roulette, pot),
// the HUD and the result screen are taken, and the result both screens show agree. The headless
// player signs in with the social network, whose pictures this test serves: the window downloads
// the opponent's picture once and shows it on all three screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "tests/common/PictureServer.h"
#include "tests/integration/match/MatchFixture.h"

namespace {

using golf::test::ChildProcess;
using golf::test::Events;
using golf::test::MatchProcess;
using golf::test::OfKind;
using nlohmann::json;
namespace fs = std::filesystem;

bool HaveVirtualDisplay() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The opponent's picture as served: magenta.
constexpr uint32_t kServedPicture = 0xffff00ffu;
// Pixels of that colour inside a rectangle of the screen's picture.
int Served(const engine::Sprite& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            n += p[0] > 235 && p[1] < 25 && p[2] > 235;
        }
    return n;
}

// The lines of a log file that contain `tag`.
std::string LogLines(const std::string& file, const std::string& tag) {
    std::ifstream in(file);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find(tag) != std::string::npos) out += "\n  " + line.substr(0, 240);
    return out;
}

// Distinct colours in a sparse sample of the picture: a drawn screen has many, a blank one one.
size_t Colours(const engine::Sprite& img) {
    std::set<uint32_t> c;
    for (size_t i = 0; i + 3 < img.rgba.size() && c.size() < 64; i += 4 * 37)
        c.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
    return c.size();
}

class MatchScreens : public MatchProcess {
protected:
    std::vector<std::string> Args(const std::string& name, const std::string& plan, const std::string& end,
                                  const std::string& seconds) {
        fs::create_directories(root + "/" + name);
        return {"--bot", "--match", "quick", "--relay", "127.0.0.1:" + std::to_string(relayPort), "--backend",
                "127.0.0.1:" + std::to_string(backendPort), "--data-dir", root + "/" + name, "--events",
                "--match-plan", plan, "--seconds", seconds, "--bot-end", end};
    }
    // `password`: signs in with the social network (its password only in the environment).
    ChildProcess& Headless(const std::vector<std::string>& args, const std::string& password = "") {
        std::vector<std::string> argv{GOLF_CLIENT_BIN, "--headless"};
        if (!password.empty()) argv.insert(argv.begin(), {"/usr/bin/env", "GOLF_SIGNIN_PASSWORD=" + password});
        argv.insert(argv.end(), args.begin(), args.end());
        clients.push_back(std::make_unique<ChildProcess>(argv));
        return *clients.back();
    }
    // The client in a window of a virtual display (built only from this test's own paths).
    ChildProcess& Windowed(const std::vector<std::string>& args) {
        std::string cmd = "SDL_AUDIODRIVER=dummy exec xvfb-run -a '" + std::string(GOLF_CLIENT_BIN) + "' --size 360x640";
        for (const auto& a : args) cmd += " '" + a + "'";
        cmd += " 2>'" + root + "/window.log'";
        clients.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", cmd}));
        return *clients.back();
    }
};

TEST_F(MatchScreens, AWindowShowsTheRouletteThePotAndTheResult) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "xvfb-run not installed";
    const std::string shots = root + "/shots";
    fs::create_directories(shots);
    auto args = Args("window", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", "back", "240");
    args.insert(args.end(), {"--match-shots", shots, "--log"});
    ChildProcess& window = Windowed(args);
    ASSERT_NE(window.WaitLine("\"created\"", 40), "") << "the window client made no room";
    // A moment of searching, for the roulette's picture.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    golf::test::PictureServer pictures;
    pictures.Picture(R"(/v3\.2/[^/]+/picture)", 64, 64, kServedPicture);
    // The headless player asks for a rematch, so it stays on its result screen until the window's
    // player goes back: the window's result screen, however late it shows, still offers the rematch.
    auto headless = Args("headless", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0", "rematch", "240");
    headless.insert(headless.end(), {"--login", "social", "--social-user", "pat", "--social-graph", pictures.Url("/v3.2/")});
    ChildProcess& other = Headless(headless, "pw-pat");
    ASSERT_NE(window.WaitLine("\"home\"", 240), "") << "the window client did not get home";
    ASSERT_NE(other.WaitLine("\"home\"", 60), "") << "the headless client did not get home";
    auto a = Events(window), b = Events(other);

    // Both result screens show the same game from their two sides, and the backend's pot.
    auto ra = OfKind(a, "result"), rb = OfKind(b, "result");
    ASSERT_EQ(ra.size(), 1u);
    ASSERT_EQ(rb.size(), 1u);
    EXPECT_FALSE(ra[0]["draw"].get<bool>());
    EXPECT_EQ(ra[0]["winner"], "own") << "the longer plan wins";
    EXPECT_EQ(rb[0]["winner"], "other");
    auto paired = OfKind(a, "paired");
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(ra[0]["pot"], rb[0]["pot"]);
    EXPECT_EQ(ra[0]["pot"].get<int>(), 2 * paired[0]["fee"].get<int>());
    EXPECT_TRUE(ra[0]["rematchShown"].get<bool>());
    // Each turn's banner names the player whose turn it is, on the host's screen too.
    {
        auto own = OfKind(b, "paired"), turns = OfKind(a, "turnStart");
        ASSERT_EQ(own.size(), 1u);
        std::vector<std::string> expected, shown;
        for (const auto& t : turns)
            expected.push_back((t.contains("mine") ? paired[0]["name"] : own[0]["name"]).get<std::string>() + "'s turn");
        std::ifstream log(root + "/window.log");
        const std::string tag = "[MultiplayMode] turn banner: ";
        for (std::string line; std::getline(log, line);)
            if (auto at = line.find(tag); at != std::string::npos) shown.push_back(line.substr(at + tag.size()));
        EXPECT_EQ(shown, expected);
    }
    // The window downloaded the opponent's picture once, for all the screens that show it (the
    // other one may download its own, for its leaderboard bar).
    const std::string downloads = LogLines(root + "/window.log", "[PortraitDownloads] downloading");
    EXPECT_EQ(std::count(downloads.begin(), downloads.end(), '\n'), 1) << downloads << pictures.Report();
    EXPECT_GE(pictures.Requests(), 1);
    // The pictures: the window really showed the screens (a blank frame has one colour).
    for (const char* name : {"match-search", "match-pot", "turn-own", "turn-other", "result"}) {
        const std::string file = shots + "/" + name + ".png";
        ASSERT_TRUE(fs::exists(file)) << name;
        auto img = engine::LoadPngSprite(file, name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->width, 360) << name;
        EXPECT_EQ(img->height, 640) << name;
        EXPECT_GE(Colours(*img), 8u) << name;
        // The opponent's picture: not while searching; in the roulette's window (right half, upper
        // third), on the HUD's opponent panel (right half, top) and on the result screen.
        const std::string n = name;
        const int right = Served(*img, 180, 0, 360, 640), left = Served(*img, 0, 0, 180, 640);
        if (n == "match-search") { EXPECT_EQ(right + left, 0) << name; }
        if (n == "match-pot") { EXPECT_GT(Served(*img, 200, 150, 340, 310), 2000) << name; }
        if (n.rfind("turn-", 0) == 0) { EXPECT_GT(Served(*img, 180, 0, 360, 120), 300) << name; }
        if (n == "result") { EXPECT_GT(right, 1000) << name; }
        if (n != "match-search") { EXPECT_EQ(left, 0) << "the own side keeps the own picture: " << name; }
        if (const char* keep = std::getenv("GOLF_KEEP_SHOTS")) fs::copy_file(file, std::string(keep) + "/" + name + ".png",
                                                                             fs::copy_options::overwrite_existing);
    }
}

// Pixels of the timer's red (its last seconds) inside a rectangle of a picture.
int Red(const engine::Sprite& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            n += p[0] > 200 && p[1] < 40 && p[2] < 40;
        }
    return n;
}

// A lone client plays the computer and lets its first turn run out: as its last seconds start the
// HUD shows the timer ring red round the own picture (the left panel) and none on the other panel.
TEST_F(MatchScreens, ATurnRunningOutShowsTheTimerRingRedRoundTheOwnPicture) {
    const std::string shots = root + "/shots";
    fs::create_directories(shots);
    ChildProcess& lone = Client("lone", "map:Rookie", "timeout;0,1.0,0;0,1.0,0;0,1.0,0", {"--match-shots", shots}, 170);
    ASSERT_NE(lone.WaitLine("\"home\"", 170), "") << "the client did not get home" << Tail(lone);
    bool timedOut = false;
    for (const auto& e : OfKind(Events(lone), "turnEnd")) timedOut = timedOut || e.value("timeOut", false);
    EXPECT_TRUE(timedOut) << "the own first turn ran out";
    const std::string file = shots + "/timer-own.png";
    ASSERT_TRUE(fs::exists(file));
    auto img = engine::LoadPngSprite(file, "timer-own");
    ASSERT_NE(img, nullptr);
    // The HUD's layout units are the picture's pixels at 1080 across.
    const float k = static_cast<float>(img->width) / 1080.0f;
    auto at = [k](float v) { return static_cast<int>(v * k); };
    // Round the own picture (its frame 120 across at 98,100 from the top left), a band 13 units
    // thick, two thirds of it filled by then (5 s of a 15 s turn left).
    EXPECT_GT(Red(*img, at(20), at(20), at(180), at(180)), static_cast<int>(2500 * k * k));
    EXPECT_LT(Red(*img, at(560), at(20), at(720), at(180)), static_cast<int>(50 * k * k)) << "no ring on the other panel";
    if (const char* keep = std::getenv("GOLF_KEEP_SHOTS"))
        fs::copy_file(file, std::string(keep) + "/timer-own.png", fs::copy_options::overwrite_existing);
}

}  // namespace
