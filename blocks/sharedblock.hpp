// One process-wide instance of a shared block, created on first use and put
// back to its start values by services::resetRunContext().  The block
// headers are header-only, so the instance lives here rather than in a
// source file of its own.
#pragma once

#include "services/core/context.hpp"

namespace blocks {

template <class Block>
Block& sharedBlock()
{
    static Block block{};
    static const bool registered = services::registerReset([] { block = Block{}; });
    (void)registered;
    return block;
}

}  // namespace blocks
