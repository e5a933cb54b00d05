// "DWS = yes|NO ;" in whole runs of korvane's example as a process, by
// Euler's method in 3 steps, with a display and a write to the terminal
// among its extra statements ("xdisplay VOM ;", "xwrite GDP to terminal ;"):
// without the statement and with "no" each is carried out on the first pass
// alone; with "yes" on every pass, each pass showing its own step's values.
// The model's own display (GDP) follows the same rule, and the writes to
// files are made once whatever the statement says, as they are under a
// redo of a subinterval.  The values come from the statement's row.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "command/templates.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;

constexpr int kSteps = 3;

// How many times `piece` occurs in `text`.
int count(std::string_view text, std::string_view piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// The terminal's text of each pass, from its "Beginning pass" line to the
// next one (the last to the end).
std::vector<std::string> passes(const std::string& output)
{
    constexpr std::string_view kStart = "--->  Beginning pass number ";
    std::vector<std::string> out;
    for (std::size_t at = output.find(kStart); at != std::string::npos;) {
        const std::size_t next = output.find(kStart, at + kStart.size());
        out.push_back(output.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return out;
}

// The alternatives of the "DWS" row's value.
std::vector<std::string> values()
{
    for (const command::StatementTemplate& t : command::kTemplates) {
        const std::string_view row = t.row;
        if (!row.starts_with("DWS = ")) continue;
        const std::string_view word = row.substr(6, row.find(' ', 6) - 6);
        const std::size_t bar = word.find('|');
        return {std::string(word.substr(0, bar)), std::string(word.substr(bar + 1))};
    }
    ADD_FAILURE() << "no DWS row";
    return {};
}

// The Display file's displays of `coefficient`, each as its rows of values
// (the lines that begin with a row number).
std::vector<std::vector<std::string>> displays(const fs::path& file, std::string_view coefficient)
{
    std::ifstream in(file);
    const std::string start = "Display of (all of) '" + std::string(coefficient) + "'";
    std::vector<std::vector<std::string>> out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Display of ")) {
            inside = line.starts_with(start);
            if (inside) out.emplace_back();
            continue;
        }
        const std::size_t first = line.find_first_not_of(' ');
        if (inside && first != std::string::npos && std::isdigit(static_cast<unsigned char>(line[first])))
            out.back().push_back(line);
    }
    return out;
}

class KorvaneDisplaysAtAllSteps : public services::testing::RunFixture {};

TEST_F(KorvaneDisplaysAtAllSteps, YesDoesThemOnEveryPassAndNoOnTheFirst)
{
    std::vector<std::string> cases = {""};   // no statement
    for (const std::string& v : values()) cases.push_back("DWS = " + v + " ;");
    ASSERT_EQ(cases.size(), 3u);
    for (const std::string& statement : cases) {
        SCOPED_TRACE(statement.empty() ? "no statement" : statement);
        const bool allSteps = statement == "DWS = yes ;";
        const fs::path dir = fs::path(tempDir()) / (statement.empty() ? "none" : allSteps ? "yes" : "no");
        copyExample(dir, "", "xdisplay VOM ;\nxwrite GDP to terminal ;\n" + statement + "\n");
        replaceStatements(dir, {{"method", "method = euler ;"}, {"steps", "steps = " + std::to_string(kSteps) + " ;"}});
        const auto run = runKorvaneIn(dir);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The statement's line, when there is one.
        EXPECT_EQ(count(run.output, "(Doing displays and writes to terminal at all steps.)"), allSteps ? 1 : 0);
        EXPECT_EQ(count(run.output, "(Not doing displays and writes to terminal at all steps.)"),
                  statement.empty() || allSteps ? 0 : 1);
        // The terminal write on each pass.
        const std::vector<std::string> each = passes(run.output);
        ASSERT_EQ(each.size(), static_cast<std::size_t>(kSteps)) << run.output;
        for (std::size_t p = 0; p < each.size(); ++p)
            EXPECT_EQ(count(each[p], "! Values of GDP(REG) - an array of size 5"), p == 0 || allSteps ? 1 : 0)
                << "pass " << p + 1 << "\n" << each[p];
        // The displays, the extra statement's and the model's: one a pass
        // that does them, each of its own step's values.
        for (const std::string_view coefficient : {"VOM(ALLC,REG)", "GDP(REG)"}) {
            SCOPED_TRACE(std::string(coefficient));
            const auto shown = displays(dir / "korvane.dis", coefficient);
            ASSERT_EQ(shown.size(), allSteps ? static_cast<std::size_t>(kSteps) : 1u);
            for (std::size_t p = 0; p < shown.size(); ++p) {
                EXPECT_FALSE(shown[p].empty()) << "pass " << p + 1;
                if (p > 0) {
                    EXPECT_NE(shown[p], shown[p - 1]) << "pass " << p + 1;
                }
            }
        }
    }
    // Writes to files are not repeated: the model's results file and the
    // updated data are those of the run without the statement.
    startRun();   // the files are read in this process, as a run reads them
    const fs::path none = fs::path(tempDir()) / "none", yes = fs::path(tempDir()) / "yes";
    for (const char* file : {"results.har", "basedata-upd.har"})
        EXPECT_EQ(harray::testing::differingHeaders((none / file).string(), (yes / file).string()),
                  std::vector<std::string>{})
            << file;
}

// A subinterval redone under automatic accuracy starts from the data its
// first try started from: without the statement its first pass shows
// nothing again (each display and write once in the run, as without a
// redo); with "yes" the redone passes show theirs too.  The test option
// word "-aaflsi=1" rejects subinterval 1's first try.
TEST_F(KorvaneDisplaysAtAllSteps, UnderARedoTheFirstTryAloneShowsThemUnlessYes)
{
    // Whole runs of several subintervals: the plain build's (the statement
    // table redoes toysim's cases under the sanitizers).
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "whole korvane runs under a redo: the plain build's";
    const std::string redone = "+++>  Redoing subinterval number 1.";
    const std::string write = "! Values of GDP(REG) - an array of size 5";
    for (const bool allSteps : {false, true}) {
        SCOPED_TRACE(allSteps ? "DWS = yes ;" : "no statement");
        const fs::path dir = fs::path(tempDir()) / (allSteps ? "redo-yes" : "redo-none");
        copyExample(dir, "", std::string("xdisplay VOM ;\nxwrite GDP to terminal ;\nautomatic accuracy = yes ;\n") +
                                 (allSteps ? "DWS = yes ;\n" : ""));
        const auto run = services::testing::runProcess(korvaneIn(dir, "korvane.cmf", {"-aaflsi=1"}));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::size_t at = run.output.find(redone);
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::size_t next = run.output.find("+++>  Beginning subinterval number 2.", at);
        ASSERT_NE(next, std::string::npos) << run.output;
        const std::string again = run.output.substr(at, next - at);
        if (!allSteps) {
            EXPECT_EQ(count(run.output, write), 1) << run.output;
            for (const std::string_view coefficient : {"VOM(ALLC,REG)", "GDP(REG)"})
                EXPECT_EQ(displays(dir / "korvane.dis", coefficient).size(), 1u) << coefficient;
        } else {
            // Every pass that reads and computes shows them, the redone
            // subinterval's as the first try's.
            EXPECT_EQ(count(again, write), count(run.output.substr(0, at), write)) << again;
            EXPECT_GT(count(again, write), 1) << again;
        }
    }
}

// With servants, as the row says: a servant does no displays, so the
// Display file holds the master's calculation's passes (with "yes" each
// of them); a servant's writes to the terminal go to its log, which the
// master's log takes in, so the terminal shows the master's alone and the
// log every calculation's.
TEST_F(KorvaneDisplaysAtAllSteps, WithServantsTheMastersCalculationAloneShowsThem)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a master and two servants: the plain build's";
    const fs::path dir = fs::path(tempDir()) / "servants";
    copyExample(dir, "", "xdisplay VOM ;\nxwrite GDP to terminal ;\nDWS = yes ;\nservants = 2 ;\n");
    const auto run = runKorvaneIn(dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string write = "! Values of GDP(REG) - an array of size 5";
    // Gragg 2-4-6: the master's calculation has 3 passes; the servants'
    // have 5 and 7, of which the first takes the first calculation's.
    EXPECT_EQ(count(run.output, "--->  Beginning pass number"), 3) << run.output;
    EXPECT_EQ(count(run.output, write), 3) << run.output;
    const std::string log = services::testing::fileBytes(dir / "korvane.log");
    EXPECT_EQ(count(log, write), 3 + 4 + 6) << log;
    for (const std::string_view coefficient : {"VOM(ALLC,REG)", "GDP(REG)"})
        EXPECT_EQ(displays(dir / "korvane.dis", coefficient).size(), 3u) << coefficient;
}

}  // namespace
