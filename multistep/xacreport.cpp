/*
 * Reports how well the multi-step solutions of one column agree, as lines on a unit, as counts and
 * as lasting accuracy records. pqexsl walks the variables and their components, keeping its
 * cursors into the retained and shocked lists in step with its position in the solution array, and
 * has pqtds grade a component when there are three solutions. It calls pqwexs first for the table
 * of codes and, once the counts are gathered, for the summary. Component lines go straight to the
 * unit through writeXacLine, while summary lines pass through SummaryLines, whose copies
 * keepSummary can store in a shared module. A failed check returns at once, so lines already
 * written stay in the output.
 */
#include "multistep/xacreport.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/worktables.hpp"

namespace multistep {

using namespace services::switches;

using namespace services;

namespace {

constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kLineWidth = 96;
// A full summary can be longer than this: 2 heading lines, 18 codes, a blank, two histograms of up
// to 21 lines and 2 lines between them make 65. Lines past the fortieth are still printed, just
// not kept.
constexpr int kMostKeptLines = 40;
constexpr std::size_t kSummaryBuffer = 128;

// One line onto the XAC file; the file's writer gathers lines into blocks.
[[nodiscard]] bool writeXacLine(int unit, std::string_view line, const RoutineTrace& trace, ErrMsg& err)
{
    RecordFile* file = unitFile(unit);
    IoStatus st;
    if (file != nullptr && file->writeLine(line, st)) return true;
    // Without a file no write took place and st holds no code to report, so -1 is passed instead.
    zvwerr(unit, file == nullptr ? -1 : st.code, err);
    return !trace.checkFailed(err);
}

// " " and the value as E15.6.
void appendReal(std::string& line, float value)
{
    static const RealEdit kE156{RealForm::E, 15, 6, 2, 0};
    std::string field;
    (void)editReal(value, kE156, field);   // a fixed, valid descriptor
    line += ' ';
    line += field;
}

// Unlike appendReal this adds no separating blank, so the width has to cover any gap wanted: 7 for
// counts, 3 or 2 for figures.
void appendInt(std::string& line, std::int64_t value, int width)
{
    std::string field;
    (void)editInt(value, IntEdit{width, -1}, field);   // a valid width: "*" when it does not fit
    line += field;
}

// The summary's lines: printed one by one and, when asked, kept.
class SummaryLines {
public:
    SummaryLines(const SummaryRequest& r, const RoutineTrace& trace) : r_(r), trace_(trace) {}

