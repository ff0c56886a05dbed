/*
 * Chooses the folder for persistent data and reads, replaces or deletes whole files. Path picks
 * the folder on first use and SetPath overwrites the same shared string, so paths built before a
 * SetPath still point into the old folder. The File functions take any path and report file system
 * failures by their return value.
 */
#include "engine/platform/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
std::string& Folder() {
    static std::string folder;
    return folder;
}
}  // namespace

const std::string& DataFolder::Path() {
    std::string& f = Folder();
    // Empty means not chosen yet, so after SetPath("") the next call picks from the environment
    // again.
    if (f.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            f = std::string(xdg) + "/golf";
        else if (const char* home = std::getenv("HOME"); home && *home)
            f = std::string(home) + "/.local/share/golf";
        else
            f = "./golf-data";
        std::error_code ec;
        fs::create_directories(f, ec);
    }
    return f;
}

void DataFolder::SetPath(const std::string& path) {
    Folder() = path;
    std::error_code ec;
    if (!path.empty()) fs::create_directories(path, ec);
    if (ec) Log::Error("[DataFolder] cannot create '" + path + "': " + ec.message());
}

std::string DataFolder::File(const std::string& name) {
    if (!name.empty() && name.front() == '/') return Path() + name;
    return Path() + "/" + name;
}

bool File::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> File::ReadAllText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file gives an empty string, not nullopt, because copying no characters leaves the
    // input stream's bad bit clear.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool File::WriteAllText(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary file sits in the target's own folder because rename cannot cross file systems;
    // the process id keeps two programs from sharing one.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("[File] cannot write '" + path + "': " + std::strerror(errno));
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    // A write may take only part: 10 of 25 bytes moves p on by 10 and leaves 15 for the next
    // round.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error("[File] cannot write '" + path + "': " + std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("[File] cannot replace '" + path + "': " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool File::Delete(const std::string& path) {
    std::error_code ec;
    // Also false when there was nothing to delete.
    return fs::remove(path, ec);
}

}  // namespace engine
