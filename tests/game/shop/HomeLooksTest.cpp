// What the player sees on the main scene's home and shop: the bag tab's badge counts the new items
// in a badge like the shop's, the friend-match banner slides in below the top bar's balances, the
// profile card pictures the player's own driver as the bag does, the mega deal's tile counts stay
// inside their tiles, and a content's description bubble is offered only with something in it
// (the caddie's face for an avatar). In the main scene, without a backend.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Text.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Selectable.h"
#include "game/account/HomeScreens.h"
#include "game/account/InventoryArchive.h"
#include "game/account/ItemPicture.h"
#include "game/shop/MegaDeal.h"
#include "game/shop/ShopCard.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using Catalog = engine::backend::CatalogItem;

namespace {

// Gives the tests a path lookup, corner boxes, fixed frame steps and one ready-made mega deal.
// `card` stays null until AddDeal has filled the catalog, so a test that uses it calls AddDeal
// first and stops if that failed.
class HomeLooksTest : public golf::test::MainSceneFixture {
protected:
    // A fatal failure while loading makes googletest skip the test body, so the tests use `store`
    // without checking it.
    void SetUp() override { LoadMainScene("golf-home-looks"); }
    void TearDown() override {
        // The measurer is shared by the whole process and the tile count test installs one.
        // Removing it here keeps it out of the next test, even when that test ended early at a
        // failed assertion.
        TextMeasurer::Install(nullptr);
        MainSceneFixture::TearDown();
    }
    // `path` of direct children below the active object named by its first part.
    static GameObject* At(const std::string& path) {
        // Without a slash `from` is npos: the whole path is then the object's name and the loop is
        // skipped.
        size_t from = path.find('/');
        GameObject* go = GameObject::Find(path.substr(0, from));
        while (go && from != std::string::npos) {
            const size_t next = path.find('/', from + 1);
            // For "A/B/C" the first pass has from = 1 and next = 3 and takes the one character
            // "B"; the second has next = npos and takes the rest, "C". A missing child ends the
            // loop, and the caller gets null.
            Transform* t = go->GetTransform()->Find(path.substr(from + 1, next == std::string::npos ? next : next - from - 1));
            go = t ? t->GetGameObject() : nullptr;
            from = next;
        }
        return go;
    }
    // A rectangle's canvas corners: left, bottom, right, top.
    struct Box {
        float l, b, r, t;
    };
    static Box BoxOf(GameObject* go) {
        Vector2 c[4];
        // Corner 0 gives left and bottom and corner 2 right and top, which describes the rectangle
        // fully only while it is not rotated. Y grows upwards, so t is above b.
        go->GetComponent<RectTransform>()->GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x, c[2].y};
    }
    void Frames(int n) {
        // The step is fixed, so 40 frames advance an animation by two thirds of a second however
        // fast the machine runs.
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
    }
    // The deal "Starter" of one avatar and 2,000 coins, in the shop's data.
    void AddDeal(const std::string& avatarData) {
        // The plain avatar row carries the data a test varies; the bundles below only refer to it
        // by id.
        Catalog ava;
        ava.ItemId = "Avatar-Ava";
        ava.ItemClass = "avatar";
        ava.DisplayName = "Ava";
        ava.CustomData = avatarData;
        Catalog deal;
        deal.ItemId = "Bundle-Deal";
        deal.ItemClass = "ball";
        deal.DisplayName = "Starter";
        // Tag "1" marks the deal itself, and "1-1" and "1-2" mark its contents, which the popup is
        // later asked for as "MEGADEAL-1-1" and "MEGADEAL-1-2".
        deal.CustomData = R"({"MEGADEAL":"1"})";
        deal.Bundle = engine::backend::CatalogBundle{};
        deal.Bundle->BundledItems = {ava.ItemId};
        // Copied from the avatar to keep its class and display name; the id and custom data are
        // then replaced, so the grade is found only in the avatar's own row.
        Catalog face = ava;
        face.ItemId = "Bundle-Avatar-Ava-1";
        face.CustomData = R"({"MEGADEAL":"1-1"})";
        face.Bundle = engine::backend::CatalogBundle{};
        face.Bundle->BundledItems = {ava.ItemId};
        Catalog coins;
        coins.ItemId = "Bundle-Currency-COIN-0000003-2000-0009003";
        coins.ItemClass = "currency";
        coins.DisplayName = "Coins";
        coins.CustomData = R"({"MEGADEAL":"1-2"})";
        coins.Bundle = engine::backend::CatalogBundle{};
        // The same 2000 as in the id, and the amount the tile test expects as "x2000".
        coins.Bundle->BundledVirtualCurrencies = {{"GC", 2000}};
        store->OnCompleteGetCatalogItems({ava, deal, face, coins});
        Frames(1);
        auto* pages = GameObject::Find("Pages")->GetComponent<ShopCardPages>();
        // A failed assertion returns from this helper only, not from the test, which is why
        // callers check HasFatalFailure before they touch `card`.
        ASSERT_TRUE(pages && pages->megaDeal && pages->megaDeal->megaDealPopup);
        card = pages->megaDeal.Get();
    }
    MegaDealCard* card = nullptr;
};

