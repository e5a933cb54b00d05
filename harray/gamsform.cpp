/*
 * Writes coefficients and set element names taken from the shared run tables to text, GAMS-form
 * and Header Array files. Sets go by 1-based numbers, and their names may be used only while their
 * status in the tables is 'k'. The coefficient writer and the set writers get names from one
 * helper and hand finished lines or name lists to lower-level writers. Set definitions that a
 * coefficient needs go out before its statement, tracked by flags the caller keeps between calls.
 * Failures travel in err and end the routine.
 */
#include "harray/gamsform.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "harray/arraytext.hpp"
#include "harray/textwrite.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"
#include "tables/stores.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

// A set's names lie side by side in stel from elad(s) on: with elad 5 and size 3 they are stel(5),
// stel(6) and stel(7). They are brought to 12 characters, the width that putcv and txwcar are
// told. A size of zero or less gives an empty list.
std::vector<std::string> elementsOf(std::int32_t s)
{
    const auto& t = tables::hsinc5();
    const auto& stel = tables::hsinc3().stel;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max(t.ssz(s), 0)));
    for (std::int32_t k = 0; k < t.ssz(s); ++k) names.push_back(services::padded(stel(t.elad(s) + k), 12));
    return names;
}

// True means that err holds no error afterwards, so an error already there on entry also gives
// false.
[[nodiscard]] bool writeLine(int unit, std::string_view fmt, std::string_view text, ErrMsg& err)
{
    services::zvtog("u", unit, fmt, R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
    return !err.isError();
}

}  // namespace

