/*
 * Prints how far the equations of a pass are from being satisfied, from the term newterr holds for
 * each row. pqrele finds the $del_Newton variable, then picks a heading that says which data the
 * terms belong to. One loop over the rows lists the large terms and gathers the figures for the
 * closing lines, with equationOf fetching a text just for the rows that are printed.
 */
#include "linear/newtonerror.hpp"

#include <algorithm>
#include <cmath>

#include "blocks/newtr.hpp"
#include "blocks/pqpostsim1.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQRELE"};

// The equation of a row (a negative length counts as empty).
[[nodiscard]] bool equationOf(std::int32_t row, std::string& text, ErrMsg& err)
{
    std::string buf = services::blanks(256);
    std::int32_t length = 0;
    modelaccess::zveqn1(row, buf, length, err);
    if (kTrace.failed(err)) return false;
    // The length is held to the buffer's 256 characters, so a reported 300 gives 256 and -1 gives
    // an empty text.
    text = buf.substr(0, static_cast<std::size_t>(std::clamp(length, 0, 256)));
    return true;
}

}  // namespace

void pqrele(const PqreleArgs& a, ErrMsg& err)
{
    std::int32_t found = 0, position = 0;
    services::gicfd("$del_Newton", a.numcvc, a.cvcnam, 1, a.numcvc, found, position, err);
    if (kTrace.failed(err)) return;
    if (found == 0) {
        if (!kTrace.print(" Variable $del_newton not found.", err)) return;
        return;
    }
    // position counts from 1. An entry other than 1 in cvcncp ends the report silently, before any
    // heading.
    if (a.cvcncp[static_cast<std::size_t>(position - 1)] != 1) return;

    if (blocks::pqpostsim1().word1 != 0) {
        if (!kTrace.print(R"(\n Final Newton error terms (based on updated data).)", err)) return;
    } else if (a.newtonPass == "n") {
        // Tested before the step number, so a correction pass within step 1 gets this heading and
        // not the initial-data one.
        if (!kTrace.print1(R"(\n Newton error terms (%t).)", "as at the start of this Newton correction step", 0, err)) return;
    } else if (a.step == 1 && a.subint == 1) {
        if (!kTrace.print(R"(\n Newton error terms (based on initial data).)", err)) return;
    } else if (a.step == 1) {
        if (!kTrace.print(R"(\n Newton error terms (at the start of this subinterval).)", err)) return;
    } else {
        if (!kTrace.print1(R"(\n Newton error terms (%t).)", "as at the start of this simulation step", 0, err)) return;
    }

    const float threshold = blocks::newtr().minError;
    float sumAbs = 0.0f, sumSquares = 0.0f, largest = 0.0f;
    std::int32_t largestRow = 0;
    std::string eq;
    // Terms 3 and -4 give a sum of 7, a norm of 5 (the root of 25) and row 2 as the largest. On a
    // tie the earlier row stays.
    for (std::int32_t i = 1; i <= a.totrow; ++i) {
        const float term = a.newterr[static_cast<std::size_t>(i - 1)];
        const float size = std::fabs(term);
        if (size > threshold) {
            if (!equationOf(i, eq, err)) return;
            services::zvtog("t", 0, R"( Newton error = %r in equation\b %t.)", R"(\x)", R"(\x)", eq, " ", " ", 0, 0, term,
                            0.0f, err);
            if (kTrace.failed(err)) return;
        }
        sumAbs += size;
        sumSquares += term * term;
        if (size > largest) {
            largest = size;
            largestRow = i;
        }
    }
    services::zvtog("t", 0, " Sum of absolute values of the del_Newton terms is %r.",
                    R"(\n  The norm of this del_Newton terms vector is %r.)", R"(\x)", " ", " ", " ", 0, 0, sumAbs,
                    std::sqrt(sumSquares), err);
    if (kTrace.failed(err)) return;
    // Still 0 when there are no rows or the terms are all zero; going on would index newterr at
    // -1.
    if (largestRow == 0) return;
    if (!equationOf(largestRow, eq, err)) return;
    services::zvtog("t", 0, R"( Largest $del_Newton term is in equation\b %t.)", R"(\n The $del_newton term in this is %r.)",
                    R"(\x)", eq, " ", " ", 0, 0, a.newterr[static_cast<std::size_t>(largestRow - 1)], 0.0f, err);
    if (kTrace.failed(err)) return;
}

}  // namespace linear
