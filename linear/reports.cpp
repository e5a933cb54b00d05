/*
 * Turns the MA48 state (sizes, KEEP, the permuted matrix and the factors) into text and writes it
 * to units picked from ICNTL. Text reaches a unit through Ma48Report::line, which folds what is
 * too wide, while listed packs numbers into lines before they get there. The matrix, factor and
 * KEEP reports take their offsets from KeepLayout and read the arrays by 1-based positions,
 * lowering each by one for C++. A failed write returns false, and the callers stop at the first
 * one, leaving the message in the ErrMsg given to the report.
 */
#include "linear/reports.hpp"

#include <algorithm>
#include <cstdio>

#include "linear/codes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/runcontrol.hpp"

namespace linear {

using services::ErrMsg;

// The error object is local, so a failure to find the log is dropped and the controls simply stay
// as they were. Units and level change together, after every test has passed.
void ma48ReportOnLog(Ma48Icntl& icntl)
{
    const services::Pqdebg& d = services::pqdebg();
    if (d(kDebugMa48Reports) == 0 && d(kDebugMa48FullReports) == 0) return;
    std::string letter = " ";
    int unit = 0;
    ErrMsg err;
    services::zvlog(letter, unit, err);
    // Only the letters b and l, with a positive unit, count as a log that can be written to.
    if (err.isError() || (letter[0] != 'b' && letter[0] != 'l') || unit <= 0) return;
    icntl(1) = unit;
    icntl(2) = unit;
    icntl(3) = d(kDebugMa48FullReports) != 0 ? kMa48PrintFull : kMa48PrintReports;
}

Ma48Report Ma48Report::errors(const Ma48Icntl& icntl, ErrMsg& err)
{
    // Too low a level is turned into unit 0, so on() is false and line() succeeds without writing.
    // At level 2, errors and warnings are written but the reports stay silent.
    return Ma48Report(icntl(3) >= 1 ? icntl(1) : 0, icntl(3), err);
}

Ma48Report Ma48Report::warnings(const Ma48Icntl& icntl, ErrMsg& err)
{
    return Ma48Report(icntl(3) >= 2 ? icntl(2) : 0, icntl(3), err);
}

Ma48Report Ma48Report::reports(const Ma48Icntl& icntl, ErrMsg& err)
{
    return Ma48Report(icntl(3) >= 3 ? icntl(2) : 0, icntl(3), err);
}

std::size_t Ma48Report::width()
{
    if (width_ == 0) {
        // A unit that cannot be sized fails the report (its first line
        // returns false); the width is then never used for a line.
        int w = 0;
        services::zvwide(unit_, w, *err_);
        // Asked for once and then kept. Widths below 2 are replaced because line() needs at least
        // 2 to get ahead: each later piece gains a leading blank, so cutting one character at a
        // time would not shorten the text.
        width_ = err_->isError() || w < 2 ? 79 : static_cast<std::size_t>(w);
    }
    return width_;
}

bool Ma48Report::line(std::string_view text)
{
    if (!on()) return true;
    // A line wider than the unit goes out in pieces broken at a blank (at
    // the width when a piece has none), each later piece set in by one
    // blank, so that the line writer never meets a line it must refuse.
    const std::size_t w = width();
    // width() may have failed just now, or an earlier error may still be set; either way nothing
    // more is written.
    if (err_->isError()) return false;
    std::string rest(text);
    while (rest.size() > w) {
        // Searching from position w lets a piece fill the width exactly. At width 10, "alpha beta
        // gamma" breaks at the blank in position 10, giving "alpha beta" and then " gamma".
        std::size_t cut = rest.rfind(' ', w);
        // A later piece starts with the blank added below. Breaking at that blank would write an
        // empty line and rebuild the same text for ever, so the cut falls at the full width
        // instead.
        if (cut == std::string::npos || cut <= 1) cut = w;
        services::zvtow("u", unit_, "a", std::string_view(rest).substr(0, cut), *err_);
        if (err_->isError()) return false;
        const std::size_t next = rest.find_first_not_of(' ', cut);
        rest = next == std::string::npos ? std::string() : " " + rest.substr(next);
        // Only blanks were left after the cut, so no further line is due.
        if (rest.empty()) return true;
    }
    services::zvtow("u", unit_, "a", rest, *err_);
    return !err_->isError();
}

// A number too long for its field widens it, so digits are kept at the cost of alignment.
std::string Ma48Report::i(std::int64_t v, int width)
{
    return services::rightJustified(v, width, services::Overflow::widen);
}

std::string Ma48Report::e(float v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%12.4E", static_cast<double>(v));
    return buf;
}

std::string Ma48Report::f1(float v, int width)
{
    char buf[64];
    // The largest float has 39 digits before the point; with sign, point and decimal that is 42
    // characters, which fits the buffer for moderate widths.
    std::snprintf(buf, sizeof buf, "%*.1f", width, static_cast<double>(v));
    return buf;
}

namespace {

// Up to `perLine` pieces a line, as many as the unit's width takes; the
// first line after the label, the others after `indent` blanks.  A label
// that leaves no room for a piece stands on a line of its own.
template <class Piece>
[[nodiscard]] bool listed(Ma48Report& r, std::string_view label, std::int64_t count, std::size_t perLine,
                          std::size_t indent, Piece piece)
{
    const std::size_t w = r.width();
    // The label is padded but not shortened, so one longer than the indent pushes the first line's
    // values to the right. With a count of 0 the label is still written, alone.
    std::string text = services::padded(label, std::max(indent, label.size()));
    std::size_t onLine = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::string next = piece(k);
        // Value and index pairs take 18 columns. After an indent of 12 on an 80-column unit, three
        // reach column 66 and a fourth would reach 84, so the line closes at three. A line holding
        // only the indent is not closed, as that would write a blank line; the oversized piece is
        // added and line() folds it.
        const bool full = text.size() + next.size() > w && text.find_first_not_of(' ') != std::string::npos;
        if (onLine == perLine || full) {
            if (!r.line(text)) return false;
            text = std::string(indent, ' ');
            onLine = 0;
        }
        text += next;
        ++onLine;
    }
    return r.line(text);
}

}  // namespace

