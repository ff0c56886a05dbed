/*
 * Checks the account rules as plain functions of their arguments, with no engine, store or network
 * set up. Most tests are tables: a local Case struct pairs inputs with expected results, and one
 * loop calls the rule for each row and streams the input into the failure text. The rows sit on
 * the edges of a rule, such as a limit and the value just beside it, so a changed comparison shows
 * up as one failing row. The free-box test builds its times with ParseDateTime and compares them
 * through FormatUtc, so read a failure in the date test first.
 */
#include <gtest/gtest.h>

#include "game/account/AccountRules.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace golf::account;

// The value is split at its dash into a catalog and a match version. A lone part goes to the
// catalog if it begins with a small v and to the match side otherwise, and the other side stays
// empty as nullopt. Two dashes, as in "a-b-c", make the whole value unreadable rather than
// splitting at the first one.
TEST(VersionValue, SplitsIntoCatalogAndMatchVersions) {
    struct Case {
        const char* value;
        std::optional<std::string> catalog, match;
    } cases[] = {
        {"v1-m1", "v1", "m1"},
        {"v3", "v3", std::nullopt},
        {"V3", std::nullopt, "V3"},  // only a small v names a catalog version
        {"m7", std::nullopt, "m7"},
        {"a-b-c", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (auto& c : cases) {
        auto v = SplitVersionValue(c.value);
        EXPECT_EQ(v.catalogVersion, c.catalog) << c.value;
        EXPECT_EQ(v.matchVersion, c.match) << c.value;
    }
    // The key is the version, the number and a fixed "g" joined by dashes. The gates look this
    // text up in the title data, so its form has to match the keys there character for character.
    EXPECT_EQ(VersionKey("1.0.0", 7), "1.0.0-7-g");
}

// Both gates read the same title data but compare differently. The login gate takes "TRUE", "1"
// and "true" as on, while the match gate stops for maintenance at the exact text "true".
// MaintanenceSkip is a comma-separated list of version keys compared without trimming, and a
// listed key lifts the stop for both.
TEST(Gates, LoginAndMatchGatesReadTheSwitchDifferently) {
    const std::string key = "1.0.0-1-g";
    struct Case {
        std::map<std::string, std::string> title;
        bool loginStops, matchStops;
    } cases[] = {
        {{{key, "v1-m1"}, {"Maintanence", "TRUE"}}, true, false},
        {{{key, "v1-m1"}, {"Maintanence", "1"}}, true, false},
        {{{key, "v1-m1"}, {"Maintanence", "true"}}, true, true},
        {{{key, "v1-m1"}, {"Maintanence", "false"}}, false, false},
        {{{key, "v1-m1"}, {"Maintanence", "true"}, {"MaintanenceSkip", "0.9-1-g," + key}}, false, false},
        // a space before the key: no match, both stop
        {{{key, "v1-m1"}, {"Maintanence", "true"}, {"MaintanenceSkip", "0.9-1-g, " + key}}, true, true},
        // keys in capitals: only the login gate reads them
        {{{key, "v1-m1"}, {"MAINTANENCE", "true"}}, true, false},
        // the version key absent: the login passes, the match gate asks for the update
        {{{"Maintanence", "false"}}, false, true},
    };
    // The row's index is streamed, because the title map itself would be long to print. Count the
    // rows from 0 to find the one that failed.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(LoginGate(cases[i].title, key).stop, cases[i].loginStops) << i;
        EXPECT_EQ(MatchGate(cases[i].title, key).stop, cases[i].matchStops) << i;
    }
    // These maps leave out the version key on purpose. The login gate still reports the
    // maintenance, with its own text or the one in MaintanenceMsg, while the match gate asks for
    // the update.
    EXPECT_EQ(LoginGate({{"Maintanence", "1"}}, key).message, "Server maintanence in progress.");
    EXPECT_EQ(LoginGate({{"Maintanence", "1"}, {"MaintanenceMsg", "Soon"}}, key).message, "Soon");
    EXPECT_EQ(MatchGate({{"Maintanence", "1"}}, key).message, "New updates are available.\n Please use after update.");
}

// A name may have twelve characters. A longer one keeps its first nine and gains three dots, which
// makes twelve again: "Thirteen_char" has 13, so "Thirteen_" and the dots remain. Characters are
// counted, not bytes, so twelve two-byte letters (24 bytes) stay whole.
TEST(Names, DisplayNamesAreCutByCharactersAndGuestsNumbered) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Twelve_chars", "Twelve_chars"},
        {"Thirteen_char", "Thirteen_..."},
        {"", ""},
        // 13 two-byte letters: cut after the ninth letter, not the ninth byte
        {"ÄÖÜäöüÉÈÊËÎÏÔ", "ÄÖÜäöüÉÈÊ..."},
        {"ÄÖÜäöüÉÈÊËÎÏ", "ÄÖÜäöüÉÈÊËÎÏ"},
    };
    for (auto& c : cases) EXPECT_EQ(TruncateDisplayName(c.in), c.out) << c.in;
    // Guest numbers are written without leading zeros, so the name's length varies with the
    // number.
    EXPECT_EQ(GuestName(0), "Guest0");
    EXPECT_EQ(GuestName(42), "Guest42");
    EXPECT_EQ(GuestName(9999), "Guest9999");
}