// Runs the counts from 0 up to 120 and back to 0, so the badge must appear, cap its text at "99+"
// and also hide again.
TEST_F(HomeLooksTest, TheBagTabsBadgeCountsTheNewItemsInARedBadge) {
    GameObject* badge = At("MainScreenGroup/SideMenuBottom/BagTab/Badge");
    ASSERT_NE(badge, nullptr);
    auto* image = badge->GetComponent<Image>();
    ASSERT_TRUE(image && image->sprite);
    EXPECT_EQ(image->sprite->name, "UI/Panel") << "a badge like the shop's count badges, not a spinner";
    EXPECT_GT(image->color.r, 0.8f);
    EXPECT_LT(image->color.g, 0.3f);
    auto* inv = InventoryArchive::Instance();
    struct Case {
        int badges;
        bool shown;
        std::string text;
    } cases[] = {{0, false, ""}, {1, true, "1"}, {3, true, "3"}, {120, true, "99+"}, {0, false, ""}};
    for (const Case& c : cases) {
        inv->ClearBadge();
        // Each item has its own id, from "Ball-0" up, so 120 calls stand for 120 different new
        // items; clearing first keeps the previous case out of the count.
        for (int i = 0; i < c.badges; ++i) inv->AddBadge("Ball-" + std::to_string(i));
        store->UpdateBadge();
        Frames(1);
        EXPECT_EQ(badge->ActiveSelf(), c.shown) << c.badges;
        // A hidden badge's text is not compared, so the empty strings in the 0 cases are just
        // fillers.
        if (!c.shown) continue;
        Text* count = At("MainScreenGroup/SideMenuBottom/BagTab/Badge/Count")->GetComponent<Text>();
        EXPECT_EQ(count->text, c.text);
        std::vector<UIDrawItem> items;
        // The component's text alone does not prove that it is drawn, so the draw list is
        // collected at the fixture's screen size and searched for it.
        ui::CollectDrawList(1080, 1920, items);
        bool drawn = false;
        for (const auto& it : items)
            if (it.kind == UIDrawItem::Text && it.text == c.text) {
                drawn = true;
                // Measured with the font size and width of the draw item itself, so a count that
                // would wrap inside the badge fails.
                EXPECT_EQ(TextMeasurer::Measure(it.text, it.fontSize, it.w).lines, 1) << c.text;
            }
        EXPECT_TRUE(drawn) << c.text;
    }
}

