// darnish, a data program, makes its check file and its RDT file from its
// Command file's root, beside the Command file wherever it is started: a
// run of darnish.cmf from another folder is refused while a run in the
// Command file's folder holds them (and that one is refused in turn while
// the other holds them), having touched nothing there, and the held run
// ends as a lone run does.
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/darnish/tests/support/darnish_run.hpp"
#include "services/tests/support/process_control.hpp"

namespace {

namespace fs = std::filesystem;
using darnish::testing::darnishStart;
using darnish::testing::folderBytes;
using darnish::testing::runDarnish;

class DarnishRunLocks : public darnish::testing::DarnishRunTest {};

TEST_F(DarnishRunLocks, TwoRunsOfOneCommandFileFromTwoFoldersExcludeEachOther)
{
    const std::string cf = darnish::testing::freshRunDir("locks-cf");
    const std::string cg = darnish::testing::freshRunDir("locks-cg");
    const std::string alone = darnish::testing::freshRunDir("locks-alone");
    for (const std::string& dir : {cf, alone}) darnish::testing::writeDataBase(dir, "micro");
    for (const char* f : {"sets.har", "basedata.har"}) fs::copy_file(fs::path(cf) / f, fs::path(cg) / f);
    ASSERT_EQ(runDarnish(alone, {"-cmf", "darnish.cmf"}).exitCode, 0);
    struct Order {
        const char* held;
        std::string heldDir, heldCmf, otherDir, otherCmf;
    };
    const Order orders[] = {{"in its folder", cf, "darnish.cmf", cg, "../locks-cf/darnish.cmf"},
                            {"from another folder", cg, "../locks-cf/darnish.cmf", cf, "darnish.cmf"}};
    for (const Order& o : orders) {
        SCOPED_TRACE(std::string("held: the run ") + o.held);
        const auto held = darnishStart(o.heldDir, {"-cmf", o.heldCmf});
        // Held right after its journal in cf lists its check file.
        services::testing::RunningProcess p =
            services::testing::startProcessWithFault(held, "listed:darnish.exs:stop", cg + ".held");
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(p));
        EXPECT_TRUE(services::testing::runJournalLists(cf, p.pid, "darnish.exs"));
        const std::map<std::string, std::string> during = folderBytes(cf);
        const auto other = runDarnish(o.otherDir, {"-cmf", o.otherCmf});
        EXPECT_EQ(other.exitCode, 1) << other.output;
        EXPECT_NE(other.output.find("(E-Another run is using Command file " + o.otherCmf + ")"), std::string::npos)
            << other.output;
        EXPECT_EQ(other.output.find("darnish.exs' has been deleted."), std::string::npos) << other.output;
        EXPECT_TRUE(folderBytes(cf) == during) << "the held run's folder changed";
        ASSERT_EQ(::kill(p.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(p);
        EXPECT_EQ(end.exitCode, 0) << end.output;
        EXPECT_TRUE(harray::testing::differingHeaders(alone + "/results.har", o.heldDir + "/results.har").empty());
    }
}

}  // namespace