void pqwrig(int unit, char kind, std::int32_t n, std::span<const float> real, const Sizes7& realDims,
            std::span<const std::int32_t> ints, const Sizes7& intDims, std::string_view name, const Sizes7& sets,
            std::int32_t report, std::int32_t setsFirst, std::span<char> written, std::int32_t setList,
            std::string_view label, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWRIG"};
    const auto& t = tables::hsinc5();
    if (kind != 'r' && kind != 'i') return kTrace.internal("E-Unexpected DATTP", err);
    // A count above 7 is taken as 7 and a negative one as a scalar, which keeps the loops inside
    // the seven entries of sets.
    n = std::clamp(n, 0, 7);
    // The numbers index the run tables and, less one, the written flags, so they are checked
    // before either is touched.
    for (std::int32_t k = 0; k < n; ++k)
        if (sets[static_cast<std::size_t>(k)] < 1 || sets[static_cast<std::size_t>(k)] > t.numst)
            return kTrace.internal("E-SETNO problem", err);
    if (setsFirst != 0) {
        if (static_cast<std::int64_t>(written.size()) != t.mmnst) return kTrace.internal("E-MMNST2 problem", err);
        for (std::int32_t k = 0; k < n; ++k) {
            char& flag = written[static_cast<std::size_t>(sets[static_cast<std::size_t>(k)] - 1)];
            // This also covers a set used twice in one coefficient: over sets 3 and 3 the first
            // turn writes the definition and the second stops here.
            if (flag == 'w') continue;
            if (flag != 'n') return kTrace.internal("E-SETDN problem", err);
            tables::pqwseg(unit, sets[static_cast<std::size_t>(k)], err);
            if (kTrace.failed(err)) return;
            // Set after the definition went out without error, so a failed attempt leaves the flag
            // at 'n'.
            flag = 'w';
        }
    }
    std::string line = n == 0 ? "SCALAR " : "PARAMETER ";
    // The name is cut to 10 significant characters; one that is all blanks still contributes a
    // single blank.
    const std::size_t nameLength = std::min<std::size_t>(services::sigLen(name), 10);
    line += name.substr(0, std::max<std::size_t>(nameLength, 1));
    std::string setNames;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t s = sets[static_cast<std::size_t>(k)];
        if (t.stelst(s) != 'k')
            return kTrace.internal("E-The elements of one of the sets have not been specified", err);
        if (k > 0) setNames += ", ";
        setNames += services::trimmedView(t.stnm(s));
    }
    // For a coefficient X over REG and COM the line so far reads "PARAMETER X( REG, COM)"; without
    // setList it stays "PARAMETER X".
    if (n > 0 && setList != 0) line += "( " + setNames + ")";
    line += " " + std::string(label.substr(0, services::sigLen(label))) + " /";
    if (!writeLine(unit, R"(\n%t\n)", line, err)) return kTrace.trace();

    // The ranges are the sets' sizes; the array's extents only place the values.
    Sizes7 range = kOnes7;
    for (std::int32_t k = 0; k < n; ++k) range[static_cast<std::size_t>(k)] = t.ssz(sets[static_cast<std::size_t>(k)]);
    const Sizes7& dims = kind == 'r' ? realDims : intDims;
    const std::size_t held = kind == 'r' ? real.size() : ints.size();
    std::int64_t total = 0;
    std::int64_t room = 0;
    // The extents may not claim more values than the span holds. With the next check, that no set
    // is larger than its extent, this keeps the offsets computed below inside the array.
    if (!services::checkedProduct({range[0], range[1], range[2], range[3], range[4], range[5], range[6]}, total) ||
        !services::checkedProduct({dims[0], dims[1], dims[2], dims[3], dims[4], dims[5], dims[6]}, room) ||
        room > static_cast<std::int64_t>(held))
        return kTrace.internal("E-Array smaller than its sets", err);
    for (std::size_t k = 0; k < 7; ++k)
        if (range[k] > dims[k]) return kTrace.internal("E-Array smaller than its sets", err);
    std::vector<std::vector<std::string>> names(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) names[static_cast<std::size_t>(k)] = elementsOf(sets[static_cast<std::size_t>(k)]);
    const services::RealEdit e20{services::RealForm::E, 20, 12, 0, 0};
    std::string field;
    std::array<std::int32_t, 7> idx{};
    bool wroteAny = false;
    for (std::int64_t c = 0; c < total; ++c) {
        std::int64_t off = 0;
        // Folds the indices into an offset with the first index fastest, using the extents and not
        // the ranges. With extents 4 and 3 and ranges 3 and 2, the last cell has indices 2 and 1
        // and offset 1 * 4 + 2 = 6, although c is 5.
        for (int k = 6; k >= 0; --k) off = off * dims[static_cast<std::size_t>(k)] + idx[static_cast<std::size_t>(k)];
        const float v = kind == 'r' ? real[static_cast<std::size_t>(off)]
                                    : static_cast<float>(ints[static_cast<std::size_t>(off)]);
        // The second condition gives an all-zero coefficient one data line. If some set is empty,
        // total is 0 and the statement is closed with no data at all.
        if (v != 0.0f || (!wroteAny && c == total - 1)) {
            std::string data;
            // Builds the quoted element names joined by points, such as "north"."wheat", ahead of
            // the value; a scalar has the value alone.
            for (std::int32_t k = 0; k < n; ++k) {
                if (k > 0) data += '.';
                data += '"';
                data += services::trimmedView(names[static_cast<std::size_t>(k)][static_cast<std::size_t>(idx[static_cast<std::size_t>(k)])]);
                data += '"';
            }
            data += n > 0 ? "  " : " ";
            (void)services::editReal(v, e20, field);
            data += field;
            if (data.size() > 200) {
                services::zvto1(R"(\n  ** ERROR during internal write.)", " ", 0, err);
                services::zvto1(R"(\n     (IOSTAT value is %i.))", " ", 0, err);
                return kTrace.fail("E-INTERNAL WRITE ERROR", err);
            }
            if (!writeLine(unit, "%t", data, err)) return kTrace.trace();
            wroteAny = true;
        }
        // Steps the indices like an odometer: with ranges 3 and 2, indices 2 and 0 are followed by
        // 0 and 1. Dimensions past n have range 1 and so carry at once.
        for (std::size_t k = 0; k < 7; ++k) {
            if (++idx[k] < range[k]) break;
            idx[k] = 0;
        }
    }
    if (!writeLine(unit, R"(\n%t)", "/;", err)) return kTrace.trace();
    if (report != 0) {
        rprwhs("w", std::string(1, kind), n, range, 0, " ", 78, err);
        if (kTrace.failed(err)) return;
    }
}

