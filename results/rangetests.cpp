#include "results/rangetests.hpp"

#include "blocks/pqbas1.hpp"
#include "blocks/pqrcw1.hpp"

namespace results {

void pqirwa(ErrMsg& err)
{
    auto& w = blocks::pqrcw1();
    w.initialCount = w.updatedCount = w.extrapolatedCount = 0;
    w.initialLimit = w.updatedLimit = w.extrapolatedLimit = 5;
    auto& b = blocks::pqbas1();
    b.naswn = 0;
    b.mxaswn = 5;
    b.mxassfailpos = 20;
    err.clear();
}

}  // namespace results
