// Conversion of worksheet cells by type word, and the text helpers behind it.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "FeedDocs.h"
#include "game/sheets/CellConversion.h"
#include "game/sheets/Columns.h"

namespace golf {
namespace {

using ShopSheetTypes::Bundle;
using Stat = ItemSheetTypes::AvatarInfo::eStattype;

// The converted value written out: numbers as the shortest text, lists as [a|b], a refused
// enumeration text as FAIL.
template <class T>
std::string Show(const T& v) {
    // Enumerations print as numbers here, while CellText writes member names. That lets a value
    // such as 77 be compared even though it comes from a number in the cell. What remains after
    // the list branch goes to CellText.
    if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_enum_v<T>) return std::to_string(static_cast<int>(v));
    else if constexpr (IsVector<T>::value) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? "|" : "") + Show(v[i]);
        return out + "]";
    } else return test::CellText(v);
}

template <class T>
std::string Convert(const std::string& cell) {
    T value{};
    // FAIL means that ConvertCell returned false. A malformed number is not such a case: it
    // converts successfully to 0, as the table below expects for "abc".
    if (!ConvertCell(cell, value)) return "FAIL";
    return Show(value);
}

// Picks the C++ type that stands behind a type word. The single enumeration is read as a bundle
// category and the list as avatar stats, so the numbers expected for the two words belong to
// different enumerations.
std::string ByTypeWord(const std::string& word, const std::string& cell) {
    if (word == "int") return Convert<int32_t>(cell);
    if (word == "float") return Convert<float>(cell);
    if (word == "string") return Convert<std::string>(cell);
    if (word == "int[]") return Convert<std::vector<int32_t>>(cell);
    if (word == "float[]") return Convert<std::vector<float>>(cell);
    if (word == "string[]") return Convert<std::vector<std::string>>(cell);
    if (word == "eNum") return Convert<Bundle::eCategory>(cell);
    if (word == "eNum[]") return Convert<std::vector<Stat>>(cell);
    return "unknown word";
}

struct Case {
    const char* word;
    const char* cell;
    const char* expected;
};

