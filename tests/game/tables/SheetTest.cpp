// Accessors and enumerator of the sheet pattern, on a small sheet of its own.
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/tables/Sheet.h"

namespace golf {
namespace {

// The sheets below number their rows in tens, so an id also tells the position: 20 is the row at
// index 2.
struct Row {
    int id = 0;
};

// Holds n rows with the ids 0, 10, 20 and so on; an n of 0 gives an empty sheet.
class SmallSheet : public Sheet<Row> {
public:
    explicit SmallSheet(int n) : Sheet<Row>({2020, 1, 2, 3, 4, 5}, {"int id"}, n) {
        RowArray rows;
        for (int i = 0; i < n; ++i) rows.push_back(std::make_shared<Row>(Row{i * 10}));
        SetRows(std::move(rows));
    }
};

TEST(Sheet, EnumeratorWalksEveryRowAndStaysOnTheLast) {
    SmallSheet sheet(3);
    auto e = sheet.GetEnumerator();
    // Before the first MoveNext the enumerator stands on no row, so reading one throws.
    EXPECT_THROW(e.Current(), std::out_of_range);
    std::vector<int> seen;
    while (e.MoveNext()) seen.push_back(e.Current()->id);
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20}));
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(e.Current()->id, 20);
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current()->id, 0);

    SmallSheet empty(0);
    auto none = empty.GetEnumerator();
    EXPECT_FALSE(none.MoveNext());
}

// The enumerator keeps a position, not a copy of the rows. After one step it stands at index 0, so
// the next step reads index 1 of the new rows, which is 8, and the walk ends after two rows
// instead of three.
TEST(Sheet, EnumeratorReadsRowsReplacedDuringTheWalk) {
    SmallSheet sheet(3);
    auto e = sheet.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    Sheet<Row>::RowArray other{std::make_shared<Row>(Row{7}), std::make_shared<Row>(Row{8})};
    sheet.SetRows(other);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current()->id, 8);
    EXPECT_FALSE(e.MoveNext());
}

TEST(Sheet, IndexerRefusesPositionsOutsideTheRows) {
    SmallSheet sheet(2);
    EXPECT_EQ(sheet[1].id, 10);
    EXPECT_THROW(sheet[2], std::out_of_range);
    // A negative index must be refused as such and not turn into a huge unsigned one.
    EXPECT_THROW(sheet[-1], std::out_of_range);
    EXPECT_THROW(sheet.Item(5), std::out_of_range);
}

// The caller supplies the draw and gets the range 0 to Length, with the upper end excluded: for 4
// rows a draw of 3 gives id 30. An empty sheet has no valid draw, so the function is not called at
// all.
TEST(Sheet, RandomDrawsBelowLengthAndGivesNothingOnAnEmptySheet) {
    SmallSheet sheet(4);
    int seenLow = -1, seenHigh = -1;
    auto row = sheet.Random([&](int low, int high) {
        seenLow = low;
        seenHigh = high;
        return high - 1;
    });
    EXPECT_EQ(seenLow, 0);
    EXPECT_EQ(seenHigh, 4);
    EXPECT_EQ(row->id, 30);
    SmallSheet one(1);
    EXPECT_EQ(one.Random([](int low, int) { return low; })->id, 0);
    SmallSheet empty(0);
    bool drawn = false;
    EXPECT_EQ(empty.Random([&](int, int) {
        drawn = true;
        return 0;
    }),
              nullptr);
    EXPECT_FALSE(drawn);
    // A draw outside the range is refused rather than read.
    EXPECT_EQ(sheet.Random([](int, int high) { return high; }), nullptr);
}

// With an equal count the new rows go into the same array, so a reader holding it sees them. With
// another count the sheet takes a new array, and the old one keeps its two rows.
TEST(Sheet, ToArrayIsTheSheetsOwnArrayUntilTheCountChanges) {
    SmallSheet sheet(2);
    auto before = sheet.ToArray();
    EXPECT_EQ(before, sheet.ToArray());
    auto keptRow = sheet.Item(0);
    sheet.ReplaceRows({std::make_shared<Row>(Row{1}), std::make_shared<Row>(Row{2})});
    EXPECT_EQ(before, sheet.ToArray());
    EXPECT_EQ((*before)[0]->id, 1);
    EXPECT_EQ(keptRow->id, 0);  // a row held by a reader keeps its values
    sheet.ReplaceRows({std::make_shared<Row>(Row{3})});
    EXPECT_NE(before, sheet.ToArray());
    EXPECT_EQ(sheet.Length(), 1);
    EXPECT_EQ(before->size(), 2u);
}

}  // namespace
}  // namespace golf
