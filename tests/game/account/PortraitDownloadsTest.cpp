// Other players' pictures from their addresses: what is refused without a request, what gives no
// picture (the caller keeps its default), and one download per address.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/platform/Http.h"
#include "game/account/PortraitDownloads.h"
#include "tests/common/PictureServer.h"

namespace {

using golf::PortraitDownloads;
using Picture = std::shared_ptr<engine::Sprite>;

// Each test gets its own engine, picture server and empty PortraitDownloads, so download counts
// start at zero and no picture is carried over from another test.
class PortraitDownloadsTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so HTTP is shut down while the
    // downloads, the server and the engine still exist.
    ~PortraitDownloadsTest() override { engine::Http::Shutdown(); }
    // Fetches `address` and steps the engine until the answer came; `calls` counts the answers.
    Picture Fetch(const std::string& address, int* calls = nullptr) {
        Picture got;
        bool done = false;
        downloads.Fetch(address, [&](Picture p) {
            got = std::move(p);
            done = true;
            if (calls) ++*calls;
        });
        // When the address is refused or its picture is already kept, `done` is set inside Fetch,
        // and Pump returns without a single step.
        Pump([&] { return done; });
        EXPECT_TRUE(done) << address;
        return got;
    }
    void Pump(const std::function<bool()>& until) {
        // The limit is real time, so a lost answer fails the check after ten seconds instead of
        // hanging the run. The short sleep gives the transfer real time to proceed, since a step
        // only advances game time.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!until() && std::chrono::steady_clock::now() < end) {
            engine.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    engine::Engine engine;
    golf::test::PictureServer server;
    PortraitDownloads downloads;
};

TEST_F(PortraitDownloadsTest, AnAddressThatIsNoHttpAddressIsRefusedWithoutARequest) {
    const std::string cases[] = {
        "",
        "ftp://127.0.0.1/p.png",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "sprite:Account/Portrait1",
        "http://",
        "http://127.0.0.1:" + std::to_string(server.Port()) + "/p.png\r\nHost: elsewhere",
        "http://user@127.0.0.1/p.png",
        "http://127.0.0.1/" + std::string(PortraitDownloads::kMaxAddressBytes, 'a'),
    };
    for (const auto& address : cases) {
        EXPECT_FALSE(PortraitDownloads::Accepts(address)) << address.substr(0, 60);
        bool answered = false;
        // Starting from a real sprite shows that the callback delivered null, which an empty
        // pointer left untouched could not.
        Picture got = engine::Sprite::Solid("x", 64, 64, engine::Color::white());
        downloads.Fetch(address, [&](Picture p) {
            answered = true;
            got = std::move(p);
        });
        // No engine step lies between Fetch and this check, so a refusal has to call back before
        // Fetch returns.
        EXPECT_TRUE(answered) << "answered at once: " << address.substr(0, 60);
        EXPECT_EQ(got, nullptr) << address.substr(0, 60);
    }
    EXPECT_EQ(downloads.DownloadsStarted(), 0);
    EXPECT_TRUE(PortraitDownloads::Accepts(server.Url("/p.png")));
    EXPECT_TRUE(PortraitDownloads::Accepts("https://pictures.example/u/12?size=64"));
}

TEST_F(PortraitDownloadsTest, AFailedOrUnusableDownloadGivesNoPictureAndIsAskedForAgainLater) {
    // Each of these two has one side under 64, so width and height must both be checked; 64 by 64
    // is accepted in the next test.
    server.Picture("/small.png", 48, 64);
    server.Picture("/narrow.png", 64, 63);
    server.Bytes("/text.png", "not a picture at all", "image/png");
    downloads.maxBytes = 4096;
    // The 8192 zero bytes after the image put the body over the 4096 limit however small the PNG
    // itself compresses.
    server.Bytes("/huge.png", server.Png(300, 300, 0xff0000ffu) + std::string(8192, '\0'), "image/png");
    const char* cases[] = {"/missing.png", "/small.png", "/narrow.png", "/text.png", "/huge.png"};
    for (const char* path : cases) {
        // Two fetches of the same failing path must start two downloads, so the count goes from 0
        // to 2 for the first path and reaches 10 after the fifth.
        const int before = downloads.DownloadsStarted();
        EXPECT_EQ(Fetch(server.Url(path)), nullptr) << path;
        EXPECT_EQ(downloads.Cached(server.Url(path)), nullptr) << path;
        EXPECT_EQ(Fetch(server.Url(path)), nullptr) << path;
        EXPECT_EQ(downloads.DownloadsStarted(), before + 2) << "nothing kept, so asked again: " << path;
    }
    // Nothing answers there at all.
    EXPECT_EQ(Fetch("http://127.0.0.1:9/p.png"), nullptr);
}

TEST_F(PortraitDownloadsTest, AnAddressIsDownloadedOnceForEveryoneWhoAsks) {
    server.Picture("/a.png", 128, 128, 0xffff00ffu);
    server.Picture("/b.png", 64, 64);
    const std::string a = server.Url("/a.png");
    // Two ask while the download runs: one request answers both.
    Picture first, second;
    int answers = 0;
    downloads.Fetch(a, [&](Picture p) { first = std::move(p), ++answers; });
    downloads.Fetch(a, [&](Picture p) { second = std::move(p), ++answers; });
    EXPECT_EQ(answers, 0) << "not before the download ends";
    Pump([&] { return answers == 2; });
    ASSERT_EQ(answers, 2);
    ASSERT_NE(first, nullptr);
    // This compares pointers: both callers share one sprite, not two equal copies.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->width, 128);
    EXPECT_EQ(first->rgba[0], 0xff) << "the served colour";
    // Green is the 00 in bits 8 to 15 of 0xffff00ff, so swapped channels would show up here.
    EXPECT_EQ(first->rgba[1], 0x00);
    // Asked later: the kept picture, at once, without a request.
    bool atOnce = false;
    downloads.Fetch(a, [&](Picture p) { atOnce = p == first; });
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(downloads.Cached(a), first);
    // Another address is its own download.
    ASSERT_NE(Fetch(server.Url("/b.png")), nullptr);
    // Four fetches, three of them for the first address, come down to two downloads; the server's
    // own counts below confirm it.
    EXPECT_EQ(downloads.DownloadsStarted(), 2);
    EXPECT_EQ(server.Requests("/a.png"), 1);
    EXPECT_EQ(server.Requests("/b.png"), 1);
}

TEST_F(PortraitDownloadsTest, AnAnswerAfterTheOwnerIsGoneCallsNobody) {
    server.Picture("/late.png", 64, 64);
    int calls = 0;
    {
        // The inner block destroys this object right after Fetch, while its request may still be
        // running; `calls` lives outside the block, so a late callback could still be counted.
        PortraitDownloads gone;
        gone.Fetch(server.Url("/late.png"), [&](Picture) { ++calls; });
    }
    Pump([&] { return engine::Http::InFlight() == 0; });
    // Once no request is in flight, a few more steps give an answer that is still queued the
    // chance to be delivered before the count is checked.
    for (int i = 0; i < 5; ++i) engine.Step(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
}

}  // namespace
