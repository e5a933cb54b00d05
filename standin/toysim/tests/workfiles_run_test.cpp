// What a run says of a work file it holds that the user's doing has
// changed mid-run (toysim's example held right after its journal lists
// its pivot work file, "listed:toysim.pwk:stop"): a file of the user's
// renamed over it stays as it is, with the line for another file at a
// run's name, and the run, its work done, ends complete; the file made
// immutable (the system refuses its writes and its removal) fails the
// run with the system's words and is named as left for the user.
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "services/tests/support/immutable.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

class ToyWorkFiles : public services::testing::RunFixture {
protected:
    fs::path example(const std::string& name)
    {
        const fs::path dir = tempPath(name);
        fs::create_directories(dir);
        for (const char* f : {"toysim.cmf", "basedata.har"}) fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / f, dir / f);
        return dir;
    }
    // The run held right after it lists its pivot work file; `whileHeld`
    // runs, then the run goes on to its end.
    services::testing::ProcessEnd heldAtThePivotFile(const fs::path& dir, const std::function<void()>& whileHeld)
    {
        return toysim::testing::runHeldAtWork(toysim::testing::toysimIn(dir), "toysim.pwk", dir.string() + ".out",
                                              whileHeld);
    }
};

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST_F(ToyWorkFiles, AUsersFileRenamedOverAWorkFileStaysAndTheRunEndsComplete)
{
    const fs::path dir = example("replaced");
    services::testing::FileSeen users;
    const auto end = heldAtThePivotFile(dir, [&] {
        std::ofstream(dir / "users.txt") << "the user's";
        fs::rename(dir / "users.txt", dir / "toysim.pwk");
        users = services::testing::fileSeen(dir.string(), "toysim.pwk");
    });
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_TRUE(has(end.output, "(The file 'toysim.pwk' is not the one this run made there: another has taken its "
                                "name, and it is left as it is.)"))
        << end.output;
    EXPECT_FALSE(has(end.output, "ERROR closing")) << end.output;
    EXPECT_EQ(services::testing::fileSeen(dir.string(), "toysim.pwk"), users);
    EXPECT_TRUE(fs::exists(dir / "toysim.sl4"));
}

using services::testing::setImmutable;

TEST_F(ToyWorkFiles, AWorkFileTheSystemWillNotRemoveIsNamed)
{
    const fs::path dir = example("immutable");
    if (std::string why; !services::testing::immutableWorksIn(dir.string(), why)) GTEST_SKIP() << why;
    bool made = false;
    const auto end = heldAtThePivotFile(dir, [&] { made = setImmutable((dir / "toysim.pwk").string(), true); });
    ASSERT_TRUE(made);
    const bool left = fs::exists(dir / "toysim.pwk");
    if (left) {
        EXPECT_TRUE(setImmutable((dir / "toysim.pwk").string(), false));
    }
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_TRUE(has(end.output, "Operation not permitted")) << end.output;
    EXPECT_TRUE(left);
    EXPECT_TRUE(has(end.output, "(The file 'toysim.pwk' could not be removed (Operation not permitted): it is left "
                                "for you to remove.)"))
        << end.output;
}

}  // namespace
