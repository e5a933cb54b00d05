// Every allocation of a routine, failed one at a time.
//
//     const auto made = sweepAllocationFailures(
//         [&] { qbavek("p", 6, 6, setupErr); },           // set-up, never failed
//         [&] { ErrMsg err; qbavek("d", 12, 7, err); return err; });
//     EXPECT_GT(made, 1);
//
// For k = 1, 2, ... the set-up runs, then the call with its k-th allocation
// failing.  Each failed run must end in the memory error (no crash; the
// sanitizer build finds a leak at the end of the test's process).  The
// sweep stops at the first run that makes fewer than k allocations: that
// run must succeed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace services::testing {

struct AllocationSweep {
    // The messages a forced failure may end in: the lack of memory, and for
    // a routine that reads records also "E-Read error" (a record buffer that
    // cannot be had is a read that failed, with the status ENOMEM).
    std::vector<std::string_view> messages{"E-Insufficient memory"};
    // A routine that falls back to a smaller request may also recover from
    // a failure: success is then accepted too.
    bool mayRecover = false;
    // A routine still allocating after this many is taken to run away.
    std::int64_t limit = 100000;
};

// Returns the number of allocations of the run that succeeded (-1 when the
// sweep itself failed; the failures are reported to GoogleTest).
std::int64_t sweepAllocationFailures(const std::function<void()>& setUp,
                                     const std::function<ErrMsg()>& call,
                                     const AllocationSweep& how = {});

}  // namespace services::testing
