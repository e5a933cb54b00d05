/*
 * Gives the tables small working versions of five services from the layer above: offsets in the
 * condensed system, component positions, argument texts and subset flags. The functions keep no
 * state of their own; the text ones read set and element names from the shared run tables, which
 * must be filled first. The object installs them on construction and puts the former table back
 * when it ends.
 */
#include "tables/tests/support/upperservices_double.hpp"

#include <string>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace tables::testing {

namespace {

// Adds a piece whole or not at all. Once a piece does not fit, full stays set and later pieces are
// dropped, even short ones that would fit. The text keeps its size; length tells how much is used.
void put(std::string& text, std::int32_t& length, std::string_view piece, bool& full)
{
    if (full) return;
    if (static_cast<std::size_t>(length) + piece.size() > text.size()) {
        full = true;
        return;
    }
    text.replace(static_cast<std::size_t>(length), piece.size(), piece);
    length += static_cast<std::int32_t>(piece.size());
}

void pqrcbfDouble(std::int32_t numvc, std::span<const std::int32_t> ncp, std::span<const char> vcstat,
                  std::int32_t numeq, std::span<const std::int32_t> neq, std::span<const char> eqstat,
                  std::span<std::int32_t> colbf, std::span<std::int32_t> rowbf, std::int32_t& totcol,
                  std::int32_t& totrow, ErrMsg& err)
{
    // The offset is stored before the object's own size is added, and only status 'c' adds to it.
    // Sizes 3, 4, 2 with statuses c, s, c give offsets 0, 3, 3 and a total of 5.
    auto count = [](std::int32_t n, std::span<const std::int32_t> size, std::span<const char> stat,
                    std::span<std::int32_t> before, std::int32_t& total) {
        std::int32_t t = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            before[static_cast<std::size_t>(i - 1)] = t;
            if (stat[static_cast<std::size_t>(i - 1)] == 'c') t += size[static_cast<std::size_t>(i - 1)];
        }
        total = t;
    };
    // The test for fewer than one variable comes first, so the status is not read at index -1.
    // Only lists of at most one variable are checked; a longer one without a 'c' returns a total
    // of 0.
    if (numvc <= 1 && (numvc < 1 || vcstat[static_cast<std::size_t>(numvc - 1)] != 'c'))
        return services::RoutineTrace{"PQRCBF"}.internal("E-No vectors in condensed system", err);
    if (numeq <= 1 && (numeq < 1 || eqstat[static_cast<std::size_t>(numeq - 1)] != 'c'))
        return services::RoutineTrace{"PQRCBF"}.internal("E-No equations in condensed system", err);
    count(numvc, ncp, vcstat, colbf, totcol);
    count(numeq, neq, eqstat, rowbf, totrow);
}

