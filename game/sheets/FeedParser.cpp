/*
 * Turns the text of a worksheet feed answer into a table of header texts and data rows. ReadFeed
 * cuts the JSON object out with GetJson, places each cell through GetColumnRow in a sparse grid,
 * then drops comment rows and columns. The first row that survives is the header, and its columns
 * decide which cells of the later rows are kept. ParseRows can then turn the table into row
 * objects.
 */
#include "game/sheets/FeedParser.h"

#include <map>

#include <nlohmann/json.hpp>

namespace golf {

const std::vector<std::string>& SheetColumnNames() {
    // Built on the first call and shared afterwards. A name's place in the list is its column
    // index: A is 0, Z is 25, AA is 26 and CZ is 103.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
        for (char first : {'A', 'B', 'C'})
            for (char c = 'A'; c <= 'Z'; ++c) out.push_back(std::string{first, c});
        return out;
    }();
    return names;
}

std::string GetJson(std::string_view inp) {
    // An answer wrapped in a function call, such as f({"a":1}); is cut down to {"a":1}.
    size_t open = inp.find('{');
    size_t close = inp.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::string(inp);
    return std::string(inp.substr(open, close - open + 1));
}

std::pair<int, int> GetColumnRow(std::string_view id) {
    const std::pair<int, int> bad{-1, -1};
    size_t letters = 0;
    while (letters < id.size() && id[letters] >= 'A' && id[letters] <= 'Z') ++letters;
    std::string_view digits = id.substr(letters);
    // Seven digits are enough for kMaxFeedRow and keep the sum below from overflowing an int.
    if (letters == 0 || letters > 2 || digits.empty() || digits.size() > 7) return bad;
    int row = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return bad;
        row = row * 10 + (c - '0');
    }
    if (row < 1 || row > kMaxFeedRow) return bad;
    const auto& names = SheetColumnNames();
    // For "AB12" the name AB is found at index 27 and row 12 becomes 11, giving (27, 11).
    std::string_view name = id.substr(0, letters);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return {static_cast<int>(i), row - 1};
    return bad;
}

namespace {
// The marker must be the very first characters; a text with a blank before it is not a comment.
bool IsComment(const std::string& s) { return s.rfind("//", 0) == 0; }
}  // namespace

bool ReadFeed(const std::string& answer, FeedTable& out, std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // catches.
    nlohmann::json doc = nlohmann::json::parse(GetJson(answer), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    auto feed = doc.find("feed");
    if (feed == doc.end() || !feed->is_object()) {
        error = "the answer has no \"feed\" object";
        return false;
    }
    auto entries = feed->find("entry");
    if (entries == feed->end() || !entries->is_array()) {
        error = "the feed has no \"entry\" list";
        return false;
    }

    // Only the cells that the feed lists are kept, by row and then column.
    std::map<int, std::map<int, std::string>> grid;
    FeedTable table;
    for (const auto& entry : *entries) {
        const nlohmann::json* title = nullptr;
        const nlohmann::json* content = nullptr;
        if (entry.is_object()) {
            auto t = entry.find("title");
            auto c = entry.find("content");
            // The key is checked before it is read because reading a missing key from a constant
            // object is undefined.
            if (t != entry.end() && t->is_object() && t->contains("$t") && (*t)["$t"].is_string()) title = &(*t)["$t"];
            if (c != entry.end() && c->is_object() && c->contains("$t") && (*c)["$t"].is_string())
                content = &(*c)["$t"];
        }
        if (!title || !content) {
            table.skippedCells.push_back(title ? title->get<std::string>() : std::string("(entry without a name)"));
            continue;
        }
        auto name = title->get<std::string>();
        auto [column, row] = GetColumnRow(name);
        if (column < 0 || row < 0) {
            table.skippedCells.push_back(name);
            continue;
        }
        // If a cell name occurs twice, the later entry wins.
        grid[row][column] = content->get<std::string>();
    }

    // Rows: column A present, not all empty, and not a "//" comment.
    std::vector<const std::map<int, std::string>*> taken;
    for (const auto& [row, cells] : grid) {
        auto first = cells.find(0);
        // A comment in column A drops the whole row, even above the header, in which case the next
        // usable row becomes the header.
        if (first == cells.end() || IsComment(first->second)) continue;
        bool anyText = false;
        for (const auto& [column, text] : cells) anyText = anyText || !text.empty();
        if (!anyText) continue;
        taken.push_back(&cells);
    }
    if (taken.empty()) {
        error = "the worksheet has no header row";
        return false;
    }

    // Columns: those whose header holds a text that is not a "//" comment.
    std::vector<int> keep;
    // A column with no header cell is dropped along with its data, but one whose header cell is
    // present and empty is kept.
    for (const auto& [column, text] : *taken.front())
        if (!IsComment(text)) {
            keep.push_back(column);
            table.header.push_back(text);
        }
    for (size_t r = 1; r < taken.size(); ++r) {
        std::vector<std::string> cut;
        cut.reserve(keep.size());
        for (int column : keep) {
            auto it = taken[r]->find(column);
            cut.push_back(it == taken[r]->end() ? std::string() : it->second);
        }
        table.rows.push_back(std::move(cut));
    }
    // Assigned only at the end, so a failed read leaves the caller's table untouched.
    out = std::move(table);
    return true;
}

}  // namespace golf
