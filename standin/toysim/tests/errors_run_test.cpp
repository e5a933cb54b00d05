// Failed simulations of toysim as users meet them: the program started as a
// process on a copy of the shipped example whose Command file the test
// changes, then the files on disk.  After a failure each file the run made
// is kept or deleted by its status: an incomplete Solution file and every
// intermediate version of the updated data go, the complete SLC file
// stays, the condensation work file stays for inspection, and the inputs
// are unchanged byte for byte.  A run whose data files were already closed
// when it failed ("E-Accuracy too low") keeps its complete results.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/leftovers.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ToyFailedRun : public services::testing::RunFixture {
protected:
    // Copies the example, edits its Command file (each pair: a line to
    // replace, or "" to add, and what comes in its place) and runs toysim.
    services::testing::ProcessResult run(const std::vector<std::pair<std::string, std::string>>& edits,
                                         const std::vector<std::string>& words = {})
    {
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) {
            std::string name = e.path().filename().string();
            if (name == "toysim.cmf") name = cmfName_;
            fs::copy_file(e.path(), tempPath(name));
            inputs_.insert(name);
        }
        std::string cmf = contents(tempPath(cmfName_));
        for (const auto& [from, to] : edits) {
            if (from.empty()) {
                cmf += to + "\n";
                continue;
            }
            const std::size_t at = cmf.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) cmf.replace(at, from.size(), to);
        }
        {
            std::ofstream out(tempPath(cmfName_), std::ios::binary | std::ios::trunc);
            out << cmf;
        }
        cmf_ = cmf;
        services::testing::ProcessStart start = toysim::testing::toysimIn(tempDir(), cmfName_);
        start.args.insert(start.args.end(), words.begin(), words.end());
        return services::testing::runProcess(start);
    }

    // The files the run left beside its inputs, and a check that every
    // input is as shipped (the Command file as the test wrote it).
    std::set<std::string> leftBehind()
    {
        std::set<std::string> made;
        for (const auto& e : fs::directory_iterator(tempDir())) {
            const std::string name = e.path().filename().string();
            if (name.starts_with(".")) continue;
            if (!inputs_.count(name)) {
                made.insert(name);
                continue;
            }
            const std::string want =
                name == cmfName_ ? cmf_ : contents(std::string(ZV_TOYSIM_EXAMPLE) + "/" + name);
            EXPECT_EQ(contents(e.path().string()), want) << "input changed: " << name;
        }
        return made;
    }

    std::string log() { return contents(tempPath("toysim.log")); }

    std::set<std::string> inputs_;
    std::string cmf_;
    std::string cmfName_ = "toysim.cmf";
};

// Every temporary name of one of the suffixes runs never keep taken by a
// user's files (zvxx1 to zvx99), for each suffix in turn: a run that needs
// one stops with the line that says so and its error, and no line of a
// unit with no file after it (its file was never opened); the user's
// files stay.
TEST_F(ToyFailedRun, EveryTemporaryNameTakenStopsTheRunWithoutAWordOfUnopenedUnits)
{
    int refused = 0;
    for (const std::string_view suffix : services::kNeverKeptTemporary) {
        SCOPED_TRACE(std::string(suffix));
        const fs::path dir = fs::path(tempPath("taken" + std::string(suffix.substr(1))));
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
        std::vector<std::string> taken;
        for (int n = 1; n <= 99; ++n) {
            taken.push_back((n < 10 ? "zvxx" : "zvx") + std::to_string(n) + std::string(suffix));
            std::ofstream(dir / taken.back()) << "a user's file\n";
        }
        const auto r = services::testing::runProcess(toysim::testing::toysimIn(dir));
        for (const std::string& name : taken) EXPECT_EQ(contents((dir / name).string()), "a user's file\n") << name;
        if (r.output.find("(E-Cannot find new temporary file name)") == std::string::npos) {
            EXPECT_EQ(r.exitCode, 0) << r.output;
            continue;
        }
        ++refused;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("%% Every temporary name from 'zvxx1" + std::string(suffix) + "' to 'zvx99" +
                                std::string(suffix) + "' is taken in the folder"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("There is no file connected to unit"), std::string::npos) << r.output;
    }
    EXPECT_GT(refused, 0);
}

