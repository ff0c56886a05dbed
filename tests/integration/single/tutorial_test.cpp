// The tutorial as a person walks it, run as the golf program's headless bot against a real
// golf-backend process: signed in as a guest, started from the home screen's tutorial button, from
// its first step to the return home, with the tutorial box granted once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Png.h"
#include "tests/integration/account/AccountProcesses.h"

namespace golf {
namespace {

using namespace golf::account::test;
using nlohmann::json;

struct TutorialRun {
    int code = -1;
    std::string err;
    std::vector<json> lines;
    std::vector<json> Events(const char* name) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.value("event", "") == name) out.push_back(l);
        return out;
    }
};

TutorialRun Walk(const Backend& b, const std::string& dataDir, const std::string& extra = "") {
    const auto r = golf::test::RunCommand(std::string(GOLF_CLIENT_BIN) +
                                          " --headless --bot --game tutorial --play EasyWarmUp --backend " + b.Address() +
                                          " --login guest --data-dir " + dataDir + extra);
    TutorialRun run;
    run.code = r.code;
    run.err = r.err;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) run.lines.push_back(json::parse(line, nullptr, false));
    return run;
}

TEST(TutorialProcess, RunsFromItsFirstStepToTheReturnHomeAndGrantsItsBoxOnce) {
    auto dir = TestDir("tutorial");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    const std::string client = (dir / "client").string();

    const TutorialRun first = Walk(b, client);
    ASSERT_EQ(first.code, 0) << first.err;
    for (const json& l : first.lines) ASSERT_FALSE(l.is_discarded());
    // Every step in order, once.
    std::vector<std::string> steps;
    for (const json& s : first.Events("tutorialStep")) steps.push_back(s["step"]);
    EXPECT_EQ(steps, (std::vector<std::string>{"Step1", "Step2", "Step3", "Step4", "Step5", "Step6", "Step7"}));
    // The bubbles of the steps, by index (step 4 has none: the caddie steps aside for the pull).
    std::vector<int> bubbles;
    for (const json& s : first.Events("tutorialBubble")) bubbles.push_back(s["index"]);
    EXPECT_EQ(bubbles, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    // The caddie (BRIAN) comes into sight with the bubbles of each step and steps out of it for
    // each practice: the camera, the first shot and the open ball list.
    std::vector<std::string> caddie;
    for (const json& c : first.Events("tutorialCaddie")) {
        EXPECT_EQ(c["avatar"], "BRIAN") << c;
        caddie.push_back(c["step"].get<std::string>() + (c["shown"].get<bool>() ? " in" : " out"));
    }
    EXPECT_EQ(caddie, (std::vector<std::string>{"Step1 in", "Step2 out", "Step3 in", "Step4 out", "Step5 in",
                                                "Step6 out", "Step7 in"}));
    // The hints of the practices.
    std::vector<std::string> hints;
    for (const json& h : first.Events("tutorialHint")) hints.push_back(h["text"]);
    auto has = [&](const std::string& text) { return std::find(hints.begin(), hints.end(), text) != hints.end(); };
    EXPECT_TRUE(has("Turn it to the other side"));
    EXPECT_TRUE(has("Pull the ball to set the power"));
    EXPECT_TRUE(has("Release it when arrow passes the middle"));
    EXPECT_TRUE(has("Select a FOCUS ball"));
    EXPECT_TRUE(has("Hit the ball"));
    // In the shot steps a shot onto a fairway moves on 1.5 s later; a miss repeats the turn with a new wind.
    bool inShotStep = false;
    json lastEnd, lastStart;
    int moves = 0;
    for (const json& l : first.lines) {
        const std::string e = l.value("event", "");
        if (e == "tutorialStep") {
            const std::string step = l["step"];
            if (inShotStep) {
                ASSERT_FALSE(lastEnd.is_null()) << step;
                const int surface = lastEnd["surface"];
                EXPECT_TRUE(surface == 12 || surface == 20) << lastEnd;
                const double wait = l["seconds"].get<double>() - lastEnd["seconds"].get<double>();
                EXPECT_NEAR(wait, 1.5, 0.025) << step;
                ++moves;
            }
            inShotStep = step == "Step4" || step == "Step6";
            lastEnd = json();
        } else if (e == "turnEnd" && inShotStep) {
            lastEnd = l;
        } else if (e == "turnStart") {
            if (inShotStep && !lastEnd.is_null()) {
                const int surface = lastEnd["surface"];
                EXPECT_FALSE(surface == 12 || surface == 20) << "a fairway shot was repeated: " << lastEnd;
                EXPECT_NE(l["wind"], lastStart["wind"]) << "a repeated turn has a new wind";
            }
            lastStart = l;
        }
    }
    EXPECT_EQ(moves, 2);
    // The box: asked once, granted with its items, and the balance on the backend shows it.
    const auto homes = first.Events("home");
    ASSERT_EQ(homes.size(), 2u);
    EXPECT_TRUE(homes[0]["tutorialBox"].get<bool>());
    const auto box = first.Events("tutorialBox");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]["result"], "ok");
    EXPECT_FALSE(box[0]["items"].empty());
    EXPECT_FALSE(homes[1]["tutorialBox"].get<bool>());
    EXPECT_EQ(homes[1]["coin"].get<int>(), homes[0]["coin"].get<int>() + 1000);
    EXPECT_EQ(homes[1]["jewelry"].get<int>(), homes[0]["jewelry"].get<int>() + 100);
    EXPECT_EQ(first.Events("done").size(), 1u);

    // The same player again: the box has been taken, the last bubble says so and nothing is asked.
    const TutorialRun again = Walk(b, client);
    ASSERT_EQ(again.code, 0) << again.err;
    const auto againHomes = again.Events("home");
    ASSERT_EQ(againHomes.size(), 2u);
    EXPECT_EQ(againHomes[0]["backendId"], homes[0]["backendId"]);
    EXPECT_EQ(againHomes[0]["coin"], homes[1]["coin"]);  // read back from the backend at sign-in
    EXPECT_EQ(again.Events("tutorialBox").size(), 0u);
    const auto lastBubble = again.Events("tutorialBubble").back();
    EXPECT_EQ(lastBubble["index"], 6);
    EXPECT_EQ(lastBubble["text"], "Now you're ready to join the match.");
    EXPECT_EQ(againHomes[1]["coin"], againHomes[0]["coin"]);
}

