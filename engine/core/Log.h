#pragma once
// Process-wide log: one line per event. Game code puts its bracketed class tag in the text itself.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // The on/off switch: when off, nothing is printed (captures still see every line).
    static void SetEnabled(bool on);
    static bool Enabled();
};

// Collects every line logged while it lives (for tests). Thread-safe; captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear();

private:
    friend class Log;
    void Add(const std::string& line);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace engine
