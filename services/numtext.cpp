#include "services/numtext.hpp"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "services/core/context.hpp"
#include "services/core/fpflags.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace services {
namespace {

// Status of a real that cannot be written with the edit asked for; the run
// time uses the same number for a format it cannot apply.
constexpr int kBadEditStatus = 5006;

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

std::string rightJustified(const std::string& body, int w)
{
    if (static_cast<int>(body.size()) > w) return stars(w);
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

// Significant digits of a > 0 (finite) rounded to n >= 1 digits:
// a is about 0.d1 d2 ... dn times 10^x.
struct Digits {
    std::string d;
    int x = 0;
};

Digits sigDigits(double a, int n)
{
    // A buffer on the stack for the usual precisions: arrays of millions of
    // values are written through here.
    char small[96];
    std::string large;
    char* first = small;
    std::size_t room = sizeof small;
    if (static_cast<std::size_t>(n) + 40 > room) {
        large.assign(static_cast<std::size_t>(n) + 40, '\0');
        first = large.data();
        room = large.size();
    }
    const auto r = std::to_chars(first, first + room, a, std::chars_format::scientific, n - 1);
    std::string_view s(first, static_cast<std::size_t>(r.ptr - first));
    const std::size_t epos = s.find('e');
    Digits out;
    for (std::size_t i = 0; i < epos; ++i)
        if (s[i] != '.') out.d += s[i];
    int e10 = 0;
    std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), e10);
    out.x = e10 + 1;
    return out;
}

// a >= 0 with d decimals: "123.45", "0.05"; a point is always written.
std::string fixedDigits(double a, int d)
{
    char small[128];
    std::string large;
    char* first = small;
    std::size_t room = sizeof small;
    if (static_cast<std::size_t>(d) + 60 > room) {
        large.assign(static_cast<std::size_t>(d) + 60, '\0');
        first = large.data();
        room = large.size();
    }
    const auto r = std::to_chars(first, first + room, a, std::chars_format::fixed, d);
    std::string s(first, static_cast<std::size_t>(r.ptr - first));
    if (d == 0) s += '.';
    return s;
}

[[nodiscard]] bool allZeroDigits(std::string_view s)
{
    for (char c : s)
        if (c >= '1' && c <= '9') return false;
    return true;
}

// Fw.d.  A value whose printed digits are all zero carries no sign: "-0.00"
// reads as a fault to users.
std::string fixedField(double a, bool neg, int w, int d)
{
    const std::string s = fixedDigits(a, d);
    if (allZeroDigits(s)) neg = false;
    std::string body = (neg ? "-" : "") + s;
    // The zero before the point is optional and dropped when room is short.
    if (static_cast<int>(body.size()) > w && d > 0 && s.size() >= 2 && s[0] == '0' && s[1] == '.')
        body = (neg ? "-" : "") + s.substr(1);
    return rightJustified(body, w);
}

// Exponent part: letter, sign and e digits (e >= 1), or the default form
// (two digits with the letter, three digits without it) when e is 0.  Empty
// when the exponent does not fit.
std::string exponentText(int exponent, char letter, int e)
{
    const int mag = std::abs(exponent);
    const char sign = exponent < 0 ? '-' : '+';
    std::string digits = std::to_string(mag);
    if (e >= 1) {
        if (static_cast<int>(digits.size()) > e) return {};
        return std::string(1, letter) + sign + std::string(static_cast<std::size_t>(e) - digits.size(), '0') + digits;
    }
    if (mag <= 99) return std::string(1, letter) + sign + (mag < 10 ? "0" : "") + digits;
    if (mag <= 999) return std::string(1, sign) + digits;
    return {};
}

