// The check of a numeraire shock's whole run of korvane, shared by the
// homogeneity tests on the micro bases and on the larger ones.
#pragma once

#include "programs/korvane/tests/support/simrun.hpp"

namespace korvane::testing {

// A 1 per cent rise of the numeraire alone, under the model's closure:
// every percentage change of a price or value is 1 and every other result
// 0 to 1e-4 (but the ordinary changes of values and the trade balances),
// from the Solution file the run wrote, backsolved variables included, on
// the components whose flows the base has (`lacksFlows`: the base is one
// that lacks some, and exactly those are passed over); the slack walras
// determines is 0; and every flow of the updated data is 1.01 times its
// base.  GoogleTest failures of the calling test.
void expectNumeraireResults(const SimRun& run, bool lacksFlows);

// A 1 per cent rise of the numeraire alone, run by Johansen's method and by
// Gragg's: the tax budget x141 (an ordinary change) is VFM - VFMT of the
// base in each of its components by Johansen's method, Gragg's result
// equals Johansen's (both to 1e-4 relative), and more than `leastMoved`
// components move.  GoogleTest failures of the calling test; the runs'
// folders go when it passed.
void expectTaxBudgetFollowsItsLevel(const SimRun& johansen, const SimRun& gragg, int leastMoved);

}  // namespace korvane::testing
