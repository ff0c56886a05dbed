// Feed documents as the spreadsheet service sends them (a JSON object inside a script call),
// made from cell lists or from the rows of a sheet.
#pragma once

#include <charconv>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/sheets/Columns.h"
#include "game/sheets/FeedParser.h"

namespace golf::test {

struct Cell {
    std::string name;  // "A1"
    std::string text;
};

inline std::string FeedDocument(const std::vector<Cell>& cells) {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& c : cells)
        entries.push_back({{"id", {{"$t", "cell/" + c.name}}},
                           {"title", {{"type", "text"}, {"$t", c.name}}},
                           {"content", {{"type", "text"}, {"$t", c.text}}}});
    nlohmann::json doc = {{"version", "1.0"}, {"encoding", "UTF-8"}, {"feed", {{"entry", entries}}}};
    return "// API callback\ngdata.io.handleScriptLoaded(" + doc.dump() + ");";
}

// Cells of a grid given row by row from row 1; empty texts are left out, as the feed does.
inline std::vector<Cell> GridCells(const std::vector<std::vector<std::string>>& rows) {
    std::vector<Cell> cells;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty()) cells.push_back({SheetColumnNames()[c] + std::to_string(r + 1), rows[r][c]});
    return cells;
}

template <class T>
std::string CellText(const T& v) {
    if constexpr (std::is_same_v<T, int32_t>) return std::to_string(v);
    else if constexpr (std::is_same_v<T, float>) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), v);
        return std::string(buf, end);
    } else if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_enum_v<T>) return std::string(MemberName(v));
    else {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + CellText(v[i]);
        return out;
    }
}

// The worksheet of a sheet: its labels as the header row, then one row per table row.
template <class SheetT>
std::vector<std::vector<std::string>> SheetGrid(const SheetT& sheet) {
    using Row = typename SheetT::RowType;
    std::vector<std::vector<std::string>> grid{sheet.labels};
    for (const auto& row : *sheet.ToArray()) {
        std::vector<std::string> line;
        ForEachColumn<Row>([&](const auto& column) { line.push_back(CellText((*row).*(column.field))); });
        grid.push_back(std::move(line));
    }
    return grid;
}

template <class SheetT>
std::string SheetFeed(const SheetT& sheet) {
    return FeedDocument(GridCells(SheetGrid(sheet)));
}

}  // namespace golf::test
