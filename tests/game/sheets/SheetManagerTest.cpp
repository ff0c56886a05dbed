// The version check against the loopback feed: first run, current tables from the cache,
// failed downloads, and version sheets that must not be trusted.
#include <gtest/gtest.h>

#include <filesystem>

#include "SheetFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/Json.h"
#include "game/sheets/SheetManager.h"

namespace golf::test {
namespace {

// Runs the manager's version check from start to end against the loopback feed and judges it by
// its log lines, the server's hit counts, the rows in the tables and the version cache file. A
// test sets the routes first and then creates the manager, whose first frame starts the check.
// Later runs in the same test keep the manager, the server and the folder, so they find the cache
// that the first run wrote. Tables are emptied between steps so that rows found afterwards must
// have been loaded.
class SheetManagerRun : public SheetFixture {
protected:
    // The flag is set after the component is added but before a frame has run, so the manager must
    // not read it before its first frame.
    SheetManager* MakeManager(bool registerBuiltIns = true) {
        auto* go = engine::GameObject::Create("SheetManager");
        auto* manager = go->AddComponent<SheetManager>();
        manager->registerBuiltInSheets = registerBuiltIns;
        return manager;
    }

    // Runs the check (started by the manager's first frame, or again by RunUpdate) to its end.
    bool RunToEnd(SheetManager* manager, bool again = false) {
        // RunUpdate has to reset Completed() itself, or the wait below could end on the state of
        // the previous run.
        if (again) manager->RunUpdate();
        return PumpUntil(engine, [&] { return manager->Completed(); }, 10.0);
    }

    // Counts requests for the six table worksheets, two of the shop and four of the items.
    // Requests for the version sheet are left out.
    int TableHits() const {
        int hits = 0;
        for (const auto& g : kShopG) hits += server.Hits(kShopKey, g);
        for (const auto& g : kItemG) hits += server.Hits(kItemKey, g);
        return hits;
    }

    // Version of each row of the version cache file.
    std::map<std::string, int> CachedVersions() const {
        std::map<std::string, int> out;
        auto text = engine::File::ReadAllText(folder.Path() + "/version.bytes");
        // Without a cache file the map is empty, which differs from a file whose rows hold version
        // -1.
        if (!text) return out;
        Json doc = Json::parse(*text);
        for (const auto& row : doc["items"]) out[row["id"]] = row["version"];
        return out;
    }