bool Ma48Report::integers(std::string_view label, std::span<const std::int32_t> values, int width, std::size_t indent)
{
    return listed(*this, label, cut(static_cast<std::int64_t>(values.size())), 10, indent,
                  [&](std::int64_t k) { return i(values[static_cast<std::size_t>(k)], width); });
}

bool Ma48Report::reals(std::string_view label, std::span<const float> values, std::size_t indent)
{
    return listed(*this, label, cut(static_cast<std::int64_t>(values.size())), 5, indent,
                  [&](std::int64_t k) { return e(values[static_cast<std::size_t>(k)]); });
}

bool Ma48Report::entries(std::string_view label, const float* values, const std::int32_t* indices, std::int64_t count,
                         std::size_t indent)
{
    // Both arrays are read at the same index and must hold all count items when the report is
    // full, or the first ten otherwise.
    return listed(*this, label, cut(count), 5, indent,
                  [&](std::int64_t k) { return e(values[k]) + i(indices[k], 6); });
}

bool reportSizeError(Ma48Report& r, std::string_view routine, std::int32_t code, std::int32_t m, std::int32_t n,
                     std::int32_t ne, std::int64_t la, std::int64_t need, bool& ok)
{
    const std::string because = " Error return from " + std::string(routine) + " because ";
    switch (code) {
    case kInfoBadOrder: ok = r.line(because + "M =" + Ma48Report::i(m, 10) + " and N =" + Ma48Report::i(n, 10)); return true;
    case kInfoNoEntries: ok = r.line(because + "NE =" + Ma48Report::i(ne, 10)); return true;
    case kInfoArraysTooSmall:
        // The second line is tried only when the first was written, so ok tells whether both went
        // out.
        ok = r.line(because + "LA is" + Ma48Report::i(la, 10)) && r.line(" and must be at least" + Ma48Report::i(need, 10));
        return true;
    default: return false;
    }
}

