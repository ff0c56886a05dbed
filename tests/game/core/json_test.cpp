/*
 * Checks that lists of rows and string dictionaries survive the way to JSON text and back, and
 * that unreadable text gives an empty result with a reason. Rows travel as an object with one
 * "items" array, dictionaries as two parallel arrays, "keys" and "values". Whole texts are
 * compared, so a changed member order or number format fails here even if reading back still
 * works.
 */
#include <gtest/gtest.h>

#include "game/core/JsonHelper.h"
#include "game/core/Serialization.h"

using namespace golf;
using StrSer = golf::Serialization<std::string, std::string>;

namespace {
struct Row {
    int id = 0;
    std::string name;
    // The default is not zero, so a member missing from the text can be told apart from one that
    // was zeroed.
    float power = 1.5f;
    bool operator==(const Row&) const = default;
    GOLF_JSON_FIELDS(Row, id, name, power)
};
}  // namespace

TEST(JsonHelper, WritesItemsInFieldOrderAndReadsThemBack) {
    std::vector<Row> rows{{1, "NONE", 0.0f}, {20000, "Driver ", 2.5f}};
    EXPECT_EQ(JsonHelper::ToJson(rows), R"({"items":[{"id":1,"name":"NONE","power":0.0},{"id":20000,"name":"Driver ","power":2.5}]})");
    std::string pretty = JsonHelper::ToJson(rows, true);
    EXPECT_NE(pretty.find("\n    \"items\": ["), std::string::npos);
    auto back = JsonHelper::FromJson<Row>(pretty);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rows);
}

TEST(JsonHelper, EmptyItemsAndMissingMembersKeepDefaults) {
    auto empty = JsonHelper::FromJson<Row>(R"({"items":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto partial = JsonHelper::FromJson<Row>(R"({"items":[{"id":5,"unknown":true}]})");
    ASSERT_TRUE(partial);
    EXPECT_EQ((*partial)[0], (Row{5, "", 1.5f}));
}

TEST(JsonHelper, BadTextIsAFailureWithAReason) {
    // The texts go wrong at different depths: nothing to parse, a cut-off object, an array at the
    // top, "items" that is no array, a member of the wrong type, an item that is no object.
    const char* bad[] = {"", "   ", "{", "[1,2]", R"({"items":5})", R"({"items":[{"id":"x"}]})", R"({"items":[3]})"};
    for (const char* text : bad) {
        std::string why;
        EXPECT_FALSE(JsonHelper::FromJson<Row>(text, &why).has_value()) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(Serialization, ExactTextsAndPairing) {
    EXPECT_EQ(StrSer().ToJson(), R"({"keys":[],"values":[]})");
    Dictionary<std::string, std::string> d;
    d["turn"] = "2";
    d["ball"] = "Ball-T1-0001000";
    d["a"] = "x";
    // Keys come out in the order they were added, not sorted: "a" stays last.
    EXPECT_EQ(StrSer(d).ToJson(),
              R"({"keys":["turn","ball","a"],"values":["2","Ball-T1-0001000","x"]})");
    // Pairing stops at the shorter list, so "k2", which has no value, is dropped without an error.
    auto read = StrSer::FromJson(R"({"keys":["k1","k2"],"values":["v1"]})");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ToDictionary().Count(), 1u);
    EXPECT_EQ(*read->ToDictionary().Find("k1"), "v1");
    auto round = StrSer::FromJson(StrSer(d).ToJson());
    ASSERT_TRUE(round);
    EXPECT_EQ(round->ToDictionary(), d);
}

TEST(Serialization, BadTextIsAFailure) {
    // Unlike lists of unequal length, a key that is no string or occurs twice makes the whole text
    // fail.
    const char* bad[] = {"", "null", "{\"keys\":3}", "{\"keys\":[1],\"values\":[\"a\"]}", "{\"keys\":[\"a\",\"a\"],\"values\":[\"1\",\"2\"]}"};
    for (const char* text : bad) {
        std::string why;
        EXPECT_FALSE((StrSer::FromJson(text, &why).has_value())) << text;
        EXPECT_FALSE(why.empty());
    }
}
