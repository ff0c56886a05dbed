#pragma once
// The command-line rules the three programs share: numbers only in plain decimal form and within
// their range, ports and seeds checked alike, and one way a bad command line ends (the reason and
// the usage on stderr, exit code 2). Header only, on CLI11, so the client and the services can
// use it without sharing anything else.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace golf::cli {

// The exit code of a command line that cannot be used.
constexpr int kUsageExitCode = 2;

// A whole number written as decimal digits, with a leading '-' only when negative numbers are
// allowed, within [lo, hi]. Anything else ("0junk", "+5", " 5", "0x10", "1e3", "") is refused, so a
// typo never becomes a different number.
inline std::optional<std::int64_t> ParseWhole(std::string_view text, std::int64_t lo, std::int64_t hi) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (kLimit - digit) / 10) return std::nullopt;  // past what any range here allows
        magnitude = magnitude * 10 + digit;
    }
    std::int64_t value = 0;
    if (negative) {
        value = magnitude == kLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude >= kLimit) return std::nullopt;
        value = static_cast<std::int64_t>(magnitude);
    }
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

// A decimal number ("2", "0.5", "-1.25", "1e-3") within [lo, hi]; no spaces, no trailing text, not
// infinite and not NaN.
inline std::optional<double> ParseDecimal(std::string_view text, double lo, double hi) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == '+') return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size()) return std::nullopt;
    // strtod also reads hexadecimal, "inf" and "nan"; none of them is a plain decimal.
    for (char c : copy)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
    if (!std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

// The largest value of T that a whole-number option can take (at most 2^63 - 1).
template <class T>
constexpr std::int64_t MaxOf() {
    if constexpr (std::numeric_limits<T>::digits >= 63) return std::numeric_limits<std::int64_t>::max();
    else return static_cast<std::int64_t>(std::numeric_limits<T>::max());
}

// How a range reads in a message: "from 0 to 65535", or "0 or more" when the top is only the
// limit of the type.
inline std::string RangeText(std::int64_t lo, std::int64_t hi) {
    return hi >= std::numeric_limits<std::int32_t>::max() ? std::to_string(lo) + " or more"
                                                          : "from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// --NAME N: a whole number in [lo, hi] stored in target (any integer type that holds the range).
template <class T>
CLI::Option* AddWhole(CLI::App& app, const std::string& name, T& target, const std::string& description,
                      std::int64_t lo, std::int64_t hi, const std::string& typeName = "N") {
    const std::string range = RangeText(lo, hi);
    auto* option = app.add_option_function<std::string>(
        name, [&target, lo, hi](const std::string& text) { target = static_cast<T>(*ParseWhole(text, lo, hi)); },
        description);
    option->type_name(typeName);
    option->check(CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            if (ParseWhole(text, lo, hi)) return {};
            return "'" + text + "' is not a whole number " + range;
        },
        "", "whole"));
    return option;
}

// --NAME N into an optional: absent until given.
template <class T>
CLI::Option* AddWhole(CLI::App& app, const std::string& name, std::optional<T>& target, const std::string& description,
                      std::int64_t lo, std::int64_t hi, const std::string& typeName = "N") {
    auto* option = app.add_option_function<std::string>(
        name, [&target, lo, hi](const std::string& text) { target = static_cast<T>(*ParseWhole(text, lo, hi)); },
        description);
    option->type_name(typeName);
    const std::string range = RangeText(lo, hi);
    option->check(CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            if (ParseWhole(text, lo, hi)) return {};
            return "'" + text + "' is not a whole number " + range;
        },
        "", "whole"));
    return option;
}

// --NAME X: a decimal number in [lo, hi].
inline CLI::Option* AddDecimal(CLI::App& app, const std::string& name, double& target, const std::string& description,
                               double lo, double hi, const std::string& typeName = "N") {
    auto* option = app.add_option_function<std::string>(
        name, [&target, lo, hi](const std::string& text) { target = *ParseDecimal(text, lo, hi); }, description);
    option->type_name(typeName);
    auto number = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    const std::string range = hi == std::numeric_limits<double>::max() ? number(lo) + " or more"
                                                                        : "from " + number(lo) + " to " + number(hi);
    option->check(CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            if (ParseDecimal(text, lo, hi)) return {};
            return "'" + text + "' is not a number " + range;
        },
        "", "decimal"));
    return option;
}

// --port N: a UDP or TCP port, 0 to 65535 (0: the system picks a free one).
template <class T>
CLI::Option* AddPort(CLI::App& app, T& port, const std::string& description) {
    return AddWhole(app, "--port", port, description, 0, 65535);
}

// --seed N: a seed of a random source, never negative, up to the largest value the seed type holds.
template <class T>
CLI::Option* AddSeed(CLI::App& app, T& seed, const std::string& description) {
    return AddWhole(app, "--seed", seed, description, 0, MaxOf<T>());
}
template <class T>
CLI::Option* AddSeed(CLI::App& app, std::optional<T>& seed, const std::string& description) {
    return AddWhole(app, "--seed", seed, description, 0, MaxOf<T>());
}

// The settings every program's parser starts from: a repeated option keeps its last value (as
// the hand-written parsers did), and the help lines are wide enough for the longest option.
inline void Prepare(CLI::App& app) {
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", "print this text and exit");
    app.get_formatter()->column_width(34);
    app.get_formatter()->label("Usage", "usage");
}

// Parses the command line. Returns nothing when the program goes on; otherwise the exit code,
// after printing the help or the version (stdout, 0) or the reason and the usage (stderr, 2).
inline std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, std::cout, std::cerr);
            return 0;
        }
        std::cerr << app.get_name() << ": " << e.what() << "\n" << app.help();
        return kUsageExitCode;
    }
}

// A usage failure found after parsing (two options that do not go together, say).
inline int UsageError(const CLI::App& app, const std::string& reason) {
    std::cerr << app.get_name() << ": " << reason << "\n" << app.help();
    return kUsageExitCode;
}

}  // namespace golf::cli
