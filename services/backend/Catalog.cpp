/*
 * Turns the game's item and shop tables into one catalog of items, bundles and weighted drop
 * tables, then serves lookups, random draws and a ready-made JSON listing from it.
 * BuildCatalogFromTables works in a fixed order: drivers, avatars, balls and currencies first,
 * then the bundles that refer to their ids, then drop tables and extra rows, and last Finish,
 * which renders the JSON. ParseCatalogRows checks JSON rows and produces the list that can be
 * passed in as the extra rows. Both indexes, by item id and by bundle row, hold positions in the
 * item list, so they stay right while the list grows.
 */
#include "services/backend/Catalog.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "game/tables/ItemSheet.h"
#include "game/tables/ShopSheet.h"

namespace golf::backend {

const CatalogItem* Catalog::Find(const std::string& itemId) const {
    auto it = byId_.find(itemId);
    return it == byId_.end() ? nullptr : &items_[it->second];
}

const CatalogItem* Catalog::BundleByRow(int rowId) const {
    auto it = bundleRows_.find(rowId);
    return it == bundleRows_.end() ? nullptr : &items_[it->second];
}

void Catalog::Add(CatalogItem item) {
    if (byId_.count(item.itemId)) return;  // the first item with an id wins
    // The position is taken before the push, so size() is exactly the index the new item will get.
    byId_[item.itemId] = items_.size();
    // Only bundles enter the row index, because a driver or ball may carry the same table id as a
    // bundle. Unlike the id index, a later bundle with the same row id replaces the earlier one
    // here.
    if (item.isBundle) bundleRows_[item.tableId] = items_.size();
    items_.push_back(std::move(item));
}

// CustomData goes out as a string that itself contains JSON, not as a nested object, so a reader
// has to parse it a second time. Drop table ids become texts, and an item that is no bundle gets
// an explicit null "Bundle".
nlohmann::json Catalog::ItemJson(const CatalogItem& item) {
    nlohmann::json custom = nlohmann::json::object();
    for (const auto& [k, v] : item.customData) custom[k] = v;
    nlohmann::json j = {{"ItemId", item.itemId},
                        {"ItemClass", item.itemClass},
                        {"CatalogVersion", kVersion},
                        {"DisplayName", item.displayName},
                        {"CustomData", custom.dump()},
                        {"VirtualCurrencyPrices", item.prices}};
    if (item.isBundle) {
        nlohmann::json tables = nlohmann::json::array();
        for (int t : item.dropTables) tables.push_back(std::to_string(t));
        j["Bundle"] = {{"BundledItems", item.bundledItems},
                       {"BundledVirtualCurrencies", item.bundledCurrencies},
                       {"BundledResultTables", tables}};
    } else {
        j["Bundle"] = nullptr;
    }
    return j;
}

// Renders the listing once, so an item added after this call would be found by Find but be absent
// from the JSON. The defaults are chosen by the mere presence of the key, whatever its value; if
// several items carry it, the last one wins.
void Catalog::Finish() {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items_) {
        if (item.customData.count("DefaultDriver")) defaultDriver_ = item.itemId;
        if (item.customData.count("DefaultBall")) defaultBall_ = item.itemId;
        list.push_back(ItemJson(item));
    }
    json_ = {{"Catalog", std::move(list)}};
}

// Draws one entry with a chance proportional to its weight. With weights 50, 30 and 20, pick lies
// in 0 to 99; a pick of 60 becomes 10 after the first entry and -20 after the second, so the
// second is drawn. A null result means nothing was won: unknown table, no positive weight, the
// nothing entry or a missing bundle row. The depth limit also ends tables that refer to each other
// in a circle.
const CatalogItem* Catalog::RollTable(int tableId, std::mt19937_64& rng, int depth) const {
    auto it = tables_.find(tableId);
    if (it == tables_.end() || depth > 4) return nullptr;
    int64_t total = 0;
    for (const auto& e : it->second.entries) total += std::max(0, e.weight);
    if (total <= 0) return nullptr;
    int64_t pick = std::uniform_int_distribution<int64_t>(0, total - 1)(rng);
    for (const auto& e : it->second.entries) {
        // Negative weights must be clamped here just as in the sum above, or the chances would no
        // longer match the total.
        pick -= std::max(0, e.weight);
        if (pick < 0) {
            if (e.isTable) return RollTable(e.id, rng, depth + 1);
            if (e.id == kNothingBundle) return nullptr;
            return BundleByRow(e.id);
        }
    }
    // Not reached while both loops clamp alike: pick starts below the total, so some entry takes
    // it below zero.
    return nullptr;
}