// Two accounts drawn with the same seed get different numbers; the same account and draw always
// the same one, inside 0..9999.
TEST(AccountRules, GuestNumbersDifferPerAccountAndRepeatPerRun) {
    // The ids are chosen to be awkward for a hash: the first two differ in their last character
    // alone, two repeat one digit almost throughout, and the last is empty.
    const std::vector<std::string> ids = {"A1B2C3D4E5F6", "A1B2C3D4E5F7", "0000000000000001", "FFFFFFFFFFFFFFFF", ""};
    for (int draw : {0, 1234, 9999}) {
        std::vector<int> seen;
        for (const auto& id : ids) {
            const int n = GuestNumber(id, draw);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, 9999);
            EXPECT_EQ(n, GuestNumber(id, draw)) << id;
            // Numbers are compared within one draw, which is why seen starts empty for each draw.
            // With 10000 possible numbers two accounts can still share one, so this holds for
            // these ids and draws and is no general promise of uniqueness.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), n), 0) << id << " draw " << draw;
            seen.push_back(n);
        }
    }
}

// The login kind is stored as a number: 1 for Social, 2 for Platform, 3 for Guest. Renumbering
// ELoginType would change the meaning of files already written.
TEST(LoginFile, TextsPerKindAndUnreadableFiles) {
    EXPECT_EQ((LoginInfo{false, ELoginType::Guest}).ToJson(), R"({"isFirstLogin":false,"type":3})");
    EXPECT_EQ((LoginInfo{false, ELoginType::Social}).ToJson(), R"({"isFirstLogin":false,"type":1})");
    EXPECT_EQ((LoginInfo{false, ELoginType::Platform}).ToJson(), R"({"isFirstLogin":false,"type":2})");
    auto back = LoginInfo::FromJson(R"({"isFirstLogin":false,"type":2})");
    // ASSERT ends the test here if nothing was read, since the next two lines dereference the
    // optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, ELoginType::Platform);
    EXPECT_FALSE(back->isFirstLogin);
    // Empty text, an array, a type of 9, a quoted number as type and a number as the flag are all
    // refused as a whole, so the caller gets no LoginInfo with some fields defaulted.
    for (const char* bad : {"", "[]", "{\"type\":9}", "{\"type\":\"3\"}", "{\"isFirstLogin\":1}"})
        EXPECT_FALSE(LoginInfo::FromJson(bad)) << bad;
}

// A code without a text of its own gives an empty string, and so does 0, so a caller can tell that
// there is nothing special to show.
TEST(LoginErrors, TextPerCode) {
    EXPECT_EQ(LoginErrorText(1322), "Your account has been deleted");
    EXPECT_EQ(LoginErrorText(1001), "Your account not found");
    EXPECT_EQ(LoginErrorText(1012), "");
    EXPECT_EQ(LoginErrorText(0), "");
}

