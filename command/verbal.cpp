/*
 * Fills the shared verbal_description() store, either from typed lines (vbdsc) or from the
 * "verbal" statement of the Command file (xqvdcf). Both size the store through allocateDesc with
 * spare lines at the end, copy in the user's text, set numdes to the lines used, and then call
 * vbdsce, which appends after numdes as far as mmdesc allows. That order matters: vbdsce takes its
 * starting point and its room from those two counts. Errors travel in err, and after a failure the
 * remaining messages and steps are skipped.
 */
#include "command/verbal.hpp"

#include <new>
#include <string>
#include <vector>

#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "command/prompts.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"

namespace command {

using namespace services;
using namespace blocks;

namespace {

constexpr std::string_view kEndWord = "**end";

// DESC with `lines` blank lines; false (reported) when memory is short.
[[nodiscard]] bool allocateDesc(std::int32_t lines)
{
    // The old lines are dropped and both counts set to zero before the new request, so a failed
    // allocation leaves an empty store whose counts agree. mmdesc is the capacity and numdes the
    // number of lines in use.
    VerbalDescription& vd = verbal_description();
    vd.desc.clear();
    vd.desc.shrink_to_fit();
    vd.numdes = 0;
    vd.mmdesc = 0;
    if (!tryAllocate(vd.desc, lines, blanks(kDescLineLength))) return false;
    vd.mmdesc = lines;
    return true;
}

// Gives exactly kDescLineLength characters, cutting longer text and padding shorter text with
// blanks. vbdsce relies on the fixed width when it writes "]" into a line by position.
std::string lineOf(std::string_view text)
{
    return padded(text.substr(0, std::min<std::size_t>(text.size(), kDescLineLength)), kDescLineLength);
}

}  // namespace

// Appends at numdes and moves it on. A part that does not fit is left out without an error, so
// callers decide what gets recorded by how many spare lines they allocate.
void vbdsce(const MethodSummary& summary, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"VBDSCE"};
    constexpr std::size_t kMethodLine = 100;
    VerbalDescription& vd = verbal_description();
    if (vd.numdes < vd.mmdesc) {
        // The name up to its last non-blank character (one blank when blank).
        const std::string_view name = summary.method.substr(0, std::min(summary.method.size(), sigLen(summary.method)));
        std::string line = "[Solution method is " + std::string(name) + ".";
        // The length test keeps names such as "johansen2" out of this branch. Johansen's line ends
        // after the name, with no steps, accuracy or subintervals.
        if (name.size() == 8 && equalTrimmedNoCase(name, "johansen")) {
            line += "]";
        } else {
            line += " Steps = ";
            // Bounded by the span as well as by nmstsl, so a count larger than the list cannot
            // read past its end.
            for (std::int32_t k = 0; k < summary.nmstsl && k < static_cast<std::int32_t>(summary.steps.size()); ++k) {
                if (k > 0) line += ",";
                line += std::to_string(summary.steps[static_cast<std::size_t>(k)]);
            }
            // Automatic accuracy wins over a subinterval count, and a single subinterval is not
            // mentioned: steps 2,4,6 with 4 subintervals end in "2,4,6. 4 subintervals.]".
            if (summary.automaticAccuracy) line += ". Automatic accuracy.]";
            else if (summary.subintervals != 1) line += ". " + std::to_string(summary.subintervals) + " subintervals.]";
            else line += ".]";
        }
        vd.desc[static_cast<std::size_t>(vd.numdes)] = lineOf(padded(line, kMethodLine));
        ++vd.numdes;
    }

