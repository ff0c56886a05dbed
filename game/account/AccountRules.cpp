/*
 * Computes account decisions from plain arguments and keeps nothing between calls. Times meet in
 * one form, UTC milliseconds: ParseDateTime produces them from text, FreeBoxWindowAt and
 * StartOfDay cut them into windows and days, and FormatUtc writes them back as text. The gates and
 * the version value rest on Split, CountdownText on CountdownOf, and the grade names and colours
 * on GradeIndex. The parsers answer unusable text with an empty optional.
 */
#include "game/account/AccountRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

namespace golf::account {

namespace {
std::string Lower(std::string s) {
    // tolower is undefined for negative values, so the bytes of multi-byte characters go through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Parts are compared whole and untrimmed: in "1.0-5-g, 1.1-6-g" the second part begins with a
// space and does not match "1.1-6-g".
bool InSkipList(const std::string& list, const std::string& versionKey) {
    if (list.empty()) return false;
    for (const auto& part : Split(list, ','))
        if (part == versionKey) return true;
    return false;
}
}  // namespace

std::string VersionKey(const std::string& appVersion, int versionCode) {
    return appVersion + "-" + std::to_string(versionCode) + "-g";
}

VersionValue SplitVersionValue(const std::string& value) {
    VersionValue v;
    if (value.empty()) return v;
    auto parts = Split(value, '-');
    if (parts.size() == 1) {
        // A single part is the whole non-empty value, so its first character exists.
        if (parts[0][0] == 'v') v.catalogVersion = parts[0];
        else v.matchVersion = parts[0];
    } else if (parts.size() == 2) {
        v.catalogVersion = parts[0];
        v.matchVersion = parts[1];
    }
    return v;
}

// Keys that differ only in case fall onto the same setting, and the last one in map order wins.
// The message keeps its default when the title data has none.
GateStop LoginGate(const std::map<std::string, std::string>& titleData, const std::string& versionKey) {
    std::string maintenance, message = kMaintenanceMessage, skip;
    for (const auto& [key, value] : titleData) {
        std::string k = Lower(key);
        if (k == "maintanence") maintenance = Lower(value);
        else if (k == "maintanencemsg") message = value;
        else if (k == "maintanenceskip") skip = value;
    }
    // A listed version clears the switch, so the test below sees no maintenance at all.
    if (InSkipList(skip, versionKey)) maintenance.clear();
    if (maintenance == "1" || maintenance == "true") return {true, message};
    return {};
}

GateStop MatchGate(const std::map<std::string, std::string>& titleData, const std::string& versionKey) {
    // Tested before maintenance, so a version without an entry is told to update even while
    // maintenance is on. Unlike in LoginGate, key lookups here are case-sensitive.
    if (!titleData.count(versionKey)) return {true, kUpdateMessage};
    if (auto it = titleData.find("MaintanenceSkip"); it != titleData.end() && InSkipList(it->second, versionKey))
        return {};
    if (auto it = titleData.find("Maintanence"); it != titleData.end() && it->second == "true") {
        auto msg = titleData.find("MaintanenceMsg");
        return {true, msg != titleData.end() ? msg->second : kMaintenanceMessage};
    }
    return {};
}

std::string TruncateDisplayName(const std::string& name) {
    // Byte offsets of the code points: a lead byte is anything but 10xxxxxx.
    std::vector<size_t> starts;
    for (size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
    // Twelve code points stay whole, while thirteen become nine plus three dots, again twelve
    // characters. starts[9] is the byte offset of the tenth code point, so the cut cannot split a
    // multi-byte character.
    if (starts.size() <= 12) return name;
    return name.substr(0, starts[9]) + "...";
}

std::string GuestName(int number) { return "Guest" + std::to_string(std::clamp(number, 0, 9999)); }

// The 32-bit hash wraps on purpose, as FNV-1a requires. The sum wraps within 0..9999: draw 9990
// and a hash remainder of 25 give 15.
int GuestNumber(const std::string& backendId, int draw) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : backendId) h = (h ^ c) * 16777619u;
    const uint32_t d = static_cast<uint32_t>(std::clamp(draw, 0, 9999));
    return static_cast<int>((d + h % 10000u) % 10000u);
}

const char* ToString(ELoginType t) {
    switch (t) {
        case ELoginType::Social: return "Social";
        case ELoginType::Platform: return "Platform";
        case ELoginType::Guest: return "Guest";
        default: return "None";
    }
}

std::string LoginInfo::ToJson() const {
    // The ordered variant keeps insertion order, so isFirstLogin is written before type.
    nlohmann::ordered_json j;
    j["isFirstLogin"] = isFirstLogin;
    j["type"] = static_cast<int>(type);
    return j.dump();
}

// A missing field keeps its default, but a field of the wrong kind rejects the whole text. With
// exceptions turned off, a syntax error arrives as a discarded value.
std::optional<LoginInfo> LoginInfo::FromJson(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LoginInfo info;
    if (auto it = j.find("isFirstLogin"); it != j.end()) {
        if (!it->is_boolean()) return std::nullopt;
        info.isFirstLogin = it->get<bool>();
    }
    if (auto it = j.find("type"); it != j.end()) {
        if (!it->is_number_integer()) return std::nullopt;
        int t = it->get<int>();
        // The bounds are the first and last ELoginType values, so the cast below yields a declared
        // one. They must grow with the enum.
        if (t < 0 || t > 3) return std::nullopt;
        info.type = static_cast<ELoginType>(t);
    }
    return info;
}

std::string LoginErrorText(int code) {
    if (code == 1322) return "Your account has been deleted";
    if (code == 1001) return "Your account not found";
    return "";
}

// ---- UTC

namespace {
// Counts days from 1970-01-01, with years starting in March so that a leap day falls at the year's
// end. An era is 400 years or 146097 days. For 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe
// 135080, and 4 * 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

std::optional<UtcMs> ParseDateTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, consumed = 0;
    double sec = 0;
    // The width test demands padded fields: "2026-1-5" scans as three numbers but consumes 8
    // characters, not 10, and is rejected.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3 || consumed != 10) return std::nullopt;
    size_t i = 10;
    if (i < text.size() && (text[i] == 'T' || text[i] == ' ')) {
        int n = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &h, &mi, &n) != 2 || n != 5) return std::nullopt;
        i += 1 + 5;
        if (i < text.size() && text[i] == ':') {
            size_t j = i + 1;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
            try {
                sec = std::stod(text.substr(i + 1, j - i - 1));
            } catch (const std::exception&) {
                return std::nullopt;
            }
            i = j;
        }
    }
    // Seconds below 61 let a leap second through: 23:59:60 becomes 00:00 of the next day.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec < 0 || sec >= 61) return std::nullopt;
    int64_t ms = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kDayMs +
                 static_cast<int64_t>(h) * kHourMs + static_cast<int64_t>(mi) * 60000 +
                 static_cast<int64_t>(std::llround(sec * 1000.0));
    std::string zone = text.substr(i);
    if (zone == "Z" || zone == "z") return ms;
    if (zone.empty()) {
        // Local time: the zone's offset at that moment.
        std::time_t guess = static_cast<std::time_t>(ms / 1000);
        std::tm local{};
        localtime_r(&guess, &local);
        // tm_gmtoff is seconds east of UTC, so 12:00 in a zone two hours ahead becomes 10:00 UTC.
        return ms - static_cast<int64_t>(local.tm_gmtoff) * 1000;
    }
    int oh = 0, om = 0;
    if ((zone[0] == '+' || zone[0] == '-') && std::sscanf(zone.c_str() + 1, "%2d:%2d", &oh, &om) == 2 &&
        zone.size() == 6) {
        // A designator ahead of UTC is subtracted and one behind it added: 12:00 with "-05:00" is
        // 17:00 UTC.
        int64_t off = (static_cast<int64_t>(oh) * 60 + om) * 60000;
        return zone[0] == '+' ? ms - off : ms + off;
    }
    return std::nullopt;
}

