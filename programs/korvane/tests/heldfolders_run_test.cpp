// A run's folder is the one the kernel resolves, never a name made
// absolute by text: korvane started in cG on "../cF/lnk/../korvane.cmf",
// where cF/lnk leads to cH/inner, reads cH's Command file and makes the
// files named from its root in cH.  Held right after its journal lists
// the first of them and ended there by SIGTERM or SIGKILL, with the
// user's files at those names in cF or a live run of cF's own Command
// file holding its files there: every file of cF is kept (inode and
// bytes), the run's journal is in cH and lists its file there, none of
// its is in cF, and a SIGTERM leaves nothing of the run's in cH.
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

std::set<std::string> namesIn(const fs::path& dir) { return services::testing::namesIn(dir.string()); }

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

// The names the run makes from the Command file's root.
const char* const kMadeFromTheRoot[] = {"korvane.e2k", "korvane.exs", "korvane.inx", "korvane.dis"};

// The user's files at those names in cF.
void plantUsersFiles(const fs::path& cF)
{
    for (const char* name : kMadeFromTheRoot) std::ofstream(cF / name) << "the user's " << name;
}

// The first N at which a run of the Command file in folder `in` of a fresh
// layout in `base` (the user's files planted in cF unless it runs there),
// held by the fault seam right before its N-th journal operation, has
// listed korvane.e2k in a journal of its in one of the folders (its first
// work file named from the Command file's root, which it deletes before
// its end); 0 when it ends first.
long holdAfterTheE2kIsListed(const fs::path& base, const std::string& in, const std::string& commandFile,
                             const std::string& out)
{
    for (long n = 1;; ++n) {
        layOut(base);
        if (in != "cF") plantUsersFiles(base / "cF");
        ::setenv("ZV_IO_FAULT", ("journal:" + std::to_string(n) + ":stop").c_str(), 1);
        RunningProcess run = services::testing::startProcess(korvaneOn(base / in, commandFile), out);
        ::unsetenv("ZV_IO_FAULT");
        if (!services::testing::waitUntilStoppedItself(run)) {
            (void)services::testing::waitProcess(run);
            return 0;
        }
        bool listed = false;
        for (const char* folder : {"cF", "cG", "cH"})
            listed = listed || services::testing::runJournalLists((base / folder).string(), run.pid, "korvane.e2k");
        (void)::kill(run.pid, SIGKILL);
        (void)services::testing::waitProcess(run);
        if (listed) return n;
    }
}

TEST_F(KorvaneHeldFolders, AFolderAfterALinksDotDotIsTheOneTheKernelResolves)
{
    const std::string viaLink = "../cF/lnk/../korvane.cmf";
    const long holdG = holdAfterTheE2kIsListed(tempPath("probe"), "cG", viaLink, tempPath("probe.out"));
    ASSERT_GT(holdG, 0);
    const long holdF = holdAfterTheE2kIsListed(tempPath("probe"), "cF", "korvane.cmf", tempPath("probe.out"));
    ASSERT_GT(holdF, 0);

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
            f = heldAt(korvaneOn(cF, "korvane.cmf"), "journal:" + std::to_string(holdF) + ":stop", tempPath("f.out"));
            ASSERT_TRUE(fs::exists(cF / "korvane.e2k"));
        } else {
            plantUsersFiles(cF);
        }
        const std::map<std::string, FileSeen> kept = seenIn(cF);
        const std::set<std::string> inH = namesIn(cH);

        RunningProcess g =
            heldAt(korvaneOn(base / "cG", viaLink), "journal:" + std::to_string(holdG) + ":stop", tempPath("g.out"));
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
