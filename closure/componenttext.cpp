/*
 * Turns component numbers, matrix columns and equation rows into texts such as name(e1,e2), and
 * converts between component numbers and argument positions. eqdvlh and zveqn0 walk cumulative
 * counts to find the object and its component, then hand both to zvcta2 when names are at hand.
 * zvcta2 gets the positions from zvcnta and the argument part from zvatc2, and joins them to the
 * object's name. zvparg and zvagst stand apart from that path. The tables come in as arguments,
 * and just the run... functions read the run's modules. After a call that can fail, err is tested
 * before its results are used, because texts, lengths and positions may be partly set.
 */
#include "closure/componenttext.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "services/arrayutil.hpp"
#include "services/core/farray.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// Tables are numbered from 1 here and spans from 0. The argument must be at least 1: 0 would turn
// into the largest std::size_t, not into a small negative index.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The room of an output text, filled from the left.
class TextRoom {
public:
    // Keeps a reference, so the text must outlive the room and must not be resized by others while
    // it is being filled.
    explicit TextRoom(std::string& text) : text_(text) {}
    std::int32_t used() const { return used_; }
    // Cannot wrap below 0, because put() moves used_ only after the piece has been found to fit.
    std::size_t left() const { return text_.size() - static_cast<std::size_t>(used_); }
    // False (nothing written) when the piece does not fit.
    [[nodiscard]] bool put(std::string_view piece)
    {
        if (piece.size() > left()) return false;
        // Overwrites as many characters as it puts in, so the text keeps its declared length and
        // left() stays right.
        text_.replace(static_cast<std::size_t>(used_), piece.size(), piece);
        used_ += static_cast<std::int32_t>(piece.size());
        return true;
    }
    // The position as a left-justified integer in the room left; a number
    // that does not fit is zvpitc's error.
    void putNumber(std::int32_t value, ErrMsg& err)
    {
        // The digits are made in a buffer as wide as the room left, so a number too wide is
        // refused by zvpitc before anything reaches the text.
        std::string digits(left(), ' ');
        std::int32_t n = 0;
        services::zvpitc(value, digits, n, err);
        if (err.isError()) return;
        (void)put(std::string_view(digits).substr(0, static_cast<std::size_t>(n)));
    }

private:
    std::string& text_;
    std::int32_t used_ = 0;
};

// A text cut or blank-padded to the caller's declared length.
void deliver(std::string_view built, std::string& text)
{
    // text.size() is the declared length and is never changed: with 10 characters of room, a
    // 14-character text loses its last 4 and a 6-character one gets 4 blanks.
    const std::size_t n = std::min(built.size(), text.size());
    text.replace(0, n, built.substr(0, n));
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(n), text.end(), ' ');
}

// The significant length, at most 20 characters of a name.
std::string_view objectName(std::string_view name) { return services::trimmedView(name.substr(0, 20)); }

}  // namespace

// The result holds spans, not copies, so it must be fetched again once the arrays behind it are
// reallocated. The fields are filled by position: sizes and offsets have the same type, as do set
// names and element names, so a swap would still compile.
SetTables runSetTables()
{
    const tables::Hsinc5& t5 = tables::hsinc5();
    return {whole(t5.ssz), whole(t5.stelst), whole(t5.elad), whole(t5.stnm), whole(tables::hsinc3().stel)};
}

// Also the first member of runColumnTables(), so columns and single condensed variables are named
// from the same entries. Argument counts and set numbers share a type, and their order here must
// follow ObjectTables.
ObjectTables runCondensedVariables()
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    return {t1.numcvc, whole(t1.cvcnam), whole(t1.cvcnin), whole(t1.cvcstn)};
}

ColumnTables runColumnTables()
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    return {runCondensedVariables(), whole(t1.cvcncp), whole(t1.endcmp), whole(tables::hsinc5().endlst)};
}

// The inner braces fill the ObjectTables of the equations, the last value is the status letters
// that zveqn0 tests.
RowTables runRowTables()
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    return {{t1.numeq, whole(t1.eqnam), whole(t1.eqnind), whole(t1.eqstn)}, whole(t1.eqstat)};
}

