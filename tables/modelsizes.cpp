#include "tables/modelsizes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpri.hpp"
#include "blocks/pqtpsi.hpp"
#include "manref/zvmanref.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/arraysize.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/upperservices.hpp"

namespace tables {

using services::RoutineTrace;

namespace {

// The bound of the guard: 1.01 times the largest integer, in single
// precision (2,168,958,464 for 2147483647).
double guardBound(std::int32_t maxInt) { return static_cast<double>(1.01f * static_cast<float>(maxInt)); }

[[nodiscard]] bool isGuardedStatus(char s) { return s == 'c' || s == 'b' || s == 'B'; }

// A text of exactly `width` characters: `s` cut or blank-padded.
std::string fitted(std::string_view s, std::size_t width)
{
    std::string t(s.substr(0, std::min(s.size(), width)));
    t.resize(width, ' ');
    return t;
}

}  // namespace

void pqcvsiz(std::string_view type, std::int32_t number, std::int32_t& size, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCVSIZ"};
    const Hsinc1& m = hsinc1();
    const Hsinc5& r = hsinc5();
    std::int32_t nind = 0;
    std::int32_t first = 0;
    const FArray<std::int32_t>* sets = nullptr;
    std::string label;
    bool guard = true;
    if (type == "cs") {
        if (number < 1 || number > m.numcs) return kTrace.internal("E - csno out of range", err);
        nind = m.csnind(number);
        first = m.csstnp(number);
        sets = &m.csstn;
        label = "Coefficient " + fitted(m.csnam(number), 12);
    } else if (type == "vc") {
        if (number < 1 || number > m.numvc) return kTrace.internal("E - vcno out of range", err);
        nind = m.vcnind(number);
        first = m.vcstnp(number);
        sets = &m.vcstn;
        label = "Variable " + fitted(m.vcnam(number), 15);
        guard = isGuardedStatus(m.vcstat(number));
    } else {
        return kTrace.internal("E-bad csvctp (cs/vc)", err);
    }
    label.resize(80, ' ');

    std::vector<std::int32_t> factors;
    factors.reserve(static_cast<std::size_t>(std::max(0, nind)));
    std::uint32_t wrapping = 1;
    for (std::int32_t k = 0; k < nind; ++k) {
        const std::int32_t s = r.ssz((*sets)(first + k));
        if (s < 0) return kTrace.internal("E-Set size should not be negative", err);
        factors.push_back(s);
        wrapping *= static_cast<std::uint32_t>(s);
    }

    if (guard) {
        std::int32_t product = 0;
        pqtarsz(factors, label, product, err);
        if (kTrace.failed(err)) return;
        if (product != static_cast<std::int32_t>(wrapping)) return kTrace.internal("E-SIZE1 problem", err);
        size = product;
        return;
    }
    std::int32_t maxInt = 0;
    largestInteger("PQCVSIZ", maxInt, err);
    if (err.isError()) return;
    std::int64_t product = 0;
    checkedSize(factors, label, maxInt, "PQCVSIZ", product, err);
    if (err.isError()) return;
    size = static_cast<std::int32_t>(product);
}

void pqcvac(std::string_view type, std::int32_t number, bool byNumber, std::int32_t component,
            std::span<const std::int32_t, 7> positions, std::string_view separator, bool quote, std::string& name,
            std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCVAC"};
    const Hsinc1& m = hsinc1();
    std::array<std::int32_t, 7> sets{};
    std::int32_t nind = 0;
    std::string objectName;
    auto fromPool = [&](const FArray<std::int32_t>& counts, const FArray<std::int32_t>& pool) -> bool {
        std::int64_t before = 0;
        services::inttot(static_cast<std::int32_t>(counts.size()), number - 1, whole(counts), before, err);
        if (kTrace.failed(err)) return false;
        nind = counts(number);
        for (std::int32_t k = 0; k < nind && k < 7; ++k) sets[static_cast<std::size_t>(k)] = pool(before + 1 + k);
        return true;
    };
    if (type == "cs") {
        nind = m.csnind(number);
        for (std::int32_t k = 0; k < nind && k < 7; ++k) sets[static_cast<std::size_t>(k)] = m.csstn(m.csstnp(number) + k);
        objectName = m.csnam(number);
    } else if (type == "va") {
        nind = m.vcnind(number);
        for (std::int32_t k = 0; k < nind && k < 7; ++k) sets[static_cast<std::size_t>(k)] = m.vcstn(m.vcstnp(number) + k);
        objectName = m.vcnam(number);
    } else if (type == "vb") {
        if (!fromPool(m.bvcnin, m.bvcstn)) return;
        objectName = m.bvcnam(number);
    } else if (type == "vc") {
        if (!fromPool(m.cvcnin, m.cvcstn)) return;
        objectName = m.cvcnam(number);
    } else {
        return kTrace.unexpected("CSVCTP:", fitted(type, 2), err);
    }
    const std::string field = fitted(objectName, 15);
    const auto nameLength = static_cast<std::int32_t>(std::max<std::size_t>(1, services::sigLen(field)));
    const std::span<const std::int32_t> argSets(sets.data(), static_cast<std::size_t>(std::clamp(nind, 0, 7)));

    std::array<std::int32_t, 7> pos{};
    std::string text = services::blanks(128);
    std::int32_t textLength = 0;
    bool setNames = false;
    if (byNumber) {
        if (component > 0) {
            std::array<std::int32_t, 7> sizes{1, 1, 1, 1, 1, 1, 1};
            std::int64_t size = 1;
            for (std::int32_t k = 0; k < nind && k < 7; ++k) {
                sizes[static_cast<std::size_t>(k)] = hsinc5().ssz(sets[static_cast<std::size_t>(k)]);
                size *= sizes[static_cast<std::size_t>(k)];
            }
            if (component > size) {
                services::zvto2("ThisName=%t, cmpno=%i, ThisSize=%i", R"(\x)", services::trimmedView(field), " ",
                                component, static_cast<std::int32_t>(size), err);
                if (kTrace.failed(err)) return;
                services::zvto1("CSVCNO=%i, CSVCTP=%t", type, number, err);
                if (kTrace.failed(err)) return;
                return kTrace.internal("E-CMPNO out of range", err);
            }
            upperServices().zvcnta(component, nind, sizes, pos, err);
            if (kTrace.failed(err)) return;
        } else if (component == 0) {
            upperServices().zvagst(nind, argSets, ",", text, textLength, err);
            if (kTrace.failed(err)) return;
            setNames = true;
        } else {
            return kTrace.internal("E-Unexpected Cmpno", err);
        }
    } else {
        std::copy(positions.begin(), positions.end(), pos.begin());
    }
    if (nind >= 1 && !setNames) {
        upperServices().zvatc2(nind, std::span<const std::int32_t>(pos.data(), argSets.size()), argSets, separator, quote, text,
               textLength, err);
        if (kTrace.failed(err)) return;
    }

    std::string result;
    if (nind <= 0) {
        result = field;
        length = nameLength;
    } else if (nind == 1 && !setNames) {
        result = field.substr(0, static_cast<std::size_t>(nameLength)) + "(" +
                 text.substr(0, static_cast<std::size_t>(textLength)) + ")";
        length = nameLength + textLength + 2;
    } else {
        result = field.substr(0, static_cast<std::size_t>(nameLength)) +
                 text.substr(0, static_cast<std::size_t>(textLength));
        length = nameLength + textLength;
    }
    name = fitted(result, name.size());
}

void pqbpre(ErrMsg& /*err*/)
{
    Hsinc1& m = hsinc1();
    blocks::pqtpri().rcmemTop = 0;
    blocks::pqtpri().icmemTop = 0;
    for (std::int32_t i = 1; i <= m.numcs; ++i) m.cswkst(i) = m.cssmch(i) == 'y' ? 0 : -1;
    for (std::int32_t i = 1; i <= m.numcs; ++i)
        for (std::int32_t k = 1; k <= 7; ++k) m.csdim(i, k) = k <= m.csnind(i) ? -1 : 1;
    blocks::pqtpsi().nssmp = 0;
    Hsinc5& r = hsinc5();
    for (std::int32_t i = 1; i <= r.numss; ++i) r.ssmpst(i) = 0;
}

void pqapr1(bool preliminary, CoefficientTotals& totals, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQAPR1"};
    Hsinc1& m = hsinc1();
    Hsinc5& r = hsinc5();
    std::int32_t maxInt = 0;
    largestInteger("PQAPR1", maxInt, err);
    if (err.isError()) return;
    blocks::pqprei().layoutFixed = 1;

    // The tops are kept in 64 bits: a memory that passes the largest
    // integer is refused by name instead of wrapping into negative starts.
    std::int64_t realTop = 0;
    std::int64_t intTop = 0;
    double* const realTotal = preliminary ? &totals.real : &totals.realPostsim;
    double* const intTotal = preliminary ? &totals.integer : &totals.integerPostsim;
    *realTotal = 0.0;
    *intTotal = 0.0;
    const char chosen = preliminary ? 'n' : 'y';
    const std::string_view realName = preliminary ? "RCMEM" : "RCMEMPS";
    const std::string_view intName = preliminary ? "ICMEM" : "ICMEMPS";
    auto storeTops = [&] {
        if (preliminary) {
            blocks::pqtpri().rcmemTop = static_cast<std::int32_t>(realTop);
            blocks::pqtpri().icmemTop = static_cast<std::int32_t>(intTop);
        } else {
            psimmod2().tprcmps = static_cast<std::int32_t>(realTop);
            psimmod2().tpicmps = static_cast<std::int32_t>(intTop);
        }
    };
    storeTops();
    const double bound = guardBound(maxInt);

    for (std::int32_t i = 1; i <= m.numcs; ++i) {
        if (m.cspostsim(i) != chosen) continue;
        for (std::int32_t k = 1; k <= 7; ++k) m.csdim(i, k) = k <= m.csnind(i) ? r.ssz(m.csstn(m.csstnp(i) + k - 1)) : 1;
        std::int32_t size = 0;
        pqcvsiz("cs", i, size, err);
        if (kTrace.failed(err)) return;
        if (preliminary && m.cswkst(i) == -1) {
            m.cswkst(i) = 0;
            continue;
        }
        std::int64_t* top = nullptr;
        double* total = nullptr;
        std::string_view memName;
        if (m.cstp(i) == 'r') {
            top = &realTop;
            total = realTotal;
            memName = realName;
        } else if (m.cstp(i) == 'i') {
            top = &intTop;
            total = intTotal;
            memName = intName;
        } else {
            return kTrace.internal("E-Unexpected CSTP", err);
        }
        const std::int64_t start = *top + 1;
        const std::int64_t newTop = *top + size;
        const double newTotal = *total + size;

        if (blocks::pqbas1().ishesket != 0) {
            // A top past the largest integer is one that a 32-bit top
            // shows as negative.
            const bool realBad = (top == &realTop ? newTotal : *realTotal) > bound ||
                                 (top == &realTop ? newTop : realTop) > maxInt;
            const bool intBad = (top == &intTop ? newTotal : *intTotal) > bound ||
                                (top == &intTop ? newTop : intTop) > maxInt;
            if (realBad || intBad) {
                services::zvto2(R"(\n \%\% Size of %t exceeds %i. This is not allowed %t.)", R"(\x)",
                                intBad ? intName : realName, "with HESKET", maxInt, 0, err);
                if (kTrace.failed(err)) return;
                manref::manreftt("zkd9.4.1.2", "[See section 4.1.2 of ZKD-9.]", err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Important array too large for HESKET", err);
            }
        }
        if (newTop > maxInt || start > maxInt) return refuseTooLarge(memName, maxInt, "PQAPR1", err);

        m.cswkst(i) = static_cast<std::int32_t>(start);
        *top = newTop;
        *total = newTotal;
        storeTops();
    }
    r.ssmpst(r.numss + 1) = blocks::pqtpsi().nssmp + 1;
}

void pqobsz(std::int32_t count, std::span<const std::int32_t> nind, std::span<const std::int32_t> setNumbers,
            std::span<const char> marks, std::string_view what, std::span<std::int32_t> sizes, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQOBSZ"};
    const Hsinc5& r = hsinc5();
    std::int32_t maxInt = -1;
    std::size_t next = 0;
    std::vector<std::int32_t> factors;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(std::max(0, nind[static_cast<std::size_t>(i)]));
        const std::size_t first = next;
        next += n;
        const char mark = marks[static_cast<std::size_t>(i)];
        if (mark == 'n') {
            sizes[static_cast<std::size_t>(i)] = 0;
            continue;
        }
        if (mark != 'y') return kTrace.internal("E-Unexpected OBINCH", err);
        factors.clear();
        for (std::size_t k = 0; k < n; ++k) factors.push_back(r.ssz(setNumbers[first + k]));
        if (maxInt < 0) {
            largestInteger("PQOBSZ", maxInt, err);
            if (err.isError()) return;
        }
        std::int64_t product = 0;
        checkedSize(factors, std::string(what) + " " + std::to_string(i + 1), maxInt, "PQOBSZ", product, err);
        if (err.isError()) return;
        sizes[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(product);
    }
}

void pqpreq(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQPREQ"};
    Hsinc1& m = hsinc1();
    Hsinc5& r = hsinc5();
    pqobsz(m.numvc, whole(m.vcnind), whole(m.vcstn), whole(m.vcpgch), "Variable", whole(m.ncp), err);
    if (kTrace.failed(err)) return;
    pqobsz(m.numeq, whole(m.eqnind), whole(m.eqstn), whole(m.eqpgch), "Equation", whole(m.neq), err);
    if (kTrace.failed(err)) return;
    upperServices().pqrcbf(m.numvc, whole(m.ncp), whole(m.vcstat), m.numeq, whole(m.neq), whole(m.eqstat), whole(m.colbf), whole(m.rowbf),
           m.totcol, m.totrow, err);
    if (kTrace.failed(err)) return;

    // Both limits are tested, so that a user sees every one to raise.
    bool tooSmall = false;
    services::incpar(m.totrow, r.mmnrow, "MMNROW", err);
    if (err.isError()) {
        tooSmall = true;
        err.at(1) = ' ';
    }
    services::incpar(m.totcol, r.mmncol, "MMNCOL", err);
    if (err.isError()) {
        tooSmall = true;
        err.at(1) = ' ';
    }
    if (!tooSmall) return;
    services::zvto1(R"(\n \%\% At least one of the parameters MMNROW,MMNCOL %s)", "has a value which is too small.",
                    0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-At least one of MMNROW,MMNCOL is too small", err);
}

void pqapr2(bool report, SystemSizes& out, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQAPR2"};
    Hsinc1& m = hsinc1();
    const Hsinc5& r = hsinc5();
    std::int32_t maxInt = 0;
    largestInteger("PQAPR2", maxInt, err);
    if (err.isError()) return;
    out = SystemSizes{};
    if (!report) return;
    const double bound = guardBound(maxInt);

    // Running counts as the system has always kept them: a 32-bit count that
    // wraps (emulated unsigned) beside a double one.
    struct Count {
        std::uint32_t wrapping = 0;
        double exact = 0.0;
        void add(std::int64_t n)
        {
            wrapping += static_cast<std::uint32_t>(n);
            exact += static_cast<double>(n);
        }
        std::int32_t value() const { return static_cast<std::int32_t>(wrapping); }
        [[nodiscard]] bool tooMany(double bound) const { return exact > bound || value() < 0; }
    };

    std::vector<std::int32_t> sizes(static_cast<std::size_t>(std::max(0, m.numvc)), 0);
    for (std::int32_t i = 1; i <= m.numvc; ++i) {
        for (std::int32_t k = 1; k <= 7; ++k) m.vcdim(i, k) = k <= m.vcnind(i) ? r.ssz(m.vcstn(m.vcstnp(i) + k - 1)) : 1;
        pqcvsiz("vc", i, sizes[static_cast<std::size_t>(i - 1)], err);
        if (kTrace.failed(err)) return;
    }

    Count rows;
    std::int32_t eqCondensed = 0;
    std::vector<std::int32_t> factors;
    for (std::int32_t i = 1; i <= m.numeq; ++i) {
        if (m.eqstat(i) != 'c') continue;
        ++eqCondensed;
        factors.clear();
        for (std::int32_t k = 0; k < m.eqnind(i); ++k) factors.push_back(r.ssz(m.eqstn(m.eqstnp(i) + k)));
        std::int64_t size = 0;
        checkedSize(factors, "Equation " + fitted(m.eqnam(i), 20), maxInt, "PQAPR2", size, err);
        if (err.isError()) return;
        rows.add(size);
    }

    Count cols;
    Count condBack;
    Count simulation;
    Count endogenous = rows;
    std::int32_t nc = 0, nb = 0, nsB = 0, no = 0;
    float sumB = 0.0f, sumSB = 0.0f, sumO = 0.0f;
    std::int32_t maxc = 1;
    for (std::int32_t i = 1; i <= m.numvc; ++i) {
        const std::int32_t size = sizes[static_cast<std::size_t>(i - 1)];
        const char s = m.vcstat(i);
        if (s == 'c') {
            ++nc;
            cols.add(size);
        } else if (s == 'b') {
            ++nb;
            sumB += static_cast<float>(size);
            endogenous.add(size);
        } else if (s == 's' || s == 'B') {
            ++nsB;
            sumSB += static_cast<float>(size);
        } else if (s == 'o') {
            ++no;
            sumO += static_cast<float>(size);
        }
        if (s == 'c' || s == 'b') {
            condBack.add(size);
            maxc = std::max(maxc, size);
        }
        if (isGuardedStatus(s)) simulation.add(size);
    }

    struct Test {
        bool failed;
        std::string_view format;
        std::string_view text;
        std::string_view error;
    };
    const bool sim = m.pgdsim;
    const Test tests[] = {
        {rows.tooMany(bound), R"(\n \%\% It seems that there are more than %i rows \n%t)", "     in the Equations Matrix.",
         "E-Too many rows"},
        {cols.tooMany(bound), R"(\n \%\% It seems that there are more than %i columns \n%t)",
         "     in the Equations Matrix.", "E-Too many columns"},
        {sim && condBack.tooMany(bound), R"(\n \%\% It seems that there are more than %i total\n%t)",
         "     components in all condensed+backsolved variables.", "E-Too many condensed+backsolved components"},
        {sim && simulation.tooMany(bound), R"(\n \%\% It seems that there are more than %i total\n%t)",
         "     components in all variables in the simulation.", "E-Too many components of simulation variables"},
        {sim && endogenous.tooMany(bound), R"(\n \%\% It seems that there are more than %i components \n%t)",
         "     of endogenous (including backsolved) variables.", "E-Too many endog+backsolved components"},
    };
    for (const Test& t : tests) {
        if (!t.failed) continue;
        services::zvto2(t.format, R"(\n    At present VARNOCK does not allow this.)", t.text, " ", maxInt, 0, err);
        if (kTrace.failed(err)) return;
        manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail(t.error, err);
    }

    out.rows = rows.value();
    out.rowsDouble = rows.exact;
    out.cols = cols.value();
    out.colsDouble = cols.exact;
    out.maxComponents = maxc;
    out.maxComponentsDouble = std::max(1.0, static_cast<double>(maxc));

    const float components = static_cast<float>(out.cols) + sumB + sumSB + sumO;
    const float equations = static_cast<float>(out.rows) + sumB + sumSB;
    std::string t1 = services::blanks(20), t2 = services::blanks(20), t3 = services::blanks(20);
    auto sizeText = [&](float v, std::string& t) {
        zvrpsize(v, t, err);
        return !kTrace.failed(err);
    };
    if (!kTrace.print(R"(\n ------- MODEL REPORT ------)", err)) return;
    if (!kTrace.print(" The un-condensed model contains:", err)) return;
    if (!sizeText(components, t1) || !sizeText(equations, t2)) return;
    services::zvto2("     %i variables comprising %t components",
                    R"(\n and %i equation blocks comprising %t separate equations.)", t1, t2, m.numvc, m.numeq, err);
    if (kTrace.failed(err)) return;
    if (!sizeText(sumB, t1)) return;
    services::zvto2(R"(\n     %i variables (comprising %t components) will be %t.)", R"(\x)", t1, "backsolved for", nb,
                    0, err);
    if (kTrace.failed(err)) return;
    if (!sizeText(sumSB, t1)) return;
    services::zvto2("     %i variables (comprising %t components) were %t.", R"(\x)", t1, "substituted out", nsB, 0,
                    err);
    if (kTrace.failed(err)) return;
    if (!sizeText(sumO, t1)) return;
    services::zvto1("     %i variables (comprising %t components) were omitted.", t1, no, err);
    if (kTrace.failed(err)) return;
    if (!kTrace.print(R"(\n So the condensed model contains:)", err)) return;
    if (!sizeText(static_cast<float>(out.cols), t1) || !sizeText(static_cast<float>(out.rows), t3)) return;
    services::zvto2("     %i variables comprising %t components",
                    R"(\n and %i equation blocks comprising %t separate equations.)", t1, t3, nc, eqCondensed, err);
    if (kTrace.failed(err)) return;
    if (!kTrace.print(R"( ------- END OF MODEL REPORT ------\n)", err)) return;
}

void zvrpsize(float value, std::string& text, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVRPSIZE"};
    if (value < 0.0f) return kTrace.internal("E-Expect InputReal to be positive", err);
    float shown = value;
    std::string_view word;
    if (value >= 10000000.0f) {
        shown = value / 1000000.0f;
        word = "million";
    } else if (value >= 10000.0f) {
        shown = value / 1000.0f;
        word = "thousand";
    }
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::trunc(static_cast<double>(shown)));
    std::string piece(digits);
    if (piece.size() + 1 + word.size() > text.size()) return kTrace.internal("E-OutputString too short", err);
    if (!word.empty()) piece += " " + std::string(word);
    text.assign(text.size(), ' ');
    text.replace(0, piece.size(), piece);
}

void pqlevc(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQLEVC"};
    Hsinc1& m = hsinc1();
    Hsinc5& r = hsinc5();
    std::int64_t total = 0;
    std::int32_t k = 0;
    r.tlval = 0;
    for (std::int32_t i = 1; i <= m.numvc; ++i) {
        if (m.vcstat(i) != 'c' && m.vcstat(i) != 'b') continue;
        ++k;
        if (k > m.numbvc || k > m.vclvc1.size()) continue;   // counted, reported below
        const bool levels = m.vclev(i) != 0;
        m.vclvc1(k) = levels ? 'y' : 'n';
        if (levels) total += m.ncp(i);
    }
    if (k != m.numbvc) return kTrace.internal("E-Unexpected KBVC", err);
    std::int32_t maxInt = 0;
    largestInteger("PQLEVC", maxInt, err);
    if (err.isError()) return;
    if (total > maxInt) return refuseTooLarge("Levels values", maxInt, "PQLEVC", err);
    r.tlval = static_cast<std::int32_t>(total);
}

}  // namespace tables
