// darnish's failures as a user meets them: a synthetic data base with one
// fault, darnish started on it as a process, and what the run says, its
// exit code, and what it leaves on disk.
//
// The extra-statement file is not among them: the start-up writes it
// itself from the Command file's extra statements, always ending with its
// "dn" record, so neither a file without "dn" nor an unknown record kind
// can reach darnish from outside; the driver folder's tests build such
// files and run the extra-statement loop on them in process.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/headerlist.hpp"
#include "programs/darnish/tests/support/darnish_run.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using darnish::testing::missingInOrder;
using services::ErrMsg;
using services::testing::ProcessResult;

class DarnishErrors : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // The program and its Auxiliary files in a folder of their own, so
        // that they are among the files the run must leave unchanged.
        root_ = tempDir();
        bin_ = root_ / "bin";
        run_ = root_ / "run";
        fs::create_directories(bin_);
        fs::create_directories(run_);
        const fs::path built(ZV_DARNISH);
        for (const char* suffix : {"", ".axs", ".axt"})
            fs::copy_file(built.string() + suffix, bin_ / ("darnish" + std::string(suffix)));
    }

    // The data base and default Command file of a synthdb variant, then
    // the lines added to the Command file.
    void dataBase(const std::string& variant, const std::vector<std::string>& extraLines = {})
    {
        const ProcessResult r = services::testing::runProcess(
            {ZV_SYNTHDB,
             {"--program", "darnish", "--manifest", ZV_DARNISH_MANIFEST, "--variant", variant, "--out", run_.string()},
             run_.string(), "", "", false});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::ofstream cmf(run_ / "darnish.cmf", std::ios::app);
        for (const auto& line : extraLines) cmf << line << "\n";
    }

    // Every file under the test's folder, by path, with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file()) files[e.path().string()] = readFileBytes(e.path().string());
        return files;
    }

    // Runs darnish on the Command file and checks that no file present
    // before the run was changed or removed.
    ProcessResult run()
    {
        const auto before = snapshot();
        ProcessResult r =
            services::testing::runProcess({(bin_ / "darnish").string(), {"-cmf", "darnish.cmf"}, run_.string(), "", "", false});
        const auto after = snapshot();
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            if (path.ends_with(".stdin")) continue;   // the runner's own input file
            EXPECT_TRUE(now != after.end() && now->second == bytes) << path << " changed by the run";
        }
        return r;
    }

    // The headers of a Header Array file the run wrote; the file must read
    // whole, so that nothing half-written is left behind.
    std::vector<std::string> headersOf(const std::string& name)
    {
        const int unit = attachFile((run_ / name).string(), services::FileStatus::Old, services::FileAction::Read,
                                    services::FileForm::Unformatted);
        std::vector<std::string> headers;
        if (unit == 0) {
            ADD_FAILURE() << name << " was not left";
            return headers;
        }
        ErrMsg err;
        harray::listHeaders(unit, headers, err);
        EXPECT_FALSE(err.isError()) << name << ": " << err.trimmed();
        ErrMsg closing;
        services::clseq(unit, "keep", closing);
        for (auto& h : headers) h = services::trimmed(h);
        return headers;
    }

    // A failed run: its exit code, the pieces of its report in order, and
    // the failure said at its end and in its log, never the words of a good
    // run.
    void expectFailed(const ProcessResult& r, int exitCode, const std::vector<std::string>& pieces)
    {
        EXPECT_EQ(r.exitCode, exitCode) << r.output;
        EXPECT_EQ(missingInOrder(r.output, pieces), "") << r.output;
        for (const std::string& text : {r.output, readFileBytes((run_ / "darnish.log").string())}) {
            EXPECT_NE(text.find("(The program terminated with an error.)"), std::string::npos) << text;
            EXPECT_EQ(text.find("completed without error"), std::string::npos) << text;
        }
    }

    fs::path root_, bin_, run_;
};

// A sector that buys nothing at agents' prices has T = -VOM: its PO_TAX is
// 0 and POSCT divides by it.  The formula computes every element, then
// reports the first zero divisor (r outer, j inner: the first good of the
// first region) with its indices' elements, and the run stops in driver 4
// with the data files closed whole.
TEST_F(DarnishErrors, ZeroOutputTaxPowerStopsPosctWithTheArithmeticErrorReport)
{
    dataBase("no-inputs");
    const ProcessResult r = run();
    EXPECT_EQ(missingInOrder(r.output, {"    Arithmetic error report",
                                        " %% Error doing formula for coefficient \"POSCT\",",
                                        "    at line 817 in the ZQD file.",
                                        "    Division by zero when this is not allowed.",
                                        "    numerator=0.75000000",
                                        "    (There are 2 active indices)",
                                        "    index \"j\" from set \"TRDK\", value \"trd01\" (element 1)",
                                        "    index \"r\" from set \"REGR\", value \"reg01\" (element 1)",
                                        "  (ERROR RETURN FROM ROUTINE: PQIER)",
                                        "  (ERROR RETURN FROM ROUTINE: S00054)",
                                        "  (ERROR RETURN FROM ROUTINE: M00004)",
                                        "  (ERROR RETURN FROM ROUTINE: PQPROG)"}),
              "")
        << r.output;
    // The results are written by driver 5, which never ran: the file the
    // start-up began is incomplete and goes with the failed run.
    EXPECT_FALSE(fs::exists(run_ / "results.har"));
    EXPECT_NE(r.output.find("(Incomplete new file 'results.har' has been deleted.)"), std::string::npos) << r.output;
    // The failing division as the statement's token records give it: the
    // table row at its fixed element over PO_TAX, then the whole formula.
    expectFailed(r, 1, {"    Expression for numerator is:", "      c00039(j,r,\"shk_potax\")",
                        "    Expression for the denominator is:", "      PO_TAX(j,r)",
                        "    Expression being evaluated is:", "POSCT(j,r) = 100 * {c00039(j,r,\"shk_potax\")",
                        "End of arithmetic error report", "  (ERROR RETURN FROM ROUTINE: PQIER)",
                        "  (E-Division by zero)", "  (ERROR RETURN FROM ROUTINE: S00054)",
                        "  (ERROR RETURN FROM ROUTINE: M00004)", "  (ERROR RETURN FROM ROUTINE: PQPROG)"});
}