// Works from the slowest argument down to the first, dividing by the product of the earlier sizes.
// With sizes 3 and 4, component 8 leaves 7: 7 / 3 gives 2, so position 3 in the second set, and
// the remainder 1 gives position 2 in the first.
void zvcnta(std::int32_t component, std::int32_t nargs, std::span<const std::int32_t> sizes,
            std::span<std::int32_t> positions, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCNTA"};
    // The arrays the caller passes hold at most kMaxArguments entries.
    const auto room =
        static_cast<std::int32_t>(std::min({sizes.size(), positions.size(), std::size_t{kMaxArguments}}));
    if (nargs > room) return kTrace.internal("E-NARG too big", err);
    if (nargs <= 0) return;

    // The running products of the sizes, the divisors of the positions.  A
    // set without a size (0 or not yet worked out) leaves no divisor after
    // it; a product past the largest integer divides every component number
    // to 0, so it is held there.
    std::array<std::int64_t, kMaxArguments + 1> product{};
    // Entry i holds the product of the first i sizes, so the divisor of argument j is entry j - 1,
    // which is at(j). The extra element takes the product of all seven sizes, which is stored but
    // not used as a divisor.
    product[0] = 1;
    for (std::int32_t i = 1; i <= nargs; ++i) {
        std::int64_t p = product[at(i)];
        if (p >= 1 && sizes[at(i)] >= 1) {
            if (!services::checkedProduct({p, sizes[at(i)]}, p)) p = std::numeric_limits<std::int64_t>::max();
        } else {
            p = 0;
        }
        product[at(i + 1)] = p;
    }

    std::int64_t rest = static_cast<std::int64_t>(component) - 1;
    for (std::int32_t j = nargs; j >= 1; --j) {
        const std::int64_t div = product[at(j)];
        // Met when a set before argument j has no size: sizes 0 and 4 give divisor 0 for the
        // second argument. It must stand before the division.
        if (div < 1) return kTrace.internal("E-Cannot divide by DIV here", err);
        const std::int64_t q = rest / div;
        const std::int32_t size = sizes[at(j)];
        // Just the last argument can show a component number that is too large, since for the
        // others the remainder is already below the product of the sizes up to and including
        // theirs. With sizes 3 and 4, component 13 gives 12 / 3 = 4, not below 4.
        if (j == nargs && q >= size) {
            services::zvtog("t", 0, "CMPNO=%i, NARG=%i, N1=%r, SETSZ(NARG)=%r", R"(\x)", R"(\x)", " ", " ", " ",
                            component, nargs, static_cast<float>(q), static_cast<float>(size), err);
            if (kTrace.failed(err)) return;
            return kTrace.internal("E-CMPNO too big", err);
        }
        // Catches what the test above does not, such as component 0: the rest is -1, which reaches
        // the first argument and gives position 0 there.
        if (q + 1 < 1 || q + 1 > size) return kTrace.internal("E-Argument out of range", err);
        positions[at(j)] = static_cast<std::int32_t>(q + 1);
        rest -= q * div;
    }
}

// The inverse of zvcnta for order 'f'. Positions 2 and 3 in sets of sizes 3 and 4 give 1 + 2 * 3 +
// 1 = 8; order 'l' gives 1 * 4 + 2 + 1 = 7.
std::int32_t zvparg(char order, std::int32_t maxArgs, std::int32_t nargs, std::span<const std::int32_t> sizes,
                    std::span<const std::int32_t> positions, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPARG"};
    if (nargs > maxArgs) {
        kTrace.internal("E-MMARG is not large enough", err);
        return 0;
    }
    if (order != 'f' && order != 'l') {
        kTrace.internal("E-Unexpected FASTIN", err);
        return 0;
    }
    // The formulas are written out for these many arguments only.
    const std::int32_t limit = order == 'f' ? 10 : kMaxArguments;
    if (nargs > limit) {
        kTrace.internal("E-Not implemented", err);
        return 0;
    }
    // A scalar has the single component 1, but it gets here only after the tests of maxArgs and
    // order, so a wrong order letter is an error for scalars too.
    if (nargs <= 0) return 1;
    if (std::min(sizes.size(), positions.size()) < static_cast<std::size_t>(nargs)) {
        kTrace.internal("E-MMARG is not large enough", err);
        return 0;
    }
    // Positions and sizes are taken as given, so the number is worked out
    // wide, each partial value held within +-2^70 (a product past that can
    // only end past every 32-bit number, unless a later factor is 0); a
    // number no 32-bit component number can hold is refused, never wrapped.
    using Wide = __int128;
    // A held value times a 32-bit size or position stays near 2^102, well inside 128 bits, so no
    // step can overflow before it is held again.
    constexpr Wide kCap = Wide{1} << 70;
    const auto held = [](Wide v) { return v > kCap ? kCap : (v < -kCap ? -kCap : v); };
    Wide number = 0;
    if (order == 'f') {
        Wide stride = 1;
        for (std::int32_t j = 1; j <= nargs; ++j) {
            number = held(number + (Wide{positions[at(j)]} - 1) * stride);
            // The stride is multiplied after its use, so the last size has no effect on the
            // number.
            stride = held(stride * sizes[at(j)]);
        }
    } else {
        // Nested multiplication: each step shifts the number so far by the next size. The first
        // size multiplies 0 and so has no effect.
        for (std::int32_t j = 1; j <= nargs; ++j) number = held(number * sizes[at(j)] + Wide{positions[at(j)]} - 1);
    }
    number += 1;
    // The range is tested after the final 1 is added, so the largest 32-bit number is still
    // accepted and the next one refused.
    if (number > std::numeric_limits<std::int32_t>::max() || number < std::numeric_limits<std::int32_t>::min()) {
        kTrace.internal("E-Component number too big", err);
        return 0;
    }
    return static_cast<std::int32_t>(number);
}

