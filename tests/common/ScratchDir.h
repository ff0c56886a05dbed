#pragma once
// Folders of a test's own under the system's temporary folder, removed with everything in them
// when their owner goes: a ScratchDir at the end of its scope, the process's one when the test
// program ends.
#include <stdlib.h>
#include <unistd.h>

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

// The test program's own scratch folder, made at the first call and removed when the program
// ends. `prefix` names it at that first call.
inline const std::filesystem::path& ProcessScratchDir(const std::string& prefix) {
    static const ScratchDir dir(prefix);
    return dir.Path();
}

}  // namespace golf::test
