// The arithmetic-error report.
#include "statements/report.hpp"
#include "services/debugswitches.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "statements/aritherror.hpp"
#include "statements/checkwalk.hpp"
#include "statements/exprtext.hpp"
#include "statements/parserstacks.hpp"
#include "statements/seams.hpp"
#include "statements/tokennav.hpp"
#include "tables/runtables.hpp"

namespace statements {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQIER"};
// Headers are four digits wide; a larger limit would make the zero-padding length in pqier
// negative.
constexpr std::int32_t kMaxHeaders = 9999;

// One row of the error table. pqier prints problem, then the values line, and ends by putting
// message into err; type selects the operand headings and the counter used to find the failing
// operation.
struct CodeRow {
    std::int32_t code;
    const char* problem;      // nullptr: none
    const char* shown;        // text for %s, nullptr: printed by zvto
    const char* values;       // nullptr: no values line
    int valueArgs;            // 1: ErrorRVal1, 2: ErrorRVal2, 3: both
    ArithErrorType type;
    const char* message;
};

constexpr const char* kWhen = R"(\n    This occurred first when:\n)";

// Codes must be unique, and a code without a row ends the report early. Rows -100 and -120 have
// neither problem nor values text, as those calls report only where the error occurred and which
// values were involved.
const CodeRow kCodes[] = {
    {2, "\\n    Division by zero when this is not allowed.", nullptr, R"(    numerator=%r )", 1, ArithErrorType::Divz,
     "E-Division by zero"},
    {3, "\\n    Division of zero by zero when this is not allowed.", nullptr, nullptr, 0, ArithErrorType::Divz,
     "E-Unexpected division of zero by zero"},
    {4, "\\n    Division of a nonzero by zero when this is not allowed.", nullptr, R"(    nonzero numerator=%r )", 1,
     ArithErrorType::Divz, "E-Unexpected division of nonzero by zero"},
    {11, "\\n    Zero raised to the power zero.", nullptr, nullptr, 0, ArithErrorType::Power, "E-Zero raised to power zero"},
    {21, "\\n    Zero raised to the power zero.", nullptr, nullptr, 0, ArithErrorType::Power, "E-Zero raised to power zero"},
    {12, "\\n    Zero raised to a negative power.", nullptr, R"(    power = %r)", 2, ArithErrorType::Power,
     "E-Zero raised to negative power"},
    {22, "\\n    Zero raised to a negative power.", nullptr, R"(    power = %r)", 2, ArithErrorType::Power,
     "E-Zero raised to negative power"},
    {13, "\\n    Negative number raised to the power zero.", nullptr, R"(    negative number = %r)", 1,
     ArithErrorType::Power, "E-Negative number raised to power zero"},
    {23, "\\n    Negative number raised to the power zero.", nullptr, R"(    negative number = %r)", 1,
     ArithErrorType::Power, "E-Negative number raised to power zero"},
    {14, "\\n    Negative number raised to %s.", "non-integer power", R"(    negative = %r, non-integer power= %r)", 3,
     ArithErrorType::Power, "E-Negative raised to non-integer power"},
    {24, "\\n    Integer raised to negative power %s.", "in an integer expression",
     R"(    integer = %r, negative power = %r)", 3, ArithErrorType::Power,
     "E-integer raised to negative power in int expression"},
    {31, "\\n    Attempt to take square root %s.", "of a negative number", R"(    value of square root argument is %r)", 1,
     ArithErrorType::Sqrt, "E-square root of a negative number"},
    {32, "\\n    Attempt to take LOGE %s.", "of zero or of a negative number", R"(    value of LOGE argument is %r)", 1,
     ArithErrorType::Loge, "E-loge of zero or of a negative number"},
    {33, "\\n    Attempt to take LOG10 %s.", "of zero or of a negative number", R"(    value of LOG10 argument is %r)",
     1, ArithErrorType::Log10, "E-log10 of zero or of a negative number"},
    {34, "\\n    Attempt to take LOGNORMAL %s.", "of zero or of a negative number",
     R"(    value of LOGNORMAL argument is %r)", 1, ArithErrorType::Logn, "E-LOGNORMAL of zero or of a negative number"},
    {35, "\\n    Attempt to take CUMLOGNORMAL %s.", "of zero or of a negative number",
     R"(    value of CUMLOGNORMAL argument is %r)", 1, ArithErrorType::Clogn,
     "E-CUMLOGNORMAL of zero or of a negative number"},
    {-100, nullptr, nullptr, nullptr, 0, ArithErrorType::Divz, "E-Arithmetic error"},
    {-120, nullptr, nullptr, nullptr, 0, ArithErrorType::Divz, "E-Arithmetic error"},
};

// Indexed by the number of the row's ArithErrorType, so the rows must follow the order of that
// enumeration. The first column is null for functions, which have a single operand.
const char* const kFoundHeads[7][2] = {
    {R"(\n    Expression for numerator is:\n)", R"(\n    Expression for the denominator is:\n)"},
    {R"(\n    Expression for value being raised to power is:\n)", R"(\n    Expression for the power is:\n)"},
    {nullptr, R"(\n    Expression for the function argument is:\n)"},
    {nullptr, R"(\n    Expression for the function argument is:\n)"},
    {nullptr, R"(\n    Expression for the function argument is:\n)"},
    {nullptr, R"(\n    Expression for the function argument is:\n)"},
    {nullptr, R"(\n    Expression for the function argument is:\n)"},
};
// Same index as kFoundHeads and as rq.reported in pqier; all three must change together.
const char* const kNumberLines[7] = {" [ErrorDivNo=%i]",   " [ErrorPowerNo=%i]",      " [ErrorSqrtNo=%i]",
                                     " [ErrorLogeNo=%i]",  " [ErrorLog10No=%i]",      " [ErrorLogNormalNo=%i]",
                                     " [ErrorCumLogNormalNo=%i]"};

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The list of coefficients (numbers) and variables (minus numbers) whose
// values are written; its room is allocated once, before it is filled.
struct EntryList {
    // The size of entries is the room, and count is how much of it is filled; the two differ until
    // the list is full.
    std::vector<std::int32_t> entries;
    std::int32_t count = 0;

