// The main of the folder's benchmark programs: "--smoke" (the quick run of
// a benchmark's smoke test) is taken off the words before Google Benchmark
// reads the rest, and the program's benchmarks are registered knowing it.
#pragma once

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace multistep::bench {

template <class Register>
int runBenchmarks(int argc, char** argv, Register registerBenchmarks)
{
    std::vector<char*> args;
    bool smoke = false;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--smoke") {
            smoke = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    registerBenchmarks(smoke);
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace multistep::bench
