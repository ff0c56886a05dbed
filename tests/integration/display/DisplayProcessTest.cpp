// Runs the real `golf` program: a headless screenshot, and the window path under a virtual display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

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
    std::string script = "SDL_AUDIODRIVER=dummy " + Golf() + " --size 270x480 & pid=\\$!; sleep 2; kill -TERM \\$pid; wait \\$pid";
    ProcessRun r = Shell("timeout 60 xvfb-run -a sh -c \"" + script + "\"");
    SkipWithoutScenes(r);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[Display] window 270x480 open"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[Display] window closed"), std::string::npos) << r.output;
}

}  // namespace
