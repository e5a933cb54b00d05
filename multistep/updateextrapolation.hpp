// The extrapolated updated data files of a subinterval.
//
// When a subinterval is solved by two or three multi-step calculations,
// each leaves its own updated version of every updated data file (names 5
// to 7 of the file).  pqudex walks the "BUDX" group of the Auxiliary
// Statement file once per subinterval: for each updated data file it reads
// the per-calculation versions, extrapolates every updated value, grades
// the three solutions, range-tests the extrapolated values, and writes an
// intermediate version for the next subinterval (name 8 after an odd
// subinterval, 9 after an even one) or, at the last subinterval, the final
// updated file (name 2).  With one calculation it writes only the text
// forms and the formula-initial file (".ud0").
//
// The group comes from the model compiler, so every size and index taken
// from it (argument counts, set and file numbers, read numbers, fixed
// elements, long-name lengths, map counts) is checked as it is read and a
// bad one is an internal error naming the field; the work array of
// (R + 1) x N values is sized in 64 bits before it is allocated.  One such
// array is held at a time.
//
// Across calls the only state is in the run tables: the statuses AFS, the
// first headers FLUDH1, the record lengths FLRLS, and the long names and
// text orders of read statements changed for coefficients read "f".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "multistep/xacreport.hpp"
#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// What the main program passes for one call; the set, coefficient, file
// and read-statement tables are the run's (hsinc1, hsinc3, hsinc5).
struct UpdateExtrapolationCall {
    std::string_view caller = "pq";        // "pq" generated program, "hs" interpreting program
    int statementUnit = 0;                 // the Auxiliary Statement file
    std::array<int, 3> updateUnits{};      // read the versions of calculations 1 to 3
    int outputUnit = 0;
    std::int32_t calculations = 1;         // NMSTSL, 1 to 3
    std::array<std::int32_t, 3> steps{1, 1, 1};   // MSTSL
    std::string_view method = "euler";
    std::int32_t subinterval = 1;
    std::int32_t subintervals = 1;
    std::int32_t reqf = 0;                 // clipped to 0..MACHF
    bool echo = false;                     // echo1
    std::string_view creationText;         // 70 characters
    bool formulaInitialWanted = false;     // the updated formula-initial file
    std::string_view formulaInitialName;
    bool readsTerminal = false;            // the model reads data initially from the terminal
    bool keepsIntermediateExtra = false;   // the model keeps an intermediate extra-data file
    bool postSimulation = false;           // the post-simulation job follows this run
    char keepUpdated = 'n';                // "SUP": 'a' keep all, 'l' the last, 'n' none
    double subintervalLength = 1.0;        // passed on to the range test
    float minimumSubintervalLength = 0.0f;
    char minimumAction = ' ';
    // Walk the records with every check but carry nothing out: no file is
    // opened, no table changed (a checker of the Auxiliary files).  Only
    // sensible with one calculation at a single subinterval.
    bool recordsOnly = false;
};

// The walk of the group, one action record at a time.  begin() does the
// start of the call (bounds, the formula-initial file, the opening line);
// action() reads and carries out one action and sets done after "dn",
// which also makes the end-of-call checks.  The caller positions the file
// after the "BUDX" tag (pqudex does that).
class UpdateExtrapolation {
public:
    UpdateExtrapolation(const UpdateExtrapolationCall& call, std::int32_t& contsi);
    ~UpdateExtrapolation();
    UpdateExtrapolation(const UpdateExtrapolation&) = delete;
    UpdateExtrapolation& operator=(const UpdateExtrapolation&) = delete;

    void begin(std::int32_t lmmres, std::int32_t lmmfig, ErrMsg& err);
    void action(bool& done, ErrMsg& err);

    const CodeCounts& codes() const;
    const FigureCounts& figures() const;
    bool rtsiok() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

// The whole call: begin, position at "BUDX", every action to "dn".  codes
// and figures receive the overall counts (figures 0..MACHF); rtsiok goes
// false when a range test of extrapolated values fails under automatic
// accuracy.  contsi is the main program's continue switch, which the range
// tests may clear.
void pqudex(const UpdateExtrapolationCall& call, std::int32_t lmmres, std::int32_t lmmfig, CodeCounts& codes,
            FigureCounts& figures, std::int32_t& contsi, bool& rtsiok, ErrMsg& err);

}  // namespace multistep
