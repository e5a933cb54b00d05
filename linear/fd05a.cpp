#include "linear/fd05a.hpp"

#include <array>
#include <bit>
#include <cstdio>

#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/stop.hpp"

namespace linear {

namespace {
// The values are the stored bit patterns, not computed from the arithmetic:
// the tests that use them were tuned to exactly these numbers.
constexpr std::array<std::uint32_t, 5> kBits = {0x34000032u, 0x33800008u, 0x00000001u,
                                                0x00800028u, 0x7F7FFFBDu};
}  // namespace

float fd05a(std::int32_t inum)
{
    if (inum >= 1 && inum <= 5) return std::bit_cast<float>(kBits[static_cast<std::size_t>(inum - 1)]);
    // A request outside the table is a fault of the program: it must end the
    // run as an internal error, seen by the shell and recorded in the log.
    services::ErrMsg err;
    char line[64];
    std::snprintf(line, sizeof line, " INUM =%3d OUT OF RANGE IN FD05A.", inum);
    services::zvto(line, err);
    err.clear();
    constexpr services::RoutineTrace kTrace{"FD05A"};
    kTrace.internal("E-INUM out of range in FD05A", err);
    services::zvstop(err);
}

}  // namespace linear
