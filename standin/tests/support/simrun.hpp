// A simulating program's whole simulations as users run them: a synthdb
// base written in a fresh folder, a Command file made of synthdb's file
// statements, a closure, shocks and the run's options, and the program's
// executable started there as a process.  What the run left is then read back: the exit code,
// terminal and log, the results of each variable from the Solution file, the
// updated coefficients from the updated data file, the files the run made
// and whether every input is still as synthdb wrote it, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harray/tests/support/ha_contents.hpp"

namespace standin::testing {

// The program a simulation runs: its name (the Command file, log and
// Solution file are named after it), its manifest (synthdb writes the base
// from it) and its executable.
struct SimProgram {
    std::string name;
    std::string manifest;
    std::string executable;
};

enum class Method { johansen, euler, gragg };

// The run's options, each a statement of the Command file when given.
struct Simulation {
    Method method = Method::johansen;
    std::vector<int> steps;               // "steps = 2 4 6 ;": three counts extrapolate
    int subintervals = 0;                 // "subintervals = n ;" when above 0
    std::vector<std::string> subtotals;   // whole statements "subtotal ... = ... ;"
    std::vector<int> debugOptions;        // "debug options = ... ;"
    // Further statements, one a line; one with the same words before its
    // "=" as a statement of the Command file's own replaces it.
    std::vector<std::string> lines;
    std::vector<std::string> words;       // option words after "-cmf <name>.cmf" ("-deb=14")
    bool levels = false;                  // "levels results = yes ;"
};

// A simulation on a synthdb base.
struct SimInput {
    SimProgram program;
    std::string variant = "micro";
    std::vector<std::string> synthdbArgs;   // further sizes ("--reg", "10")
    std::string base;                       // a data file run on in place of synthdb's basedata.har
    std::string closure;                    // "exogenous ... ; rest endogenous ;"
    std::string shocks;                     // "shock ... ;" statements
    std::string description = "a simulation of the tests";   // its verbal description
    Simulation sim;
};

// The statements that the manifest's `command` keys add to synthdb's
// Command file, sorted by their first words: the closure ("exogenous",
// "endogenous", "rest", "swap"), the shocks ("shock", "final_level"), the
// subtotals, the run's options (the example's: its Solution and updated
// files, "method", "steps", "subintervals"), which the tests set for
// themselves, and the others (its verbal description).
struct CommandKeys {
    std::string closure, shocks;
    std::vector<std::string> subtotals, options, others;
};
CommandKeys manifestCommandKeys(const SimProgram& program);

// The Command file's statements for a simulation (synthdb's file and log
// statements first, then the Solution file "<name>", the updated data
// file "basedata-upd.har", the terminal data, the options, the closure and
// the shocks).
std::vector<std::string> commandLines(const SimInput& in);

// A variable's results in the Solution file: the component numbers (from 1)
// of its cumulatively-retained components and their values, percentage
// changes or changes by its type.
struct VariableResults {
    std::string name;
    char type = ' ';     // 'p' percentage change, 'c' change
    char status = ' ';   // 'c' condensed, 'b' backsolved, 's' substituted, 'o' omitted
    std::vector<std::int32_t> components;
    std::vector<float> values;
};

// The results of a Solution file, per result variable, read with the
// Header Array readers: "CUMS" (or subtotal k's column, "00kS") cut by the
// retained lists "CMND" and the start positions "PCUM" over the result
// variables "VARS" (their component counts "VNCP").
struct SolutionResults {
    bool readable = false;
    std::string why;                          // what could not be read
    std::vector<VariableResults> variables;   // in the file's order (VARS)
    std::vector<float> all;                   // the column as stored
    // The variable of that name (lower-case as the model names it); a test
    // failure and an empty one when there is none.
    const VariableResults& operator[](const std::string& name) const;
    bool has(const std::string& name) const;
};
SolutionResults readSolution(const std::string& path, int subtotal = 0);

// The real arrays of two Header Array files that differ by more than a
// tolerance: the Header Array test support's.
using harray::testing::differingArrays;

// Whether the results of a run are those of two runs one after the other
// (the second on the first's updated data) compounded: a percentage change
// (1 + a/100)(1 + b/100) - 1 in per cent, a change a + b, each to
// `tolerance` relative to the larger of the value and 1; the variables
// named in `leftOut` are not compared.  The first few failures, and the
// components compared.
struct Compounding {
    std::vector<std::string> failures;
    int checked = 0;
};
Compounding compounding(const SolutionResults& whole, const SolutionResults& first, const SolutionResults& second,
                        const std::set<std::string>& leftOut, double tolerance);

// The largest absolute difference of two Solution files' results (which
// must have the same layout; infinity when they do not), and where it is
// when `where` is given.
double distance(const SolutionResults& a, const SolutionResults& b, std::string* where = nullptr);

// The cumulative column of an extrapolation accuracy (XAC) file, as a run
// with "extrapolation accuracy file = yes ;" writes it: per variable (lower
// case, in the file's order) its components' extrapolated results with
// the agreement code's tag and the figures the code states (-1 for the
// codes of results near zero, which state none).
struct XacComponent {
    std::string name;     // "qo(trd01,reg01)"
    float extrapolated = 0.0f;
    std::string code;     // "CX", "XMA", "C0" ...
    int figures = -1;
};
struct XacReport {
    bool readable = false;
    std::string why;
    std::vector<std::pair<std::string, std::vector<XacComponent>>> variables;
};
XacReport readXacCumulative(const std::string& path);

struct SimRun {
    SimProgram program;
    std::string directory;
    int exitCode = -1;
    std::string output;               // the terminal's
    std::string log;                  // <name>.log
    std::vector<std::string> cmf;     // the Command file's lines
    std::map<std::string, std::string> inputs;   // name -> bytes, as written before the run
    std::vector<std::string> synthdbArgs;        // the base's sizes

