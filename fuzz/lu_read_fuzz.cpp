// Fuzz target: the LU part of an LU file, as the first pass of a run that
// uses one reads it.  The input is the file: its package and factor count
// are read, then the factors ("all") and the pivots alone ("pivot") into
// nonzero arrays and pivot store of a small room, for a left-hand side of
// 12 rows (the seed files') and of 5.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.hpp"
#include "linear/lufile.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace {

constexpr std::int32_t kRoom = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "in.lu4");
    zvfuzz::FuzzRun::guarded([&] {
        for (std::int32_t n : {12, 5}) {
            for (const char* action : {"all", "pivot"}) {
                services::ErrMsg err;
                tables::hsinc1().totrow = n;
                tables::all_sim1(n, err);
                tables::all_scal(n, err);
                linear::allmnz2("d", kRoom, kRoom, kRoom, err);
                if (err.isError()) return;
                const int unit = zvfuzz::openUnit(path, false, true);
                if (unit == 0) return;
                bool luse48 = false;
                std::int32_t factors = 0;
                linear::xqrnlu(unit, luse48, factors, err);
                err.clear();
                linear::XqrluArgs r;
                r.unit = unit;
                r.action = action;
                r.n = n;
                r.lhsStart = kRoom / 2;
                r.nz = 35;
                linear::xqrlu(r, err);
                zvfuzz::closeUnit(unit);
            }
        }
    });
    return 0;
}
