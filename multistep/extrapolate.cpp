#include "multistep/extrapolate.hpp"

#include <algorithm>
#include <cmath>

#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/fpflags.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using namespace services::switches;

using namespace services;

namespace {

struct AgreementEntry {
    std::string_view tag;
    std::string_view meaning;
};

constexpr std::array<AgreementEntry, kAgreementCodes> kAgreement{{
    {"EMA", "Last two results equal to machine accuracy"},
    {"ERA", "Last two results equal to required accuracy"},
    {"XMA", "Three extrapolations equal to machine accuracy"},
    {"XRA", "Three extrapolations equal to required accuracy"},
    {"C0 ", "Confidence that the result is zero"},
    {"FC0", "Fair confidence that the result is zero"},
    {"CX ", "Confidence in the extrapolated result"},
    {"FCX", "Fair confidence in the extrapolated result"},
    {"MVC", "Monotonic, results very close together"},
    {"MN0", "Monotonic, results near zero"},
    {"MC?", "Monotonic, appears to be converging"},
    {"MD?", "Monotonic, but may be diverging"},
    {"MD!", "Monotonic, but appears to be diverging"},
    {"OVC", "Oscillating, but results very close together"},
    {"ON0", "Oscillating, but results near zero"},
    {"OC?", "Oscillating, but appears to be converging"},
    {"OD?", "Oscillating and may be diverging"},
    {"OD!", "Oscillating and appears to be diverging"},
}};

// The meanings padded to their fixed width once, so that callers can print
// them as the table's columns.
const std::array<std::string, kAgreementCodes>& paddedMeanings()
{
    static const std::array<std::string, kAgreementCodes> meanings = [] {
        std::array<std::string, kAgreementCodes> m;
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = padded(kAgreement[i].meaning, kMeaningWidth);
        return m;
    }();
    return meanings;
}

// 10 to an integer power in single precision, as a real raised to an
// integer power is evaluated: repeated squaring, and the reciprocal of the
// positive power for a negative one.
float tenToByPowers(std::int32_t k)
{
    std::int32_t e = k < 0 ? -k : k;
    float base = 10.0f;
    float acc = 1.0f;
    while (e > 0) {
        if ((e & 1) != 0) acc *= base;
        e >>= 1;
        if (e > 0) base *= base;   // no square beyond the last one used
    }
    return k < 0 ? 1.0f / acc : acc;
}

// The same powers from a table made once: the figure count asks for a few
// of them for every value of a column.
float tenTo(std::int32_t k)
{
    constexpr std::int32_t kTabled = 20;
    static const std::array<float, 2 * kTabled + 1> table = [] {
        // Made on the first call, which may come between the grading's two
        // reads of the flags: whatever the powers raise is not kept.
        const FpFlagsKept kept;
        std::array<float, 2 * kTabled + 1> t{};
        for (std::int32_t i = -kTabled; i <= kTabled; ++i) t[static_cast<std::size_t>(i + kTabled)] = tenToByPowers(i);
        return t;
    }();
    if (k < -kTabled || k > kTabled) return tenToByPowers(k);
    return table[static_cast<std::size_t>(k + kTabled)];
}

bool isEuler(std::string_view method) { return equalTrimmed(method, "euler"); }

// The step measure a of a solution: the steps for Euler, their square
// otherwise.
double stepMeasure(std::int32_t steps, bool euler)
{
    const double s = steps;
    return euler ? s : s * s;
}

// The value at 1/a = 0 of the line through (1/ai, xi) and (1/aj, xj).
double twoPoint(double ai, double xi, double aj, double xj)
{
    return aj / (aj - ai) * xj - ai / (aj - ai) * xi;
}

// The three pairwise extrapolations, each rounded to single precision.
// Kept out of line (and out of interprocedural analysis) so that any
// exception they raise is raised before the flags are first read.
[[gnu::noipa]] void pairwiseExtrapolations(double a, double b, double c, float x1, float x2, float x3,
                                           std::array<float, 3>& e)
{
    e[0] = static_cast<float>(twoPoint(a, x1, b, x2));   // E12
    e[1] = static_cast<float>(twoPoint(b, x2, c, x3));   // E23
    e[2] = static_cast<float>(twoPoint(a, x1, c, x3));   // E13
}

// The least figures in which E12, E23 and E13 agree, pair by pair.
std::int32_t leastAgreement(const std::array<float, 3>& e, std::int32_t machf, ErrMsg& err)
{
    std::int32_t f1 = 0, f2 = 0, f3 = 0;
    pqnfa(e[0], e[1], machf, f1, err);
    pqnfa(e[1], e[2], machf, f2, err);
    pqnfa(e[2], e[0], machf, f3, err);
    return std::min({f1, f2, f3});
}

// The counting of the agreements, between the two reads of the flags: out
// of line and opaque to the optimiser, so that none of its arithmetic moves
// before the first read or after the second.
[[gnu::noipa]] void countAgreements(const std::array<float, 3>& e, std::int32_t machf, char kind, std::int32_t& figs,
                                    std::int32_t& xfigs, ErrMsg& err)
{
    figs = leastAgreement(e, machf, err);
    if (kind != 'p') {
        xfigs = figs;
        return;
    }
    // Half the implied level index 100 + E of a percentage change.
    std::array<float, 3> levels{};
    for (std::size_t i = 0; i < e.size(); ++i) levels[i] = 0.5f * e[i] + 50.0f;
    xfigs = leastAgreement(levels, machf, err);
}

}  // namespace

