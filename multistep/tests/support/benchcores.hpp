// The cores of the servants' benchmarks: they keep themselves, and so the
// processes they start, to three of the cores they may use, since the
// machine is shared, and report how many they had.
#pragma once

#include <sched.h>

namespace multistep::testing {

inline void useThreeCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return;
    cpu_set_t three;
    CPU_ZERO(&three);
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < 3; ++c) {
        if (CPU_ISSET(c, &set)) {
            CPU_SET(c, &three);
            ++taken;
        }
    }
    (void)sched_setaffinity(0, sizeof(three), &three);
}

// The processors this process may run on (0 when unknown).
inline int coresAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    return CPU_COUNT(&set);
}

}  // namespace multistep::testing
