// The shared number rules of the command lines: what is a whole number or a decimal in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"

namespace {

using golf::cli::ParseDecimal;
using golf::cli::ParseWhole;

// Both bounds are inclusive: with 0 to 65535 the text "65535" passes and "65536" does not. A minus
// sign is judged by the range and not refused as such, so "-5" fails there but gives -5 within -10
// to 10.
TEST(CommandLineTest, WholeNumbersAreDecimalDigitsWithinTheRange) {
    // The type's own limits serve as bounds in the last rows. There the range check alone cannot
    // refuse a larger number, so the parser has to notice that the digits overflow.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::int64_t lo, hi;
        // An empty optional means the text is refused, which keeps a refusal apart from a good 0.
        std::optional<std::int64_t> want;
    };
    const std::vector<Case> cases = {
        {"0", 0, 65535, 0},
        {"65535", 0, 65535, 65535},
        {"65536", 0, 65535, std::nullopt},
        {"007", 0, 65535, 7},  // leading zeros are still decimal, never octal
        {"0junk", 0, 65535, std::nullopt},
        {"-5", 0, 65535, std::nullopt},
        {"-5", -10, 10, -5},
        {"-0", -10, 10, 0},
        {"-", -10, 10, std::nullopt},
        {"+5", 0, 10, std::nullopt},
        {" 5", 0, 10, std::nullopt},
        {"5 ", 0, 10, std::nullopt},
        {"", 0, 10, std::nullopt},
        {"0x10", 0, 100, std::nullopt},
        {"1e3", 0, 10000, std::nullopt},
        {"1.0", 0, 10, std::nullopt},
        {"9223372036854775807", 0, kMax, kMax},
        {"9223372036854775808", 0, kMax, std::nullopt},  // past the type, not wrapped
        {"99999999999999999999999", 0, kMax, std::nullopt},
        {"-9223372036854775808", kMin, 0, kMin},
        {"18446744073709551615", 0, kMax, std::nullopt},
    };
    // The quotes in the message make an empty text or a stray space visible when a row fails.
    for (const auto& c : cases) EXPECT_EQ(ParseWhole(c.text, c.lo, c.hi), c.want) << "'" << c.text << "'";
}

// An exponent is allowed here, unlike in whole numbers, but hexadecimal floats, a plus sign,
// spaces and the words nan and inf are refused.
TEST(CommandLineTest, DecimalsArePlainFiniteNumbersWithinTheRange) {
    // With the largest double as the upper bound no finite number is too big, so rows such as "1s"
    // or "0x1p3" fail for their form. "1e999" fails because it overflows a double.
    constexpr double kBig = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        double lo, hi;
        std::optional<double> want;
    };
    const std::vector<Case> cases = {
        {"5", 0, kBig, 5.0},
        {"0.25", 0, kBig, 0.25},
        {"1e-3", 0, kBig, 0.001},
        {"-1", 0, kBig, std::nullopt},
        {"-1.5", -2, 2, -1.5},
        {"2.5", 0, 2, std::nullopt},
        {"1s", 0, kBig, std::nullopt},
        {"nan", 0, kBig, std::nullopt},
        {"inf", 0, kBig, std::nullopt},
        {"0x1p3", 0, kBig, std::nullopt},
        {"1e999", 0, kBig, std::nullopt},
        {" 1", 0, kBig, std::nullopt},
        {"+1", 0, kBig, std::nullopt},
        {"", 0, kBig, std::nullopt},
        {".", 0, kBig, std::nullopt},
    };
    // Values are compared exactly, so "1e-3" must give the same double as the literal 0.001.
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text, c.lo, c.hi), c.want) << "'" << c.text << "'";
}

// An option of a program, parsed as each program parses it: the value lands in its variable only
// when it is good, and a bad one is a parse error naming the option.
TEST(CommandLineTest, PortAndSeedOptionsStoreOnlyGoodValues) {
    // port and seed are what the variables must hold after the parse, also when it fails.
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        int port;
        std::uint64_t seed;
    };
    // The first word of each row is the program's name, which the parser does not read as an
    // option. "--seed -1" must fail and not wrap round to a huge unsigned number.
    const std::vector<Case> cases = {
        {{"p"}, true, 47100, 0},
        {{"p", "--port", "0"}, true, 0, 0},
        {{"p", "--port=8080", "--seed", "18"}, true, 8080, 18},
        {{"p", "--seed", "9223372036854775807"}, true, 47100, 9223372036854775807ull},
        {{"p", "--port", "0junk"}, false, 47100, 0},
        {{"p", "--port", "-5"}, false, 47100, 0},
        {{"p", "--seed", "-1"}, false, 47100, 0},
        {{"p", "--seed"}, false, 47100, 0},
    };
    for (const auto& c : cases) {
        // Each row gets a new parser and new variables, so a value stored by one row cannot make
        // the next one pass.
        CLI::App app("test", "p");
        golf::cli::Prepare(app);
        // The value that must survive when --port is absent or refused. It differs from the 0 that
        // one row sets, so a stored 0 can be told from an untouched variable.
        int port = 47100;
        std::uint64_t seed = 0;
        golf::cli::AddPort(app, port, "port");
        golf::cli::AddSeed(app, seed, "seed");
        bool ok = true;
        try {
            // Options write to port and seed during this call, so both must still be alive here.
            app.parse(static_cast<int>(c.argv.size()), c.argv.data());
        } catch (const CLI::ParseError&) {
            ok = false;
        }
        std::string line;
        for (auto* a : c.argv) line += std::string(a) + " ";
        EXPECT_EQ(ok, c.ok) << line;
        EXPECT_EQ(port, c.port) << line;
        EXPECT_EQ(seed, c.seed) << line;
    }
}

}  // namespace
