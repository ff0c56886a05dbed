#pragma once
// The account's small rules, free of any object: version key and value, the two maintenance
// gates, display names, the login file, error texts, UTC times and windows, prices, the score
// change, ranks, grades, countdowns and the profile's win rate.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace golf::account {

// ---- version key and value
// "{app version}-{version code}-g".
std::string VersionKey(const std::string& appVersion, int versionCode);

struct VersionValue {
    std::optional<std::string> catalogVersion;  // set only when the value names it
    std::optional<std::string> matchVersion;
};
// "<catalog>-<match>" gives both; one part starting with a small "v" is a catalog version, any
// other single part a match version; three or more parts and the empty value give neither.
VersionValue SplitVersionValue(const std::string& value);

// ---- gates
struct GateStop {
    bool stop = false;
    std::string message;
};
inline const std::string kMaintenanceMessage = "Server maintanence in progress.";
inline const std::string kUpdateMessage = "New updates are available.\n Please use after update.";
// The login gate on the title data that came with a login: keys compared in lower case; the
// switch "1" or "true" in any case stops unless the version key stands in the skip list exactly.
GateStop LoginGate(const std::map<std::string, std::string>& titleData, const std::string& versionKey);
// The match gate: the version key must be present; only exactly "true" stops; skip list exact.
GateStop MatchGate(const std::map<std::string, std::string>& titleData, const std::string& versionKey);

// ---- names
// More than 12 characters (UTF-8 code points): the first 9 and "...".
std::string TruncateDisplayName(const std::string& name);
// "Guest" and the number in decimal without leading zeros; `number` is taken into 0..9999.
std::string GuestName(int number);
// The number of a new guest: the run's draw (0..9999) moved by the account's backend id, so two
// accounts of runs with the same seed get different names, and a run can still be repeated.
int GuestNumber(const std::string& backendId, int draw);

// ---- the login file
enum class ELoginType { None = 0, Social = 1, Platform = 2, Guest = 3 };
const char* ToString(ELoginType t);
struct LoginInfo {
    bool isFirstLogin = true;
    ELoginType type = ELoginType::None;
    std::string ToJson() const;  // {"isFirstLogin":false,"type":3}
    static std::optional<LoginInfo> FromJson(const std::string& text);
};

// The text shown for a login error code; empty when the code only logs.
std::string LoginErrorText(int code);

// ---- UTC times (milliseconds since 1970-01-01T00:00:00Z)
using UtcMs = int64_t;
constexpr UtcMs kHourMs = 3600 * 1000;
constexpr UtcMs kDayMs = 24 * kHourMs;
// Date-time text with a zone designator ("Z" or "+hh:mm") is honoured; without one it is read as
// the device's local time. Nothing for text that is not a date-time.
std::optional<UtcMs> ParseDateTime(const std::string& text);
std::string FormatUtc(UtcMs t);  // "2026-12-27T12:00:00.000Z"
UtcMs StartOfDay(UtcMs t);

// ---- boxes
struct FreeBoxWindow {
    UtcMs start = 0;
    UtcMs end = 0;
};
// The 12-hour window holding `now`; an instant exactly on 00:00:00 or 12:00:00 is the window
// before it.
FreeBoxWindow FreeBoxWindowAt(UtcMs now);
// Jewels to finish an unlock early: remaining minutes / 10, rounded up; 0 when nothing remains.
int SlotPrice(int64_t remainingMs);
// "Hours" and "minutes" of a countdown: total hours (26 h stays 26), minutes rounded up while
// under an hour, 60 minutes carried into the hours.
struct Countdown {
    int64_t hours = 0;
    int64_t minutes = 0;
};
Countdown CountdownOf(int64_t remainingMs);
std::string CountdownText(int64_t remainingMs);  // "{0}H:{1:D2}M"

// ---- score
// The backend's score change: d = (other - mine) / 12 truncated toward zero; a win gains
// clamp(round(33 + d), 5, 45), a loss loses clamp(round(30 - d), 0, 45), never below 0.
int ScoreAfterMatch(bool isWin, int myScore, int otherScore);

// ---- ranks and grades
// Index of the rank tier for a score: the last tier from the top down to 1 whose lowest score is
// reached, else 0. `standardScores` ascending, at least one entry.
size_t RankIndex(const std::vector<float>& standardScores, int score);
const char* GradeName(const std::string& grade);  // "t1".."t5" -> "BASIC".."LEGEND"
int GradeIndex(const std::string& grade);          // 0..4
engine::Color GradeColor(const std::string& grade);

// ---- profile
// Win percentage rounded to the nearest whole number; 0 without games.
int WinRatePercent(int wins, int losses);

// ---- text helpers
std::vector<std::string> Split(const std::string& text, char sep);
std::optional<int64_t> ParseDecimal(const std::string& text);  // whole text, optional sign

}  // namespace golf::account
