// The post-simulation job and the extra pass, from prepared run states
// with toy drivers and the real subsystems: the job's passes (which words
// of pqpostsim1 each sets, the data versions they read, where each ends),
// its stop when it has no passes, the removal of the SUIFIL the run wrote
// only for the job, and the one extra pass per calculation of debug
// switch 161.  The logs are golden: one line per stage entered.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/cplog4.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "driver/tests/support/passbodyrun.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"

namespace driver {
namespace {

class PostSimulation : public testing::PassBodyFixture {
protected:
    void SetUp() override
    {
        PassBodyFixture::SetUp();
        // The simulation proper is over: one subinterval of one calculation.
        run.dopostsimpass1 = 1;
        run.switches.finalUpdates = 0;
        run.switches.writes = 1;
        run.switches.displays = 1;
        run.closureDone = run.shocksDone = true;
        // No Newton errors are measured after the simulation.
        for (int w = 1; w <= 5; ++w) blocks::newtrptlog()(w) = 0;
        // The nonzero arrays of the simulation, which the job releases.
        linear::allmnz2("p", 10, 10, 10, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        // The first driver of the reads and formulas says which pass of
        // the job it runs in.
        program.groups.first = reporting;
    }
    // The log from `from`, one line per stage: its name, KSINT, the pass
    // number and the pass counter.
    std::vector<std::string> logFrom(Stage from)
    {
        return PassBodyFixture::logFrom(from, [](const Transition& t) {
            return std::to_string(t.ksint) + " " + std::to_string(t.passNumber) + " " + std::to_string(t.passCounter);
        });
    }
    std::vector<std::string> seen;
    std::vector<DriverEntry> reporting{{"M00001", [this](PassArguments& a, services::ErrMsg&) {
                                            const auto& ps = blocks::pqpostsim1();
                                            seen.push_back("words " + std::to_string(ps.word1) +
                                                           std::to_string(ps.postsimPass1) +
                                                           std::to_string(ps.postsimStatements) +
                                                           std::to_string(ps.postsimPass3) + " read " +
                                                           std::to_string(a.dataVersion) + " write " +
                                                           std::to_string(a.coefficientFile) + " writes " +
                                                           std::to_string(run.switches.writes));
                                        }}};
};

// A job of one pass (only a UDC file or Newton errors after the
// simulation call for it): the subinterval loop once more, pass 1 reading
// the updated data with no writes, its end straight after the
// coefficient files, then the end of the job and of the run.
TEST_F(PostSimulation, OnePassJob)
{
    blocks::pqpf1()(7) = 3;   // the simulation's calculations, restored at the end
    blocks::cplog4().automaticAccuracy = 1;
    blocks::pqrcw1().automaticAccuracy = 1;
    EXPECT_EQ(logFrom(Stage::postSimulationJob),
              (std::vector<std::string>{"post-simulation job 1 1 1", "subinterval head 1 1 1", "subinterval body 2 1 1",
                                        "multi-step head 2 1 1", "pass head 2 0 0", "pass entry 2 0 0",
                                        "pass set-up 2 1 0", "reads and formulas 2 1 1", "extra statements 2 1 1",
                                        "post-simulation job 2 1 1", "normal end 1 1 1"}))
        << err.trimmed();
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(seen, (std::vector<std::string>{"words 1100 read 3 write 0 writes 0"}));
    EXPECT_TRUE(said("---> Starting the Post-sim Job")) << terminalText();
    EXPECT_TRUE(said("[Deallocated MMNZ memory.]"));
    EXPECT_TRUE(said("[On this pass, do all reads and formulas, starting from the updated data."));
    EXPECT_TRUE(said("[Finished the Post-sim Job.]"));
    // The job was one calculation without automatic accuracy; the run's
    // settings come back for its end.
    EXPECT_EQ(blocks::pqpf1()(7), 3);
    EXPECT_EQ(blocks::pqrcw1().automaticAccuracy, 1);
    EXPECT_EQ(blocks::cplog4().automaticAccuracy, 1);
}

// With post-simulation statements the job has three passes, setting words
// 2, 3 and 4 of pqpostsim1 in turn: pass 1 reads the updated data, pass 2
// the original data and ends through the coefficient positions of the
// sizing, pass 3 writes as the run asked; the job never extrapolates.
TEST_F(PostSimulation, ThreePassJobSetsWordsTwoThreeAndFourInTurn)
{
    run.postsim.pass2 = run.postsim.pass3 = true;
    run.extrapolate = true;
    // Pass 2 places the model's coefficients again (here none, and no
    // subsets: the end marker of the subset mappings).
    ASSERT_TRUE(tables::hsinc5().ssmpst.allocate({1}, 0));
    EXPECT_EQ(logFrom(Stage::postSimulationJob),
              (std::vector<std::string>{
                  "post-simulation job 1 1 1", "subinterval head 1 1 1", "subinterval body 2 1 1",
                  "multi-step head 2 1 1", "pass head 2 0 0", "pass entry 2 0 0", "pass set-up 2 1 0",
                  "reads and formulas 2 1 1", "extra statements 2 1 1", "pass tail 2 1 1", "pass head 2 1 1",
                  "pass entry 2 1 1", "pass set-up 2 2 1", "reads and formulas 2 2 2", "extra statements 2 2 2",
                  "memory sizing 2 2 2", "pass tail 2 2 2", "pass head 2 2 2", "pass entry 2 2 2",
                  "pass set-up 2 3 2", "reads and formulas 2 3 3", "extra statements 2 3 3",
                  "post-simulation job 2 3 3", "normal end 1 3 3"}))
        << err.trimmed();
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(seen, (std::vector<std::string>{"words 1100 read 3 write 0 writes 0", "words 1010 read 1 write 1 writes 0",
                                              "words 1001 read 1 write 1 writes 1"}));
    for (const Transition& t : run.transitions) EXPECT_EQ(t.isextp, 0);
    EXPECT_TRUE(said("[On this pass, do all sets, subsets and mappings")) << terminalText();
    EXPECT_TRUE(said("[On this pass, carry out all actions (reads, formulas, writes etc)"));
}

// Where post-simulation pass 1 goes after its coefficient files: to the
// end of a one-pass job, to pass 2 of a three-pass one, and on to the
// equations when it measures the Newton errors after the simulation.
TEST_F(PostSimulation, WherePassOneEnds)
{
    ASSERT_TRUE(tables::hsinc5().ssmpst.allocate({1}, 0));
    struct Case {
        bool threePasses;
        std::int32_t newtonWord5;
        std::string next;
    };
    const Case cases[] = {
        {false, 0, "post-simulation job"},
        {true, 0, "pass tail"},
        {false, 1, "equations"},
        {true, 1, "equations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threePasses) + " " + std::to_string(c.newtonWord5));
        auto& ps = blocks::pqpostsim1();
        ps.word1 = 1;
        ps.postsimPass1 = 1;
        ps.postsimStatements = ps.postsimPass3 = 0;
        run.postsim.running = true;
        run.postsim.pass2 = run.postsim.pass3 = c.threePasses;
        blocks::newtrptlog()(5) = c.newtonWord5;
        run.passNumber = 1;
        blocks::pqpf1()(1) = 2;
        err.clear();
        run.transitions.clear();
        (void)stagesFrom(Stage::extraStatements);
        ASSERT_GE(names.size(), 2u) << err.trimmed();
        EXPECT_EQ(names[1], c.next) << err.trimmed();
    }
}

// A job with neither one nor three passes is an internal inconsistency:
// the boxed banner's entry of the error exit.
TEST_F(PostSimulation, NoPassesStopTheRun)
{
    blocks::pqpostsim1().word1 = 1;
    run.postsim.running = true;
    run.dopostsimpass1 = 0;
    run.passNumber = 0;
    EXPECT_EQ(stagesFrom(Stage::passHead), Stage::errorExit);
    EXPECT_EQ(err.trimmed(), "E-Unexpected DoPostsim values");
    EXPECT_EQ(failure, Failure::internal);
    EXPECT_EQ(errorEntry(failure), ErrorEntry::internal);
}

// The SUIFIL written only for the job is removed at its end: exactly the
// file the run wrote.  A link or another file put at its name since is
// left alone, and so is the file the user asked for ("sui = yes ;") or
// one kept by debug switch 167.
TEST_F(PostSimulation, TheTemporarySuifilIsRemovedOnlyAsWritten)
{
    namespace fs = std::filesystem;
    const std::string name = tempPath("run.sui");
    const std::string other = tempPath("user.har");
    auto write = [](const std::string& path, const char* text) { std::ofstream(path) << text; };
    struct Case {
        const char* name;
        bool userAsked, keep167;
        int replaceBy;   // 0 left as written, 1 a link to another file, 2 another file
        bool removed;
    };
    const Case cases[] = {
        {"as written", false, false, 0, true},
        {"asked for by the user", true, false, 0, false},
        {"kept by debug switch 167", false, true, 0, false},
        {"a link put in its place", false, false, 1, false},
        {"another file put in its place", false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(name);
        write(name, "updated");
        write(other, "user's data");
        run.postsim.suifil = recordWrittenFile(name);
        ASSERT_TRUE(run.postsim.suifil.known);
        if (c.replaceBy == 1) {
            fs::remove(name);
            fs::create_symlink(other, name);
        } else if (c.replaceBy == 2) {
            // Made while the written file still exists, so that it cannot
            // take over its inode number.
            write(other + ".new", "another");
            fs::rename(other + ".new", name);
        }
        run.dataFiles.suiAsSet = c.userAsked ? 1 : 0;
        services::pqdebg()(167) = c.keep167 ? 1 : 0;
        clearOutput();
        err.clear();
        removeTemporarySuifil(run, failure, err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(fs::exists(fs::symlink_status(name)), !c.removed);
        EXPECT_TRUE(fs::exists(other));   // a link's target is never touched
        EXPECT_EQ(said(" [Deleted temporary SUIFIL \"" + name + "\".]"), c.removed) << terminalText();
        if (c.replaceBy == 1) {
            EXPECT_TRUE(fs::is_symlink(name));
        }
    }
    services::pqdebg()(167) = 0;
    // A name that was not a regular file when recorded is never removed.
    fs::remove(name);
    fs::create_directory(name);
    EXPECT_FALSE(recordWrittenFile(name).known);
    EXPECT_EQ(removeWrittenFile(recordWrittenFile(name)), Removal::notRecorded);
    EXPECT_TRUE(fs::is_directory(name));
}

// Debug switch 161: after the last pass of a calculation one extra pass,
// which ends at the calculation's tail once its reads and formulas are done
// (no UDC file wanted, no Newton errors reported), and only one: the extra
// pass's own tail goes on to the next calculation, and the take-results
// iteration of a single calculation gets none.
TEST_F(PostSimulation, OneExtraPassPerCalculation)
{
    run.dopostsimpass1 = 0;
    services::pqdebg()(161) = 1;
    auto& pf = blocks::pqpf1();
    pf(7) = 1;
    pf(5) = 1;
    run.calculationTrips = 1;
    struct Case {
        const char* name;
        std::int32_t kmstsl, passNumber;
        bool extraPassOn;
        std::vector<std::string> log;   // its first lines
    };
    const Case cases[] = {
        {"the calculation's last pass", 1, 1, false,
         {"pass tail 1 1 1", "extra pass 1 1 1", "pass entry 1 1 1", "pass set-up 1 2 1", "reads and formulas 1 2 2",
          "extra statements 1 2 2", "multi-step tail 1 2 2"}},
        {"the end of the extra pass", 1, 2, true, {"pass tail 1 2 2", "multi-step tail 1 2 2"}},
        {"the take-results pass", 2, 1, false, {"pass tail 1 1 1", "multi-step tail 1 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf(6) = c.kmstsl;
        run.passNumber = c.passNumber;
        run.pass.passCount = c.passNumber;
        run.extraPassOn = c.extraPassOn;
        clearOutput();
        err.clear();
        const std::vector<std::string> log = logFrom(Stage::passTail);
        ASSERT_GE(log.size(), c.log.size()) << err.trimmed();
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(c.log.size())), c.log)
            << err.trimmed();
        const bool extra = c.log[1] == "extra pass 1 1 1";
        EXPECT_EQ(said("[Doing extra pass to get updated coefficient values"), extra) << terminalText();
        EXPECT_EQ(said("from this solution.]"), extra);
        int made = 0;
        for (const Transition& t : run.transitions) made += t.stage == Stage::extraPass ? 1 : 0;
        EXPECT_EQ(made, extra ? 1 : 0);
    }
    services::pqdebg()(161) = 0;
}

}  // namespace
}  // namespace driver
