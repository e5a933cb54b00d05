/*
 * Turns the processor's sticky floating-point exception flags, together with an integer-overflow
 * mark in the shared Zvbas1 state, into a printed report and a warning or a fatal error. A
 * calculation runs first and a check follows it: zvaprw, zvaprw2, zvapw2 and zvapsc all lead to
 * zvapw3, which collects the flags through zvaprb, counts the problem and picks the fatal or the
 * warning path. The size operations zvintop and zvrintop raise the mark on overflow, and it
 * surfaces at the next check. Two callbacks used in the report are installed from outside.
 */
#include "services/arith.hpp"

#include <cfenv>
#include <cmath>
#include <limits>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace services {
namespace {

constexpr int kReportedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr int kFullReportLimit = 20;

bool flagsReady = false;

// The integer bounds of the system constants ("max int", "min int"), as
// integers; false when the constant cannot be converted.
[[nodiscard]] bool systemIntLimit(std::string_view key, std::int32_t& value, ErrMsg& err)
{
    std::string text = blanks(20);
    std::int32_t length = 0;
    zvbnfc(key, text, length, err);
    if (err.isError()) return false;
    int ok = 0;
    zvctai(std::string_view(text).substr(0, static_cast<std::size_t>(length)), ok, value, err);
    return !err.isError() && ok != 0;
}

// A function-local static is built on first use, so a reporter can be installed even while other
// units are still initialising their statics. It starts empty, so callers test it before calling.
StatementErrorReporter& statementReporter()
{
    static StatementErrorReporter reporter;
    return reporter;
}

ManualReference& manualReference()
{
    static ManualReference reference;
    return reference;
}

}  // namespace

void setStatementErrorReporter(StatementErrorReporter reporter)
{
    statementReporter() = std::move(reporter);
}

void setManualReference(ManualReference reference) { manualReference() = std::move(reference); }

void mxcsr_init()
{
    // The flags are reached through <cfenv>, which covers the x87 and SSE
    // status words alike; nothing needs preparing beyond noting the call.
    flagsReady = true;
}

namespace {

// Clears all six exception flags.  <cfenv> leaves out the x86 denormal-
// operand flag, which is cleared in the SSE control and status register
// directly.
void clearAllFlags()
{
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned kSseExceptionFlags = 0x3Fu;
    // Only the six flag bits are masked out; the register also holds the rounding mode and the
    // exception masks, which have to survive.
    _mm_setcsr(_mm_getcsr() & ~kSseExceptionFlags);
#endif
}

}  // namespace

void zvaprb(int clear, int& any, std::string& names, ErrMsg& /*err*/)
{
    if (!flagsReady) mxcsr_init();
    const int raised = std::fetestexcept(kReportedFlags);
    if (clear != 0) clearAllFlags();

    any = raised != 0 ? 1 : 0;
    std::string text;
    const auto add = [&text](std::string_view name) {
        text += text.empty() ? " " : ", ";
        text += name;
    };
    if (raised & FE_OVERFLOW) add("arithmetic overflow");
    if (raised & FE_DIVBYZERO) add("division by zero");
    if (raised & FE_INVALID) add("invalid operation");
    assign(names, text);
}

void zvapw3(int p, int q, int r, int s, std::string_view description, std::string_view place,
            int stop, int& found, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVAPW3"};
    found = 0;
    int any = 0;
    // 78 characters hold the longest list: the three flag names take 57 with their separators and
    // ", integer overflow" adds 18, 75 in all.
    std::string names = blanks(78);
    zvaprb(1, any, names, err);
    Zvbas1& b = zvbas1();
    // Integer overflow raises no processor flag, so the mark is merged here; alone it must also
    // set any, or the return below would drop it.
    if (b.intarithproblem) {
        if (any != 0) {
            assign(names, std::string(trimmedView(names)) + ", integer overflow");
        } else {
            assign(names, "integer overflow");
            any = 1;
        }
    }
    if (any == 0) return;

    ++b.numberarithmeticproblemsfound;
    const bool fatal = b.arithmeticproblemfatal;
    // The counter already includes this problem, so problem 20 is still printed as a warning and
    // 21 is not; a fatal problem is printed whatever the count.
    const bool print = fatal || b.numberarithmeticproblemsfound <= kFullReportLimit;
    if (print) {
        if (fatal) {
            if (p != 0) {
                zvto1(R"(\n    Arithmetic error report\n%t)", "    -----------------------", 0, err);
                if (kTrace.failed(err)) return;
            }
            zvto1(R"(\n \%\% Have encountered the following arithmetic problem(s)\n   %t)", names, 0, err);
        } else {
            zvto1(R"(\n \%\%WARNING. Have encountered the following arithmetic problem(s)\n   %t)", names, 0, err);
        }
        if (kTrace.failed(err)) return;
        if (p == 0) {
            zvto1(R"( This problem occurred \b %t)", description, 0, err);
            if (kTrace.failed(err)) return;
            if (!isBlank(place)) {
                zvto1(" %t", place, 0, err);
                if (kTrace.failed(err)) return;
            }
            if (!manualReference()) {
                kTrace.internal("E-Manual references not installed", err);
                return;
            }
            manualReference()("zkd9.7.4", "[See section 7.4 of ZKD-9 about arithmetic problems.]", err);
            if (kTrace.failed(err)) return;
        }
    }

    if (fatal) {
        found = 1;
        // With stop at 0 the caller learns of the problem only through found; no error text is set
        // here.
        if (stop == 0) return;
        if (p != 0) {
            if (statementReporter()) {
                if (r != 0) statementReporter()(-120, s, err);
                else statementReporter()(-100, q, err);
            }
            if (kTrace.failed(err)) return;
        }
        kTrace.fail("E-Arithmetic problem - " + std::string(trimmedView(names)), err);
        return;
    }
    std::int32_t one = 1;
    zvwrn("in", one);
    err.set("W-Arithmetic problem - " + std::string(trimmedView(names)));
}

