// Fuzz target: the LU part of an LU file, as the first pass of a run that
// uses one reads it.  The input is the file: its package and factor count
// are read, then the factors ("all") and the pivots alone ("pivot") into
// nonzero arrays and pivot store of a small room, for a left-hand side of
// 12 rows (the seed files') and of 5.
//
// The replay program marks the inputs that are whole LU files of 12 rows
// (zvfuzz::wholeInput()): such an input must be read to its end, package,
// factor count, factors, pivots and scale factors, or the target fails,
// so that a target that no longer reaches the readers fails its replay
// (the replay ends with exit code 1).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_run.hpp"
#include "linear/lufile.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace {

constexpr std::int32_t kRoom = 2000;
// The left-hand-side entries of the seed files.
constexpr std::int32_t kSeedEntries = 35;

[[noreturn]] void notReadWhole(const char* what, const services::ErrMsg& err)
{
    std::fprintf(stderr, "lu_read: a whole LU file was not read to its end (%s): %.*s\n", what,
                 static_cast<int>(err.trimmed().size()), err.trimmed().data());
    std::exit(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "in.lu4");
    const bool whole = zvfuzz::wholeInput();
    bool finished = false;
    zvfuzz::FuzzRun::guarded([&] {
        services::ErrMsg err;
        // The run's nonzero arrays, allocated once as the start-up does.
        linear::allmnz2("p", kRoom, kRoom, kRoom, err);
        if (err.isError()) {
            if (whole) notReadWhole("ALLMNZ2", err);
            return;
        }
        for (std::int32_t n : {12, 5}) {
            for (const char* action : {"all", "pivot"}) {
                err.clear();
                tables::hsinc1().totrow = n;
                tables::all_sim1(n, err);
                if (!err.isError()) tables::all_scal(n, err);
                if (err.isError()) {
                    if (whole) notReadWhole("the solve arrays", err);
                    return;
                }
                const int unit = zvfuzz::openUnit(path, false, false);
                if (unit == 0) {
                    if (whole) notReadWhole("open", err);
                    return;
                }
                bool luse48 = false;
                std::int32_t factors = 0;
                linear::xqrnlu(unit, luse48, factors, err);
                const bool checked = whole && n == 12;
                if (checked && err.isError()) notReadWhole("XQRNLU", err);
                err.clear();
                linear::XqrluArgs r;
                r.unit = unit;
                r.action = action;
                r.n = n;
                r.lhsStart = kRoom / 2;
                r.nz = kSeedEntries;
                linear::xqrlu(r, err);
                // The pivots alone are read from MA28 files only.
                if (checked && err.isError() && (r.action == "all" || !luse48)) notReadWhole(action, err);
                zvfuzz::closeUnit(unit);
            }
        }
        finished = true;
    });
    if (whole && !finished) notReadWhole("the run stopped", services::ErrMsg{});
    return 0;
}