std::string_view agreementTag(int code) { return kAgreement[static_cast<std::size_t>(code - 1)].tag; }

std::string_view agreementMeaning(int code) { return paddedMeanings()[static_cast<std::size_t>(code - 1)]; }

void pqnfa(float a, float b, std::int32_t nfig, std::int32_t& nf, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQNFA"};
    if (a == b) {
        nf = nfig;
        return;
    }
    float m = b != 0.0f ? std::fabs(b) : std::fabs(a);
    const float e = std::fabs(b - a);
    if (e > m) {
        nf = 0;
        return;
    }
    if (e <= 0.5f * m * tenTo(-nfig)) {
        nf = nfig;
        return;
    }

    std::int32_t k = 0;
    if (m < 1.0f) {
        while (m < 1.0f) {
            m *= 10.0f;
            ++k;
        }
    } else if (m >= 10.0f) {
        constexpr std::int32_t kMostDivisions = 1000;
        std::int32_t divisions = 0;
        while (m >= 10.0f) {
            if (divisions == kMostDivisions) {
                // Only an infinite magnitude gets here.
                nf = 0;
                if (err.startsWith("W-Implied floating point")) return;
                zvwrnAdd(1);
                zvto1(R"(\n \%\%Warning. %t)", "Implied floating point overflow detected while extrapolating.", 0,
                      err);
                if (kTrace.failed(err)) return;
                err.set("W-Implied floating point overflow detected in routinePQNFA");
                return;
            }
            m /= 10.0f;
            ++divisions;
        }
        k = -divisions;
    }

    float scaled = e;
    if (k >= -20 && k <= 20) {
        scaled = e * tenTo(k);
    } else if (k > 0) {
        for (std::int32_t i = 0; i < k; ++i) scaled *= 10.0f;
    } else {
        for (std::int32_t i = 0; i < -k; ++i) scaled /= 10.0f;
    }

    for (std::int32_t figures = nfig; figures >= 0; --figures) {
        if (scaled < 5.0f * tenTo(-figures)) {
            nf = figures;
            return;
        }
    }
    nf = 0;
}

