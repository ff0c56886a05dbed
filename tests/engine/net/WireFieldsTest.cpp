// A record described once by its field list is written and read back through the same list;
// the reader keeps the first field that failed and why.
#include <gtest/gtest.h>

#include "engine/net/WireFields.h"

namespace {

// Describes a record's wire layout once, as a functor that visits its fields, and runs the same
// functor for writing and for reading. The limits in the list therefore bind both directions: the
// writer refuses a value that the reader would refuse. A failed read returns no record, marks the
// reader as failed and gives a reason that starts with the field's name.
enum class Kind : uint8_t { A = 0, B = 1, C = 2 };

struct Sample {
    uint32_t id = 0;
    int32_t delta = 0;
    std::string name;
    Kind kind = Kind::A;
    std::vector<uint16_t> ports;
    bool operator==(const Sample&) const = default;
};

struct SampleFields {
    // Deducing R lets one body bind a const record as well as a mutable one.
    template <class Io, class R>
    void operator()(Io& io, R& s) const {
        // The order of these calls is the byte order on the wire, so moving a line changes the
        // format and the offsets used in the tests below.
        io.Fixed32(s.id, "id");
        io.Packed(s.delta, "delta");
        io.Text(s.name, 8, "name");
        io.Enum8(s.kind, Kind::C, "kind");
        // The 2 is not a cap on entries: a list of three ports is written successfully below.
        io.List(s.ports, 2, "ports", [](auto& eio, auto& p) { eio.Fixed16(p, "ports[]"); });
    }
};

std::vector<uint8_t> Bytes(const Sample& s) {
    engine::NetworkWriter w;
    EXPECT_TRUE(engine::wire::Write(w, s, SampleFields{}));
    return w.Data();
}

TEST(WireFields, RoundTripThroughOneList) {
    Sample s{7, -3, "tee", Kind::C, {80, 443}};
    auto bytes = Bytes(s);
    engine::NetworkReader r(bytes);
    auto back = engine::wire::Read<Sample>(r, SampleFields{});
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_TRUE(r.AtEnd());
}

TEST(WireFields, WriterRefusesWhatItsReaderWouldRefuse) {
    engine::NetworkWriter w;
    EXPECT_FALSE(engine::wire::Write(w, Sample{1, 0, "far too long", Kind::A, {}}, SampleFields{}));
    EXPECT_NE(w.Error().find("name"), std::string::npos);
    engine::NetworkWriter w2;
    // Kind has a fixed underlying type, so holding 9 is well defined and the refusal comes from
    // the range check against Kind::C.
    EXPECT_FALSE(engine::wire::Write(w2, Sample{1, 0, "", static_cast<Kind>(9), {}}, SampleFields{}));
    EXPECT_NE(w2.Error().find("kind"), std::string::npos);
}

TEST(WireFields, ReaderNamesTheFirstBadField) {
    const auto good = Bytes(Sample{7, -3, "tee", Kind::B, {1, 2, 3}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* field;
    };
    std::vector<Case> cases;
    // Two bytes are left where the fixed id needs four.
    cases.push_back({"cut inside the id", {good.begin(), good.begin() + 2}, "id"});
    // id (4) + packed -3 (5) + name length (2) + "tee" (3) = 14: the kind byte follows.
    auto badKind = good;
    badKind[14] = 3;
    cases.push_back({"kind past its last value", badKind, "kind"});
    auto hugeCount = good;
    hugeCount[15] = 0xFF;
    hugeCount[16] = 0x7F;
    cases.push_back({"count the message cannot hold", hugeCount, "ports"});
    // The last port loses one of its two bytes, yet the reason must begin with "ports:", the
    // list's name, and not with the entry's "ports[]".
    cases.push_back({"cut inside the list", {good.begin(), good.end() - 1}, "ports"});
    auto longName = good;
    // Offset 9 is the low byte of the name's length, after 4 bytes of id and 5 of packed delta.
    longName[9] = 9;  // a name of 9 bytes over the limit of 8 (and past the end)
    cases.push_back({"name over its limit", longName, "name"});
    for (const Case& c : cases) {
        engine::NetworkReader r(c.bytes);
        std::string why;
        EXPECT_FALSE(engine::wire::Read<Sample>(r, SampleFields{}, &why)) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        EXPECT_EQ(why.rfind(std::string(c.field) + ":", 0), 0u) << c.what << ": " << why;
        EXPECT_FALSE(r.Ok()) << c.what;
    }
}

}  // namespace
