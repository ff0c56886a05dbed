// The version sheet: one row per design spreadsheet with its key, worksheet ids and version.
//   golf::VersionSheet::Instance().version   built-in rows "Shop" (200) and "Item" (300)
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/tables/Sheet.h"

namespace golf::VersionSheetTypes {

class Version {
public:
    std::string id;             // the design spreadsheet's name ("Shop", "Item")
    std::string spreadsheetId;  // its key at the spreadsheet service
    std::vector<std::string> gId;  // its worksheet ids, one per container member, in member order
    int32_t version = 0;        // higher is newer; negative: always download

    Version() = default;
    Version(std::string id_, std::string spreadsheetId_, std::vector<std::string> gId_, int32_t version_)
        : id(std::move(id_)), spreadsheetId(std::move(spreadsheetId_)), gId(std::move(gId_)), version(version_) {}

    friend bool operator==(const Version&, const Version&) = default;
};

class SheetVersion : public Sheet<Version> {
public:
    static constexpr const char* label = "version";
    static constexpr int idx = 0;
    static constexpr int builtInRowCount = 2;

    SheetVersion();
    void Init();

    using Sheet<Version>::operator[];
    using Sheet<Version>::Item;
    // The first row whose id equals id exactly (case-sensitive), or an empty handle.
    RowPtr Item(const std::string& id) const;
    bool ContainsKey(const std::string& key) const;
    // By position (0 and 1), not by id; std::out_of_range when the sheet has fewer rows.
    Version& shop() const { return (*this)[0]; }
    Version& item() const { return (*this)[1]; }
};

}  // namespace golf::VersionSheetTypes

namespace golf {

class VersionSheet {
public:
    static constexpr int memberCount = 1;
    VersionSheetTypes::SheetVersion version;

    static VersionSheet& Instance();
    bool SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds);

    VersionSheet(const VersionSheet&) = delete;
    VersionSheet& operator=(const VersionSheet&) = delete;

private:
    VersionSheet();
};

}  // namespace golf
