/*
 * Does the work around the transfers of read and write statements: finding the last write to a new
 * file, reading a coefficient and vetting its values, copying mapped array sections, and writing a
 * set mapping as text. The routines do not call one another; each works from the tables and spans
 * its caller passes, and the read also looks up element names in the shared run tables. Errors go
 * through the caller's err, and a routine returns at the first one. Checks come before effects
 * where a partial result would mislead: the section copy works out every offset before it moves an
 * element, and a mapping of names is tested whole before its first line.
 */
#include "harray/statementsupport.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "harray/checkonread.hpp"
#include "harray/labelread.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

}  // namespace

// Two passes over the statements: the first numbers the writes, because the logical files are
// listed per write and not per statement; the backward searches then use those numbers to find
// each write's file.
void pqlssw(std::int32_t numig, const WriteSearchTables& t, std::int32_t modelCount, bool afterAll,
            std::string& place, std::int32_t& statement, bool& noExtra)
{
    // The write number of each statement, counted in statement order.
    std::vector<std::int32_t> writeNumber(static_cast<std::size_t>(std::max(numig, 0)) + 1, 0);
    // Types "wr", "rd", "wr" give the numbers 1, 0, 2. Zero marks a statement that is not a write,
    // and slot 0 is unused because statements count from 1.
    std::int32_t w = 0;
    for (std::int32_t s = 1; s <= numig && static_cast<std::size_t>(s) <= t.igtp.size(); ++s)
        if (services::equalTrimmed(t.igtp[static_cast<std::size_t>(s - 1)], "wr"))
            writeNumber[static_cast<std::size_t>(s)] = ++w;
    // Each test guards the index used by the next one: the write number must be within wrfln
    // before the logical file is fetched, and that file (-1 for none) within fltyp before its type
    // is compared. A statement missing from a table simply does not qualify.
    auto qualifies = [&](std::int32_t s) {
        const std::int32_t n = writeNumber[static_cast<std::size_t>(s)];
        if (n == 0) return false;
        if (static_cast<std::size_t>(s) > t.igpostsim.size() || t.igpostsim[static_cast<std::size_t>(s - 1)] != 'n')
            return false;
        if (static_cast<std::size_t>(n) > t.wrfln.size()) return false;
        const std::int32_t lf = t.wrfln[static_cast<std::size_t>(n - 1)];
        if (lf < 1 || static_cast<std::size_t>(lf) > t.fltyp.size()) return false;
        return services::equalTrimmed(t.fltyp[static_cast<std::size_t>(lf - 1)], "new");
    };
    place = "1 ";
    statement = 0;
    // Searching downwards makes the first hit the last such write. The start is cut to the size of
    // igtp, so a numig larger than the table does not lead past its end.
    for (std::int32_t s = std::min<std::int32_t>(numig, static_cast<std::int32_t>(t.igtp.size())); s >= 1; --s)
        if (qualifies(s)) {
            place = "wr";
            statement = s;
            break;
        }
    noExtra = true;
    // Looks again among the statements above modelCount alone. A hit here is the same statement
    // the first search found, since both start from the top, so in effect this pass settles
    // noExtra.
    for (std::int32_t s = std::min<std::int32_t>(numig, static_cast<std::int32_t>(t.igtp.size())); s > modelCount;
         --s)
        if (qualifies(s)) {
            place = "wr";
            statement = s;
            noExtra = false;
            break;
        }
    // Replaces even a write found among the model's own statements: with numig 5, modelCount 5 and
    // a qualifying write at 3, afterAll turns "wr" and 3 into "eu" and 6.
    if (afterAll && noExtra) {
        place = "eu";
        statement = numig + 1;
    }
}

namespace {

// The element at a walk position of a read (dimension 1 fastest over the
// counts), named as the range check names one: the coefficient's name and
// the element names of its arguments (their numbers where the names are
// not known).
std::string elementText(std::string_view coefName, std::int32_t narg, std::span<const std::int32_t> modelSet,
                        std::span<const std::int32_t> fixedElement, const Sizes7& counts, std::int64_t walkPosition)
{
    const tables::Hsinc5& t = tables::hsinc5();
    const tables::Hsinc3& e = tables::hsinc3();
    std::string text(services::trimmedView(coefName));
    // The zero-based position is taken apart one dimension at a time, remainder first. With counts
    // 3 and 4, position 5 leaves 4: 4 % 3 + 1 = 2 for the first argument, then 4 / 3 = 1 gives 1 %
    // 4 + 1 = 2 for the second, so the element is (2,2).
    std::int64_t rest = walkPosition - 1;
    const std::size_t n = static_cast<std::size_t>(std::clamp(narg, 0, 7));
    for (std::size_t k = 0; k < n; ++k) {
        // A count of zero is taken as 1 to keep the remainder and the division below defined.
        const std::int64_t count = std::max<std::int32_t>(counts[k], 1);
        const std::int64_t j = rest % count + 1;
        rest /= count;
        const std::int32_t fixed = k < fixedElement.size() ? fixedElement[k] : 0;
        // An argument fixed to one element shows that element's number, not its place in the walk.
        const std::int64_t position = fixed > 0 ? fixed : j;
        const std::int32_t set = k < modelSet.size() ? modelSet[k] : 0;
        std::string name = std::to_string(position);
        // Names are looked up only for a set whose status letter is 'k'. Its names begin at elad
        // in the common store, so with elad 11 the third element is at 13; a place outside the
        // store leaves the number as the text.
        if (set >= 1 && set <= t.numst && t.stelst(set) == 'k') {
            const std::int64_t at = std::int64_t{t.elad(set)} + position - 1;
            if (at >= 1 && at <= e.mmel) name = std::string(services::trimmedView(e.stel(at)));
        }
        text += (k == 0 ? "(" : ",") + name;
    }
    if (n > 0) text += ")";
    return text;
}

}  // namespace

