/*
 * Turns the text of sheet cells into names, strings, numbers, booleans, colours and arrays. The
 * functions keep no state between calls, and the number, boolean and colour parsers trim their
 * input and answer text they cannot read with a default instead of throwing. The array converters
 * build on the rest: CleanString removes the blanks, SplitCommas cuts the text, and for numbers
 * each part goes through ParseInt or ParseFloat, so one bad element becomes 0 without affecting
 * its neighbours.
 */
#include "game/sheets/CellConversion.h"

#include <charconv>
#include <cmath>
#include <regex>

namespace golf::SheetCell {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Builds the result in a second string, so inserted text is never searched again. `from` must not
// be empty, or the search would stop advancing.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    size_t start = 0;
    for (size_t pos; (pos = s.find(from, start)) != std::string::npos; start = pos + from.size()) {
        out.append(s, start, pos - start);
        out.append(to);
    }
    out.append(s, start, std::string::npos);
    s = std::move(out);
}

// substr shortens itself when `s` is shorter than the prefix, so no length test is needed here;
// StripSuffix needs one because its subtraction would wrap around.
bool StripPrefix(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}
bool StripSuffix(std::string_view& s, std::string_view suffix) {
    if (s.size() < suffix.size() || s.substr(s.size() - suffix.size()) != suffix) return false;
    s.remove_suffix(suffix.size());
    return true;
}

constexpr std::string_view kCurrency = "\xC2\xA4";  // the invariant currency sign

// Splits at commas, keeping empty parts.
std::vector<std::string_view> SplitCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) {
            // The rest after the last comma is always a part: "1," gives "1" and "", and an empty
            // text gives one empty part.
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

// Joins the words at blanks and changes only their first letters: "Max ball Speed" becomes
// "maxBallSpeed", while "HP Max" becomes "hPMax".
std::string GetCamelCase(std::string_view inp) {
    inp = Trim(inp);
    if (inp.empty()) return {};
    std::string out;
    bool first = true;
    size_t start = 0;
    while (start <= inp.size()) {
        size_t blank = inp.find(' ', start);
        std::string_view word = inp.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
        // Several blanks in a row produce empty words; skipping them keeps w[0] valid.
        if (!word.empty()) {
            std::string w(word);
            w[0] = first ? Lower(w[0]) : Upper(w[0]);
            first = false;
            out += Trim(w);
        }
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    return out;
}

// Removes blanks inside the text too, so "a b" becomes "ab". Vertical tabs and form feeds go only
// at the ends, through Trim.
std::string CleanString(std::string_view inp) {
    std::string out;
    out.reserve(inp.size());
    for (char c : inp)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
    return std::string(Trim(out));
}

// The entries are joined as alternatives of one regular expression, so characters such as "." or
// "(" keep their special meaning. Inner white space stays unless an entry matches it.
std::string CleanString(std::string_view inp, const std::vector<std::string>& remove) {
    if (remove.empty()) return std::string(Trim(inp));
    std::string pattern;
    for (size_t i = 0; i < remove.size(); ++i) pattern += (i ? "|" : "") + remove[i];
    try {
        std::string out = std::regex_replace(std::string(inp), std::regex(pattern), "");
        return std::string(Trim(out));
    } catch (const std::regex_error&) {
        // One malformed entry spoils the whole pattern; nothing is removed then and the text is
        // only trimmed.
        return std::string(Trim(inp));
    }
}

// Accepts one optional sign followed by digits only, so "3.5" and "1,000" give 0. Callers cannot
// tell a failure from a real 0.
int32_t ParseInt(std::string_view inp) {
    std::string_view s = Trim(inp);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    for (char c : s)
        if (!IsDigit(c)) return 0;
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through; leaving early also
        // keeps a long row of digits from overflowing the 64-bit value.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    // Rejects 2147483648 when it had no minus sign.
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

// Peels off parentheses, currency signs and a leading or trailing sign, then copies the number
// without its commas for from_chars: "(1,234.5)" gives -1234.5 and "12-" gives -12.
float ParseFloat(std::string_view inp) {
    std::string_view s = Trim(inp);
    bool negative = false;
    bool signSeen = false;
    auto takeSign = [&](bool leading) {
        if (s.empty() || signSeen) return;
        char c = leading ? s.front() : s.back();
        if (c != '+' && c != '-') return;
        negative = c == '-';
        signSeen = true;
        if (leading) s.remove_prefix(1); else s.remove_suffix(1);
        s = Trim(s);
    };
    // Parentheses count as the sign, so a further one is not taken and "(-5)" ends as 0.
    if (!s.empty() && s.front() == '(' && s.back() == ')' && s.size() >= 2) {
        s = Trim(s.substr(1, s.size() - 2));
        negative = true;
        signSeen = true;
    }
    // The currency sign may stand on either side of the sign.
    if (StripPrefix(s, kCurrency)) s = Trim(s);
    takeSign(true);
    if (StripPrefix(s, kCurrency)) s = Trim(s);
    if (StripSuffix(s, kCurrency)) s = Trim(s);
    takeSign(false);
    if (StripSuffix(s, kCurrency)) s = Trim(s);

    // digits with group separators, optional fraction, optional exponent
    std::string number;
    size_t i = 0;
    bool digits = false;
    // Commas are dropped anywhere after the first digit of the whole part, with no check of group
    // sizes: "1,2,3" reads as 123, but ",5" gives 0.
    while (i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && digits))) {
        if (s[i] != ',') {
            number += s[i];
            digits = true;
        }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        number += '.';
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            number += s[i++];
            digits = true;
        }
    }
    // A digit on one side of the point is enough: ".5" passes, "." does not.
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        size_t expDigits = 0;
        while (j < s.size() && IsDigit(s[j])) {
            exponent += s[j++];
            ++expDigits;
        }
        if (expDigits == 0) return 0;
        number += exponent;
        i = j;
    }
    // Any leftover character, as in "12 m", rejects the whole text.
    if (i != s.size()) return 0;
    float value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number outside the range of float, such as "1e99", also ends as 0.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