    [[nodiscard]] bool reserve(std::int64_t room, ErrMsg& err)
    {
        // At least one element is allocated, so an empty list is not a special case for the
        // allocation.
        if (!tryAllocate(entries, std::max<std::int64_t>(room, 1))) {
            kTrace.noMemory(err);
            return false;
        }
        return true;
    }
    [[nodiscard]] bool add(std::int32_t e, ErrMsg& err)
    {
        // The list does not grow: running past the reserved room means that the caller counted
        // wrongly, and is reported as an internal error.
        if (count >= static_cast<std::int32_t>(entries.size())) {
            kTrace.internal("E-NumCoefVar problem", err);
            return false;
        }
        entries[static_cast<std::size_t>(count++)] = e;
        return true;
    }
    // A linear search, needed only by updateEntries; the expression path in pqier adds each number
    // once by construction.
    [[nodiscard]] bool holds(std::int32_t e) const
    {
        for (std::int32_t k = 0; k < count; ++k)
            if (entries[static_cast<std::size_t>(k)] == e) return true;
        return false;
    }
};

// The entries of the update statements completed under `completion`, in
// order of first appearance, each once.
[[nodiscard]] bool updateEntries(std::int32_t completion, EntryList& list, ErrMsg& err)
{
    // Two passes over the updates: the first sums the room, the second copies. UDCVI holds the
    // entries of all updates end to end with no stored offsets, so the start of each one is found
    // by adding up the lengths before it.
    const tables::Hsinc1& t1 = tables::hsinc1();
    std::int64_t room = 0;
    // Repeated entries are counted too, so the sum is an upper limit for the list.
    for (std::int32_t u = 1; u <= t1.numud; ++u)
        if (t1.udlscn(u) == completion) room += t1.udncvi(u);
    if (!list.reserve(room, err)) return false;
    std::int64_t at = 0;
    for (std::int32_t u = 1; u <= t1.numud; ++u) {
        const std::int32_t n = t1.udncvi(u);
        if (t1.udlscn(u) == completion) {
            // Checked before reading, so that a bad length cannot lead past the end of UDCVI.
            if (n < 0 || at + n > t1.dimudcvi) {
                kTrace.internal("E-UDCVISkip problem", err);
                return false;
            }
            for (std::int32_t k = 1; k <= n; ++k) {
                const std::int32_t e = t1.udcvi(at + k);
                if (!list.holds(e) && !list.add(e, err)) return false;
            }
        }
        // Updates of other completions must advance the offset as well. With lengths 2, 3 and 1,
        // and only the third wanted, at is 5 when it is reached and its entry is udcvi(6).
        at += n;
    }
    return true;
}

}  // namespace

