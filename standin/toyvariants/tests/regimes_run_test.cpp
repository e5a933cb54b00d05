// Whole runs as users start them, through the regimes the Command file
// and the option words select: toysim under automatic accuracy (a forced
// redo of subinterval 1 by "-aaflsi=1" or "-csiflud=", with and without an
// Equations file to keep the first pass's equations in; redos of later
// subintervals down to the minimum length), with a UDC and an AVC file
// (the post-simulation job's one pass), with debug switch 161 and with
// "method = newton", and toypost, whose post-simulation statement makes
// the job three passes; checked on the exit code, the log, the AAL, XAC,
// UDC and AVC files, the Solution file and the data written.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_bytes.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/reference.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

class ToysimRegimes : public services::testing::RunFixture {
protected:
    // Runs toysim in a directory of its own (under the test's) on the
    // example's data, Euler 2-4-6 (unless the lines give the method, the
    // steps or the shock) with a_y
    // shocked by 1 and 4 per cent plus the given lines; the process's
    // result.
    services::testing::ProcessResult run(const std::string& dir, const std::vector<std::string>& extra,
                                         const std::vector<std::string>& words, const char* program = ZV_TOYSIM)
    {
        fs::create_directories(tempPath(dir));
        fs::copy_file(std::string(ZV_TOYSIM_EXAMPLE) + "/basedata.har", tempPath(dir + "/basedata.har"));
        std::ofstream cmf(tempPath(dir + "/run.cmf"));
        cmf << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
               "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
               "solution file = run ;\nverbal description = toysim regimes ;\n"
               "exogenous a_y ;\nrest endogenous ;\n";
        bool steps = false, method = false, shock = false;
        for (const std::string& line : extra) {
            cmf << line << "\n";
            steps = steps || line.starts_with("steps");
            method = method || line.starts_with("method");
            shock = shock || line.starts_with("shock");
        }
        if (!steps) cmf << "steps = 2 4 6 ;\n";
        if (!method) cmf << "method = euler ;\n";
        if (!shock) cmf << "shock a_y = 1 4 ;\n";
        cmf.close();
        services::testing::ProcessStart start;
        start.program = program;
        start.args = {"-cmf", "run.cmf"};
        start.args.insert(start.args.end(), words.begin(), words.end());
        start.directory = tempPath(dir);
        return services::testing::runProcess(start);
    }
    std::string file(const std::string& dir, const std::string& name) { return contents(tempPath(dir + "/" + name)); }
};

constexpr const char* kAutomatic = "automatic accuracy = yes ;";
constexpr const char* kXac = "extrapolation accuracy file = yes ;";