void zvagst(std::int32_t nargs, std::span<const std::int32_t> setNumbers, std::span<const std::string> setNames,
            std::string_view separator, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVAGST"};
    text.assign(text.size(), ' ');
    // Set to its final value only at the end, so after an error length is 0 although the text may
    // hold the first names.
    length = 0;
    if (nargs <= 0) return;
    // A list shorter than the arguments is the caller's fault, like a name
    // that would pass the text's end.
    services::tstlei(nargs, static_cast<std::int64_t>(setNumbers.size()), "E 3 110", err);
    if (kTrace.checkFailed(err)) return;
    const std::string_view sep = separator.empty() ? std::string_view(" ") : separator.substr(0, 1);
    TextRoom room(text);
    (void)room.put("(");
    for (std::int32_t i = 1; i <= nargs; ++i) {
        const std::string_view name = services::trimmedView(setNames[at(setNumbers[at(i)])]);
        // The extra 1 is for the separator or closing bracket after the name. Because both are
        // known to fit, the results of put() can be dropped; a text of length 0, where even the
        // opening bracket was not written, is caught here as well.
        services::tstlei(static_cast<std::int64_t>(name.size()) + 1, static_cast<std::int64_t>(room.left()), "E 3 110",
                         err);
        if (kTrace.checkFailed(err)) return;
        (void)room.put(name);
        (void)room.put(i < nargs ? sep : std::string_view(")"));
    }
    length = room.used();
}

