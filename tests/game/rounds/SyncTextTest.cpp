// The resync dictionary's keys and text forms.
#include <gtest/gtest.h>

#include <cmath>

#include "game/rounds/SyncText.h"

namespace golf::sync {
namespace {

TEST(SyncTextTest, AFreshDictionaryHoldsTheEighteenKeysInOrderEmpty) {
    Dictionary d = Dictionary::Fresh();
    ASSERT_EQ(d.entries.size(), 18u);
    EXPECT_EQ(d.entries.front().first, "GameState");
    EXPECT_EQ(d.entries[7].first, "BallIndex");
    EXPECT_EQ(d.entries.back().first, "YourDistanceRecord");
    for (auto& [k, v] : d.entries) EXPECT_EQ(v, "") << k;
    // Timer is one of the fresh keys, so setting it replaces its text in place, while Extra is not
    // and adds an entry: 18 + 1 = 19.
    d.Set("Timer", "12.5");
    d.Set("Extra", "x");
    EXPECT_EQ(*d.Find("Timer"), "12.5");
    EXPECT_EQ(d.entries.size(), 19u);
    auto back = Dictionary::FromJson(d.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries, d.entries);
    // With a start position of 0, rfind can match only at the very beginning, so this pins the key
    // list as the first member and the order of its first three keys.
    EXPECT_EQ(d.ToJson().rfind(R"({"keys":["GameState","Timer","RoundCount")", 0), 0u);
}

TEST(SyncTextTest, UnreadableDictionaryTextIsRefused) {
    // Refused here are an array in place of the object, a missing values list, lists of unequal
    // length and a key that is not a string.
    for (const char* t : {"", "[]", R"({"keys":["a"]})", R"({"keys":["a"],"values":[]})", R"({"keys":[1],"values":["x"]})"})
        EXPECT_FALSE(Dictionary::FromJson(t)) << t;
}

TEST(SyncTextTest, FloatsAreWrittenShortestAndWholeNumbersWithoutAPoint) {
    const std::pair<float, const char*> cases[] = {{250, "250"}, {12.5f, "12.5"}, {-0.4f, "-0.4"}, {0, "0"}, {450, "450"}};
    for (auto [v, t] : cases) EXPECT_EQ(FloatText(v), t);
}

TEST(SyncTextTest, VectorsHaveOneDecimalPerComponent) {
    // 1.25 is exact in binary, so it is a true tie, and the expected 1.2 shows it going to the
    // even digit instead of up.
    EXPECT_EQ(VectorText({1.25f, 0, -3}), "(1.2, 0.0, -3.0)");
    EXPECT_EQ(VectorText({10.06f, -2.5f, 7}), "(10.1, -2.5, 7.0)");
}

TEST(SyncTextTest, VectorTextReadsWithOrWithoutParentheses) {
    struct Case {
        const char* text;
        bool ok;
        engine::Vector3 v;
    };
    // A fourth component is ignored, but fewer than three fail. So do nan and 1e99, which is
    // beyond the range of a float.
    const Case cases[] = {{"(1.2, 0.0, -3.0)", true, {1.2f, 0, -3}},
                          {"1,2,3", true, {1, 2, 3}},
                          {"(4, 5, 6, 7)", true, {4, 5, 6}},
                          {"(1, 2)", false, {}},
                          {"1", false, {}},
                          {"", false, {}},
                          {"(a, 2, 3)", false, {}},
                          {"(1, 2, nan)", false, {}},
                          {"(1, 2, 1e99)", false, {}}};
    for (const auto& c : cases) {
        auto v = StringToVector3(c.text);
        ASSERT_EQ(v.has_value(), c.ok) << c.text;
        if (c.ok) {
            // Exact comparison works because the parsed text and the literal both give the float
            // nearest to 1.2.
            EXPECT_TRUE(v->x == c.v.x && v->y == c.v.y && v->z == c.v.z) << c.text;
        }
    }
}

TEST(SyncTextTest, BallCountStatusIsWordsEachFollowedByADash) {
    auto l = ParseBallCountStatus("True-False-True-");
    ASSERT_TRUE(l);
    EXPECT_EQ(*l, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(ParseBallCountStatus("")->empty());
    // The dash ends each word and does not merely separate them, so a last word without one makes
    // the whole text invalid.
    EXPECT_FALSE(ParseBallCountStatus("True"));
    EXPECT_FALSE(ParseBallCountStatus("Yes-"));
}

TEST(SyncTextTest, IntegersAndFloatsReadWhole) {
    EXPECT_EQ(ParseInt("12"), 12);
    EXPECT_FALSE(ParseInt("12x"));
    EXPECT_FALSE(ParseInt(""));
    // Eleven digits do not fit a 32-bit int; the reader must report failure, not a wrapped or
    // clamped number.
    EXPECT_FALSE(ParseInt("99999999999"));
    EXPECT_EQ(ParseFloat("-0.4"), -0.4f);
    EXPECT_FALSE(ParseFloat("0.4s"));
    EXPECT_FALSE(ParseFloat("inf"));
}

}  // namespace
}  // namespace golf::sync
