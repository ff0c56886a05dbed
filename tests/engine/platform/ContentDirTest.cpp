/*
 * Checks how the content folder is found from the folder of the running program: the nearest
 * share/golf that holds a courses folder, beside the program or in a folder above it, unless an
 * override is given. The fixture builds small folder trees under a temporary root for
 * FindContentDir to search. The last test instead asks ContentDir and ContentPath about the real
 * build tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/ContentDir.h"

namespace fs = std::filesystem;

namespace {

class ContentDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("golf-content-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same id may have left; remove_all accepts a path
        // that does not exist.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Creates the folder with its parents and returns its full path; At gives the same path
    // without creating anything.
    std::string Make(const std::string& rel) {
        fs::create_directories(root_ / rel);
        return (root_ / rel).string();
    }
    std::string At(const std::string& rel) const { return (root_ / rel).string(); }
    fs::path root_;
};

TEST_F(ContentDirTest, FindsShareGolfBesideOrAboveTheProgram) {
    struct Case {
        const char* program;   // folder of the program
        const char* content;   // share/golf made with a courses folder ("" none)
        const char* expected;  // "" nothing found
    };
    const Case cases[] = {
        {"prefix/bin", "prefix/share/golf", "prefix/share/golf"},                  // installed
        {"build/release/app", "build/release/share/golf", "build/release/share/golf"},  // build tree
        {"build/release/tests/engine/platform", "build/release/share/golf", "build/release/share/golf"},
        {"prefix/bin", "", ""},                                                    // nothing shipped
        {"a/bin", "a/bin/share/golf", "a/bin/share/golf"},                          // beside, first
    };
    for (const Case& c : cases) {
        // Called again for each case to empty the root, or the share/golf of one case would still
        // be there for the next.
        SetUp();
        const std::string program = Make(c.program);
        if (*c.content) Make(std::string(c.content) + "/courses");
        // An empty expectation must stay empty, since At("") would give the root itself.
        const std::string expected = *c.expected ? At(c.expected) : "";
        EXPECT_EQ(engine::FindContentDir(program, nullptr), expected) << c.program;
    }
}

TEST_F(ContentDirTest, NearestShareGolfWins) {
    const std::string program = Make("outer/inner/bin");
    Make("outer/share/golf/courses");
    Make("outer/inner/share/golf/courses");
    EXPECT_EQ(engine::FindContentDir(program, nullptr), At("outer/inner/share/golf"));
}

// The search must pass over the nearer prefix/share/golf, which has no courses, and go on up to
// the root's own share/golf.
TEST_F(ContentDirTest, ShareGolfWithoutCoursesIsNotContent) {
    const std::string program = Make("prefix/bin");
    Make("prefix/share/golf/sprites");  // some other program's leftovers
    Make("share/golf/courses");
    EXPECT_EQ(engine::FindContentDir(program, nullptr), At("share/golf"));
}

TEST_F(ContentDirTest, EnvironmentOverrideWinsWhenSet) {
    const std::string program = Make("prefix/bin");
    Make("prefix/share/golf/courses");
    // The test never creates this folder: an override is returned as given, even though valid
    // content lies nearer.
    EXPECT_EQ(engine::FindContentDir(program, "/somewhere/else"), "/somewhere/else");
    // Empty counts as not set.
    EXPECT_EQ(engine::FindContentDir(program, ""), At("prefix/share/golf"));
}

TEST(ContentDir, ThisTestFindsTheBuildTreesContent) {
    // The test program lies in the build tree, whose share/golf holds the shipped course files.
    ::unsetenv("GOLF_CONTENT_DIR");
    // The variable has to be removed before this call, since a value inherited from the shell
    // could otherwise decide the result.
    const std::string dir = engine::ContentDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::is_directory(engine::ContentPath("courses")));
    EXPECT_TRUE(fs::is_regular_file(engine::ContentPath("backend/title-data.json")));
}

}  // namespace
