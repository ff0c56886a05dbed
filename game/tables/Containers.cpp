/*
 * Builds the two spreadsheet containers and hands each of their sheets its spreadsheet and
 * worksheet ids. Each container is a single instance whose constructor runs Init on its sheets.
 */
#include "game/tables/ItemSheet.h"
#include "game/tables/ShopSheet.h"

namespace golf {

namespace {
template <class SheetT>
void SetIds(SheetT& sheet, const std::string& id, const std::string& gId) {
    sheet.spreadsheetId = id;
    sheet.gId = gId;
}
}  // namespace

ShopSheet::ShopSheet() {
    // The bundles are built before the drop tables that name them.
    bundle.Init();
    drop.Init();
}

ShopSheet& ShopSheet::Instance() {
    // Constructed on the first call, so the tables are filled before any caller gets the
    // reference.
    static ShopSheet instance;
    return instance;
}

bool ShopSheet::SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds) {
    // The length is checked before anything is written, so a short list changes no sheet; surplus
    // ids are ignored.
    if (gIds.size() < static_cast<size_t>(memberCount)) return false;
    SetIds(bundle, id, gIds[0]);
    SetIds(drop, id, gIds[1]);
    return true;
}

ItemSheet::ItemSheet() {
    driverInfo.Init();
    avatarInfo.Init();
    ballInfo.Init();
    currencyInfo.Init();
}

ItemSheet& ItemSheet::Instance() {
    static ItemSheet instance;
    return instance;
}

bool ItemSheet::SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds) {
    if (gIds.size() < static_cast<size_t>(memberCount)) return false;
    SetIds(driverInfo, id, gIds[0]);
    SetIds(avatarInfo, id, gIds[1]);
    SetIds(ballInfo, id, gIds[2]);
    SetIds(currencyInfo, id, gIds[3]);
    return true;
}

}  // namespace golf
