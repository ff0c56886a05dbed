// An opponent's equipment reaching a course scene's screens: the opponent's side of the ball
// list, both driver banners of the HUD and the avatar panel's opponent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/courses/Courses.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/GameObject.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/network/AIPlayer.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/ui/GameHUD.h"

namespace golf::content {
namespace {

TEST(MatchEquipmentScene, AnOpponentsEquipmentFillsItsBallListItsDriverBannerAndItsAvatar) {
    engine::Engine engine;
    engine.GetOrAddSystem<engine::Input>();
    RegisterCourseScenes();
    ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
    for (int i = 0; i < 5; ++i) engine.Step(0.02f);
    IMatchItemsView* view = MatchItemsView();
    ASSERT_NE(view, nullptr);
    GameHUD* hud = GameManager::Instance() ? GameManager::Instance()->HUD() : nullptr;
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->animDriverUI) << "the course has a driver banner";
    ASSERT_NE(hud->Avatar(), nullptr);

    UsedItemData items;
    items._avatarId = "Avatar-T4-0030000";
    items._driverId = "Driver-T3-0020000";
    items._driverLevel = "5";
    items._ballItemIds = std::vector<std::string>{"Ball-T1-0001000", "", "Ball-T3-0020000"};
    view->SetupOtherPlayer(items);

    // The places left empty are no balls of the list.
    EXPECT_EQ(view->OtherBallIds(), (std::vector<std::string>{"Ball-T1-0001000", "Ball-T3-0020000"}));
    EXPECT_EQ(hud->Avatar()->OtherAvatarID(), "Avatar-T4-0030000");
    ASSERT_TRUE(hud->yourUsedDriverInfo.has_value());
    EXPECT_EQ(hud->yourUsedDriverInfo->upgradeLevel, "5");
    EXPECT_TRUE(hud->myUsedDriverInfo.has_value()) << "the own banner is rebuilt with the opponent's";
    // The opponent's turn shows its banner; the shot hides it.
    hud->SetCurrentTurnProfile(false);
    EXPECT_TRUE(hud->DriverBannerShown());
    EXPECT_EQ(hud->textDriverUpgradeLevel->GetText(), "5");
    hud->HideTimer();
    EXPECT_FALSE(hud->DriverBannerShown());
    // The avatar the panel shows for the opponent is the one the opponent's balls play with.
    EXPECT_EQ(IRoundLink::Current().OtherAvatarID(), "Avatar-T4-0030000");
}

TEST(MatchEquipmentScene, AComputerSeatsShotsPlayWithItsOwnDriver) {
    engine::Engine engine;
    engine.GetOrAddSystem<engine::Input>();
    RegisterCourseScenes();
    ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
    for (int i = 0; i < 5; ++i) engine.Step(0.02f);
    ASSERT_NE(NetworkManager::Instance(), nullptr);
    EXPECT_FALSE(IRoundLink::Current().OtherComputerDriver().has_value()) << "no computer seat yet";
    engine::GameObject* go = engine::GameObject::Create("AIPlayer");
    go->SetActive(false);
    auto* ai = go->AddComponent<AIPlayer>();
    ai->DriverID = "Driver-T3-0020000";
    ai->UsedDriverLevel = 4;
    NetworkManager::Instance()->RegisterPlayer(ai);
    const auto driver = IRoundLink::Current().OtherComputerDriver();
    ASSERT_TRUE(driver.has_value());
    EXPECT_EQ(driver->driverId, "Driver-T3-0020000");
    EXPECT_EQ(driver->level, 4);
}

}  // namespace
}  // namespace golf::content
