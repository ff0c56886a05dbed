// The reward-box pieces through the golf program itself: the scripted UI driver taps the free box
// of a new guest and the first card of the box it opens, against a real backend.
#include <gtest/gtest.h>

#include "tests/integration/account/AccountProcesses.h"

using namespace golf::account::test;

namespace {

TEST(ShopScript, FreeBoxClaimLandsTheBoxAndATapRevealsACard) {
    auto dir = TestDir("shop-script");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    ScriptedClient guest({"--backend", b.Address(), "--data-dir", (dir / "phone").string(), "--login", "guest",
                          "--shots-dir", dir.string(), "--timeout", "60"});
    const std::string g = "MainScreenGroup/";
    std::vector<std::string> cmds = {
        "wait-until " + g + "SideMenuTop active 10",
        "wait-until " + g + "LogoScreen inactive 20",
        "wait 1.2",
        "expect-active " + g + "home/FreeBox/Unlock",
        "tap " + g + "home/FreeBox/Unlock/ReceiveButton",
        "wait-until " + g + "rewardBox active 10",
        "wait-until " + g + "rewardBox/TapToOpen active 5",
        "shot box-landed",
        "tap " + g + "rewardBox",
        "wait-until " + g + "rewardBox/ItemInfo active 5",
        "shot box-card",
        "expect-active " + g + "rewardBox/ItemCard",
    };
    guest.RunAll(cmds);
}

}  // namespace

namespace {

// The home screen's match menus: the pro button shows the pro offers, a sideways drag scrolls them,
// the champion button rebuilds the list from the champion offers, and a cell asks for the
// matchmaking screen.
TEST(ShopScript, TheMatchMenuListsTheChosenMenuAndACellShowsTheMatchScreen) {
    auto dir = TestDir("shop-menu");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    ScriptedClient guest({"--backend", b.Address(), "--data-dir", (dir / "phone").string(), "--login", "guest",
                          "--shots-dir", dir.string(), "--timeout", "60"});
    const std::string home = "MainScreenGroup/home/";
    const std::string cells = home + "MenuPanel/MenuScroll/Content/";
    std::vector<std::string> cmds = {
        "wait-until MainScreenGroup/SideMenuTop active 10",
        "wait-until MainScreenGroup/LogoScreen inactive 20",
        "expect-active " + home + "ProButton",
        "wait-until " + home + "MenuPanel inactive 0",
        "tap " + home + "ProButton",
        "wait-until " + home + "MenuPanel active 2",
        "expect-text \"" + cells + "[Menu] PRO 1/Title\" PRO 1",
        "expect-active \"" + cells + "[Menu] PRO 3\"",
        "shot menu-pro",
        "swipe \"" + cells + "[Menu] PRO 2\" -300 0 0.5",
        "wait 0.5",
        "expect-active \"" + cells + "[Menu] PRO 4\"",
        "tap " + home + "ChampionButton",
        "wait 0.2",
        "expect-text \"" + cells + "[Menu] CHAMPION 1/Title\" CHAMPION 1",
        "wait-until \"" + cells + "[Menu] PRO 1\" inactive 0",
        "shot menu-champion",
        "tap \"" + cells + "[Menu] CHAMPION 2\"",
        "wait-until MainScreenGroup/match active 3",
        "shot menu-match",
    };
    guest.RunAll(cmds);
}

}  // namespace
