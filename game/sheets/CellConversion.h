// Cell texts of a worksheet to field values, chosen by the column's type word (int, float,
// string, int[], float[], string[], eNum, eNum[]). Numbers read the same on every machine:
// the decimal point is "." and the group separator ",", whatever the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/tables/EnumMembers.h"

namespace golf::SheetCell {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// The enumeration member name for a cell text: trimmed, split at blanks, the first word's first
// letter lowered and later words' first letters raised, joined ("Coin Bonus" -> "coinBonus").
std::string GetCamelCase(std::string_view inp);
// Removes every blank, tab, line feed and carriage return, then trims.
std::string CleanString(std::string_view inp);
// Removes every match of the patterns (regular expressions joined with "|"), then trims.
std::string CleanString(std::string_view inp, const std::vector<std::string>& remove);
// A decimal integer with white space around it and a leading sign; anything else gives 0.
int32_t ParseInt(std::string_view inp);
// A decimal number with white space, a leading or trailing sign, parentheses for a negative
// value, a fraction, an exponent, "," group separators and the currency sign "¤"; else 0.
float ParseFloat(std::string_view inp);
// True only for the word true in any letter case, white space around it allowed.
bool ParseBool(std::string_view inp);
// "#AARRGGBB", "#RRGGBB", "RRGGBB" or "RRGGBBAA"-length hex without "#" (read as RGB, full
// alpha). On failure `color` becomes opaque black and the result is false.
bool TryParseColor(std::string_view input, Color& color);

// The conversions of the type words.
std::string ToString(std::string_view s);                    // string
std::vector<std::string> ToStringArray(std::string_view s);  // string[]
std::vector<int32_t> ToIntArray(std::string_view s);         // int[]
std::vector<float> ToFloatArray(std::string_view s);         // float[]

// A member name after GetCamelCase, or a decimal integer taken as the value itself.
template <class E>
std::optional<E> ToEnumMember(const std::string& camel) {
    if (camel.empty()) return std::nullopt;
    if (auto member = MemberByName<E>(camel)) return member;
    std::string_view digits = camel;
    bool negative = digits.front() == '-';
    if (negative || digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(value));
}

// eNum: an empty cell would need a member "_default", which no enumeration of the sheets has.
template <class E>
std::optional<E> ToEnum(std::string_view s) {
    if (s.empty()) return MemberByName<E>("_default");
    return ToEnumMember<E>(GetCamelCase(s));
}

// eNum[]: split at commas; empty and blank-only parts are skipped.
template <class E>
std::optional<std::vector<E>> ToEnumArray(std::string_view s) {
    std::vector<E> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string_view part = s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string camel = GetCamelCase(part);
        if (!camel.empty()) {
            auto member = ToEnumMember<E>(camel);
            if (!member) return std::nullopt;
            out.push_back(*member);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace golf::SheetCell