bool reportPermutedMatrix(Ma48Report& r, std::int32_t m, std::int32_t n, const std::int32_t* keep,
                          const std::int32_t* irn, const float* a)
{
    KeepLayout L;
    (void)KeepLayout::make(m, n, 0, L);
    // Reads KEEP by its 1-based position, so the layout offsets can be used as they stand.
    auto K = [&](std::int64_t p) { return keep[p - 1]; };
    const std::int32_t nb = K(L.kblock + 3);
    // One column's part from p to q - 1: the rows (with the values) from
    // column 13, ten (five with values) a line.
    auto column = [&](std::int32_t j, std::int64_t p, std::int64_t q) {
        // The part ends just before q: with p = 9 and q = 12 it is the three entries 9, 10 and 11.
        // Without values only the row indices are listed.
        const std::string label = " Column" + Ma48Report::i(j, 5);
        if (a == nullptr)
            return r.integers(label, std::span<const std::int32_t>(irn + p - 1, static_cast<std::size_t>(q - p)), 6, 12);
        return r.entries(label, a + p - 1, irn + p - 1, q - p, 12);
    };
    if (!r.full() && !r.line(" Only first column of up to 10 blocks printed")) return false;
    if (!r.line(" Diagonal blocks")) return false;
    std::int32_t j1 = 1;
    for (std::int32_t jb = 1; jb <= nb; ++jb) {
        // The order of block jb stands three places after that of the block before it: NBLOCK + 3
        // for block 1, NBLOCK + 6 for block 2.
        const std::int32_t nc = K(L.nblock + 3 * jb);
        if (r.full() || jb <= 10) {
            if (!r.line(" Block" + Ma48Report::i(jb, 5))) return false;
            // j1 is the block's first column in the permuted matrix. Below full level the range
            // shrinks to that column alone.
            const std::int32_t last = r.full() ? j1 + nc - 1 : j1;
            for (std::int32_t j = j1; j <= last; ++j)
                if (!column(j, K(L.iptrd + j), K(L.iptrd + j + 1))) return false;
        }
        j1 += nc;
    }
    // The off-diagonal parts are stored behind the diagonal blocks, so equal end pointers mean
    // there are none and the heading is left out.
    if (K(L.iptro + n + 1) > K(L.iptrd + n + 1)) {
        if (!r.line(" Off-diagonal entries")) return false;
        const std::int32_t last = r.full() ? n : std::min(n, 10);
        // Columns without off-diagonal entries are passed over, whereas the diagonal part above
        // prints every chosen column.
        for (std::int32_t j = 1; j <= last; ++j)
            if (K(L.iptro + j + 1) > K(L.iptro + j) && !column(j, K(L.iptro + j), K(L.iptro + j + 1))) return false;
    }
    return true;
}

