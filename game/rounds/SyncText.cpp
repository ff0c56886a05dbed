/*
 * Turns round state into text and back for the resync between two players. A Dictionary keeps its
 * pairs in a vector, so order survives; ToJson splits them into two arrays that belong together by
 * index, and FromJson joins them again. FromPeer instead walks the fixed key list over a map read
 * from the backend. The value readers return nothing for text they can't read in full, so a caller
 * can tell a bad value from a real zero.
 */
#include "game/rounds/SyncText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace golf::sync {

// With every key present from the start, a later Set overwrites in place and the key order holds.
Dictionary Dictionary::Fresh() {
    Dictionary d;
    for (const char* k : kKeys) d.entries.emplace_back(k, "");
    return d;
}

// An existing key keeps its position; only a new key goes to the end.
void Dictionary::Set(const std::string& key, const std::string& value) {
    for (auto& [k, v] : entries)
        if (k == key) {
            v = value;
            return;
        }
    entries.emplace_back(key, value);
}

// Null means the key is absent, while a present key may hold an empty string. The pointer leads
// into `entries`, so a Set that appends can invalidate it.
const std::string* Dictionary::Find(const std::string& key) const {
    for (auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

std::string Dictionary::ToJson() const {
    nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
    for (auto& [k, v] : entries) {
        keys.push_back(k);
        values.push_back(v);
    }
    return nlohmann::json{{"keys", keys}, {"values", values}}.dump();
}

// Parsing runs without exceptions: malformed text gives a discarded value, which fails the object
// test. Keys are not checked against kKeys, and of two equal keys Find returns the first.
std::optional<Dictionary> Dictionary::FromJson(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("keys") || !j.contains("values")) return std::nullopt;
    const auto& keys = j["keys"];
    const auto& values = j["values"];
    if (!keys.is_array() || !values.is_array() || keys.size() != values.size()) return std::nullopt;
    Dictionary d;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].is_string() || !values[i].is_string()) return std::nullopt;
        d.entries.emplace_back(keys[i].get<std::string>(), values[i].get<std::string>());
    }
    return d;
}

Dictionary Dictionary::FromPeer(const std::map<std::string, std::string>& data) {
    Dictionary d;
    size_t used = 0;
    for (const char* k : kKeys) {
        auto it = data.find(k);
        if (it == data.end()) continue;
        // Counted before the value is checked, so the warning at the end covers unknown keys only:
        // five keys, four known and one of those too long, give three entries and one unknown.
        ++used;
        const std::string& v = it->second;
        bool clean = v.size() <= kMaxPeerValueBytes;
        // Read as unsigned, or UTF-8 bytes from 0x80 up could turn negative and pass for control
        // characters.
        for (unsigned char c : v)
            if (c < 0x20 || c == 0x7f) clean = false;
        if (!clean) {
            engine::Log::Warning(std::string("[GameManager] the other player's ") + k + " (" + std::to_string(v.size()) +
                                 " bytes) is too long or holds control characters; left out");
            continue;
        }
        d.entries.emplace_back(k, v);
    }
    if (used < data.size())
        engine::Log::Warning("[GameManager] " + std::to_string(data.size() - used) +
                             " unknown keys in the other player's round data were ignored");
    return d;
}

std::string FloatText(float v) {
    if (!std::isfinite(v)) return "0";
    char buf[48];
    if (v == std::trunc(v) && std::fabs(v) < 1e9f) {
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
        return buf;
    }
    // Nine significant digits identify any float, so the loop finds an exact text: 2.5 gives "2"
    // at one digit, which reads back wrong, then "2.5" at two.
    for (int prec = 1; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

std::string VectorText(const engine::Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

std::optional<float> ParseFloat(const std::string& text) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    const char* begin = text.c_str() + b;
    char* end = nullptr;
    // strtof sets errno only on failure, so an old ERANGE would otherwise refuse a good number.
    errno = 0;
    float v = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

std::optional<int> ParseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // `long` can be wider than `int`, hence the explicit range, which also refuses -2147483648.
    // Trailing characters are refused too, even a space.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < -2147483647L || v > 2147483647L) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<engine::Vector3> StringToVector3(const std::string& textIn) {
    std::string text = textIn;
    // Parentheses go only as a pair; a single one stays and makes its number unreadable.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Parts after the third are ignored. "(1.0, 2.5, 3.0)" splits into "1.0", " 2.5" and " 3.0";
    // ParseFloat skips the spaces.
    if (parts.size() < 3) return std::nullopt;
    auto x = ParseFloat(parts[0]), y = ParseFloat(parts[1]), z = ParseFloat(parts[2]);
    if (!x || !y || !z) return std::nullopt;
    return engine::Vector3{*x, *y, *z};
}

// Empty text is a valid empty list, not a failure. In "True-False-" the dashes at 4 and 10 move
// `start` to 5 and then 11, the text's end.
std::optional<std::vector<bool>> ParseBallCountStatus(const std::string& text) {
    std::vector<bool> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t dash = text.find('-', start);
        if (dash == std::string::npos) return std::nullopt;  // every word is followed by "-"
        const std::string word = text.substr(start, dash - start);
        if (word == "True") out.push_back(true);
        else if (word == "False") out.push_back(false);
        else return std::nullopt;
        start = dash + 1;
    }
    return out;
}

}  // namespace golf::sync
