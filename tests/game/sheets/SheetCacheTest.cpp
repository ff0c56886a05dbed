// The JSON cache files of the sheets and the containers' cache operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "SheetFixture.h"
#include "engine/core/Log.h"
#include "game/core/Json.h"

namespace golf::test {
namespace {

// Checks that sheets saved as JSON files load back with the same rows, and that a failed load or
// save is answered with a negative result. Each operation reports to an Answer, which the tests
// read straight after the call without running frames, so the callback must have come before the
// call returns. A result of 1 means success, -1 a load that failed and -2 a write that failed. The
// last tests leave files aside and cover worksheet ids, lookups in the version sheet and random
// draws.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SheetCache : public ::testing::Test {
protected:
    // The containers are shared through Instance(), so rows and ids changed by one test would
    // still be there in the next without this reset.
    SheetCache() { ResetTables(); }
    TempFolder folder;
};

// Saves the built-in rows of one sheet type and loads them into a second object. The sheet's label
// names the file, so each type needs its own label to share a folder. A failing ASSERT leaves only
// this helper, and the caller goes on with the next type.
template <class SheetT>
void ExpectSaveLoadRoundTrip(const std::string& folder) {
    SheetT saved;
    saved.Init();
    Answer save;
    FileSave(saved, "n", folder, save.Callback());
    ASSERT_EQ(save.calls, 1);
    EXPECT_EQ(save.result, 1);
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + SheetT::label + ".bytes"));
    SheetT loaded;
    Answer load;
    FileLoad(loaded, "n", folder, load.Callback());
    ASSERT_EQ(load.result, 1) << SheetT::label;
    // Equal lengths are required before the loop, which indexes both sheets with the same i.
    ASSERT_EQ(loaded.Length(), saved.Length());
    for (int i = 0; i < saved.Length(); ++i) EXPECT_EQ(loaded[i], saved[i]) << SheetT::label << " row " << i;
}

TEST_F(SheetCache, EverySheetSavesAndLoadsBackFieldByField) {
    ExpectSaveLoadRoundTrip<ShopSheetTypes::SheetBundle>(folder.Path());
    ExpectSaveLoadRoundTrip<ShopSheetTypes::SheetDrop>(folder.Path());
    ExpectSaveLoadRoundTrip<ItemSheetTypes::SheetDriverInfo>(folder.Path());
    ExpectSaveLoadRoundTrip<ItemSheetTypes::SheetAvatarInfo>(folder.Path());
    ExpectSaveLoadRoundTrip<ItemSheetTypes::SheetBallInfo>(folder.Path());
    ExpectSaveLoadRoundTrip<ItemSheetTypes::SheetCurrencyInfo>(folder.Path());
    ExpectSaveLoadRoundTrip<VersionSheetTypes::SheetVersion>(folder.Path());
    // After seven saves the folder may hold nothing but .bytes files, so a save that goes through
    // a temporary file has to rename or remove it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().extension(), ".bytes") << "left behind: " << entry.path();
}

TEST_F(SheetCache, FileHoldsAnItemsListOfRecordsInColumnOrder) {
    ItemSheetTypes::SheetCurrencyInfo sheet;
    sheet.Init();
    Answer save;
    FileSave(sheet, "n", folder.Path(), save.Callback());
    auto text = engine::File::ReadAllText(folder.Path() + "/currencyInfo.bytes");
    ASSERT_TRUE(text);
    Json doc = Json::parse(*text);
    // The top-level object has "items" as its single member.
    ASSERT_EQ(doc.size(), 1u);
    ASSERT_EQ(doc["items"].size(), 4u);
    const Json& jewel = doc["items"][2];
    std::vector<std::string> keys;
    // The order of the keys is part of the check, so Json has to keep members in file order.
    // Sorted by name they would come out as category, id, imagename, name.
    for (auto it = jewel.begin(); it != jewel.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "imagename", "category"}));
    EXPECT_EQ(jewel["name"], "Jewel");
    EXPECT_EQ(jewel["category"], 1);
    EXPECT_NE(text->find('\n'), std::string::npos);  // pretty-printed
}

