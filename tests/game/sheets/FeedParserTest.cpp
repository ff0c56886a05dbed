// Reading feed answers into sheets: cell names, comment rows and columns, row-count changes,
// and answers that must leave the sheet as it was.
#include <gtest/gtest.h>

#include "FeedDocs.h"
#include "engine/core/Log.h"
#include "game/sheets/FeedParser.h"
#include "game/sheets/SheetOps.h"

namespace golf {
namespace {

using ItemSheetTypes::CurrencyInfo;
using ItemSheetTypes::SheetCurrencyInfo;
using test::Cell;
using test::FeedDocument;
using test::GridCells;

// calls separates no answer from one and from several, which result alone could not do.
struct Parsed {
    std::string name;
    int result = 0;
    int calls = 0;
};

Parsed Parse(SheetCurrencyInfo& sheet, const std::string& answer) {
    Parsed p;
    // The callback writes to the local p by reference, so it has to run before ParseLoaded
    // returns. The empty reference stands where a loader object would be passed.
    detail::ParseLoaded(sheet, answer, engine::Ref<engine::GameObject>(), "caller name", [&](const std::string& n, int r) {
        p.name = n;
        p.result = r;
        ++p.calls;
    });
    return p;
}

SheetCurrencyInfo SheetOfLength(int n) {
    SheetCurrencyInfo sheet;
    SheetCurrencyInfo::RowArray rows;
    // Ids from 100 and the text "old" cannot be confused with the rows of DataRows, whose ids
    // start at 0, so a test can tell which rows it is looking at.
    for (int i = 0; i < n; ++i) rows.push_back(std::make_shared<CurrencyInfo>(100 + i, "old", "old", CurrencyInfo::eCategory::none));
    sheet.SetRows(std::move(rows));
    return sheet;
}

const std::vector<std::string> kHeader{"int id", "string name", "string imagename", "eNum category"};

std::vector<std::vector<std::string>> DataRows(int n) {
    std::vector<std::vector<std::string>> grid{kHeader};
    // Even rows use "Jewelry" with a capital, so each load also goes through the conversion of
    // enumeration texts to member names.
    for (int i = 0; i < n; ++i) grid.push_back({std::to_string(i), "N" + std::to_string(i), "img", i % 2 ? "coin" : "Jewelry"});
    return grid;
}

TEST(FeedParser, CellNamesToGridPositions) {
    // Columns and rows count from 0. "CZ" is 3 * 26 + 25 = 103, the last known column, so "DA1" is
    // refused. Names in lower case, with a row of 0, or with anything after the digits give -1 for
    // both parts.
    const std::tuple<const char*, int, int> cases[] = {
        {"A1", 0, 0}, {"Z3", 25, 2}, {"AA10", 26, 9}, {"CZ1", 103, 0}, {"B1000000", 1, 999999},
        {"A", -1, -1}, {"12", -1, -1}, {"DA1", -1, -1}, {"ABC1", -1, -1}, {"A0", -1, -1},
        {"A99999999", -1, -1}, {"a1", -1, -1}, {"A1B", -1, -1}, {"", -1, -1}, {"A-1", -1, -1},
    };
    for (auto [name, column, row] : cases) EXPECT_EQ(GetColumnRow(name), std::make_pair(column, row)) << name;
    EXPECT_EQ(SheetColumnNames().size(), 104u);
    EXPECT_EQ(SheetColumnNames()[26], "AA");
    EXPECT_EQ(SheetColumnNames()[103], "CZ");
}

TEST(FeedParser, JsonPartOfTheAnswer) {
    // The cut runs from the first opening brace to the last closing one, so the nested object
    // stays whole.
    EXPECT_EQ(GetJson("cb({\"a\":{\"b\":1}});"), "{\"a\":{\"b\":1}}");
    EXPECT_EQ(GetJson("no braces"), "no braces");
    // With the closing brace ahead of the opening one there is nothing to cut, and the text comes
    // back unchanged.
    EXPECT_EQ(GetJson("} backwards {"), "} backwards {");
}

TEST(FeedParser, CommentRowsAndColumnsAreDropped) {
    // The first row is a comment, so the second becomes the header, and its "// remark" removes
    // column B throughout. Of the data rows, the one starting with "//", the one without a text in
    // column A and the blank one are dropped. Rows 1 and 3 remain.
    std::vector<Cell> cells = GridCells({
        {"// notes", "ignored", "", "", ""},
        {"int id", "// remark", "string name", "string imagename", "eNum category"},
        {"1", "x", "Jewel", "Jewelry", "jewelry"},
        {"// 2", "x", "skipped", "skipped", "coin"},
        {"", "x", "no column A", "", "coin"},
        {},
        {"3", "x", "Coin", "Coin", "Coin"},
    });
    // Two rows match the two that survive, so no row mismatch may be logged.
    SheetCurrencyInfo sheet = SheetOfLength(2);
    engine::LogCapture log;
    Parsed p = Parse(sheet, FeedDocument(cells));
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(p.name, "caller name");
    EXPECT_FALSE(log.Contains("Row mismatch"));
    ASSERT_EQ(sheet.Length(), 2);
    EXPECT_EQ(sheet[0], (CurrencyInfo{1, "Jewel", "Jewelry", CurrencyInfo::eCategory::jewelry}));
    EXPECT_EQ(sheet[1], (CurrencyInfo{3, "Coin", "Coin", CurrencyInfo::eCategory::coin}));
}

TEST(FeedParser, ColumnWithoutHeaderIsDroppedAndLaterColumnsMoveUp) {
    // Column B has no header, so "lost" is dropped and columns C to E fill the second to fourth
    // fields. The sixth column lies beyond the row's four fields and is ignored.
    std::vector<Cell> cells = GridCells({
        {"int id", "", "string name", "string imagename", "eNum category", "extra"},
        {"5", "lost", "Name", "Image", "none", "ignored"},
    });
    SheetCurrencyInfo sheet = SheetOfLength(1);
    ASSERT_EQ(Parse(sheet, FeedDocument(cells)).result, 1);
    EXPECT_EQ(sheet[0], (CurrencyInfo{5, "Name", "Image", CurrencyInfo::eCategory::none}));
}

TEST(FeedParser, RowCountChangesResizeTheSheet) {
    // Against five existing rows, 3 covers shrinking and 8 covers growing.
    for (int loaded : {3, 8}) {
        SheetCurrencyInfo sheet = SheetOfLength(5);
        auto before = sheet.ToArray();
        engine::LogCapture log;
        Parsed p = Parse(sheet, FeedDocument(GridCells(DataRows(loaded))));
        EXPECT_EQ(p.result, 1);
        EXPECT_TRUE(log.Contains("Tablora: Row mismatch, loaded data contains " + std::to_string(loaded) +
                                 " rows wheras the compiled code expects 5 rows"));
        ASSERT_EQ(sheet.Length(), loaded);
        for (int i = 0; i < loaded; ++i) EXPECT_EQ(sheet[i].id, i);
        // A changed count installs a new array. Code that still holds the old one keeps a complete
        // table of five rows.
        EXPECT_NE(before, sheet.ToArray());
        EXPECT_EQ(before->size(), 5u);
    }
}

TEST(FeedParser, HeaderOnlyWorksheetEmptiesTheSheet) {
    SheetCurrencyInfo sheet = SheetOfLength(4);
    engine::LogCapture log;
    // A worksheet with a header and no data is a valid answer, unlike one without a header, which
    // gives -2.
    EXPECT_EQ(Parse(sheet, FeedDocument(GridCells({kHeader}))).result, 1);
    EXPECT_TRUE(log.Contains("loaded data contains 0 rows wheras the compiled code expects 4 rows"));
    EXPECT_EQ(sheet.Length(), 0);
    // On an empty sheet Random returns null even though the picker offers index 0.
    EXPECT_EQ(sheet.Random([](int, int) { return 0; }), nullptr);
}

TEST(FeedParser, SameCountKeepsTheArrayWithNewRows) {
    SheetCurrencyInfo sheet = SheetOfLength(3);
    auto before = sheet.ToArray();
    auto oldRow = sheet.Item(0);
    engine::LogCapture log;
    EXPECT_EQ(Parse(sheet, FeedDocument(GridCells(DataRows(3)))).result, 1);
    EXPECT_FALSE(log.Contains("Row mismatch"));
    // With an equal count the array object stays and its entries are replaced by new row objects.
    // Holders of the array see the new data, while holders of a single row keep the old.
    EXPECT_EQ(before, sheet.ToArray());
    EXPECT_EQ((*before)[2]->name, "N2");
    EXPECT_EQ(oldRow->id, 100);  // a row obtained earlier keeps its values
}

TEST(FeedParser, BadAnswersLeaveTheRowsAndAnswerOnce) {
    std::vector<std::vector<std::string>> badEnum = DataRows(3);
    // Index 0 is the header, so this spoils the second data row. The first one converts correctly
    // by then and still must not reach the sheet.
    badEnum[2][3] = "gold";
    std::vector<std::vector<std::string>> emptyEnum = DataRows(3);
    emptyEnum[1][3] = "";
    const std::pair<const char*, std::string> answers[] = {
        {"not JSON", "gdata.io.handleScriptLoaded(oops);"},
        {"no feed", "{\"entry\":[]}"},
        {"entry not a list", "{\"feed\":{\"entry\":3}}"},
        {"no header row", FeedDocument({{"B1", "only column B"}})},
        {"too few columns", FeedDocument(GridCells({{"int id", "string name"}, {"1", "x"}}))},
        {"unknown member", FeedDocument(GridCells(badEnum))},
        {"empty enumeration cell", FeedDocument(GridCells(emptyEnum))},
    };
    for (const auto& [what, answer] : answers) {
        SheetCurrencyInfo sheet = SheetOfLength(5);
        auto before = sheet.ToArray();
        // This copies the row pointers, so the later comparison detects a replaced row object even
        // when the array itself is the same.
        auto rows = *before;
        engine::LogCapture log;
        Parsed p = Parse(sheet, answer);
        EXPECT_EQ(p.result, -2) << what;
        EXPECT_EQ(p.calls, 1) << what;
        EXPECT_EQ(sheet.ToArray(), before) << what;
        EXPECT_EQ(*sheet.ToArray(), rows) << what;
        EXPECT_TRUE(log.Contains("rows unchanged")) << what;
    }
}

TEST(FeedParser, BadCellNamesAreSkippedAndFarRowsCostNoGrid) {
    std::vector<Cell> cells = GridCells(DataRows(1));
    // The refused cells must not stop the load: the good cells around them still give a result of
    // 1.
    cells.push_back({"A", "no digits"});
    cells.push_back({"ZZ5", "unknown letters"});
    cells.push_back({"A99999999999", "huge row"});
    cells.push_back({"A999999", "7"});  // a far row: one more data row, not a huge grid
    cells.push_back({"B999999", "Far"});
    cells.push_back({"C999999", "far"});
    cells.push_back({"D999999", "coin"});
    SheetCurrencyInfo sheet = SheetOfLength(2);
    engine::LogCapture log;
    ASSERT_EQ(Parse(sheet, FeedDocument(cells)).result, 1);
    // Row 999999 follows directly on row 2 and becomes the second data row. The empty rows between
    // them add nothing to the length.
    ASSERT_EQ(sheet.Length(), 2);
    EXPECT_EQ(sheet[1], (CurrencyInfo{7, "Far", "far", CurrencyInfo::eCategory::coin}));
    EXPECT_TRUE(log.Contains("skipped the cell 'ZZ5'"));
    EXPECT_TRUE(log.Contains("skipped the cell 'A99999999999'"));
    EXPECT_TRUE(log.Contains("skipped the cell 'A'"));
}

TEST(FeedParser, LaterEntryForTheSameCellWins) {
    std::vector<Cell> cells = GridCells(DataRows(1));
    // B2 is the name in the first data row and already holds "N0" from DataRows.
    cells.push_back({"B2", "Replaced"});
    SheetCurrencyInfo sheet = SheetOfLength(1);
    ASSERT_EQ(Parse(sheet, FeedDocument(cells)).result, 1);
    EXPECT_EQ(sheet[0].name, "Replaced");
}

}  // namespace
}  // namespace golf
