// The columns of every row class in declaration order: their names, their type words and the
// conversion of a cell or a cache record into each field. One list per row class serves both
// the feed parser and the cache files.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "game/core/Json.h"
#include "game/sheets/CellConversion.h"
#include "game/sheets/VersionSheet.h"
#include "game/tables/ItemSheetTypes.h"
#include "game/tables/ShopSheetTypes.h"

namespace golf {

// Ties a field's name to a pointer to that member, so the loops below can read or write the field
// on a row object without knowing the row class. The field type stays part of the column's type,
// which lets ConvertCell and the JSON functions pick their branch at compile time.
template <class Row, class T>
struct Column {
    const char* name;
    T Row::*field;
};

// Declared without a body, so using a row class that has no list below stops the build. A
// specialization must come before the first use of that row class's columns.
template <class Row>
struct RowColumns;

// The vector specialization also gives the element type as Element. The last branches of
// ConvertCell and FieldFromJson use Element unchecked, so a field type that is neither handled
// before them nor a vector fails to compile.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// The type word of a field type, as the sheets' labels write it.
template <class T>
constexpr std::string_view TypeWord() {
    // Enumerations share one word, so the word alone does not tell which enumeration a column
    // holds; that comes from the field's C++ type.
    if constexpr (std::is_same_v<T, int32_t>) return "int";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_enum_v<T>) return "eNum";
    else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        if constexpr (std::is_same_v<E, int32_t>) return "int[]";
        else if constexpr (std::is_same_v<E, float>) return "float[]";
        else if constexpr (std::is_same_v<E, std::string>) return "string[]";
        else if constexpr (std::is_enum_v<E>) return "eNum[]";
    }
}

// One cell into one field. Only enumeration cells can fail (a text that names no member).
template <class T>
bool ConvertCell(std::string_view text, T& out) {
    // A number cell does not report failure: "abc" in an int column stores 0 and the result is
    // still true.
    if constexpr (std::is_same_v<T, int32_t>) out = SheetCell::ParseInt(text);
    else if constexpr (std::is_same_v<T, float>) out = SheetCell::ParseFloat(text);
    else if constexpr (std::is_same_v<T, std::string>) out = SheetCell::ToString(text);
    else if constexpr (std::is_enum_v<T>) {
        // A decimal integer is accepted even when no member has that value. On failure the field
        // keeps its old value.
        auto member = SheetCell::ToEnum<T>(text);
        if (!member) return false;
        out = *member;
    } else {
        using E = typename IsVector<T>::Element;
        if constexpr (std::is_same_v<E, int32_t>) out = SheetCell::ToIntArray(text);
        else if constexpr (std::is_same_v<E, float>) out = SheetCell::ToFloatArray(text);
        else if constexpr (std::is_same_v<E, std::string>) out = SheetCell::ToStringArray(text);
        else {
            // One part that does not convert rejects the whole list, while an empty cell succeeds
            // with an empty list.
            auto members = SheetCell::ToEnumArray<E>(text);
            if (!members) return false;
            out = std::move(*members);
        }
    }
    return true;
}

// Calls f once per column, strictly from left to right because the calls are joined by the comma
// operator. ParseRows relies on this order: it counts the calls to know which cell belongs to the
// current field.
template <class Row, class F>
void ForEachColumn(F&& f) {
    std::apply([&](const auto&... column) { (f(column), ...); }, RowColumns<Row>::columns);
}

// Known at compile time, such as 14 for Bundle and 7 for Drop. ParseRows uses it as the least
// number of header columns a worksheet must have.
template <class Row>
constexpr size_t ColumnCount() {
    return std::tuple_size_v<std::decay_t<decltype(RowColumns<Row>::columns)>>;
}

namespace detail {

// Floats are written with the fewest digits that read back to the same float.
inline Json FloatJson(float f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), f);
    // Json holds floating numbers as double. Widening 0.1f directly would be written as
    // 0.10000000149011612; going through the text "0.1" gives the double 0.1 instead. The widened
    // value stays as the fallback if the text step fails.
    double d = f;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return Json(d);
}

template <class T>
Json FieldJson(const T& v) {
    // Enumerations are stored as numbers, so renumbering the members changes what an existing
    // cache file means, while renaming them does not.
    if constexpr (std::is_same_v<T, float>) return FloatJson(v);
    else if constexpr (std::is_enum_v<T>) return Json(static_cast<std::underlying_type_t<T>>(v));
    else if constexpr (IsVector<T>::value) {
        // Starting from an explicit array makes an empty list come out as [] and not as null.
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldJson(e));
        return a;
    } else return Json(v);
}