    int commandFile = 0;
    zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    if (!commandFile) return;
    const std::string& name = zvbas1().cmdfil;
    const std::size_t m = sigLen(name);
    // 11 is the length of "[CMF file: ". The "+ 1" after the whole division also keeps a column
    // for "]": with 79 columns, a 67-character name needs 78 / 79 + 1 = 1 line and a 68-character
    // one 79 / 79 + 1 = 2.
    const std::int32_t needed = (static_cast<std::int32_t>(m) + 11) / kDescLineLength + 1;
    // All or nothing, so a name is never stored in part. After vbdsc the method line has used the
    // only spare line, so the name is left out here.
    if (vd.numdes + needed > vd.mmdesc) return;
    // "[CMF file: " and the name, the name continued a whole line at a time.
    const std::string text = "[CMF file: " + name.substr(0, m);
    for (std::int32_t k = 0; k < needed; ++k) {
        const std::size_t from = static_cast<std::size_t>(k) * kDescLineLength;
        vd.desc[static_cast<std::size_t>(vd.numdes + k)] =
            lineOf(from < text.size() ? std::string_view(text).substr(from) : std::string_view());
    }
    // "]" after the last non-blank character of the last line, when the
    // line has room for it.
    std::string& last = vd.desc[static_cast<std::size_t>(vd.numdes + needed - 1)];
    // For a blank line sigLen gives 1, so when the name ended exactly at the end of the line
    // before, "]" lands in the second column.
    const std::size_t end = sigLen(last);
    if (end < last.size()) last[end] = ']';
    vd.numdes += needed;
}

// Prompts, collects lines until the end word, and only then sizes the store, since the number of
// lines is not known earlier. Ending at once is allowed and leaves just the method line.
void vbdsc(const MethodSummary& summary, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"VBDSC"};
    int full = 0;
    zvfprt(full, err);
    if (!err.isError()) zvto(R"(\n VERBAL DESCRIPTION)", err);
    if (full) {
        if (!err.isError())
            zvto1(R"( Type in the description, one line at a time, and\n%s)", "     press RETURN after each line.", 0,
                  err);
        if (!err.isError()) zvto1("  Each line can have at most %i characters.", " ", kDescLineLength, err);
        if (!err.isError()) zvto1(" After the last line is typed, press %s", "RETURN and then type", 0, err);
        if (!err.isError()) zvto1("%t               (followed by RETURN)", kEndWord, 0, err);
        if (!err.isError()) zvto(" at the beginning of the next line.", err);
    } else if (!err.isError()) {
        zvto1(" (Type '%t' to end it.)", kEndWord, 0, err);
    }
    if (!err.isError()) zvto(" ", err);
    if (kTrace.failed(err)) return;

    VerbalDescription& vd = verbal_description();
    // Reset before reading, so a failed read does not leave the lines of an earlier description
    // counted.
    vd.numdes = 0;
    std::vector<std::string> typed;
    std::string line = blanks(kDescLineLength);
    for (;;) {
        zvincs(line, err);
        if (kTrace.failed(err)) return;
        // Case and trailing blanks are ignored but leading blanks count, so an indented end word
        // is kept as text.
        if (equalTrimmedNoCase(line, kEndWord)) break;
        // Lets the allocation failure switch used in tests reach this push_back, which does not go
        // through tryAllocate.
        bool stored = !detail::allocationMustFail();
        if (stored) {
            try {
                typed.push_back(line);
            } catch (const std::bad_alloc&) {
                stored = false;
            }
        }
        if (!stored) {
            zvto(R"(\n Unable to allocate sufficient memory.)", err);
            if (!err.isError()) zvto1(" (STAT is %i.)", " ", kNoMemoryStatus, err);
            if (!err.isError()) err.set("E-Insufficient memory");
            kTrace.report(err);
            return;
        }
    }

    const auto count = static_cast<std::int32_t>(typed.size());
    // The extra line is for the method line that vbdsce appends.
    if (!allocateDesc(count + 1)) {
        zvto(R"(\n Unable to allocate sufficient memory.)", err);
        if (!err.isError()) zvto1(" (STAT is %i.)", " ", kNoMemoryStatus, err);
        if (!err.isError()) err.set("E-Insufficient memory");
        kTrace.report(err);
        return;
    }
    for (std::int32_t k = 0; k < count; ++k) vd.desc[static_cast<std::size_t>(k)] = typed[static_cast<std::size_t>(k)];
    vd.numdes = count;
    if (vd.numdes != vd.mmdesc - 1) {
        kTrace.internal("E-NUMDES error", err);
        return;
    }
    typed.clear();
    vbdsce(summary, err);
    if (err.isError()) kTrace.trace();
}

