// Rows and sheets of the "Item" spreadsheet: drivers, avatars, balls and currencies
// (worksheets "driverInfo", "avatarInfo", "ballInfo", "currencyInfo"). Row fields, in
// declaration order, are the worksheet's columns. An id is unique within its own table only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/tables/EnumMembers.h"
#include "game/tables/Sheet.h"

namespace golf::ItemSheetTypes {

// One driver row. Levels count from 1 but the lists from 0: with maxupgradelevel 5,
// upgradelevelcount[0] is the cards for going from level 1 to 2, upgradelevelcount[3] for 4 to 5,
// and upgradeleveldistance[4] the yards at level 5. At the maximum level there is no cost entry to
// read, so check the level before indexing.
class DriverInfo {
public:
    // Scoped inside the row type, so comparing it with another table's eGrade does not compile; a
    // cast to the number would lose that protection.
    enum class eGrade : int32_t { none = 0, t1 = 1, t2 = 2, t3 = 3, t4 = 4, t5 = 5 };
    enum class eStattype : int32_t { none = 0, wind = 1, distance = 2, concentration = 3 };

    int32_t id = 0;
    eGrade grade = eGrade::none;
    std::string name;
    int32_t maxupgradelevel = 0;
    std::vector<int32_t> upgradelevelcount;    // maxupgradelevel - 1 entries: cards for level k+1 -> k+2
    std::vector<int32_t> upgradelevelcoin;     // maxupgradelevel - 1 entries: coins for level k+1 -> k+2
    std::vector<float> upgradeleveldistance;   // maxupgradelevel entries: yards at level k+1
    std::string imagename;
    // This list and statvalue are separate vectors, and the type itself neither pairs them nor
    // compares their lengths; the same holds for customkey and customvalue.
    std::vector<eStattype> stattype;
    std::vector<float> statvalue;
    int32_t maxcount = 0;
    std::vector<std::string> customkey;
    std::vector<std::string> customvalue;

    DriverInfo() = default;
    // Takes strings and lists by value and moves them in, so temporaries are not copied. Nothing
    // is checked: the caller must give lists whose lengths fit maxupgradelevel.
    DriverInfo(int32_t id_, eGrade grade_, std::string name_, int32_t maxupgradelevel_,
               std::vector<int32_t> upgradelevelcount_, std::vector<int32_t> upgradelevelcoin_,
               std::vector<float> upgradeleveldistance_, std::string imagename_, std::vector<eStattype> stattype_,
               std::vector<float> statvalue_, int32_t maxcount_, std::vector<std::string> customkey_,
               std::vector<std::string> customvalue_)
        : id(id_), grade(grade_), name(std::move(name_)), maxupgradelevel(maxupgradelevel_),
          upgradelevelcount(std::move(upgradelevelcount_)), upgradelevelcoin(std::move(upgradelevelcoin_)),
          upgradeleveldistance(std::move(upgradeleveldistance_)), imagename(std::move(imagename_)),
          stattype(std::move(stattype_)), statvalue(std::move(statvalue_)), maxcount(maxcount_),
          customkey(std::move(customkey_)), customvalue(std::move(customvalue_)) {}

    // Compares every field, floats exactly, and a field added later is included by itself.
    friend bool operator==(const DriverInfo&, const DriverInfo&) = default;
};

// One avatar row. It has no upgrade lists, unlike a driver.
class AvatarInfo {
public:
    // Not the driver's values: an avatar's t3 is 1 and its t4 is 2.
    enum class eGrade : int32_t { none = 0, t3 = 1, t4 = 2 };
    enum class eCategory : int32_t { none = 0, avatar = 1 };
    // Values 1 to 3 mean the same in the driver, avatar and ball tables, but 4 and 5 do not: 4 is
    // coinbonus here and backspin for a ball. Convert between tables by name, not by number.
    enum class eStattype : int32_t { none = 0, wind = 1, distance = 2, concentration = 3, coinbonus = 4, time = 5 };

