// What the generated equation code of the simulating programs calls: the
// nonzero collector pqanz2 (one call per row of a submatrix routine) and the
// simple-submatrix builder pqcsm2 (one call per "sf" description).  Both
// signatures are frozen: the programs' generated code is written against
// them.  The first argument is always the assembly context, the modules and
// switches every call of a pass shares; the per-call values follow in the
// order the routines have always taken them.
//
// An entry is placed by its column's letter in SHENV(U, 1): "n" makes a
// left-hand-side nonzero (in the nonzero arrays while they have room, then
// on the E2K work file), "s" adds value x shock into the right-hand sides,
// anything else drops it.  With direct formation off every entry becomes a
// nonzero of the complete matrix.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "linear/pqmnz.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"

namespace linear {

// The shared part of every collecting call of a pass.  The main program
// fills one with runAssemblyContext() before the equations of a pass and
// reads strhnz back afterwards.
struct AssemblyContext {
    Pqmnz& nz = pqmnz();                    // EQCOEF, EQROW, EQCOL, EQNZ, MINMMNZ
    tables::Hsinc5& sim = tables::hsinc5();  // SHENV, LHSMAP, XSHOCK..3, CUMCOL, MSTSOL, NEWTERR, SSZ, NSUBTO
    bool direct = true;                     // FMRHSC: direct formation of the right-hand sides
    std::int32_t step = 1;                  // pqpf1 word 3
    std::int32_t pass = 1;                  // pass counter of the current calculation
    std::int32_t calculations = 1;          // NMSTSL, pqpf1 word 7
    bool kzc = false;                       // KZC: keep zero coefficients
    bool ndewk = false;                     // NDEWK: must be off whenever an entry is placed
    bool echo = false;                      // ECHO1: progress lines
    int e2kUnit = 0;                        // e2wk word 1
    int ewkUnit = 0;                        // pqun1 word 13
    bool strhs = false;                     // STRHS: keep shocked-column coefficients on the EWK file
    std::int32_t strhnz = 0;                // STRHNZ: EWK records written
};

// The context of the run's modules and blocks (FMRHSC, KZC and ECHO1 of
// hsinc1, steps and calculations of pqpf1, the E2K and EWK channels); the
// caller sets pass, ndewk, strhs and strhnz.
AssemblyContext runAssemblyContext();

// One row of a submatrix: entries ent(k) of variable components icn(k),
// k = 1..count, in equation row rowbf + rowOffset of the variable whose
// columns start after colbf.  lhsCount grows by the nonzeros placed,
// rhsCount (direct formation) by the shocked entries; count is set to 0.
// newtonError: the buffer's single entry is also the row's Newton error
// term.  A count of nonzeros past the largest integer goes to pqnztl.
void pqanz2(AssemblyContext& cx, std::int32_t& count, std::int32_t rowOffset, std::span<const float> ent,
            std::span<const std::int32_t> icn, std::int32_t rowbf, std::int32_t colbf, std::int32_t& lhsCount,
            std::int32_t& rhsCount, bool newtonError, services::ErrMsg& err);

// The coefficient of a description of kind "cf": its values in
// first-index-fastest order and its seven extents (1 beyond its rank).
struct CoefficientValues {
    const float* values = nullptr;
    std::array<std::int64_t, 7> extents{1, 1, 1, 1, 1, 1, 1};
};

// One simple submatrix: reads its description (type record "sf" and data
// record) from the statement file on `unit`, and with `compute` set and
// smnd not "n" runs its loops over the set sizes and places every entry as
// pqanz2 does.  skpsmd must be true and ndcwk false (for kind "cf"); with
// newtonError, the entries of variable newtonVariable are also the rows'
// Newton error terms.
void pqcsm2(AssemblyContext& cx, std::string_view caller, bool compute, int unit, char smnd, std::int32_t rowbf,
            std::int32_t colbf, bool skpsmd, const CoefficientValues& coefficient, bool ndcwk, bool newtonError,
            std::int32_t newtonVariable, services::ErrMsg& err);

// Reports a count of nonzeros past the largest integer: description "eq"
// (the Equations matrix) or "lhs"; always returns "E-MMNZ too large".
void pqnztl(std::string_view description, services::ErrMsg& err);

}  // namespace linear
