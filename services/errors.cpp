#include "services/errors.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace services {

namespace {

// Where users are asked to report an internal error.
constexpr std::string_view kSupportContact = "support@varnock.example";

// Trace and banner lines are built in a line of this many characters; a
// name too long for it gets the fixed fallback line instead.
constexpr std::size_t kTraceLineLength = 79;

void terminalLine(std::string_view text) { zvtowe("t", 0, "x", text); }

// The trace line "  (ERROR RETURN FROM ROUTINE: NAME)"; false when it does
// not fit its line.
[[nodiscard]] bool traceLine(std::string_view name, std::string& line)
{
    line = "  (ERROR RETURN FROM ROUTINE: ";
    line += name;
    line += ')';
    return line.size() <= kTraceLineLength;
}

// The allocation statuses that mean "already allocated" and "not
// allocated" for the compiler this program was built with; -1: none.
struct AllocationStatuses {
    int alreadyAllocated = -1;
    int notAllocated = -1;
};

AllocationStatuses allocationStatuses(std::string_view compiler)
{
    const std::string_view name = trimmedView(compiler);
    if (name == "IF32" || name == "IF64") return {151, 153};
    if (name == "LF95") return {1001, 1003};
    if (name == "LF90") return {165, 166};
    if (name == "GF32" || name == "GF64") return {-1, 1};
    return {};
}

// The building compiler's name, passing a failure on with the caller's trace.
[[nodiscard]] bool compilerName(std::string& name, const RoutineTrace& trace, ErrMsg& err)
{
    name = blanks(6);
    ErrMsg own;
    zvccmp(name, own);
    if (own.isError()) {
        err = own;
        trace.trace();
        return false;
    }
    return true;
}

// Prints two format parts with two integers.  The output engine's integers
// are 4 bytes; a value outside that range is shown in full through the same
// format with its "%i" directives turned into "%t", so nothing is cut.
void printTwoIntegers(std::string_view fmt1, std::string_view fmt2, std::int64_t a,
                      std::int64_t b, ErrMsg& err)
{
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (a >= lo && a <= hi && b >= lo && b <= hi) {
        zvto2(fmt1, fmt2, "", "", static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), err);
        return;
    }
    auto asText = [](std::string_view fmt) {
        std::string s(fmt);
        for (std::size_t p = s.find("%i"); p != std::string::npos; p = s.find("%i", p + 2))
            s[p + 1] = 't';
        return s;
    };
    zvto2(asText(fmt1), asText(fmt2), std::to_string(a), std::to_string(b), 0, 0, err);
}

// The two warning lines of a consistency check whose location code does not
// begin with "E".
void printMisusedCheck(const RoutineTrace& trace, std::string_view code, ErrMsg& err)
{
    zvto2(R"( \%\%WARNING in subroutine '%t')", R"(\n  ERRVAL is \b'%t'.)", trace.name, code, 0, 0,
          err);
}

[[nodiscard]] bool codeIsError(std::string_view code) { return !code.empty() && code[0] == 'E'; }

// The end of a failed check: the message from the location code, the
// banner and the trace.
void checkFailed(const RoutineTrace& trace, std::string_view code, ErrMsg& err)
{
    dcdev(code, err);
    zvpger(0);
    trace.report(err);
}

}  // namespace

// ---- Trace ----

void peret(std::string_view name)
{
    std::string line;
    if (traceLine(name, line))
        terminalLine(line);
    else
        terminalLine(" **ERROR during internal write in PERET.");
}

namespace {

// The message the trace last showed in parentheses.
std::string& lastShownMessage()
{
    static std::string shown;
    return shown;
}
const bool kShownReset = registerReset([] { lastShownMessage().clear(); });

}  // namespace

void peretm(std::string_view name, const ErrMsg& err)
{
    std::string line;
    if (!traceLine(name, line)) {
        terminalLine(" **ERROR during internal write in PERETM.");
        return;
    }
    terminalLine(" ");
    terminalLine(line);
    std::string message = "  (";
    message += trimmedView(err.text());
    message += ')';
    if (message.size() <= kTraceLineLength) {
        terminalLine(message);
        lastShownMessage() = trimmedView(err.text());
    } else {
        terminalLine(" **ERROR during internal write in PERETM.");
    }
}

bool messageShown(const ErrMsg& err) { return lastShownMessage() == trimmedView(err.text()); }

// ---- Internal-error banner ----