// Offsets are taken off to reach UTC: 14:00 at +02:00 and 07:30 at -04:30 are both 12:00Z. A
// fraction is read as part of a second, so ".5" becomes 500 milliseconds, and FormatUtc writes
// three digits even for a whole second.
TEST(DateTimes, ZonesAreHonouredAndBadTextRefused) {
    auto t = ParseDateTime("2026-12-27T12:00:00.000Z");
    ASSERT_TRUE(t);
    EXPECT_EQ(FormatUtc(*t), "2026-12-27T12:00:00.000Z");
    EXPECT_EQ(ParseDateTime("2026-12-27T14:00:00+02:00"), t);
    EXPECT_EQ(ParseDateTime("2026-12-27T07:30:00-04:30"), t);
    EXPECT_EQ(FormatUtc(*ParseDateTime("2024-02-29T23:59:59.5Z")), "2024-02-29T23:59:59.500Z");
    // Refused are text that is no date, a month 13, an hour 25 and a zone letter other than Z;
    // none of them rolls over into a neighbouring date.
    for (const char* bad : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-12-27T25:00:00Z", "2026-12-27T12:00:00Q"})
        EXPECT_FALSE(ParseDateTime(bad)) << bad;
}

// A window runs for twelve hours from midnight or noon UTC. Its start is excluded and its end
// included, so 12:00:00 belongs to the morning and 12:00:01 to the afternoon. The time is cut to
// whole seconds first, which keeps 12:00:00.500 in the morning.
TEST(FreeBox, WindowsAtAndAroundMidnightAndNoon) {
    // The helper dereferences without a check, so every time in the table has to be one that
    // ParseDateTime accepts.
    auto at = [](const char* s) { return *ParseDateTime(s); };
    struct Case {
        const char* now;
        const char* start;
    } cases[] = {
        {"2026-12-27T11:59:59Z", "2026-12-27T00:00:00Z"},
        {"2026-12-27T12:00:00Z", "2026-12-27T00:00:00Z"},  // exactly noon: still the morning window
        {"2026-12-27T12:00:01Z", "2026-12-27T12:00:00Z"},
        {"2026-12-27T00:00:00Z", "2026-12-26T12:00:00Z"},  // exactly midnight: the window before
        {"2026-12-27T00:00:01Z", "2026-12-27T00:00:00Z"},
        {"2026-12-27T23:59:59Z", "2026-12-27T12:00:00Z"},
        {"2026-12-27T12:00:00.500Z", "2026-12-27T00:00:00Z"},  // the fraction of a second does not count
    };
    for (auto& c : cases) {
        auto w = FreeBoxWindowAt(at(c.now));
        EXPECT_EQ(FormatUtc(w.start), FormatUtc(at(c.start))) << c.now;
        EXPECT_EQ(w.end - w.start, 12 * kHourMs);
    }
}

// Each started ten minutes costs one jewel. One millisecond costs 1, exactly ten minutes still 1,
// one millisecond more 2, and three hours 180 / 10 = 18. Nothing or less than nothing remaining is
// free.
TEST(Slots, PriceByRemainingTime) {
    struct Case {
        int64_t remainingMs;
        int jewels;
    } cases[] = {{0, 0}, {-5000, 0}, {1, 1}, {10 * 60000, 1}, {10 * 60000 + 1, 2}, {60 * 60000, 6}, {3 * kHourMs, 18}};
    for (auto& c : cases) EXPECT_EQ(SlotPrice(c.remainingMs), c.jewels) << c.remainingMs;
}

// The step is d = (other - mine) / 12, truncated toward zero. A win adds 33 + d, held between 5
// and 45; a loss takes 30 - d, held between 0 and 45. Beating 1012 with 1000 gives d = 1 and 1034,
// and losing to 988 gives d = -1 and 969.
TEST(Score, ChangeForWinsAndLosses) {
    struct Case {
        bool win;
        int mine, other, after;
    } cases[] = {
        {true, 1000, 1000, 1033},  {false, 1000, 1000, 970},
        {true, 1000, 1011, 1033},  // d = 11 / 12 truncates to 0
        {true, 1000, 1012, 1034},
        {false, 1000, 988, 969},   // d = -1: the loss is 30 - d = 31
        {true, 1000, 2000, 1045},  // gain capped at 45
        {true, 2000, 1000, 2005},  // gain at least 5
        {false, 1000, 2000, 1000}, // loss 30 - 83 clamped to 0
        {false, 10, 10, 0},        // never below 0
        {false, 1000, 0, 955},     // loss capped at 45
    };
    for (auto& c : cases) EXPECT_EQ(ScoreAfterMatch(c.win, c.mine, c.other), c.after) << c.win << " " << c.mine << " " << c.other;
}

// A tier begins at its own score, so 1100 already has index 1 and 1099 does not. The first tier
// also takes scores below its own 500, and the last is open upward, so the index stays inside a
// list that has entries.
TEST(Ranks, ImageIndexByScore) {
    std::vector<float> tiers = {500, 1100, 1300};
    struct Case {
        int score;
        size_t index;
    } cases[] = {{0, 0}, {499, 0}, {1099, 0}, {1100, 1}, {1299, 1}, {1300, 2}, {99999, 2}};
    for (auto& c : cases) EXPECT_EQ(RankIndex(tiers, c.score), c.index) << c.score;
    EXPECT_EQ(RankIndex({2000}, 5000), 0u);  // one tier: always it
}

// Grades match exactly and in small letters. Whatever is not t2 to t5, including "T5", "t6" and an
// empty grade, gets the values of t1, so an item with an odd grade can still be drawn.
TEST(Grades, NamesIndicesAndColours) {
    struct Case {
        const char* grade;
        const char* name;
        int index;
        int r, g, b;
    } cases[] = {{"", "BASIC", 0, 255, 255, 255},  {"t1", "BASIC", 0, 255, 255, 255}, {"t2", "RARE", 1, 0, 252, 255},
                 {"t3", "HERO", 2, 255, 108, 0},   {"t4", "EPIC", 3, 255, 0, 255},     {"t5", "LEGEND", 4, 249, 211, 0},
                 {"T5", "BASIC", 0, 255, 255, 255}, {"t6", "BASIC", 0, 255, 255, 255}};
    for (auto& c : cases) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
        // addresses.
        EXPECT_STREQ(GradeName(c.grade), c.name) << c.grade;
        EXPECT_EQ(GradeIndex(c.grade), c.index) << c.grade;
        auto col = GradeColor(c.grade);
        // The floats are compared for exact equality, so the expected channel has to come from
        // FromBytes and not from a rounded decimal.
        EXPECT_EQ(engine::Color::FromBytes(c.r, c.g, c.b).r, col.r) << c.grade;
        EXPECT_EQ(engine::Color::FromBytes(c.r, c.g, c.b).g, col.g) << c.grade;
        EXPECT_EQ(engine::Color::FromBytes(c.r, c.g, c.b).b, col.b) << c.grade;
        EXPECT_EQ(col.a, 1.0f);
    }
}