// Throws the JSON library's own type error, so code that catches that library's exceptions also
// catches a wrong field type found here.
[[noreturn]] inline void WrongType(const Json& j, const char* what) {
    throw Json::type_error::create(302, std::string("expected ") + what + ", found " + j.type_name(), &j);
}

template <class T>
void FieldFromJson(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, int32_t> || std::is_enum_v<T>) {
        // A number with a fraction part fails even if it is whole, such as 3.0, because the
        // library keeps it as a floating number. Enumeration values are checked for size only, not
        // for membership.
        if (!j.is_number_integer()) WrongType(j, "a whole number");
        auto v = j.get<int64_t>();
        // The value is read as 64 bits first so that 3000000000 is refused here and not wrapped
        // into a negative number.
        if (v < INT32_MIN || v > INT32_MAX) WrongType(j, "a 32-bit whole number");
        out = static_cast<T>(static_cast<int32_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        if (!j.is_number()) WrongType(j, "a number");
        out = static_cast<float>(j.get<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Null counts as an empty text, and further down as an empty list; for numbers and
        // enumerations it is an error.
        if (j.is_null()) out.clear();
        else if (!j.is_string()) WrongType(j, "a text");
        else out = j.get<std::string>();
    } else {
        out.clear();
        if (j.is_null()) return;
        if (!j.is_array()) WrongType(j, "a list");
        out.reserve(j.size());
        for (const auto& e : j) {
            // Elements go through this same function, so its rules hold inside lists too: a null
            // in a list of texts becomes an empty text, a null in a list of numbers throws.
            typename IsVector<T>::Element element{};
            FieldFromJson(e, element);
            out.push_back(std::move(element));
        }
    }
}

}  // namespace detail

// A row as a record of its fields in declaration order; a missing member keeps the default.
template <class Row>
void RowToJson(Json& j, const Row& row) {
    j = Json::object();
    // Fields at their default value are written as well, so a record holds a member for each
    // listed column.
    ForEachColumn<Row>([&](const auto& column) { j[column.name] = detail::FieldJson(row.*(column.field)); });
}

// Members of the record that match no column are ignored. A field of the wrong type throws midway,
// leaving the columns before it already assigned, so a row must not be used after an exception.
template <class Row>
void RowFromJson(const Json& j, Row& row) {
    if (!j.is_object()) detail::WrongType(j, "a row record");
    ForEachColumn<Row>([&](const auto& column) {
        if (auto it = j.find(column.name); it != j.end()) detail::FieldFromJson(*it, row.*(column.field));
    });
}

// The field's own name becomes both the column name in error messages and the key in cache
// records. Renaming a field therefore makes older cache records look as if that member were
// missing, and the field silently keeps its default.
#define GOLF_SHEET_COLUMN(Row, name) Column<Row, decltype(Row::name)> { #name, &Row::name }

// ParseRows matches cells to these entries by position and does not compare header texts. The
// order here must follow the worksheet's kept columns: the first cell fills id, the fourth fills
// count.
template <>
struct RowColumns<ShopSheetTypes::Bundle> {
    using R = ShopSheetTypes::Bundle;
    static constexpr auto columns = std::make_tuple(
        GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, itemcategory), GOLF_SHEET_COLUMN(R, itemid),
        GOLF_SHEET_COLUMN(R, count), GOLF_SHEET_COLUMN(R, name), GOLF_SHEET_COLUMN(R, category),
        GOLF_SHEET_COLUMN(R, content), GOLF_SHEET_COLUMN(R, uicount), GOLF_SHEET_COLUMN(R, customkey),
        GOLF_SHEET_COLUMN(R, customvalue), GOLF_SHEET_COLUMN(R, imagename), GOLF_SHEET_COLUMN(R, pricetype),
        GOLF_SHEET_COLUMN(R, pricevalue), GOLF_SHEET_COLUMN(R, desc));
};

// Here the fourth cell is dropitemweight and count comes fifth, so this list cannot be swapped
// with the Bundle one although both begin with the same three fields.
template <>
struct RowColumns<ShopSheetTypes::Drop> {
    using R = ShopSheetTypes::Drop;
    static constexpr auto columns = std::make_tuple(
        GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, itemcategory), GOLF_SHEET_COLUMN(R, itemid),
        GOLF_SHEET_COLUMN(R, dropitemweight), GOLF_SHEET_COLUMN(R, count), GOLF_SHEET_COLUMN(R, name),
        GOLF_SHEET_COLUMN(R, itemidname));
};