void zvpger(int unit)
{
    zvbas1().zvinternalerroroccurred = true;
    const std::string percent = "  " + std::string(56, '%');
    const std::string contact = "   " + std::string(kSupportContact);
    const std::string_view lines[] = {
        " ",
        percent,
        "  A fatal error has occurred while running this program.",
        " This is probably the result of an internal program error.",
        " Please tell the suppliers of this program about this error,",
        " so that they can find its cause and correct it.",
        " To do this, please send email to",
        contact,
        " Please keep a copy of all relevant files EXACTLY as they",
        "  are now in case they are needed to reproduce the error.",
        "  (Ideally ZIP them into a single ZIP file now",
        "   and attach that ZIP file to your email.)",
        percent,
        "  ",
    };
    for (std::string_view l : lines) zvtowe("u", unit, "x", l);
}

// ---- Warning count ----

void zvwrn(std::string_view action, std::int32_t& count)
{
    // Before start-up has set the count it holds -1 ("unset"); counting
    // from there would lose a warning, so an unset count reads as 0.
    std::int32_t& stored = zvrun().integer(4);
    const std::int32_t current = stored < 0 ? 0 : stored;
    if (equalTrimmed(action, "st"))
        stored = count;
    else if (equalTrimmed(action, "in"))
        stored = current + count;
    else if (equalTrimmed(action, "hm"))
        count = current;
}

// ---- Allocation reports ----

void zvaerr(int status, ErrMsg& err)
{
    std::string compiler;
    constexpr RoutineTrace kTrace{"ZVAERR"};
    if (!compilerName(compiler, kTrace, err)) return;
    const bool already = status == allocationStatuses(compiler).alreadyAllocated;
    ErrMsg print;
    zvto2(already ? R"(\n \%\% Trying to allocate something already allocated.)"
                  : R"(\n \%\% Unable to allocate sufficient memory.)",
          R"( (IOSTAT value is %i.))", "", "", status, 0, print);
    // The system's words are those of a refused allocation, never what
    // the last read or write left.
    if (!already) assign(zvbas1().iomsgstring, std::strerror(ENOMEM));
    zvtios(status);
    if (already) {
        kTrace.internal("E-Trying to allocate something already allocated", err);
    } else {
        err.set("E-Insufficient memory");
    }
}

void zvderr(int status, ErrMsg& err)
{
    std::string compiler;
    constexpr RoutineTrace kTrace{"ZVDERR"};
    if (!compilerName(compiler, kTrace, err)) return;
    const bool notAllocated = status == allocationStatuses(compiler).notAllocated;
    ErrMsg print;
    zvto2(notAllocated ? R"(\n \%\% Trying to deallocate something not allocated.)"
                       : R"(\n \%\% Error deallocating memory.)",
          R"( (IOSTAT value is %i.))", "", "", status, 0, print);
    zvtios(status);
    if (notAllocated) {
        kTrace.internal("E-Trying to deallocate something not allocated", err);
    } else {
        err.set("E-Deallocation error");
    }
}

// ---- Input and output reports ----
// Each prints with a message of its own, so the report appears even when the
// caller's message already holds an error; the caller adds the trace.

void zvwerr(int unit, int status, ErrMsg& err)
{
    zvswer(1);
    ErrMsg print;
    zvto2(R"(\n  ** ERROR during write to unit number %i.)", R"(\n     (IOSTAT value is %i.) \n%s\n)",
          " Is the disk full?", "", unit, status, print);
    zvtun(unit);
    zvtios(status);
    err.set("E-WRITE ERROR");
}

void zviwer(int status, ErrMsg& err)
{
    ErrMsg print;
    zvto2(R"(\n  ** ERROR during internal write.)", R"(\n     (IOSTAT value is %i.))", "", "", status,
          0, print);
    zvtios(status);
    err.set("E-Internal write error");
}

void zvefer(int unit, int status, ErrMsg& err)
{
    ErrMsg print;
    zvto2(R"(\n  **STOP since error putting ENDFILE record on %s %i.)",
          R"(\n     (IOSTAT value is %i.))", "unit number", "", unit, status, print);
    zvtios(status);
    if (!err.isError()) err.set("E-ENDFILE error");
}

void zvrerr(int unit, int status, ErrMsg& err)
{
    // A read that failed handing over the file's buffered writes (a full
    // disk) is a write error.
    if (const RecordFile* f = unitFile(unit); f != nullptr && f->writeFailed()) {
        zvwerr(unit, status, err);
        return;
    }
    ErrMsg print;
    zvto2(R"(\n  **STOP since error during read from unit number %i.)",
          R"(\n     (IOSTAT value is %i.))", "", "", unit, status, print);
    zvtun(unit);
    zvtios(status);
    err.set("E-Read error");
}

void zveofe(int unit, ErrMsg& err)
{
    ErrMsg print;
    zvto2(R"(\n  **STOP since end of file reached during)",
          R"(\n    a read statement from unit number %i.)", "", "", unit, 0, print);
    zvtun(unit);
    err.set("E--END OF FILE DURING READ");
}

