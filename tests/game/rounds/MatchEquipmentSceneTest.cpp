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
#include "engine/core/Log.h"
#include "game/account/InventoryArchive.h"
#include "game/network/AIPlayer.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/ui/BallList.h"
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

// The resync carries the ball choices: the upload tells the other machine what this one shows for
// it, and the apply puts each machine's choice into the list it belongs to, refusing balls that
// list could not hold.
TEST(MatchEquipmentScene, TheResyncCarriesBothBallChoicesIntoTheirLists) {
    engine::Engine engine;
    engine.GetOrAddSystem<engine::Input>();
    RegisterCourseScenes();
    ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
    for (int i = 0; i < 5; ++i) engine.Step(0.02f);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    auto* list = engine::FindObjectOfType<UIBallList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->myScroller && list->otherScroller);
    const std::string def = "Ball-T1-0001000";
    for (BallScroller* s : {list->myScroller.Get(), list->otherScroller.Get()}) s->defaultBallId = def;
    InventoryArchive* inv = InventoryArchive::Existing();
    if (!inv) inv = engine::GameObject::Create("Inventory")->AddComponent<InventoryArchive>();
    auto own = [&](const std::string& id, std::optional<int64_t> left) {
        InventoryArchive::Item i;
        i.ItemId = id;
        i.ItemInstanceId = "inst-" + id;
        i.ItemClass = "ball";
        i.RemainingUses = left;
        inv->AddItem(i);
    };
    own("Ball-T3-0020000", 3);
    own("Ball-T2-0010000", 0);  // used up
    list->SetupOtherPlayerTemplate({"Ball-T4-0030000", "Ball-T2-0020000"});

    // The upload: "YourBallItemID" is the selection of the opponent's list.
    list->otherScroller->SelectedBallId = "Ball-T2-0020000";
    auto up = sync::Dictionary::FromJson(gm->UpdateBackendSyncData(nullptr));
    ASSERT_TRUE(up);
    EXPECT_EQ(*up->Find("YourBallItemID"), "Ball-T2-0020000");

    struct Case {
        const char *ballItemId, *yourBallItemId;  // the other machine's values
        const char *other, *mine;                 // the selections afterwards
        const char* logged;                       // a refusal, or nothing
    } cases[] = {
        {"Ball-T4-0030000", "Ball-T3-0020000", "Ball-T4-0030000", "Ball-T3-0020000", nullptr},
        {"Ball-T1-0001000", "Ball-T1-0001000", "Ball-T1-0001000", "Ball-T1-0001000", nullptr},
        {"Ball-T3-0020000", "Ball-T2-0010000", "Ball-T2-0020000", "Ball-T4-0030000", "not in the opponent's list"},
        {"Ball-T4-0030000", "Ball-T4-0030000", "Ball-T4-0030000", "Ball-T4-0030000", "not one of the own balls"},
        {"Ball-T9-9999999", "Ball-T2-0010000", "Ball-T2-0020000", "Ball-T4-0030000", "not one of the own balls"},
        {"", "", "Ball-T2-0020000", "Ball-T4-0030000", nullptr},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.ballItemId) + " / " + c.yourBallItemId;
        list->otherScroller->SelectedBallId = "Ball-T2-0020000";
        list->myScroller->SelectedBallId = "Ball-T4-0030000";  // a start the cases can tell apart
        sync::Dictionary d = gm->SyncData();
        d.Set("BallItemID", c.ballItemId);
        d.Set("YourBallItemID", c.yourBallItemId);
        engine::LogCapture log;
        gm->SetSyncData(d);
        EXPECT_EQ(list->otherScroller->SelectedBallId, c.other) << where;
        EXPECT_EQ(list->myScroller->SelectedBallId, c.mine) << where;
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << where;
        else EXPECT_FALSE(log.Contains("ignored")) << where;
        // The dictionary taken from the other machine names this machine's own ball again.
        EXPECT_EQ(*gm->SyncData().Find("BallItemID"), c.mine) << where;
    }
}

}  // namespace
}  // namespace golf::content
