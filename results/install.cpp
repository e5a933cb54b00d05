/*
 * Points the pqcuv entry of the statement services at the range test.
 */
#include "results/install.hpp"

#include "results/rangetests.hpp"
#include "statements/seams.hpp"

namespace results {

void install()
{
    statements::statementServices().pqcuv = pqcuv;
}

}  // namespace results
