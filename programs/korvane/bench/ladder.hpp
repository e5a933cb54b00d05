// What korvane's benchmarks share: synthdb's ladder of data base sizes,
// (REG, TRD, FAC) from (3, 4, 3) to (140, 65, 8), float mode from
// (40, 40, 8) on, smallest first; a rung's synthdb options; and the
// "--smoke" switch taken off the command line (CTest runs the smallest
// rung).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::bench {

struct Rung {
    std::int32_t reg, trd, fac;
    bool floatMode;
};

inline constexpr Rung kLadder[] = {
    {3, 4, 3, false},   {5, 7, 4, false},   {10, 12, 5, false}, {20, 20, 5, false},
    {40, 40, 8, false}, {40, 40, 8, true},  {80, 57, 8, true},  {140, 65, 8, true},
};

// synthdb's options for the rung's sizes.
inline std::vector<std::string> synthOptions(const Rung& r)
{
    std::vector<std::string> options = {"--reg", std::to_string(r.reg), "--trd", std::to_string(r.trd),
                                        "--fac", std::to_string(r.fac)};
    if (r.floatMode) options.push_back("--float");
    return options;
}

// The arguments without "--smoke"; `smoke` tells whether it was there.
inline std::vector<char*> withoutSmoke(int argc, char** argv, bool& smoke)
{
    std::vector<char*> args;
    smoke = false;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke")
            smoke = true;
        else
            args.push_back(argv[i]);
    }
    return args;
}

}  // namespace korvane::bench