void zvcntaDouble(std::int32_t component, std::int32_t nargs, std::span<const std::int32_t> sizes,
                  std::span<std::int32_t> positions, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVCNTA"};
    if (nargs > 7) return kTrace.internal("E-NARG too big", err);
    // The first argument varies fastest. Component 4 with sizes 2 and 3 leaves a rest of 3, which
    // gives position 2 and a rest of 1, then position 2 again.
    std::int64_t rest = component - 1;
    std::int64_t product = 1;
    for (std::int32_t k = 0; k < nargs; ++k) {
        const std::int32_t div = sizes[static_cast<std::size_t>(k)];
        if (div <= 0) return kTrace.internal("E-Cannot divide by DIV here", err);
        product *= div;
        positions[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(rest % div) + 1;
        rest /= div;
    }
    // Checked after the loop because the product is known only then, so the positions are already
    // written when the range is refused. Without arguments only component 1 is accepted.
    if (component < 1 || component > product) return kTrace.internal("E-Argument out of range", err);
}

void zvagstDouble(std::int32_t nargs, std::span<const std::int32_t> setNumbers, std::string_view separator,
                  std::string& text, std::int32_t& length, ErrMsg& err)
{
    // The caller fixes the width by the size of text; it is blanked, not resized.
    text.assign(text.size(), ' ');
    length = 0;
    bool full = false;
    put(text, length, "(", full);
    for (std::int32_t k = 0; k < nargs; ++k) {
        if (k > 0) put(text, length, separator, full);
        put(text, length, services::trimmedView(hsinc5().stnm(setNumbers[static_cast<std::size_t>(k)])), full);
    }
    put(text, length, ")", full);
    if (full) services::RoutineTrace{"ZVAGST"}.internal("E-CHAR too short", err);
}

void zvatc2Double(std::int32_t nargs, std::span<const std::int32_t> positions,
                  std::span<const std::int32_t> setNumbers, std::string_view separator, bool quote,
                  std::string& text, std::int32_t& length, ErrMsg& err)
{
    text.assign(text.size(), ' ');
    length = 0;
    bool full = false;
    // No arguments give "1", a single argument stands bare, and two or more are put in
    // parentheses.
    if (nargs == 0) put(text, length, "1", full);
    if (nargs >= 2) put(text, length, "(", full);
    for (std::int32_t k = 0; k < nargs; ++k) {
        if (k > 0) put(text, length, separator, full);
        const std::int32_t set = setNumbers[static_cast<std::size_t>(k)];
        const std::int32_t pos = positions[static_cast<std::size_t>(k)];
        if (hsinc5().stelst(set) == 'k') {
            // elad is the place of the set's first name, so with elad 3, position 2 reads name 4.
            // Sets without known names show the position number instead.
            const std::string name(services::trimmedView(hsinc3().stel(hsinc5().elad(set) + pos - 1)));
            put(text, length, quote ? "\"" + name + "\"" : name, full);
        } else {
            put(text, length, std::to_string(pos), full);
        }
    }
    if (nargs >= 2) put(text, length, ")", full);
    if (full) services::RoutineTrace{"ZVATC2"}.internal("E-CHAR too short", err);
}

// A pointer equal to the count means the whole variable is in and 0 means none of it; only a value
// between them uses entries of list. Counts 3, 4, 2 with pointers 3, 2, 0 and list {1, 4} give
// flags 111 1001 00, so walked is 9 and flagged 5.
void sbsetDouble(std::int32_t nvars, std::span<const std::int32_t> counts, std::span<const std::int32_t> pointers,
                 std::span<const std::int32_t> list, std::span<std::int32_t> flags, std::int32_t& walked,
                 std::int32_t& flagged, ErrMsg& /*err*/)
{
    walked = 0;
    flagged = 0;
    std::size_t l = 0;
    for (std::int32_t v = 0; v < nvars; ++v) {
        const std::int32_t n = counts[static_cast<std::size_t>(v)];
        const std::int32_t p = pointers[static_cast<std::size_t>(v)];
        std::size_t next = l;
        for (std::int32_t c = 1; c <= n; ++c) {
            bool in = p == n;
            // One cursor moves through the list, so a variable's entries must be in ascending
            // order. The bound keeps it from reading the entries of the next variable.
            if (p > 0 && p < n && next < l + static_cast<std::size_t>(p) && list[next] == c) {
                in = true;
                ++next;
            }
            flags[static_cast<std::size_t>(walked)] = in ? 1 : 0;
            ++walked;
            if (in) ++flagged;
        }
        // Variables that are wholly in or out have no entries in the list, so the start moves on
        // only for partial ones.
        if (p > 0 && p < n) l += static_cast<std::size_t>(p);
    }
}

}  // namespace

// The former table is saved in the initialiser list, before the body replaces it.
UpperServicesDouble::UpperServicesDouble() : saved_(upperServices())
{
    UpperServices s;
    s.pqrcbf = pqrcbfDouble;
    s.zvcnta = zvcntaDouble;
    s.zvagst = zvagstDouble;
    s.zvatc2 = zvatc2Double;
    s.sbset = sbsetDouble;
    setUpperServices(std::move(s));
}

UpperServicesDouble::~UpperServicesDouble() { setUpperServices(std::move(saved_)); }

}  // namespace tables::testing
