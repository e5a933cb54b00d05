/*
 * Works out variable levels before and after a simulation. Both routines walk the variable table
 * in order, skip what is neither condensed nor backsolved, and keep running positions instead of
 * stored pointers, so each skipped or used variable must move the right positions. pqorlv fills
 * the levels before from coefficients or constant texts, and pqfnlv combines such an array with
 * the accumulated results. Both check the room with neededRoom before writing.
 */
#include "results/levels.hpp"

#include <algorithm>
#include <string>

#include "services/arith.hpp"
#include "services/errors.hpp"
#include "services/textutil.hpp"

namespace results {

using namespace services;

namespace {

[[nodiscard]] bool hasResults(char status) { return status == 'c' || status == 'b'; }

// The shortest of the three arrays sets the count, so no index in the loops below runs past one of
// them.
[[nodiscard]] std::size_t numberOfVariables(const LevelsVariables& t)
{
    return std::min({t.ncp.size(), t.vcstat.size(), t.vclev.size()});
}

// The levels entries and result entries the table needs, so that the room
// of every array is checked before the first value is written.
struct Needed {
    std::int64_t levels = 0;
    std::int64_t results = 0;
    std::int64_t resultVariables = 0;
};

// With NCP 2, 3, 1, statuses c, o, b and VCLEV 5, 7, -1, the omitted second variable adds nothing:
// 3 levels entries, 3 results, 2 result variables.
[[nodiscard]] Needed neededRoom(const LevelsVariables& t)
{
    Needed n;
    for (std::size_t v = 0; v < numberOfVariables(t); ++v) {
        if (!hasResults(t.vcstat[v])) continue;
        n.results += t.ncp[v];
        ++n.resultVariables;
        if (t.vclev[v] != 0) n.levels += t.ncp[v];
    }
    return n;
}

}  // namespace

void pqorlv(char action, std::int32_t variable, const LevelsVariables& table, std::span<float> levels,
            std::span<const std::int32_t> cswkst, std::span<const float> rcmem, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQORLV"};
    err.clear();
    if (action != 'a' && action != '1') return kTrace.unexpected("ACTION:", std::string(1, action), err);
    // The whole table is checked even for action '1', since the one variable is written at its
    // place among all of them.
    if (neededRoom(table).levels > static_cast<std::int64_t>(levels.size()))
        return kTrace.internal("E-Levels array too small for the variables with levels", err);
    const std::size_t numvc = numberOfVariables(table);
    std::int64_t s = 0;
    for (std::size_t i = 0; i < numvc; ++i) {
        const auto v = static_cast<std::int32_t>(i + 1);
        if (!hasResults(table.vcstat[i])) continue;
        const std::int32_t ncp = table.ncp[i];
        const std::int32_t source = table.vclev[i];
        // Earlier variables are not filled but still move the position. In a table with NCP 2, 3,
        // 1, statuses c, o, b and levels for each, variable 3 starts at s = 2.
        if (action == '1' && v < variable) {
            if (source != 0) s += ncp;
            continue;
        }
        if (action == '1' && v > variable) break;
        // A negative entry means a constant: its text is converted once and given to every
        // component.
        if (source < 0) {
            if (i >= table.vclevc.size()) return kTrace.internal("E-VCLEVC missing", err);
            int ok = 0;
            float value = 0.0f;
            zvchtr(table.vclevc[i], ok, value, err);
            if (kTrace.failed(err)) return;
            if (ok == 0) return kTrace.internal("E-VCLEVC conversion error", err);
            for (std::int32_t j = 0; j < ncp; ++j) levels[static_cast<std::size_t>(s + j)] = value;
        } else if (source > 0) {
            // Positions are 1-based. Action '1' finds its values at the start of rcmem, while 'a'
            // looks the start up in cswkst by coefficient number.
            std::int64_t first = 1;
            if (action == 'a') {
                if (static_cast<std::size_t>(source) > cswkst.size())
                    return kTrace.internal("E-Levels coefficient outside the coefficient table", err);
                first = cswkst[static_cast<std::size_t>(source - 1)];
            }
            // Both ends are checked before copying: a start below 1, or a last component beyond
            // rcmem, is refused.
            if (first < 1 || first - 1 + ncp > static_cast<std::int64_t>(rcmem.size()))
                return kTrace.internal("E-RCMEM too small for the levels coefficient", err);
            for (std::int32_t j = 0; j < ncp; ++j)
                levels[static_cast<std::size_t>(s + j)] = rcmem[static_cast<std::size_t>(first - 1 + j)];
        }
        if (source != 0) s += ncp;
    }
}

void pqfnlv(std::int32_t switchOn, std::string_view which, const LevelsVariables& table, std::span<const char> bvctp,
            std::span<const float> endsol, std::span<const float> before, std::span<float> after, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQFNLV"};
    err.clear();
    zvaprw("before working out final levels values in routine PQFNLV", " ", err);
    if (kTrace.failed(err)) return;
    if (which == "change" || (which == "post" && switchOn == 0))
        return kTrace.internal("E-Unexpected call to PQFNLV", err);
    if (which != "post") return kTrace.internal("E-Unexpected WHICH", err);
    // All four arrays are measured here, so the loop can index them without further checks.
    const Needed room = neededRoom(table);
    if (room.levels > static_cast<std::int64_t>(before.size()) || room.levels > static_cast<std::int64_t>(after.size()) ||
        room.results > static_cast<std::int64_t>(endsol.size()) ||
        room.resultVariables > static_cast<std::int64_t>(bvctp.size()))
        return kTrace.internal("E-Levels or results arrays too small for the variables", err);

    // r runs over the results, s over the levels entries and k over the result variables; s alone
    // stands still for a variable without levels.
    std::int64_t r = 0;
    std::int64_t s = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < numberOfVariables(table); ++i) {
        if (!hasResults(table.vcstat[i])) continue;
        // The type is taken, and k moved on, before the test for levels, because bvctp has an
        // entry for variables without them too.
        const char type = bvctp[k++];
        const std::int32_t ncp = table.ncp[i];
        if (table.vclev[i] == 0) {
            r += ncp;
            continue;
        }
        if (type != 'p' && type != 'c') return kTrace.internal("E-Unexpected TYPE,VCLEV", err);
        // With a level before of 200 and a result of 5, type 'p' gives 200 x 1.05 = 210 and type
        // 'c' gives 205.
        for (std::int32_t j = 0; j < ncp; ++j) {
            const float result = endsol[static_cast<std::size_t>(r + j)];
            const float p = before[static_cast<std::size_t>(s + j)];
            float& out = after[static_cast<std::size_t>(s + j)];
            if (type == 'p')
                out = static_cast<float>(static_cast<double>(p) * (static_cast<double>(result) / 100.0 + 1.0));
            else
                out = result + p;
        }
        s += ncp;
        r += ncp;
    }
    zvaprw("while working out final levels values in routine PQFNLV", " ", err);
    if (kTrace.failed(err)) return;
}

}  // namespace results
