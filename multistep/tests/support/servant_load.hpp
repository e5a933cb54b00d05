// The fixed computation the test servant and the servants' benchmark do
// for one multi-step calculation: the same amount of work wherever it runs.
#pragma once

#include <cstdint>

namespace multistep::testing {

// Millions of steps of a small recurrence; returns its value so that the
// work cannot be left out.
double servantLoad(std::int64_t millions);

}  // namespace multistep::testing