// Checks the statement's "=" and ";", counts its lines to size the store, copies the text, and
// prints the result once vbdsce has added its lines.
void xqvdcf(const MethodSummary& summary, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQVDCF"};
    std::string marker = " ";
    std::int32_t markerLength = 0;
    zvbnfc("npch", marker, markerLength, err);
    if (kTrace.failed(err)) return;
    // Line ends inside a stored statement are held as this character; both the count and the copy
    // below split on it.
    const char lineBreak = marker[0];

    std::int32_t statement = 0;
    cmgnck("verbal", statement, err);
    if (kTrace.failed(err)) return;
    if (statement == 0) {
        zvto(R"(\n Verbal description missing.)", err);
        if (!err.isError()) err.set("E-no verbal description");
        kTrace.report(err);
        return;
    }

    std::string word = blanks(128);
    std::int32_t end = 0;
    cmgnwc(word, statement, 1, 1, end, err);
    if (kTrace.failed(err)) return;
    const std::string_view text = zvcm().statement(statement);
    // Statement position end + 1 (0-based end) holds the "=".
    const auto equals = static_cast<std::size_t>(end);
    if (equals >= text.size() || text[equals] != '=') {
        kTrace.internal("E-expected =", err);
        return;
    }
    if (text.back() != ';') {
        kTrace.internal("E-expected ;", err);
        return;
    }
    // Leaves out the "=" and the closing ";". In a 111-character statement with "=" at index 19,
    // the body is 111 - 19 - 2 = 90 characters. The two checks above ensure that the length cannot
    // go below zero.
    const std::string_view body = text.substr(equals + 1, text.size() - equals - 2);
    std::int32_t lines = 1;
    for (char c : body)
        if (c == lineBreak) ++lines;

    // One spare line for the method and two for the Command file's name.
    if (!allocateDesc(lines + 3)) {
        kTrace.noMemory(err);
        return;
    }
    VerbalDescription& vd = verbal_description();
    std::int32_t current = 1;
    std::size_t column = 0;
    for (char c : body) {
        if (c == lineBreak) {
            ++current;
            if (current > vd.mmdesc) {
                kTrace.internal("E-CURNUM,MMDES error", err);
                return;
            }
            vd.desc[static_cast<std::size_t>(current - 1)] = blanks(kDescLineLength);
            column = 0;
            continue;
        }
        // Characters past the line length are skipped while column keeps counting, so the rest of
        // a long line is dropped up to the next line break.
        if (column < static_cast<std::size_t>(kDescLineLength))
            vd.desc[static_cast<std::size_t>(current - 1)][column] = c;
        ++column;
    }
    vd.numdes = current;

    std::int32_t second = 0;
    // The same search again: a nonzero answer is a further statement. By now the first text is
    // already stored, so after this error the store still holds it without a method line.
    cmgnck("verbal", second, err);
    if (kTrace.failed(err)) return;
    if (second != 0) {
        zvto1(R"(\n Found at least two lots of verbal description.\n%s)", "  This is not allowed.", 0, err);
        if (!err.isError()) err.set("E-Repeated verbal description");
        kTrace.report(err);
        return;
    }

    vbdsce(summary, err);
    if (!err.isError()) zvto(R"(\n VERBAL DESCRIPTION IS AS FOLLOWS:\n)", err);
    // Printed after vbdsce so that the appended lines are shown too; numdes keeps unused spare
    // lines out.
    if (!err.isError())
        zvtoac("t", 0, vd.mmdesc, std::span<const std::string>(vd.desc), 1, vd.numdes, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace command