// ---- Consistency checks ----
// The checks print with a message of their own: the caller's message may
// already hold an error or a warning, and a report must still appear.  A
// failure of the printing itself takes the caller's message (unless it
// already holds an error) and returns through the trace.

namespace {

[[nodiscard]] bool printingFailed(const ErrMsg& print, const RoutineTrace& trace, ErrMsg& err)
{
    if (!print.isError()) return false;
    if (!err.isError()) err = print;
    trace.trace();
    return true;
}

}  // namespace

void tsteqi(std::int64_t a, std::int64_t b, std::string_view code, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TSTEQI"};
    ErrMsg print;
    if (codeIsError(code)) {
        if (a == b) return;
        printTwoIntegers(R"(\n \%\% Two unequal integers should have been equal.)",
                         R"(\n  Their values are %i and %i.\n)", a, b, print);
        if (printingFailed(print, kTrace, err)) return;
        checkFailed(kTrace, code, err);
        return;
    }
    printMisusedCheck(kTrace, code, print);
    if (printingFailed(print, kTrace, err)) return;
    if (kTrace.failed(err)) return;
    err.at(1) = 'E';
    zvwrnAdd(1);
}

void tstlei(std::int64_t a, std::int64_t b, std::string_view code, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TSTLEI"};
    ErrMsg print;
    if (codeIsError(code)) {
        if (a <= b) return;
        printTwoIntegers(R"(\n \%\% One integer with value %i)",
                         R"(\b  should not have been greater than %i.\n)", a, b, print);
        if (printingFailed(print, kTrace, err)) return;
        checkFailed(kTrace, code, err);
        return;
    }
    printMisusedCheck(kTrace, code, print);
    zvwrnAdd(1);
    // A failed print has already put an error in the message.
    if (!printingFailed(print, kTrace, err)) err.at(1) = 'E';
}

void tsteqc(std::string_view a, std::string_view b, std::string_view code, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TSTEQC"};
    ErrMsg print;
    if (a.size() != b.size()) {
        zvto2(R"( \%\%WARNING in subroutine '%t')", R"(\n  Unequal lengths %i and %i.)", kTrace.name,
              "", static_cast<std::int32_t>(a.size()), static_cast<std::int32_t>(b.size()), print);
        if (printingFailed(print, kTrace, err)) return;
        zvwrnAdd(1);
        if (!err.isError()) err.set("W-Warning in TSTEQC");
    }
    if (codeIsError(code)) {
        if (equalTrimmed(a, b)) return;
        zvto2(R"(\n \%\% Unequal character variables should have been equal.)",
              R"(\n  Their values are \b'%t' and \b'%t'.\n)", a, b, 0, 0, print);
        if (printingFailed(print, kTrace, err)) return;
        checkFailed(kTrace, code, err);
        return;
    }
    printMisusedCheck(kTrace, code, print);
    zvwrnAdd(1);
    if (printingFailed(print, kTrace, err)) return;
    err.at(1) = 'E';
}

bool RoutineTrace::failed(const ErrMsg& err) const
{
    if (!err.isError()) return false;
    peret(name);
    return true;
}

void RoutineTrace::trace() const { peret(name); }

void RoutineTrace::fail(std::string_view message, ErrMsg& err) const
{
    err.set(message);
    peretm(name, err);
}

bool RoutineTrace::failFalse(std::string_view message, ErrMsg& err) const
{
    fail(message, err);
    return false;
}

bool RoutineTrace::checkFailed(const ErrMsg& err) const
{
    if (!err.isError()) return false;
    peretm(name, err);
    return true;
}

void RoutineTrace::report(const ErrMsg& err) const { peretm(name, err); }

void RoutineTrace::internal(std::string_view message, ErrMsg& err) const
{
    err.set(message);
    zvpger(0);
    peretm(name, err);
}

void RoutineTrace::unexpected(std::string_view what, std::string_view value, ErrMsg& err) const
{
    std::string message = "E-Unexpected ";
    message += what;
    message += value;
    internal(message, err);
}

void RoutineTrace::noMemory(ErrMsg& err, int status) const
{
    zvaerr(status, err);
    peretm(name, err);
}

bool RoutineTrace::print(std::string_view fmt, ErrMsg& err) const
{
    zvto(fmt, err);
    return !failed(err);
}

bool RoutineTrace::print1(std::string_view fmt, std::string_view text, std::int32_t value, ErrMsg& err) const
{
    zvto1(fmt, text, value, err);
    return !failed(err);
}

}  // namespace services