// Reads first, then tests for a non-finite value, then checks the labelling. The array is already
// filled when either later step fails, so the caller must look at err before using the values.
void pqgr7c(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
            const Sizes7& expected, const SubsetMaps& maps, std::int32_t report, std::string& longName,
            std::string_view checkCode, std::string_view coefName, std::int32_t narg,
            std::span<const std::int32_t> modelSet, std::span<const std::int32_t> fixedElement,
            std::int32_t elementRoom, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQGR7C"};
    const bool check = checkCode.substr(0, 4) != "nnnn";
    // At least one row of labels is made, even when elementRoom is zero or negative.
    SetLabels lab = SetLabels::make(7, std::max(elementRoom, 1), 12, "MMRDEL declared in PQSCRS");
    FirstNonFinite nonFinite;
    fgr7cess(unit, header, array, dims, start, expected, maps, report, longName, check, lab, nonFinite, err);
    if (kTrace.failed(err)) return;
    // This test comes before the return for "nnnn", so a non-finite value stops the read even with
    // the labelling check switched off. A walk position of 0 means none was found.
    if (nonFinite.walkPosition != 0) {
        // A NaN passes every comparison and an infinity every sum: either
        // would spread through the formulas to the results unnoticed.
        const std::string element =
            elementText(coefName, narg, modelSet, fixedElement, expected, nonFinite.walkPosition);
        std::string file;
        std::string access;
        // When the unit cannot be identified the message names its number, so that the report
        // still says where the value came from.
        if (!services::inquireUnit(unit, file, access)) file = "unit " + std::to_string(unit);
        services::zvtog("t", 0, R"(\n \%\% The value of %t read from header '%t')", R"(\n    of file '%t')",
                        R"(\x)", element, header, services::trimmedView(file), 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        services::zvto2r("    is %r, which is not a finite number.", R"(\x)", " ", " ", nonFinite.value, 0.0f, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Value read is not a finite number", err);
    }
    if (!check) return;
    std::int32_t result = 0;
    pqcse(checkCode, header, coefName, narg, modelSet, fixedElement, lab, expected, result, err);
    if (kTrace.failed(err)) return;
}

namespace {

// The section copy of pqtrss and pqtiss.
template <class T>
void sectionCopy(std::string_view name, char action, std::span<T> vector, std::string_view vectorName,
                 const Sizes7& counts, const Sizes7& dims, std::span<T> array, const Sizes7& start,
                 const SectionMaps& maps, ErrMsg& err)
{
    // The trace carries the caller's routine name, so both element types report under their own
    // routine.
    const RoutineTrace kTrace{name};
    std::int64_t d = 0;
    if (!services::checkedProduct({counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6]}, d))
        return kTrace.internal("E-DSVECT problem", err);
    // A vector that is too short is reported by incpar as a size to raise only when copying out of
    // the array and when its name is known ("?" means unknown). The count must also fit 32 bits,
    // as incpar is given it in that width. Otherwise it is an internal error.
    if (d > static_cast<std::int64_t>(vector.size())) {
        if (action == 'f' && vectorName != "?" && d <= std::numeric_limits<std::int32_t>::max()) {
            services::incpar(static_cast<std::int32_t>(d), static_cast<std::int32_t>(vector.size()), vectorName,
                             err);
            if (kTrace.failed(err)) return;
        }
        return kTrace.internal("E-DSVECT problem", err);
    }
    // The section must end within each dimension, and a start above 1 is accepted only with a
    // count of at most 1. With size 5, start 4 and count 1 pass, while start 4 and count 2 fail
    // the second test although they fit.
    for (std::size_t k = 0; k < 7; ++k) {
        if (std::int64_t{start[k]} + counts[k] - 1 > dims[k]) return kTrace.internal("E-BS,N,BD problem", err);
        if (start[k] > 1 && counts[k] > 1) return kTrace.internal("E-BS,N problem", err);
    }
    if (action != 't' && action != 'f') return kTrace.internal("E-ACT problem", err);
    // An empty section ends here, after its arguments were checked. The copy loop below reads the
    // first offset of dimensions 2 to 7 before testing any count, so it needs at least one
    // position in each.
    if (d == 0) return;
    std::int64_t room = 0;
    if (!services::checkedProduct({dims[0], dims[1], dims[2], dims[3], dims[4], dims[5], dims[6]}, room) ||
        room > static_cast<std::int64_t>(array.size()))
        return kTrace.internal("E-Array smaller than its declared sizes", err);

    // Each dimension's positions once: the index through its map, then its
    // offset in the array.  A map that leads outside the array is refused.
    std::array<std::vector<std::int64_t>, 7> offset;
    // Dimension 1 varies fastest: each stride is the product of the sizes before it. With sizes 3
    // and 4, element (2,3) is at 1*1 + 2*3 = 7, counted from zero.
    std::int64_t stride = 1;
    std::size_t chainAt = 0;
    for (std::size_t k = 0; k < 7; ++k) {
        const std::int32_t code = maps.codes[k];
        // Widened before the sign is changed, because the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        const std::size_t entries = static_cast<std::size_t>(code < 0 ? -std::int64_t{code} : code);
        if (chainAt + entries > maps.chain.size()) return kTrace.internal("E-Index map chain too short", err);
        const std::span<const std::int32_t> own = maps.chain.subspan(chainAt, entries);
        // Every dimension takes its entries off the front of what remains of the chain, so codes
        // 2, 0, -1 use entries 1 and 2, none, and entry 3.
        chainAt += entries;
        offset[k].resize(static_cast<std::size_t>(counts[k]));
        for (std::int64_t i = 1; i <= counts[k]; ++i) {
            std::int64_t p = i;
            // Subset maps are applied in turn, each to the result of the one before. If i = 2,
            // entry 0 and SSMP(2) = 4, p becomes 4, and a second entry 10 then reads SSMP(14).
            // Offsets are just added: each entry selects one SSIOS value whatever p is.
            for (std::int32_t e : own) {
                if (code > 0) {
                    const std::int64_t at = p + e;
                    if (at < 1 || at > static_cast<std::int64_t>(maps.ssmp.size()))
                        return kTrace.internal("E-Subset map position out of range", err);
                    p = maps.ssmp[static_cast<std::size_t>(at - 1)];
                } else {
                    if (e < 1 || static_cast<std::size_t>(e) > maps.ssios.size())
                        return kTrace.internal("E-Subset offset position out of range", err);
                    p += maps.ssios[static_cast<std::size_t>(e - 1)];
                }
            }
            // The start shifts the index after its maps. The result is tested against the
            // dimension itself, as a mapped index can leave it even though the unmapped section
            // fitted.
            const std::int64_t pos = p + start[k] - 1;
            if (pos < 1 || pos > dims[k]) return kTrace.internal("E-Mapped index outside the array", err);
            offset[k][static_cast<std::size_t>(i - 1)] = (pos - 1) * stride;
        }
        stride *= dims[k];
    }
    // Zero-based counters for dimensions 2 to 7; the inner loop runs dimension 1. v goes up by one
    // per element and is not reset, so the vector is filled or read without gaps in walk order.
    std::array<std::int64_t, 7> idx{};
    std::int64_t v = 0;
    for (;;) {
        std::int64_t base = 0;
        for (std::size_t k = 1; k < 7; ++k) base += offset[k][static_cast<std::size_t>(idx[k])];
        const std::vector<std::int64_t>& first = offset[0];
        for (std::size_t i = 0; i < first.size(); ++i, ++v) {
            T& a = array[static_cast<std::size_t>(base + first[i])];
            T& x = vector[static_cast<std::size_t>(v)];
            if (action == 't') a = x;
            else x = a;
        }
        // Advances like an odometer: a counter that reaches its count returns to 0 and carries
        // into the next dimension. When the carry leaves dimension 7, every element has been
        // copied.
        std::size_t k = 1;
        for (; k < 7; ++k) {
            if (++idx[k] < counts[k]) break;
            idx[k] = 0;
        }
        if (k == 7) return;
    }
}

}  // namespace

void pqtrss(char action, std::span<float> vector, std::string_view vectorName, const Sizes7& counts,
            const Sizes7& dims, std::span<float> array, const Sizes7& start, const SectionMaps& maps, ErrMsg& err)
{
    sectionCopy<float>("PQTRSS", action, vector, vectorName, counts, dims, array, start, maps, err);
}

void pqtiss(char action, std::span<std::int32_t> vector, std::string_view vectorName, const Sizes7& counts,
            const Sizes7& dims, std::span<std::int32_t> array, const Sizes7& start, const SectionMaps& maps,
            ErrMsg& err)
{
    sectionCopy<std::int32_t>("PQTISS", action, vector, vectorName, counts, dims, array, start, maps, err);
}

void wrmptx(char form, int unit, std::string_view name, std::span<const std::int32_t> values, std::int64_t offset,
            std::int32_t domain, std::int32_t codomain, const services::FArray<std::int32_t>& ssz,
            const SetNameTables& tables, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRMPTX"};
    if (form != 'i' && form != 'c') return kTrace.internal("E-Unexpected WRTP", err);
    const std::int32_t n = ssz(domain);
    const std::int32_t m = ssz(codomain);
    const bool domainNames = tables.elad(domain) >= 1;
    const bool codomainNames = tables.elad(codomain) >= 1;
    if (form == 'c' && !codomainNames) return kTrace.internal("E-Unexpected CODESK for WRTP c", err);
    // Element i is read at offset + i, counted from 1: offset 10 with 4 elements needs values 11
    // to 14, so the span must hold at least 14.
    if (offset < 0 || offset + n > static_cast<std::int64_t>(values.size()))
        return kTrace.internal("E-Mapping values shorter than the domain", err);
    const std::string nm(services::trimmedView(name));
    const std::string a(services::trimmedView(tables.stnm(domain)));
    const std::string b(services::trimmedView(tables.stnm(codomain)));
    auto value = [&](std::int32_t i) { return values[static_cast<std::size_t>(offset + i - 1)]; };
    auto element = [&](std::int32_t set, std::int32_t e) -> const std::string& {
        return tables.stel(tables.elad(set) - 1 + e);
    };
    // A name outside the codomain would come from another set or beyond the
    // element store: refuse the whole mapping before its first line.
    if (form == 'c')
        for (std::int32_t i = 1; i <= n; ++i)
            if (value(i) < 1 || value(i) > m)
                return kTrace.fail("E-Mapping " + nm + ": element " + std::to_string(i) + " maps to " +
                                       std::to_string(value(i)) + ", not in 1 to " + std::to_string(m),
                                   err);
    // Each line is cut to 128 characters. The result is false once err holds a failure, which ends
    // the mapping at that line.
    auto write = [&](std::string line) {
        if (line.size() > 128) line.resize(128);
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", line, " ", " ", 0, 0, 0.0f, 0.0f, err);
        return !kTrace.failed(err);
    };
    std::string longName = "Mapping " + nm + " from " + a + "(" + std::to_string(n) + ") to " + b + "(" +
                           std::to_string(m) + ")";
    if (longName.size() > 70) longName.resize(70);
    // The array's header takes two lines: the count with the type of the values, then the quoted
    // long name, cut to 70 characters, closed by a semicolon.
    if (!write(" " + std::to_string(n) + (form == 'i' ? " integer longname" : " strings length 12 longname"))) return;
    if (!write(R"( ")" + longName + R"(" ;)")) return;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t v = value(i);
        std::string line;
        std::string comment;
        if (form == 'i') {
            // The number fills columns 1 to 10; a wider one keeps all its
            // digits and one blank before the comment.
            line = std::to_string(v);
            line = line.size() < 10 ? services::padded(line, 10) : line + " ";
            // With form 'i' a value outside the codomain is still written and flagged in its
            // comment. This branch must come first, since the last one uses v to look up a name.
            if (v < 1 || v > m) {
                comment = "! %% Value not in the required range 1 to " + std::to_string(m);
            } else if (!codomainNames) {
                comment = domainNames ? "! " + element(domain, i) + " maps to element number " + std::to_string(v) +
                                            " of set " + b
                                      : "! Element number " + std::to_string(i) + " of set " + a +
                                            " maps to element number " + std::to_string(v) + " of set " + b;
            } else {
                comment = domainNames ? "! " + std::string(services::trimmedView(element(domain, i))) + " maps to " +
                                            element(codomain, v)
                                      : "! Element number " + std::to_string(i) + " of set " + a + " maps to " +
                                            element(codomain, v);
            }
            // 10 columns of number and 118 of comment make 128. A number of 10 digits takes 11
            // columns with its blank, and the cut in write then drops the last character.
            if (comment.size() > 118) comment.resize(118);
        } else {
            // The name gets 15 columns, which leaves 113 of the 128 for the comment.
            line = services::padded(element(codomain, v), 15);
            comment = domainNames ? "! " + std::string(services::trimmedView(element(domain, i))) + " maps to " +
                                        element(codomain, v)
                                  : "! Element number " + std::to_string(i) + " of set " + a + " maps to " +
                                        element(codomain, v);
            if (comment.size() > 113) comment.resize(113);
        }
        if (!write(line + comment)) return;
    }
}

}  // namespace harray