bool reportFactors(Ma48Report& r, std::int32_t m, std::int32_t n, const std::int32_t* keep, const float* a,
                   const std::int32_t* irn)
{
    KeepLayout L;
    (void)KeepLayout::make(m, n, 0, L);
    auto K = [&](std::int64_t p) { return keep[p - 1]; };
    const std::int32_t nb = K(L.kblock + 3);
    if (!r.line(" Factorized matrix by blocks")) return false;
    std::int32_t j1 = 1;
    // j1 moves on in the loop header, before jb does, so that it adds the order of the block just
    // handled. This also happens on the continue statements below, and without it later blocks
    // would read the wrong column pointers.
    for (std::int32_t jb = 1; jb <= nb; j1 += K(L.nblock + 3 * jb), ++jb) {
        if (!r.full() && jb > 10) break;
        const std::int32_t nc = K(L.nblock + 3 * jb), np = K(L.mblock + 3 * jb);
        if (!r.line(" Block" + Ma48Report::i(jb, 5) + (np < 0 ? " (triangular)" : ""))) return false;
        // A negative value marks a triangular block, for which no factors are listed.
        if (np < 0) continue;
        // Block 1's position is overwritten by NB; it is first, at 1.
        const std::int64_t f = K(L.kblock) + (jb == 1 ? 1 : K(L.kblock + 3 * jb)) - 1;
        const float* fact = a + f - 1;
        const std::int32_t* irnf = irn + f - 1;
        // The first two places of a block are not column entries, so column 1 starts at 3, one
        // after the 2 returned for k = 0.
        auto iptrl = [&](std::int32_t k) { return k == 0 ? 2 : K(L.iptrl + j1 + k - 1); };
        auto iptru = [&](std::int32_t k) { return K(L.iptru + j1 + k - 1); };
        const std::int32_t last = r.full() ? np : std::min(np, 1);
        for (std::int32_t k = 1; k <= last; ++k) {
            // U runs from u0 to u1 and L from u1 + 1 to l1. For column 1 with IPTRU 4 and IPTRL 9,
            // U is places 3 to 4 and L places 5 to 9.
            const std::int32_t u0 = iptrl(k - 1) + 1, u1 = iptru(k), l1 = iptrl(k);
            if (!r.line(" Column" + Ma48Report::i(k, 5)) || !r.entries(" of U", fact + u0 - 1, irnf + u0 - 1, u1 - u0 + 1, 12) ||
                !r.entries(" of L", fact + u1, irnf + u1, l1 - u1, 12))
                return false;
        }
        // The second index place holds the number of rows of the full block, and its columns are
        // those left after the np sparse ones. With nc 8, np 5 and mf 4 there are 3 columns: 4 row
        // indices, then 3 pivot entries, and 12 reals that start at the same position in the value
        // array.
        const std::int32_t mf = irnf[1], nf = nc - np;
        if (mf < 1 || nf < 1) continue;
        const std::int64_t if1 = iptrl(nc) + 1;
        if (!r.line(" Full block") ||
            !r.integers(" Row indices", std::span<const std::int32_t>(irnf + if1 - 1, static_cast<std::size_t>(mf)), 6, 12) ||
            !r.integers(" Column pivoting information",
                        std::span<const std::int32_t>(irnf + if1 - 1 + mf, static_cast<std::size_t>(nf)), 6, 12) ||
            !r.reals(" Reals by columns", std::span<const float>(fact + if1 - 1, static_cast<std::size_t>(std::int64_t{mf} * nf)), 12))
            return false;
    }
    return true;
}

// One chain of && writes the report in order and stops at the first line that fails. The L and U
// ends and the block positions are listed only when factors is set.
bool reportKeep(Ma48Report& r, std::int32_t m, std::int32_t n, const std::int32_t* keep, bool factors)
{
    KeepLayout L;
    (void)KeepLayout::make(m, n, 0, L);
    auto span = [&](std::int64_t from, std::int64_t count) {
        return std::span<const std::int32_t>(keep + from - 1, static_cast<std::size_t>(count));
    };
    const std::int32_t nb = keep[L.kblock + 3 - 1];
    // The block values stand every third place from their pointer.
    auto blocks = [&](std::string_view label, std::int64_t pointer) {
        // listed does not shorten its list, so the cut is made here, unlike in integers(). k
        // counts from 0 and blocks from 1: the first value stands at pointer + 3.
        return listed(r, label, r.cut(nb), 10, 8,
                      [&](std::int64_t k) { return Ma48Report::i(keep[pointer + 3 * (k + 1) - 1], 6); });
    };
    return r.line(" Contents of KEEP array") &&
           r.line(" Positions of original rows in the permuted matrix") && r.integers("", span(1, m), 6, 0) &&
           r.line(" Positions of columns of permuted matrix in original matrix ") &&
           r.integers("", span(m + 1, n), 6, 0) && r.line(" Pointer information from KEEP") &&
           r.integers(" IPTRD =", span(L.iptrd + 1, n + 1), 6, 8) &&
           r.integers(" IPTRO =", span(L.iptro + 1, n + 1), 6, 8) &&
           (!factors || (r.integers(" IPTRL =", span(L.iptrl + 1, n), 6, 8) &&
                         r.integers(" IPTRU =", span(L.iptru + 1, n), 6, 8))) &&
           r.line(" Block structure information from KEEP") &&
           blocks(" NBLOCK (order blocks) =", L.nblock) &&
           blocks(" MBLOCK (triangular flag and number packed rows) =", L.mblock) &&
           (!factors || blocks(" KBLOCK (position of beginning of block) =", L.kblock));
}

}  // namespace linear
