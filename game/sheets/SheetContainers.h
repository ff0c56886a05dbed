// Whole-spreadsheet operations: refresh, cache load and cache save of every sheet of one
// container, answered once with the smallest of the members' results (1 only when all
// succeeded, -2 when any failed, otherwise -1), and the setting of the spreadsheet's ids.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/sheets/SheetOps.h"

namespace golf {

// Shop spreadsheet: bundle, drop.
struct ShopSheetOps {
    static void Reload(const std::string& name, float timeout, SheetCallback onCallLoaded);
    static void FileLoad(const std::string& name, const std::string& path, SheetCallback onCallLoaded);
    static void FileSave(const std::string& name, const std::string& path, SheetCallback onCallLoaded);
    // False (with a log line, ids unchanged) when gIds holds fewer than 2 ids.
    static bool SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds);
};

// Item spreadsheet: driverInfo, avatarInfo, ballInfo, currencyInfo.
struct ItemSheetOps {
    static void Reload(const std::string& name, float timeout, SheetCallback onCallLoaded);
    static void FileLoad(const std::string& name, const std::string& path, SheetCallback onCallLoaded);
    static void FileSave(const std::string& name, const std::string& path, SheetCallback onCallLoaded);
    static bool SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds);
};

// Version spreadsheet: version.
struct VersionSheetOps {
    static void Reload(const std::string& name, float timeout, SheetCallback onCallLoaded);
    static void FileLoad(const std::string& name, const std::string& path, SheetCallback onCallLoaded);
    static void FileSave(const std::string& name, const std::string& path, SheetCallback onCallLoaded);
    static bool SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds);
};

// Collects the members' answers of one container call and reports once, after the last. It
// lives as long as a member still holds its callback.
class AnswerCounter : public std::enable_shared_from_this<AnswerCounter> {
public:
    static std::shared_ptr<AnswerCounter> Create(int members, SheetCallback onCallLoaded, std::string name);
    // The callback for member `index`; a second answer of the same member is not counted.
    SheetCallback For(int index);
    const std::string& Name() const { return name_; }

    int countLoaded = 0;
    int allResult = 1;

private:
    AnswerCounter(int members, SheetCallback onCallLoaded, std::string name);
    void OnAnswer(int index, int result);
    int members_;
    std::vector<bool> answered_;
    SheetCallback onCallLoaded_;
    std::string name_;
};

}  // namespace golf