// E, D, ES and EN forms.  False when the descriptor cannot be used.
[[nodiscard]] bool exponentField(double a, bool neg, RealForm form, int w, int d, int e, int k, std::string& field)
{
    std::string mantissa;
    int exponent = 0;
    const bool zero = (a == 0.0);
    if (form == RealForm::ES) {
        const int n = d + 1;
        const Digits g = zero ? Digits{std::string(static_cast<std::size_t>(n), '0'), 1} : sigDigits(a, n);
        mantissa = g.d.substr(0, 1) + "." + g.d.substr(1);
        exponent = zero ? 0 : g.x - 1;
    } else if (form == RealForm::EN) {
        if (zero) {
            mantissa = "0." + std::string(static_cast<std::size_t>(d), '0');
        } else {
            // The exponent is a multiple of 3 and 1 to 3 digits stand before
            // the point.  Rounding may carry into one more digit (9.9996
            // becomes 10.000E+00) or into the next group (999.96 becomes
            // 1.000E+03).  Seventeen digits of a single-precision value never
            // carry, so they give the true decimal exponent.
            const int s = sigDigits(a, 17).x - 1;
            int e3 = (s >= 0 ? s / 3 : -((-s + 2) / 3)) * 3;
            int lead = s - e3 + 1;
            Digits g = sigDigits(a, lead + d);
            if (g.x - 1 != s) {
                if (lead < 3) {
                    ++lead;
                    g.d += '0';
                } else {
                    e3 += 3;
                    lead = 1;
                }
            }
            exponent = e3;
            mantissa = g.d.substr(0, static_cast<std::size_t>(lead)) + "." +
                       g.d.substr(static_cast<std::size_t>(lead), static_cast<std::size_t>(d));
        }
    } else {
        // E and D with scale factor k.
        int n = 0;
        if (k == 0) n = d;
        else if (k > 0 && k < d + 2) n = d + 1;
        else if (k < 0 && k > -d) n = d + k;
        if (n < 1) return false;
        const Digits g = zero ? Digits{std::string(static_cast<std::size_t>(n), '0'), 0} : sigDigits(a, n);
        if (k <= 0) {
            mantissa = "0." + std::string(static_cast<std::size_t>(-k), '0') + g.d;
        } else {
            mantissa = g.d.substr(0, static_cast<std::size_t>(k)) + "." + g.d.substr(static_cast<std::size_t>(k));
        }
        exponent = zero ? 0 : g.x - k;
    }
    const std::string exp = exponentText(exponent, form == RealForm::D ? 'D' : 'E', e);
    if (exp.empty()) {
        field = stars(w);
        return true;
    }
    if (zero) neg = false;
    std::string body = (neg ? "-" : "") + mantissa + exp;
    if (static_cast<int>(body.size()) > w && mantissa.size() >= 2 && mantissa[0] == '0' && mantissa[1] == '.')
        body = (neg ? "-" : "") + mantissa.substr(1) + exp;
    field = rightJustified(body, w);
    return true;
}

[[nodiscard]] bool editRealUnguarded(float value, const RealEdit& ed, std::string& field)
{
    const int w = ed.width;
    const int d = ed.decimals;
    const int e = ed.exponentDigits > 0 ? ed.exponentDigits : 0;
    if (w < 1 || d < 0) {
        field = stars(w < 1 ? 0 : w);
        return false;
    }
    const bool neg = std::signbit(value);
    if (std::isnan(value)) {
        field = rightJustified("NaN", w);
        return true;
    }
    if (std::isinf(value)) {
        if (neg) field = rightJustified(w >= 9 ? "-Infinity" : "-Inf", w);
        else field = rightJustified(w >= 8 ? "Infinity" : "Inf", w);
        return true;
    }
    const double a = std::fabs(static_cast<double>(value));
    switch (ed.form) {
    case RealForm::F:
        field = fixedField(a, neg, w, d);
        return true;
    case RealForm::G: {
        // Fixed-point with d significant digits when the value rounded to d
        // digits lies in [0.1, 10^d); then n blanks where the exponent
        // would stand.
        if (d < 1) {
            field = stars(w);
            return false;
        }
        const int n = e > 0 ? e + 2 : 4;
        int x = 0;
        bool fixed = true;
        if (a != 0.0) {
            x = sigDigits(a, d).x;
            fixed = (x >= 0 && x <= d);
        }
        if (fixed) {
            const int decimals = a == 0.0 ? d - 1 : d - x;
            if (w - n < 1) {
                field = stars(w);
                return true;
            }
            const std::string f = fixedField(a, neg, w - n, decimals);
            field = f.find('*') != std::string::npos ? stars(w) : f + std::string(static_cast<std::size_t>(n), ' ');
            return true;
        }
        if (!exponentField(a, neg, RealForm::E, w, d, e, ed.scale, field)) {
            field = stars(w);
            return false;
        }
        return true;
    }
    case RealForm::E:
    case RealForm::D:
    case RealForm::EN:
    case RealForm::ES:
        if (!exponentField(a, neg, ed.form, w, d, e, ed.scale, field)) {
            field = stars(w);
            return false;
        }
        return true;
    }
    return false;
}

