/*
 * Runs a call again and again, failing one allocation further along each time, until a run
 * finishes before its turn to fail comes. For a call that makes two allocations, k = 1 and k = 2
 * each force a failure, k = 3 forces none, and the result is 2.
 */
#include "services/tests/support/allocation_sweep.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "services/core/memory.hpp"

namespace services::testing {

std::int64_t sweepAllocationFailures(const std::function<void()>& setUp,
                                     const std::function<ErrMsg()>& call, const AllocationSweep& how)
{
    for (std::int64_t k = 1; k <= how.limit; ++k) {
        if (setUp) setUp();
        ErrMsg err;
        bool forced = false;
        {
            FailAllocations failing(1, k - 1);
            err = call();
            // The failure is spent once the k-th allocation was asked for.
            forced = detail::allocationSeam().fail == 0;
        }
        if (!forced) {
            EXPECT_FALSE(err.isError()) << "with all " << k - 1 << " allocations granted: \""
                                        << err.trimmed() << '"';
            return err.isError() ? -1 : k - 1;
        }
        // A recovered run proves nothing about the allocations after it, so the sweep moves on to
        // the next k.
        if (how.mayRecover && !err.isError()) continue;
        if (std::find(how.messages.begin(), how.messages.end(), err.trimmed()) == how.messages.end()) {
            ADD_FAILURE() << "allocation " << k << " failed: message \"" << err.trimmed()
                          << "\", expected \"" << how.messages.front() << '"';
            return -1;
        }
    }
    ADD_FAILURE() << "still allocating after " << how.limit << " allocations";
    return -1;
}

}  // namespace services::testing
