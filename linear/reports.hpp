// The formatted reports of the MA48 routines: error messages on the unit in
// ICNTL(1) at print level ICNTL(3) >= 1, warnings on the unit in ICNTL(2) at
// level 2, the entry and exit reports there at level 3 (lists cut at ten
// items) or 4 (everything).  The controls that the system sets never enable
// them; debug switches 49 and 50 point both units at the log file
// (ma48ReportOnLog).  Lines go to the unit through the line writer, which
// refuses a line wider than the unit: the lists fill a line as far as the
// unit's width takes them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// When debug switch 49 or 50 is set and a log file is in use, ICNTL(1) and
// ICNTL(2) become the log's unit and ICNTL(3) 3 (switch 49) or 4 (switch
// 50, which wins when both are set); otherwise icntl is left alone.
void ma48ReportOnLog(Ma48Icntl& icntl);

// One report destination.  Every write reports a failure in err (the line
// writer's message); a writer whose unit is 0 or whose level is too low
// writes nothing.
class Ma48Report {
public:
    // The error unit (ICNTL(1), level >= 1), the warning unit (ICNTL(2),
    // level >= 2) and the report unit (ICNTL(2), level >= 3).
    static Ma48Report errors(const Ma48Icntl& icntl, services::ErrMsg& err);
    static Ma48Report warnings(const Ma48Icntl& icntl, services::ErrMsg& err);
    static Ma48Report reports(const Ma48Icntl& icntl, services::ErrMsg& err);

    [[nodiscard]] bool on() const { return unit_ > 0; }
    // Level 3 cuts lists at ten items.
    [[nodiscard]] bool full() const { return level_ >= 4; }
    std::int64_t cut(std::int64_t count) const { return full() ? count : std::min<std::int64_t>(count, 10); }

    // The unit's width: no line of a report is longer.
    std::size_t width();
    // One line as given, broken at blanks into lines of the unit's width
    // when it is longer; false when it could not be written.
    [[nodiscard]] bool line(std::string_view text);
    // The integers right-justified in `width` columns, ten a line (fewer
    // when the unit's width takes fewer), each
    // line after `indent` blanks, the first line starting with `label`
    // (blank-padded to the indent); cut at ten at level 3.
    [[nodiscard]] bool integers(std::string_view label, std::span<const std::int32_t> values, int width, std::size_t indent);
    // Reals in exponent form (12 columns, 4 significant decimals), five a
    // line, with the same label rule.
    [[nodiscard]] bool reals(std::string_view label, std::span<const float> values, std::size_t indent);

    // Value and index pairs (each value in exponent form, its index in 6
    // columns), five a line, with the same label rule.
    [[nodiscard]] bool entries(std::string_view label, const float* values, const std::int32_t* indices, std::int64_t count,
                 std::size_t indent);

    // Text pieces: an integer in `width` columns (all its digits when it
    // does not fit), a real in exponent form in 12 columns (4 decimals) or
    // in fixed form with one decimal.
    static std::string i(std::int64_t v, int width);
    static std::string e(float v);
    static std::string f1(float v, int width);

private:
    Ma48Report(int unit, int level, services::ErrMsg& err) : unit_(unit), level_(level), err_(&err) {}
    int unit_ = 0, level_ = 0;
    std::size_t width_ = 0;   // 0 until asked
    services::ErrMsg* err_;
};

// The error lines the analysis and the refactorisation share, for INFO(1)
// = -1 (M and N), -2 (NE) and -3 (LA and the length needed); `routine` is
// "MA48A/AD" or "MA48B/BD".  False (ok untouched, nothing written) for any
// other code; ok false when a line could not be written.
[[nodiscard]] bool reportSizeError(Ma48Report& r, std::string_view routine, std::int32_t code, std::int32_t m, std::int32_t n,
                     std::int32_t ne, std::int64_t la, std::int64_t need, bool& ok);

// The permuted matrix by blocks as the analysis and the refactorisation
// leave it in IRN and KEEP: per block (level 3: the first ten, each with
// its first column only) the row indices of the diagonal-block part of each
// column, then the off-diagonal parts; with values when `a` is given.
[[nodiscard]] bool reportPermutedMatrix(Ma48Report& r, std::int32_t m, std::int32_t n, const std::int32_t* keep,
                          const std::int32_t* irn, const float* a);
// The factors the refactorisation left behind the permuted matrix: per
// non-triangular block (level 3: the first ten, their first column) the U
// and L parts of its sparse columns and its full part.
[[nodiscard]] bool reportFactors(Ma48Report& r, std::int32_t m, std::int32_t n, const std::int32_t* keep, const float* a,
                   const std::int32_t* irn);
// KEEP's permutations, pointers and block structure; with `factors` also
// the L and U ends and the factor positions of the blocks.
[[nodiscard]] bool reportKeep(Ma48Report& r, std::int32_t m, std::int32_t n, const std::int32_t* keep, bool factors);

}  // namespace linear