TEST_F(HomeLooksTest, TheFriendMatchBannerSlidesInBelowTheTopBar) {
    GameObject* banner = At("MainScreenGroup/Popups/friendMatchPopup");
    GameObject* bar = At("MainScreenGroup/SideMenuTop");
    ASSERT_TRUE(banner && bar);
    const Box top = BoxOf(bar);
    // Parked means that the banner's bottom edge is no lower than the bar's top edge.
    EXPECT_GE(BoxOf(banner).b, top.t) << "parked out of sight above the screen";
    banner->GetComponent<FriendMatchPopup>()->Show(true, "kim");
    Frames(40);
    const Box shown = BoxOf(banner);
    EXPECT_LE(shown.t, top.b) << "the balances stay in sight";
    // With the bar's bottom at 1800, the banner's top has to come to rest between 1740 and 1800.
    EXPECT_GE(shown.t, top.b - 60) << "close under the bar";
    // Declining must send the banner back to where it was parked, not just leave it in place.
    banner->GetComponent<FriendMatchPopup>()->OnNoButtonClick();
    Frames(40);
    EXPECT_GE(BoxOf(banner).b, top.t);
}

TEST_F(HomeLooksTest, TheProfileCardPicturesTheDriverAsTheBagDoes) {
    Catalog driver;
    driver.ItemId = "Driver-T3-0003000";
    driver.ItemClass = "driver";
    driver.DisplayName = "Hammer";
    driver.CustomData = R"({"grade":"t3"})";
    // The catalog gets the driver before the popup draws, because both OnDraw and ItemPicture are
    // handed only its id.
    store->OnCompleteGetCatalogItems({driver});
    GameObject* root = At("MainScreenGroup/Popups/profilePopup");
    ASSERT_NE(root, nullptr);
    auto* popup = root->GetComponent<ProfilePopup>();
    PlayerInfo info;
    info.name = "robin";
    popup->OnDraw(&info, driver.ItemId);
    Frames(1);
    ASSERT_TRUE(popup->imageDriver && popup->imageDriver->sprite);
    // Compares the sprite itself with the one ItemPicture gives; the name check after it pins
    // which picture that is, so two equal but wrong pictures do not pass.
    EXPECT_EQ(popup->imageDriver->sprite, ItemPicture(driver.ItemId));
    EXPECT_EQ(popup->imageDriver->sprite->name, "Shop/driver/t3");
}

TEST_F(HomeLooksTest, TheMegaDealsTileCountsStayInsideTheirTiles) {
    AddDeal(R"({"grade":"t2"})");
    if (HasFatalFailure()) return;
    // Needed before the card is shown, so that its layout and the widths below come from the text
    // renderer's measurements.
    TextRenderer::InstallMeasurer();
    card->Show();
    Frames(1);
    // Index 1 is the content tagged "1-2", the coins.
    ASSERT_EQ(card->textCounts[1]->text, "x2000");
    constexpr float kMargin = 8;
    for (size_t i = 0; i < 2; ++i) {
        GameObject* tile = card->listCards[i].Get();
        ASSERT_TRUE(tile->ActiveSelf());
        Text* count = card->textCounts[i].Get();
        if (count->text.empty()) continue;
        const Box t = BoxOf(tile), c = BoxOf(count->GetGameObject());
        // The size the text is drawn at can depend on the box width, so the width is measured at
        // that size and not at the component's nominal one.
        const int font = count->DrawnFontSize(c.r - c.l, 1.0f);
        const float width = TextMeasurer::Measure(count->text, font, 0).width;
        EXPECT_LE(width, c.r - c.l) << count->text;
        // Where the drawn text lies, by its alignment.
        float left = c.l, right = c.r;
        // For a box from 100 to 200 and a text 40 wide, right alignment gives 160 to 200, left 100
        // to 140 and centre 130 to 170.
        if (count->alignment == Text::Alignment::Right) left = c.r - width;
        else if (count->alignment == Text::Alignment::Left) right = c.l + width;
        else left = (c.l + c.r - width) / 2, right = (c.l + c.r + width) / 2;
        EXPECT_LE(right, t.r - kMargin) << count->text;
        EXPECT_GE(left, t.l + kMargin) << count->text;
        // The top edge needs only half the side margin, 4 units, and is taken from the count's box
        // and not from the drawn text.
        EXPECT_LE(c.t, t.t - kMargin / 2) << count->text;
    }
}