// "-aaflsi=1": the first attempt of subinterval 1 is rejected whatever its
// accuracy and redone shorter, once; the redo and the rest are accepted.
// The AAL file has one line per accepted subinterval, the XAC file one
// whole report per accepted subinterval (the rejected attempt's taken
// back, with the note of the redo), and the results are the levels
// solution's to the accuracy the run reports.
TEST_F(ToysimRegimes, AutomaticAccuracyRedoesSubintervalOneThenAcceptsIt)
{
    const auto r = run("aa", {kAutomatic, kXac}, {"-aaflsi=1"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = file("aa", "run.log");
    EXPECT_EQ(occurrences(log, "[This subinterval deemed not sufficiently accurate (command line).]"), 1u) << log;
    EXPECT_EQ(occurrences(log, "+++>  Redoing subinterval number"), 1u);
    EXPECT_EQ(occurrences(log, "+++>  Redoing subinterval number 1."), 1u);
    EXPECT_EQ(occurrences(log, "+++>  Beginning subinterval number 1."), 1u);
    EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);

    // One AAL line per accepted subinterval, the last at 100 per cent.
    const std::vector<std::string> aal = lines(file("aa", "run.aal"));
    ASSERT_EQ(aal.size(), 3u) << file("aa", "run.aal");
    for (std::size_t k = 0; k < aal.size(); ++k)
        EXPECT_TRUE(aal[k].starts_with(" Subinterval " + std::to_string(k + 1) + ". Completed ")) << aal[k];
    EXPECT_NE(aal[0].find("Completed 41.66"), std::string::npos) << aal[0];   // 5/12: the redo's length
    EXPECT_NE(aal[2].find("Completed 100.00000 percent."), std::string::npos) << aal[2];

    // The XAC file: each accepted subinterval's report once and whole (its
    // three variables and its summary), the rejected one gone.
    const std::string xac = file("aa", "run.xac");
    EXPECT_EQ(occurrences(xac, "[Next subinterval was redone. Subinterval length reduced to 0.41666666.]"), 1u) << xac;
    const std::vector<std::string> xl = lines(xac);
    for (int k = 1; k <= 3; ++k) {
        const std::string head = " ---> EXTRAPOLATION RESULTS for SUBINTERVAL number " + std::to_string(k) + ".";
        EXPECT_EQ(occurrences(xac, head), 1u) << head;
        const auto from = std::find(xl.begin(), xl.end(), head);
        ASSERT_NE(from, xl.end()) << head;
        const auto to = std::find(from, xl.end(), " (The summary above covers the XAC-retained variables.)");
        ASSERT_NE(to, xl.end()) << head;
        std::string report;
        for (auto l = from; l != to; ++l) report += *l + "\n";
        for (const char* part : {" -->  Variable p_x(COM,REG)", " -->  Variable p_y(COM)", " -->  Variable f_z(COM,REG)",
                                 "SUMMARY OF CONVERGENCE RESULTS", " Below are for levels values"})
            EXPECT_EQ(occurrences(report, part), 1u) << head << ": " << part << "\n" << report;
        EXPECT_EQ(occurrences(report, "p_y(c0"), 2u) << report;
    }

    // p_y on the Solution file against the levels solution.
    const auto cums = harray::testing::readLabelledRealArray(tempPath("aa/run.sl4"), "CUMS");
    ASSERT_EQ(cums.values.size(), 14u) << r.output;   // p_x 6, p_y 2, f_z 6
    const auto py = levelsSolution(toysim::Toy::sim, exampleData(), {1.0, 4.0});
    for (int c = 0; c < kCom; ++c)
        EXPECT_NEAR(cums.values[static_cast<std::size_t>(6 + c)], py[static_cast<std::size_t>(c)],
                    1e-4 * std::abs(py[static_cast<std::size_t>(c)]))
            << c;
    EXPECT_TRUE(fs::exists(tempPath("aa/basedata-upd.har")));
}

// With an Equations file the redo of subinterval 1 keeps its first pass's
// equations and reads them back from that file; without one it builds them
// again.  Both give the same results, and the Equations file the user
// asked for is kept at the end.
TEST_F(ToysimRegimes, TheRedoKeepsTheEquationsOnlyFromAnEquationsFile)
{
    const auto rebuilt = run("rebuilt", {kAutomatic}, {"-aaflsi=1"});
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.output;
    const auto kept = run("kept", {kAutomatic, "equations file = run ;"}, {"-aaflsi=1"});
    ASSERT_EQ(kept.exitCode, 0) << kept.output;
    EXPECT_TRUE(fs::exists(tempPath("kept/run.eq4")));
    EXPECT_EQ(file("kept", "run.log").find("Incomplete new Equations file"), std::string::npos);
    for (const char* header : {"VOM_"}) {
        const auto a = harray::testing::readLabelledRealArray(tempPath("rebuilt/basedata-upd.har"), header);
        const auto b = harray::testing::readLabelledRealArray(tempPath("kept/basedata-upd.har"), header);
        ASSERT_EQ(a.values.size(), 6u);
        EXPECT_EQ(a.values, b.values) << header;
    }
    const auto a = harray::testing::readLabelledRealArray(tempPath("rebuilt/run.sl4"), "CUMS");
    const auto b = harray::testing::readLabelledRealArray(tempPath("kept/run.sl4"), "CUMS");
    EXPECT_EQ(a.values, b.values);
    EXPECT_FALSE(a.values.empty());
}

// A plain run that saves its Equations file ends without error and keeps
// the file.
TEST_F(ToysimRegimes, ARunKeepsTheEquationsFileItWrote)
{
    const auto r = run("plain", {"equations file = run ;"}, {});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::exists(tempPath("plain/run.eq4")));
    EXPECT_EQ(occurrences(file("plain", "run.log"), "E-EQS should be kept"), 0u);
}

