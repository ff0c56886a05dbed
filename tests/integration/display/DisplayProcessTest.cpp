// Runs the real `golf` program: a headless screenshot, and the window path under a virtual display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Png.h"

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    int status = -1;
    std::string output;
};

// Runs a shell command line (built only from this test's own paths) and collects its output.
ProcessRun Shell(const std::string& cmd) {
    ProcessRun r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("golf_display_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Golf() const { return std::string("'") + GOLF_BIN + "' --data-dir '" + (dir / "data").string() + "'"; }
    // Until the first screens exist the program has no start scene; then these tests have nothing to show.
    void SkipWithoutScenes(const ProcessRun& r) {
        if (r.output.find("no scene named") != std::string::npos) GTEST_SKIP() << "no start scene built yet";
    }
    fs::path dir;
};

TEST_F(DisplayTest, HeadlessScreenshotOfTheLogoScreenHasTheAskedSizeAndContent) {
    struct Case {
        std::string size;
        int w, h;
    } cases[] = {{"", 1080, 1920}, {"--size 360x640", 360, 640}};
    for (const auto& c : cases) {
        fs::path png = dir / ("shot" + std::to_string(c.w) + ".png");
        ProcessRun r = Shell("timeout 60 " + Golf() + " --headless " + c.size + " --screenshot '" + png.string() +
                      "' --at 2.5");
        SkipWithoutScenes(r);
        ASSERT_EQ(r.status, 0) << r.output;
        auto img = engine::LoadPngSprite(png.string(), "shot");
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, c.w);
        EXPECT_EQ(img->height, c.h);
        // Not blank: a drawn screen has many colours, a cleared one has one.
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < img->rgba.size() && colours.size() < 16; i += 4 * 97)
            colours.insert(img->rgba[i] | img->rgba[i + 1] << 8 | img->rgba[i + 2] << 16);
        EXPECT_GE(colours.size(), 3u) << c.size;
    }
}

TEST_F(DisplayTest, ScreenshotOfACourseShowsSkyAboveTheCourseSurfaces) {
    fs::path png = dir / "course.png";
    ProcessRun r = Shell("timeout 60 " + Golf() + " --headless --size 180x320 --scene EasyWarmUp --screenshot '" +
                         png.string() + "' --at 0.5");
    if (r.output.find("no scene named EasyWarmUp") != std::string::npos) GTEST_SKIP() << "no course scene built";
    ASSERT_EQ(r.status, 0) << r.output;
    auto img = engine::LoadPngSprite(png.string(), "course");
    ASSERT_NE(img, nullptr);
    auto px = [&](int x, int y) { return &img->rgba[(static_cast<size_t>(y) * img->width + x) * 4]; };
    const uint8_t* top = px(90, 5);
    const uint8_t* bottom = px(90, 315);
    EXPECT_GT(top[2], top[1]);        // blue sky
    EXPECT_GT(bottom[1], bottom[2]);  // green ground in front of the tee
    EXPECT_GT(bottom[1], bottom[0]);
}

TEST_F(DisplayTest, ScreenshotToAnUnwritablePlaceFails) {
    ProcessRun r = Shell("timeout 60 " + Golf() + " --headless --size 90x160 --screenshot '" +
                  (dir / "no" / "such" / "x.png").string() + "'");
    SkipWithoutScenes(r);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
}

TEST_F(DisplayTest, WindowStartsAndQuitsCleanlyUnderAVirtualDisplay) {
    if (Shell("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run not installed";
    // The window runs for two seconds, then gets the quit signal a desktop sends on close.
    std::string script = "SDL_AUDIODRIVER=dummy " + Golf() + " --size 270x480 --log & pid=\\$!; sleep 2; kill -TERM \\$pid; wait \\$pid";
    ProcessRun r = Shell("timeout 60 xvfb-run -a sh -c \"" + script + "\"");
    SkipWithoutScenes(r);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[Display] window 270x480 open"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[Display] window closed"), std::string::npos) << r.output;
}

// The clips of the "[Audio] play CLIP on ..." lines of a run's log, in order.
std::vector<std::string> PlayedClips(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    const std::string tag = "[Audio] play ";
    while (std::getline(in, line)) {
        auto at = line.find(tag);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + tag.size());
        out.push_back(rest.substr(0, rest.find(' ')));
    }
    return out;
}

// Whether `wanted` appear in `heard` in that order (other clips may come between).
bool InOrder(const std::vector<std::string>& heard, const std::vector<std::string>& wanted) {
    size_t i = 0;
    for (const auto& h : heard)
        if (i < wanted.size() && h == wanted[i]) ++i;
    return i == wanted.size();
}

std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const std::vector<std::string> kStraightShotSounds = {"SwingNice", "BallFairwayLand", "PerfectScream"};
const char* kStraightShot = " --shot 0,1.2,0 --seed 3 --size 180x320";

