/*
 * Answers from the pass switches in three shared blocks whether a statement should run now;
 * nothing is stored here, so the same letter can give another answer once a switch changes.
 */
#include "sets/due.hpp"

#include "blocks/fstpas.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"

namespace sets {

bool setStatementDue(char postsim)
{
    const bool first = blocks::fstpas().firstPass != 0;
    const bool prelim = blocks::pqprei().inPreliminaryPass != 0;
    const bool layoutFixed = blocks::pqprei().layoutFixed != 0;
    const bool postsimNow = blocks::pqpostsim1().postsimStatements != 0;
    if (postsim == 'n') return (first && !layoutFixed) || (!first && prelim);
    if (postsim == 'y') return postsimNow && (!first || !layoutFixed);
    return !first || !layoutFixed;
}

bool subsetStatementDue(char postsim)
{
    if (postsim == 'n') {
        // A run with a preliminary pass does not consult the first-pass flag here, so being in the
        // first pass does not by itself make the statement due.
        if (blocks::pqprei().hasPreliminaryPass != 0) return blocks::pqprei().inPreliminaryPass != 0;
        return blocks::fstpas().firstPass != 0;
    }
    if (postsim == 'y') return blocks::pqpostsim1().postsimStatements != 0;
    return false;
}

}  // namespace sets
