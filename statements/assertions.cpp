// The reports of a failed assertion.
#include "statements/assertions.hpp"

#include <string>

#include "blocks/pqbas1.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"

namespace statements {

using namespace services;

namespace {

// The limit is the largest number fourDigits can turn into a four-character header.
constexpr std::int32_t kMaxHeaders = 9999;
// The first CSRIG entry of an assertion statement.
constexpr std::int32_t kAssertionMark = -100;

// An empty name counts as unnamed just as an all-blank one does, since the search finds no
// non-blank character in either.
bool unnamed(std::string_view name) { return name.find_first_not_of(' ') == std::string_view::npos; }

// IGLNO of the statement being carried out; a statement number outside the
// table would read past it, which the statement routines never allow.
[[nodiscard]] bool currentLine(std::int32_t& line, const RoutineTrace& trace, ErrMsg& err)
{
    const std::int32_t ig = aritherror().currentIGNO;
    const auto& iglno = tables::hsinc5().iglno;
    // On failure `line` keeps its old value, so callers must return without using it.
    if (ig < 1 || ig > iglno.size()) {
        trace.unexpected("currentigno=", std::to_string(ig), err);
        return false;
    }
    line = iglno(ig);
    return true;
}

// Pads with zeros on the left, so 42 becomes "0042". `n` must lie between 0 and 9999: with five
// digits the unsigned subtraction 4 - h.size() would wrap to a huge insertion count.
std::string fourDigits(std::int32_t n)
{
    std::string h = std::to_string(n);
    h.insert(0, 4 - h.size(), '0');
    return h;
}

}  // namespace

void pqasf1(std::int32_t& holds, std::int32_t q, std::string_view name, std::span<const std::int32_t> positions,
            std::span<const std::int32_t> sets, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQASF1"};
    auto& b = blocks::pqbas1();
    // The count goes up before any early return, so positions that are not shown are still counted
    // and pqasf2 can work out how many were suppressed.
    const std::int32_t n = ++b.numassfailpos;
    holds = 0;
    bool shown = true;
    // With 'w' a second limit applies: naswn, the warnings already completed by pqasf2, must not
    // exceed mxaswn. It stays the same while one assertion's positions are reported.
    if (b.doasch == 'y') shown = n <= b.mxassfailpos;
    else if (b.doasch == 'w') shown = n <= b.mxassfailpos && b.naswn <= b.mxaswn;
    if (!shown) return;

    if (unnamed(name)) {
        std::int32_t line = 0;
        if (!currentLine(line, kTrace, err)) return;
        zvto1(R"(\n \%\% The assertion at line number %i does not hold)", " ", line, err);
    } else {
        zvto1(R"(\n \%\% Assertion "%t" does not hold)", name, 0, err);
    }
    if (kTrace.failed(err)) return;
    // An assertion without quantifiers has no position to describe, so the first message is the
    // whole report.
    if (q <= 0) return;
    // The sizes are tested before first(q) below, which is undefined on a span shorter than q.
    if (q > kMaxQuantifiers || positions.size() < static_cast<std::size_t>(q) ||
        sets.size() < static_cast<std::size_t>(q))
        return kTrace.unexpected("number of quantifiers ", std::to_string(q), err);

    auto& atc = statementServices().zvatc2;
    if (!atc) return kTrace.internal("E-Element text ZVATC2 not installed", err);
    ArgumentText args;
    args.nargs = q;
    args.positions = positions.first(static_cast<std::size_t>(q));
    args.sets = sets.first(static_cast<std::size_t>(q));
    args.separator = ",";
    args.quote = true;
    std::string text = blanks(256);
    std::int32_t length = 0;
    atc(args, text, length, err);
    if (kTrace.failed(err)) return;
    // A negative length cast to size_t would become huge and substr would then take all 256
    // characters, trailing blanks included; an unusable length is therefore replaced by the
    // significant length of the text.
    if (length < 0 || static_cast<std::size_t>(length) > text.size()) length = static_cast<std::int32_t>(sigLen(text));
    zvto2("  when %t %t.", R"(\x)", q == 1 ? "quantifier is" : "quantifiers are",
          std::string_view(text).substr(0, static_cast<std::size_t>(length)), 0, 0, err);
    if (kTrace.failed(err)) return;
}

void pqasf2(std::string_view caller, std::string_view name, std::int32_t& holds, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQASF2"};
    auto& b = blocks::pqbas1();
    // With 8 failing positions and a limit of 5, this reports 3 suppressed. Under 'w' the line is
    // left out once naswn exceeds mxaswn, because pqasf1 then showed no positions at all.
    if (b.numassfailpos > b.mxassfailpos && (b.doasch != 'w' || b.naswn <= b.mxaswn)) {
        zvto1(R"(\n [Suppressed another %i positions where assertion failed.])", " ",
              b.numassfailpos - b.mxassfailpos, err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t line = 0;
    if (!currentLine(line, kTrace, err)) return;
    const std::string_view zqd = trimmedView(b.zqdfilename);
    if (unnamed(name)) {
        zvto1(R"(\n Assertion at line number %i does not hold. ZQD file is\b  "%t".)", zqd, line, err);
    } else {
        zvto1(R"(\n Assertion "%t" does not hold.)", name, 0, err);
        if (kTrace.failed(err)) return;
        zvto1(R"( This Assertion is at line number %i in the ZQD file\b  "%t".)", zqd, line, err);
    }
    if (kTrace.failed(err)) return;
    // The values are written before the choice between warning and stop, so both outcomes have
    // them. An error while writing returns first, and then `holds` stays 0 and no warning is
    // counted.
    pqasfcv(caller, aritherror().currentIGNO, name, err);
    if (kTrace.failed(err)) return;
    if (b.doasch == 'w') {
        holds = 1;
        ++b.naswn;
        return;
    }
    kTrace.fail("E-Assertion does not hold", err);
}

void pqasfcv(std::string_view /*caller*/, std::int32_t ig, std::string_view name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQASFCV"};
    const auto& t1 = tables::hsinc1();
    const auto& t5 = tables::hsinc5();
    // Entries of the statements before ig, then this one's: a statement
    // number outside the table, or entries the pool does not hold, are
    // missing entries.
    std::int64_t skip = 0;
    std::int32_t m = 0;
    const bool listed = ig >= 1 && ig <= t5.ncsrig.size();
    if (listed) {
        // The entries of all statements lie end to end in csrig, so a list starts after the sum of
        // the earlier counts. With counts 3, 2 and 4, statement 3 has skip 5: its mark is entry 6
        // and its objects are entries 7 to 9.
        inttot(static_cast<std::int32_t>(t5.ncsrig.size()), ig - 1,
               std::span<const std::int32_t>(t5.ncsrig.data(), static_cast<std::size_t>(t5.ncsrig.size())), skip, err);
        if (kTrace.failed(err)) return;
        m = t5.ncsrig(ig);
    }
    // The order of these tests matters: the pool bound is checked before csrig(skip + 1) is read.
    // Failing them gives only a note, not an error, so pqasf2 still finishes its report.
    if (!listed || m < 1 || skip + m > t5.csrig.size() || t5.csrig(skip + 1) != kAssertionMark) {
        zvto(R"( \%\%  [Unable to write values - the formula is NOT\n     an assertion OR no information yet in csrig()])",
             err);
        if (kTrace.failed(err)) return;
        return;
    }
    if (m < 2) return;

    auto& b = blocks::pqbas1();
    std::string first, last;
    std::int32_t written = 0;
    bool sorry = false;
    for (std::int32_t i = 2; i <= m; ++i) {
        // The sign tells the kind: a positive entry is a coefficient number, a negative one is a
        // variable number negated.
        const std::int32_t e = t5.csrig(skip + i);
        // An entry naming no object would index outside the name tables.
        if (e == 0 || (e > 0 && (e > t1.numcs || e > t1.csnam.size())) ||
            (e < 0 && (-e > t1.numvc || -e > t1.vcnam.size())))
            return kTrace.unexpected("ThisCVNO=", std::to_string(e), err);
        const std::string object = e > 0 ? t1.csnam(e) + "   " : t1.vcnam(-e);
        // The counter lives in the shared block and is not reset here, so numbering continues from
        // one failed assertion to the next. It advances before the write, so a failed write still
        // uses up its number.
        if (b.assertfailheaders < kMaxHeaders) {
            ++b.assertfailheaders;
            const std::string header = fourDigits(b.assertfailheaders);
            // Headers never become available again once they run out, so if anything is written,
            // entry 2 was written and `first` is set. `last` is filled only from the second array
            // on.
            if (i == 2) first = header;
            else last = header;
            std::string longName = "Values of " + std::string(trimmedView(object)) + " in assertion " +
                                   std::string(trimmedView(name));
            // Brings the long name to exactly 70 characters, padding a short one and cutting a
            // long one.
            longName.resize(70, ' ');
            auto& write = statementServices().pqwcvv;
            if (!write) return kTrace.internal("E-Value writer PQWCVV not installed", err);
            write(e > 0 ? "cs" : "vc", e > 0 ? e : -e, b.assertfailunit, header, longName, err);
            if (kTrace.failed(err)) return;
            ++written;
        } else if (!sorry) {
            // The apology appears once per call, naming the first object left out; later entries
            // are still checked but skipped silently.
            sorry = true;
            zvto1(R"( [Sorry unable to write values of "%t" - have run out of headers])", object, 0, err);
            if (kTrace.failed(err)) return;
        }
    }
    if (written == 0) return;
    const std::string_view file = trimmedView(b.assertfailfilename);
    if (written == 1)
        zvto2(R"( [Have written coeff/var values to header "%t")", R"(\n  of file "%t".])", first, file, 0, 0, err);
    else
        zvtog("t", 0, R"( [Have written coeff/var values to headers "%t" to "%t")", R"(\n  of file "%t".])", R"(\x)",
              first, last, file, 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
}

}  // namespace statements