// From an hour upward the seconds are dropped, so 1:59:30 shows 59 minutes. Below an hour a
// started minute counts as a whole one, so 4:30 shows 05. A time that has run out shows zeros and
// no minus sign.
TEST(Countdowns, TotalHoursAndMinutesRoundedUpUnderAnHour) {
    auto ms = [](int h, int m, int s) { return (static_cast<int64_t>(h) * 3600 + m * 60 + s) * 1000; };
    struct Case {
        int64_t remaining;
        const char* text;
    } cases[] = {
        {ms(26, 0, 0), "26H:00M"},  // total hours, not the hour of the day
        {ms(1, 59, 30), "1H:59M"},
        {ms(0, 59, 30), "1H:00M"},  // 59 min 30 s rounds up to 60 and carries
        {ms(0, 4, 30), "0H:05M"},
        {ms(0, 0, 0), "0H:00M"},
        {-1000, "0H:00M"},
    };
    for (auto& c : cases) EXPECT_EQ(CountdownText(c.remaining), c.text) << c.remaining;
}

// No matches at all gives 0 instead of a division by zero. Percentages are rounded, 2 of 3 to 67,
// but 1 of 8 is exactly 12.5 and becomes 12, so a rounding that sends halves upward fails the last
// row.
TEST(Profile, WinRate) {
    struct Case {
        int wins, losses, percent;
    } cases[] = {{3, 1, 75}, {0, 0, 0}, {2, 1, 67}, {0, 5, 0}, {5, 0, 100}, {1, 7, 12}};
    for (auto& c : cases) EXPECT_EQ(WinRatePercent(c.wins, c.losses), c.percent) << c.wins << "/" << c.losses;
}
