/*
 * Spends processor time on a serial recurrence from 0.5; x never exceeds 0.975.
 */
#include "multistep/tests/support/servant_load.hpp"

namespace multistep::testing {

double servantLoad(std::int64_t millions)
{
    double x = 0.5;
    for (std::int64_t i = 0; i < millions * 1000000; ++i) x = 3.9 * x * (1.0 - x);
    return x;
}

}  // namespace multistep::testing