std::string_view stripBlanks(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const std::size_t t = s.find_last_not_of(' ');
    return s.substr(b, t - b + 1);
}

// Writes one line of an array print through the output engine.
void writeArrayLine(std::string_view dest, int unit, const std::string& line, ErrMsg& err)
{
    zvtog(dest, unit, "%t", R"(\x)", R"(\x)", line, " ", " ", 0, 0, 0.0f, 0.0f, err);
}

// Every index first, first + step, ... of a section of count values must lie
// in 1..size: the printers read the caller's storage.
[[nodiscard]] bool sectionInside(std::int64_t first, std::int64_t count, std::int64_t step, std::size_t size,
                   ErrMsg& err)
{
    if (count <= 0) return true;
    const std::int64_t last = first + (count - 1) * step;
    const std::int64_t lo = std::min(first, last);
    const std::int64_t hi = std::max(first, last);
    tstlei(1, lo, "E 1 140", err);
    if (err.isError()) return false;
    tstlei(hi, static_cast<std::int64_t>(size), "E 1 150", err);
    return !err.isError();
}

// Unlabelled real array lines: five values a line in the general form of
// width 15, one blank between them.
void zvoare(std::string_view dest, int unit, std::span<const float> array, std::int32_t first,
            std::int32_t count, std::int32_t step, ErrMsg& err)
{
    std::string line;
    int onLine = 0;
    const RealEdit general{RealForm::G, 15, 8, 2, 1};
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t idx = first + k * static_cast<std::int64_t>(step);
        std::string field;
        (void)editReal(array[static_cast<std::size_t>(idx - 1)], general, field);
        if (onLine > 0) line += ' ';
        line += field;
        if (++onLine == 5 || k == count - 1) {
            writeArrayLine(dest, unit, line, err);
            if (err.isError()) {
                RoutineTrace{"ZVOARE"}.trace();
                return;
            }
            line.clear();
            onLine = 0;
        }
    }
}

// Unlabelled integer array lines: five values a line, each right-aligned in
// 10 characters after one blank.
void zvoaie(std::string_view dest, int unit, std::span<const std::int32_t> array,
            std::int32_t first, std::int32_t count, std::int32_t step, ErrMsg& err)
{
    std::string line;
    int onLine = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t idx = first + k * static_cast<std::int64_t>(step);
        const std::size_t at = line.size() + 1;
        line.append(11, ' ');
        (void)editIntTo(array[static_cast<std::size_t>(idx - 1)], IntEdit{10, -1}, line.data() + at);
        if (++onLine == 5 || k == count - 1) {
            writeArrayLine(dest, unit, line, err);
            if (err.isError()) {
                RoutineTrace{"ZVOAIE"}.trace();
                return;
            }
            line.clear();
            onLine = 0;
        }
    }
}

}  // namespace

// ---- Integer texts ----

void zvpitc(std::int32_t value, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPITC"};
    if (value < 0) {
        kTrace.internal("E-Negative integer not allowed here", err);
        return;
    }
    const std::string digits = std::to_string(value);
    assign(text, digits);
    length = static_cast<std::int32_t>(digits.size());
    if (text.size() < digits.size()) kTrace.internal("E-CHAR not long enough", err);
}

