// The shock table over every exogenous variable of a simulating model's
// closure, and the values the model both defines by a levels formula and
// carries through a run, checked after each row against that formula
// recomputed on the updated data.
//
// A row is two runs as users make them: the shock on a synthdb base (its
// SLC file holds every coefficient's value on the base, its UDC file the
// post-simulation values, the carried ones as the run's updates left
// them), then a run with no shock on the first run's updated data, whose
// SLC file holds every formula carried out afresh on those data.  Which
// values are carried comes from the manifest: a coefficient written by a
// formula (role "result") that an UPDATE statement updates.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "standin/tests/support/simrun.hpp"

namespace standin::testing {

// The closure statements of a Command file ("exogenous", "endogenous",
// "rest", "swap"), as written, and every variable or part its "exogenous"
// statements name, once each in order, as written ("qo(FAC,REG)").
struct CommandClosure {
    std::string statements;
    std::vector<std::string> exogenous;
};
CommandClosure readCommandClosure(const std::string& cmfPath);

// The variable a closure entry names ("qo(FAC,REG)" gives "qo").
std::string entryVariable(const std::string& entry);

// A value the model defines by a levels formula and carries through a
// run: a coefficient a formula writes and an UPDATE statement updates.
struct CarriedValue {
    std::int32_t csno = 0;
    std::string name;
    std::string formula;                   // as the program computes it
    char kind = 'p';                       // the update: 'p' product, 'c' change
    std::vector<std::int32_t> variables;   // those the update reads
    std::vector<std::int32_t> args;        // its argument sets
};
std::vector<CarriedValue> carriedValues(const std::string& manifestDir);

// The values of a coefficient-value file (SLC, UDC) by coefficient number
// ("0112"), the real arrays of the coefficients asked for.
std::map<std::int32_t, std::vector<float>> coefficientValues(const std::string& path,
                                                             const std::vector<std::int32_t>& csnos);

// One row's runs and the three values of every carried coefficient.
struct CarriedRow {
    SimRun run;     // the shock on the base
    SimRun again;   // no shock, on run's updated data
    std::map<std::int32_t, std::vector<float>> base, carried, recomputed;
    std::string failure;   // a run that did not end well, a file that did not read
};

// The row `shocks` on `variant` (synthdb's further sizes `synthdbArgs`)
// under `closure`, by Gragg's method in `steps`, in a folder of the
// test's temporary directory named after `what`.
CarriedRow runCarriedRow(const SimProgram& program, const std::string& what, const std::string& variant,
                         const std::vector<std::string>& synthdbArgs, const std::string& closure,
                         const std::string& shocks, const std::vector<int>& steps,
                         const std::vector<CarriedValue>& values);

// The families of the carried values: a run of consecutive coefficients
// with the same argument sets and the same kind of update is one family
// (SHR_GCT1 to SHR_GCT12, six shares that sum to one), each of the others
// its own.  The family's name: its first coefficient's, "to" its last's.
struct CarriedFamily {
    std::string name;
    std::vector<std::size_t> members;   // places in the values
};
std::vector<CarriedFamily> carriedFamilies(const std::vector<CarriedValue>& values);

// How far one family is from its formula: the largest miss
// |carried - recomputed| over the family's largest value (base, carried
// or recomputed), and where it is.
struct FamilyMiss {
    std::string family;
    double worst = 0.0, scale = 0.0, relative = 0.0;
    std::string where;
};
std::vector<FamilyMiss> carriedMisses(const CarriedRow& row, const std::vector<CarriedValue>& values);

// The ordinary-change variables (change type "c") that no UPDATE statement
// reads: their levels are not carried by the run, so a test checks each
// against the flows that define it, or says why it cannot.
std::vector<std::string> ordinaryChangeVariables(const std::string& manifestDir);

// An ordinary change whose levels are `factor` times a sum and difference
// of coefficients with the variable's argument sets: its result against
// that expression on the updated data less the same on the base.
struct FlowRelation {
    std::string variable;
    double factor = 1.0;
    std::vector<std::string> plus, minus;   // coefficient names
};
// The miss over the largest term of the expression times the factor (base
// or updated): the float flows bound what their difference can show.
FamilyMiss relationMiss(const CarriedRow& row, const std::string& manifestDir, const FlowRelation& relation);

// ---- A model's table ----------------------------------------------------

// A row: a shock of one closure entry, uniform, or of one element.
struct FormulaTableRow {
    std::string name;      // the test's name
    std::string shocks;    // the shock statement
    std::string variable;  // the variable shocked
    std::string entry;     // what is shocked, as written: the closure entry or the element
};
inline void PrintTo(const FormulaTableRow& row, std::ostream* os) { *os << row.shocks; }

// A family that misses its formula by what the model states, with the
// reason: in every row (`entries` empty) or in the rows that shock the
// entries named, as written ("x081_supplypric" is the whole variable's
// row, not its elements').
struct KnownMiss {
    std::string family;
    std::vector<std::string> entries;
    std::string reason;
};

// Why a slack of a closure has no row.
inline constexpr const char* kSlackByDesign =
    "a slack of the example's closure, exogenous at 0: a shock of it breaks the account it closes by design";

struct FormulaTableModel {
    SimProgram program;
    std::string exampleCmf;   // the example's Command file
    // The slack of the market the model leaves out, within `walrasTolerance`.
    std::string walras;
    double walrasTolerance = 1e-5;
    std::map<std::string, std::string> slacks;                          // no row, for this reason
    std::map<std::string, std::pair<double, std::string>> smallerSizes;  // the size and its reason
    // Rows solved in more steps than 2-4-6 (the method's error of a large
    // move otherwise shows), with the reason.
    std::map<std::string, std::pair<std::vector<int>, std::string>> moreSteps;
    std::vector<std::string> elements;                                  // single-element rows
    std::vector<KnownMiss> known;
    std::vector<FlowRelation> relations;             // the ordinary changes checked against their flows
    std::map<std::string, std::string> unchecked;    // and those that cannot be, with the reason
    // A relation the model keeps where it cannot keep a formula: checked
    // in every row, GoogleTest failures of the calling test.
    std::function<void(const CarriedRow&, const std::vector<CarriedValue>&)> kept;
};

// A uniform shock of each entry of the example's exogenous statements but
// the slacks, then the single elements (size 5).
std::vector<FormulaTableRow> formulaTableRows(const FormulaTableModel& model);

// One row on the spread base (with synthdb's further sizes), Gragg 2-4-6:
// the runs end well, the slack is within its tolerance, every carried
// family within 1e-5 of its largest value of its formula on the updated
// data but the known ones, every flow relation within 1e-5 of its scale,
// and the kept relations hold.  The runs' folder goes when the row passed.
void expectFormulaTableRow(const FormulaTableModel& model, const FormulaTableRow& row,
                           const std::vector<std::string>& synthdbArgs = {});

// Every ordinary change the manifest has and no update reads is in the
// model's relations or its unchecked list, and each of those is one.
void expectEveryOrdinaryChangeAccounted(const FormulaTableModel& model);

}  // namespace standin::testing
