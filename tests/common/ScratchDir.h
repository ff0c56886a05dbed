#pragma once
// Folders of a test's own under the system's temporary folder, removed with everything in them
// when their owner goes: a ScratchDir at the end of its scope, the process's one when the test
// program ends.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace golf::test {

class ScratchDir {
public:
    // A new empty folder named `prefix` and a unique ending ("golf-match-root-1234-Ab3xYz").
    explicit ScratchDir(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (const char* made = ::mkdtemp(buf.data())) path_ = made;
    }
    ~ScratchDir() { Remove(); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ScratchDir(ScratchDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    ScratchDir& operator=(ScratchDir&& other) noexcept {
        if (this != &other) {
            Remove();
            path_ = std::move(other.path_);
            other.path_.clear();
        }
        return *this;
    }

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    void Remove() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }
    std::filesystem::path path_;
};

// Removes the folders named `prefix`-PID-XXXXXX (as ScratchDir makes them) of test programs that
// are gone: one killed before its end (a time-out, an interrupted run) could not remove its own.
inline void RemoveScratchDirsOfEndedPrograms(const std::string& prefix) {
    std::error_code ec;
    const std::string start = prefix + "-";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(start, 0) != 0) continue;
        const std::string rest = name.substr(start.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.size() != dash + 7) continue;
        if (rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::stol(rest.substr(0, dash));
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (entry.is_directory(removeError) && !entry.is_symlink(removeError)) std::filesystem::remove_all(entry.path(), removeError);
    }
}

// The test program's own scratch folder, made at the first call and removed when the program
// ends. `prefix` names it at that first call; the same call removes what ended programs left
// under that name.
inline const std::filesystem::path& ProcessScratchDir(const std::string& prefix) {
    static const ScratchDir dir = [&] {
        RemoveScratchDirsOfEndedPrograms(prefix);
        return ScratchDir(prefix);
    }();
    return dir.Path();
}

}  // namespace golf::test
