/*
 * Locates the content folder by walking up from the running program's own file, unless an override
 * is given. Each stage reports failure as an empty string, and nothing is cached, so every
 * ContentPath call repeats the lookup.
 */
#include "engine/platform/ContentDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {
// Enough for bin/ of a prefix and for build/<config>/<area>/<program> of a build tree.
constexpr int kLevelsUp = 6;

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "courses", ec);
}
}  // namespace

std::string ProgramDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string FindContentDir(const std::string& programDir, const char* overrideDir) {
    if (overrideDir && *overrideDir) return overrideDir;
    if (programDir.empty()) return {};
    fs::path dir = fs::path(programDir).lexically_normal();
    // The starting folder counts too, so up to seven are tried: /opt/x/bin first, then /opt/x,
    // then /opt.
    for (int i = 0; i <= kLevelsUp; ++i) {
        fs::path candidate = dir / "share" / "golf";
        if (HoldsContent(candidate)) return candidate.string();
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    return {};
}

std::string ContentDir() { return FindContentDir(ProgramDir(), std::getenv("GOLF_CONTENT_DIR")); }

std::string ContentPath(const std::string& relative) {
    const std::string dir = ContentDir();
    // Without a content folder the path stays relative and so resolves against the working
    // directory.
    if (dir.empty()) return relative;
    return dir + "/" + relative;
}

}  // namespace engine
