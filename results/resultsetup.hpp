// Pieces of the set-up of a simulation's results: the argument table of
// the result variables, the top of the Solution file and, for policy
// closure analysis, the shocks that mark how the closure differs from that
// of a base file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "results/cndwork.hpp"

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// Fills BVCNIN and BVCSTN for the variables of status c and b, in variable
// order, their argument sets taken from VCSTN at the running offset of all
// earlier variables' arguments.  More than DBVCSN entries is an internal
// error.
void pqbvc1(ErrMsg& err);

// The shocks of policy closure analysis, over the condensed components
// (one letter each, current and base closure: 'y' exogenous, 's' shocked,
// 'n' endogenous).  By (current, base): (s, n) 222, (s, s) 333, (s, y) the
// current shock, (y, n) 111, (y, s) the base file's shock; every other
// component unshocked.  The shock values of each closure are given in
// shocked-component order.
struct PolicyShocks {
    std::vector<float> shock;           // SHOCK(1 .. TSHOCK)
    std::vector<std::int32_t> counts;   // SHCOMP per condensed variable
    std::vector<std::int32_t> list;     // SHLST(1 .. TSHLST)
};

// Counts the new shocks first, so that the caller can make room for them
// before anything is copied.  A map or shock list shorter than the
// components need is an internal error.
void policyShocks(std::span<const std::int32_t> cvcncp, std::span<const char> current, std::span<const char> base,
                  std::span<const float> currentShocks, std::span<const float> baseShocks, PolicyShocks& out,
                  ErrMsg& err);

// Where each variable's entries start in a vector that holds the listed
// ones of every variable one after another: running from 1 over the
// variables with a positive count, 0 for the others (PSHK, PCUM).
[[nodiscard]] std::vector<std::int32_t> startPositions(std::span<const std::int32_t> counts);

// What the top of the Solution file records of a simulation: the four
// component lists over the result variables (NUMBVC counts each), the
// shock values in shocked-component order, and the first letter of CINA.
struct SolutionTop {
    int unit = 0;
    ComponentList exogenous, endogenous, shocked, retained;
    std::span<const float> shocks{};
    bool cumulativeOnly = true;          // CINA "y": no subtotals and SSL "n"
    bool closureAnalysis = false;        // CUMS of zeros after PCUM
};

// Writes the top ("all", "notstss": VCNM to PCUM, CUMS in closure
// analysis), then the set and subset headers ("all", "juststss") and the
// result variables' arguments ("all", "notstss"), in the Solution file's
// write type; sets SMND for the passes that follow.  A second top in one
// run is an internal error.
void writeSolutionTop(std::string_view action, const SolutionTop& top, ErrMsg& err);

// The end of a closure-analysis run ("analyse-closure" or
// "policy-closure-analyse"): "ANCL" closes the Solution file, which is
// kept as complete, and the run ends with its error.
void endClosureAnalysis(std::string_view mode, ErrMsg& err);

// A closure list of the condensed variables (one count each) over the
// result variables, in variable order: a condensed variable keeps its
// count, a backsolved one gets `backsolved(its components)` (0 for the
// exogenous and shocked lists, all for the endogenous one).  The listed
// entries stay as they are, since a backsolved variable lists none.
enum class BacksolvedCount { none, all };
[[nodiscard]] std::vector<std::int32_t> resultVariableCounts(std::span<const std::int32_t> condensedCounts,
                                                             BacksolvedCount backsolved);

// The XAC-retained components when nothing chooses them: the endogenous
// list, with the number of components so chosen reported.
void defaultXacRetained(const ComponentList& endogenous, std::vector<std::int32_t>& counts,
                        std::vector<std::int32_t>& list, ErrMsg& err);

}  // namespace results