// Pixels of about this colour inside a rectangle of a picture (x and y from the top left).
int Pixels(const engine::Sprite& img, int x0, int y0, int x1, int y1, int r, int g, int b) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            n += std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
        }
    return n;
}

TEST(TutorialProcess, TheCaddieStandsInSightAtTheRightBesideItsFirstBubble) {
    auto dir = TestDir("tutorial-caddie");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    const std::string picture = (dir / "first-bubble.png").string();
    // Half a second into the first bubble (the second comes about a second after the first).
    const TutorialRun run = Walk(b, (dir / "client").string(), " --screenshot " + picture + " --at 3.4");
    ASSERT_EQ(run.code, 0) << run.err;
    const auto bubbles = run.Events("tutorialBubble");
    ASSERT_GE(bubbles.size(), 2u);
    ASSERT_LT(bubbles[0]["seconds"].get<double>(), 3.3);
    ASSERT_GT(bubbles[1]["seconds"].get<double>(), 3.4);
    auto img = engine::LoadPngSprite(picture, "first-bubble");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1080);
    ASSERT_EQ(img->height, 1920);
    // The caddie's green cap and face, at the right edge beside the bubble (1080 x 1920 layout).
    const int cap = Pixels(*img, 800, 1080, 1080, 1420, 30, 130, 70);
    const int face = Pixels(*img, 800, 1080, 1080, 1420, 245, 204, 166);
    EXPECT_GT(cap, 2000);
    EXPECT_GT(face, 2000);
    // Nothing of it anywhere else: not half in, not at the left.
    EXPECT_EQ(Pixels(*img, 0, 0, 800, 1920, 30, 130, 70), 0);
    // The bubble's text stands in white beside it.
    EXPECT_GT(Pixels(*img, 40, 1100, 780, 1440, 255, 255, 255), 100000);
}

}  // namespace
}  // namespace golf