// Only "true" in any letter case counts; "1" and "yes" are false.
bool ParseBool(std::string_view inp) {
    std::string_view s = Trim(inp);
    if (s.size() != 4) return false;
    return Lower(s[0]) == 't' && Lower(s[1]) == 'r' && Lower(s[2]) == 'u' && Lower(s[3]) == 'e';
}

// `color` is written in every case: a text that is not 6 or 8 hex digits after dropping each "#"
// sets opaque black and returns false.
bool TryParseColor(std::string_view input, Color& color) {
    std::string_view trimmed = Trim(input);
    std::string hex;
    for (char c : trimmed)
        if (c != '#') hex += c;
    auto isHex = [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // A text beginning with "#" passes the first test even with other characters, but then
    // cannot be read as bytes; both end here.
    bool allHex = !hex.empty();
    for (char c : hex) allHex = allHex && isHex(c);
    if (!allHex || (hex.size() != 6 && hex.size() != 8)) {
        color = Color{0, 0, 0, 1};
        return false;
    }
    auto byteAt = [&](size_t pair) {
        unsigned value = 0;
        std::from_chars(hex.data() + pair * 2, hex.data() + pair * 2 + 2, value, 16);
        return static_cast<float>(value) / 255.0f;
    };
    // Alpha comes first only for eight digits with a single "#": "#80FF0000" is red with alpha
    // 128/255. Otherwise the first three pairs are red, green and blue, and the colour is opaque.
    if (trimmed.size() == 9 && hex.size() == 8) {
        color = Color{byteAt(1), byteAt(2), byteAt(3), byteAt(0)};
    } else {
        color = Color{byteAt(0), byteAt(1), byteAt(2), 1.0f};
    }
    return true;
}

std::string ToString(std::string_view s) {
    std::string out(s);
    ReplaceAll(out, "\\\"", "\"");
    ReplaceAll(out, "\\n", "\n");
    ReplaceAll(out, "\\r", "\r");
    // Must follow the step above, so that carriage returns made from escapes become line feeds as
    // well.
    ReplaceAll(out, "\r", "\n");
    return out;
}

std::vector<std::string> ToStringArray(std::string_view s) {
    std::string cleaned = CleanString(s);
    std::vector<std::string> out;
    // Without this exit an empty cell would yield one empty element instead of an empty array.
    if (cleaned.empty()) return out;
    for (auto part : SplitCommas(cleaned)) out.emplace_back(part);
    return out;
}

// Empty or unreadable parts keep their place as 0: "1,,x" gives 1, 0, 0.
std::vector<int32_t> ToIntArray(std::string_view s) {
    std::string cleaned = CleanString(s);
    std::vector<int32_t> out;
    if (cleaned.empty()) return out;
    for (auto part : SplitCommas(cleaned)) out.push_back(ParseInt(part));
    return out;
}

// Commas always separate elements here, so "1,000" gives 1 and 0, although ParseFloat alone would
// read 1000.
std::vector<float> ToFloatArray(std::string_view s) {
    std::string cleaned = CleanString(s);
    std::vector<float> out;
    if (cleaned.empty()) return out;
    for (auto part : SplitCommas(cleaned)) out.push_back(ParseFloat(part));
    return out;
}

}  // namespace golf::SheetCell