    std::string path(const std::string& name) const { return directory + "/" + name; }
    std::string solutionFile() const { return path(program.name + ".sl4"); }
    std::string updatedData() const { return path("basedata-upd.har"); }
    std::string xacFile() const { return path(program.name + ".xac"); }
    SolutionResults results(int subtotal = 0) const { return readSolution(solutionFile(), subtotal); }
    // An updated coefficient as the updated data file holds it at `header`.
    harray::testing::LabelledRealArray updated(const std::string& header) const;
    // The inputs whose bytes the run changed or removed.
    std::vector<std::string> changedInputs() const;
    // The files in the folder that were not there before the run.
    std::set<std::string> madeFiles() const;
    // The made files that are work files or temporaries (the kinds a run
    // writes for itself: "*.?wk", "*.tmp", "*.ud<n>", "*.e2k", "*.s1k" ...):
    // a run that ended, well or badly, leaves none of them but the
    // condensation work file ".cdk" of a failure, which is kept for
    // inspection.
    std::set<std::string> workFilesLeft() const;
    // "" when the log holds lines with the pieces in this order; else the
    // first one missing.
    std::string missingInLog(const std::vector<std::string>& pieces) const;
};

// The slack of the market a model leaves out (Walras' law), the single
// component of `variable`, within `tolerance` of zero in the run's result
// and in its first subtotal.
void expectSlackZero(const SimRun& run, const std::string& variable, double tolerance);

// Writes the base of `in` with synthdb into `directory` (made fresh), the
// Command file <name>.cmf, and runs the program there.
SimRun runSimulation(const std::string& directory, const SimInput& in);
// The same with the program run by `here` (in the test's own process):
// given the run (its folder) and the command line's words after the
// program's name, it returns the exit code and the terminal's text.
using RunHere = std::function<int(const SimRun& run, const std::vector<std::string>& args, std::string& output)>;
SimRun runSimulation(const std::string& directory, const SimInput& in, const RunHere& here);

// How the runs of `program` scale when every flow of the base is doubled:
// `shocks` under the manifest's closure by Johansen's method, on micro and
// on synthdb's "doubled" (the parameters as they were).  A percentage
// change, of a price, a quantity or a value, keeps its result; an ordinary
// change of a value doubles with the values it is a change of.  So a
// variable whose results double must be typed a change ('c'), and one that
// neither keeps nor doubles its results (each nonzero component to 1e-3
// relative) shows a flow the base fills as a parameter or an equation not
// homogeneous in the flows; an ordinary change of a ratio or a tax power
// keeps its results and may be typed either way.  The updated data must
// scale as the bases do: per header one factor for every nonzero base
// element (else the header is listed), each updated element to 1e-4 of the
// larger of its value and a thousandth of the header's largest, so every
// updated flow doubles and every updated share, ratio and parameter keeps.
// Each finding names the variable or header and its first element off.
struct FlowScaling {
    std::string failedRun;                 // the output of a run that did not end well
    std::vector<std::string> findings;     // of the results
    std::vector<std::string> updates;      // of the updated data
    int doubled = 0, kept = 0;             // the variables with nonzero results that double, that keep
};
// `variant` is the base doubled ("micro" by "doubled", another by
// "<variant>-doubled").
FlowScaling scalingWithTheFlows(const SimProgram& program, const std::string& shocks,
                                const std::string& variant = "micro");

// A master with servants and the serial run that follows the servants'
// path, from one input: the serial run with "-likeserv2" after the input's
// words, the master with "servants = 2 ;" after its lines.
struct ServantRuns {
    SimRun serial;
    SimRun master;
};
ServantRuns runWithServants(const std::string& serialDirectory, const std::string& masterDirectory,
                            const SimInput& in);
// The same with the master run by `here`; the serial run is a process.
ServantRuns runWithServants(const std::string& serialDirectory, const std::string& masterDirectory,
                            const SimInput& in, const RunHere& here);
// A run from an earlier run's files, as a user makes it: the first run of
// `in` writes its Equations file "eqs.eq4" (and, with `luFile`, its LU
// file "lu1.lu4"); the second, in a folder of its own, starts from copies
// of them and of the first run's SLC file (as "old.slc") with "use
// equations file eqs ;", "use slc file old ;" (and "use LU file lu1 ;",
// whose file brings the closure: the second run then states none).
// Neither run has levels results, which a run from such files cannot have.
struct EarlierFileRuns {
    SimRun first;
    SimRun second;
};
EarlierFileRuns runFromEarlierFiles(const std::string& firstDirectory, const std::string& secondDirectory,
                                    const SimInput& in, bool luFile);
// What such a pair must show: both runs ended well, the second took its
// equations from the Equations file (and, with `luFile`, its first LU
// decomposition from the LU file) and built none of its own in its first
// pass, and its results and updated data are the first run's to
// `tolerance` (relative to the larger of the value and 1).
void expectTheEarlierRunsResults(const EarlierFileRuns& runs, bool luFile, double tolerance);
// The same checks over the methods a user reuses files with (Johansen
// and Gragg 2-4-6 with the LU file, Gragg 2-4-6 without it), each pair in
// a folder of its own under `directory`, on `in` (closure and shocks).
void expectRunsFromEarlierFilesGiveTheirResults(const SimInput& in, const std::string& directory);
// What a run left that it must not: inputs changed, work files, servant
// folders ("<name>-ms<k>"); "" when nothing.
std::string runLeftovers(const SimRun& run);

// A shipped example run as users run it: the files of the folder
// `example` copied into `directory` (made fresh) and the program started
// there on its own Command file <name>.cmf.
SimRun runShippedExample(const SimProgram& program, const std::string& example, const std::string& directory);

// The headers of a Solution file of a run with one subtotal whose order
// the shipped examples' tests check: the variables and the closure before
// the shocks, the subtotal's column and then the cumulative solution.
const std::vector<std::string>& oneSubtotalSolutionHeaders();
// Those of them the run's Solution file holds, in the file's order.
std::vector<std::string> solutionHeadersFound(const SimRun& run);

// A run of `program` on `variant` with its manifest's closure and the
// manifest's other statements (its verbal description), these shocks, by
// `method` (in 2, 4 and 6 steps, extrapolated, unless Johansen), in a
// folder of the test's temporary directory named after `what`, the
// program, the base (with synthdb's further sizes, "--reg" "10") and the
// method.
SimRun runOnManifestClosure(const SimProgram& program, const std::string& what, const std::string& variant,
                            Method method, const std::string& shocks,
                            const std::vector<std::string>& synthdbArgs = {});

// synthdb's check of a base on the run's updated data (with the sets file
// the run read), every identity to `tolerance` relative: its exit code and
// output.
struct CheckResult {
    int exitCode = -1;
    std::string output;
};
CheckResult checkBase(const SimRun& run, const std::string& variant = "micro", double tolerance = 1e-4);

}  // namespace standin::testing
