// Fuzz target: the base file of a policy closure analysis, read as the
// simulation set-up reads it: its closure, its shocked list moved from its
// result variables to the condensed ones, and its shock values, over a
// small model of five variables (c, b, B, s, o with 3, 6, 2, 3 and 1
// components; the result variables the c and the b one).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.hpp"
#include "results/simulationsetup.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"

namespace {

// Room of the lists and of one variable.
constexpr std::int32_t kList = 64;
constexpr std::int32_t kLargest = 16;

bool smallModel()
{
    tables::Hsinc1& m = tables::hsinc1();
    const char status[] = {'c', 'b', 'B', 's', 'o'};
    const std::int32_t ncp[] = {3, 6, 2, 3, 1};
    if (!m.vcstat.allocate({5}, ' ') || !m.ncp.allocate({5}, 0) || !m.bvcncp.allocate({2}, 0)) return false;
    m.numvc = 5;
    for (int v = 1; v <= 5; ++v) {
        m.vcstat(v) = status[v - 1];
        m.ncp(v) = ncp[v - 1];
    }
    m.numbvc = 2;
    m.numcvc = 1;
    m.bvcncp(1) = 3;
    m.bvcncp(2) = 6;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "base.sl4");
    zvfuzz::FuzzRun::guarded([&] {
        if (!smallModel()) return;
        const int unit = zvfuzz::openUnit(path, false, true);
        if (unit == 0) return;
        results::BaseClosure base;
        services::ErrMsg err;
        results::readBaseClosure(unit, kList, kLargest, base, err);
        zvfuzz::closeUnit(unit);
    });
    return 0;
}