// Writes the whole report and then leaves err set to the row's message, so a normal run also
// returns with an error. The meaning of value depends on code: for -120 it is the completion
// number passed to updateEntries, otherwise the unit from which the statement's token records are
// read. Codes of -99 and above get the full report with problem text, active indices and operands;
// lower codes get a shorter one.
void pqier(std::int32_t code, std::int32_t value, ErrMsg& err)
{
    const blocks::Pqbas1& bas = blocks::pqbas1();
    if (bas.ispqprog == 0 || bas.ishesket != 0) return kTrace.internal("E-Unexpected caller", err);
    if (code == 1) return kTrace.internal("E-Do not expect IER=1 here", err);
    const Aritherror& ae = aritherror();
    const CodeRow* row = nullptr;
    for (const auto& r : kCodes)
        if (r.code == code) row = &r;

    // The heading is printed before the table row is checked, so an unknown code still shows where
    // the error arose.
    if (code >= -99) {
        zvto1(R"(\n    Arithmetic error report\n%t)", "    -----------------------", 0, err);
        if (kTrace.failed(err)) return;
        zvto2(R"(\n \%\% Error doing %t,\n    %t.)", R"(\x)", ae.currentAction, ae.currentAction2, 0, 0, err);
    } else if (code == -120) {
        zvto2(R"(\n   This occurred while completing %t.)", R"(\x)", ae.currentAction, " ", 0, 0, err);
    } else {
        zvto2(R"(\n   This occurred doing %t,\n    %t.)", R"(\x)", ae.currentAction, ae.currentAction2, 0, 0, err);
    }
    if (kTrace.failed(err)) return;
    // From here on row is not null; the later uses of row rely on this return.
    if (row == nullptr) {
        std::string text = blanks(12);
        std::int32_t len = 0;
        zvaitc(code, text, len, err);
        if (kTrace.failed(err)) return;
        return kTrace.unexpected("IER=", text.substr(0, static_cast<std::size_t>(len)), err);
    }
    if (row->problem != nullptr) {
        // kWhen ends in a colon, and the values line and the active indices printed next complete
        // its sentence.
        const std::string fmt = std::string(row->problem).replace(0, 2, R"(\n)") + kWhen;
        if (row->shown == nullptr) zvto(fmt, err);
        else zvto1(fmt, row->shown, 0, err);
        if (kTrace.failed(err)) return;
    }
    if (row->values != nullptr) {
        // The first %r takes the second value when valueArgs is 2. Code 12 thus prints errorRVal2
        // as the power, while code 14 prints errorRVal1 and then errorRVal2.
        const float r1 = row->valueArgs == 2 ? ae.errorRVal2 : ae.errorRVal1;
        const float r2 = row->valueArgs == 3 ? ae.errorRVal2 : 0.0f;
        zvtog("t", 0, row->values, R"(\x)", R"(\x)", " ", " ", " ", 0, 0, r1, r2, err);
        if (kTrace.failed(err)) return;
    }

    const tables::Hsinc1& t1 = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();
    if (code >= -99 && ae.numActiveInd > 0) {
        // The cap keeps the loop below within kMaxActiveIndices, whatever count was recorded.
        const std::int32_t n = std::min(ae.numActiveInd, kMaxActiveIndices);
        if (n == 1) zvto("    (There is 1 active index)", err);
        else zvto1("    (There are %i active indices)", " ", n, err);
        if (kTrace.failed(err)) return;
        auto& atc = statementServices().zvatc2;
        if (!atc) return kTrace.internal("E-Element text ZVATC2 not installed", err);
        for (std::int32_t k = 0; k < n; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const std::int32_t set = ae.errorIndSetNo[i];
            std::string text = blanks(80);
            std::int32_t len = 0;
            ArgumentText args;
            // Each index is described as an array element with one argument. The spans point into
            // the shared error state and are not copies, so that state must stay unchanged during
            // the call.
            args.nargs = 1;
            args.positions = {&ae.errorIndVal[i], 1};
            args.sets = {&ae.errorIndSetNo[i], 1};
            atc(args, text, len, err);
            if (kTrace.failed(err)) return;
            // A set number outside the table prints as blanks and does not stop the report.
            const std::string setName = set >= 1 && set <= t5.stnm.size() ? t5.stnm(set) : blanks(12);
            // At least one character of the element text is passed, even when its length came back
            // as 0.
            zvtog("t", 0, R"(    index "%t" from set "%t")", R"(, value "%t")", R"( (element %i))", ae.errorIndName[i],
                  setName, text.substr(0, static_cast<std::size_t>(std::max(len, 1))), ae.errorIndVal[i], 0, 0.0f,
                  0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }

    // Both branches below fill this list, with coefficients as positive numbers and variables as
    // negative ones, and one loop then writes the values of either.
    EntryList list;
    const std::string_view kind = trimmedView(ae.currentIGTP);
    if (code != -120) {
        if (!(kind == "fm" || kind == "ud" || kind == "sm" || kind == "bs" || kind == "as" || kind == "st"))
            return kTrace.unexpected("currentIGTP:", ae.currentIGTP, err);
        const int unit = value;
        std::int32_t n = 0;
        // The record count is needed first, to size the buffer; the read that follows must deliver
        // exactly that many.
        harray::rhmd1v2(unit, 1, 1, n, err);
        if (kTrace.failed(err)) return;
        TokenRecords buffer;
        if (n < 0 || !buffer.allocate({n}, blanks(kTokenRecordLength))) return kTrace.noMemory(err);
        std::int32_t total = 0;
        std::string work = blanks(4);   // the label read, as long as the label
        harray::rd1c1b(unit, {buffer.data(), static_cast<std::size_t>(n)}, kTokenRecordLength, 1, total, "    ", work,
                       err);
        if (kTrace.failed(err)) return;
        if (total != n) return kTrace.internal("E-nrec/nrec2 problem", err);

        // The operands are looked for only in a full report, and not for a submatrix, which skips
        // the walk altogether.
        if (code >= -99 && kind != "sm") {
            Qbstack& qs = qbstack();
            // The stack gets ten times the statement's length, 200 records for n = 20, because the
            // walk builds its values above the n records copied in below.
            freshStack(qbavek, qs.VESK.allocated(), std::max<std::int32_t>(10 * n, 1), err);
            if (kTrace.failed(err)) return;
            for (std::int32_t k = 1; k <= n; ++k) qs.VESK(k) = buffer(k);
            WalkRequest rq;
            // Kinds "as" and "st" are walked by the rules of "fm".
            rq.kind = (kind == "as" || kind == "st") ? "fm" : kind;
            rq.first = 1;
            rq.last = n;
            // The values are built after the statement's records, so that
            // none is overwritten before the walk has read it.
            rq.outputStart = n;
            rq.errorType = row->type;
            // The order must be that of ArithErrorType, since reported is later indexed with the
            // row's type.
            rq.reported = {ae.errorDivNo,   ae.errorPowerNo,     ae.errorSqrtNo,         ae.errorLogeNo,
                           ae.errorLog10No, ae.errorLogNormalNo, ae.errorCumLogNormalNo};
            WalkResult found;
            qbrwov2(rq, found, err);
            // A failed walk must not end the report. Setting found to 0 leads to the "not found"
            // text below, and the fatal message in err is replaced by one marked "W-". The notice
            // is printed with its own ErrMsg, so trouble in printing it does not reach err.
            if (err.isError()) {
                found.found = 0;
                std::int32_t one = 1;
                zvwrn("in", one);
                err.set("W-Fatal error from QBRWOV2. Please notify suppliers of this code.");
                ErrMsg out;
                zvto2(R"(\n  \%\%INFORMATION. Suppressing the fatal error in %t)",
                      R"(   so that can continue with this error report.\n)", "QBRWOV2", " ", 0, 0, out);
            }
            const auto t = static_cast<std::size_t>(row->type);
            if (found.found == 1) {
                // The two operands lie next to each other at the top of the stack, the second one
                // last. With top = 40, l1 = 3 and l2 = 5, the first is records 33 to 35 and the
                // second 36 to 40.
                const std::int32_t top = found.top, l1 = found.firstLength, l2 = found.secondLength;
                if (kFoundHeads[t][0] != nullptr) {
                    zvto(kFoundHeads[t][0], err);
                    if (kTrace.failed(err)) return;
                    qbcndm2(TokenCaller::Pqhs, 0, qs.VESK, top - l1 - l2 + 1, top - l2, err);
                    if (kTrace.failed(err)) return;
                }
                zvto(kFoundHeads[t][1], err);
                if (kTrace.failed(err)) return;
                qbcndm2(TokenCaller::Pqhs, 0, qs.VESK, top - l2 + 1, top, err);
                if (kTrace.failed(err)) return;
            } else {
                zvto(" [Extra info about the error not found in QBRWOV2]", err);
                if (kTrace.failed(err)) return;
                // The operation's number is shown only when the debug switch is on.
                if (pqdebg()(kDebugStatementReport) != 0) {
                    zvto1(kNumberLines[t], " ", rq.reported[t], err);
                    if (kTrace.failed(err)) return;
                }
            }
        }
        zvto(R"(\n    Expression being evaluated is:\n)", err);
        if (kTrace.failed(err)) return;
        // Printed from buffer and not from the stack, which is not filled for a submatrix or for a
        // short report.
        qbcndm2(TokenCaller::Pqhs, 0, buffer, 1, n, err);
        if (kTrace.failed(err)) return;

        // The right-hand side: after the assignment, or all of a submatrix.
        std::int32_t from = 1;
        if (kind != "sm") {
            Token tok;
            std::int32_t p = 1;
            for (;;) {
                // Each token gives the position of the next one, and passing n without meeting
                // ":=" means that the statement is not an assignment.
                if (p > n) return kTrace.internal("E-Did not find assignment operator", err);
                qbnxpt(0, buffer, p, n, tok, err);
                if (kTrace.failed(err)) return;
                p = tok.next;
                if (tok.tktp == "op" && trimmedView(tok.tkcha) == ":=") break;
            }
            // This is the first record after ":=". If nothing follows, from is n + 1 and the scans
            // below are skipped.
            from = p;
        }
        // One flag for each number, at index number - 1. However often a name occurs in the
        // expression, it is listed once.
        std::vector<char> csUsed, vcUsed;
        if (!tryAllocate(csUsed, std::max(t1.numcs, 1), 'n') || !tryAllocate(vcUsed, std::max(t1.numvc, 1), 'n'))
            return kTrace.noMemory(err);
        // Enough for every flag to be set, so the add calls below cannot run out of room.
        if (!list.reserve(static_cast<std::int64_t>(t1.numcs) + t1.numvc, err)) return;
        if (from <= n) {
            qbtoix(0, buffer, from, n, "rv", 'y', t1.numcs, csUsed, err);
            if (kTrace.failed(err)) return;
            // Marks go into the same array as for "rv", so a coefficient found by both scans still
            // gives one entry.
            qbtoix(0, buffer, from, n, "mp", 'y', t1.numcs, csUsed, err);
            if (kTrace.failed(err)) return;
            if (kind != "sm") {
                qbtoix(0, buffer, from, n, "vv", 'y', t1.numvc, vcUsed, err);
                if (kTrace.failed(err)) return;
            }
        }
        // Coefficients come first and variables after them, each in table order and not in the
        // order of the expression.
        for (std::int32_t c = 1; c <= t1.numcs; ++c)
            if (csUsed[static_cast<std::size_t>(c - 1)] == 'y' && !list.add(c, err)) return;
        for (std::int32_t v = 1; v <= t1.numvc; ++v)
            if (vcUsed[static_cast<std::size_t>(v - 1)] == 'y' && !list.add(-v, err)) return;
    } else if (!updateEntries(value, list, err)) {
        return;
    }

    // The values, one array a header of the run-wide count.
    blocks::Pqbas1& basw = blocks::pqbas1();
    std::int32_t coefficients = 0, variables = 0;
    std::string firstHeader, lastHeader;
    bool sorry = false;
    for (std::int32_t k = 0; k < list.count; ++k) {
        const std::int32_t e = list.entries[static_cast<std::size_t>(k)];
        // Zero has no sign, so it would name neither a coefficient nor a variable.
        if (e == 0) return kTrace.internal("E-Unexpected ThisCVNO=0", err);
        const std::string name = e > 0 ? (e <= t1.csnam.size() ? t1.csnam(e) : blanks(12))
                                       : (-e <= t1.vcnam.size() ? t1.vcnam(-e) : blanks(15));
        // The counter lives in pqbas1 and is not reset here, so a later report continues the
        // numbering and does not reuse a header.
        if (basw.assertfailheaders < kMaxHeaders) {
            ++basw.assertfailheaders;
            std::string header = std::to_string(basw.assertfailheaders);
            // Pads to four digits: 42 becomes "0042".
            header.insert(0, 4 - header.size(), '0');
            if (e > 0) ++coefficients;
            else ++variables;
            if (firstHeader.empty()) firstHeader = header;
            lastHeader = header;
            auto& write = statementServices().pqwcvv;
            if (!write) return kTrace.internal("E-Value writer PQWCVV not installed", err);
            write(e > 0 ? "cs" : "vc", e > 0 ? e : -e, basw.assertfailunit, header,
                  padded("Values of " + std::string(trimmedView(name)), 70), err);
            if (kTrace.failed(err)) return;
        } else if (!sorry) {
            // Only the first name left without a header is mentioned; the loop runs on silently
            // for the others.
            sorry = true;
            zvto(" [Sorry unable to write values of " + q(trimmedView(name)) + " - have run out of headers]", err);
            if (kTrace.failed(err)) return;
        }
    }
    // Two coefficients and one variable starting at header 42 give "Coeff/Variable values to
    // headers "0042" to "0044"". Nothing is printed when no header was written.
    if (coefficients + variables > 0) {
        const char* kindWord = coefficients == 0 ? "Variable" : variables == 0 ? "Coefficient" : "Coeff/Variable";
        std::string line = std::string(" [Have written ") + kindWord;
        if (coefficients + variables == 1) line += " values to header " + q(firstHeader);
        else line += " values to headers " + q(firstHeader) + " to " + q(lastHeader);
        zvto(line, err);
        if (kTrace.failed(err)) return;
        zvto("  of file " + q(trimmedView(basw.assertfailfilename)) + ".]", err);
        if (kTrace.failed(err)) return;
    }

    // The place is repeated at the end, after what may be long expressions; for -120 it appears
    // only in the heading.
    if (code != -120) {
        zvto2(R"(\n    This occurred doing %t,\n    %t.)", R"(\x)", ae.currentAction, ae.currentAction2, 0, 0, err);
        if (kTrace.failed(err)) return;
    }
    manref::manreftt("zkd9.7.4", "[See section 7.4 of ZKD-9.]", err);
    if (kTrace.failed(err)) return;
    zvto(R"(\n    If you have a log file search for "Arithmetic error report" to locate the\n    start of the report.)",
         err);
    if (kTrace.failed(err)) return;
    zvto1(R"(\n    End of arithmetic error report\n%t)", "    ------------------------------", 0, err);
    if (kTrace.failed(err)) return;
    // Must come last: with the error set any earlier, the failed(err) checks after each print
    // would cut the report short. It also replaces the "W-" text that a failed walk may have left.
    err.set(row->message);
    kTrace.report(err);
}

}  // namespace statements
