// The option table as a test: the rows of the library's table of debug
// switches, each written by a user as "debug options = n ;" in a toy's
// shipped example and run as a process, against the same method's run
// without it.  What a row must show follows from what its switch does:
//   report, pause  the same results, bit for bit (a report may add headers to the
//                  Solution file; a pause gets the lines it waits for; a switch that
//                  writes the files in another form is judged by its end alone);
//   solve          the results within the accuracy of the method;
//   stop           the earlier run's results kept under their names, the stop said;
//   fault          its own refusal (nothing under the user's names) or a run that
//                  ends well, never an internal error;
// and every row leaves in the folder no file the run without it does not
// leave (a failed run's under failed names only), unless its switch keeps
// files on purpose.
#pragma once

#include <map>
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

// Says on the terminal that a row is left out for now, and why.
void announcePending(const services::DebugSwitch& s, const std::string& why);

// The rows of the library's table that pass `keep`, with those of
// `pending` (number: why) left out and listed on the terminal.
template <typename Keep>
std::vector<services::DebugSwitch> tableRows(Keep keep, const std::map<int, std::string>& pending = {});

struct TableWalk {
    ToyProgram toy;
    std::string folder;                      // the walk's own, made fresh
    TableMethod method;
    std::vector<std::string> more;           // lines added to every run, the one without the option included
    double tolerance = 0.0;                  // of the solve rows, relative to the larger of the value and 1
};

// The run without the option, then each row's run, each checked as its
// effect says (GoogleTest failures naming the option and the method).
void walkRows(const TableWalk& walk, const std::vector<services::DebugSwitch>& rows);

template <typename Keep>
std::vector<services::DebugSwitch> tableRows(Keep keep, const std::map<int, std::string>& pending)
{
    std::vector<services::DebugSwitch> rows;
    for (const services::DebugSwitch& s : services::kDebugSwitches) {
        if (!keep(s)) continue;
        if (const auto p = pending.find(s.number); p != pending.end()) {
            announcePending(s, p->second);
            continue;
        }
        rows.push_back(s);
    }
    return rows;
}

}  // namespace toysim::testing