    int32_t id = 0;
    eGrade grade = eGrade::none;
    std::string name;
    std::string imagename;
    eCategory category = eCategory::none;
    std::vector<eStattype> stattype;
    std::vector<float> statvalue;
    int32_t maxcount = 0;

    AvatarInfo() = default;
    AvatarInfo(int32_t id_, eGrade grade_, std::string name_, std::string imagename_, eCategory category_,
               std::vector<eStattype> stattype_, std::vector<float> statvalue_, int32_t maxcount_)
        : id(id_), grade(grade_), name(std::move(name_)), imagename(std::move(imagename_)), category(category_),
          stattype(std::move(stattype_)), statvalue(std::move(statvalue_)), maxcount(maxcount_) {}

    friend bool operator==(const AvatarInfo&, const AvatarInfo&) = default;
};

// One ball row, the only one of the four row types with a description text. Its grades have the
// same numbers as the driver's but stop at t3.
class BallInfo {
public:
    enum class eGrade : int32_t { none = 0, t1 = 1, t2 = 2, t3 = 3 };
    enum class eStattype : int32_t { none = 0, wind = 1, distance = 2, concentration = 3, backspin = 4, bunkerignore = 5 };

    int32_t id = 0;
    eGrade grade = eGrade::none;
    std::string name;
    std::string imagename;
    std::vector<eStattype> stattype;
    std::vector<float> statvalue;
    int32_t maxcount = 0;
    std::vector<std::string> customkey;
    std::vector<std::string> customvalue;
    std::string desc;

    BallInfo() = default;
    BallInfo(int32_t id_, eGrade grade_, std::string name_, std::string imagename_, std::vector<eStattype> stattype_,
             std::vector<float> statvalue_, int32_t maxcount_, std::vector<std::string> customkey_,
             std::vector<std::string> customvalue_, std::string desc_)
        : id(id_), grade(grade_), name(std::move(name_)), imagename(std::move(imagename_)),
          stattype(std::move(stattype_)), statvalue(std::move(statvalue_)), maxcount(maxcount_),
          customkey(std::move(customkey_)), customvalue(std::move(customvalue_)), desc(std::move(desc_)) {}

    friend bool operator==(const BallInfo&, const BallInfo&) = default;
};

// One currency row, with neither grade nor stats. The category is a field of its own and is not
// derived from the id.
class CurrencyInfo {
public:
    enum class eCategory : int32_t { none = 0, jewelry = 1, coin = 2 };

    int32_t id = 0;
    std::string name;
    std::string imagename;
    eCategory category = eCategory::none;

    CurrencyInfo() = default;
    CurrencyInfo(int32_t id_, std::string name_, std::string imagename_, eCategory category_)
        : id(id_), name(std::move(name_)), imagename(std::move(imagename_)), category(category_) {}

    friend bool operator==(const CurrencyInfo&, const CurrencyInfo&) = default;
};

// The driver table. ItemSheet's constructor calls Init once for each of its sheets.
class SheetDriverInfo : public Sheet<DriverInfo> {
public:
    static constexpr const char* label = "driverInfo";
    // Matches the position of this sheet's worksheet id in the list given to
    // ItemSheet::SetSpreadsheetId, which uses literal indices; a change of order has to be made in
    // both places.
    static constexpr int idx = 0;
    static constexpr int builtInRowCount = 14;
    SheetDriverInfo();
    void Init();
};

// The avatar table; its worksheet id is the second in the list, gIds[1].
class SheetAvatarInfo : public Sheet<AvatarInfo> {
public:
    static constexpr const char* label = "avatarInfo";
    static constexpr int idx = 1;
    static constexpr int builtInRowCount = 7;
    SheetAvatarInfo();
    void Init();
};

// The ball table; its worksheet id is gIds[2].
class SheetBallInfo : public Sheet<BallInfo> {
public:
    static constexpr const char* label = "ballInfo";
    static constexpr int idx = 2;
    static constexpr int builtInRowCount = 11;
    SheetBallInfo();
    void Init();
};

// The currency table, last of the four; its worksheet id is gIds[3].
class SheetCurrencyInfo : public Sheet<CurrencyInfo> {
public:
    static constexpr const char* label = "currencyInfo";
    static constexpr int idx = 3;
    static constexpr int builtInRowCount = 4;
    SheetCurrencyInfo();
    void Init();
};

}  // namespace golf::ItemSheetTypes

