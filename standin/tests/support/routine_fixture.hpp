// A run in which a model's statement routines are called on their own, as
// a statement driver calls them: the statement kit they need installed,
// an Auxiliary Statement file of one-word records on the statement unit,
// and the terminal's reports since a line.
//
//     class KorvaneRoutines : public standin::testing::RoutineRunFixture { ... };
//     installShapeModel(...); installStatementKit(kSubsets, kSlots);
//     openStatements("korvane", 400);
//     const ErrMsg err = run(korvane::s00012);
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "services/core/errmsg.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"

namespace standin::testing {

class RoutineRunFixture : public services::testing::RunFixture {
protected:
    using Routine = void (*)(int, char, services::ErrMsg&);

    // After the shape model is installed: no preset, the arithmetic-error
    // report the main program's, arguments named by their first position
    // ("e3"), and the subset tables for `subsets` subsets of `slots`
    // mapping slots each.
    void installStatementKit(int subsets, int slots);
    // Subset s, of small set `small`, maps position p to positions[p - 1]
    // (its slots start at (s - 1) * slots + 1).
    static void mapSubset(int s, int small, std::initializer_list<std::int32_t> positions, int slots);
    // Attaches a fresh Auxiliary Statement file of `records` one-record
    // statements ("<stem><n>.axs" in the test's directory) as the run's
    // statement unit.
    void openStatements(const std::string& stem, int records);
    // Calls the routine on the statement unit.
    services::ErrMsg run(Routine f, char doSkip = 'y');

    // A terminal line since line `from` holds `piece`.
    bool saidSince(std::size_t from, const std::string& piece) const;
    // The zero-divide reports since line `from` are the evaluator's counts.
    void expectDivisionReports(std::size_t from, const RefOutcome& want) const;

    int unit_ = 0;

private:
    int files_ = 0;
};

}  // namespace standin::testing
