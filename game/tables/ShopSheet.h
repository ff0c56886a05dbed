// The "Shop" spreadsheet's tables, built and filled with the built-in rows on first use and
// kept for the whole run:
//   golf::ShopSheet::Instance().bundle      279 bundles   (bundle[i].id, .itemid, .pricevalue, ...)
//   golf::ShopSheet::Instance().drop        123 drop tables
// Rows are addressed by position (index 0 is the placeholder id 0 "NONE"); finding an id takes
// a scan (FindById below).
#pragma once

#include <string>
#include <vector>

#include "game/tables/ShopSheetTypes.h"

namespace golf {

class ShopSheet {
public:
    static constexpr int memberCount = 2;

    ShopSheetTypes::SheetBundle bundle;  // idx 0
    ShopSheetTypes::SheetDrop drop;      // idx 1

    static ShopSheet& Instance();

    // Sets every member's spreadsheet key to id and member k's worksheet id to gIds[k]; extra
    // entries are ignored. With fewer ids than members nothing changes and false is returned.
    bool SetSpreadsheetId(const std::string& id, const std::vector<std::string>& gIds);

    ShopSheet(const ShopSheet&) = delete;
    ShopSheet& operator=(const ShopSheet&) = delete;

private:
    ShopSheet();
};

}  // namespace golf
