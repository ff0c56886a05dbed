/*
 * Turns bytes into hex, hashes passwords and keyed data with libsodium, keeps the server's key on
 * disk and converts between epoch milliseconds and UTC text. InitSecrets has to succeed before the
 * random and password functions are used; the SecretKey constructor calls it itself. The time
 * functions hold no state, while Clock reads one atomic that can stand in for the system time.
 */
#include "services/backend/Util.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace golf::backend {

namespace {
std::string Hex(const unsigned char* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}
}  // namespace

// sodium_init gives 1 when it has already run, so repeated calls still count as success.
bool InitSecrets() { return sodium_init() >= 0; }

// Two upper-case characters per byte: 16 bytes make 32. Hex and the hashes stay lower-case, so the
// two forms differ in case.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), bytes);
    std::string s = Hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string PasswordHash(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

// The salt and limits are read out of the stored string, so hashes made under other limits still
// verify.
bool PasswordMatches(const std::string& stored, std::string_view password) {
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string LegacySha256Hex(std::string_view data) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return Hex(out, sizeof out);
}

SecretKey::SecretKey(const std::string& path) {
    if (!InitSecrets()) throw std::runtime_error("libsodium cannot start");
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char extra;
        // Exactly kBytes must be there: the one-byte read after the key has to hit the end, so a
        // longer file is refused as well as a short one.
        bool ok = std::fread(key_, 1, kBytes, f) == kBytes && std::fread(&extra, 1, 1, f) == 0;
        std::fclose(f);
        if (ok) return;
    }
    randombytes_buf(key_, kBytes);
    fresh_ = true;
    // The key is written and synced under another name, then renamed, so a crash midway does not
    // leave half a key at path.
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool written = fd >= 0 && ::write(fd, key_, kBytes) == static_cast<ssize_t>(kBytes) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written || std::rename(tmp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot write the key file " + path);
}

std::string SecretKey::HashHex(std::string_view data) const {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(data.data()), data.size(), key_, kBytes);
    return Hex(out, sizeof out);
}

std::string FormatUtc(TimeMs t) {
    // Rounds down, also before 1970, to keep ms within 0 to 999: t = -1 gives secs = -1 and ms =
    // 999, that is 23:59:59.999.
    std::time_t secs = static_cast<std::time_t>(t >= 0 ? t / 1000 : (t - 999) / 1000);
    int ms = static_cast<int>(t - static_cast<TimeMs>(secs) * 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

std::optional<TimeMs> ParseUtc(std::string_view text) {
    int y, mo, d, h, mi, s, ms = 0;
    std::string str(text);
    int n = 0;
    // %n is not counted among the 6 and stores where the seconds ended, from where the fraction is
    // read by hand.
    if (std::sscanf(str.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6) return std::nullopt;
    size_t pos = static_cast<size_t>(n);
    if (pos < str.size() && str[pos] == '.') {
        int digits = 0, frac = 0;
        ++pos;
        while (pos < str.size() && std::isdigit(static_cast<unsigned char>(str[pos]))) {
            // Digits past the third are skipped and missing ones filled with zeros: .5 becomes
            // 500, .123456 becomes 123.
            if (digits < 3) frac = frac * 10 + (str[pos] - '0'), ++digits;
            ++pos;
        }
        while (digits < 3) frac *= 10, ++digits;
        ms = frac;
    }
    if (pos >= str.size() || str[pos] != 'Z' || pos + 1 != str.size()) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<TimeMs>(timegm(&tm)) * 1000 + ms;
}

TimeMs StartOfUtcDay(TimeMs t) {
    constexpr TimeMs day = 86400000;
    TimeMs r = t % day;
    // For t = -1 the remainder -1 becomes 86399999, and the result is -86400000, the start of the
    // day before the epoch.
    if (r < 0) r += day;
    return t - r;
}

TimeMs Clock::Now() const {
    TimeMs f = fixed_.load();
    if (f >= 0) return f;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace golf::backend
