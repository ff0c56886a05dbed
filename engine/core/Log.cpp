/*
 * Sends each line to the live captures and then, if printing is on, to stderr. g_mutex guards the
 * capture list and keeps printed lines whole, while each capture's own mutex guards its stored
 * lines. Write takes g_mutex first and the capture's mutex second; keep that order.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {
std::mutex g_mutex;
std::atomic<bool> g_enabled{true};
std::vector<LogCapture*> g_captures;
}  // namespace

void Log::SetEnabled(bool on) { g_enabled = on; }
bool Log::Enabled() { return g_enabled; }

void Log::Write(LogLevel level, std::string_view text) {
    std::string line(text);
    std::lock_guard lock(g_mutex);
    for (LogCapture* c : g_captures) c->Add(line);
    if (!g_enabled) return;
    const char* prefix = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "I ";
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_mutex);
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, so no Write can reach this capture after the erase.
    std::lock_guard lock(g_mutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

void LogCapture::Add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    // Counts matching lines, not occurrences: one line holding the fragment twice adds 1.
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
