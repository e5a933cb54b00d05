// The derivation and review of a model's simple-submatrix records ("sf").
//
// A program's tables give every simple submatrix's equation, variable and
// factor, but not how the loops of its description run, its sign or its
// constant. These are derived mechanically and then reviewed, record by
// record, on economic grounds:
//
//   Step A, index maps: one row index per equation argument, last argument
//     first; a variable argument takes the row index the equation's
//     routines give an argument of its set (from their "entries"), else the
//     equation's first argument of its set not yet taken, else a new inner
//     index; a factor argument the index of the variable's argument over
//     its set, else the equation's first index of its set.  `conflict` for
//     an argument whose set is only a subset or superset of the equation's,
//     for more than 4 row or 4 inner indices, and for a factor index the
//     variable does not take (a sum the record forms: only a reviewed note
//     that names it makes that acceptable).
//   Step B, constants: 1.0.
//   Step C, signs: every sign pattern of an equation's simple submatrices is
//     tried against the test vectors x_P (P = V = 1) and x_Q (Q = V = 1)
//     with the routine entries of the equations harness's rows file; a
//     unique homogeneous pattern is `auto`.  Ties among N, S and L
//     variables are settled by role: a rise of the variable raises the one
//     the equation defines.  In an equation of simple submatrices only the
//     variable it defines (equations.tsv column `defines`) enters with +1.
//   Step D: a record already `reviewed` in sf.tsv keeps its sign, constant
//     and note; the tool reports where the derivation now differs.
//
// The tool never links a program's code: the routines' rows reach it as the
// rows file a test in the program's folder writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/manifest.hpp"

namespace standin {

// One entry the equations harness handed to the equation assembly.
struct RowsFileEntry {
    std::string base;
    std::int32_t equation = 0, subm = 0, row = 0, variable = 0;
    std::int64_t component = 0;
    float value = 0.0f;
};

// Reads a rows file (header "base equation subm row variable component
// value", the value in hexadecimal floating point).
void readRowsFile(const std::string& path, std::vector<RowsFileEntry>& out, services::ErrMsg& err);

// What the tool reads of the simulation tables beyond the loader: each
// routine's entries (the index its routines give an argument) and the
// variable an equation of simple submatrices only defines.
struct SfExtras {
    std::map<std::int32_t, std::string> entries;   // by subm
    std::map<std::int32_t, std::int32_t> defines;  // by eqno
};
void readSfExtras(const std::string& dir, SfExtras& x, services::ErrMsg& err);

// The derivation of one simple submatrix.
struct SfDerivation {
    SimpleRow record;
    std::string signRule;   // "defines", "homogeneity", "role", "unconfirmed"
    std::string why;        // what made it a conflict, or what Step C found
};

// Steps A and B for the simple submatrix `b` (state "auto", or "conflict"
// with `why`).
SfDerivation deriveSimple(const Manifest& m, const SubmatrixRow& b, const SfExtras& x);

// Step C on equation `eqno`: the signs of its simple submatrices' records
// in `all` (indexed by subm - 1, only the simple ones filled) from the
// rows of `rows` (all bases; none: the equation's simple submatrices on
// their own) and the manifest's set sizes.  Records whose factor is a
// coefficient are left as they are unless the equation has no routines
// and its constants decide.
void deriveSigns(const Manifest& m, const SfExtras& x, std::int32_t eqno, const std::vector<RowsFileEntry>& rows,
                 std::vector<SfDerivation>& all);

struct SfToolOptions {
    std::string manifest;   // the manifest folder (its sf.tsv, if any, holds the reviews)
    std::string rows;       // optional rows file
    std::string out;        // the sf.tsv to write
    std::string report;     // the report to write
};

// Derives every simple submatrix's record, keeps the reviewed ones, writes
// sf.tsv and the report (per record its state and sign rule; K1 and K4 on
// the rows given).
void runSfTool(const SfToolOptions& opt, services::ErrMsg& err);

}  // namespace standin
