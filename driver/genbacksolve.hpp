// The frame of a generated backsolve routine and the driver that runs a
// program's backsolves in their fixed order.
//
// A backsolve routine computes every element of one substituted variable
// from coefficients and the other variables, once the linear system of a
// pass is solved.  runBacksolve puts the frame around its loops:
//
//   1. the statement context in aritherror ("backsolve for variable " and
//      the quoted name, " using equation " and the quoted name, the
//      equation's IG, "bs");
//   2. zvaprw before calculating;
//   3. compute (the routine checks its arrays first);
//   4. a zero divisor met: pqier after the loops (which reads the records
//      itself), the trace, done; else zvaprw2 while calculating;
//   5. read past the statement's one record group (skarb).
// Every failure adds the routine's tag to the trace.  A division takes
// Divisions::noZeroDivisor: a zero divisor gives the quotient 1.0, the
// first one of the call is recorded with its active indices and the code
// is 2, so every element is still written before the report.
//
// A driver is a table of its backsolves in call order:
//
//     const BacksolveRow kM00027[] = {
//         {{"S01117", "qpm", "phhldagrimp", 418}, &s01117},
//         ...
//     };
//     runBacksolveDriver({"M00027", kM00027}, err);
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "driver/genarith.hpp"
#include "driver/gensubmatrix.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace driver {

struct BacksolveStatement {
    std::string_view tag;        // "S01117"
    std::string_view variable;   // the variable backsolved
    std::string_view equation;   // the equation it is backsolved from
    std::int32_t ig = 0;         // that equation's statement number
};

// The context texts of a backsolve (120 characters each).
std::string backsolveAction(const BacksolveStatement& s);
std::string backsolveEquation(const BacksolveStatement& s);

void runBacksolve(const BacksolveStatement& s, int unit, const RoutineCompute& compute, ErrMsg& err);

// A routine as the driver calls it.
using BacksolveFn = void (*)(int unit, ErrMsg& err);

struct BacksolveRow {
    BacksolveStatement statement;
    BacksolveFn routine = nullptr;
};

struct BacksolveDriver {
    std::string_view tag;   // "M00027"
    std::span<const BacksolveRow> rows;
    std::span<const SubsetUse> subsets;   // the mappings the routines read, checked once per call
};

// Carries out the backsolves in table order from where the Auxiliary
// Statement file stands, once the subsets they map through have the sets
// their code was written for (checkSubsets): with ECHO1 the line " Backsolving for variable
// '%t' using equation '%t'" before each; the first "E" message ends the
// driver with its tag; a warning goes on.
void runBacksolveDriver(const BacksolveDriver& driver, ErrMsg& err);

}  // namespace driver