namespace {
// The sign in position 1 and the digits of |value| in the rest of the text.
void signedText(const RoutineTrace& trace, char sign, std::int32_t value, std::string& text,
                std::int32_t& length, ErrMsg& err)
{
    // The most negative integer has no positive counterpart; zvpitc refuses
    // it as negative.
    const std::int32_t magnitude = value == std::numeric_limits<std::int32_t>::min() ? value
                                   : value < 0                                     ? -value
                                                                                   : value;
    std::string rest(text.empty() ? 0 : text.size() - 1, ' ');
    std::int32_t n = 0;
    zvpitc(magnitude, rest, n, err);
    if (!text.empty()) {
        text[0] = sign;
        std::copy(rest.begin(), rest.end(), text.begin() + 1);
    }
    length = n + 1;
    if (err.isError()) trace.trace();
}
}  // namespace

void zvaitc(std::int32_t value, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVAITC"};
    if (value >= 0) {
        zvpitc(value, text, length, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    signedText(kTrace, '-', value, text, length, err);
}

void zvistc(std::int32_t value, std::string& text, std::int32_t& length, ErrMsg& err)
{
    signedText(RoutineTrace{"ZVISTC"}, value < 0 ? '-' : '+', value, text, length, err);
}

// ---- Real texts ----

bool editReal(float value, const RealEdit& edit, std::string& field)
{
    FpFlagsKept guard;
    return editRealUnguarded(value, edit, field);
}

bool editIntTo(std::int64_t value, const IntEdit& edit, char* out)
{
    const int w = edit.width;
    if (w < 1) return false;
    const int m = edit.minDigits;
    // Digits of |value| from the right; the magnitude of the most negative
    // value is taken in unsigned arithmetic.
    char digits[24];
    int nd = 0;
    std::uint64_t mag = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                  : static_cast<std::uint64_t>(value);
    while (mag != 0) {
        digits[nd++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    }
    if (m < 0 && nd == 0) digits[nd++] = '0';
    const int shown = m > nd ? m : nd;
    const int len = shown + (value < 0 ? 1 : 0);
    if (len > w || m > w) {
        std::memset(out, '*', static_cast<std::size_t>(w));
        return true;
    }
    int pos = w - len;
    std::memset(out, ' ', static_cast<std::size_t>(pos));
    if (value < 0) out[pos++] = '-';
    for (int z = nd; z < shown; ++z) out[pos++] = '0';
    while (nd > 0) out[pos++] = digits[--nd];
    return true;
}

bool editInt(std::int64_t value, const IntEdit& edit, std::string& field)
{
    if (edit.width < 1) {
        field.clear();
        return false;
    }
    field.assign(static_cast<std::size_t>(edit.width), ' ');
    return editIntTo(value, edit, field.data());
}

void editText(std::string_view text, int width, std::string& field)
{
    if (width < 0) width = static_cast<int>(text.size());
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) {
        field.assign(text.substr(0, w));
        return;
    }
    field.assign(w - text.size(), ' ');
    field.append(text);
}

std::string generalRealText(float value)
{
    std::string field;
    (void)editReal(value, RealEdit{RealForm::G, 15, 8, 2, 1}, field);
    return std::string(stripBlanks(field));
}

void pqr2dnc(float value, std::string_view form, std::int32_t width, std::int32_t decimals,
             std::int32_t exponentDigits, std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQR2DNC"};
    if (static_cast<std::int64_t>(text.size()) < width) {
        kTrace.internal("E-char string too small for field width", err);
        return;
    }
    if (!(static_cast<std::int64_t>(width) >
          static_cast<std::int64_t>(decimals) + exponentDigits + 2)) {
        kTrace.internal("E-ndecimal+nexponents too big", err);
        return;
    }
    const std::string f = upperAscii(form.substr(0, sigLen(form)));
    RealForm rf{};
    if (f == "E") rf = RealForm::E;
    else if (f == "D") rf = RealForm::D;
    else if (f == "G") rf = RealForm::G;
    else if (f == "F") rf = RealForm::F;
    else if (f == "EN") rf = RealForm::EN;
    else if (f == "ES") rf = RealForm::ES;
    else {
        kTrace.internal("E-illegal formattype", err);
        return;
    }
    const int e = (rf != RealForm::F && exponentDigits >= 1) ? exponentDigits : 0;
    std::string field;
    if (!editReal(value, RealEdit{rf, width, decimals, e, 0}, field)) {
        assign(zvbas1().iomsgstring, "A real cannot be written with the edit descriptor asked for");
        zviwer(kBadEditStatus, err);
        kTrace.report(err);
        return;
    }
    const std::size_t lead = field.find_first_not_of(' ');
    assign(text, lead == std::string::npos ? std::string_view{} : std::string_view(field).substr(lead));
    length = static_cast<std::int32_t>(sigLen(text));
    if (length > width) kTrace.internal("E-charstring too long", err);
}

void rtoch(float value, std::int32_t decimals, std::string& text, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RTOCH"};
    const std::int64_t L = static_cast<std::int64_t>(text.size());
    std::fill(text.begin(), text.end(), ' ');
    if (L < static_cast<std::int64_t>(decimals) + 3) {
        kTrace.fail("E-NDEC too large", err);
        return;
    }
    if (decimals < 0) {
        kTrace.fail("E-NDEC too small", err);
        return;
    }
    const auto at = [&](std::int64_t pos) -> char& { return text[static_cast<std::size_t>(pos - 1)]; };
    FpFlagsKept guard;
    if (value == 0.0f) {
        // Written by hand so that a negative zero shows no sign; the "*"
        // marks an exact zero.
        at(L - decimals - 2) = '0';
        at(L - decimals - 1) = '.';
        for (std::int64_t p = L - decimals; p <= L - 1; ++p) at(p) = '0';
        at(L) = '*';
        return;
    }
    const int w = static_cast<int>(L - 1);
    const double v = value;
    const bool fixed = v > 0 ? v < 0.95 * std::pow(10.0, static_cast<double>(L - decimals - 2))
                             : -v < 0.95 * std::pow(10.0, static_cast<double>(L - decimals - 3));
    std::string field;
    const RealEdit ed = fixed ? RealEdit{RealForm::F, w, decimals, 0, 0} : RealEdit{RealForm::E, w, decimals, 0, 0};
    if (!editRealUnguarded(value, ed, field)) {
        at(1) = value > 0 ? '+' : '-';
        for (std::int64_t p = 2; p <= L - 1; ++p) at(p) = '*';
        return;
    }
    std::copy(field.begin(), field.end(), text.begin());
}

// ---- Arrays ----

void zvtoar(std::string_view dest, int unit, std::int32_t /*arrayLength*/,
            std::span<const float> array, std::int32_t first, std::int32_t count,
            std::int32_t step, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTOAR"};
    if (!sectionInside(first, count, step, array.size(), err)) {
        kTrace.trace();
        return;
    }
    zvoare(dest, unit, array, first, count, step, err);
    if (err.isError()) kTrace.trace();
}

void zvtoai(std::string_view dest, int unit, std::int32_t /*arrayLength*/,
            std::span<const std::int32_t> array, std::int32_t first, std::int32_t count,
            std::int32_t step, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTOAI"};
    if (!sectionInside(first, count, step, array.size(), err)) {
        kTrace.trace();
        return;
    }
    zvoaie(dest, unit, array, first, count, step, err);
    if (err.isError()) kTrace.trace();
}

void zvtoac(std::string_view dest, int unit, std::int32_t arrayLength,
            std::span<const std::string> array, std::int32_t first, std::int32_t count, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTOAC"};
    const std::int64_t last = static_cast<std::int64_t>(first) + count - 1;
    tstlei(0, count, "E 1 110", err);
    if (!err.isError()) tstlei(1, first, "E 1 120", err);
    if (!err.isError()) tstlei(last, arrayLength, "E 1 130", err);
    // The declared length may claim more than the caller's storage holds.
    if (!err.isError()) tstlei(last, static_cast<std::int64_t>(array.size()), "E 1 140", err);
    if (kTrace.failed(err)) return;
    for (std::int64_t i = first; i <= last; ++i) {
        zvtog(dest, unit, "%t", R"(\x)", R"(\x)", array[static_cast<std::size_t>(i - 1)], " ", " ",
              0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace services
