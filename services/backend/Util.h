// Small helpers of the backend: hashing of secrets, random ids, UTC time texts, the clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace golf::backend {

std::string Sha256Hex(std::string_view data);
// Hex text of n random bytes from the system's random source.
std::string RandomHex(size_t bytes);

// Milliseconds since the Unix epoch, UTC.
using TimeMs = int64_t;
// "2026-12-27T11:00:00.000Z": the form the client's date-time parser reads as UTC.
std::string FormatUtc(TimeMs t);
std::optional<TimeMs> ParseUtc(std::string_view text);
TimeMs StartOfUtcDay(TimeMs t);

// The server's clock. Real time unless a test has fixed it (only possible when the server was
// started with the test-clock option; see HttpServer).
class Clock {
public:
    TimeMs Now() const;
    void Fix(TimeMs t) { fixed_.store(t); }
    void Release() { fixed_.store(-1); }

private:
    std::atomic<TimeMs> fixed_{-1};
};

}  // namespace golf::backend
