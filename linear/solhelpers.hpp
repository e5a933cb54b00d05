// Small services between the solver's vectors and the model's tables:
// full solution vectors over all columns (for backsolving and subtotals),
// the solution handed to variable storage, coefficient and levels copies
// for the complementarity checks, and where the condensed system's
// variables and equations begin.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace linear {

// A vector over all components of the condensed variables from the
// endogenous values and the shocks; shocked components (exogenous too) take
// their shocks.
struct FulslnArgs {
    std::int32_t numcvc = 0;                 // condensed variables
    std::span<const std::int32_t> cvcncp;    // components of each
    std::span<const std::int32_t> endcmp;    // endogenous components of each
    std::span<const std::int32_t> excmp;     // exogenous components of each
    std::span<const std::int32_t> shcomp;    // shocked components of each
    std::span<const std::int32_t> endlst;    // ENDLST
    std::span<const std::int32_t> exlst;     // EXLST
    std::span<const std::int32_t> shlst;     // SHLST
    std::span<const float> shock;            // SHOCK, in shock order
    std::span<const float> endsol;           // endogenous values in column order
    std::span<float> fulsol;                 // out: every component
};
void fulsln(const FulslnArgs& a);

// The vector of one subtotal over all columns: endogenous columns take the
// next solution value, shocked columns their shock when the shock belongs
// to subtotal column k of the status table.
struct PqfssbArgs {
    std::int32_t tshock = 0;                 // the expected number of shocks
    std::span<const float> shock;
    std::int32_t tndlst = 0;                 // the expected number of endogenous components
    std::span<const float> endsol;
    std::int32_t mmncol = 0;                 // the declared row length of the status table
    std::int32_t totcol = 0;                 // the number of columns
    std::span<float> out;
    std::int32_t k = 1;                      // the table column of the subtotal (1: all shocks)
    std::span<const char> shenv;             // SHENV(MMNCOL, *)
};
void pqfssb(const PqfssbArgs& a, services::ErrMsg& err);

// The packed results into the variables' storage: action "c" takes the
// variables of status "c", action "b" those of status "b" or "c".
void pqspdv(std::string_view action, std::int32_t numvc, std::span<const char> vcstat, std::span<const float> source,
            services::ErrMsg& err);

// A coefficient's values (pqctri) or its updated values (pqutv) into a
// vector, through the model access layer.
void pqctri(std::int32_t csno, std::span<float> reals, std::int32_t realStart, std::span<std::int32_t> ints,
            std::int32_t intStart, services::ErrMsg& err);
void pqutv(std::int32_t csno, std::span<float> reals, std::int32_t realStart, services::ErrMsg& err);

// The levels values of the variable whose levels coefficient is `vcsn` from
// the packed levels vector into dest after position `at`.
struct PqcplvArgs {
    std::int32_t vcsn = 0;                   // the levels coefficient
    int select = 0;                          // copy only the listed components
    std::int32_t count = 0;
    std::span<const float> source;           // levels of the variables of status c or b with one
    std::int32_t drcmx = 0;                  // DRCMX: room of dest
    std::span<float> dest;
    std::int32_t at = 0;
    std::span<const std::int32_t> csdif;     // CSDIF
    std::int32_t numvc = 0;
    std::span<const char> vcstat;
    std::span<const std::int32_t> ncp;       // components per variable
    std::span<const std::int32_t> vclev;     // VCLEV: levels coefficient of each, 0 for none
    std::span<const std::int32_t> list;      // the selected components
};
void pqcplv(const PqcplvArgs& a, services::ErrMsg& err);

}  // namespace linear
