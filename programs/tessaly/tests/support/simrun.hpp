// tessaly's whole simulations as users run them, on the shared whole-run
// support: the names below are standin's, with tessaly as the program.
#pragma once

#include "standin/tests/support/simrun.hpp"

namespace tessaly::testing {

using standin::testing::CheckResult;
using standin::testing::checkBase;
using standin::testing::CommandKeys;
using standin::testing::commandLines;
using standin::testing::distance;
using standin::testing::Method;
using standin::testing::oneSubtotalSolutionHeaders;
using standin::testing::readSolution;
using standin::testing::runShippedExample;
using standin::testing::runSimulation;
using standin::testing::SimProgram;
using standin::testing::SimRun;
using standin::testing::solutionHeadersFound;
using standin::testing::Simulation;
using standin::testing::SolutionResults;
using standin::testing::VariableResults;

// tessaly's executable and manifest.
const SimProgram& tessalyProgram();

// A simulation of tessaly (the shared input with tessaly as its program).
struct SimInput : standin::testing::SimInput {
    SimInput() { program = tessalyProgram(); }
};

// The statements of tessaly's manifest `command` keys.
CommandKeys manifestCommandKeys();

}  // namespace tessaly::testing
