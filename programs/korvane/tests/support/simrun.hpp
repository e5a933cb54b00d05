// korvane's whole simulations as users run them, on the shared whole-run
// support: the names below are standin's, with korvane as the program.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/tests/support/process_runner.hpp"
#include "standin/tests/support/simrun.hpp"

namespace korvane::testing {

using standin::testing::CheckResult;
using standin::testing::checkBase;
using standin::testing::CommandKeys;
using standin::testing::commandLines;
using standin::testing::differingArrays;
using standin::testing::distance;
using standin::testing::FlowScaling;
using standin::testing::Method;
using standin::testing::oneSubtotalSolutionHeaders;
using standin::testing::readSolution;
using standin::testing::runLeftovers;
using standin::testing::runShippedExample;
using standin::testing::runSimulation;
using standin::testing::runWithServants;
using standin::testing::ServantRuns;
using standin::testing::SimProgram;
using standin::testing::SimRun;
using standin::testing::solutionHeadersFound;
using standin::testing::Simulation;
using standin::testing::scalingWithTheFlows;
using standin::testing::SolutionResults;
using standin::testing::VariableResults;

// korvane's executable and manifest.
const SimProgram& korvaneProgram();

// How korvane is started in `dir` on its Command file `cmf` ("-cmf <cmf>"),
// the option words `words` after it.
services::testing::ProcessStart korvaneIn(const std::filesystem::path& dir, const std::string& cmf = "korvane.cmf",
                                          const std::vector<std::string>& words = {});

// korvane run in `dir` as a user runs the example: "-cmf korvane.cmf".
services::testing::ProcessResult runKorvaneIn(const std::filesystem::path& dir);

// The shipped example copied into `dir` (made when missing), its Command
// file's shock line replaced where `shock` is given and `tail` appended.
void copyExample(const std::filesystem::path& dir, const std::string& shock, const std::string& tail = "");

// The folder's korvane.cmf written to `to` there (over itself by default),
// each line that begins "<start> =" for a pair (start, statement) of
// `statements` replaced by that statement.
void replaceStatements(const std::filesystem::path& dir,
                       const std::vector<std::pair<std::string, std::string>>& statements,
                       const std::string& to = "korvane.cmf");

// The folder's korvane.cmf under the name "<root>.cmf", with every file it
// makes named from `root` (its log `log` when given).
void writeRenamedCommandFile(const std::filesystem::path& dir, const std::string& root, const std::string& log = {});

// The outputs of the example's run in `dir`, by name, with their bytes.
std::map<std::string, std::string> outputsIn(const std::filesystem::path& dir);

// A file's bytes with the times it tells of its making blanked out: two
// complete runs of the same Command file in the same folder differ in
// nothing else.
std::string timeless(const std::string& bytes);
// Each of the files so.
std::map<std::string, std::string> timeless(std::map<std::string, std::string> files);

// A simulation of korvane (the shared input with korvane as its program).
struct SimInput : standin::testing::SimInput {
    SimInput() { program = korvaneProgram(); }
};

// The statements of korvane's manifest `command` keys.
CommandKeys manifestCommandKeys();

// The example's closure and shock, Gragg 2-4-6, on synthdb's base of 10
// regions and 14 goods: the whole runs at scale.
SimInput exampleOnTenRegions(const CommandKeys& keys);

// What a run of the example's statements (Gragg 2-4-6 extrapolated, one
// subtotal) must show once it ended, on any base: the log's steps to the
// end, the inputs as they were, no work file left, and the slack of the
// market the model leaves out (Walras' law) zero in the result and in the
// subtotal.
void expectTheExampleRunEnded(const SimRun& run);

}  // namespace korvane::testing