// The set number is used on the tables straight away, so the caller must pass a valid one. Form
// 'g' leaves header and longName unused, since pqwseg works from the set number.
void pqwse(char form, int unit, std::int32_t s, std::string_view header, std::string_view longName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWSE"};
    const auto& t = tables::hsinc5();
    if (t.stelst(s) != 'k') return kTrace.unexpected("STELST ", std::string(1, t.stelst(s)), err);
    const std::vector<std::string> names = elementsOf(s);
    const auto count = static_cast<std::int32_t>(names.size());
    if (form == 'h') {
        putcv(unit, header, names, 12, 1, count, 12, longName, err);
    } else if (form == 't') {
        txwcar(unit, names, count, 1, count, 12, 0, header, longName, err);
    } else if (form == 'g') {
        tables::pqwseg(unit, s, err);
    } else {
        return kTrace.internal("E-Unexpected FLFORM", err);
    }
    if (kTrace.failed(err)) return;
}

void pqwase(char form, int unit, bool firstPass, bool postsimPass3, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWASE"};
    const auto& t = tables::hsinc5();
    if (!firstPass && !postsimPass3) return kTrace.internal("E-Expect FSTPAS or PostsimPass3 to be true here", err);
    if (!kTrace.print(R"(\n (Writing all sets with known elements.))", err)) return;
    if (form != 'h') return kTrace.internal("E-Unexpected FLFORM", err);
    // Compares with the element headers of all sets in the tables, including those this pass does
    // not write. Set numbers start at 1, so except 0 leaves none out.
    auto clashes = [&](const std::string& header, std::int32_t except) {
        for (std::int32_t o = 1; o <= t.numst; ++o) {
            if (o == except) continue;
            bool equal = false;
            services::iccheq(header, services::padded(t.stelhd(o), 4), equal, err);
            if (equal) return true;
        }
        return false;
    };
    // An empty result means that no header could be made; 9999 is the largest number that fits in
    // four characters.
    auto numbered = [](std::int64_t h) {
        std::string digits(4, '0');
        services::IntEdit edit{4, 4};
        if (h > 9999 || !services::editIntTo(h, edit, digits.data())) return std::string();
        return digits;
    };
    for (std::int32_t s = 1; s <= t.numst; ++s) {
        if (t.stelst(s) != 'k') continue;
        // When both pass flags are true, firstPass decides and the sets marked 'n' are written.
        if (t.stpostsim(s) != (firstPass ? 'n' : 'y')) continue;
        const std::string own = services::padded(t.stelhd(s), 4);
        std::string header = own;
        std::int32_t except = s;
        // A numbered header is not the set's own, so it must differ from the headers of all sets,
        // hence except 0.
        if (services::sigLen(own) == 0 || own == "    ") {
            header = numbered(s);
            except = 0;
        }
        std::int64_t h = s;
        // With 10 sets, set 3 tries its own header, then the numbers 3, 13, 23 and so on. Steps of
        // numst keep the numbers of different sets apart, because set 4 can reach only 4, 14, 24.
        // Two sets that share a header both end up with numbers.
        while (!header.empty() && clashes(header, except)) {
            // When the set's own header has just clashed, its plain number is still untried, so h
            // must not advance yet.
            if (header != own || except == 0) h += t.numst;
            header = numbered(h);
            except = 0;
        }
        if (err.isError()) return kTrace.trace();
        if (header.empty()) {
            services::zviwer(0, err);
            return kTrace.trace();
        }
        // The fixed part takes 4 + 12 + 1 = 17 characters, which leaves 53 of the 70 for the
        // label.
        std::string longName = "Set " + services::padded(t.stnm(s), 12) + " " + t.stlb(s);
        longName = services::padded(longName, 70);
        services::zvto1(R"( (Set '%t'))", t.stnm(s), 0, err);
        if (kTrace.failed(err)) return;
        const std::vector<std::string> names = elementsOf(s);
        putcv(unit, header, names, 12, 1, static_cast<std::int32_t>(names.size()), 12, longName, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace harray