std::string FormatUtc(UtcMs t) {
    // Rounds down for negative times too, where plain division would go toward zero. For t = -1
    // this gives day -1 and a rest of 86399999, printed as 1969-12-31T23:59:59.999Z.
    int64_t days = t >= 0 ? t / kDayMs : (t - kDayMs + 1) / kDayMs;
    int64_t rest = t - days * kDayMs;
    // civil from days
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // calendar year; the line below adds it.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    char buf[128];  // room for any value of each field, though they are small
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / kHourMs), static_cast<long long>(rest / 60000 % 60),
                  static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
    return buf;
}

UtcMs StartOfDay(UtcMs t) {
    int64_t days = t >= 0 ? t / kDayMs : (t - kDayMs + 1) / kDayMs;
    return days * kDayMs;
}

FreeBoxWindow FreeBoxWindowAt(UtcMs now) {
    UtcMs day = StartOfDay(now);
    UtcMs inDay = now - day;
    int64_t hour = inDay / kHourMs;
    // At 13:30 w is 1 and the window is 12:00 to 24:00. At 12:00:00.400 the test below lowers it
    // to 0, giving 00:00 to 12:00.
    int64_t w = hour / 12;
    // Exactly on the hour 0 or 12 (minutes and whole seconds zero; the fraction does not count).
    if ((hour == 0 || hour == 12) && (inDay % kHourMs) / 1000 == 0) w -= 1;
    UtcMs start = day + w * 12 * kHourMs;  // a whole hour: 00:00 or 12:00 (of the day before for w = -1)
    return {start, start + 12 * kHourMs};
}