// "-csiflud=1,1": after the last pass of calculation 1 of subinterval 1
// the range switches are cleared once; the subinterval is redone once and
// the run completes.
TEST_F(ToysimRegimes, TheCsifludOptionFiresOnce)
{
    const auto r = run("csiflud", {kAutomatic}, {"-csiflud=1,1"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = file("csiflud", "run.log");
    EXPECT_EQ(occurrences(log, "[CONTSI,RTSIOK set false after this KMSTSL (command line).]"), 1u) << log;
    EXPECT_EQ(occurrences(log, "+++>  Redoing subinterval number 1."), 1u);
    EXPECT_EQ(occurrences(log, "+++>  Redoing subinterval number"), 1u);
    EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);
}

// "udc file = yes ;" ends the run with the post-simulation job's one pass
// on the updated data: the UDC file holds the updated coefficients (VOM as
// on the updated data file), the AVC file the averages of the values
// before (SLC file) and after.  The SUIFIL the job needs is the run's own
// temporary file, deleted at the end; one the user asked for stays.
TEST_F(ToysimRegimes, ThePostSimulationJobWritesTheUdcAndAvcFiles)
{
    for (const int steps : {1, 3}) {
        SCOPED_TRACE(steps);
        const std::string dir = "post" + std::to_string(steps);
        const auto r = run(dir, {steps == 1 ? "steps = 2 ;" : "steps = 2 4 6 ;", "udc file = yes ;", "avc file = yes ;"}, {});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string log = file(dir, "run.log");
        for (const char* line : {"---> Starting the Post-sim Job", "[Finished the Post-sim Job.]",
                                 "[Deleted temporary SUIFIL \"run-suifil.ud0\".]"})
            EXPECT_EQ(occurrences(log, line), 1u) << line << "\n" << log;
        EXPECT_FALSE(fs::exists(tempPath(dir + "/run-suifil.ud0")));
        const auto updated = harray::testing::readLabelledRealArray(tempPath(dir + "/basedata-upd.har"), "VOM_");
        const auto udc = harray::testing::readLabelledRealArray(tempPath(dir + "/run.udc"), "0001");
        const auto before = harray::testing::readLabelledRealArray(tempPath(dir + "/run.slc"), "0001");
        const auto avc = harray::testing::readLabelledRealArray(tempPath(dir + "/run.avc"), "0001");
        ASSERT_EQ(updated.values.size(), 6u) << r.output;
        ASSERT_EQ(udc.values.size(), 6u) << r.output;
        ASSERT_EQ(before.values.size(), 6u) << r.output;
        ASSERT_EQ(avc.values.size(), 6u) << r.output;
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(udc.values[k], updated.values[k]) << k;
            EXPECT_NEAR(avc.values[k], (before.values[k] + udc.values[k]) / 2, 1e-6) << k;
            EXPECT_NE(udc.values[k], before.values[k]) << k;
        }
    }
    const auto kept = run("kept", {"udc file = yes ;", "SUI = yes ;", "updated formula initial data = run-sui.har ;"}, {});
    ASSERT_EQ(kept.exitCode, 0) << kept.output;
    EXPECT_TRUE(fs::exists(tempPath("kept/run-sui.har")));
    EXPECT_EQ(occurrences(file("kept", "run.log"), "[Deleted temporary SUIFIL"), 0u);
    EXPECT_TRUE(harray::testing::readHeaderArrayContents(tempPath("kept/run-sui.har")).has("STK_"));
}