void zvapw2(std::string_view description, std::string_view place, int stop, int& found, ErrMsg& err)
{
    zvapw3(0, 0, 0, 0, description, place, stop, found, err);
}

void zvaprw2(int p, int q, int r, int s, std::string_view description, std::string_view place,
             ErrMsg& err)
{
    int found = 0;
    zvapw3(p, q, r, s, description, place, zvbas1().arithmeticproblemfatal ? 1 : 0, found, err);
}

void zvaprw(std::string_view description, std::string_view place, ErrMsg& err)
{
    zvaprw2(0, 0, 0, 0, description, place, err);
}

void zvapsc(int stop, int variable, std::int64_t component, std::string_view description,
            std::string_view placePrefix, const ComponentNamer& namer, int& found, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVAPSC"};
    found = 0;
    if (!flagsReady) mxcsr_init();
    // The flags are tested without clearing, since zvapw2 has to find them still up. Returning
    // here when nothing is raised avoids building a component name that no report needs.
    if (std::fetestexcept(kReportedFlags) == 0 && !zvbas1().intarithproblem) return;
    std::string text = blanks(128);
    if (namer) {
        namer(variable, component, text, err);
        if (kTrace.failed(err)) return;
    }
    std::string place = blanks(128);
    assign(place, std::string(trimmedView(placePrefix)) + " " + std::string(trimmedView(text)) + ".");
    zvapw2(description, place, stop, found, err);
    if (err.isError()) kTrace.trace();
}

std::int32_t zvintop(std::string_view op, std::int32_t a, std::int32_t b)
{
    Zvbas1& z = zvbas1();
    // Once the mark is up, the remaining operations of a size expression return 1 without
    // computing, and the mark stays for the next check.
    if (z.intarithproblem) return 1;
    // The exact result in 64 bits (or double for powers) decides; no signed
    // 32-bit overflow is ever executed.
    // Integer arithmetic raises no floating-point flag, so neither may the
    // double computation that stands in for it.
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    double exact = 0.0;
    const char c = op.empty() ? ' ' : op[0];
    switch (c) {
    case '+': exact = double(a) + double(b); break;
    case '-': exact = double(a) - double(b); break;
    // A product can need more bits than a double holds exactly, but only far beyond the 32-bit
    // range, so the range test is unaffected and accepted products are exact.
    case '*': exact = double(a) * double(b); break;
    case '^': exact = std::pow(double(a), double(b)); break;
    default:
        std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
        return 1;
    }
    // Both bounds are exact in a double, so 2147483647 passes and 2147483648 sets the mark. The
    // test must come before the cast, which is undefined for a value out of range.
    const bool inRange = exact >= double(std::numeric_limits<std::int32_t>::min()) &&
                         exact <= double(std::numeric_limits<std::int32_t>::max());
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    if (!inRange) {
        z.intarithproblem = true;
        return 1;
    }
    return static_cast<std::int32_t>(exact);
}

std::int32_t zvrintop(std::string_view op, float a, std::int32_t b, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVRINTOP"};
    Zvbas1& z = zvbas1();
    if (z.intarithproblem) return 1;
    const float fb = static_cast<float>(b);
    float result = 0.0f;
    const char c = op.empty() ? ' ' : op[0];
    switch (c) {
    case '+': result = fb + a; break;
    case '-': result = a - fb; break;
    case '*': result = fb * a; break;
    case '^': {
        // A to the integer power B, in single precision as the sizes are.
        float base = a;
        // The widening comes before the negation because -(-2147483648) does not fit in 32 bits.
        long long e = b < 0 ? -static_cast<long long>(b) : b;
        float acc = 1.0f;
        // Squares and multiplies by the bits of e: for e = 5 (binary 101) acc takes a, skips a^2,
        // then takes a^4, giving a^5.
        while (e > 0) {
            if (e & 1) acc *= base;
            base *= base;
            e >>= 1;
        }
        result = b < 0 ? 1.0f / acc : acc;
        break;
    }
    default:
        kTrace.unexpected("OpType: ", std::string(op.substr(0, 1)), err);
        return 1;
    }
    std::int32_t maxInt = 0;
    std::int32_t minInt = 0;
    if (!systemIntLimit("max int", maxInt, err) || !systemIntLimit("min int", minInt, err)) {
        // systemIntLimit can return false with no error set, when the constant's text did not
        // convert; an error already set is kept.
        if (!err.isError()) err.set("E-Min Int / integer problem");
        zvpger(0);
        kTrace.report(err);
        return 1;
    }
    const double truncated = std::trunc(static_cast<double>(result));
    // Written as a negation so that NaN, for which both comparisons are false, also sets the mark.
    // With a = 0 and b = 2147483647 the sum is 2147483648 in single precision, so it fails too.
    if (!(truncated >= double(minInt) && truncated <= double(maxInt))) {
        z.intarithproblem = true;
        return 1;
    }
    return static_cast<std::int32_t>(truncated);
}

}  // namespace services