int SlotPrice(int64_t remainingMs) {
    if (remainingMs <= 0) return 0;
    double minutes = static_cast<double>(remainingMs) / 60000.0;
    // Each started ten minutes costs one: 10 minutes exactly cost 1, and 10 minutes 1 second cost
    // 2.
    return static_cast<int>(std::ceil(minutes / 10.0));
}

Countdown CountdownOf(int64_t remainingMs) {
    if (remainingMs < 0) remainingMs = 0;
    int64_t totalSeconds = remainingMs / 1000;
    Countdown c;
    c.hours = totalSeconds / 3600;
    c.minutes = totalSeconds / 60 % 60;
    int64_t seconds = totalSeconds % 60;
    // 59 min 30 s rounds up to 60 minutes, which the carry below turns into 1 hour 0. At 1 h 0 min
    // 30 s the seconds are dropped.
    if (c.hours == 0 && seconds > 0) c.minutes += 1;
    if (c.minutes >= 60) {
        c.minutes = 0;
        c.hours += 1;
    }
    return c;
}

std::string CountdownText(int64_t remainingMs) {
    Countdown c = CountdownOf(remainingMs);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lldH:%02lldM", static_cast<long long>(c.hours), static_cast<long long>(c.minutes));
    return buf;
}

int ScoreAfterMatch(bool isWin, int myScore, int otherScore) {
    // With 1000 against 1120, d is 10 and a win gains 43. With 1120 against 1000, d is -10 and a
    // loss costs 40.
    int d = (otherScore - myScore) / 12;  // C++ division truncates toward zero
    if (isWin) return myScore + std::clamp(33 + d, 5, 45);
    return std::max(0, myScore - std::clamp(30 - d, 0, 45));
}

size_t RankIndex(const std::vector<float>& standardScores, int score) {
    // Runs from the last index down to 1; tier 0 needs no test, as it is the fallback. With {0,
    // 100, 300} a score of 150 gives 1.
    for (size_t i = standardScores.size(); i-- > 1;)
        if (standardScores[i] <= static_cast<float>(score)) return i;
    return 0;
}

const char* GradeName(const std::string& grade) {
    static const char* names[] = {"BASIC", "RARE", "HERO", "EPIC", "LEGEND"};
    return names[GradeIndex(grade)];
}

int GradeIndex(const std::string& grade) {
    if (grade == "t2") return 1;
    if (grade == "t3") return 2;
    if (grade == "t4") return 3;
    if (grade == "t5") return 4;
    // "t1" and any unknown grade share index 0, so the name table is not read out of range.
    return 0;
}

engine::Color GradeColor(const std::string& grade) {
    switch (GradeIndex(grade)) {
        case 1: return engine::Color::FromBytes(0, 252, 255);
        case 2: return engine::Color::FromBytes(255, 108, 0);
        case 3: return engine::Color::FromBytes(255, 0, 255);
        case 4: return engine::Color::FromBytes(249, 211, 0);
        default: return engine::Color::white();
    }
}

int WinRatePercent(int wins, int losses) {
    int total = wins + losses;
    if (total <= 0) return 0;
    // In the default rounding mode a tie goes to the even number: 1 win in 8 games is 12.5 and
    // gives 12.
    return static_cast<int>(std::nearbyint(static_cast<double>(wins) / total * 100.0));
}

// Empty parts are kept, so n separators give n + 1 parts, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        parts.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

std::optional<int64_t> ParseDecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // The sign counts toward the 19 characters. A 19-digit number can still exceed the range;
    // stoll then throws and the catch answers with nothing.
    if (i == text.size() || text.size() > 19) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace golf::account