// A shock that drives VOM below zero in Euler's first calculation, with
// the range test of updated values in force: the run stops at the end of
// the step.  The Solution file was not complete and goes; the per-step
// and per-calculation versions of both updated files go (the terminal
// data's version was left behind before, having no status); the updated
// data file, never written, goes with the condensation work file (they
// stayed, the updated file empty over an earlier one); the SLC file holds
// the complete pre-simulation values and stays, under the failed run's
// name (it does not belong to an earlier Solution file of the name), which
// the run lists.
TEST_F(ToyFailedRun, UpdatedValueOutOfRangeDeletesWhatTheRunBegan)
{
    const auto r = run({{"shock a_y = 1 4 ;", "shock a_y = -90 -90 ;"},
                        {"", "range test updated values = updated ;"}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    for (const char* line : {"Updated values of at least one coefficient are", "(ERROR RETURN FROM ROUTINE: PQPROG)",
                             "(E-Updated value out of range)", "(The program terminated with an error.)"})
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
    EXPECT_EQ(leftBehind(), (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "toysim.cmf.lock", "basedata-upd.lock", "toysim-term.lock",
                                                    "toysim.slc.failed"}));
    EXPECT_TRUE(harray::testing::readHeaderArrayContents(tempPath("toysim.slc.failed")).readable);
    EXPECT_NE(l.find("(This failed run's new file 'toysim.slc' is kept as 'toysim.slc.failed'.)"), std::string::npos) << l;
}

// The same shock in two subintervals: the first's accuracy is too low and
// the run stops at its end, after the extrapolated data for the second
// subinterval were written.  The first subinterval has ended (nothing
// redoes it): the closing after the failure keeps those versions (".ud8",
// of the updated data file and of the terminal data), which hold the data
// it reached, and names each.  The Solution file was not complete and
// goes.
TEST_F(ToyFailedRun, AFailedFirstSubintervalKeepsItsExtrapolatedData)
{
    const auto r = run({{"shock a_y = 1 4 ;", "shock a_y = -90 -90 ;"}, {"", "subintervals = 2 ;"}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    EXPECT_NE(l.find("(E-Accuracy too low)"), std::string::npos) << l;
    EXPECT_EQ(l.find("Beginning subinterval number 2"), std::string::npos) << l;
    EXPECT_EQ(leftBehind(), (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "toysim.cmf.lock", "basedata-upd.lock", "toysim-term.lock",
                                                    "toysim.slc.failed", "basedata-upd.ud8", "toysim-term.ud8"}));
    EXPECT_EQ(harray::testing::readLabelledRealArray(tempPath("basedata-upd.ud8"), "VOM_").values.size(), 6u);
    for (const char* kept : {"basedata-upd.ud8", "toysim-term.ud8"})
        EXPECT_NE(l.find(std::string(" (This failed run keeps '") + kept +
                         "': the data that subinterval 1, the last to end, reached.)"),
                  std::string::npos)
            << kept << "\n" << l;
}

// The same failure with a Command file whose name does not end in ".cmf":
// the E2K work file then takes a free temporary name ("zvxx1.e2k"), and
// all three calculations have written their per-calculation data (".ud5"
// to ".ud7") before the stop.  The failed run deletes each of these work
// files; only the extrapolated versions, which the closing keeps, stay.
TEST_F(ToyFailedRun, AFailedRunLeavesNoWorkFileOfATemporaryName)
{
    cmfName_ = "toysim.txt";
    const auto r = run({{"shock a_y = 1 4 ;", "shock a_y = -90 -90 ;"}, {"", "subintervals = 2 ;"}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(log().find("(E-Accuracy too low)"), std::string::npos) << log();
    // No root, so no lock of one.
    EXPECT_EQ(leftBehind(), (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "basedata-upd.lock", "toysim-term.lock",
                                                    "toysim.slc.failed", "basedata-upd.ud8", "toysim-term.ud8"}));
}

// A shock too large for Euler 2-4-6 to reach four figures: the run writes
// all its results, closes its data files, and only then stops with its
// accuracy verdict.  Closing the Solution file after that failure lists
// its headers like any other close: it used to fail on the pending
// message ("LSTHD2", "CLNWHF" in the trace) and leave the file unclosed.
TEST_F(ToyFailedRun, AccuracyTooLowKeepsTheCompleteResults)
{
    const auto r = run({{"shock a_y = 1 4 ;", "shock a_y = -60 -70 ;"}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    EXPECT_NE(l.find("(E-Accuracy too low)"), std::string::npos) << l;
    EXPECT_NE(l.find("(ERROR RETURN FROM ROUTINE: PQPROG)"), std::string::npos) << l;
    EXPECT_EQ(l.find("LSTHD2"), std::string::npos) << l;
    EXPECT_EQ(l.find("CLNWHF"), std::string::npos) << l;
    EXPECT_EQ(leftBehind(), (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "toysim.cmf.lock", "basedata-upd.lock", "toysim-term.lock", "toysim.sl4", "toysim.slc", "basedata-upd.har",
                                                    "toysim-term.txt"}));
    const auto sl4 = harray::testing::readHeaderArrayContents(tempPath("toysim.sl4"));
    EXPECT_TRUE(sl4.readable);
    EXPECT_TRUE(sl4.has("CUMS"));
    EXPECT_TRUE(sl4.has("001S"));
    EXPECT_EQ(harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "VOM_").values.size(), 6u);
}

// A refusal at start-up, long before the data files are named: the main
// program's own message after its two lines, and on disk the log alone
// (no updated data file, no Solution or SLC file).  The second line of the
// refusal is its format's second piece: given as the text's tail, its new
// line came out as the two characters "\n".
TEST_F(ToyFailedRun, StartUpRefusalTouchesNoDataFile)
{
    const auto r = run({}, {"-tr", "-m28"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    for (const char* line : {" %% Sorry. You cannot LU decompose the tranpose of the LHS Matrix\n",
                             "   when using the MA28 routines.\n", "(ERROR RETURN FROM ROUTINE: PQPROG)",
                             "(E-Cannot LU decomp tranpose if using MA28)"})
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
    EXPECT_EQ(l.find("Matrix\\n"), std::string::npos) << l;
    EXPECT_EQ(leftBehind(), (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "toysim.cmf.lock", "basedata-upd.lock", "toysim-term.lock"}));
}

// An extra statement in a program built without them (toysim has none):
// the refusal's two-part message whole, its second part's tail included
// (given in the wrong text place it was left out, the message ending at
// "rerun QUENDIL"), then the error line (set but never written, it was
// missing), on the terminal and in the log; on disk the log and the locks
// alone.
TEST_F(ToyFailedRun, ExtraStatementsInAProgramWithoutThemAreRefusedWithTheWholeMessage)
{
    const auto r = run({{"", "xfile (new) XOUT \"xout.har\" ;"}, {"", "xwrite VOM to file XOUT ;"}});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    for (const char* line :
         {"  Cannot have \"extra\" statements here.\n  (These can only be allowed if you rerun QUENDIL\n"
          "   without selecting option NXS at the Code stage.)\n",
          "(ERROR RETURN FROM ROUTINE: PQPEAC)", "(E-Extra statements not allowed)",
          "(The program terminated with an error.)"}) {
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
    EXPECT_EQ(leftBehind(), (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "toysim.cmf.lock", "basedata-upd.lock", "toysim-term.lock"}));
}

// The values form of a closure statement with its file's name left out
// ("exogenous a_y = zero value on file ;"): a Command-file error, its
// statement shown with the line that says what is missing, exit 1; never
// the internal error of a word asked for past the statement's end.
TEST_F(ToyFailedRun, AClosureValuesStatementWithoutItsFilesNameIsACommandFileError)
{
    for (const std::string kind : {"zero", "nonzero"}) {
        SCOPED_TRACE(kind);
        const fs::path dir = tempPath("values-" + kind);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
        std::string cmf = contents((dir / "toysim.cmf").string());
        const std::string closure = "exogenous a_y ;";
        const std::size_t at = cmf.find(closure);
        ASSERT_NE(at, std::string::npos);
        cmf.replace(at, closure.size(), "exogenous a_y = " + kind + " value on file ;");
        std::ofstream(dir / "toysim.cmf", std::ios::binary | std::ios::trunc) << cmf;
        const auto r = services::testing::runProcess(toysim::testing::toysimIn(dir));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        for (const char* line : {"Expected the name of the closure values file but found ';'.",
                                 "(ERROR RETURN FROM ROUTINE: ENINCF)", "(E-Error in Command file statement)"})
            EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
        EXPECT_EQ(r.output.find("internal program error"), std::string::npos) << r.output;
    }
}

// An AVC file needs the SLC and the UDC files of the same run: a Command
// file that asks for it without either is refused where the files are
// named, with a line for each file that is missing, before the
// simulation starts (asked for with "slc file = no ;", the whole
// simulation ran and only its end failed, "E-Unable to reopen SLC file",
// its outputs kept as ".failed").  With both files the run writes it.
TEST_F(ToyFailedRun, AnAvcFileWithoutTheSlcOrTheUdcFileIsRefusedAtTheStart)
{
    const std::string slcLine = R"(("AVC file = yes ;" needs the SLC file, which "slc file = no ;" leaves out.))";
    const std::string udcLine = R"(("AVC file = yes ;" needs the UDC file: add "UDC file = yes ;".))";
    struct Case {
        std::vector<std::string> statements;
        std::vector<std::string> missing;   // the lines that name what is missing, none when accepted
    };
    const std::vector<Case> cases = {
        {{"AVC file = yes ;", "UDC file = yes ;", "slc file = no ;"}, {slcLine}},
        {{"AVC file = yes ;"}, {udcLine}},
        {{"AVC file = yes ;", "slc file = no ;"}, {slcLine, udcLine}},
        {{"AVC file = yes ;", "UDC file = yes ;"}, {}},
    };
    for (const Case& c : cases) {
        std::string trace;
        std::vector<std::pair<std::string, std::string>> edits;
        for (const std::string& s : c.statements) {
            trace += s + " ";
            edits.emplace_back("", s);
        }
        SCOPED_TRACE(trace);
        for (const auto& e : fs::directory_iterator(tempDir())) fs::remove_all(e.path());
        inputs_.clear();
        const auto r = run(edits);
        const std::string l = log();
        if (c.missing.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_TRUE(leftBehind().count("toysim.avc")) << l;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.output;
        for (const std::string& line : {std::string("Can only write AVC file if producing both SLC and UDC files."),
                                        std::string("(E-AVC/SLC/UDC problem)")})
            EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
        for (const std::string& line : {slcLine, udcLine}) {
            const bool wanted = std::find(c.missing.begin(), c.missing.end(), line) != c.missing.end();
            EXPECT_EQ(l.find(line) != std::string::npos, wanted) << line << "\n" << l;
        }
        EXPECT_EQ(l.find("Beginning pass"), std::string::npos) << l;
        EXPECT_EQ(leftBehind(),
                  (std::set<std::string>{"toysim.log", "toysim.log.lock", "toysim.sl4.lock", "basedata-upd.lock", "toysim-term.lock",
                                         "toysim.cmf.lock"}));
    }
}

// A closure taken from a file the run itself writes: its Solution file
// (by the Solution file's name, with or without its suffix) or another
// output (here its updated terminal data named as an Environment file).
// The run reads its closure in its first pass, after it has made its
// outputs, and once read the file it made (a Solution file still being
// written, "already open on another unit") in place of the earlier one.
// Refused at the start with the line that names both, before any file is
// made; the earlier files stay as they were.
TEST_F(ToyFailedRun, AClosureFromAFileTheRunWritesIsRefusedAtTheStart)
{
    const fs::path earlier = tempPath("earlier");
    fs::create_directories(earlier);
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), earlier / e.path().filename());
    std::ofstream(earlier / "toysim.cmf", std::ios::app) << "save environment file prev ;\n";
    ASSERT_EQ(services::testing::runProcess(toysim::testing::toysimIn(earlier)).exitCode, 0);
    struct Case {
        const char* name;
        std::vector<std::string> statements;   // in place of the example's closure
        const char* file;                      // the earlier file of the name
        const char* kind;                      // the output that would take its name
        const char* error;
        const char* link = nullptr;            // made to the earlier file, the name the statement gives
    };
    const Case cases[] = {
        {"take", {"take closure from solution file toysim ;"}, "toysim.sl4", "Solution file",
         "(E-Solution file is same as for another file)"},
        {"modify", {"modify closure from solution file toysim.sl4 ;", "swap a_y = p_y ;"}, "toysim.sl4",
         "Solution file", "(E-Solution file is same as for another file)"},
        {"terminal", {"take closure from environment file prev ;"}, "prev.en4", "data file", "(E-File name conflict)"},
        // Two names, one file: the refusal shows both (before, it said the
        // names must differ where they did).
        {"link", {"take closure from solution file other ;"}, "toysim.sl4", "Solution file",
         "(E-Solution file is same as for another file)", "other.sl4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = tempPath(c.name);
        fs::create_directories(dir);
        for (const char* f : {"basedata.har", "toysim.sl4", "prev.en4"}) fs::copy_file(earlier / f, dir / f);
        if (c.link != nullptr) fs::create_symlink(c.file, dir / c.link);
        std::string cmf = contents(std::string(ZV_TOYSIM_EXAMPLE) + "/toysim.cmf");
        for (const std::string closure : {"exogenous a_y ;\n", "rest endogenous ;\n"}) {
            const std::size_t at = cmf.find(closure);
            ASSERT_NE(at, std::string::npos) << closure;
            cmf.erase(at, closure.size());
        }
        for (const std::string& line : c.statements) cmf += line + "\n";
        if (std::string_view(c.file) == "prev.en4") {
            const std::string terminal = "updated terminal data = toysim-term.txt ;";
            const std::size_t at = cmf.find(terminal);
            ASSERT_NE(at, std::string::npos);
            cmf.replace(at, terminal.size(), "updated terminal data = prev.en4 ;");
        }
        std::ofstream(dir / "toysim.cmf", std::ios::binary | std::ios::trunc) << cmf;
        const auto r = services::testing::runProcess(toysim::testing::toysimIn(dir));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const std::string named =
            std::string(" %% The name of the file the closure is taken from\n   ") +
            (c.link == nullptr ? std::string("must be different from the name '") + c.file + "' of the " + c.kind + ".\n"
                               : std::string("is '") + c.link + "', which leads to the same file\n   as the name '" +
                                     c.file + "' of the " + c.kind + "\n   (a link, or another path to it).\n");
        for (const std::string& line : {named, std::string(c.error)})
            EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
        for (const char* line : {"Beginning pass", "already open on another unit"})
            EXPECT_EQ(r.output.find(line), std::string::npos) << line << "\n" << r.output;
        for (const char* f : {"toysim.sl4", "prev.en4"})
            EXPECT_EQ(contents((dir / f).string()), contents((earlier / f).string())) << f;
        std::set<std::string> made;
        for (const auto& e : fs::directory_iterator(dir)) made.insert(e.path().filename().string());
        for (const char* kept : {"basedata.har", "toysim.sl4", "prev.en4", "toysim.cmf", "toysim.log"}) made.erase(kept);
        if (c.link != nullptr) made.erase(c.link);
        for (const std::string& name : made) EXPECT_TRUE(name.ends_with(".lock") || name.starts_with(".")) << name;
    }
}

// The start operation's own failure (more extra words on the command line
// than the program takes): the error exit's entry before anything of the
// run exists; the trace names the start and the main program, and only
// the start's temporary log is left, which the run's output names.
TEST_F(ToyFailedRun, AFailedStartLeavesOnlyItsTemporaryLog)
{
    std::vector<std::string> words;
    for (int k = 1; k <= 40; ++k) words.push_back(std::to_string(k));
    const auto r = run({}, words);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const char* line : {"(E-Too many extra words on the Command line)", "(ERROR RETURN FROM ROUTINE: ZVSTRT)",
                             "(ERROR RETURN FROM ROUTINE: PQPROG)", "(The program terminated with an error.)"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    EXPECT_EQ(r.output.find("A fatal error has occurred"), std::string::npos) << r.output;
    const std::set<std::string> made = leftBehind();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made.begin()->ends_with(".log")) << *made.begin();
    EXPECT_NE(r.output.find("log file '" + *made.begin() + "'"), std::string::npos) << r.output;
}

}  // namespace
