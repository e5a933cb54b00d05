// A run's folder is the one the kernel resolves, never a name made
// absolute by text: korvane started in cG on "../cF/lnk/../korvane.cmf",
// where cF/lnk leads to cH/inner, reads cH's Command file and makes the
// files named from its root in cH.  Held at its rename point and ended
// there by SIGTERM or SIGKILL, with the user's files at those names in cF
// or a live run of cF's own Command file holding its files there: every
// file of cF is kept (inode and bytes), the run's journal is in cH and
// lists its files there, none of its is in cF, and a SIGTERM leaves
// nothing of the run's in cH.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/leftovers.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;
using services::testing::FileSeen;
using services::testing::ProcessStart;
using services::testing::RunningProcess;

class KorvaneHeldFolders : public services::testing::RunFixture {};

ProcessStart korvaneOn(const fs::path& dir, const std::string& commandFile)
{
    ProcessStart s;
    s.program = korvaneProgram().executable;
    s.args = {"-cmf", commandFile};
    s.directory = dir.string();
    return s;
}

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::map<std::string, FileSeen> seenIn(const fs::path& dir)
{
    std::map<std::string, FileSeen> seen;
    for (const std::string& name : namesIn(dir))
        if (fs::is_regular_file(dir / name)) seen[name] = services::testing::fileSeen(dir.string(), name);
    return seen;
}

// The three folders, each with the example, and the link cF/lnk -> ../cH/inner.
void layOut(const fs::path& base)
{
    fs::remove_all(base);
    for (const char* f : {"cF", "cG", "cH"}) copyExample(base / f, "");
    fs::create_directories(base / "cH" / "inner");
    fs::create_directory_symlink("../cH/inner", base / "cF" / "lnk");
}

// A run started, and held by the fault seam at `hold`.
RunningProcess heldAt(const ProcessStart& start, const std::string& hold, const std::string& out)
{
    ::setenv("ZV_IO_FAULT", hold.c_str(), 1);
    RunningProcess run = services::testing::startProcess(start, out);
    ::unsetenv("ZV_IO_FAULT");
    EXPECT_TRUE(services::testing::waitUntilStoppedItself(run)) << hold;
    return run;
}

TEST_F(KorvaneHeldFolders, AFolderAfterALinksDotDotIsTheOneTheKernelResolves)
{
    const std::string viaLink = "../cF/lnk/../korvane.cmf";
    // The names the run makes beside its Command file (cH), from a run
    // held at its rename point.
    const fs::path probe = tempPath("probe");
    layOut(probe);
    const std::set<std::string> before = namesIn(probe / "cH");
    std::set<std::string> made;
    {
        RunningProcess g = heldAt(korvaneOn(probe / "cG", viaLink), "fsync:1:stop", tempPath("probe.out"));
        for (const std::string& name : namesIn(probe / "cH"))
            if (before.count(name) == 0 && !services::isJournalName(name) && !services::looksStaged(name) &&
                !name.ends_with(".lock"))
                made.insert(name);
        ASSERT_EQ(::kill(g.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(g);
    }
    ASSERT_TRUE(made.count("korvane.e2k") != 0 && made.count("korvane.exs") != 0) << ::testing::PrintToString(made);

    struct Case {
        const char* what;
        bool liveRun;   // cF's files are a live run's (else the user's)
        int signal;
    };
    const Case cases[] = {{"the user's files, SIGKILL", false, SIGKILL},
                          {"the user's files, SIGTERM", false, SIGTERM},
                          {"a live run's files, SIGKILL", true, SIGKILL},
                          {"a live run's files, SIGTERM", true, SIGTERM}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = tempPath("case" + std::to_string(++k));
        layOut(base);
        const fs::path cF = base / "cF";
        const fs::path cH = base / "cH";
        writeRenamedCommandFile(cF, "other");
        std::optional<RunningProcess> f;
        if (c.liveRun) {
            f = heldAt(korvaneOn(cF, "korvane.cmf"), "fsync:1:stop", tempPath("f.out"));
        } else {
            for (const std::string& name : made) std::ofstream(cF / name) << "the user's " << name;
        }
        const std::map<std::string, FileSeen> kept = seenIn(cF);
        const std::set<std::string> inH = namesIn(cH);

        RunningProcess g = heldAt(korvaneOn(base / "cG", viaLink), "fsync:1:stop", tempPath("g.out"));
        EXPECT_TRUE(services::testing::runJournalLists(cH.string(), g.pid, "korvane.e2k"))
            << services::testing::runJournalText(cH.string(), g.pid);
        EXPECT_EQ(services::testing::runJournalText(cF.string(), g.pid), "");
        ASSERT_EQ(::kill(g.pid, c.signal), 0);
        if (c.signal != SIGKILL) {
            ASSERT_EQ(::kill(g.pid, SIGCONT), 0);
        }
        const auto end = services::testing::waitProcess(g);
        if (c.signal == SIGTERM) {
            EXPECT_NE(end.output.find("its unfinished files are deleted"), std::string::npos) << end.output;
            for (const std::string& name : namesIn(cH))
                EXPECT_TRUE(inH.count(name) != 0 || name.ends_with(".lock")) << "left in cH: " << name;
        } else {
            // A run of another Command file in cF sweeps it.
            const auto next = services::testing::runProcess(korvaneOn(cF, "other.cmf"));
            EXPECT_EQ(next.exitCode, 0) << next.output;
        }
        for (const auto& [name, seen] : kept)
            EXPECT_EQ(services::testing::fileSeen(cF.string(), name), seen) << "cF/" << name;
        if (f) {
            ASSERT_EQ(::kill(f->pid, SIGKILL), 0);
            (void)services::testing::waitProcess(*f);
        }
    }
}

}  // namespace
