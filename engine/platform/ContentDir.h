#pragma once
// Where a program finds its shipped content (courses, sprites, sheets, title data) at run time.
// Nothing here depends on where the sources were when the program was built, so an installed
// tree can be moved as a whole.
#include <string>

namespace engine {

// The folder holding the running program's file (from /proc/self/exe); empty when unknown.
std::string ProgramDir();

// The content folder, in this order:
//   1. $GOLF_CONTENT_DIR when it is set and not empty (used as given, even if it is missing);
//   2. the first `share/golf` that holds a `courses` folder, looking in the program's folder and
//      then in each folder above it (an installed prefix/bin/golf finds prefix/share/golf; the
//      build tree carries its own share/golf that points at the sources' content).
// Empty when neither gives a folder; paths built on it then fail with the caller's own message.
std::string ContentDir();

// ContentDir() joined with a relative path such as "courses" or "backend/title-data.json".
std::string ContentPath(const std::string& relative);

// The lookup itself, for a given program folder and override (tests drive it directly).
std::string FindContentDir(const std::string& programDir, const char* overrideDir);

}  // namespace engine