void zvatc2(std::int32_t nargs, std::span<const std::int32_t> positions, std::span<const std::int32_t> setNumbers,
            const SetTables& sets, std::string_view separator, bool quote, std::string& text, std::int32_t& length,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVATC2"};
    const auto room0 = std::min({positions.size(), setNumbers.size(), std::size_t{kMaxArguments}});
    services::tstlei(nargs, static_cast<std::int64_t>(room0), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;

    text.assign(text.size(), ' ');
    length = 0;
    TextRoom room(text);
    // Sets length to what has been written so far, so that text and length agree when the room
    // runs out.
    auto tooShort = [&] {
        length = room.used();
        kTrace.fail("E-CHAR too short", err);
    };
    if (nargs <= 0) {
        if (!room.put("1")) return tooShort();
        length = room.used();
        return;
    }
    // Brackets are put here for two or more arguments only. A single argument comes back bare, and
    // zvcta2 adds its brackets.
    if (nargs >= 2 && !room.put("(")) return tooShort();
    const std::string_view sep = separator.substr(0, services::sigLen(separator));
    for (std::int32_t i = 1; i <= nargs; ++i) {
        if (i > 1 && !room.put(sep)) return tooShort();
        const std::int32_t set = setNumbers[at(i)];
        const std::int32_t position = positions[at(i)];
        // Without known element names the position itself is shown, never in quotes, so one text
        // can mix both forms, as in ("steel",3).
        if (sets.states[at(set)] != 'k') {
            room.putNumber(position, err);
            if (kTrace.failed(err)) {
                length = room.used();
                return;
            }
            continue;
        }
        // A position outside the set would read another set's names.
        const std::int64_t entry = static_cast<std::int64_t>(sets.offsets[at(set)]) + position - 1;
        // An entry is the set's offset plus the position less 1: offset 5 and position 3 give name
        // 7. The test on the entry itself also guards against offsets that point outside the name
        // table.
        if (position < 1 || position > sets.sizes[at(set)] || entry < 1 ||
            entry > static_cast<std::int64_t>(sets.elements.size()))
            return kTrace.internal("E-Argument out of range", err);
        const std::string& stored = sets.elements[at(entry)];
        // A stored name must have its full 12 characters before it is cut to 12 and trimmed.
        services::tstlei(12, static_cast<std::int64_t>(stored.size()), "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
        const std::string_view name = services::trimmedView(std::string_view(stored).substr(0, 12));
        // Name and both quotes are measured together, so a name is never left with only its
        // opening quote, and the puts that follow cannot fail.
        const std::size_t need = name.size() + (quote ? 2 : 0);
        if (need > room.left()) return tooShort();
        if (quote) (void)room.put("\"");
        (void)room.put(name);
        if (quote) (void)room.put("\"");
    }
    if (nargs >= 2 && !room.put(")")) return tooShort();
    length = room.used();
}

std::int32_t zvcta2(std::int32_t object, std::int32_t component, const ObjectTables& objects, const SetTables& sets,
                    std::string_view separator, bool quote, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCTA2"};
    const auto known = static_cast<std::int64_t>(std::min(objects.names.size(), objects.argCounts.size()));
    // Tested against the tables' real lengths as well as the count, because the object number
    // indexes both names and argument counts below.
    if (object < 1 || object > objects.count || object > known) {
        kTrace.internal("E-VCNO out of range", err);
        return length;
    }
    const std::int32_t nargs = objects.argCounts[at(object)];
    std::int64_t first = 0;
    // Sums the argument counts of the earlier objects: with counts 2, 0, 1 the third object's set
    // numbers start after 2 entries.
    services::inttot(static_cast<std::int32_t>(objects.argCounts.size()), object - 1, objects.argCounts, first, err);
    if (kTrace.failed(err)) return length;
    // The object's own set numbers; a list too short shows in the callees'
    // argument checks.
    const std::span<const std::int32_t> own =
        first <= static_cast<std::int64_t>(objects.setNumbers.size())
            ? objects.setNumbers.subspan(static_cast<std::size_t>(first),
                                         std::min(objects.setNumbers.size() - static_cast<std::size_t>(first),
                                                  static_cast<std::size_t>(std::max(nargs, 0))))
            : std::span<const std::int32_t>();

    std::array<std::int32_t, kMaxArguments> sizes{};
    std::array<std::int32_t, kMaxArguments> positions{};
    // n falls below nargs when set numbers are missing or there are more than kMaxArguments
    // arguments. zvcnta is given nargs with spans of n entries and refuses the mismatch, so zvatc2
    // is not reached.
    const std::size_t n = std::min(own.size(), sizes.size());
    for (std::size_t k = 0; k < n; ++k) sizes[k] = sets.sizes[at(own[k])];
    zvcnta(component, nargs, std::span<const std::int32_t>(sizes.data(), n), std::span<std::int32_t>(positions.data(), n),
           err);
    if (kTrace.failed(err)) return length;
    // The argument part is built apart from the caller's text and must fit these 100 characters,
    // quotes and separators included; otherwise zvatc2's error goes back and text is left as it
    // was.
    std::string args = services::blanks(100);
    std::int32_t m = 0;
    zvatc2(nargs, std::span<const std::int32_t>(positions.data(), n), own.first(n), sets, separator, quote, args, m,
           err);
    if (kTrace.failed(err)) return length;

    const std::string_view name = objectName(objects.names[at(object)]);
    const auto l = static_cast<std::int32_t>(name.size());
    const std::string_view argText = std::string_view(args).substr(0, static_cast<std::size_t>(m));
    std::string built(name);
    if (nargs <= 0) {
        length = l;
    } else if (nargs == 1) {
        built.append("(").append(argText).append(")");
        length = l + m + 2;
    } else {
        built.append(argText);
        length = l + m;
    }
    deliver(built, text);
    return length;
}

// Columns are the endogenous components, variable after variable. With components 3 and 4,
// endogenous counts 3 and 2 and the list 1, 4, column 5 is the second endogenous component of
// variable 2, and list entry 2 makes that component 4.
void eqdvlh(std::int32_t column, const ColumnTables& columns, LabelSwitches labels, const SetTables& sets,
            std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"EQDVLH"};
    const ObjectTables& vars = columns.variables;
    // The walk stops at the shortest of the tables, so a column past their end is reported as not
    // found.
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(
        {vars.count, static_cast<std::int64_t>(columns.components.size()),
         static_cast<std::int64_t>(columns.endCounts.size())}));
    std::int64_t before = 0;
    std::int64_t listAt = 0;
    std::int32_t variable = 0;
    std::int32_t component = 0;
    for (std::int32_t v = 1; v <= n; ++v) {
        const std::int32_t endo = columns.endCounts[at(v)];
        const std::int32_t all = columns.components[at(v)];
        if (column <= before + endo) {
            variable = v;
            const std::int64_t k = column - before;
            // All components are endogenous, so the place among them is the component number and
            // the list is not read.
            if (endo == all) {
                component = static_cast<std::int32_t>(k);
            } else {
                services::tstlei(listAt + k, static_cast<std::int64_t>(columns.endList.size()), "E 1 110", err);
                if (kTrace.checkFailed(err)) return;
                component = columns.endList[at(listAt + k)];
            }
            break;
        }
        before += endo;
        // The list pointer moves only past partly endogenous variables. Moving it for a wholly
        // endogenous one would shift the entries of every later variable.
        if (endo > 0 && endo < all) listAt += endo;
    }
    if (variable == 0) return kTrace.internal("E-variable number not found", err);

    if (labels.all()) {
        zvcta2(variable, component, vars, sets, ",", true, text, length, err);
        if (kTrace.failed(err)) return;
        return;
    }
    std::string number = services::blanks(12);
    std::int32_t digits = 0;
    services::zvpitc(component, number, digits, err);
    if (kTrace.failed(err)) return;
    std::string built = "Variable \"";
    built.append(services::trimmedView(std::string_view(vars.names[at(variable)]).substr(0, 80)));
    built.append("\", component number ").append(std::string_view(number).substr(0, static_cast<std::size_t>(digits)));
    deliver(built, text);
    // Measured on the delivered text, so it allows for a cut to the caller's length.
    length = static_cast<std::int32_t>(services::sigLen(text));
}