TEST_F(SheetCache, DefaultRowsAreWrittenAndReadBack) {
    ItemSheetTypes::SheetBallInfo sheet;
    // A row with nothing filled in still counts as a row: the load must give a length of 1, not 0.
    sheet.SetRows({std::make_shared<ItemSheetTypes::BallInfo>()});
    Answer save, load;
    FileSave(sheet, "n", folder.Path(), save.Callback());
    ASSERT_EQ(save.result, 1);
    ItemSheetTypes::SheetBallInfo loaded;
    FileLoad(loaded, "n", folder.Path(), load.Callback());
    ASSERT_EQ(load.result, 1);
    ASSERT_EQ(loaded.Length(), 1);
    EXPECT_EQ(loaded[0], ItemSheetTypes::BallInfo());
}

TEST_F(SheetCache, FilesWithOtherRowCountsLoadWithTheirCount) {
    // Neither file has the built-in number of rows, and the drop row lacks most members. Both must
    // still load with result 1, since the row count comes from the file.
    WriteFile(folder.Path() + "/drop.bytes", R"({"items":[{"id":7,"name":"only"}]})");
    WriteFile(folder.Path() + "/bundle.bytes", R"({"items":[]})");
    ShopSheet& shop = ShopSheet::Instance();
    Answer drop, bundle;
    FileLoad(shop.drop, "n", folder.Path(), drop.Callback());
    FileLoad(shop.bundle, "n", folder.Path(), bundle.Callback());
    EXPECT_EQ(drop.result, 1);
    ASSERT_EQ(shop.drop.Length(), 1);
    EXPECT_EQ(shop.drop[0].id, 7);
    EXPECT_EQ(shop.drop[0].count, 0);  // a missing member keeps its default
    EXPECT_EQ(bundle.result, 1);
    EXPECT_EQ(shop.bundle.Length(), 0);
    engine::LogCapture log;
    // An empty sheet gives a null row and a log line, so callers of RandomRow have to check the
    // pointer.
    EXPECT_EQ(RandomRow(shop.bundle), nullptr);
    EXPECT_TRUE(log.Contains("no row to draw"));
    ASSERT_NE(RandomRow(shop.drop), nullptr);
    EXPECT_EQ(RandomRow(shop.drop)->id, 7);  // one row: always that row
}

TEST_F(SheetCache, MissingOrUnreadableFilesCountAsMissing) {
    // Each pair is a name for the failure message and the file's text. The last one is valid JSON,
    // but 99999999999 is above 2147483647, the largest 32-bit int.
    const std::pair<const char*, const char*> files[] = {
        {"not JSON", "{\"items\": [ {\"id\": 1,"},
        {"no items list", "{\"rows\": []}"},
        {"items not a list", "{\"items\": 5}"},
        {"wrong field type", "{\"items\": [{\"id\": \"one\"}]}"},
        {"not an object", "[1, 2]"},
        {"empty file", ""},
        {"number out of range", "{\"items\": [{\"id\": 99999999999}]}"},
    };
    auto& sheet = ItemSheet::Instance().avatarInfo;
    // One copy serves all the cases, because no failed load may change the rows.
    auto before = sheet.ToArray();
    Answer missing;
    FileLoad(sheet, "avatar", folder.Path(), missing.Callback());
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(missing.name, "avatar");
    EXPECT_EQ(sheet.ToArray(), before);
    for (auto [what, text] : files) {
        WriteFile(folder.Path() + "/avatarInfo.bytes", text);
        // A new capture for each file, so that a message from an earlier case cannot satisfy the
        // check.
        engine::LogCapture log;
        Answer answer;
        FileLoad(sheet, "avatar", folder.Path(), answer.Callback());
        EXPECT_EQ(answer.calls, 1) << what;
        EXPECT_EQ(answer.result, -1) << what;
        EXPECT_EQ(sheet.ToArray(), before) << what;
        EXPECT_TRUE(log.Contains("unreadable")) << what;
    }
}

TEST_F(SheetCache, AFailedWriteAnswersAnError) {
    // The path given as the folder is a plain file, so no file can be created below it.
    WriteFile(folder.Path() + "/blocked", "a file where a folder should be");
    Answer answer;
    engine::LogCapture log;
    FileSave(ItemSheet::Instance().ballInfo, "ball", folder.Path() + "/blocked", answer.Callback());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.result, -2);
    EXPECT_TRUE(log.Contains("cannot write"));
}