// "method = newton ;" asks for Newton's method: a model without the
// Newton correction variable cannot take corrections, and the run stops
// at start-up rather than simulating without them.
TEST_F(ToysimRegimes, NewtonsMethodNeedsTheNewtonVariable)
{
    const auto r = run("newton", {"method = newton ;", "steps = 2 ;"}, {});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string log = file("newton", "run.log");
    EXPECT_NE(log.find("The Newton variable \"$del_Newton\" is not in the model."), std::string::npos) << log;
    EXPECT_NE(log.find("(E-Newton variable not found)"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(tempPath("newton/run.sl4")));
}

// Debug switch 161: one extra pass after the last pass of each
// calculation, for the updated coefficient values, and never otherwise.
TEST_F(ToysimRegimes, DebugSwitch161GivesOneExtraPassPerCalculation)
{
    const auto r = run("extra", {"udc file = yes ;"}, {"-deb=161"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> log = lines(file("extra", "run.log"));
    std::vector<std::string> passes;
    for (const std::string& line : log) {
        if (line.find("--->  Beginning pass number") != std::string::npos) passes.push_back(line.substr(line.find("pass")));
        if (line.find("[Doing extra pass to get updated coefficient values") != std::string::npos) passes.push_back("extra");
    }
    const std::vector<std::string> expected = {
        "pass number 1 of 2-pass calculation.", "pass number 2 of 2-pass calculation.", "extra",
        "pass number 3 of 2-pass calculation.", "pass number 1 of 4-pass calculation.",
        "pass number 2 of 4-pass calculation.", "pass number 3 of 4-pass calculation.",
        "pass number 4 of 4-pass calculation.", "extra", "pass number 5 of 4-pass calculation.",
        "pass number 1 of 6-pass calculation.", "pass number 2 of 6-pass calculation.",
        "pass number 3 of 6-pass calculation.", "pass number 4 of 6-pass calculation.",
        "pass number 5 of 6-pass calculation.", "pass number 6 of 6-pass calculation.", "extra",
        "pass number 7 of 6-pass calculation.", "pass number 1 of 1-pass calculation."};
    EXPECT_EQ(passes, expected);
    EXPECT_TRUE(fs::exists(tempPath("extra/run.udc")));
}

// toypost's statement of the post-simulation part (a write of STK to the
// file STOCKS) makes the job three passes: the write is carried out only
// in the last, from the formulas on the updated data, so the file holds
// the updated stocks, not those the run started from.
TEST_F(ToysimRegimes, APostSimulationStatementRunsInTheJobsThirdPass)
{
    const auto r = run("statement", {"file STOCKS = stocks.har ;"}, {}, ZV_TOYPOST_PROGRAM);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = file("statement", "run.log");
    for (const char* line : {"---> Starting the Post-sim Job", "--->  Beginning pass number 1 of 3-pass calculation.",
                             "--->  Beginning pass number 2 of 3-pass calculation.",
                             "--->  Beginning pass number 3 of 3-pass calculation.", "[Finished the Post-sim Job.]",
                             "[Deleted temporary SUIFIL \"run-suifil.ud0\".]"})
        EXPECT_EQ(occurrences(log, line), 1u) << line << "\n" << log;
    const auto stocks = harray::testing::readLabelledRealArray(tempPath("statement/stocks.har"), "STKP");
    ASSERT_EQ(stocks.values.size(), 2u) << r.output;
    Simulation s{Method::euler, {2, 4, 6}};
    const ToyResults expected = reference(toysim::Toy::sim, exampleData(), s);
    for (int c = 0; c < kCom; ++c) {
        const double v = expected.updated.stk[static_cast<std::size_t>(c)];
        EXPECT_NEAR(stocks.values[static_cast<std::size_t>(c)], v, 2e-5 * v) << c;
        EXPECT_GT(std::abs(v - exampleData().stk[static_cast<std::size_t>(c)]), 1e-3) << c;
    }
}

// The post-simulation job writes the set headers after the results and
// the change types (VCTP); its end does not write the change types a
// second time: the Solution file is closed under the duplicate-header
// policy, which deletes a file holding one header twice.
TEST_F(ToysimRegimes, ThePostSimulationSolutionFileHoldsTheSetsAfterTheChangeTypes)
{
    const auto r = run("vctp", {"file STOCKS = stocks.har ;"}, {}, ZV_TOYPOST_PROGRAM);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Duplicate headers"), std::string::npos) << r.output;
    const auto sl4 = harray::testing::readHeaderArrayContents(tempPath("vctp/run.sl4"));
    ASSERT_TRUE(sl4.readable);
    const auto at = [&](const std::string& h) {
        return std::find(sl4.headers.begin(), sl4.headers.end(), h) - sl4.headers.begin();
    };
    EXPECT_EQ(std::count(sl4.headers.begin(), sl4.headers.end(), "VCTP"), 1);
    EXPECT_LT(at("CUMS"), at("VCTP"));
    for (const char* h : {"STNM", "STSZ", "STEL"}) EXPECT_LT(at("VCTP"), at(h)) << h;
    EXPECT_LT(at("STEL"), static_cast<std::ptrdiff_t>(sl4.headers.size()));
}

// The post-simulation job needs the updated data: with "nud = yes ;" the
// run refuses at its start, before it simulates, and leaves nothing but
// its log; a run that does not simulate ignores the job with a warning.
TEST_F(ToysimRegimes, PostSimulationStatementsAreCheckedAtTheStart)
{
    const auto r = run("nud", {"file STOCKS = stocks.har ;", "nud = yes ;"}, {}, ZV_TOYPOST_PROGRAM);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const char* line : {" %% Cannot do postsim statements since you are not writing updated data.",
                             "   [Remove \"nud = yes ;\" from your Command file if it is there.]",
                             "(E-Must do updated data for postsim statements)"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    EXPECT_EQ(r.output.find("Beginning pass number"), std::string::npos) << r.output;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tempPath("nud")))
        if (e.path().filename().string()[0] != '.') left.push_back(e.path().filename().string());   // the runner's
    std::sort(left.begin(), left.end());
    // The locks of the Solution file's name, the Command file's root, the
    // updated files' stems and the log stay, as after every run.
    EXPECT_EQ(left, (std::vector<std::string>{"basedata-upd.lock", "basedata.har", "run-term.lock", "run.cmf",
                                              "run.cmf.lock", "run.log", "run.log.lock", "run.sl4.lock"}));

    const auto quiet = run("nsm", {"file STOCKS = stocks.har ;", "simulation = no ;"}, {}, ZV_TOYPOST_PROGRAM);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    for (const char* line : {" %%WARNING.", "    Are not doing a simulation so the postsim",
                             "     statements will be ignored."})
        EXPECT_NE(quiet.output.find(line), std::string::npos) << line << "\n" << quiet.output;
    EXPECT_EQ(quiet.output.find("Starting the Post-sim Job"), std::string::npos) << quiet.output;
}

// With debug switch 1 and an extrapolation accuracy file, the backsolve
// of every pass lists its solution columns there step by step: for each
// of the 2 + 4 + 6 passes the subtotal column, the cumulative column and
// the multi-step solutions.
TEST_F(ToysimRegimes, DebugSwitch1ListsEachStepInTheXacFile)
{
    const auto r = run("listing", {kXac, "subtotal a_y 1 = shift of the first commodity ;"}, {"-deb=1"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string xac = file("listing", "run.xac");
    EXPECT_EQ(occurrences(xac, "  ------> KSTEP =   1 NSTEP =   2 SUBTOTAL =   1"), 1u) << xac;
    EXPECT_EQ(occurrences(xac, "  ------> KSTEP =   6 NSTEP =   6\n"), 2u) << xac;
    EXPECT_EQ(occurrences(xac, "  ------> KSTEP ="), 36u);
    EXPECT_EQ(occurrences(xac, " MSTSOL\n"), 12u);
    EXPECT_NE(xac.find("   --> variable 'p_x'"), std::string::npos);
    // Without the switch the file has no listing.
    const auto plain = run("plain", {kXac}, {});
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(file("plain", "run.xac").find("KSTEP"), std::string::npos);
}

// A NaN on a Header Array shock file is refused where the shock statement
// reads it, naming the file, the header and the value, not later as an
// arithmetic problem of the simulation.
TEST_F(ToysimRegimes, ANanOnAShockFileIsRefusedAtItsRead)
{
    fs::create_directories(tempPath("nan"));
    harray::testing::FileBytes shocks;
    harray::testing::addV1Header(shocks, "SHK", "RL", "FULL", "shocks of a_y", {2, 1, 1, 1, 1, 1, 1});
    harray::testing::addFullOneChunk(shocks, {2, 1, 1, 1, 1, 1, 1}, {1.0f, std::numeric_limits<float>::quiet_NaN()});
    harray::testing::writeFile(tempPath("nan/shocks.har"), shocks.bytes());
    const auto r = run("nan", {"shock a_y = file shocks.har header \"SHK\" ;"}, {});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const char* line : {" %% Value number 2 read from header 'SHK'", "    of shock file 'shocks.har'",
                             "    is NaN, which is not a finite number.", "(E-Value read is not a finite number)"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    EXPECT_EQ(r.output.find("Arithmetic problem"), std::string::npos) << r.output;
}

// A shock that takes a_y to 1 % of its level cannot be followed in
// subintervals of at least 0.1: automatic accuracy redoes later
// subintervals from the data the accepted ones left (the rejected
// attempt's output deleted, its input kept) until one fails at the
// minimum length, which stops the run for lack of accuracy.
TEST_F(ToysimRegimes, InsufficientAccuracyAtTheMinimumLengthStopsTheRun)
{
    const auto r = run("minimum", {kAutomatic, "minimum subinterval length = 0.1 ;", "shock a_y = -99 -99 ;"}, {});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string log = file("minimum", "run.log");
    EXPECT_NE(log.find("+++>  Redoing subinterval number 3."), std::string::npos) << log;
    EXPECT_EQ(log.find("E-New file not opened"), std::string::npos) << log;
    EXPECT_NE(log.find("Stopping since this subinterval not ok yet it has"), std::string::npos) << log;
    EXPECT_NE(log.find("(E-Insufficient accuracy)"), std::string::npos) << log;
    // Kept whole under the failed run's name.
    const std::vector<std::string> aal = lines(file("minimum", "run.aal.failed"));
    ASSERT_GE(aal.size(), 3u);
    EXPECT_TRUE(aal[2].starts_with(" Subinterval 3. Completed ")) << aal[2];
    EXPECT_FALSE(fs::exists(tempPath("minimum/run.sl4")));
}

}  // namespace