    // The avatar and ball tables keep their rows, so only the four emptied here can show where
    // their rows came from.
    void EmptyTables() {
        ShopSheet::Instance().bundle.SetRows({});
        ShopSheet::Instance().drop.SetRows({});
        ItemSheet::Instance().driverInfo.SetRows({});
        ItemSheet::Instance().currencyInfo.SetRows({});
    }
};

TEST_F(SheetManagerRun, FirstRunDownloadsEverySpreadsheetAndCachesIt) {
    // These versions equal those of the built-in rows, yet both spreadsheets must be downloaded,
    // because the fresh folder holds no cache.
    ServeVersions(200, 300);
    ServeBuiltInTables();
    EmptyTables();
    engine::LogCapture log;
    SheetManager* manager = MakeManager();
    ASSERT_TRUE(RunToEnd(manager));
    EXPECT_TRUE(log.Contains("Run Shop"));
    EXPECT_TRUE(log.Contains("Run Item"));
    EXPECT_TRUE(log.Contains("OnCompleteSheetsFileSave Shop 1"));
    EXPECT_TRUE(log.Contains("OnCompleteSheetsFileSave Item 1"));
    EXPECT_EQ(log.Count("OnCompleteVersionFileSave Verion 1"), 1u);
    EXPECT_EQ(log.Count("OnCompleteAll listReloadFail 0 listFileLoadFail : 0"), 1u);
    // Six worksheets, two plus four, each fetched once.
    EXPECT_EQ(TableHits(), 6);
    EXPECT_EQ(ShopSheet::Instance().bundle.Length(), 279);
    EXPECT_EQ(ItemSheet::Instance().currencyInfo.Length(), 4);
    for (const char* file : {"bundle", "drop", "driverInfo", "avatarInfo", "ballInfo", "currencyInfo", "version"})
        EXPECT_TRUE(engine::File::Exists(folder.Path() + "/" + file + ".bytes")) << file;
    EXPECT_EQ(CachedVersions(), (std::map<std::string, int>{{"Shop", 200}, {"Item", 300}}));
    // The downloaded version sheet named the worksheets.
    EXPECT_EQ(ShopSheet::Instance().drop.gId, kShopG[1]);
    EXPECT_TRUE(manager->PendingList().empty());
}

TEST_F(SheetManagerRun, CurrentTablesComeFromTheCacheWithoutDownloads) {
    ServeVersions(200, 300);
    ServeBuiltInTables();
    SheetManager* manager = MakeManager();
    ASSERT_TRUE(RunToEnd(manager));
    const int hitsAfterFirst = TableHits();

    // With the rows gone and no new table requests allowed, the 279 and 14 rows expected below can
    // only come from the cache files.
    EmptyTables();
    engine::LogCapture log;
    ASSERT_TRUE(RunToEnd(manager, true));
    EXPECT_EQ(TableHits(), hitsAfterFirst);
    // "Run " with its space is the start of the line logged for each spreadsheet that is
    // downloaded, so this covers Shop and Item together.
    EXPECT_FALSE(log.Contains("Run "));
    EXPECT_TRUE(log.Contains("OnCompleteSheetsFileLoad Shop 1"));
    EXPECT_TRUE(log.Contains("OnCompleteSheetsFileLoad Item 1"));
    EXPECT_EQ(log.Count("OnCompleteVersionFileSave Verion 1"), 1u);
    EXPECT_TRUE(log.Contains("OnCompleteAll listReloadFail 0 listFileLoadFail : 0"));
    EXPECT_EQ(ShopSheet::Instance().bundle.Length(), 279);
    EXPECT_EQ(ItemSheet::Instance().driverInfo.Length(), 14);
}

TEST_F(SheetManagerRun, FailedDownloadLoadsTheCacheAndIsCountedAndRetried) {
    ServeVersions(200, 300);
    ServeBuiltInTables();
    SheetManager* manager = MakeManager();
    ASSERT_TRUE(RunToEnd(manager));

    // Newer tables are announced, but the bundle worksheet cannot be fetched.
    ServeVersions(201, 301);
    // One failing worksheet of two fails the whole Shop spreadsheet, which is then loaded from its
    // cache. Item is not affected and moves on to 301.
    server.Set(kShopKey, kShopG[0], {FeedServer::Mode::Status, "", 500, 0});
    EmptyTables();
    {
        // The inner scope ends this capture before the third run, which must log "Run Shop" on its
        // own.
        engine::LogCapture log;
        ASSERT_TRUE(RunToEnd(manager, true));
        EXPECT_TRUE(log.Contains("Run Shop"));
        EXPECT_TRUE(log.Contains("OnCompleteSheetsFileLoad Shop 1"));
        EXPECT_TRUE(log.Contains("OnCompleteSheetsFileSave Item 1"));
        EXPECT_TRUE(log.Contains("OnCompleteAll listReloadFail 1 listFileLoadFail : 0"));
        EXPECT_EQ(manager->ReloadFailList(), std::vector<std::string>{"Shop"});
    }
    EXPECT_EQ(ShopSheet::Instance().bundle.Length(), 279);  // from the cache
    // The cache keeps the version of the tables it holds, so the next run tries again.
    EXPECT_EQ(CachedVersions(), (std::map<std::string, int>{{"Shop", 200}, {"Item", 301}}));
    // Serving all tables again replaces the failing route. The feed still announces 201 and 301
    // while the cache holds 200 and 301, so only Shop is due.
    ServeBuiltInTables();
    engine::LogCapture log;
    ASSERT_TRUE(RunToEnd(manager, true));
    EXPECT_TRUE(log.Contains("Run Shop"));
    EXPECT_FALSE(log.Contains("Run Item"));
    EXPECT_TRUE(log.Contains("OnCompleteAll listReloadFail 0 listFileLoadFail : 0"));
    EXPECT_EQ(CachedVersions(), (std::map<std::string, int>{{"Shop", 201}, {"Item", 301}}));
}

TEST_F(SheetManagerRun, FailedDownloadWithoutCacheCountsBothAndStaysOutdated) {
    ServeVersions(200, 300);
    ServeBuiltInTables();
    // The ball worksheet answers after 1.0 s, past the 0.3 s time-out set below. The folder has no
    // item files to fall back on, so Item counts once as a failed download and once as a failed
    // load.
    server.Set(kItemKey, kItemG[2], {FeedServer::Mode::Delay, "", 200, 1.0});
    SheetManager* manager = MakeManager();
    // The time-out must be set before frames run, since the first frame starts the check.
    manager->SetTimeOut(0.3f);
    engine::LogCapture log;
    ASSERT_TRUE(RunToEnd(manager));
    EXPECT_TRUE(log.Contains("OnCompleteSheetsFileLoad Item -1"));
    EXPECT_TRUE(log.Contains("OnCompleteAll listReloadFail 1 listFileLoadFail : 1"));
    // Item is recorded as -1 instead of the announced 300, so the next run does not take it for
    // current.
    EXPECT_EQ(CachedVersions(), (std::map<std::string, int>{{"Shop", 200}, {"Item", -1}}));
    EXPECT_EQ(ItemSheet::Instance().driverInfo.Length(), 14);  // built-in rows stay
}

TEST_F(SheetManagerRun, FailedVersionDownloadEndsTheRunAtOnce) {
    server.Set(kVersionKey, kVersionG, {FeedServer::Mode::Status, "", 502, 0});
    ServeBuiltInTables();
    engine::LogCapture log;
    SheetManager* manager = MakeManager();
    ASSERT_TRUE(RunToEnd(manager));
    // The one failure counted is the version sheet itself. Without it there is nothing to compare,
    // so no table is requested and no version file is written.
    EXPECT_TRUE(log.Contains("OnCompleteAll listReloadFail 1 listFileLoadFail : 0"));
    EXPECT_EQ(TableHits(), 0);
    EXPECT_FALSE(engine::File::Exists(folder.Path() + "/version.bytes"));
}

TEST_F(SheetManagerRun, WithoutRegisteredOperationsTheSpreadsheetsStayPending) {
    ServeVersions(200, 300);
    SheetManager* manager = MakeManager(false);
    engine::LogCapture log;
    // The run's last step saves the version file; a second later the check is still not complete.
    ASSERT_TRUE(PumpUntil(engine, [&] { return log.Contains("OnCompleteVersionFileSave"); }, 30.0));
    for (int frame = 0; frame < 60; ++frame) engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(manager->Completed());
    EXPECT_TRUE(log.Contains("OnCompleteVersionFileSave Verion 1"));
    EXPECT_FALSE(log.Contains("OnCompleteAll"));
    // The pending names keep the order of the rows in the version sheet.
    EXPECT_EQ(manager->PendingList(), (std::vector<std::string>{"Shop", "Item"}));
}

TEST_F(SheetManagerRun, NegativeVersionIsDownloadedOnEveryRun) {
    // Both runs see the same numbers. Item at 300 is not downloaded the second time, but Shop at
    // -1 is, so a negative version never counts as current, even when it has not changed.
    ServeVersions(-1, 300);
    ServeBuiltInTables();
    SheetManager* manager = MakeManager();
    ASSERT_TRUE(RunToEnd(manager));
    engine::LogCapture log;
    ASSERT_TRUE(RunToEnd(manager, true));
    EXPECT_TRUE(log.Contains("Run Shop"));
    EXPECT_FALSE(log.Contains("Run Item"));
}

TEST_F(SheetManagerRun, UntrustedIdsFromTheVersionSheetAreRefused) {
    // Each row fails for its own reason: the Shop id contains dots and slashes, and Item names one
    // worksheet where four are needed. Both are refused before a table request goes out.
    std::vector<std::vector<std::string>> grid{
        {"string id", "string spreadsheetId", "string[] gId", "int version"},
        {"Shop", "../../etc", "bundleG,dropG", "5"},
        {"Item", kItemKey, "driverG", "5"},  // fewer worksheet ids than the container has members
    };
    server.Serve(kVersionKey, kVersionG, FeedDocument(GridCells(grid)));
    ServeBuiltInTables();
    engine::LogCapture log;
    SheetManager* manager = MakeManager();
    ASSERT_TRUE(RunToEnd(manager));
    EXPECT_TRUE(log.Contains("cannot go into a feed address"));
    EXPECT_TRUE(log.Contains("too few"));
    EXPECT_EQ(TableHits(), 0);
    for (const auto& path : server.Requests()) EXPECT_EQ(path.find(".."), std::string::npos) << path;
    // Two refused downloads, and two failed loads because the folder has no cache files.
    EXPECT_TRUE(log.Contains("OnCompleteAll listReloadFail 2 listFileLoadFail : 2"));
    EXPECT_EQ(ItemSheet::Instance().driverInfo.gId, kItemG[0]);  // ids unchanged
    EXPECT_EQ(CachedVersions(), (std::map<std::string, int>{{"Shop", -1}, {"Item", -1}}));
}

TEST_F(SheetManagerRun, OffSwitchDoesNothing) {
    ServeVersions(200, 300);
    SheetManager* manager = MakeManager();
    manager->SetIsUpdate(false);
    // The condition is never true, so frames run for the full 0.2 s. The hit count after it
    // includes the version sheet.
    PumpUntil(engine, [] { return false; }, 0.2);
    EXPECT_EQ(server.TotalHits(), 0);
    EXPECT_FALSE(manager->Completed());
}

}  // namespace
}  // namespace golf::test