// A margin supply below its bound fails the range check at the end of
// driver 5.  By default a data program's range test of initial values only
// warns, and the run ends well; with "range test initial values = yes" the
// pass still finishes (the extra transfer after the drivers is carried
// out) before the run stops with "E-Coeff out of range".
TEST_F(DarnishErrors, RangeCheckFailureWarnsOrFinishesThePassThenStops)
{
    const std::vector<std::string> failure = {" (Checking that values of 'c00014' are in the required range.)",
                                              " %% Test that initial values of c00014 GE 0.0 fails since",
                                              "   c00014(trd02,reg01)=-0.12500000"};
    dataBase("range-fail", {"xtransfer \"H001\" from file BASEDATA to file RESULTS ;"});
    ProcessResult r = run();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> warned = failure;
    warned.insert(warned.end(), {" %%WARNING. There have been 1 range-check warnings.",
                                 " (The program has completed without error.)"});
    EXPECT_EQ(missingInOrder(r.output, warned), "") << r.output;

    // The first run's outputs go, so that only the inputs are compared.
    fs::remove(run_ / "results.har");
    fs::remove(run_ / "darnish.log");
    std::ofstream(run_ / "darnish.cmf", std::ios::app) << "range test initial values = yes ;\n";
    r = run();
    std::vector<std::string> stopped = failure;
    stopped.insert(stopped.end(), {" Values of at least one coefficient are not in the required range.",
                                   " (See the earlier message.)", "  (ERROR RETURN FROM ROUTINE: PQPROG)",
                                   "  (E-Coeff out of range)"});
    expectFailed(r, 1, stopped);
    // The results written whole are kept under the failed run's name.
    EXPECT_NE(r.output.find("is kept as 'results.har.failed'.)"), std::string::npos) << r.output;
    const auto headers = headersOf("results.har.failed");
    EXPECT_NE(std::find(headers.begin(), headers.end(), "H001"), headers.end()) << "the extra transfer did not run";
}

// A data file whose element labels differ from the sets read stops the
// read that checks them, under "check-on-read all = yes" (which the
// Command file synthdb writes for darnish already holds).
TEST_F(DarnishErrors, WrongElementLabelStopsTheReadThatChecksIt)
{
    dataBase("badlabel");
    const ProcessResult r = run();
    expectFailed(r, 1, {" %% Element number 1 in set at argument 1 on file",
                                        "   is 'badlabel' but expected 'trd01'.",
                                        " (Set is 'IND'.)",
                                        " (Element information mismatch reading from header 'H002')",
                                        "  You can turn off check-on-read.",
                                        "  (ERROR RETURN FROM ROUTINE: PQCSE)",
                                        "  (E:Check-on-read fatal error)",
                                        "  (ERROR RETURN FROM ROUTINE: PQSCRS)",
                                        "  (ERROR RETURN FROM ROUTINE: M00002)",
                                        "  (ERROR RETURN FROM ROUTINE: PQPROG)"});
}

// A data base holding a value that is not a finite number: the read that
// meets it stops the run as a user's error, naming the file, the header
// and the element, before the value can reach a formula.  The first real
// array read holds the NaN as its first value, +Inf as its last.
TEST_F(DarnishErrors, AValueThatIsNotAFiniteNumberStopsItsRead)
{
    const struct {
        const char* variant;
        const char* element;
        const char* value;
    } cases[] = {{"nan", "c00002(trd01,reg01,t01)", "NaN"}, {"inf", "c00002(trd07,reg05,t13)", "Infinity"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        for (const auto& e : fs::directory_iterator(run_)) fs::remove_all(e.path());
        dataBase(c.variant);
        const ProcessResult r = run();
        expectFailed(r, 1, {std::string(" %% The value of ") + c.element + " read from header 'H002'",
                            "    of file 'basedata.har'", std::string("    is ") + c.value + ", which is not a finite number.",
                            "  (ERROR RETURN FROM ROUTINE: PQGR7C)", "  (E-Value read is not a finite number)",
                            "  (ERROR RETURN FROM ROUTINE: PQSCRS)", "  (ERROR RETURN FROM ROUTINE: M00002)",
                            "  (ERROR RETURN FROM ROUTINE: PQPROG)"});
    }
}

// A data program has no servants: the statement is noted and the run goes
// on to write its results.
TEST_F(DarnishErrors, ServantsStatementIsNotedAndTheRunGoesOn)
{
    dataBase("micro", {"servants = 2 ;"});
    const ProcessResult r = run();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(missingInOrder(r.output, {"INFORMATION. Ignoring servants statement in Command file since are not doing",
                                        "a simulation.  [Will not be a master.]"}),
              "")
        << r.output;
    EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos) << r.output;
    EXPECT_FALSE(headersOf("results.har").empty());
}

}  // namespace
