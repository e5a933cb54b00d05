// The option table as a test: the rows of the library's table of debug
// switches, each written by a user as "debug options = n ;" in a toy's
// shipped example and run as a process, against the same method's run
// without it.  What a row must show follows from what its switch does:
//   report, pause  the same results, bit for bit (a report may add headers to the
//                  Solution file; a pause gets the lines it waits for; a switch that
//                  writes the files in another form is judged by its end alone);
//   solve          the results within the accuracy of the method (on a large
//                  model's example within the bound its row states there);
//   stop           the earlier run's results kept under their names, the stop said;
//   fault          its own refusal (nothing under the user's names) or a run that
//                  ends well, never an internal error;
// and every row leaves in the folder no file the run without it does not
// leave (a failed run's under failed names only), unless its switch keeps
// files on purpose.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "services/debugswitches.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace toysim::testing {

struct TableMethod {
    std::string name;
    std::vector<std::string> lines;   // replacing the example's
    bool unequalPasses = false;       // midpoint and Gragg
};

// Johansen (one step), Euler (the example's), midpoint and Gragg.
const std::vector<TableMethod>& tableMethods();

// The solve code works in single precision: another pivot order, another
// scaling or another way to the same factors moves a result by a few units
// of the seventh figure, far inside what the methods promise.  On a large
// model some switches move the results further: their rows state the
// bound there.
inline constexpr double kTableSolveTolerance = 1e-5;

// What the table holds a solve row's results to: the row's bound on a
// large model's example when it states one, the toys' tolerance otherwise.
double solveTolerance(const services::DebugSwitch& row, bool largeModel);

// The rows the table runs on a large model's example (beside korvane's
// rows of a large model's path): the solve rows that state a bound there,
// and the rows that refuse a run or fail a step on purpose (debug option 46
// fails only a step analysed afresh, as a large model's second step is: a
// toy's reuses its pivots and ends well).
bool largeModelRow(const services::DebugSwitch& row);

// A part of the table, run as one test (a CTest of its own, so that the
// parts run side by side): the rows of the library's table that pass
// `keep`, by one method, with `more` in every run.
struct TableShard {
    std::string name;
    std::string method;   // a name of tableMethods()
    std::vector<std::string> more;
    bool (*keep)(const services::DebugSwitch&) = nullptr;
    bool largeModel = false;   // a large model's example (korvane, tessaly), not a toy's
};
// A shard's name stands for it in the test's name and its reports.
void PrintTo(const TableShard& shard, std::ostream* out);

// The run without the option, then each row's run, each checked as its
// effect says (GoogleTest failures naming the option and the method), in a
// fresh `folder`.  On a large model each solve row's largest differences
// are printed beside its bound, the figures its row's words state.
void walkShard(const ToyProgram& toy, const std::string& folder, const TableShard& shard);

}  // namespace toysim::testing
