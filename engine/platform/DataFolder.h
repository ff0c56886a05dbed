#pragma once
// The app's persistent data folder and whole-file text operations on it.
#include <optional>
#include <string>

namespace engine {

class DataFolder {
public:
    // The folder: set from --data-dir, else $XDG_DATA_HOME/golf, else ~/.local/share/golf.
    static const std::string& Path();
    static void SetPath(const std::string& path);
    // Joins a name of the form "/Name.bytes" (or "Name.bytes") onto the folder.
    static std::string File(const std::string& name);
};

class File {
public:
    static bool Exists(const std::string& path);
    static std::optional<std::string> ReadAllText(const std::string& path);
    // Writes a temporary file next to `path` and renames it over `path`, so a crash mid-write
    // never leaves a truncated file behind. False (with a log line) when it could not be written.
    static bool WriteAllText(const std::string& path, const std::string& text);
    static bool Delete(const std::string& path);
};

}  // namespace engine
