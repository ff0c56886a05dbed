// Reading a worksheet's public cell feed: the JSON object inside the answer, the cells laid out
// by their A1 names, comment rows and columns dropped, and each data row converted into a row
// object column by column. A parse either yields every row or fails with a reason; it never
// changes a sheet itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/sheets/Columns.h"

namespace golf {

// The 104 column letters A..Z, AA..AZ, BA..BZ, CA..CZ of the feed's cell names.
const std::vector<std::string>& SheetColumnNames();

// The part of `inp` from its first "{" through its last "}"; `inp` whole when either is missing.
std::string GetJson(std::string_view inp);

// Highest row number a cell name may carry; larger ones are skipped as bad names.
constexpr int kMaxFeedRow = 1000000;

// Grid position (column index, row index from 0) of a cell name in A1 form ("AB12"); (-1, -1)
// when the name has no digits, letters outside the 104 names, or a row outside 1..kMaxFeedRow.
std::pair<int, int> GetColumnRow(std::string_view id);

// The data rows of a feed answer after the row and column cuts, each holding one text per
// kept header column (an absent cell as the empty text).
struct FeedTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> skippedCells;  // cell names that could not be placed
};

// False with the reason when the answer is not a feed or has no header row.
bool ReadFeed(const std::string& answer, FeedTable& out, std::string& error);

// Converts every data row into a new row object; false with the reason when the worksheet has
// fewer columns than the row class or a cell cannot be converted.
template <class Row>
bool ParseRows(const FeedTable& table, std::vector<std::shared_ptr<Row>>& out, std::string& error) {
    constexpr size_t K = ColumnCount<Row>();
    if (table.header.size() < K) {
        error = "the worksheet has " + std::to_string(table.header.size()) + " columns, the table needs " +
                std::to_string(K);
        return false;
    }
    std::vector<std::shared_ptr<Row>> rows;
    rows.reserve(table.rows.size());
    for (size_t i = 0; i < table.rows.size(); ++i) {
        auto row = std::make_shared<Row>();
        size_t k = 0;
        bool ok = true;
        ForEachColumn<Row>([&](const auto& column) {
            if (!ok) return;
            const std::string& cell = table.rows[i][k];
            if (!ConvertCell(cell, (*row).*(column.field))) {
                error = "data row " + std::to_string(i + 1) + ", column " + column.name + ": '" + cell +
                        "' names no member of its enumeration";
                ok = false;
            }
            ++k;
        });
        if (!ok) return false;
        rows.push_back(std::move(row));
    }
    out = std::move(rows);
    return true;
}

}  // namespace golf