// A bundle without drop tables stands for itself. Otherwise each listed table is rolled once, and
// an empty draw adds nothing, so the result can be shorter than the table list or even empty. The
// box itself is not part of the result.
std::vector<const CatalogItem*> Catalog::Roll(const CatalogItem& bundle, std::mt19937_64& rng) const {
    std::vector<const CatalogItem*> out;
    if (bundle.dropTables.empty()) {
        out.push_back(&bundle);
        return out;
    }
    for (int t : bundle.dropTables) {
        if (const CatalogItem* b = RollTable(t, rng)) {
            if (!b->dropTables.empty()) continue;  // a box inside a box is not part of the design
            out.push_back(b);
        }
    }
    return out;
}

namespace {

// Pads with zeros to seven digits, so 42 becomes "0000042"; a longer id is kept whole, and the
// buffer holds any 32-bit value.
std::string Pad7(int id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07d", id);
    return buf;
}

// Whole numbers print without a decimal point (5.0 gives "5"), and the 1e9 bound keeps the integer
// cast in range. Others print with six significant digits, which hides the rounding tail of a
// float: 0.1f gives "0.1".
std::string Number(float v) {
    if (std::floor(v) == v && std::fabs(v) < 1e9) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Pairs type i with value i and stops at the shorter list; type 0 marks an unused slot. The enum
// value is used directly as an index into the member list, so the members must be listed in value
// order from 0 without gaps. A type that occurs twice keeps its last value.
template <class StatE>
void AddStats(CatalogItem& item, const std::vector<StatE>& types, const std::vector<float>& values) {
    for (size_t i = 0; i < types.size() && i < values.size(); ++i) {
        if (static_cast<int>(types[i]) == 0) continue;
        std::string name(golf::EnumMembers<StatE>::members[static_cast<size_t>(types[i])].first);
        item.customData[Upper(name)] = Number(values[i]);
    }
}

template <class GradeE>
std::string GradeText(GradeE g) {
    return std::string(golf::EnumMembers<GradeE>::members[static_cast<size_t>(g)].first);
}

}  // namespace

// Unusable prices and drop ids in the design tables are skipped quietly, while a conflicting or
// dangling extra row stops the build with std::runtime_error.
Catalog BuildCatalogFromTables(const std::vector<CatalogItem>& extra) {
    using namespace golf::ItemSheetTypes;
    using namespace golf::ShopSheetTypes;
    Catalog catalog;
    auto& items = golf::ItemSheet::Instance();
    auto& shop = golf::ShopSheet::Instance();

    // From table row id to catalog item id. The four item loops fill these and the bundle loop
    // reads them, so a bundle can name an item only if that item's loop has run before.
    std::map<int, std::string> driverIds, avatarIds, ballIds, currencyIds;

    // Starts at index 1, leaving out the table's first row, as do the avatar, ball, currency and
    // drop loops; the bundle loop starts at 0.
    for (int i = 1; i < items.driverInfo.Length(); ++i) {
        const DriverInfo& d = items.driverInfo[i];
        CatalogItem it;
        std::string grade = GradeText(d.grade);
        // A grade text of "rare" and id 12 would give "Driver-RARE-0000012". Changing this format
        // changes the id under which the item is found.
        it.itemId = "Driver-" + Upper(grade) + "-" + Pad7(d.id);
        it.itemClass = "driver";
        it.displayName = d.name;
        it.tableId = d.id;
        it.customData["grade"] = grade;
        it.customData["imagename"] = d.imagename;
        it.customData["maxupgradelevel"] = std::to_string(d.maxupgradelevel);
        // The top level gets no upgrade cost: a maximum of 5 writes the keys for levels 1 to 4.
        // The size checks leave a key out where a cost list is shorter than that.
        for (size_t k = 0; k + 1 < static_cast<size_t>(d.maxupgradelevel); ++k) {
            std::string L = std::to_string(k + 1);
            if (k < d.upgradelevelcount.size()) it.customData["upgradelevelcount-" + L] = std::to_string(d.upgradelevelcount[k]);
            if (k < d.upgradelevelcoin.size()) it.customData["upgradelevelcoin-" + L] = std::to_string(d.upgradelevelcoin[k]);
        }
        for (size_t k = 0; k < d.upgradeleveldistance.size(); ++k)
            it.customData["upgradeleveldistance-" + std::to_string(k + 1)] = Number(d.upgradeleveldistance[k]);
        AddStats(it, d.stattype, d.statvalue);
        // Written last, so a custom column overrides a stat or field of the same name. Keys keep
        // their spelling here, which is how a table row can carry the "DefaultDriver" key that
        // Finish looks for.
        for (size_t k = 0; k < d.customkey.size() && k < d.customvalue.size(); ++k)
            it.customData[d.customkey[k]] = d.customvalue[k];
        driverIds[d.id] = it.itemId;
        catalog.Add(std::move(it));
    }
    for (int i = 1; i < items.avatarInfo.Length(); ++i) {
        const AvatarInfo& a = items.avatarInfo[i];
        CatalogItem it;
        std::string grade = GradeText(a.grade);
        it.itemId = "Avatar-" + Upper(grade) + "-" + Pad7(a.id);
        it.itemClass = "avatar";
        it.displayName = a.name;
        it.tableId = a.id;
        it.customData["grade"] = grade;
        it.customData["imagename"] = a.imagename;
        AddStats(it, a.stattype, a.statvalue);
        avatarIds[a.id] = it.itemId;
        catalog.Add(std::move(it));
    }
    for (int i = 1; i < items.ballInfo.Length(); ++i) {
        const BallInfo& b = items.ballInfo[i];
        CatalogItem it;
        std::string grade = GradeText(b.grade);
        it.itemId = "Ball-" + Upper(grade) + "-" + Pad7(b.id);
        it.itemClass = "ball";
        it.displayName = b.name;
        it.tableId = b.id;
        it.customData["grade"] = grade;
        it.customData["imagename"] = b.imagename;
        if (!b.desc.empty()) it.customData["desc"] = b.desc;
        AddStats(it, b.stattype, b.statvalue);
        for (size_t k = 0; k < b.customkey.size() && k < b.customvalue.size(); ++k)
            it.customData[b.customkey[k]] = b.customvalue[k];
        ballIds[b.id] = it.itemId;
        catalog.Add(std::move(it));
    }
    for (int i = 1; i < items.currencyInfo.Length(); ++i) {
        const CurrencyInfo& c = items.currencyInfo[i];
        if (c.category == CurrencyInfo::eCategory::none) continue;
        CatalogItem it;
        bool jewel = c.category == CurrencyInfo::eCategory::jewelry;
        it.itemId = std::string("Currency-") + (jewel ? "JEWEL" : "COIN") + "-" + Pad7(c.id);
        it.itemClass = "currency";
        it.displayName = c.name;
        it.tableId = c.id;
        it.customData["imagename"] = c.imagename;
        currencyIds[c.id] = it.itemId;
        catalog.Add(std::move(it));
    }
    // Gives "GJ" for jewelry, "GC" for coins and an empty code for an unknown id, which makes the
    // bundle loop ignore that entry.
    auto currencyCode = [&](int id) -> std::string {
        for (int i = 1; i < items.currencyInfo.Length(); ++i) {
            const CurrencyInfo& c = items.currencyInfo[i];
            if (c.id != id) continue;
            if (c.category == CurrencyInfo::eCategory::jewelry) return "GJ";
            if (c.category == CurrencyInfo::eCategory::coin) return "GC";
        }
        return "";
    };

    // Both arrays are indexed by the bundle category's number, so their order must follow that
    // enum, and the range check below must match their length. Index 0 is never read.
    static const char* kClass[] = {"", "currency", "avatar", "ball", "driver", "drop"};
    static const char* kCat[] = {"", "Currency", "Avatar", "Ball", "Driver", "Drop"};
    for (int i = 0; i < shop.bundle.Length(); ++i) {
        const Bundle& b = shop.bundle[i];
        int cat = static_cast<int>(b.category);
        if (cat <= 0 || cat > 5) continue;
        // The three columns are read side by side, so only the length they share is used.
        size_t n = std::min(b.itemid.size(), b.count.size());
        if (b.itemcategory.size() < n) n = b.itemcategory.size();
        CatalogItem it;
        it.isBundle = true;
        it.itemClass = kClass[cat];
        it.tableId = b.id;
        // Every granted item or currency overwrites this, so with several entries it holds the
        // last one. It is used only when n is 1, where it is the sole content.
        std::string firstContent;
        bool placeholder = true;
        for (size_t k = 0; k < n; ++k) {
            int id = b.itemid[k], count = b.count[k];
            switch (b.itemcategory[k]) {
                case Bundle::eItemcategory::currency: {
                    std::string code = currencyCode(id);
                    if (!code.empty() && count > 0) {
                        // Entries of the same currency add up: 100 and 50 coins give 150 "GC".
                        it.bundledCurrencies[code] += count;
                        firstContent = currencyIds[id];
                        placeholder = false;
                    }
                    break;
                }
                case Bundle::eItemcategory::avatar:
                case Bundle::eItemcategory::ball:
                case Bundle::eItemcategory::driver: {
                    auto& ids = b.itemcategory[k] == Bundle::eItemcategory::avatar ? avatarIds
                                : b.itemcategory[k] == Bundle::eItemcategory::ball ? ballIds
                                                                                   : driverIds;
                    auto f = ids.find(id);
                    if (f == ids.end() || count <= 0) break;
                    // The item list has no count of its own, so a count of 3 is stored as the same
                    // id three times.
                    for (int c = 0; c < count; ++c) it.bundledItems.push_back(f->second);
                    firstContent = f->second;
                    placeholder = false;
                    break;
                }
                case Bundle::eItemcategory::drop:
                    // The entry's count is not used, so a table is rolled twice only if it is
                    // listed twice. The id cannot be checked yet, as the drop tables are read
                    // later; an unknown one simply draws nothing.
                    it.dropTables.push_back(id);
                    placeholder = false;
                    break;
                default:
                    break;
            }
        }
        if (placeholder) continue;  // rows 0 to 5 and anything else that grants nothing
        // One direct content puts that item's id and count into the bundle id, as in
        // "Bundle-Currency-COIN-0000001-100-0000007" for 100 of currency 1 in row 7. Boxes and
        // sets use the category and the displayed count instead, as in
        // "Bundle-Driver-SET-0000020-5".
        bool single = n == 1 && it.dropTables.empty() && !firstContent.empty();
        if (single)
            it.itemId = "Bundle-" + firstContent + "-" + std::to_string(b.count[0]) + "-" + Pad7(b.id);
        else
            it.itemId = std::string("Bundle-") + kCat[cat] + "-SET-" + Pad7(b.id) + "-" + std::to_string(b.uicount);
        // A bundle is shown under its content's name; boxes and sets under their label.
        const CatalogItem* content = single ? catalog.Find(firstContent) : nullptr;
        it.displayName = content ? content->displayName : (b.desc.empty() ? b.name : b.desc);
        // Bundle keys are turned to upper case, unlike those of drivers and balls, so code that
        // reads them must ask for the upper-case form.
        for (size_t k = 0; k < b.customkey.size() && k < b.customvalue.size(); ++k)
            it.customData[Upper(b.customkey[k])] = b.customvalue[k];
        if (!b.imagename.empty()) it.customData["imagename"] = b.imagename;
        if (b.pricetype != Bundle::ePricetype::none) {
            // stoll throws on text that does not start with a number and on overflow. Such a
            // bundle stays in the catalog without a price, whereas a price of 0 is kept as a real
            // price.
            int64_t price = 0;
            try {
                price = std::stoll(b.pricevalue);
            } catch (...) {
                price = -1;
            }
            if (price >= 0) it.prices[b.pricetype == Bundle::ePricetype::jewelry ? "GJ" : "GC"] = price;
        }
        catalog.Add(std::move(it));
    }
    for (int i = 1; i < shop.drop.Length(); ++i) {
        const Drop& d = shop.drop[i];
        DropTable t;
        t.id = d.id;
        t.name = d.name;
        size_t n = std::min({d.itemcategory.size(), d.itemid.size(), d.dropitemweight.size()});
        for (size_t k = 0; k < n; ++k) {
            DropEntry e;
            e.isTable = d.itemcategory[k] == Drop::eItemcategory::drop;
            // Only bundles and further tables can be drawn, so an entry of another category is
            // left out.
            if (!e.isTable && d.itemcategory[k] != Drop::eItemcategory::bundle) continue;
            try {
                e.id = std::stoi(d.itemid[k]);
            } catch (...) {
                // Dropping an entry drops its weight too, so the others become likelier: of
                // weights 60, 30 and 10 without the last, the first has 60 in 90.
                continue;
            }
            e.weight = d.dropitemweight[k];
            t.entries.push_back(e);
        }
        catalog.AddTable(std::move(t));
    }
    for (const auto& item : extra) {
        // Add would silently ignore a repeated id, so it is refused here. Since each row is added
        // before the next is checked, this also catches two extra rows with the same id.
        if (catalog.Find(item.itemId)) throw std::runtime_error("extra catalog row '" + item.itemId + "' uses an id the catalog has");
        catalog.Add(item);
    }
    // A second pass, after all extra rows are in, lets a bundle name an item that comes later in
    // the list.
    for (const auto& item : extra)
        for (const auto& id : item.bundledItems)
            if (!catalog.Find(id)) throw std::runtime_error("extra catalog row '" + item.itemId + "' bundles the unknown item '" + id + "'");
    catalog.Finish();
    return catalog;
}

// Stops at the first bad row with an error that gives its index, counted from 0. Repeated ids and
// unknown bundled items are not looked for here; BuildCatalogFromTables checks those against the
// whole catalog.
std::vector<CatalogItem> ParseCatalogRows(const nlohmann::json& rows) {
    if (!rows.is_array()) throw std::runtime_error("extra catalog rows must be a JSON array");
    std::vector<CatalogItem> out;
    auto text = [](const nlohmann::json& j, const char* key, size_t row, bool required) {
        if (!j.contains(key)) {
            if (required) throw std::runtime_error("extra catalog row " + std::to_string(row) + " has no \"" + key + "\"");
            return std::string();
        }
        if (!j[key].is_string() || j[key].get<std::string>().size() > 128)
            throw std::runtime_error("extra catalog row " + std::to_string(row) + ": \"" + key + "\" must be a text of at most 128 characters");
        return j[key].get<std::string>();
    };
    // Zero is accepted, but a number written with a decimal point such as 5.0 is not, because the
    // JSON library stores it as a float. The type test has to come before the value is read.
    auto amounts = [](const nlohmann::json& j, size_t row, const char* what) {
        std::map<std::string, int64_t> m;
        if (!j.is_object()) throw std::runtime_error("extra catalog row " + std::to_string(row) + ": " + what + " must be an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() != "GC" && it.key() != "GJ") || !it->is_number_integer() || it->get<int64_t>() < 0)
                throw std::runtime_error("extra catalog row " + std::to_string(row) + ": " + what + " takes \"GC\" and \"GJ\" to whole numbers of 0 or more");
            m[it.key()] = it->get<int64_t>();
        }
        return m;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& j = rows[i];
        if (!j.is_object()) throw std::runtime_error("extra catalog row " + std::to_string(i) + " is not an object");
        CatalogItem it;
        it.itemId = text(j, "ItemId", i, true);
        it.itemClass = text(j, "ItemClass", i, true);
        it.displayName = text(j, "DisplayName", i, false);
        if (it.itemId.empty()) throw std::runtime_error("extra catalog row " + std::to_string(i) + " has an empty \"ItemId\"");
        if (it.itemClass != "avatar" && it.itemClass != "ball" && it.itemClass != "driver" && it.itemClass != "currency")
            throw std::runtime_error("extra catalog row " + std::to_string(i) + ": \"ItemClass\" must be avatar, ball, driver or currency");
        if (j.contains("CustomData")) {
            if (!j["CustomData"].is_object()) throw std::runtime_error("extra catalog row " + std::to_string(i) + ": \"CustomData\" must be an object");
            for (auto c = j["CustomData"].begin(); c != j["CustomData"].end(); ++c) {
                if (!c->is_string()) throw std::runtime_error("extra catalog row " + std::to_string(i) + ": custom data values must be texts");
                it.customData[c.key()] = c->get<std::string>();
            }
        }
        if (j.contains("VirtualCurrencyPrices")) it.prices = amounts(j["VirtualCurrencyPrices"], i, "\"VirtualCurrencyPrices\"");
        // A null "Bundle" counts as none, which matches what ItemJson writes for plain items.
        if (j.contains("Bundle") && !j["Bundle"].is_null()) {
            const auto& b = j["Bundle"];
            if (!b.is_object()) throw std::runtime_error("extra catalog row " + std::to_string(i) + ": \"Bundle\" must be an object");
            it.isBundle = true;
            if (b.contains("BundledItems")) {
                if (!b["BundledItems"].is_array()) throw std::runtime_error("extra catalog row " + std::to_string(i) + ": \"BundledItems\" must be an array");
                for (const auto& id : b["BundledItems"]) {
                    if (!id.is_string()) throw std::runtime_error("extra catalog row " + std::to_string(i) + ": bundled item ids must be texts");
                    it.bundledItems.push_back(id.get<std::string>());
                }
            }
            if (b.contains("BundledVirtualCurrencies"))
                it.bundledCurrencies = amounts(b["BundledVirtualCurrencies"], i, "\"BundledVirtualCurrencies\"");
            // Drop tables cannot be given in these rows, so a bundle must have direct contents or
            // it would grant nothing.
            if (it.bundledItems.empty() && it.bundledCurrencies.empty())
                throw std::runtime_error("extra catalog row " + std::to_string(i) + ": a bundle holds items or currencies");
        }
        // Row 0 gets -1 and row 2 gets -3, so extra bundles never share a row id with each other
        // in the bundle index.
        it.tableId = -1 - static_cast<int>(i);  // no design-table row
        out.push_back(std::move(it));
    }
    return out;
}

}  // namespace golf::backend
