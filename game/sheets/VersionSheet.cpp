/*
 * Supplies the version sheet with its feed ids and two starting rows, and finds rows by id. The
 * single VersionSheet is built on the first Instance() call, which is when the feed settings are
 * read. The SheetVersion constructor has to set gId before Init copies it into the rows.
 */
#include "game/sheets/VersionSheet.h"

#include <memory>

#include "game/sheets/FeedSettings.h"

namespace golf::VersionSheetTypes {

SheetVersion::SheetVersion()
    : Sheet<Version>({2018, 11, 12, 10, 32, 17}, {"string id", "string spreadsheetId", "string[] gId", "int version"},
                     builtInRowCount) {
    const FeedSettings& s = FeedSettings::Current();
    spreadsheetId = s.version.spreadsheetId;
    gId = s.version.gId.empty() ? std::string() : s.version.gId.front();
}

void SheetVersion::Init() {
    const FeedSettings& s = FeedSettings::Current();
    // Each built-in row lists the version worksheet's own id: the real lists come with the
    // downloaded version sheet.
    SetRows({
        std::make_shared<Version>("Shop", s.shop.spreadsheetId, std::vector<std::string>{gId}, 200),
        std::make_shared<Version>("Item", s.item.spreadsheetId, std::vector<std::string>{gId}, 300),
    });
}

SheetVersion::RowPtr SheetVersion::Item(const std::string& id) const {
    for (const auto& row : *ToArray())
        if (row && row->id == id) return row;
    return nullptr;
}

bool SheetVersion::ContainsKey(const std::string& key) const { return Item(key) != nullptr; }

}  // namespace golf::VersionSheetTypes

namespace golf {

VersionSheet::VersionSheet() { version.Init(); }

VersionSheet& VersionSheet::Instance() {
    static VersionSheet instance;
    return instance;
}

bool VersionSheet::SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds) {
    // An empty list leaves both ids unchanged; entries after the first are ignored, as the
    // container has one member.
    if (gIds.empty()) return false;
    version.spreadsheetId = id;
    version.gId = gIds[0];
    return true;
}

}  // namespace golf
