// The debug options that the servant and pause code reads, in a master
// with servants: toysim started as a process on its shipped example with
// "servants = 2 ;" (or 1).  A servant has no terminal (its standard input
// is empty): it passes the pauses of options 135, 136 and 142 and its log,
// appended to the master's, says so, while the master keeps its own
// pauses.  Option 145 puts a servant on calculation 1 (its files lie in
// its own folder), and the run gives the serial run's results.  A solve
// that fails in a servant is named in the master's last lines.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

constexpr const char* kPassed = "[A servant does not pause: it has no terminal. Going on.]";

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size()) ++n;
    return n;
}

// Whether a servant folder ("toysim-ms<k>") stayed.
bool servantFolderLeft(const std::string& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("toysim-ms", 0) == 0) return true;
    return false;
}

class ToyServantOptions : public services::testing::RunFixture {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
};

TEST_F(ToyServantOptions, ServantsPassThePausesAndTheMasterKeepsItsOwn)
{
    struct Case {
        int option;
        bool servantsPause;   // the servants' road reaches the pause
    };
    // The pause of 136 is the one of the LU routines' kernel, which toysim's
    // servants (their first solve is their master's) do not reach with
    // Euler's method.
    for (const Case c : {Case{135, true}, Case{136, false}, Case{142, true}}) {
        SCOPED_TRACE(c.option);
        const std::vector<std::string> lines = {"debug options = " + std::to_string(c.option) + " ;",
                                                "servants = 2 ;"};
        const std::string folder = tempPath("o" + std::to_string(c.option));
        const ToyProcessRun r = runToyProcess(toy, folder, lines, false, {}, std::string(20000, '\n'));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.log.find("(The program has completed without error.)"), std::string::npos);
        EXPECT_EQ(count(r.log, kPassed) > 0, c.servantsPause) << r.log;
        EXPECT_EQ(r.log.find("(E-"), std::string::npos) << r.log;
        EXPECT_FALSE(servantFolderLeft(folder));
        // The master still waits: without a line to read its pause ends
        // the run at the end of its input, the master's own failure.
        const ToyProcessRun bare = runToyProcess(toy, folder + "-bare", lines);
        EXPECT_EQ(bare.exitCode, 1) << bare.output;
        EXPECT_NE(bare.output.find("(E--END OF FILE DURING READ)"), std::string::npos) << bare.output;
        EXPECT_EQ(bare.output.find("servant has stopped with fatal error"), std::string::npos) << bare.output;
    }
}

TEST_F(ToyServantOptions, AServantOnCalculation1GivesTheSerialRunsResults)
{
    struct Case {
        const char* steps;
        int servants;
        std::vector<int> byServants;   // the calculations the servants do
    };
    for (const Case& c : {Case{"2 4 6", 2, {1, 2}}, Case{"2 4", 1, {1}}}) {
        SCOPED_TRACE(c.steps);
        const std::string steps = std::string("steps = ") + c.steps + " ;";
        const std::string serial = tempPath(std::string("serial") + c.steps);
        const std::string master = tempPath(std::string("master") + c.steps);
        const ToyProcessRun one = runToyProcess(toy, serial, {steps});
        ASSERT_EQ(one.exitCode, 0) << one.output;
        const ToyProcessRun two = runToyProcess(
            toy, master, {steps, "debug options = 145 ;", "servants = " + std::to_string(c.servants) + " ;"});
        ASSERT_EQ(two.exitCode, 0) << two.output;
        for (int k = 1; k <= 3; ++k) {
            const bool servant = std::find(c.byServants.begin(), c.byServants.end(), k) != c.byServants.end();
            EXPECT_EQ(two.log.find("[Servant to do multi-step calculation " + std::to_string(k) + " started") !=
                          std::string::npos,
                      servant)
                << k;
        }
        EXPECT_NE(two.log.find("[Skipping rest of first multi-step calc since will be done by a servant.]"),
                  std::string::npos);
        EXPECT_EQ(two.log.find("(E-"), std::string::npos) << two.log;
        for (const char* file : {"toysim.sl4", "basedata-upd.har"}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(differingHeaders(serial + "/" + file, master + "/" + file), std::vector<std::string>{});
        }
        EXPECT_FALSE(servantFolderLeft(master));
        // The servant of calculation 1 wrote that calculation's version of
        // the data in the master's folder; the master's end removed it.
        for (const auto& e : fs::directory_iterator(master))
            EXPECT_NE(e.path().extension().string().rfind(".ud", 0), 0u) << e.path();
    }
}

// A solve that fails in a servant: option 46 makes the LU decomposition
// of step 2 (step 3 in a servant) numerically singular, "-nrp" makes every
// pass analyse afresh, and with steps 1 4 6 the master, whose calculation
// has one step, never meets it.  Serially the run stops with the solver's
// message; with servants the master stops because a servant did, and its
// last lines, on the terminal and in its log, repeat the servant's message
// and name the servant folders it keeps.
TEST_F(ToyServantOptions, AServantsFailureIsNamedInTheMastersLastLines)
{
    const std::vector<std::string> lines = {"steps = 1 4 6 ;", "debug options = 46 ;"};
    const std::string singular = "(E-LHS numerically singular - DEBG(46))";
    const ToyProcessRun serial = runToyProcess(toy, tempPath("serial"), lines, false, {"-nrp"});
    EXPECT_EQ(serial.exitCode, 1) << serial.output;
    EXPECT_NE(serial.output.find(singular), std::string::npos) << serial.output;
    std::vector<std::string> served = lines;
    served.push_back("servants = 2 ;");
    const ToyProcessRun master = runToyProcess(toy, tempPath("master"), served, false, {"-nrp"});
    EXPECT_EQ(master.exitCode, 1) << master.output;
    for (const std::string* text : {&master.output, &master.log}) {
        const std::size_t stopped = text->find("(E-Stopping because a servant has stopped with fatal error)");
        ASSERT_NE(stopped, std::string::npos) << *text;
        const std::string last = text->substr(stopped);
        EXPECT_NE(last.find("The servant doing multi-step calculation "), std::string::npos) << last;
        EXPECT_NE(last.find(singular), std::string::npos) << last;
        EXPECT_NE(last.find("(The program terminated with an error.)"), std::string::npos) << last;
        // The servants' folders, with the failed servant's log, stay for
        // inspection, and the last lines say so.
        EXPECT_NE(last.find("(This failed run's servant folders 'toysim-ms2' and 'toysim-ms3' stay for "
                            "inspection, and the next run with Solution file 'toysim.sl4' removes them.)"),
                  std::string::npos)
            << last;
    }
    EXPECT_TRUE(servantFolderLeft(tempPath("master")));
}

}  // namespace
