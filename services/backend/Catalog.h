// The item catalog the backend serves, built from the design tables (game/tables) so that it
// carries the same ids, grades, statistics and prices.
//
// Item ids: "{Class}-T{grade}-{table id, 7 digits}" for drivers, avatars and balls
// ("Ball-T1-0001000", "Ball-T3-0020004"); "Currency-COIN-0000003" and "Currency-JEWEL-0000002"
// for the two currencies. A bundle with one content is "Bundle-{content id}-{amount}-{bundle row
// id, 7 digits}", so a coin pack splits at "-" into "Bundle", "Currency", "COIN", "0000003",
// amount, row; other bundles are "Bundle-{Category}-SET-{row id}-{shown amount}".
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace golf::backend {

struct CatalogItem {
    std::string itemId;
    std::string itemClass;  // "avatar", "ball", "driver", "currency", "drop"
    std::string displayName;
    std::map<std::string, std::string> customData;
    std::map<std::string, int64_t> prices;  // "GC"/"GJ"
    bool isBundle = false;
    std::vector<std::string> bundledItems;           // one entry per unit
    std::map<std::string, int64_t> bundledCurrencies;  // "GC"/"GJ" -> amount
    std::vector<int> dropTables;                     // drop bundles: tables rolled once each
    int tableId = 0;                                 // row id in its design table
};

struct DropEntry {
    bool isTable = false;
    int id = 0;
    int weight = 0;
};

struct DropTable {
    int id = 0;
    std::string name;
    std::vector<DropEntry> entries;
};

class Catalog {
public:
    static constexpr const char* kVersion = "v1";
    // The bundle row that stands for "nothing" in drop tables.
    static constexpr int kNothingBundle = 1;

    const CatalogItem* Find(const std::string& itemId) const;
    const CatalogItem* BundleByRow(int rowId) const;
    const std::vector<CatalogItem>& Items() const { return items_; }
    const std::string& DefaultDriver() const { return defaultDriver_; }
    const std::string& DefaultBall() const { return defaultBall_; }
    // The catalog reply body, built once.
    const nlohmann::json& Json() const { return json_; }
    static nlohmann::json ItemJson(const CatalogItem& item);

    // The content bundles a grant of `bundleId` yields: a drop bundle rolls each of its tables
    // (a table entry may name a further table); any other bundle yields itself. "Nothing"
    // outcomes are left out.
    std::vector<const CatalogItem*> Roll(const CatalogItem& bundle, std::mt19937_64& rng) const;
    // One roll of a drop table by id: the bundle it lands on, or none for "nothing".
    const CatalogItem* RollTable(int tableId, std::mt19937_64& rng, int depth = 0) const;

    void Add(CatalogItem item);
    void AddTable(DropTable table) { tables_[table.id] = std::move(table); }
    void Finish();

private:
    std::vector<CatalogItem> items_;
    std::unordered_map<std::string, size_t> byId_;
    std::unordered_map<int, size_t> bundleRows_;
    std::unordered_map<int, DropTable> tables_;
    std::string defaultDriver_, defaultBall_;
    nlohmann::json json_;
};

// Builds the catalog from golf_tables' built-in rows, then the extra rows (ids not yet used).
Catalog BuildCatalogFromTables(const std::vector<CatalogItem>& extra = {});

// Extra catalog rows for tests (`golf-backend --catalog-extra`): a JSON array of items in the
// catalog reply's own form: "ItemId", "ItemClass" (avatar, ball, driver, currency), "DisplayName",
// "CustomData" (an object of text values), "VirtualCurrencyPrices" ("GC"/"GJ" to a whole number
// of 0 or more) and, for a bundle, "Bundle" with "BundledItems" (item ids) and
// "BundledVirtualCurrencies". Throws std::runtime_error naming the first bad row.
std::vector<CatalogItem> ParseCatalogRows(const nlohmann::json& rows);

}  // namespace golf::backend