// The four upgrade columns sit between name and imagename, which makes imagename the eighth cell
// here but the fourth in the avatar and ball lists.
template <>
struct RowColumns<ItemSheetTypes::DriverInfo> {
    using R = ItemSheetTypes::DriverInfo;
    static constexpr auto columns = std::make_tuple(
        GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, grade), GOLF_SHEET_COLUMN(R, name),
        GOLF_SHEET_COLUMN(R, maxupgradelevel), GOLF_SHEET_COLUMN(R, upgradelevelcount),
        GOLF_SHEET_COLUMN(R, upgradelevelcoin), GOLF_SHEET_COLUMN(R, upgradeleveldistance),
        GOLF_SHEET_COLUMN(R, imagename), GOLF_SHEET_COLUMN(R, stattype), GOLF_SHEET_COLUMN(R, statvalue),
        GOLF_SHEET_COLUMN(R, maxcount), GOLF_SHEET_COLUMN(R, customkey), GOLF_SHEET_COLUMN(R, customvalue));
};

// The fifth cell is category; in the ball list the fifth is already stattype.
template <>
struct RowColumns<ItemSheetTypes::AvatarInfo> {
    using R = ItemSheetTypes::AvatarInfo;
    static constexpr auto columns = std::make_tuple(
        GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, grade), GOLF_SHEET_COLUMN(R, name),
        GOLF_SHEET_COLUMN(R, imagename), GOLF_SHEET_COLUMN(R, category), GOLF_SHEET_COLUMN(R, stattype),
        GOLF_SHEET_COLUMN(R, statvalue), GOLF_SHEET_COLUMN(R, maxcount));
};

// Needs ten kept columns. Extra worksheet columns after desc are not read by ParseRows.
template <>
struct RowColumns<ItemSheetTypes::BallInfo> {
    using R = ItemSheetTypes::BallInfo;
    static constexpr auto columns = std::make_tuple(
        GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, grade), GOLF_SHEET_COLUMN(R, name),
        GOLF_SHEET_COLUMN(R, imagename), GOLF_SHEET_COLUMN(R, stattype), GOLF_SHEET_COLUMN(R, statvalue),
        GOLF_SHEET_COLUMN(R, maxcount), GOLF_SHEET_COLUMN(R, customkey), GOLF_SHEET_COLUMN(R, customvalue),
        GOLF_SHEET_COLUMN(R, desc));
};

// The shortest item list: four kept columns are enough.
template <>
struct RowColumns<ItemSheetTypes::CurrencyInfo> {
    using R = ItemSheetTypes::CurrencyInfo;
    static constexpr auto columns = std::make_tuple(GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, name),
                                                    GOLF_SHEET_COLUMN(R, imagename), GOLF_SHEET_COLUMN(R, category));
};

// Here spreadsheetId and gId are ordinary cells of a row, read like the others.
template <>
struct RowColumns<VersionSheetTypes::Version> {
    using R = VersionSheetTypes::Version;
    static constexpr auto columns = std::make_tuple(GOLF_SHEET_COLUMN(R, id), GOLF_SHEET_COLUMN(R, spreadsheetId),
                                                    GOLF_SHEET_COLUMN(R, gId), GOLF_SHEET_COLUMN(R, version));
};

#undef GOLF_SHEET_COLUMN

// The JSON conversions that the cache files use (found by argument-dependent lookup).
namespace ShopSheetTypes {
// These functions stand after the column lists because their bodies use them. With both directions
// defined for a row class, the JSON library can also convert containers of such rows.
inline void to_json(Json& j, const Bundle& r) { RowToJson(j, r); }
// Exceptions from a malformed record pass through to the caller.
inline void from_json(const Json& j, Bundle& r) { RowFromJson(j, r); }
inline void to_json(Json& j, const Drop& r) { RowToJson(j, r); }
inline void from_json(const Json& j, Drop& r) { RowFromJson(j, r); }
}  // namespace ShopSheetTypes
namespace ItemSheetTypes {
// A new row class needs its own pair in the namespace where it is declared, besides its column
// list.
inline void to_json(Json& j, const DriverInfo& r) { RowToJson(j, r); }
inline void from_json(const Json& j, DriverInfo& r) { RowFromJson(j, r); }
inline void to_json(Json& j, const AvatarInfo& r) { RowToJson(j, r); }
inline void from_json(const Json& j, AvatarInfo& r) { RowFromJson(j, r); }
inline void to_json(Json& j, const BallInfo& r) { RowToJson(j, r); }
inline void from_json(const Json& j, BallInfo& r) { RowFromJson(j, r); }
inline void to_json(Json& j, const CurrencyInfo& r) { RowToJson(j, r); }
inline void from_json(const Json& j, CurrencyInfo& r) { RowFromJson(j, r); }
}  // namespace ItemSheetTypes
namespace VersionSheetTypes {
// Version rows follow the same record rules as the shop and item rows.
inline void to_json(Json& j, const Version& r) { RowToJson(j, r); }
inline void from_json(const Json& j, Version& r) { RowFromJson(j, r); }
}  // namespace VersionSheetTypes

}  // namespace golf
