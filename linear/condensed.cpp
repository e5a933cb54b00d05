/*
 * Turns the sizes of variables and equations into starting offsets by one running sum over each.
 * Both inputs are checked for being empty before anything is written. The variables are then
 * summed first, so a failure on the equations leaves colbf and totcol already filled.
 */
#include "linear/condensed.hpp"

#include <string>

#include "services/errors.hpp"

namespace linear {

namespace {

// Counts over the first n objects of status "c"; false when the spans
// cannot hold n objects.
[[nodiscard]] bool count(std::int32_t n, std::span<const std::int32_t> size, std::span<const char> status,
                         std::span<std::int32_t> before, std::int32_t& total)
{
    const auto un = static_cast<std::size_t>(n);
    if (size.size() < un || status.size() < un || before.size() < un) return false;
    std::int64_t t = 0;
    for (std::size_t i = 0; i < un; ++i) {
        // Stored before the object's own size is added, and for uncondensed objects too: sizes 3,
        // 2, 4 with only the first and last condensed give 0, 3, 3 and a total of 7.
        before[i] = static_cast<std::int32_t>(t);
        if (status[i] == 'c') t += size[i];
        // The 64-bit sum is tested at each step, so an oversized value never reaches the 32-bit
        // cast.
        if (t > 2147483647) return false;
    }
    total = static_cast<std::int32_t>(t);
    return true;
}

}  // namespace

void pqrcbf(std::int32_t numvc, std::span<const std::int32_t> ncp, std::span<const char> vcstat, std::int32_t numeq,
            std::span<const std::int32_t> neq, std::span<const char> eqstat, std::span<std::int32_t> colbf,
            std::span<std::int32_t> rowbf, std::int32_t& totcol, std::int32_t& totrow, services::ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PQRCBF"};
    auto none = [](std::int32_t n, std::span<const char> status) {
        return n < 1 || (n == 1 && (status.empty() || status[0] != 'c'));
    };
    if (none(numvc, vcstat)) return kTrace.internal("E-No vectors in condensed system", err);
    if (none(numeq, eqstat)) return kTrace.internal("E-No equations in condensed system", err);
    if (!count(numvc, ncp, vcstat, colbf, totcol)) return kTrace.unexpected("variable count: ", std::to_string(numvc), err);
    if (!count(numeq, neq, eqstat, rowbf, totrow)) return kTrace.unexpected("equation count: ", std::to_string(numeq), err);
}

}  // namespace linear
