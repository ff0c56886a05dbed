// Refreshing the tables from a real feed server on loopback: every table read back equals the
// built-in one field by field; failed downloads leave the rows and answer once.
#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace golf::test {
namespace {

template <class SheetT>
void ExpectRowsEqualInit(const SheetT& sheet) {
    SheetT builtIn;
    builtIn.Init();
    // ASSERT stops this helper when the lengths differ, so the loop does not index past the end of
    // the shorter sheet.
    ASSERT_EQ(sheet.Length(), builtIn.Length()) << SheetT::label;
    for (int i = 0; i < builtIn.Length(); ++i) EXPECT_EQ(sheet[i], builtIn[i]) << SheetT::label << " row " << i;
}

template <class SheetT>
void Empty(SheetT& sheet) {
    sheet.SetRows({});
}

class FeedRoundTrip : public SheetFixture {};

TEST_F(FeedRoundTrip, EveryTableReloadsEqualToItsBuiltInRows) {
    ServeBuiltInTables();
    ShopSheet& shop = ShopSheet::Instance();
    ItemSheet& items = ItemSheet::Instance();
    // Start from empty tables so that every row has to come from the feed.
    Empty(shop.bundle);
    Empty(shop.drop);
    Empty(items.driverInfo);
    Empty(items.avatarInfo);
    Empty(items.ballInfo);
    Empty(items.currencyInfo);

    Answer shopAnswer, itemAnswer;
    ShopSheetOps::Reload("Shop", 10.0f, shopAnswer.Callback());
    ItemSheetOps::Reload("Item", 10.0f, itemAnswer.Callback());
    // Reload must return before the callback runs, so callers can finish their own set-up first.
    // The answers come only while the engine is being stepped.
    EXPECT_EQ(shopAnswer.calls + itemAnswer.calls, 0);  // downloads answer later
    ASSERT_TRUE(PumpUntil(engine, [&] { return shopAnswer.calls && itemAnswer.calls; }));
    EXPECT_EQ(shopAnswer.result, 1);
    EXPECT_EQ(shopAnswer.name, "Shop");
    EXPECT_EQ(itemAnswer.result, 1);
    ExpectRowsEqualInit(shop.bundle);
    ExpectRowsEqualInit(shop.drop);
    ExpectRowsEqualInit(items.driverInfo);
    ExpectRowsEqualInit(items.avatarInfo);
    ExpectRowsEqualInit(items.ballInfo);
    ExpectRowsEqualInit(items.currencyInfo);
    // The feed path and query, with the sheet's ids inserted as they are.
    auto requests = server.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(),
                        "/feeds/cells/shopKey/bundleG/public/basic?alt=json-in-script"),
              requests.end());
    // Successful loaders are gone.
    engine.Step(0.016f);
    EXPECT_EQ(engine::GameObject::Find("SheetLoader_bundle"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("SheetLoader_currencyInfo"), nullptr);
}

