// Accumulation of the solutions of a multi-step calculation, pass by pass,
// and of the extrapolated results of the subintervals.
//
// Every pass solves for the change of each condensed and backsolved
// variable component over one step, for the cumulative column (1) and
// each subtotal column.  pqcbsl adds the pass's change to the calculation's
// accumulated solution by the method's rule: plain sums for Euler's
// method, the leapfrog rule with a final averaging pass for midpoint and
// Gragg.  A percentage-change variable compounds: a change X on top of an
// accumulated T gives X + X T / 100 more.  Every column compounds on the
// cumulative column's value, and the main program passes column 1 last, so
// the subtotal columns use the previous pass's cumulative value and keep
// adding up to the cumulative solution.  pqcbs2 does the same for the
// extrapolated result of a subinterval on top of the earlier subintervals,
// compounding on the previous total solution.
//
// Values are single precision; the compounding terms are formed in double
// and rounded back.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "closure/componenttext.hpp"
#include "services/arith.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"
#include "services/core/farray.hpp"

namespace multistep {

using services::ErrMsg;
using services::FArray;

// The condensed and backsolved variables, in model order: the solution
// vector holds all their components one variable after the other.
struct ResultVariables {
    std::int32_t count = 0;                      // NUMBVC
    std::span<const std::int32_t> components;    // BVCNCP
    std::span<const char> types;                 // BVCTP: 'p' percentage change, 'c' change, 'n' taken over
    closure::ObjectTables names;                 // BVCNAM, BVCNIN, BVCSTN
};

// The run's (module hsinc1).
ResultVariables runResultVariables();

// The name of a component of a variable with results ("x(a,b)"), for the
// arithmetic reports and warnings.
services::ComponentNamer resultComponentNamer(const ResultVariables& variables, const closure::SetTables& sets);

// The exception flags after one component of a column: a problem is
// reported under `description` with the component's name and remembered in
// `problem`, so that the column goes on; false when the report failed.
[[nodiscard]] bool componentChecked(std::string_view description, std::int32_t variable, std::int32_t component,
                                    const services::ComponentNamer& namer, bool& problem,
                                    const services::RoutineTrace& trace, ErrMsg& err);

// Where the pass stands.
struct CombiningPass {
    std::string_view method;           // METHOD: "euler", "midpt" or "gragg"
    std::int32_t pass = 1;             // the pass number (block pqpf1 word 3)
    std::int32_t passCounter = 1;      // the main program's count of passes, 1 in the first
    std::int32_t steps = 1;            // the calculation's steps (pqpf1 word 4)
    std::int32_t calculation = 1;      // KMSTSL
    std::int32_t column = 1;           // 1 cumulative, s + 1 subtotal s
    bool cprdos = false;               // CPRDOS (block cplog2 word 1): compound on CPMSOL
};

// The arrays pqcbsl works on: MSTSOL (MBNCOL by MMSBT + 1 by DMSTSL),
// FULSOL (the pass's solution of the column), LSTSOL (MBNCOL by MMSBT + 1,
// the accumulated values before the latest leapfrog step) and CPMSOL.
struct MultiStepArrays {
    FArray<float>* mstsol = nullptr;
    const FArray<float>* fulsol = nullptr;
    FArray<float>* lstsol = nullptr;
    const FArray<float>* cpmsol = nullptr;
};

// The run's (module hsinc5).
MultiStepArrays runMultiStepArrays();

// Adds the pass's solution of one column into MSTSOL(., column,
// calculation).  The first pass of calculation 1 sets tbcol (TBCOL) to the
// number of components.  scpvoc (SCPVOC) is set once a percentage change
// reaches -100.  A percentage-change variable whose compounding term
// dominates gets one change-variable warning per pass ("W-" message).
void pqcbsl(const CombiningPass& position, const ResultVariables& variables, const closure::SetTables& sets,
            MultiStepArrays& arrays, std::int32_t& tbcol, std::int32_t& scpvoc, ErrMsg& err);

// Warns, once while warned is clear, when the compounding of base and value
// dominates their sum a hundredfold: the variable then behaves as a change
// variable.  variable and component name the component in the warning.
void pqwnch(std::string_view name, double base, double value, bool& warned, std::int32_t variable,
            std::int32_t component, const ResultVariables& variables, const closure::SetTables& sets, ErrMsg& err);

// Adds a subinterval's extrapolated column to the column accumulated over
// the earlier subintervals (ENDSOL), compounding percentage changes on the
// previous total solution PNDSOL; the first subinterval takes the
// extrapolated column as it is.  Entries 1 .. tbcol are used.
void pqcbs2(std::int32_t subinterval, const ResultVariables& variables, const closure::SetTables& sets,
            std::int32_t tbcol, std::span<float> accumulated, std::span<const float> extrapolated,
            std::span<const float> pndsol, std::int32_t& scpvoc, ErrMsg& err);

}  // namespace multistep
