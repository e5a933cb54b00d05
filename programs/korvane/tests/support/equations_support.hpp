// What the tests of korvane's equation drivers share: the manifest's and
// the record map's tables read, the simulating pair written and positioned
// at its equations, the lockstep over the drivers' records, the tables a
// statement pass leaves taken over into a hand-made run, the homogeneity
// sums of the equations' rows, and the equation phase run after the
// statement passes.
//
//     std::string output;
//     ASSERT_TRUE(writeSimulatingPair(manifest, tempPath("pair"), tempDir(), output)) << output;
//     const auto want = mappedRecords(tempPath("pair/korvane.axs.map"), {"M00019", "M00020"});
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/core/errmsg.hpp"
#include "standin/tests/support/refeval.hpp"

namespace korvane::testing {

// ---- Tables ----

// The fields of a tab-separated line, an empty last one included.
std::vector<std::string> tabFields(const std::string& line);

// Column `value` of table `file` of korvane's manifest (a header line
// naming the columns), by the number in
// column `key`; rows with an empty key are left out.
std::map<std::int32_t, std::string> simulationColumn(const std::string& file, const char* key, const char* value);

// korvane's manifest tables copied into the folder `dir` (made if
// missing) for the evaluator and axwrite to read; `dir`.
std::string gatherSimulationTables(const std::string& dir);

// The manifest's submatrix table ("beqs.tsv") into `rows`, each row's fields by the model's submatrix number
// (the table's number plus 363); false when there is none.
[[nodiscard]] bool submatrixTable(std::map<std::int32_t, std::vector<std::string>>& rows);

// korvane's equation drivers m00013 to m00020, in call order.
const std::vector<const driver::EquationDriver*>& driversThroughM00020();
// Every equation driver, m00013 to m00026, in call order.
const std::vector<const driver::EquationDriver*>& builtEquationDrivers();

// The record offsets the record map `map` gives the submatrices of
// `drivers` in the equations group ("BEQS"), in file order.
std::vector<std::int64_t> mappedRecords(const std::string& map, const std::set<std::string>& drivers);

// Where the Statement file stands after a driver's records (genlockstep).
using driver::testing::offsetAfter;

// ---- The simulating pair and the lockstep over its records ----

// korvane's pair written by axwrite from the tables in `manifest` into the
// folder `out` (made if missing), run in `directory`; false with axwrite's
// output in `output` when it fails.
[[nodiscard]] bool writeSimulatingPair(const std::string& manifest, const std::string& out,
                                       const std::string& directory, std::string& output);

// The pair's Statement file, attached on `unit`, as the statement unit,
// positioned at the equations group "BEQS".
void positionAtEquations(int unit, services::ErrMsg& err);

// The records `drivers` read on `unit`, in order, the record probe on from
// the first of them to the end of the last, the nonzeros cleared before.  A
// driver's error ends the run there and is left in `err`.
void probeDriverRecords(int unit, const std::vector<const driver::EquationDriver*>& drivers,
                        driver::EquationArguments& args, std::vector<std::int64_t>& read,
                        services::ErrMsg& err);

// The lockstep of later drivers on the pair's Statement file attached on
// `unit`: positioned at "BEQS", the drivers `before` run with `args` (so
// that they read past their records), then `probed` with the equations
// switch `equations`, their records into `read` as probeDriverRecords
// gives them.  The first error ends it and is left in `err`.
void probeAfter(int unit, const std::vector<const driver::EquationDriver*>& before, driver::EquationArguments& args,
                std::int32_t equations, const std::vector<const driver::EquationDriver*>& probed,
                std::vector<std::int64_t>& read, services::ErrMsg& err);

// The byte position of the file attached to `unit` (-1 when none is).
std::int64_t filePosition(int unit);

// A statement file at `path` of `groups` statements of one record group
// each, the statements a run reads past one group at a time.
[[nodiscard]] bool writeOneGroupStatements(const std::string& path, int groups);

// ---- A hand-made run of the drivers ----

// The model's shapes at the set sizes `sizes` (set 1 first), the division
// report the main program's, and the subset tables for `subsets` subsets
// of `slots` mapping slots each.
void installHandRun(const std::vector<std::int32_t>& sizes, std::int32_t subsets, std::int32_t slots,
                    services::ErrMsg& err);

// Every variable's NCP and every equation's NEQ over the present set
// sizes, from the argument sets of the manifest's simulation tables
// (variables.tsv, equations.tsv), every base 0 and SMND "y"; the row store
// (ENT, ICN, ADR, LRW, MCO) and the column tables (SHENV "n", LHSMAP the
// identity) as large as the largest NCP.  Only the variables and equations
// the tables have room for are sized (a hand-made run allocates those of
// the drivers it runs); false when a table does not read or a store cannot
// be had.
[[nodiscard]] bool layoutFromManifest();

// The division report names an element by its position ("e2").
void nameElementsByPosition();

// Subset `subset` maps position p of its small set to positions[p - 1],
// in its own `slots` slots of the mapping store.
void mapSubset(std::int32_t subset, std::int32_t slots, std::initializer_list<std::int32_t> positions);

// Every coefficient allocated afresh over the present set sizes (zero).
void allocateEveryCoefficient();

// The test name of a base variant ("micro-seed1" as "micro_seed1").
std::string baseName(const ::testing::TestParamInfo<const char*>& info);

// The evaluator's model of the present tables: the sizes of sets 1 to
// `sets` and every coefficient's values; the subsets' mappings (`maps`,
// 1 to `subsets`) are left empty for the caller, who knows which it uses.
standin::testing::RefModel modelOfTables(std::int32_t sets, std::int32_t subsets);

// What korvane's formula texts leave to the model, for the reference
// evaluator of the formulas: the division kind of each dividing formula
// (the three under a condition that keeps a zero divisor away take the
// plain quotient) and the sums' indices that a failure names beside the
// quantifiers.
standin::testing::RefRules formulaRules();

// ---- The tables a statement pass leaves ----

// Every coefficient of korvane by number, for a pass to copy.
std::vector<std::int32_t> everyCoefficient();

// Sets 1 to `sets` the sizes `pass` left: each set's element count, then
// the extents of the arrays allocated then.
void takePassSizes(const driver::testing::ProbedPass& pass, std::int32_t sets);

// What a test does with the mapping of a subset of the pass: leave it out,
// place it alone, or place it and size the subset's small set after it.
struct PassSubset {
    bool place = false;
    std::int32_t smallSet = 0;   // 0: the set sizes stay
};

// The mappings of subsets 1 to `subsets` that `pass` left, placed after
// the first `kept` slots of the mapping store (made larger to hold them),
// as `use` says for each subset.
void takePassMappings(const driver::testing::ProbedPass& pass, std::int32_t subsets, std::int32_t kept,
                      const std::function<PassSubset(std::int32_t subset)>& use, services::ErrMsg& err);

// The values `pass` left in every coefficient it had allocated, into the
// storage allocated at the same sizes.
void takePassValues(const driver::testing::ProbedPass& pass);

// ---- Homogeneity ----

// Each row of an equation summed with every price and value up 1 (x_P) and
// with every quantity and value up 1 (x_Q), with the largest entry seen.
class HomogeneitySums {
public:
    // An entry of a variable of class `cls` ("V", "P", "Q" or another).
    void add(std::int32_t equation, std::int32_t row, const std::string& cls, float value);
    // Every row of each equation `held` accepts sums to zero within 1e-5 of
    // its largest entry (or of 1) in both; the count of equations held.  A
    // row of one entry has nothing to balance: it holds its variable's change
    // at zero, as the rows of a flow the base lacks do (a demand share or
    // trade dummy of 0 leaves the quantity alone), and is passed over.
    int expectZeroSums(const std::function<bool(std::int32_t equation)>& held) const;

private:
    // equation, row: P, Q, largest entry, entries
    std::map<std::int32_t, std::map<std::int32_t, std::array<double, 4>>> sums_;
};

// ---- The equation phase after the statement passes ----

class EquationPhaseTest : public StatementPasses {
protected:
    // Skipped while korvane's Statement file has no equations.
    void SetUp() override;
    // The statement passes on `variant`, then the equation phase; the run's
    // exit code.
    int runPhase(const std::string& variant, driver::testing::EquationPhase& phase);
    // The entries of the submatrices `subms` (the model's numbers), in the
    // order handed over.
    static std::vector<driver::testing::RowEntry> of(const driver::testing::EquationPhase& phase,
                                                     std::initializer_list<std::int32_t> subms);
    static std::vector<driver::testing::RowEntry> of(const driver::testing::EquationPhase& phase, std::int32_t subm)
    {
        return of(phase, {subm});
    }
};

}  // namespace korvane::testing
