/*
 * Builds descriptive text and writes it to units: the comment block ahead of an array, the
 * creation history of a new file and a fixed GAMS preamble. The three public functions do not call
 * one another. pqhwct takes its argument list and size text from zvses2 and zvcxsz and prints in
 * stages, so a late error leaves the earlier lines written. pqwhs collects all its lines first and
 * then sends them to a text unit or to wrhist. A failure reported by a called service stays in err
 * and ends the function at once.
 */
#include "harray/arraycomments.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "harray/typedio.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

// Widest line pqhwct builds before a description gets its prefix. The underline is made this long
// too, so taking its first p characters stays in range for p up to 128.
constexpr std::size_t kCommentWidth = 128;
// Width of one history line; the limit of 41 for a Command file name in pqwhs follows from it.
constexpr std::size_t kHistoryWidth = 60;

// Significant length with the rule that an all-blank text has length 1.
std::size_t significant(std::string_view s) { return std::max<std::size_t>(services::sigLen(s), s.empty() ? 0 : 1); }

std::string cut(std::string s, std::size_t width)
{
    // Shorter text keeps its own length and is not padded, because pqhwct measures the underline
    // and the column limit by size().
    if (s.size() > width) s.resize(width);
    return s;
}

}  // namespace

void pqhwct(int unit, std::string_view name, std::int32_t n, const Sizes7& sizes, char sep,
            std::string_view description, std::span<const std::int32_t> sets, std::span<const std::int32_t> elts,
            const SetNameTables& tables, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQHWCT"};
    const std::string underline = " !" + std::string(kCommentWidth - 2, '-');
    std::string line = cut(" ! Values of " + std::string(name.substr(0, significant(name))), kCommentWidth);
    // p covers the name and, further down, its arguments. It is fixed before the size text is
    // appended, so the underline stops where the arguments end.
    std::size_t p = line.size();
    std::string sizeText;
    bool sizeLine = false;
    if (n >= 1) {
        if (p < kCommentWidth) {
            // zvses2 gets just the rest of the line and reports an error when the arguments do not
            // fit, so they are not cut silently. A name of four letters gives p = 17 and leaves
            // 111 characters.
            std::string sech(kCommentWidth - p, ' ');
            std::int32_t used = 0;
            zvses2(n, sep, sets, elts, tables, sech, used, err);
            if (kTrace.failed(err)) return;
            line += sech.substr(0, static_cast<std::size_t>(used));
            p = line.size();
        }
        std::string text(kCommentWidth, ' ');
        std::int32_t z = 0;
        if (n > 7) return kTrace.fail("E-ACDIM is out of range", err);
        zvcxsz(n, sizes, text, z, err);
        if (kTrace.failed(err)) return;
        sizeText = text.substr(0, static_cast<std::size_t>(z));
        // 20 is the length of " - an array of size ". With the size text 3x4, p = 55 gives 78 and
        // the size stays on the line; p = 56 gives 79 and it moves to a line of its own.
        if (p + 20 + sizeText.size() > 78) sizeLine = true;
        else line = cut(line + " - an array of size " + sizeText, kCommentWidth);
    } else {
        line = cut(line + "  (a single number)", kCommentWidth);
    }
    services::zvtog("u", unit, R"(\n !)", R"(\n%t)", R"(\n%t\n !)", line, underline.substr(0, p), " ", 0, 0, 0.0f,
                    0.0f, err);
    if (kTrace.failed(err)) return;
    if (sizeLine) {
        services::zvtog("u", unit, R"(%t\n !)", R"(\x)", R"(\x)", cut(" ! This array is of size " + sizeText, kCommentWidth),
                        " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    const std::size_t first = description.find_first_not_of(' ');
    // An empty or all-blank description adds no line.
    if (first == std::string_view::npos) return;
    const std::string text = cut(std::string(description.substr(first)), kCommentWidth);
    const std::size_t d = services::sigLen(text);
    // Prefix and brackets take five characters, so 74 characters of description make a line of 79.
    // At 75 the brackets go and the line is 78 long.
    const std::string out = d <= 74 ? " ! [" + text.substr(0, d) + "]" : " ! " + text.substr(0, d);
    services::zvtog("u", unit, R"(%t\n !)", R"(\x)", R"(\x)", out, " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
}

void pqwhs(int unit, std::string_view kind, std::string_view programText, std::int32_t /*unused*/,
           std::int32_t solutions, std::span<const std::int32_t> steps, std::string_view method, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWHS"};
    std::string date(40, ' ');
    services::zvtdc(date, err);
    if (kTrace.failed(err)) return;
    std::string words;
    // Cleared for the kinds whose history names no solution method; for those, steps and method
    // are not looked at.
    bool methodLine = true;
    if (kind == "header" || kind == "text") words = "updated data";
    else if (kind == "sl4") words = "Solution";
    else if (kind == "eq4") words = "Equations", methodLine = false;
    else if (kind == "slc") words = "SLC", methodLine = false;
    else return kTrace.unexpected("FTYPE: ", kind, err);

    std::vector<std::string> lines;
    auto add = [&](const std::string& text) { lines.push_back(services::padded(text, kHistoryWidth)); };
    add("This " + words + " file was created ");
    add(" " + std::string(date.substr(0, significant(date))) + " by the program");
    add("  " + std::string(programText.substr(0, significant(programText))) + ".");
    if (methodLine) {
        // One solution of one step is reported as Johansen's method whatever method holds; method
        // is checked in the other branch only.
        if (solutions == 1 && !steps.empty() && steps[0] == 1) {
            add("Simulation used Johansen's method.");
        } else {
            const std::string m = services::padded(method, 5);
            std::string how;
            if (m == "euler") how = "Euler's method.";
            else if (m == "midpt") how = "the midpoint method.";
            else if (m == "gragg") how = "Gragg's method.";
            else return kTrace.internal("E-Unexpected METHOD", err);
            std::string counts;
            // With steps 1, 2, 4, three solutions and euler, the line reads "A 1,2,4-step
            // simulation using Euler's method." The second bound keeps the loop inside steps when
            // solutions is larger.
            for (std::int32_t k = 0; k < solutions && static_cast<std::size_t>(k) < steps.size(); ++k) {
                if (k > 0) counts += ',';
                std::string digits(12, ' ');
                std::int32_t len = 0;
                services::zvpitc(steps[static_cast<std::size_t>(k)], digits, len, err);
                if (kTrace.failed(err)) return;
                counts += digits.substr(0, static_cast<std::size_t>(len));
            }
            add("A " + counts + "-step simulation using " + how);
        }
    }
    int fromCommandFile = 0;
    services::zvcmdf(fromCommandFile, err);
    if (kTrace.failed(err)) return;
    if (fromCommandFile != 0) {
        const std::string& cmf = services::zvbas1().cmdfil;
        const std::size_t c = significant(cmf);
        // The words and the two quotes take 19 characters, so a name of 41 fills a history line of
        // 60 exactly.
        if (c <= 41) {
            add(R"(Command file was ")" + cmf.substr(0, c) + R"(")");
        } else {
            add("Command file was:");
            // A longer name is split every 60 characters without quotes: 130 characters give
            // pieces of 60, 60 and 10.
            for (std::size_t at = 0; at < c; at += kHistoryWidth) {
                // The count including the new line is checked before the line is added, so a name
                // needing too many lines stops here with nothing yet written to the unit.
                services::incpar(static_cast<std::int32_t>(lines.size()) + 1, kMaxHistoryLines, "MMHIST in PQWHS", err);
                if (kTrace.failed(err)) return;
                add(cmf.substr(at, std::min(kHistoryWidth, c - at)));
            }
        }
    }

    // Both forms use the same lines. Kind "text" writes them as ! comments between two blank
    // lines; the other kinds go to wrhist as one block.
    if (kind == "text") {
        services::zvtog("f", unit, " ", R"(\x)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        for (const std::string& l : lines) {
            services::zvtog("f", unit, " ! %t", R"(\x)", R"(\x)", l, " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
        services::zvtog("f", unit, " ", R"(\x)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return;
    }
    wrhist(unit, kMaxHistoryLines, lines, static_cast<std::int32_t>(lines.size()), err);
    if (kTrace.failed(err)) return;
}

// Writes the lines in order and stops at the first one that fails; those already written stay in
// the file.
void txtbgf(std::string_view action, int unit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXTBGF"};
    if (action != "top") return kTrace.internal("E-Unexpected ACTION", err);
    // The opening notes use the * comment form, since GAMS takes ! as an end-of-line comment mark
    // only once $eolcom has named it.
    static constexpr std::string_view kPreamble[] = {
        "*",
        "* In what follows, any part of a line beginning with !",
        "* is treated as a comment.",
        "* [This is the VARNOCK comment style.]",
        "*",
        "",
        "$offeolcom",
        "$eolcom !",
        "",
    };
    services::RecordFile* file = services::unitFile(unit);
    for (std::string_view line : kPreamble) {
        services::IoStatus st;
        // A unit with no file is reported through the same zvwerr call as a failed write, with the
        // code for not connected.
        if (file == nullptr || !file->writeLine(line, st)) {
            services::zvwerr(unit, file == nullptr ? services::kNotConnected : st.code, err);
            return kTrace.trace();
        }
    }
}

}  // namespace harray
