// tessaly's whole simulations as users run them, on the shared whole-run
// support: the names below are standin's, with tessaly as the program.
#pragma once

#include <string>
#include <vector>

#include "standin/tests/support/simrun.hpp"

namespace tessaly::testing {

using standin::testing::CheckResult;
using standin::testing::checkBase;
using standin::testing::CommandKeys;
using standin::testing::Compounding;
using standin::testing::compounding;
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
using standin::testing::XacComponent;
using standin::testing::XacReport;
using standin::testing::readXacCumulative;

// tessaly's executable and manifest.
const SimProgram& tessalyProgram();

// A simulation of tessaly (the shared input with tessaly as its program).
struct SimInput : standin::testing::SimInput {
    SimInput() { program = tessalyProgram(); }
};

// The statements of tessaly's manifest `command` keys.
CommandKeys manifestCommandKeys();

// The size of the policy shock the whole runs and the example make: a cut
// of 5 per cent.
constexpr double kPolicyCut = -5.0;

// The policy shock of the whole runs: every traded good's import tax
// power of reg01 cut by `percent` (negative), "shock
// x102_dpriceimp(TRD,"reg01") = uniform <percent> ;".
std::string policyShock(double percent);

// The policy shock on `variant` under the manifest's closure, by `method`
// in `steps`.
SimInput policyRun(const std::string& variant, double percent, Method method, const std::vector<int>& steps);

// Global investment of a base: the regions' saving (coefficient SAVE,
// header H008), which the accounts make equal to it.  The slack of the
// market the model leaves out (Walras' law) is measured against it.
double globalInvestment(const std::string& basedata);

// synthdb's check of a base also holds every parameter to the range it
// draws parameters from ([0.25, 4]); a parameter the model updates (DPARSUM
// and c00170 here) may leave it.  The check's failures other than those.
std::vector<std::string> failuresBesideUpdatedParameters(const std::string& checkOutput);

// What a run of the example's statements (Euler 2-4-6 extrapolated, one
// subtotal) must show once it ended, on any base: the log's steps to the
// end, the inputs as they were, no work file left, and the slack of the
// market the model leaves out (Walras' law) zero within 1e-5 of global
// investment in the result and in the subtotal.
void expectTheExampleRunEnded(const SimRun& run);

}  // namespace tessaly::testing
