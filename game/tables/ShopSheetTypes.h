// Rows and sheets of the "Shop" spreadsheet: bundles (worksheet "bundle") and drop tables
// (worksheet "drop"). Row fields, in declaration order, are the worksheet's columns.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/tables/EnumMembers.h"
#include "game/tables/Sheet.h"

namespace golf::ShopSheetTypes {

// One package a player can buy or be granted: parallel lists of content entries (kind, id in
// the table of that kind, amount) with a price. The lists may differ in length (rows 2000,
// 4001..4003, 4401..4403, 4801..4803): pair entries only as far as all lists reach.
class Bundle {
public:
    enum class eItemcategory : int32_t { none = 0, currency = 1, avatar = 2, ball = 3, driver = 4, drop = 5 };
    enum class eCategory : int32_t { none = 0, currency = 1, avatar = 2, ball = 3, driver = 4, drop = 5 };
    enum class ePricetype : int32_t { none = 0, jewelry = 1, coin = 2 };

    int32_t id = 0;
    std::vector<eItemcategory> itemcategory;
    std::vector<int32_t> itemid;
    std::vector<int32_t> count;
    std::string name;
    eCategory category = eCategory::none;
    std::string content;
    int32_t uicount = 0;
    std::vector<std::string> customkey;
    std::vector<std::string> customvalue;
    std::string imagename;
    ePricetype pricetype = ePricetype::none;
    std::string pricevalue;
    std::string desc;

    Bundle() = default;
    Bundle(int32_t id_, std::vector<eItemcategory> itemcategory_, std::vector<int32_t> itemid_,
           std::vector<int32_t> count_, std::string name_, eCategory category_, std::string content_,
           int32_t uicount_, std::vector<std::string> customkey_, std::vector<std::string> customvalue_,
           std::string imagename_, ePricetype pricetype_, std::string pricevalue_, std::string desc_)
        : id(id_), itemcategory(std::move(itemcategory_)), itemid(std::move(itemid_)), count(std::move(count_)),
          name(std::move(name_)), category(category_), content(std::move(content_)), uicount(uicount_),
          customkey(std::move(customkey_)), customvalue(std::move(customvalue_)), imagename(std::move(imagename_)),
          pricetype(pricetype_), pricevalue(std::move(pricevalue_)), desc(std::move(desc_)) {}

    friend bool operator==(const Bundle&, const Bundle&) = default;
};

// A named random choice among entries, each a bundle or another drop table; entry i is
// (itemcategory[i], itemid[i] as decimal text, dropitemweight[i]).
class Drop {
public:
    enum class eItemcategory : int32_t { none = 0, bundle = 1, drop = 2 };

    int32_t id = 0;
    std::vector<eItemcategory> itemcategory;
    std::vector<std::string> itemid;
    std::vector<int32_t> dropitemweight;
    int32_t count = 0;
    std::string name;
    std::string itemidname;

    Drop() = default;
    Drop(int32_t id_, std::vector<eItemcategory> itemcategory_, std::vector<std::string> itemid_,
         std::vector<int32_t> dropitemweight_, int32_t count_, std::string name_, std::string itemidname_)
        : id(id_), itemcategory(std::move(itemcategory_)), itemid(std::move(itemid_)),
          dropitemweight(std::move(dropitemweight_)), count(count_), name(std::move(name_)),
          itemidname(std::move(itemidname_)) {}

    friend bool operator==(const Drop&, const Drop&) = default;
};

// Worksheet "bundle": 279 built-in rows.
class SheetBundle : public Sheet<Bundle> {
public:
    static constexpr const char* label = "bundle";
    static constexpr int idx = 0;
    static constexpr int builtInRowCount = 279;

    SheetBundle();
    // Replaces the rows by a new array of the built-in bundles.
    void Init();
};

// Worksheet "drop": 123 built-in rows.
class SheetDrop : public Sheet<Drop> {
public:
    static constexpr const char* label = "drop";
    static constexpr int idx = 1;
    static constexpr int builtInRowCount = 123;

    SheetDrop();
    void Init();
};

}  // namespace golf::ShopSheetTypes

namespace golf {

template <>
struct EnumMembers<ShopSheetTypes::Bundle::eItemcategory> {
    using E = ShopSheetTypes::Bundle::eItemcategory;
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{
        {"none", E::none}, {"currency", E::currency}, {"avatar", E::avatar},
        {"ball", E::ball}, {"driver", E::driver}, {"drop", E::drop}}};
};
template <>
struct EnumMembers<ShopSheetTypes::Bundle::eCategory> {
    using E = ShopSheetTypes::Bundle::eCategory;
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{
        {"none", E::none}, {"currency", E::currency}, {"avatar", E::avatar},
        {"ball", E::ball}, {"driver", E::driver}, {"drop", E::drop}}};
};
template <>
struct EnumMembers<ShopSheetTypes::Bundle::ePricetype> {
    using E = ShopSheetTypes::Bundle::ePricetype;
    static constexpr std::array<std::pair<std::string_view, E>, 3> members{{
        {"none", E::none}, {"jewelry", E::jewelry}, {"coin", E::coin}}};
};
template <>
struct EnumMembers<ShopSheetTypes::Drop::eItemcategory> {
    using E = ShopSheetTypes::Drop::eItemcategory;
    static constexpr std::array<std::pair<std::string_view, E>, 3> members{{
        {"none", E::none}, {"bundle", E::bundle}, {"drop", E::drop}}};
};

}  // namespace golf