void pqtds(std::int32_t solutions, std::int32_t s1, std::int32_t s2, std::int32_t s3, float x1, float x2, float x3,
           std::string_view method, std::int32_t machf, std::int32_t reqf, Grade& grade, char kind, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQTDS"};
    grade.code = kNotGraded;
    if (solutions != 3) return kTrace.internal("E-Not implemented", err);

    const bool euler = isEuler(method);
    const double a = stepMeasure(s1, euler);
    const double b = stepMeasure(s2, euler);
    const double c = stepMeasure(s3, euler);
    std::array<float, 3> e{};
    pairwiseExtrapolations(a, b, c, x1, x2, x3, e);

    // Exceptions already pending belong to someone else: only those the
    // counting raises are reported here, and the flags stay as they are.
    // The grading runs once per value of a column of millions: the names'
    // buffer is made once, not per call.
    static std::string names = blanks(128);
    int pendingBefore = 0;
    zvaprb(0, pendingBefore, names, err);
    countAgreements(e, machf, kind, grade.figs, grade.xfigs, err);
    if (err.isError()) return kTrace.trace();
    int pendingAfter = 0;
    zvaprb(0, pendingAfter, names, err);
    if (pendingBefore == 0 && pendingAfter != 0) {
        zvto1(R"(\n \%\% Has been arithmetic problems in PQNFA. PRBDSC="%t")", std::string_view(names).substr(1), 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.internal("E-Arithmetic problems in PQNFA", err);
    }

    if (grade.figs >= machf) {
        grade.code = 3;
        return;
    }
    if (reqf >= 1 && grade.figs >= reqf) {
        grade.code = 4;
        return;
    }

    const float t1 = tenTo(-2 - machf);
    const float t2 = tenTo(1 - machf);
    const float m1 = std::fabs(x1), m2 = std::fabs(x2), m3 = std::fabs(x3);
    if ((m1 <= t1 && m2 <= t1 && m3 <= t1) || (m1 <= t2 && m2 <= t2 && m3 <= t2)) {
        grade.code = m1 <= t1 && m2 <= t1 && m3 <= t1 ? 5 : 6;
        grade.figs = -1;
        grade.xfigs = machf;
        return;
    }

    const float d1 = x2 - x1;
    const float d2 = x3 - x2;
    const auto r = static_cast<float>(a * (c - b) / (c * (b - a)));
    const auto shrinks = [d1, d2, r](float low, float high) {
        const float lo = low * r * d1;
        const float hi = high * r * d1;
        if (d1 > 0.0f) return lo <= d2 && d2 <= hi;
        if (d1 < 0.0f) return hi <= d2 && d2 <= lo;
        return false;
    };
    if (shrinks(2.0f / 3.0f, 4.0f / 3.0f) || shrinks(2.0f / 5.0f, 8.0f / 5.0f)) {
        grade.code = shrinks(2.0f / 3.0f, 4.0f / 3.0f) ? 7 : 8;
        if (grade.figs == 0) grade.code = 11;
        return;
    }

    const bool monotonic = (d1 >= 0.0f && d2 >= 0.0f) || (d1 <= 0.0f && d2 <= 0.0f);
    std::int32_t g = 0;
    pqnfa(x2, x3, machf, grade.figs, err);
    pqnfa(x1, x2, machf, g, err);
    if (grade.figs >= machf - 1 && g >= machf - 1) {
        grade.code = 9;
    } else if (m1 <= 0.0001f && m2 <= 0.0001f && m3 <= 0.0001f) {
        grade.code = 10;
        grade.xfigs = std::max(grade.xfigs, 5);
    } else if (std::fabs(d1) > std::fabs(d2)) {
        grade.code = 11;
    } else if (std::fabs(d2) <= 2.0f * std::fabs(d1)) {
        grade.code = 12;
    } else {
        grade.code = 13;
    }
    if (!monotonic) grade.code += 5;
}

void pqrex1(std::int32_t n, const std::array<std::int32_t, 3>& steps, double x1, double x2, double x3, double& xext,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQREX1"};
    const tables::Hsinc1& h = tables::hsinc1();
    const bool euler = isEuler(h.method);
    if (n == 2) {
        xext = twoPoint(stepMeasure(steps[0], euler), x1, stepMeasure(steps[1], euler), x2);
        return;
    }
    if (n != 3) return;

    const double a = stepMeasure(steps[0], euler);
    const double b = stepMeasure(steps[1], euler);
    const double c = stepMeasure(steps[2], euler);
    const double d = (c - a) * (b - a) * (c - b);
    const double first = ((c - b) * a * a / d) * x1;
    const double middle = ((c - a) * b * b / d) * x2;
    const double last = ((b - a) * c * c / d) * x3;
    xext = first + last - middle;

    Grade grade;
    pqtds(n, steps[0], steps[1], steps[2], static_cast<float>(x1), static_cast<float>(x2), static_cast<float>(x3),
          h.method, h.machf, h.reqf, grade, ' ', err);
    if (kTrace.failed(err)) return;

    const Pqdebg& debug = pqdebg();
    if (debug(kDebugPlainExtrapolation) != 0) return;
    switch (grade.code) {
    case 9: case 10: case 14: case 15:
        xext = (x1 + x2 + x3) / 3.0;
        break;
    case 11: case 16:
        if (debug(kDebugKeepGrade11Extrapolation) == 0) xext = x3;
        break;
    case 12: case 13: case 17: case 18:
        if (debug(kDebugKeepGrade12Extrapolation) == 0) xext = x3;
        break;
    default:
        break;
    }
}

std::int32_t combineAgreementCodes(std::int32_t previous, std::int32_t current)
{
    const std::int32_t p = previous, c = current;
    const auto either = [p, c](std::int32_t x, std::int32_t y) { return (p == x && c == y) || (p == y && c == x); };
    const auto machineOrRequired = [](std::int32_t code) { return code == 3 || code == 4; };
    const auto usable = [](std::int32_t code) { return code >= 1 && code <= 8; };
    const auto close = [](std::int32_t code) { return code == 9 || code == 14 || code == 15; };

    if (p >= 3 && p <= 6 && c >= 3 && c <= 6) {
        if ((machineOrRequired(p) && c == 5) || (machineOrRequired(c) && p == 5)) return 7;
        if ((machineOrRequired(p) && c == 6) || (machineOrRequired(c) && p == 6)) return 8;
    }
    if ((usable(c) && close(p)) || (usable(p) && close(c))) return 8;
    if (either(9, 10)) return 9;
    if (either(10, 14)) return 14;
    if (c == 15 && (p == 9 || p == 14)) return 14;
    if (p == 15 && (c == 9 || c == 14)) return 14;
    return std::max(p, c);
}

void updateAccuracyRecord(std::string& record, std::int32_t subinterval, std::int32_t machf, const Grade& grade)
{
    using L = AccuracyRecordLayout;
    if (record.size() < L::length) record.resize(L::length, ' ');
    if (subinterval == 1) {
        record[L::figuresBefore] = recordChar(machf);
        record[L::figures] = recordChar(grade.figs < 0 ? machf : grade.figs);
        record[L::xfigsBefore] = recordChar(machf);
        record[L::xfigs] = recordChar(grade.xfigs);
        record[L::codeBefore] = recordChar(grade.code);
        record[L::code] = recordChar(grade.code);
        return;
    }
    record[L::figuresBefore] = record[L::figures];
    if (grade.figs >= 0) record[L::figures] = recordChar(std::min(recordNumber(record[L::figures]), grade.figs));
    record[L::xfigsBefore] = record[L::xfigs];
    record[L::xfigs] = recordChar(std::min(recordNumber(record[L::xfigs]), grade.xfigs));
    record[L::codeBefore] = record[L::code];
    record[L::code] = recordChar(combineAgreementCodes(recordNumber(record[L::code]), grade.code));
}

}  // namespace multistep