TEST_F(DisplayTest, HeadlessShotRecordsEveryPlayRequestAndKeepsStdoutToItsJsonLine) {
    const fs::path err = dir / "err.txt";
    ProcessRun r = Shell("(timeout 60 " + Golf() + " --headless" + kStraightShot + " 2>'" + err.string() + "')");
    ASSERT_EQ(r.status, 0) << r.output << ReadFile(err);
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    EXPECT_EQ(r.output.find("[Audio]"), std::string::npos);
    const auto heard = PlayedClips(ReadFile(err));
    EXPECT_TRUE(InOrder(heard, kStraightShotSounds)) << ReadFile(err);
    EXPECT_EQ(heard.front(), "SwingNice");
    EXPECT_EQ(ReadFile(err).find("no clip"), std::string::npos) << ReadFile(err);
}

TEST_F(DisplayTest, EveryModeStartsWithTheSameContent) {
    struct Case {
        const char* mode;
        std::string args;
        bool needsDisplay;
    } cases[] = {
        {"headless", " --headless --seconds 0.1", false},
        {"screenshot", " --headless --size 90x160 --screenshot '" + (dir / "s.png").string() + "'", false},
        {"window", " --size 90x160", true},
    };
    const bool display = Shell("command -v xvfb-run").status == 0;
    for (const auto& c : cases) {
        if (c.needsDisplay && !display) continue;
        std::string cmd = Golf() + " --scene EasyWarmUp" + c.args;
        if (c.needsDisplay)
            cmd = "xvfb-run -a sh -c \"SDL_AUDIODRIVER=dummy " + cmd + " & pid=\\$!; sleep 2; kill -TERM \\$pid; wait \\$pid\"";
        ProcessRun r = Shell("timeout 60 " + cmd);
        if (r.output.find("no scene named EasyWarmUp") != std::string::npos) GTEST_SKIP() << "no course scene built";
        EXPECT_EQ(r.status, 0) << c.mode << r.output;
        EXPECT_EQ(r.output.find("no clip"), std::string::npos) << c.mode << r.output;
        EXPECT_EQ(r.output.find("sound manager added"), std::string::npos) << c.mode << ": the course brings its own";
        // The window alone has a device that sounds; the others record.
        EXPECT_EQ(r.output.find("[Audio] device open") != std::string::npos, c.needsDisplay) << c.mode << r.output;
    }
    ProcessRun intro = Shell("timeout 60 " + Golf() + " --headless --seconds 0.1 --scene Intro");
    SkipWithoutScenes(intro);
    EXPECT_NE(intro.output.find("sound manager added to the scene Intro"), std::string::npos) << intro.output;
}

// Peak of |sample| over [from, to) seconds of mono float samples at 22050 a second.
float PeakBetween(const std::vector<float>& s, double from, double to) {
    float p = 0;
    for (size_t i = static_cast<size_t>(from * 22050); i < s.size() && i < static_cast<size_t>(to * 22050); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST_F(DisplayTest, WindowShotPlaysItsSoundsOnTheDeviceWithTheHeadlessResult) {
    if (Shell("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run not installed";
    const fs::path raw = dir / "audio.raw", err = dir / "err.txt";
    // SDL's disk driver stands in for a sound card: what the device plays lands in a file.
    const std::string script = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "' " + Golf() +
                               kStraightShot + " 2>'" + err.string() + "'";
    ProcessRun window = Shell("timeout 90 xvfb-run -a sh -c \"" + script + "\"");
    ASSERT_EQ(window.status, 0) << window.output << ReadFile(err);
    const std::string log = ReadFile(err);
    EXPECT_NE(log.find("[Display] window 180x320 open"), std::string::npos) << log;
    ASSERT_NE(log.find("[Audio] device open, driver disk"), std::string::npos) << log;
    EXPECT_TRUE(InOrder(PlayedClips(log), kStraightShotSounds)) << log;

    // The same shot as without a window: only the renderer and the clock differ.
    ProcessRun headless = Shell("(timeout 60 " + Golf() + " --headless" + kStraightShot + " 2>/dev/null)");
    ASSERT_EQ(headless.status, 0);
    EXPECT_EQ(window.output, headless.output);

    // Mono floats at 22050 a second: the swing at the start, a quiet flight, then the landing and
    // the crowd some seconds later.
    const std::string bytes = ReadFile(raw);
    std::vector<float> s(bytes.size() / sizeof(float));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    const double seconds = static_cast<double>(s.size()) / 22050;
    ASSERT_GT(seconds, 5.0) << "the device played less than the shot lasted";
    EXPECT_GT(PeakBetween(s, 0, 1.0), 0.2f) << "no swing";
    double quietFrom = 1.0;  // the flight is silent for a few seconds
    EXPECT_LT(PeakBetween(s, quietFrom, quietFrom + 2.5), 0.01f);
    double landing = 0;
    for (double t = quietFrom; t + 0.1 < seconds && landing == 0; t += 0.1)
        if (PeakBetween(s, t, t + 0.1) > 0.2f) landing = t;
    ASSERT_GT(landing, 3.5) << "no landing sound after the flight";
    EXPECT_GT(PeakBetween(s, landing + 1.0, landing + 2.0), 0.05f) << "the crowd does not go on after the landing";
}

}  // namespace