TEST(CellConversion, EveryTypeWord) {
    // The rules differ by type. A comma makes an int 0, but a float skips it, so "1,000.5" is
    // 1000.5. In float[] the split at commas comes first, and the same text gives 1 and 0.5. Empty
    // pieces become 0 in int[], stay as empty texts in string[] and are dropped in eNum[]. An int
    // outside 32 bits gives 0 and is not clamped. Carriage return and line feed each become a
    // newline, so the pair yields two.
    const Case cases[] = {
        {"int", "42", "42"},
        {"int", " 7 ", "7"},
        {"int", "-3", "-3"},
        {"int", "+5", "5"},
        {"int", "1,000", "0"},
        {"int", "2.0", "0"},
        {"int", "1e3", "0"},
        {"int", "", "0"},
        {"int", "abc", "0"},
        {"int", "2147483647", "2147483647"},
        {"int", "-2147483648", "-2147483648"},
        {"int", "2147483648", "0"},
        {"float", "406", "406"},
        {"float", " 1.5 ", "1.5"},
        {"float", "1,000.5", "1000.5"},
        {"float", "(2.5)", "-2.5"},
        {"float", "2.5-", "-2.5"},
        {"float", "-.5", "-0.5"},
        {"float", "1.5e2", "150"},
        {"float", "\xC2\xA4" "3", "3"},
        {"float", "1.2.3", "0"},
        {"float", "x", "0"},
        {"float", "", "0"},
        {"float", "1e999", "0"},
        {"string", "plain", "plain"},
        {"string", "a\\nb", "a\nb"},
        {"string", "a\r\nb", "a\n\nb"},
        {"string", "say \\\"hi\\\"", "say \"hi\""},
        {"string", "x\\ry", "x\ny"},
        {"string", "HOTCHILI ", "HOTCHILI "},
        {"string", "", ""},
        {"string[]", "BallPopup, BallCard", "[BallPopup|BallCard]"},
        {"string[]", "Coin Card", "[CoinCard]"},
        {"string[]", "a,,b", "[a||b]"},
        {"string[]", "", "[]"},
        {"string[]", " \t ", "[]"},
        {"int[]", "10, 20,,30,", "[10|20|0|30|0]"},
        {"int[]", "", "[]"},
        {"int[]", "1,x", "[1|0]"},
        {"float[]", "1,000.5", "[1|0.5]"},
        {"float[]", "430, 443.5", "[430|443.5]"},
        {"float[]", "", "[]"},
        {"eNum", "Avatar", "2"},
        {"eNum", "avatar", "2"},
        {"eNum", "  drop ", "5"},
        {"eNum", "3", "3"},
        {"eNum", "77", "77"},
        {"eNum", "AVATAR", "FAIL"},
        {"eNum", "", "FAIL"},
        {"eNum", "   ", "FAIL"},
        {"eNum", "unknown", "FAIL"},
        {"eNum[]", ", wind,, distance", "[1|2]"},
        {"eNum[]", "coinbonus,time", "[4|5]"},
        {"eNum[]", "Coin Bonus", "FAIL"},
        {"eNum[]", "", "[]"},
        {"eNum[]", "wind, nothing", "FAIL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByTypeWord(c.word, c.cell), c.expected) << c.word << " cell '" << c.cell << "'";
}

TEST(CellConversion, CamelCaseOfEnumerationTexts) {
    // Only the first letter is lowered and the rest of its word is kept, which is why the cell
    // "AVATAR" becomes "aVATAR" and matches no member. Later words get a capital and lose the
    // spaces before them, so "a  b" becomes "aB".
    const std::pair<const char*, const char*> cases[] = {
        {"Avatar", "avatar"}, {"  t1 ", "t1"}, {"Coin Bonus", "coinBonus"}, {"NONE", "nONE"},
        {"   ", ""},          {"", ""},        {"a  b", "aB"},              {"x y z", "xYZ"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(SheetCell::GetCamelCase(in), out) << "'" << in << "'";
}

TEST(CellConversion, CleanStringWithPatterns) {
    // Whitespace inside the text goes as well as at the ends, even when no pattern is given.
    EXPECT_EQ(SheetCell::CleanString(" a b\tc\r\nd "), "abcd");
    // Patterns are regular expressions and are applied in addition to the whitespace removal.
    EXPECT_EQ(SheetCell::CleanString("x1y22z", {"[0-9]+"}), "xyz");
    EXPECT_EQ(SheetCell::CleanString(" a-b_c ", {"-", "_"}), "abc");
}

TEST(CellConversion, BoolAndColour) {
    EXPECT_TRUE(SheetCell::ParseBool(" TRUE "));
    EXPECT_TRUE(SheetCell::ParseBool("true"));
    // A text other than "true", in whatever case and with outer spaces ignored, counts as false
    // and raises no error.
    EXPECT_FALSE(SheetCell::ParseBool("yes"));
    EXPECT_FALSE(SheetCell::ParseBool(""));

    SheetCell::Color c;
    ASSERT_TRUE(SheetCell::TryParseColor("#FF000080", c));  // "#" and 8 digits: alpha first
    EXPECT_EQ(c, (SheetCell::Color{0, 0, 128 / 255.0f, 1.0f}));
    ASSERT_TRUE(SheetCell::TryParseColor("FF000080", c));  // without "#": red, green, blue
    // The last two digits, 80, do not reach the result: without "#" the alpha stays 1.
    EXPECT_EQ(c, (SheetCell::Color{1.0f, 0, 0, 1.0f}));
    ASSERT_TRUE(SheetCell::TryParseColor(" #00ff00 ", c));
    EXPECT_EQ(c, (SheetCell::Color{0, 1.0f, 0, 1.0f}));
    // White is set first so that the next check can show that a failed parse overwrites the colour
    // with opaque black.
    c = SheetCell::Color{1, 1, 1, 1};
    EXPECT_FALSE(SheetCell::TryParseColor("#GG0000", c));
    EXPECT_EQ(c, (SheetCell::Color{0, 0, 0, 1}));
    EXPECT_FALSE(SheetCell::TryParseColor("12345", c));
}

// A comma decimal point in the process locale changes nothing.
class CommaDecimal : public std::numpunct<char> {
protected:
    // With the comma as decimal point and the point as separator, a reader that followed the
    // locale would not take "2.25" as two and a quarter.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
};

TEST(CellConversion, NumbersReadTheSameUnderAnyLocale) {
    // The locale takes ownership of the new facet, so it is not deleted here. A locale built this
    // way has no name and cannot be relied on to change the C library's locale, which is why
    // setlocale is called separately.
    std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Copied into a string because a later setlocale call may overwrite the text it points to.
    std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    // The French locale is tried only when the German one is not installed. A failed setlocale
    // returns null and leaves the locale as it was.
    bool cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(SheetCell::ParseFloat("1,000.5"), 1000.5f);
    EXPECT_EQ(SheetCell::ParseFloat("2.25"), 2.25f);
    EXPECT_EQ(SheetCell::ToFloatArray("430.5, 443"), (std::vector<float>{430.5f, 443.0f}));
    EXPECT_EQ(SheetCell::ParseInt("1.000"), 0);
    // The checks above are EXPECT and not ASSERT, so a failure still gets here and the changed
    // locales do not leak into later tests.
    std::setlocale(LC_NUMERIC, savedC.c_str());
    std::locale::global(saved);
    if (!cLocale) GTEST_LOG_(INFO) << "no comma-decimal C locale installed; checked the C++ locale only";
}

TEST(CellConversion, TypeWordsOfEveryColumnMatchTheLabels) {
    // Builds the labels from the C++ field types and column names, then compares them with the
    // sheet's own labels as whole lists. A changed type, a missing or extra column and a different
    // order each make it fail.
    auto check = [](const auto& sheet) {
        using Row = typename std::decay_t<decltype(sheet)>::RowType;
        std::vector<std::string> labels;
        ForEachColumn<Row>([&](const auto& column) {
            using T = std::decay_t<decltype(std::declval<Row>().*(column.field))>;
            // The type word is derived from the type of the field that the column points to, so
            // changing a field from int32_t to float changes the expected label from "int" to
            // "float".
            labels.push_back(std::string(TypeWord<T>()) + " " + column.name);
        });
        EXPECT_EQ(labels, sheet.labels);
    };
    check(ShopSheetTypes::SheetBundle());
    check(ShopSheetTypes::SheetDrop());
    check(ItemSheetTypes::SheetDriverInfo());
    check(ItemSheetTypes::SheetAvatarInfo());
    check(ItemSheetTypes::SheetBallInfo());
    check(ItemSheetTypes::SheetCurrencyInfo());
    check(VersionSheetTypes::SheetVersion());
}

}  // namespace
}  // namespace golf
