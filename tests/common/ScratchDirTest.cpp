// The test programs' scratch folders: removed with their owner, and those of programs that ended
// without removing theirs are swept by the next program, never a live program's.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;
using golf::test::RemoveScratchDirsOfEndedPrograms;
using golf::test::ScratchDir;

namespace {

// The id of a process that has ended (and been reaped).
pid_t EndedPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(ScratchDir, ItsTreeGoesWithIt) {
    fs::path kept;
    {
        ScratchDir dir("golf-scratch-test");
        ASSERT_FALSE(dir.Path().empty());
        kept = dir.Path();
        fs::create_directories(dir / "a" / "b");
        std::ofstream(dir / "a" / "b" / "file.txt") << "x";
        ScratchDir moved = std::move(dir);
        EXPECT_TRUE(dir.Path().empty());
        EXPECT_TRUE(fs::exists(kept / "a" / "b" / "file.txt"));
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchDir, OnlyTheFoldersOfEndedProgramsAreSwept) {
    const std::string prefix = "golf-sweep-test-" + std::to_string(getpid());
    const fs::path tmp = fs::temp_directory_path();
    auto make = [&](const std::string& name) {
        fs::create_directories(tmp / name / "inner");
        return tmp / name;
    };
    const fs::path ended = make(prefix + "-" + std::to_string(EndedPid()) + "-Ab3xYz");
    const fs::path own = make(prefix + "-" + std::to_string(getpid()) + "-Ab3xYz");
    const fs::path live = make(prefix + "-" + std::to_string(getppid()) + "-Ab3xYz");
    const fs::path otherShape = make(prefix + "-" + std::to_string(EndedPid()) + "-long-ending");
    const fs::path otherName = make(prefix + "x-" + std::to_string(EndedPid()) + "-Ab3xYz");
    RemoveScratchDirsOfEndedPrograms(prefix);
    EXPECT_FALSE(fs::exists(ended));
    for (const auto& p : {own, live, otherShape, otherName}) {
        EXPECT_TRUE(fs::exists(p / "inner")) << p;
        fs::remove_all(p);
    }
}

}  // namespace
