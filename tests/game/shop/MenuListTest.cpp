// The home screen's match menu list as the main scene builds it: the entries of the chosen menu,
// the entry kept in view by a reload, and what a selected cell starts.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "game/shop/MenuScroller.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/ScreenGroup.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;

namespace {

// The kept index is the first visible one minus one, never below 0, and it counts only on a
// reload: 5 gives 4 on a reload and 0 on a fresh build, while 1, 0 and -1 all give 0.
TEST(MenuRules, KeptIndexAndMatchCodes) {
    struct Kept {
        bool reload;
        int firstVisible, kept;
    } kept[] = {{false, 5, 0}, {true, 5, 4}, {true, 1, 0}, {true, 0, 0}, {true, -1, 0}};
    for (auto& k : kept) EXPECT_EQ(MenuKeptIndex(k.reload, k.firstVisible), k.kept) << k.reload << " " << k.firstVisible;
    // The codes are matched whole and by letter case: "pro" or "ch" with a digit from 1 to 4. A
    // capital letter, a digit outside that range or a trailing space is enough to refuse one.
    struct Code {
        const char* runMode;
        bool match;
    } codes[] = {{"pro1", true}, {"pro4", true}, {"ch1", true}, {"ch4", true}, {"Pro1", false},
                 {"CH2", false}, {"pro5", false}, {"ch0", false}, {"pro1 ", false}, {"", false}};
    for (auto& c : codes) EXPECT_EQ(IsMatchRunMode(c.runMode), c.match) << c.runMode;
}

// Loads the main scene, takes the list from the home screen's menu panel, and replaces both menus
// in the store with twelve known entries, so that titles and indices can be checked exactly.
class MenuListTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-shop-menu");
        if (HasFatalFailure()) return;
        home = GameObject::Find("home")->GetComponent<UIHome>();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(home->menuScroller);
        ASSERT_TRUE(home->menuPanel);
        list = home->menuPanel->GetTransform()->Find("MenuScroll")->GetGameObject()->GetComponent<MenuScroller>();
        ASSERT_NE(list, nullptr);
        store->proMenuUIDatas.clear();
        store->championMenuUIDatas.clear();
        // The codes repeat every four entries: entry 5 is "P5" with 5 % 4 + 1 = 2, so "pro2".
        // Twelve entries leave room to scroll.
        for (int i = 0; i < 12; ++i) {
            store->proMenuUIDatas.push_back({"P" + std::to_string(i), "pro" + std::to_string(i % 4 + 1), nullptr});
            store->championMenuUIDatas.push_back({"C" + std::to_string(i), "ch" + std::to_string(i % 4 + 1), nullptr});
        }
    }
    // 0 chooses the pro menu and 1 the champion menu. The choice comes before the panel is made
    // active, and the frame that follows lets the list build its cells.
    void Choose(int viewType) {
        home->menuScroller(viewType);
        home->menuPanel->SetActive(true);
        engine.Step(1.0f / 60.0f);
    }
    // Reads through the list's optional data, so a menu must have been chosen first.
    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        for (auto& d : *list->_data) t.push_back(d.title);
        return t;
    }
    UIHome* home = nullptr;
    MenuScroller* list = nullptr;
};

TEST_F(MenuListTest, AReloadKeepsTheEntryBeforeTheFirstShownAndSwitchingMenusRebuilds) {
    Choose(0);
    ASSERT_TRUE(list->_data.has_value());
    EXPECT_EQ(list->_data->size(), 12u);
    EXPECT_EQ(list->_data->front().title, "P0");
    ASSERT_EQ(list->scroller->StartDataIndex(), 0);
    EXPECT_TRUE(GameObject::Find("[Menu] P0") != nullptr);
    // Reloading while entry 5 shows first keeps the view at entry 4; at entry 0 it stays at 0.
    list->scroller->JumpToDataIndex(5);
    // A jump is given one frame before the first shown index is read or the menu is chosen again,
    // since that index is what the reload starts from.
    engine.Step(1.0f / 60.0f);
    ASSERT_EQ(list->scroller->StartDataIndex(), 5);
    Choose(0);
    EXPECT_EQ(list->KeptIndex(), 4);
    EXPECT_EQ(list->scroller->StartDataIndex(), 4);
    list->scroller->JumpToDataIndex(0);
    engine.Step(1.0f / 60.0f);
    Choose(0);
    EXPECT_EQ(list->scroller->StartDataIndex(), 0);
    // The champion menu from the pro one: its own entries, the previous view's index minus one.
    list->scroller->JumpToDataIndex(3);
    engine.Step(1.0f / 60.0f);
    // The view stood at entry 3, so the champion list opens at 3 - 1 = 2 although its entries are
    // different ones.
    Choose(1);
    EXPECT_EQ(Titles().size(), 12u);
    EXPECT_EQ(Titles().front(), "C0");
    EXPECT_EQ(Titles().back(), "C11");
    EXPECT_EQ(list->scroller->StartDataIndex(), 2);
    EXPECT_TRUE(GameObject::Find("[Menu] C2") != nullptr);
    // An empty menu gives a list without cells.
    store->championMenuUIDatas.clear();
    Choose(1);
    EXPECT_TRUE(list->_data->empty());
    EXPECT_EQ(list->scroller->NumberOfCells(), 0);
    EXPECT_TRUE(list->scroller->ActiveCellViews().empty());
}

TEST_F(MenuListTest, AMatchCodeStartsAnOnlineGameAndEveryCellAsksForTheMatchScreen) {
    // One recorded call of the start hook, with all of its arguments.
    struct Start {
        EGameType game;
        EModeType mode;
        ERuleType rule;
        std::string scene, tee;
    };
    std::vector<Start> started;
    auto saved = AccountLinks::Current().startGameplay;
    // The hook records instead of starting a game, so the test can count the starts and check
    // every argument.
    AccountLinks::Current().startGameplay = [&](EGameType g, EModeType m, ERuleType r, const std::string& s, const std::string& t) {
        started.push_back({g, m, r, s, t});
    };
    Choose(0);
    // The two codes differ only in the case of the first letter, which is what decides whether a
    // game starts.
    MenuData pro{"Pro", "pro2", nullptr}, odd{"Odd", "Pro2", nullptr};
    list->CellViewSelected(nullptr, &pro);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].game, EGameType::Multiplay);
    EXPECT_EQ(started[0].mode, EModeType::Multiplay);
    EXPECT_EQ(started[0].rule, ERuleType::LongHit);
    EXPECT_TRUE(started[0].scene.empty() && started[0].tee.empty());
    auto* ui = InterfaceManager::Existing();
    UIBase* match = ui->GetScreenGroup()->GetUI("match");
    ASSERT_NE(match, nullptr);
    // The match screen is put back to hidden, both the object and its display flag, so that the
    // checks below can only be met by the selections that follow.
    match->GetGameObject()->SetActive(false);
    match->SetIsDisplayed(false);
    list->CellViewSelected(nullptr, &odd);  // another letter case starts nothing, but the screen shows
    // A selection without any data is accepted too, and it starts no game.
    list->CellViewSelected(nullptr, nullptr);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(match->IsDisplayed());
    EXPECT_TRUE(match->GetGameObject()->ActiveSelf());
    // A tap on a cell reaches the same handler.
    auto* cell = GameObject::Find("[Menu] P1");
    ASSERT_NE(cell, nullptr);
    cell->GetComponent<MenuCellView>()->OnSelected();
    ASSERT_EQ(started.size(), 2u);
    AccountLinks::Current().startGameplay = saved;
}

}  // namespace
