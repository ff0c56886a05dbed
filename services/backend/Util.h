// Small helpers of the backend: secrets (libsodium), random ids, UTC time texts, the clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace golf::backend {

// Starts libsodium; false when it cannot run (no random source).
bool InitSecrets();
// Hex text of n random bytes (randombytes_buf).
std::string RandomHex(size_t bytes);
// A password in the crypto_pwhash string form (Argon2id, interactive limits, its own salt).
// Slow and memory-hungry by design: never call it on the database thread.
std::string PasswordHash(std::string_view password);
bool PasswordMatches(const std::string& stored, std::string_view password);
// SHA-256 in hex, only to check passwords stored by the first schema (salt + password).
std::string LegacySha256Hex(std::string_view data);

// The server's key for keyed hashes of tickets and tokens (crypto_generichash), kept in a file
// of its own beside the database. A missing or damaged file gets a new key: sessions and
// tokens issued under the old one end, and their clients log in again.
class SecretKey {
public:
    static constexpr size_t kBytes = 32;
    explicit SecretKey(const std::string& path);
    std::string HashHex(std::string_view data) const;
    bool Fresh() const { return fresh_; }  // made now rather than read

private:
    unsigned char key_[kBytes] = {};
    bool fresh_ = false;
};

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
