#include <gtest/gtest.h>

#include <fstream>

#include "engine/backend/BackendClient.h"
#include "engine/core/MainThreadQueue.h"
#include "tests/integration/account/AccountProcesses.h"

using namespace golf::account::test;
using engine::backend::BackendClient;

namespace {


TEST(UiScript, HomeMenusAndPopupsThroughTheRealEventSystem) {
    auto dir = TestDir("ui-home");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    // Kim first, so that Robin's friend list names an account.
    auto kim = RunClient({"--until", "home", "--backend", b.Address(), "--data-dir", (dir / "kim").string(), "--login",
                          "social", "--social-user", "kim", "--social-friends", "robin"},
                         "pw-kim");
    ASSERT_EQ(kim.exitCode, 0) << kim.Last().dump();

    ScriptedClient robin({"--backend", b.Address(), "--data-dir", (dir / "robin").string(), "--login", "social",
                          "--social-user", "robin", "--social-friends", "kim", "--shots-dir", dir.string(), "--timeout", "60"},
                         "pw-robin");
    const std::string g = "MainScreenGroup/";
    ASSERT_NO_FATAL_FAILURE(robin.RunAll({"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20",
                                          "expect-text " + g + "SideMenuTop/Coins 3000", "expect-text " + g + "SideMenuTop/Jewels 50",
                                          "expect-text " + g + "SideMenuTop/Profile/Name robin", "shot home", "dump home"}));
    std::string texts = DumpTexts(dir / "home.json");
    for (const char* t : {"3000", "50", "robin", "REWARD BOXES", "SINGLE PLAY", "1 VS 1"}) EXPECT_NE(texts.find(t), std::string::npos) << t;

    // The match maps, as the backend names them, behind the 1 VS 1 button.
    ASSERT_TRUE(Ok(robin.Run("tap " + g + "home/MatchButton")));
    ASSERT_TRUE(Ok(robin.Run("wait 0.5")));
    ASSERT_TRUE(Ok(robin.Run("shot maps")));
    ASSERT_TRUE(Ok(robin.Run("dump maps")));
    texts = DumpTexts(dir / "maps.json");
    for (const char* t : {"Quick Match", "Rookie", "Pro", "1200 +", "LONG HIT"}) EXPECT_NE(texts.find(t), std::string::npos) << t;
    auto run = [&](const std::vector<std::string>& cmds) { robin.RunAll(cmds); };
    // The home tab closes the map panels.
    run({"tap " + g + "SideMenuBottom/HomeTab", "wait-until " + g + "home/MatchMapPanel inactive 1"});
    // Swipes: a flick to the shop, a slow drag to the leaderboard, a short drag that moves nothing,
    // a drag past the last screen, then back to the bag with the tabs.
    run({"swipe " + g + "home/Hint -200 0 0.1", "wait 0.5", "expect-active " + g + "SideMenuBottom/ShopTab/Selected",
         "shot shop", "swipe " + g + "shop/Title -500 0 0.5", "wait 0.5",
         "expect-active " + g + "SideMenuBottom/LeaderboardTab/Selected", "swipe " + g + "leaderboard/Title 25 0 0.05",
         "wait 0.5", "expect-active " + g + "SideMenuBottom/LeaderboardTab/Selected",
         "swipe " + g + "leaderboard/Title -500 0 0.1", "wait 0.5",
         "expect-active " + g + "SideMenuBottom/LeaderboardTab/Selected", "shot leaderboard",
         "tap " + g + "SideMenuBottom/BagTab", "wait 0.5", "expect-active " + g + "SideMenuBottom/BagTab/Selected",
         "shot bag", "tap " + g + "SideMenuBottom/HomeTab", "wait 0.5"});
    // The match rewards: every match map with its entry fee and prize; the button toggles it.
    run({"tap " + g + "home/MatchRewardButton", "wait-until " + g + "Popups/matchRewardPopup active 1",
         "expect-text " + g + "Popups/matchRewardPopup/Panel/Map0 Quick Match", "expect-text " + g + "Popups/matchRewardPopup/Panel/Fee2 500",
         "expect-text " + g + "Popups/matchRewardPopup/Panel/Map6 All In 2", "shot rewards",
         "tap " + g + "Popups/matchRewardPopup/Panel/CloseButton", "wait-until " + g + "Popups/matchRewardPopup inactive 1"});
    // Options (a guest-only link block is hidden for a social player), then the own profile card.
    run({"tap " + g + "SideMenuTop/SettingsButton", "wait-until " + g + "Popups/optionPopup active 1",
         "wait-until " + g + "Popups/optionPopup/Panel/LinkButtons inactive 1", "tap " + g + "Popups/optionPopup/Panel/SoundButton",
         "expect-text " + g + "Popups/optionPopup/Panel/SoundButton SOUND OFF", "shot options",
         "tap " + g + "Popups/optionPopup/Panel/CloseButton", "wait-until " + g + "Popups/optionPopup inactive 1",
         "tap " + g + "SideMenuTop/Profile", "wait 0.5", "expect-text " + g + "Popups/profilePopup/Panel/Context/Name robin",
         "expect-text " + g + "Popups/profilePopup/Panel/Context/StatValue2 0%", "shot profile",
         "tap " + g + "Popups/profilePopup/Panel/ConfirmButton", "wait-until " + g + "Popups/profilePopup inactive 1"});
    std::ifstream settings(dir / "robin" / "SettingInfo.bytes");
    std::string saved((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, R"({"isSound":false,"isVibation":true})") << "written when the options close";

    // Kim invites Robin through Robin's mailbox; Robin's poll shows the banner with the whole name
    // after the first "-" (a name may hold one too).
    engine::backend::ClientSettings cs;
    cs.port = b.Port();
    BackendClient kimClient(cs);
    auto token = Await<engine::backend::SignInResult>(
        [&](auto ok, auto err) { kimClient.SocialSignIn("kim", "pw-kim", "", {"robin"}, ok, err); });
    ASSERT_TRUE(token);
    auto login = Await<engine::backend::LoginResult>(
        [&](auto ok, auto err) { kimClient.LoginWithSocial(token->Token, false, false, ok, err); });
    ASSERT_TRUE(login);
    auto friends = Await<std::vector<engine::backend::FriendInfo>>(
        [&](auto ok, auto err) { kimClient.GetFriendsList(true, ok, err); });
    ASSERT_TRUE(friends);
    ASSERT_EQ(friends->size(), 1u);
    std::string robinId = (*friends)[0].FriendBackendId;
    bool written = false;
    Await<bool>([&](auto ok, auto err) {
        kimClient.UpdateSharedGroupData(robinId + "_MatchRequest", {{"MatchRequest", login->BackendId + "-kim-the-long"}},
                                        [ok, &written] { written = true, ok(true); }, err);
    });
    ASSERT_TRUE(written);
    run({"wait-until " + g + "Popups/friendMatchPopup/Name text=kim-the-long 15", "wait 0.5", "shot friend"});
    for (const char* shot : {"home", "maps", "shop", "leaderboard", "bag", "rewards", "options", "profile", "friend"})
        ExpectPicture(dir / (std::string(shot) + ".png"));
    robin.Finish();
}

}  // namespace

namespace {

TEST(UiScript, TheVideoBoxOfferAdvertAndRewardByWhatTheAdvertReports) {
    auto dir = TestDir("ui-ads");
    Backend b((dir / "b.db").string());
    ASSERT_TRUE(b.Admin("SetClock", {{"Utc", "2026-12-27T12:00:00.000Z"}}));
    const std::string g = "MainScreenGroup/";
    const std::string offer = g + "Popups/adMoviePopup01/Panel/";
    struct Case {
        const char* ads;
        std::vector<std::string> after;  // checks once the offer is accepted and the advert is over
    } cases[] = {
        // Watched: the first box of the cycle is granted (its coins and a ball) and shown; the
        // next box waits five minutes.
        {"watched",
         {"wait-until " + g + "Popups/adMoviePopup02 active 10", "expect-text " + g + "Popups/adMoviePopup02/Panel/CoinOffer/Value 100",
          "expect-active " + g + "Popups/adMoviePopup02/Panel/BallOffer", "expect-text " + g + "SideMenuTop/Coins 3100",
          "expect-text " + g + "home/VideoBoxButton VIDEO BOX 0H:05M", "shot video-reward",
          // The next box is not ready yet: its offer does not show.
          "tap " + g + "Popups/adMoviePopup02/Panel/ConfirmButton", "wait 0.5", "expect-active " + g + "home"}},
        // Watched, then no more boxes: the cycle ends and the next one waits four hours.
        {"watched",
         {"wait-until " + g + "Popups/adMoviePopup02 active 10", "tap " + g + "Popups/adMoviePopup02/Panel/CancelButton",
          "wait-until " + g + "Popups/adMoviePopup02 inactive 1", "wait 1.5",
          "expect-text " + g + "home/VideoBoxButton VIDEO BOX 3H:59M", "expect-text " + g + "SideMenuTop/Coins 3100"}},
        // Skipped: nothing is granted and the offer comes again.
        {"skipped",
         {"wait-until " + g + "Popups/adMoviePopup03 active 10", "expect-text " + g + "Popups/adMoviePopup03/Panel/CoinOffer/Value 100",
          "expect-text " + g + "SideMenuTop/Coins 3000", "expect-text " + g + "home/VideoBoxButton VIDEO BOX"}},
        // No network has a video: the notice.
        {"none", {"wait-until " + g + "Popups/commonErrorPopup active 5", "expect-text " + g + "SideMenuTop/Coins 3000"}},
    };
    int run = 0;
    for (auto& c : cases) {
        ++run;
        ScriptedClient client({"--backend", b.Address(), "--data-dir", (dir / (c.ads + std::to_string(run))).string(), "--login", "guest", "--ads",
                               c.ads, "--utc", "2026-12-27T12:00:00Z", "--shots-dir", dir.string(), "--timeout", "30"});
        // The offer: the first box's coins and one ball of several at random.
        std::vector<std::string> cmds = {"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20",
                                         "tap " + g + "home/VideoBoxButton", "wait 0.5", "expect-active " + g + "Popups/adMoviePopup01",
                                         "expect-text " + offer + "CoinOffer/Value 100", "expect-active " + offer + "RandomBallOffer",
                                         "expect-text " + offer + "RandomBallOffer/Count 3", "shot video-offer-" + std::to_string(run),
                                         "tap " + offer + "ConfirmButton"};
        cmds.insert(cmds.end(), c.after.begin(), c.after.end());
        for (auto& cmd : cmds) {
            auto j = client.Run(cmd);
            ASSERT_TRUE(j.is_object() && j.value("ok", false)) << c.ads << ": " << cmd << " -> " << j.dump();
        }
        EXPECT_EQ(client.Finish(), 0);
    }
    for (const char* shot : {"video-offer-1", "video-reward"}) ExpectPicture(dir / (std::string(shot) + ".png"));
}

// The shop tab shows the shop's advert placement over everything while it plays (the stand-in's
// placeholder, two seconds), and again on the next press; with no content it is only asked for.
TEST(UiScript, TheShopTabShowsTheShopAdvertPlacement) {
    auto dir = TestDir("ui-shop-ad");
    Backend b((dir / "b.db").string());
    const std::string g = "MainScreenGroup/";
    for (const char* ads : {"placeholder", "none"}) {
        const bool shows = std::string(ads) == "placeholder";
        std::vector<std::string> args = {"--backend", b.Address(), "--data-dir", (dir / ads).string(), "--login", "guest",
                                         "--shots-dir", dir.string(), "--timeout", "30"};
        if (!shows) args.insert(args.end(), {"--ads", ads});  // the placeholder is the default
        ScriptedClient client(args);
        std::vector<std::string> cmds = {"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20"};
        for (int press = 0; press < 2; ++press) {
            cmds.push_back("tap " + g + "SideMenuBottom/ShopTab");
            cmds.push_back("wait 0.2");
            if (shows) {
                cmds.push_back("expect-active " + g + "Popups/AdvertScreen/Panel");
                if (press == 0) cmds.push_back("shot shop-advert");
                cmds.push_back("wait-until " + g + "Popups/AdvertScreen/Panel inactive 5");
            } else {
                cmds.push_back("wait-until " + g + "Popups/AdvertScreen/Panel inactive 1");
            }
            cmds.push_back("expect-active " + g + "SideMenuBottom/ShopTab/Selected");
            cmds.push_back("tap " + g + "SideMenuBottom/HomeTab");
            cmds.push_back("wait 0.5");
        }
        for (auto& cmd : cmds) {
            auto j = client.Run(cmd);
            ASSERT_TRUE(j.is_object() && j.value("ok", false)) << ads << ": " << cmd << " -> " << j.dump();
        }
        EXPECT_EQ(client.Finish(), 0);
    }
    ExpectPicture(dir / "shop-advert.png");
}

}  // namespace