    // The copy holds text alone, not what fmt adds: the newline before the header is printed but
    // is not in the kept line. Text shorter than the buffer is kept as 132 characters, 128 after
    // padding and 4 more blanks.
    [[nodiscard]] bool line(std::string_view fmt, std::string_view text, ErrMsg& err)
    {
        std::string kept = padded(text, kSummaryBuffer);
        kept.append(4, ' ');
        if (kept_.size() < static_cast<std::size_t>(kMostKeptLines)) kept_.push_back(std::move(kept));
        zvtog(r_.destination, r_.unit, fmt, R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
        return !trace_.failed(err);
    }

    const std::vector<std::string>& kept() const { return kept_; }

private:
    // Both members are references, so the request and the trace must outlive this object.
    const SummaryRequest& r_;
    const RoutineTrace& trace_;
    std::vector<std::string> kept_;
};

// Figures with no results get no line. With counts[4] = 12 the line reads "12 results are judged
// accurate to 4 figures." after two blanks. The loop indexes up to machf, so the caller must have
// checked machf against the table size first.
[[nodiscard]] bool histogram(SummaryLines& out, std::int32_t machf, const FigureCounts& counts, ErrMsg& err)
{
    for (std::int32_t k = 0; k <= machf; ++k) {
        const std::int32_t n = counts[static_cast<std::size_t>(k)];
        if (n <= 0) continue;
        const std::string text =
            "  " + std::to_string(n) + " results are judged accurate to " + std::to_string(k) + " figures.";
        if (!out.line("%s", text, err)) return false;
    }
    return true;
}

// The kept lines into the accuracy-summary module.
void keepSummary(const std::vector<std::string>& lines, std::string_view kind, const RoutineTrace& trace,
                 ErrMsg& err)
{
    const bool variables = kind == "v" || kind == "ov";
    const bool data = kind == "d" || kind == "od";
    if (!variables && !data) return trace.unexpected("FormAccSumType:", kind, err);
    const auto n = static_cast<std::int32_t>(lines.size());
    // This has to come before the loop below, which assigns into elements 1 to n of the target and
    // does not create them itself.
    tables::pqacsall(variables ? "v" : "d", n, err);
    if (trace.failed(err)) return;
    tables::Zvaccsum& s = tables::zvaccsum();
    FArray<std::string>& target = variables ? s.varAccSumStrings : s.dataAccSumStrings;
    for (std::int32_t i = 1; i <= n; ++i) assign(target(i), lines[static_cast<std::size_t>(i - 1)]);
    const char type = kind.size() == 2 ? 'o' : '1';
    if (variables) {
        s.numVarSumStrings = n;
        s.varAccSumType = type;
        // Keeping an "ov" summary discards whatever data summary is held, so a caller that wants
        // both has to keep "ov" before "od". The other kinds leave the opposite half alone.
        if (type == 'o') {
            s.dataAccSumType = ' ';
            s.numDataSumStrings = 0;
            s.dataAccSumStrings.deallocate();
        }
    } else {
        s.numDataSumStrings = n;
        s.dataAccSumType = type;
    }
}

}  // namespace

// The three switches are independent, and the tags are filled whichever are set. Only the summary
// part adds lines to out, so keepLines without summary would store a count of zero lines.
void pqwexs(const SummaryRequest& request, std::int32_t codes, const CodeCounts& counts,
            const CodeCounts& leastFigures, std::array<std::string, kAgreementCodes>& tags, std::int32_t figuresSize,
            const FigureCounts& figures, const FigureCounts& extrapolatedFigures, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWEXS"};
    const std::int32_t machf = request.machf;
    // figuresSize is compared as the highest usable index, not as a number of entries: the tables
    // have 21 slots for figures 0 to 20, so a machf of 20 still fits.
    if (codes != kAgreementCodes || figuresSize < machf || machf > kMostFigures || machf < 0)
        return kTrace.internal("E-Dim error", err);
    for (int code = 1; code <= kAgreementCodes; ++code) tags[static_cast<std::size_t>(code - 1)] = agreementTag(code);

    if (request.listCodes) {
        for (std::string_view line : {" ", " CODE      MEANING", " -----------------", " "}) {
            if (!writeXacLine(request.unit, line, kTrace, err)) return;
        }
        // The table starts at code 3, while the summary below goes through the codes from 1.
        for (int code = 3; code <= kAgreementCodes; ++code) {
            const std::string line =
                "  " + std::string(agreementTag(code)) + "      " + std::string(trimmedView(agreementMeaning(code)));
            if (!writeXacLine(request.unit, line, kTrace, err)) return;
        }
    }

    SummaryLines out(request, kTrace);
    if (request.summary) {
        const std::string header =
            std::string(6, ' ') + " SUMMARY OF CONVERGENCE RESULTS" + std::string(17, ' ') + " Number   Min Figs Agree";
        const std::string underline = std::string(6, ' ') + " ------------------------------" +
                                      std::string(17, ' ') + " ------   --------------";
        if (!out.line(R"(\n%s)", header, err) || !out.line("%s", underline, err)) return;
        for (int code = 1; code <= kAgreementCodes; ++code) {
            const auto slot = static_cast<std::size_t>(code - 1);
            // Skipping unused codes also keeps their least figures from being printed; pqexsl
            // leaves those at the starting value machf, which would say nothing about any result.
            if (counts[slot] == 0) continue;
            std::string line = "  " + std::string(agreementTag(code)) + "  " + std::string(agreementMeaning(code));
            appendInt(line, counts[slot], 7);
            if (code != 5 && code != 6) {
                line.append(7, ' ');
                appendInt(line, leastFigures[slot], 3);
            }
            if (!out.line("%s", line, err)) return;
        }
        if (!out.line(R"(\x)", " ", err)) return;
        if (!histogram(out, machf, figures, err)) return;
        if (request.secondHistogram) {
            if (!out.line("%s", " Above is for linearised variables.", err)) return;
            if (!out.line(R"(\n Below are for levels values of percent-change %s.)", "and change results", err))
                return;
            if (!histogram(out, machf, extrapolatedFigures, err)) return;
        }
    }
    if (request.keepLines) {
        keepSummary(out.kept(), request.keptKind, kTrace, err);
        if (err.isError()) return;
    }
}

// The main program's tables are replaced only at the very end, so an error return leaves them as
// they were. The marks and accuracy records are changed during the walk, and an error part way
// leaves those of earlier components updated.
void pqexsl(const ColumnReport& report, CodeCounts& mainCodes, FigureCounts& mainFigures, FArray<char>& mvxtpc,
            FArray<std::string>& vnfga, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQEXSL"};
    const tables::Hsinc1& m = tables::hsinc1();
    const bool three = report.calculations == 3;
    // Columns after the first are graded when there are three calculations, but they are printed
    // only under the debug switch.
    const bool print = report.column == 1 || pqdebg()(kDebugXacEveryColumn) != 0;
    const bool writing = report.xacOpen && print;
    const int unit = report.xacUnit;
    // One calculation has nothing to extrapolate: the pass takes it over
    // before any report.
    if (report.calculations != 2 && report.calculations != 3)
        return kTrace.unexpected("NMSTSL: ", std::to_string(report.calculations), err);
    // Two solutions give no grade, so there is nothing to do but write lines. With three the
    // routine goes on even when nothing is written, because the counts and records are still
    // needed.
    if (report.calculations == 2 && !writing) return;

    const std::int32_t machf = zvbnf1("machf", err);
    if (kTrace.failed(err)) return;
    // The required figures are forced into range before grading: with machf 6, a request for 9
    // becomes 6 and one for -1 becomes 0.
    const std::int32_t reqf = std::clamp(m.reqf, 0, machf);
    const std::string_view destination = writing ? "b" : "t";
    const int summaryUnit = writing ? unit : 0;

    // The method is tested even when nothing is written, so an unknown one stops the run at the
    // first subinterval.
    if (report.subinterval == 1) {
        std::string_view line;
        if (equalTrimmed(m.method, "gragg")) line = " Gragg's Method.";
        else if (equalTrimmed(m.method, "midpt")) line = " Midpoint Method.";
        else if (equalTrimmed(m.method, "euler")) line = " Euler's Method.";
        else return kTrace.internal("E-Unexpected method ", err);
        if (writing && !writeXacLine(unit, line, kTrace, err)) return;
    }

    std::array<std::string, kAgreementCodes> tags;
    if (three && report.xacOpen) {
        SummaryRequest r;
        r.destination = destination;
        r.unit = unit;
        r.machf = machf;
        r.listCodes = report.subinterval == 1 && print;
        // With summary false the empty count arrays are never read; the call writes at most the
        // table of codes.
        pqwexs(r, kAgreementCodes, {}, {}, tags, kMostFigures, {}, {}, err);
        if (kTrace.failed(err)) return;
    }

    CodeCounts codeCounts{};
    CodeCounts leastFigures{};
    // Starting from machf lets the minimum below only go down: with machf 6, grades of 5 and then
    // 4 figures leave 4.
    leastFigures.fill(machf);
    FigureCounts figures{};
    FigureCounts extrapolatedFigures{};
    // Grades index tables of 21 slots, so machf may not pass 20. pqwexs tests this too, but it is
    // not called before the walk on every path.
    tstlei(machf, kMostFigures, "E 1 861", err);
    if (kTrace.checkFailed(err)) return;

    if (writing) {
        std::string heading = " ---> EXTRAPOLATION RESULTS.";
        if (report.subintervals != 1)
            heading = " ---> EXTRAPOLATION RESULTS for SUBINTERVAL number " + std::to_string(report.subinterval) + ".";
        if (!writeXacLine(unit, " ", kTrace, err) || !writeXacLine(unit, heading, kTrace, err)) return;
        if (report.subtotals != 1) {
            // Column 1 holds the cumulative results, so subtotal numbers run one behind the
            // column: column 3 is subtotal 2.
            const std::string label = report.column == 1 ? "       Cumulative results."
                                                         : "       SUBTOTAL number " + std::to_string(report.column - 1) + ".";
            if (!writeXacLine(unit, label, kTrace, err)) return;
        }
        if (!writeXacLine(unit, "  ", kTrace, err)) return;
    }
    if (m.scshm) return kTrace.internal("E-SCSHM should not be true", err);

    const bool keepRecords = three && report.column == 1 && (report.automaticAccuracy || report.subintervals >= 2);
    const FArray<float>& mstsol = *report.mstsol;
    const std::int32_t col = report.column;
    std::int64_t position = 0;   // of the variable's first component, less one
    std::int32_t listUsed = 0;
    std::string name = blanks(128);
    constexpr std::array<std::int32_t, 7> kByNumber{};
    std::string line;
    line.reserve(kLineWidth + 8);
    // Under debug switch 193 the shocked components of condensed variables
    // are reported too, without being counted.
    const bool withShocked = pqdebg()(kDebugXacWithShocked) != 0;
    // Three cursors move along with j: modelVariable over all the model's variables, condensed
    // over the condensed ones only, as the index of shcomp and cvcncp, and shockUsed over the
    // entries of shockedList already passed.
    std::int32_t modelVariable = 0;
    std::int32_t condensed = 0;
    std::int32_t shockUsed = 0;
    for (std::int32_t j = 1; j <= m.numbvc; ++j) {
        const std::int32_t components = m.bvcncp(j);
        const std::int32_t retained = report.retained.counts[static_cast<std::size_t>(j - 1)];
        const bool allRetained = retained == components;
        // Fully retained variables have no entries in the list. With counts 3 of 3 and then 2 of 5
        // and the list {2, 4}, the first variable takes nothing and the second takes both entries.
        const std::int32_t listEnd = allRetained ? listUsed : listUsed + std::max(retained, 0);
        const std::int64_t first = position;
        position += components;
        const char kind = m.bvctp(j);

        // The variable's place among the model's variables and, when it is
        // condensed, its shocked components in pointer form.
        do {
            // The step is taken at least once, so each j moves on from the previous match, then
            // passes over variables whose status is neither 'c' nor 'b'. The bound stops the
            // search at the last variable, and the test after the loop covers running past it.
            ++modelVariable;
        } while (modelVariable < m.numvc && m.vcstat(modelVariable) != 'c' && m.vcstat(modelVariable) != 'b');
        const bool isCondensed = modelVariable <= m.numvc && m.vcstat(modelVariable) == 'c';
        std::int32_t shocked = 0;
        bool allShocked = false;
        std::int32_t shockEnd = shockUsed;
        if (isCondensed) {
            ++condensed;
            shocked = m.shcomp(condensed);
            allShocked = shocked == m.cvcncp(condensed);
            if (!allShocked) shockEnd = shockUsed + std::max(shocked, 0);
        }
        const bool anyShocked = withShocked && isCondensed && shocked > 0;
        if (retained <= 0 && !anyShocked) {
            // A skipped variable must still give up its shocked entries, or the next one would
            // read them as its own. The retained cursor needs no such step, since a count of zero
            // takes no entries.
            if (isCondensed && !allShocked) shockUsed = shockEnd;
            continue;
        }

        bool headed = false;
        for (std::int32_t component = 1; component <= components; ++component) {
            bool isRetained = allRetained;
            // Only the next unused entry is compared, so the component numbers of a variable must
            // ascend. With {4, 2}, component 4 matches but 2 has already gone by, the cursor stops
            // short, and the test after the loop reports it.
            if (!allRetained && listUsed < listEnd && static_cast<std::size_t>(listUsed) < report.retained.list.size() &&
                report.retained.list[static_cast<std::size_t>(listUsed)] == component) {
                isRetained = true;
                ++listUsed;
            }
            bool isShocked = isCondensed && allShocked;
            if (withShocked && isCondensed && !allShocked && shockUsed < shockEnd &&
                static_cast<std::size_t>(shockUsed) < report.shockedList.size() &&
                report.shockedList[static_cast<std::size_t>(shockUsed)] == component) {
                isShocked = true;
                ++shockUsed;
            }
            if (!isRetained && !(withShocked && isShocked)) continue;

            // The heading waits for the first component that is reported. The label is found by
            // name because vclb is indexed over the model's variables, not over those with
            // results.
            if (writing && !headed) {
                headed = true;
                std::int32_t length = 0;
                tables::pqcvac("vb", j, true, 0, kByNumber, ",", false, name, length, err);
                if (kTrace.failed(err)) return;
                const std::string heading(trimmedView(name));
                std::int32_t v = 1;
                while (v <= m.numvc && !equalTrimmed(m.vcnam(v), m.bvcnam(j))) ++v;
                if (v > m.numvc) return kTrace.internal("E-Problem finding label", err);
                if (!writeXacLine(unit, " ", kTrace, err)) return;
                const std::string title = " -->  Variable " + heading + " " + std::string(trimmedView(m.vclb(v)));
                if (!writeXacLine(unit, title, kTrace, err)) return;
            }

            // i counts from 1 over the components of all variables. After a variable of 3
            // components, component 2 of the next has i = 5, which is element 4 of the zero-based
            // extrapolated span.
            const std::int64_t i = first + component;
            const float x1 = mstsol(i, col, 1);
            const float x2 = mstsol(i, col, 2);
            Grade grade;
            if (three) {
                const float x3 = mstsol(i, col, 3);
                pqtds(3, report.steps[0], report.steps[1], report.steps[2], x1, x2, x3, m.method, machf, reqf, grade,
                      kind, err);
                if (kTrace.failed(err)) return;
                if (isRetained) {
                    const auto slot = static_cast<std::size_t>(grade.code - 1);
                    ++codeCounts[slot];
                    leastFigures[slot] = std::min(leastFigures[slot], grade.figs);
                    // A negative figs is counted under its code but has no slot among the figures,
                    // so the histogram can add up to less than the code counts.
                    if (grade.figs >= 0) ++figures[static_cast<std::size_t>(grade.figs)];
                    ++extrapolatedFigures[static_cast<std::size_t>(grade.xfigs)];
                }
                if (keepRecords) {
                    // Marks are only set here, never cleared, so one made in an earlier
                    // subinterval stays.
                    if (grade.code == 18 && grade.figs == 0) mvxtpc(i) = 'b';
                    if (isRetained) updateAccuracyRecord(vnfga(i), report.subinterval, machf, grade);
                }
            }
            if (!writing) continue;

            std::int32_t length = 0;
            tables::pqcvac("vb", j, true, component, kByNumber, ",", false, name, length, err);
            if (kTrace.failed(err)) return;
            const std::string_view text = trimmedView(name);
            line.assign(1, ' ');
            // A name over 25 characters goes on a line of its own, and the next line starts with
            // 26 blanks so that the numbers stay in their columns.
            if (text.size() > kNameWidth) {
                line += text;
                if (!writeXacLine(unit, line, kTrace, err)) return;
                line.assign(1 + kNameWidth, ' ');
            } else {
                line += padded(text, kNameWidth);
            }
            appendReal(line, x1);
            appendReal(line, x2);
            // With two calculations this column is left out, not blanked, so the extrapolation
            // moves up into its place and the line ends at column 74 instead of going on to 90 and
            // the grade.
            if (three) appendReal(line, mstsol(i, col, 3));
            appendReal(line, report.extrapolated[static_cast<std::size_t>(i - 1)]);
            if (three) {
                line += ' ';
                line += agreementTag(grade.code);
                if (grade.code != 5 && grade.code != 6) appendInt(line, grade.figs, 2);
                if (kind == 'p') {
                    // Codes 5 and 6 leave the line short, so it is filled to 96 columns first to
                    // keep the levels figures at a fixed place.
                    line.resize(kLineWidth, ' ');
                    line += " L";
                    line += std::to_string(grade.xfigs);
                }
            }
            if (!writeXacLine(unit, trimmedView(line), kTrace, err)) return;
        }
        if (listUsed != listEnd) return kTrace.internal("E-Expect DoThisComponent true here", err);
        // Without the debug switch the loop does not consume shocked entries, so the cursor is set
        // to the end of this variable's share here.
        shockUsed = shockEnd;
    }
    // The cursor must have used up exactly the stated length of the retained list; a difference
    // means the counts and the list do not belong together.
    tsteqi(listUsed, report.retained.listLength, "E 1 250", err);
    if (kTrace.checkFailed(err)) return;

    if (three && print) {
        SummaryRequest r;
        r.destination = destination;
        r.unit = summaryUnit;
        r.machf = machf;
        r.summary = true;
        r.secondHistogram = true;
        // Lines are kept only for the cumulative column of a run with a single subinterval.
        r.keepLines = col == 1 && report.subinterval == 1 && report.subintervals == 1;
        r.keptKind = "v";
        pqwexs(r, kAgreementCodes, codeCounts, leastFigures, tags, kMostFigures, figures, extrapolatedFigures, err);
        if (kTrace.failed(err)) return;
        const std::string_view covers = writing || report.automaticAccuracy ? "the XAC-retained variables"
                                                                            : "all endogenous variables";
        zvtog(destination, summaryUnit, R"(\n (The summary above covers %s.)\n)", R"(\x)", R"(\x)", covers, " ", " ",
              0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    if (three && col == 1) {
        mainCodes = codeCounts;
        // The figures handed back are those of the extrapolated results, not of the solutions.
        // Entries above machf keep the caller's values, whereas the code counts are replaced
        // whole.
        for (std::int32_t k = 0; k <= machf; ++k)
            mainFigures[static_cast<std::size_t>(k)] = extrapolatedFigures[static_cast<std::size_t>(k)];
    }
}

}  // namespace multistep