// Subtracts each equation's number of rows until the row falls inside one. If the first equation
// has one argument over a set of 3 and the second is a scalar, row 4 is component 1 of the second.
void zveqn0(std::int32_t row, LabelSwitches labels, const SetTables& sets, const RowTables& rows, bool statusTest,
            std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVEQN0"};
    if (!labels.all()) {
        std::string number = services::blanks(12);
        std::int32_t digits = 0;
        services::zvaitc(row, number, digits, err);
        if (kTrace.failed(err)) return;
        deliver("number " + number.substr(0, static_cast<std::size_t>(digits)), text);
        // 7 is the length of "number " with its blank.
        length = 7 + digits;
        return;
    }
    const ObjectTables& eqs = rows.equations;
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(
        {eqs.count, static_cast<std::int64_t>(eqs.argCounts.size()), static_cast<std::int64_t>(rows.status.size())}));
    std::int64_t before = 0;
    std::int64_t listAt = 0;
    for (std::int32_t e = 1; e <= n; ++e) {
        const std::int32_t nargs = eqs.argCounts[at(e)];
        // Every equation's arguments are walked past, whether it has rows
        // or not: the list holds all of them.
        const std::int64_t first = listAt;
        listAt += std::max(nargs, 0);
        // A skipped equation adds nothing to the rows counted, but its arguments have already been
        // passed in the list, so the order of these two steps matters.
        if (statusTest && rows.status[at(e)] != 'c') continue;
        // Its rows: the product of its sets' sizes (none for an empty or
        // unsized set; a product past the largest integer holds every row).
        std::int64_t count = 1;
        // A scalar equation does not enter this loop and keeps the count of 1, its single row.
        for (std::int32_t k = 0; k < nargs; ++k) {
            const std::int64_t entry = first + k;
            // The count then covers just the arguments found. If the row falls in this equation,
            // zvcta2 reports the missing entries through zvcnta.
            if (entry >= static_cast<std::int64_t>(eqs.setNumbers.size())) break;
            const std::int64_t size = sets.sizes[at(eqs.setNumbers[static_cast<std::size_t>(entry)])];
            if (size < 1) {
                count = 0;
                break;
            }
            if (!services::checkedProduct({count, size}, count)) count = std::numeric_limits<std::int64_t>::max();
        }
        if (row - before <= count) {
            zvcta2(e, static_cast<std::int32_t>(row - before), eqs, sets, ",", true, text, length, err);
            if (kTrace.failed(err)) return;
            return;
        }
        // Reached only when the row lies beyond this equation, so the sum stays below row and
        // cannot overflow, even though a count may be held at the largest 64-bit integer.
        before += count;
    }
    kTrace.internal("E-EQBLNO problem no 1", err);
}

}  // namespace closure