namespace golf {

// The specialisations from here on supply the arrays that MemberName and MemberByName search. Each
// must be visible before its enumeration is first used with them, because the primary template is
// only declared.
template <>
struct EnumMembers<ItemSheetTypes::DriverInfo::eGrade> {
    using E = ItemSheetTypes::DriverInfo::eGrade;
    // The size is written out by hand, so a new enumerator needs both an entry and a larger size.
    // Without the entry MemberName returns an empty view and MemberByName finds nothing. A size
    // larger than the list would add entries with an empty name and value 0.
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{
        {"none", E::none}, {"t1", E::t1}, {"t2", E::t2}, {"t3", E::t3}, {"t4", E::t4}, {"t5", E::t5}}};
};
template <>
struct EnumMembers<ItemSheetTypes::DriverInfo::eStattype> {
    using E = ItemSheetTypes::DriverInfo::eStattype;
    static constexpr std::array<std::pair<std::string_view, E>, 4> members{{
        {"none", E::none}, {"wind", E::wind}, {"distance", E::distance}, {"concentration", E::concentration}}};
};
// Only the avatar's own grades are listed: "t3" gives the value 1, while "t1" gives nullopt.
template <>
struct EnumMembers<ItemSheetTypes::AvatarInfo::eGrade> {
    using E = ItemSheetTypes::AvatarInfo::eGrade;
    static constexpr std::array<std::pair<std::string_view, E>, 3> members{{
        {"none", E::none}, {"t3", E::t3}, {"t4", E::t4}}};
};
template <>
struct EnumMembers<ItemSheetTypes::AvatarInfo::eCategory> {
    using E = ItemSheetTypes::AvatarInfo::eCategory;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{{{"none", E::none}, {"avatar", E::avatar}}};
};
// Holds "coinbonus" and "time", which the driver and ball lists lack; "backspin" finds nothing
// here.
template <>
struct EnumMembers<ItemSheetTypes::AvatarInfo::eStattype> {
    using E = ItemSheetTypes::AvatarInfo::eStattype;
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{
        {"none", E::none}, {"wind", E::wind}, {"distance", E::distance},
        {"concentration", E::concentration}, {"coinbonus", E::coinbonus}, {"time", E::time}}};
};
// Ends at t3, so looking up "t4" for a ball gives nullopt.
template <>
struct EnumMembers<ItemSheetTypes::BallInfo::eGrade> {
    using E = ItemSheetTypes::BallInfo::eGrade;
    static constexpr std::array<std::pair<std::string_view, E>, 4> members{{
        {"none", E::none}, {"t1", E::t1}, {"t2", E::t2}, {"t3", E::t3}}};
};
template <>
struct EnumMembers<ItemSheetTypes::BallInfo::eStattype> {
    using E = ItemSheetTypes::BallInfo::eStattype;
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{
        {"none", E::none}, {"wind", E::wind}, {"distance", E::distance},
        {"concentration", E::concentration}, {"backspin", E::backspin}, {"bunkerignore", E::bunkerignore}}};
};
// Matching is case-sensitive: "coin" is found, "Coin" is not.
template <>
struct EnumMembers<ItemSheetTypes::CurrencyInfo::eCategory> {
    using E = ItemSheetTypes::CurrencyInfo::eCategory;
    static constexpr std::array<std::pair<std::string_view, E>, 3> members{{
        {"none", E::none}, {"jewelry", E::jewelry}, {"coin", E::coin}}};
};

}  // namespace golf
