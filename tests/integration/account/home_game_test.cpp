// From the home screen into a game and back, as a person does it: a signed-in guest taps a
// single-play map card, the course's in-game screens take over, the map's rule popup starts the
// round, the round plays out (every turn left to its time-out), its end popup leads back to the
// home screen, where another map is played the same way.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/integration/account/AccountProcesses.h"

using namespace golf::account::test;

namespace {

TEST(HomeGame, MapCardsPlayRoundsOnTheirCoursesAndComeBackHome) {
    auto dir = TestDir("home-game");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    ScriptedClient guest({"--backend", b.Address(), "--data-dir", (dir / "guest").string(), "--login", "guest",
                          "--shots-dir", dir.string(), "--timeout", "240"});
    const std::string g = "MainScreenGroup/";
    auto run = [&](const std::vector<std::string>& cmds) { guest.RunAll(cmds); };
    run({"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20",
         "tap " + g + "home/SinglePlayButton"});
    // The warm-up range first, then the desert highway: each card's course, its round, home again.
    const struct {
        const char* card;
        const char* course;
        const char* endPopup;
    } games[] = {{"Card0", "warmup", "singleEndPopup"}, {"Card3", "desert", "shotOutResultPopup"}};
    for (const auto& game : games) {
        SCOPED_TRACE(game.course);
        const std::string n = game.course;
        run({"wait-until " + g + "home/SingleMapPanel active 2", "tap " + g + "home/SingleMapPanel/" + game.card,
             // The course's own screens (once the game start's maintenance check has passed): the
             // loading cover lifts once the golfer stands at the tee, and the home screens are out
             // of the way.
             "wait-until GameScreenGroup/gameInfo active 20", "wait-until GameScreenGroup/loading inactive 20",
             "expect-active GameScreenGroup/controller", "wait-until " + g + "home inactive 1",
             // The map's rule before its first game; the round starts with its button.
             "wait-until GameScreenGroup/SinglePopups/shotout active 5", "wait 1", "shot rule-" + n,
             "tap GameScreenGroup/SinglePopups/shotout/StartButton", "wait-until GameScreenGroup/SinglePopups/shotout inactive 2",
             "wait 3", "shot " + n, "dump " + n,
             // Four time-outs end the round; its end popup leads home.
             "wait-until GameScreenGroup/SinglePopups/" + std::string(game.endPopup) + " active 200", "wait 2",
             "shot end-" + n,
             "tap GameScreenGroup/SinglePopups/" + std::string(game.endPopup) + "/ExitButton",
             "wait-until " + g + "home active 10",
             "expect-active " + g + "SideMenuTop", "wait 1", "shot home-" + n, "dump home-" + n,
             // The map's timed box was taken: its card is locked, and a tap on it starts nothing.
             "expect-active " + g + "home/SingleMapPanel/" + game.card + "/Lock",
             "tap " + g + "home/SingleMapPanel/" + game.card, "wait 2",
             "wait-until GameScreenGroup/gameInfo inactive 0", "expect-active " + g + "home/SingleMapPanel"});
        if (HasFatalFailure()) return;
        ExpectPicture(dir / ("rule-" + n + ".png"));
        ExpectPicture(dir / (n + ".png"));
        ExpectPicture(dir / ("end-" + n + ".png"));
        ExpectPicture(dir / ("home-" + n + ".png"));
        const std::string inGame = DumpTexts(dir / (n + ".json"));
        EXPECT_NE(inGame.find("WIND"), std::string::npos) << inGame;
        EXPECT_EQ(inGame.find("SINGLE PLAY"), std::string::npos) << "the home screens are hidden in the game: " << inGame;
        const std::string home = DumpTexts(dir / ("home-" + n + ".json"));
        for (const char* t : {"Warm Up", "Desert Highway", "3000", "HOME"})
            EXPECT_NE(home.find(t), std::string::npos) << t << ": " << home;
        EXPECT_EQ(home.find("WIND"), std::string::npos) << "the course's screens are gone: " << home;
    }
    EXPECT_EQ(guest.Finish(), 0);
}

TEST(HomeGame, TheBackKeyLeavesTheTutorialAndASinglePlayGameForHome) {
    auto dir = TestDir("home-back");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    ScriptedClient guest({"--backend", b.Address(), "--data-dir", (dir / "guest").string(), "--login", "guest",
                          "--shots-dir", dir.string(), "--timeout", "120"});
    const std::string g = "MainScreenGroup/";
    auto run = [&](const std::vector<std::string>& cmds) { guest.RunAll(cmds); };
    const std::vector<std::string> leave = {"wait-until GameScreenGroup/gameInfo active 20", "wait-until GameScreenGroup/loading inactive 20",
                                            "wait 2", "back", "wait-until GameScreenGroup/gameInfo inactive 2",
                                            "wait-until " + g + "home active 2", "expect-active " + g + "SideMenuTop"};
    run({"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20",
         // The tutorial from the options popup.
         "tap " + g + "SideMenuTop/SettingsButton", "wait-until " + g + "Popups/optionPopup active 1",
         "tap " + g + "Popups/optionPopup/Panel/TutorialButton", "wait-until " + g + "Popups/optionPopup inactive 1"});
    run(leave);
    run({"shot tutorial-left"});
    // A game left early takes no timed box: the same card plays again at once.
    for (int i = 0; i < 2; ++i) {
        run({"tap " + g + "home/SinglePlayButton", "wait-until " + g + "home/SingleMapPanel active 2",
             "tap " + g + "home/SingleMapPanel/Card0"});
        run(leave);
        run({"wait-until " + g + "home/SingleMapPanel/Card0/Lock inactive 0", "tap " + g + "home/SingleMapPanel/BackButton"});
    }
    ExpectPicture(dir / "tutorial-left.png");
    EXPECT_EQ(guest.Finish(), 0);
}

// Back home after a game: the maintenance check runs first; once it passes the player is idle
// again and the mailbox is read (a friend's invitation shows). With maintenance declared while
// the player was away, its notice stops the player on the way home.
TEST(HomeGame, AfterAGameTheMaintenanceCheckThenPresenceAndMailbox) {
    auto dir = TestDir("home-after");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    const int port = b.Port();
    auto kim = RunClient({"--until", "home", "--backend", b.Address(), "--data-dir", (dir / "kim").string(), "--login",
                          "social", "--social-user", "kim", "--social-friends", "robin"},
                         "pw-kim");
    ASSERT_EQ(kim.exitCode, 0) << kim.Last().dump();
    ScriptedClient robin({"--backend", b.Address(), "--data-dir", (dir / "robin").string(), "--login", "social",
                          "--social-user", "robin", "--social-friends", "kim", "--shots-dir", dir.string(), "--timeout", "120"},
                         "pw-robin");
    const std::string g = "MainScreenGroup/";
    auto run = [&](const std::vector<std::string>& cmds) { robin.RunAll(cmds); };
    run({"wait-until " + g + "SideMenuTop active 10", "wait-until " + g + "LogoScreen inactive 20"});

    // Kim watches Robin's presence and writes into Robin's mailbox.
    engine::backend::ClientSettings cs;
    cs.port = port;
    auto kimClient = std::make_unique<engine::backend::BackendClient>(cs);
    auto signIn = [&] {
        auto token = Await<engine::backend::SignInResult>(
            [&](auto ok, auto err) { kimClient->SocialSignIn("kim", "pw-kim", "", {"robin"}, ok, err); });
        ASSERT_TRUE(token);
        auto login = Await<engine::backend::LoginResult>(
            [&](auto ok, auto err) { kimClient->LoginWithSocial(token->Token, false, false, ok, err); });
        ASSERT_TRUE(login);
    };
    signIn();
    auto friends = Await<std::vector<engine::backend::FriendInfo>>(
        [&](auto ok, auto err) { kimClient->GetFriendsList(true, ok, err); });
    ASSERT_TRUE(friends && friends->size() == 1u);
    const std::string robinId = (*friends)[0].FriendBackendId;
    auto stateOfRobin = [&]() -> std::string {
        auto r = Await<engine::backend::ExecuteScriptResult>([&](auto ok, auto err) {
            kimClient->ExecuteScript("GetOtherPlayerState", {{"BackendId", robinId}}, false, ok, err);
        });
        return r && r->FunctionResult.is_object() ? r->FunctionResult.value("state", "") : "<no answer>";
    };
    auto awaitState = [&](const std::string& want) {
        std::string got;
        for (int i = 0; i < 100 && (got = stateOfRobin()) != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return got;
    };
    // The map panel stays open after a game: the next game starts from its card.
    const std::vector<std::string> play = {"wait-until " + g + "home/SingleMapPanel active 2", "tap " + g + "home/SingleMapPanel/Card0",
                                           "wait-until GameScreenGroup/gameInfo active 20", "wait-until GameScreenGroup/loading inactive 20",
                                           "wait 1"};
    run({"tap " + g + "home/SinglePlayButton"});
    run(play);
    EXPECT_EQ(awaitState("Playing"), "Playing");
    run({"back", "wait-until GameScreenGroup/gameInfo inactive 2", "wait-until " + g + "loading inactive 5",
         "expect-active " + g + "home", "expect-active " + g + "SideMenuTop", "wait 1"});  // frames run only in commands
    EXPECT_EQ(awaitState("Idle"), "Idle");
    bool written = false;
    Await<bool>([&](auto ok, auto err) {
        kimClient->UpdateSharedGroupData(robinId + "_MatchRequest", {{"MatchRequest", "kimid-kim"}},
                                         [ok, &written] { written = true, ok(true); }, err);
    });
    ASSERT_TRUE(written);
    run({"wait-until " + g + "Popups/friendMatchPopup/Name text=kim 15", "tap " + g + "Popups/friendMatchPopup/NoButton",
         "wait 1", "shot after-game-home"});

    // Maintenance is declared while Robin plays again: on the way home its notice stops Robin.
    run(play);
    b.Stop();
    std::ofstream(dir / "maint.json") << R"({"1.0.0-1-g":"v1-m1","Maintanence":"true","MaintanenceMsg":"Back at noon."})";
    b.Start(port, {"--title-data", (dir / "maint.json").string()});
    run({"back", "wait-until GameScreenGroup/gameInfo inactive 2", "wait-until " + g + "Popups/errorPopup active 10",
         "expect-text " + g + "Popups/errorPopup/Panel/Message Back at noon.",
         "shot after-game-maintenance"});
    ExpectPicture(dir / "after-game-maintenance.png");
    robin.Finish();
}

}  // namespace