TEST_F(HomeLooksTest, ADescriptionBubbleIsOfferedOnlyWithSomethingInIt) {
    AddDeal(R"({"grade":"t2"})");  // no description
    if (HasFatalFailure()) return;
    MegaDealPopup* popup = card->megaDealPopup.Get();
    popup->Show({"MEGADEAL-1-1", "MEGADEAL-1-2"});
    Frames(1);
    // Returns a reference into the popup's row, so later checks see its current state. An unknown
    // name is recorded as a failure and the first view returned, since a reference must refer to
    // something.
    auto view = [&](size_t row, const std::string& name) -> MegaDealPopupItem::MegaDealPopupItemData& {
        for (auto& v : popup->listMegaDealPopupItems[row]->megaDealPopupItemDatas)
            if (v.name == name) return v;
        ADD_FAILURE() << name;
        return popup->listMegaDealPopupItems[row]->megaDealPopupItemDatas.front();
    };
    auto& avatar = view(0, "avatar");
    ASSERT_EQ(popup->listMegaDealPopupItems[0]->ShownView(), "avatar");
    ASSERT_TRUE(avatar.imageTalk && avatar.buttonInfo && avatar.icon);
    // The caddie's face is in the bubble, so the info button opens it.
    EXPECT_TRUE(avatar.buttonInfo->GetGameObject()->ActiveSelf());
    // The bubble must show the same sprite as the row's icon, which the next check ties to the
    // avatar's item picture.
    EXPECT_EQ(avatar.imageTalk->sprite, avatar.icon->sprite);
    EXPECT_EQ(avatar.imageTalk->sprite, ItemPicture("Avatar-Ava"));
    avatar.buttonInfo->onClick.Invoke();
    EXPECT_TRUE(avatar.gameObjectTalk->ActiveSelf());
    EXPECT_TRUE(avatar.imageTalk->GetGameObject()->ActiveInHierarchy());
    // A ball row with neither a description nor a picture in its bubble offers no button.
    Catalog ball;
    ball.ItemId = "Ball-Plain";
    ball.ItemClass = "ball";
    ball.DisplayName = "Plain";
    ball.CustomData = R"({"grade":"t1","WIND":"5"})";
    // Copied while the ball has no description; the pack keeps only its deal tag, so any
    // description shown later comes from the ball's row.
    Catalog pack = ball;
    pack.ItemId = "Bundle-Ball-Plain-10";
    pack.CustomData = R"({"MEGADEAL":"1-3"})";
    pack.Bundle = engine::backend::CatalogBundle{};
    // Ten of one ball are listed as the same id ten times, not as an id with a count.
    pack.Bundle->BundledItems = std::vector<std::string>(10, ball.ItemId);
    store->OnCompleteGetCatalogItems({ball, pack});
    popup->Show({"MEGADEAL-1-3"});
    Frames(1);
    auto& balls = view(0, "ball");
    ASSERT_EQ(popup->listMegaDealPopupItems[0]->ShownView(), "ball");
    ASSERT_TRUE(balls.buttonInfo);
    EXPECT_FALSE(balls.buttonInfo->GetGameObject()->ActiveSelf());
    // With a description it is offered again.
    ball.CustomData = R"({"grade":"t1","WIND":"5","desc":"Cuts the wind."})";
    // The same ids are sent again with new data, and the popup is shown again to read it.
    store->OnCompleteGetCatalogItems({ball, pack});
    popup->Show({"MEGADEAL-1-3"});
    Frames(1);
    // `balls` was taken before the second Show, so this relies on the popup reusing its row views
    // instead of rebuilding them.
    EXPECT_TRUE(balls.buttonInfo->GetGameObject()->ActiveSelf());
    EXPECT_EQ(balls.textTalk->text, "Cuts the wind.");
}

}  // namespace
