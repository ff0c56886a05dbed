// Shared set-up of the tests that download or cache: an engine, a feed server on loopback with
// the feed address pointed at it, a fresh data folder, and the containers back at their
// built-in rows with test ids.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "FeedDocs.h"
#include "FeedServer.h"
#include "engine/core/Engine.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "game/sheets/SheetContainers.h"
#include "game/tables/ItemSheet.h"
#include "game/tables/ShopSheet.h"

namespace golf::test {

inline const std::string kShopKey = "shopKey";
inline const std::vector<std::string> kShopG{"bundleG", "dropG"};
inline const std::string kItemKey = "itemKey";
inline const std::vector<std::string> kItemG{"driverG", "avatarG", "ballG", "currencyG"};
inline const std::string kVersionKey = "versionKey";
inline const std::string kVersionG = "versionG";

inline void ResetTables() {
    EnsureFeedDefaults();
    ShopSheet& shop = ShopSheet::Instance();
    shop.bundle.Init();
    shop.drop.Init();
    ItemSheet& items = ItemSheet::Instance();
    items.driverInfo.Init();
    items.avatarInfo.Init();
    items.ballInfo.Init();
    items.currencyInfo.Init();
    shop.SetSpreadsheetId(kShopKey, kShopG);
    items.SetSpreadsheetId(kItemKey, kItemG);
    VersionSheet::Instance().SetSpreadsheetId(kVersionKey, {kVersionG});
    VersionSheet::Instance().version.Init();
}

class SheetFixture : public ::testing::Test {
protected:
    SheetFixture() : address_(server.Port()) {
        engine::DataFolder::SetPath(folder.Path());
        ResetTables();
    }
    ~SheetFixture() override { engine::Http::Shutdown(); }

    // Serves every worksheet of the built-in tables at the test ids.
    void ServeBuiltInTables() {
        ShopSheetTypes::SheetBundle bundle;
        bundle.Init();
        ShopSheetTypes::SheetDrop drop;
        drop.Init();
        ItemSheetTypes::SheetDriverInfo driver;
        driver.Init();
        ItemSheetTypes::SheetAvatarInfo avatar;
        avatar.Init();
        ItemSheetTypes::SheetBallInfo ball;
        ball.Init();
        ItemSheetTypes::SheetCurrencyInfo currency;
        currency.Init();
        server.Serve(kShopKey, kShopG[0], SheetFeed(bundle));
        server.Serve(kShopKey, kShopG[1], SheetFeed(drop));
        server.Serve(kItemKey, kItemG[0], SheetFeed(driver));
        server.Serve(kItemKey, kItemG[1], SheetFeed(avatar));
        server.Serve(kItemKey, kItemG[2], SheetFeed(ball));
        server.Serve(kItemKey, kItemG[3], SheetFeed(currency));
    }

    // Serves a version sheet whose rows point at the test ids.
    void ServeVersions(int shopVersion, int itemVersion) {
        std::vector<std::vector<std::string>> grid{
            {"string id", "string spreadsheetId", "string[] gId", "int version"},
            {"Shop", kShopKey, kShopG[0] + "," + kShopG[1], std::to_string(shopVersion)},
            {"Item", kItemKey, kItemG[0] + "," + kItemG[1] + "," + kItemG[2] + "," + kItemG[3],
             std::to_string(itemVersion)},
        };
        server.Serve(kVersionKey, kVersionG, FeedDocument(GridCells(grid)));
    }

    engine::Engine engine;
    FeedServer server;
    TempFolder folder;

private:
    FeedAddress address_;
};

// Records what a sheet operation answered, and how often.
struct Answer {
    std::string name;
    int result = 0;
    int calls = 0;
    SheetCallback Callback() {
        return [this](const std::string& n, int r) {
            name = n;
            result = r;
            ++calls;
        };
    }
};

}  // namespace golf::test
