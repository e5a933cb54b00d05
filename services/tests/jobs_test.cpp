#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/jobs.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

class Jobs : public testing::RunFixture {};

TEST_F(Jobs, CurrentDirectory)
{
    std::string dir = blanks(512);
    int found = -1;
    zvgetcurrentdirectory(dir, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(trimmed(dir), std::filesystem::current_path().string());
    EXPECT_EQ(dir.size(), 512u);

    // A directory that does not fit the text is not given cut.
    std::string tiny = blanks(1);
    zvgetcurrentdirectory(tiny, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tiny, " ");
}

TEST_F(Jobs, ProgramPath)
{
    std::string path = blanks(512);
    int found = -1, third = -1;
    zvgetprogrampathname(path, found, third);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(third, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(trimmed(path)));
    EXPECT_NE(trimmed(path).find("services_tests"), std::string::npos);

    std::string tiny = blanks(3);
    zvgetprogrampathname(tiny, found, third);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tiny, "   ");
}

TEST_F(Jobs, OperatingSystemVersion)
{
    std::int32_t platform = 9, major = 9, minor = 9, build = 9, known = 9;
    zvosversion(platform, major, minor, build, known);
    ASSERT_EQ(known, 1);
    EXPECT_EQ(platform, 0);
    EXPECT_GE(major, 2);
    EXPECT_GE(minor, 0);
    EXPECT_GE(build, 0);
}

TEST_F(Jobs, FileExistence)
{
    const std::string dir = tempDir();
    const std::string file = dir + "/data file.har";
    std::ofstream(file) << "x";

    struct Case {
        std::string name;
        int exists;
    };
    const std::vector<Case> cases = {
        {file, 1},
        {file + "   ", 1},              // trailing blanks are not part of the name
        {dir, 0},                       // a directory is not a file
        {dir + "/missing.har", 0},
        {"", 0},
        {"    ", 0},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        int known = -1, exists = -1;
        zvfileexists(c.name, known, exists, err);
        EXPECT_EQ(known, 1);
        EXPECT_EQ(exists, c.exists) << "'" << c.name << "'";
        EXPECT_TRUE(err.blank());
    }
}

// A file that cannot be inspected is not taken for absent: a delete would
// report success with the file still there.
TEST_F(Jobs, AFileThatCannotBeInspectedIsAnErrorNotAbsent)
{
    startRun();
    const std::string loop = tempDir() + "/loop";
    std::filesystem::create_symlink("loop", loop);
    const std::vector<std::string> names = {loop, loop + "/inside.har", tempDir() + "/" + std::string(300, 'n')};
    for (const auto& name : names) {
        ErrMsg err;
        int known = -1, exists = -1;
        zvfileexists(name, known, exists, err);
        EXPECT_EQ(err.trimmed(), "E-Unable to find out whether a file exists") << name;
        EXPECT_TRUE(terminalHas(R"(Unable to find out whether file ")")) << terminalText();
    }
    // Through a path that passes a plain file nothing can be there.
    const std::string plain = tempDir() + "/plain";
    std::ofstream(plain) << "x";
    ErrMsg err;
    int known = -1, exists = -1;
    zvfileexists(plain + "/below", known, exists, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(exists, 0);
}

TEST_F(Jobs, SleepIsInWholeSeconds)
{
    std::vector<std::int32_t> asked;
    setSleepHook([&asked](std::int32_t s) { asked.push_back(s); });
    for (std::int32_t ms : {0, 12, 999, -5000, 1000, 1999, 2000, 12500}) zvsleep(ms);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{1, 1, 2, 12}));
}

}  // namespace
}  // namespace services
