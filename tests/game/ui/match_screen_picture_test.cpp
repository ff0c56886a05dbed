// The opponent's picture on the match screens, with the main scene's player store: which picture
// an address gives now and after its download, and the HUD panels each seat's picture goes to.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/scenes/OpponentPicture.h"
#include "engine/platform/Http.h"
#include "game/ui/GameHUD.h"
#include "tests/common/PictureServer.h"
#include "tests/game/shop/MainSceneFixture.h"

namespace {

using golf::content::FetchOpponentPicture;
using golf::content::OpponentPicture;
using Picture = std::shared_ptr<engine::Sprite>;

class OpponentPictureTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-opponent-picture");
        if (HasFatalFailure()) return;
        ASSERT_GE(store->defualtProfilePictures.size(), 2u);
        standIn = store->defualtProfilePictures[1];
    }
    void TearDown() override {
        engine::Http::Shutdown();
        MainSceneFixture::TearDown();
    }
    // Asks for the address's picture and steps until it came or the downloads ended.
    Picture Arrived(const std::string& address) {
        Picture got;
        FetchOpponentPicture(address, [&](Picture p) { got = std::move(p); });
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!got && std::chrono::steady_clock::now() < end) {
            engine.Step(1.0f / 60.0f);
            if (engine::Http::InFlight() == 0 && store->portraits.Cached(address) == nullptr) {
                for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);  // the last answer's callback
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }
    golf::test::PictureServer server;
    Picture standIn;
};

TEST_F(OpponentPictureTest, AnAddressGivesTheStandInUntilItsUsablePictureIsHere) {
    server.Picture("/pat.png", 64, 64, 0xffff00ffu);
    server.Picture("/tiny.png", 32, 32);
    const auto& defaults = store->defualtProfilePictures;
    struct Case {
        std::string address;
        Picture now;           // before any download
        bool downloads;        // a request goes out
        bool arrives;          // a picture of its own comes
    } cases[] = {
        {"", standIn, false, false},
        {"sprite:" + defaults[1]->name, defaults[1], false, false},  // the computer's
        {"sprite:" + defaults[0]->name, defaults[0], false, false},
        {"sprite:Shop/Medal/Gold", standIn, false, false},  // only a default picture may be named
        {"ftp://127.0.0.1/pat.png", standIn, false, false},
        {"file:///etc/hostname", standIn, false, false},
        {server.Url("/missing.png"), standIn, true, false},
        {server.Url("/tiny.png"), standIn, true, false},  // smaller than 64 pixels
        {server.Url("/pat.png"), standIn, true, true},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.now, nullptr);
        EXPECT_EQ(OpponentPicture(c.address), c.now) << c.address;
        const int before = store->portraits.DownloadsStarted();
        Picture got = Arrived(c.address);
        EXPECT_EQ(store->portraits.DownloadsStarted(), before + (c.downloads ? 1 : 0)) << c.address;
        EXPECT_EQ(got != nullptr, c.arrives) << c.address;
        EXPECT_EQ(OpponentPicture(c.address), c.arrives ? got : c.now) << "afterwards: " << c.address;
    }
    // The kept picture is the served one, and the screens asking again download nothing more.
    Picture pat = OpponentPicture(server.Url("/pat.png"));
    ASSERT_NE(pat, standIn);
    EXPECT_EQ(pat->width, 64);
    EXPECT_EQ(pat->rgba[0], 0xff);
    EXPECT_EQ(pat->rgba[1], 0x00);
    EXPECT_EQ(Arrived(server.Url("/pat.png")), pat);
    EXPECT_EQ(server.Requests("/pat.png"), 1);
}

TEST(HudPictures, EachSeatsPictureGoesToItsOwnPanel) {
    engine::Engine engine;
    engine::GameObject* go = engine::GameObject::Create("gameInfo");
    auto* hud = go->AddComponent<golf::GameHUD>();
    for (auto& p : hud->profileList) {
        p.profileFrame = engine::Ref<engine::GameObject>(engine::GameObject::Create("Panel", go->GetTransform()));
        p.pictureImage = engine::Ref<engine::Image>(engine::GameObject::Create("Picture", go->GetTransform())->AddComponent<engine::Image>());
    }
    auto mine = engine::Sprite::Solid("Mine", 64, 64, engine::Color::white());
    auto theirs = engine::Sprite::Solid("Theirs", 64, 64, engine::Color::black());
    hud->showProfilePicture = [&](golf::GameHUD& h, int panel, bool own) { h.SetProfilePicture(panel, own ? mine : theirs, nullptr); };
    struct Case {
        std::vector<bool> seats;  // whether this machine has each seat
        Picture panel0, panel1;
    } cases[] = {
        {{true, false}, mine, theirs},  // the host
        {{false, true}, mine, theirs},  // the client: its own seat is the second
        {{true}, mine, nullptr},        // single play
    };
    for (const auto& c : cases) {
        for (auto& p : hud->profileList) p.pictureImage->sprite = nullptr;
        hud->SetupProfileUI(c.seats);
        EXPECT_EQ(hud->profileList[0].pictureImage->sprite, c.panel0) << c.seats.size() << " " << c.seats[0];
        EXPECT_EQ(hud->profileList[1].pictureImage->sprite, c.panel1) << c.seats.size() << " " << c.seats[0];
    }
}

}  // namespace
