// The head of the Auxiliary Statement file: the layout version, the counts
// from which the model and run tables are sized, the limits of the
// statement-evaluation stacks, the seventeen program switches, the model
// compiler's Information file and the creation text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace auxfiles {

using services::ErrMsg;

// The layout version of the Auxiliary Statement file this release reads.
inline constexpr std::int32_t kAuxStatementVersion = 62;

struct AuxStatementHead {
    // BENF group.
    std::int32_t numcvc = 0;         // condensed variables
    std::int32_t cvcstnSize = 0;     // argument-set entries of the condensed variables
    std::int32_t numbvc = 0;         // variables with results
    std::int32_t bvcstnSize = 0;     // argument-set entries of the variables with results
    std::int32_t numig = 0;          // statements
    std::int32_t csrigCount = 0;     // coefficient numbers of all statements
    std::int32_t csmvcSize = 0;      // entries of the per-variable coefficient lists
    std::int32_t numin = 0;          // index names
    std::int32_t numfm = 0;          // formulas
    std::int32_t topeqoccinfo = 0;   // used length of the equation occurrences
    std::int32_t topvcoccinfo = 0;   // used length of the variable occurrences
    // BPNF group.
    // Program switches 1 to 17 (switchOn(k)), values of the model compiler:
    //    1 the model's displays are done     2 the model has variables and equations
    //    3 the model updates data            4 the program can write an Equations file
    //    5 it simulates with condensed and backsolved variables (PGDSIM)
    //    6 it has complementarity tables to read without variables (and
    //      takes part in the consistency check of the head)
    //    7, 9, 13 low-memory options of the compiler (7 is refused, none
    //      of them allows automatic accuracy; 9 is NDEWK of the solve, 13
    //      asks for the per-step versions 3 and 4 of the data files)
    //    8 the model's writes and transfers are done
    //   10 an updated version of the terminal data is written
    //   11 the model reads data from the terminal
    //   12 the model has formula(initial) data to save
    //   14 the update keeps the coefficient values it needs on the Data
    //      Work file
    //   15 kept with the head; no step of this release reads it
    //   16 the model's assertions are checked
    //   17 the Command file may hold extra statements
    std::array<bool, 17> switches{};
    std::int32_t numcs = 0, numvc = 0, numeq = 0, numfl = 0, numst = 0, numss = 0;
    std::int32_t numrd = 0, numwr = 0, count9 = 0;   // count 9: display statements
    std::int32_t nvcstn = 0, neqstn = 0, ncsstn = 0;
    std::int32_t count13 = 0;                         // assertions
    std::int32_t numtr = 0, numcp = 0;
    std::array<std::int32_t, 5> counts{};             // what a run without simulation can do
    std::string infoFile = services::blanks(512);     // the model compiler's Information file
    std::string creation = services::blanks(40);      // "at <time> on <date>"
    // The model's own values, kept apart from the working counts to which
    // the extra statements of the Command file add.
    std::int32_t modelNumig = 0, modelNumwr = 0, modelNumtr = 0, modelNumfl = 0, modelCount9 = 0;
    std::int32_t modelCount13 = 0, modelCount13b = 0;
    bool modelSwitch1 = false, modelSwitch8 = false, modelSwitch16 = false;

    [[nodiscard]] bool switchOn(int k) const { return switches[static_cast<std::size_t>(k - 1)]; }
};

// Reads the head from the Statement file on unit: a version other than
// required (or none) is refused with "E-Incompatible Auxiliary files"; a
// negative count is an internal error, found before anything is sized from
// it.  The stack limits go to module hsinc1.  approxFirstRun (the
// approximate first run of a model with complementarities) is cleared when
// the model has none.
void pqraxs(int unit, std::int32_t required, AuxStatementHead& head, bool& approxFirstRun, ErrMsg& err);

// The counts of the Statement file's head become the run tables' counts
// (the extra statements add to them later).
void storeHeadCounts(const AuxStatementHead& h);

}  // namespace auxfiles