TEST_F(FeedRoundTrip, LoaderObjectCarriesTheContainersLoader) {
    ServeBuiltInTables();
    Answer answer;
    // The name given here comes back in the answer, while the loader object is named after the
    // sheet's label, ballInfo.
    golf::Reload(ItemSheet::Instance().ballInfo, "ball", 10.0f, answer.Callback());
    // The lookup has to come before the pumping, because a loader that succeeds is removed from
    // the scene.
    engine::GameObject* go = engine::GameObject::Find("SheetLoader_ballInfo");
    ASSERT_NE(go, nullptr);
    auto* loader = go->GetComponent<ItemSheet_Loader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->label, "ballInfo");
    // idx counts the container's sheets from 0: driverInfo, avatarInfo, ballInfo, currencyInfo.
    EXPECT_EQ(loader->idx, 2);
    ASSERT_TRUE(PumpUntil(engine, [&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.result, 1);
    EXPECT_EQ(answer.name, "ball");
}

struct FailureCase {
    const char* what;
    FeedServer::Route route;
    int expected;
};

TEST_F(FeedRoundTrip, FailedDownloadsLeaveTheRowsAndAnswerOnce) {
    ItemSheetTypes::SheetCurrencyInfo currency;
    currency.Init();
    const std::string doc = SheetFeed(currency);
    // A time-out answers -1 and the other failures -2. The error status and the dropped connection
    // carry a valid feed as their body, so the failure has to be noticed from the transfer and not
    // from the text.
    const FailureCase cases[] = {
        {"answer after the time-out", {FeedServer::Mode::Delay, doc, 200, 1.5}, -1},
        {"error status", {FeedServer::Mode::Status, doc, 500, 0}, -2},
        {"not found", {FeedServer::Mode::Status, "missing", 404, 0}, -2},
        {"dropped connection", {FeedServer::Mode::Drop, doc, 200, 0}, -2},
        {"empty body", {FeedServer::Mode::Empty, "", 200, 0}, -2},
        {"not a feed", {FeedServer::Mode::Serve, "<html>busy</html>", 200, 0}, -2},
    };
    auto& sheet = ItemSheet::Instance().currencyInfo;
    for (const auto& c : cases) {
        server.Set(kItemKey, kItemG[3], c.route);
        // A fresh single row is set on each pass, so the checks after the download do not depend
        // on the case before.
        sheet.SetRows({std::make_shared<ItemSheetTypes::CurrencyInfo>(9, "kept", "kept",
                                                                      ItemSheetTypes::CurrencyInfo::eCategory::coin)});
        auto before = sheet.ToArray();
        Answer answer;
        golf::Reload(sheet, "currency", 0.4f, answer.Callback());
        ASSERT_TRUE(PumpUntil(engine, [&] { return answer.calls > 0; }, 5.0)) << c.what;
        // Nothing more arrives later.
        PumpUntil(engine, [] { return false; }, c.route.mode == FeedServer::Mode::Delay ? 1.3 : 0.1);
        EXPECT_EQ(answer.calls, 1) << c.what;
        EXPECT_EQ(answer.result, c.expected) << c.what;
        EXPECT_EQ(sheet.ToArray(), before) << c.what;
        EXPECT_EQ(sheet[0].name, "kept") << c.what;
        // A failed download leaves its loader object in the scene.
        engine::GameObject* go = engine::GameObject::Find("SheetLoader_currencyInfo");
        ASSERT_NE(go, nullptr) << c.what;
        // The loader left behind is removed and a frame is stepped, so the lookup in the next pass
        // finds that pass's own loader.
        engine::GameObject::Destroy(go);
        engine.Step(0.016f);
    }
}

TEST_F(FeedRoundTrip, ContainerReportsTheSmallestResultOnceAfterAllMembers) {
    ServeBuiltInTables();
    ShopSheetTypes::SheetBundle bundle;
    bundle.Init();
    // Bundle answers after 1.0 s against a time-out of 0.3 s and gives -1, while drop loads with
    // 1. The container reports the smaller of the two.
    server.Set(kShopKey, kShopG[0], {FeedServer::Mode::Delay, SheetFeed(bundle), 200, 1.0});
    Answer answer;
    ShopSheetOps::Reload("Shop", 0.3f, answer.Callback());
    ASSERT_TRUE(PumpUntil(engine, [&] { return answer.calls > 0; }));
    PumpUntil(engine, [] { return false; }, 0.2);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.result, -1);
    EXPECT_EQ(answer.name, "Shop");
    // The sheet beside the failing one is still requested, and requested once.
    EXPECT_EQ(server.Hits(kShopKey, kShopG[1]), 1);

    // One member fails with -2 by its status and another with -1 by the time-out. The smallest
    // wins, so a -1 that arrives later must not replace the -2.
    server.Set(kItemKey, kItemG[1], {FeedServer::Mode::Status, "", 503, 0});
    server.Set(kItemKey, kItemG[2], {FeedServer::Mode::Delay, "", 200, 1.0});
    Answer items;
    ItemSheetOps::Reload("Item", 0.3f, items.Callback());
    ASSERT_TRUE(PumpUntil(engine, [&] { return items.calls > 0; }));
    EXPECT_EQ(items.result, -2);
}

TEST_F(FeedRoundTrip, IdsThatCannotGoIntoAnAddressAreRefused) {
    ServeBuiltInTables();
    auto& sheet = ItemSheet::Instance().currencyInfo;
    sheet.gId = "../../admin?x=";
    Answer answer;
    engine::LogCapture log;
    golf::Reload(sheet, "currency", 1.0f, answer.Callback());
    ASSERT_TRUE(PumpUntil(engine, [&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.result, -2);
    EXPECT_TRUE(log.Contains("refused"));
    // No request reached the server, so the id is refused before anything is sent, and the caller
    // still gets its answer.
    EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(FeedRoundTrip, DestroyingTheLoaderEndsTheDownloadWithoutAnAnswer) {
    ItemSheetTypes::SheetCurrencyInfo currency;
    currency.Init();
    server.Set(kItemKey, kItemG[3], {FeedServer::Mode::Delay, SheetFeed(currency), 200, 0.3});
    Answer answer;
    golf::Reload(ItemSheet::Instance().currencyInfo, "currency", 5.0f, answer.Callback());
    // Destroyed before the first frame after Reload. The server would answer after 0.3 s and the
    // pumping lasts 0.6 s, so a callback that survived its loader would show up in calls.
    engine::GameObject::Destroy(engine::GameObject::Find("SheetLoader_currencyInfo"));
    PumpUntil(engine, [] { return false; }, 0.6);
    EXPECT_EQ(answer.calls, 0);
}

}  // namespace
}  // namespace golf::test
