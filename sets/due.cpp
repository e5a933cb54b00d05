#include "sets/due.hpp"

#include "command/blocks/fstpas.hpp"
#include "command/blocks/pqpostsim1.hpp"
#include "command/blocks/pqprei.hpp"

namespace sets {

bool setStatementDue(char postsim)
{
    const bool first = command::fstpas().firstPass != 0;
    const bool prelim = command::pqprei().inPreliminaryPass != 0;
    const bool layoutFixed = command::pqprei().layoutFixed != 0;
    const bool postsimNow = command::pqpostsim1().postsimStatements != 0;
    if (postsim == 'n') return (first && !layoutFixed) || (!first && prelim);
    if (postsim == 'y') return postsimNow && (!first || !layoutFixed);
    return !first || !layoutFixed;
}

bool subsetStatementDue(char postsim)
{
    if (postsim == 'n') {
        if (command::pqprei().hasPreliminaryPass != 0) return command::pqprei().inPreliminaryPass != 0;
        return command::fstpas().firstPass != 0;
    }
    if (postsim == 'y') return command::pqpostsim1().postsimStatements != 0;
    return false;
}

}  // namespace sets