TEST_F(SheetCache, SavingOneSheetLeavesTheOthersFile) {
    Answer a, b;
    FileSave(ShopSheet::Instance().drop, "n", folder.Path(), a.Callback());
    auto dropText = engine::File::ReadAllText(folder.Path() + "/drop.bytes");
    ShopSheet::Instance().bundle.SetRows({});
    FileSave(ShopSheet::Instance().bundle, "n", folder.Path(), b.Callback());
    EXPECT_EQ(engine::File::ReadAllText(folder.Path() + "/drop.bytes"), dropText);
    // The text is compared exactly: four spaces of indent, the empty list on one line and no
    // newline at the end. If the file is missing, value_or turns that into a plain mismatch.
    EXPECT_EQ(engine::File::ReadAllText(folder.Path() + "/bundle.bytes").value_or(""),
              "{\n    \"items\": []\n}");
}

TEST_F(SheetCache, ContainerFileOperationsCombineTheirMembers) {
    ItemSheet& items = ItemSheet::Instance();
    Answer saved;
    ItemSheetOps::FileSave("Item", folder.Path(), saved.Callback());
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.result, 1);
    EXPECT_EQ(saved.name, "Item");

    Answer all;
    ItemSheetOps::FileLoad("Item", folder.Path(), all.Callback());
    EXPECT_EQ(all.result, 1);

    // One file is removed and two tables are emptied. The driver table must stay at 0 rows while
    // the avatar table returns to 7, so one member's failure does not stop the others, yet the
    // combined answer is -1.
    std::filesystem::remove(folder.Path() + "/driverInfo.bytes");
    items.driverInfo.SetRows({});
    items.avatarInfo.SetRows({});
    Answer partial;
    ItemSheetOps::FileLoad("Item", folder.Path(), partial.Callback());
    EXPECT_EQ(partial.calls, 1);
    EXPECT_EQ(partial.result, -1);
    EXPECT_EQ(partial.name, "Item");
    EXPECT_EQ(items.driverInfo.Length(), 0);  // unchanged
    EXPECT_EQ(items.avatarInfo.Length(), 7);  // loaded

    // Nothing has saved a version file in this folder, so the load fails. The name passed in comes
    // back as it is and does not choose the file.
    Answer version;
    VersionSheetOps::FileLoad("Verion", folder.Path(), version.Callback());
    EXPECT_EQ(version.result, -1);
    EXPECT_EQ(version.name, "Verion");
}

TEST(SheetContainerIds, SetSpreadsheetIdNeedsOneIdPerMember) {
    ResetTables();
    engine::LogCapture log;
    // Three ids for two members are accepted: ids go by position, so "b" reaches drop and "c" is
    // left over. Too few ids are refused, and the container keeps the ones it had.
    EXPECT_TRUE(ShopSheetOps::SetSpreadsheetId("k2", {"a", "b", "c"}));
    EXPECT_EQ(ShopSheet::Instance().drop.gId, "b");
    EXPECT_FALSE(ItemSheetOps::SetSpreadsheetId("k3", {"only"}));
    EXPECT_TRUE(log.Contains("needs 4 worksheet ids, got 1"));
    EXPECT_EQ(ItemSheet::Instance().ballInfo.spreadsheetId, kItemKey);
    EXPECT_FALSE(VersionSheetOps::SetSpreadsheetId("k4", {}));
}

TEST(VersionSheetLookups, ByIdAndByPosition) {
    ResetTables();
    const auto& sheet = VersionSheet::Instance().version;
    EXPECT_TRUE(sheet.ContainsKey("Shop"));
    // Ids are case-sensitive, and Item() answers null for an unknown one.
    EXPECT_FALSE(sheet.ContainsKey("shop"));
    EXPECT_EQ(sheet.Item("shop"), nullptr);
    ASSERT_NE(sheet.Item("Item"), nullptr);
    EXPECT_EQ(sheet.Item("Item")->version, 300);
    EXPECT_EQ(sheet.shop().version, 200);
    EXPECT_EQ(sheet.item().id, "Item");
    EXPECT_EQ(sheet.shop().gId, std::vector<std::string>{kVersionG});
    VersionSheetTypes::SheetVersion one;
    one.SetRows({std::make_shared<VersionSheetTypes::Version>("Shop", "k", std::vector<std::string>{"g"}, 1)});
    // With a single row there is no item row, and item() throws where Item() would return null.
    EXPECT_THROW(one.item(), std::out_of_range);
}

TEST(SheetRandom, DrawsOnlyRowsOfTheSheet) {
    ResetTables();
    // A fixed seed makes the draws repeat from run to run. With 400 even draws from four rows, the
    // chance of missing a given row is 0.75 to the power 400, practically zero, so the set must
    // equal all four ids.
    engine::Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(RandomRow(ItemSheet::Instance().currencyInfo)->id);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace golf::test
