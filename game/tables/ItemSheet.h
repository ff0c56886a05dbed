// The "Item" spreadsheet's tables, built and filled with the built-in rows on first use and
// kept for the whole run:
//   golf::ItemSheet::Instance().driverInfo     14 drivers    (driverInfo[i].upgradelevelcoin, ...)
//   golf::ItemSheet::Instance().avatarInfo      7 avatars
//   golf::ItemSheet::Instance().ballInfo       11 balls
//   golf::ItemSheet::Instance().currencyInfo    4 currencies (2 "Jewel" = "GJ", 3 "Coin" = "GC")
// Index 0 of each is the placeholder id 0 "NONE". Ids repeat across tables (20000 is a driver,
// an avatar and a ball), never within one.
#pragma once

#include <string>
#include <vector>

#include "game/tables/ItemSheetTypes.h"

namespace golf {

class ItemSheet {
public:
    static constexpr int memberCount = 4;

    ItemSheetTypes::SheetDriverInfo driverInfo;      // idx 0
    ItemSheetTypes::SheetAvatarInfo avatarInfo;      // idx 1
    ItemSheetTypes::SheetBallInfo ballInfo;          // idx 2
    ItemSheetTypes::SheetCurrencyInfo currencyInfo;  // idx 3

    static ItemSheet& Instance();

    // As ShopSheet::SetSpreadsheetId, with four worksheet ids.
    bool SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds);

    ItemSheet(const ItemSheet&) = delete;
    ItemSheet& operator=(const ItemSheet&) = delete;

private:
    ItemSheet();
};

}  // namespace golf
