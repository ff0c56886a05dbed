// The reward-box pieces through the golf program itself: the scripted UI driver taps the free box
// of a new guest and the first card of the box it opens, against a real backend.
#include <gtest/gtest.h>

#include "tests/integration/account/AccountProcesses.h"

using namespace golf::account::test;

namespace {

bool Ok(const nlohmann::json& j) { return j.is_object() && j.value("ok", false); }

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
    for (auto& c : cmds) {
        auto j = guest.Run(c);
        ASSERT_TRUE(Ok(j)) << c << " -> " << j.dump();
    }
}

}  // namespace
