// The match screens on a real match: a client in a window under a virtual display and a headless
// one meet through golf-relay; the window's pictures of the matchmaking screen (roulette, pot)
// and of the result screen are taken, and the result both screens show agree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "tests/integration/match/MatchFixture.h"

namespace {

using golf::test::ChildProcess;
using golf::test::Events;
using golf::test::MatchProcess;
using golf::test::OfKind;
using nlohmann::json;
namespace fs = std::filesystem;

bool HaveVirtualDisplay() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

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
    ChildProcess& Headless(const std::vector<std::string>& args) {
        std::vector<std::string> argv{GOLF_CLIENT_BIN, "--headless"};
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
    auto args = Args("window", "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", "back", "150");
    args.insert(args.end(), {"--match-shots", shots});
    ChildProcess& window = Windowed(args);
    ASSERT_NE(window.WaitLine("\"created\"", 40), "") << "the window client made no room";
    // A moment of searching, for the roulette's picture.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ChildProcess& other = Headless(Args("headless", "0,0.8,0;0,0.8,0;0,0.8,0;0,0.8,0", "back", "150"));
    ASSERT_NE(window.WaitLine("\"home\"", 150), "") << "the window client did not get home";
    ASSERT_NE(other.WaitLine("\"home\"", 30), "") << "the headless client did not get home";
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
    // The pictures: the window really showed the screens (a blank frame has one colour).
    for (const char* name : {"match-search", "match-pot", "result"}) {
        const std::string file = shots + "/" + name + ".png";
        ASSERT_TRUE(fs::exists(file)) << name;
        auto img = engine::LoadPngSprite(file, name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->width, 360) << name;
        EXPECT_EQ(img->height, 640) << name;
        EXPECT_GE(Colours(*img), 8u) << name;
        if (const char* keep = std::getenv("GOLF_KEEP_SHOTS")) fs::copy_file(file, std::string(keep) + "/" + name + ".png",
                                                                             fs::copy_options::overwrite_existing);
    }
}

}  // namespace
