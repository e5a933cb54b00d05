/*
 * Counts the accuracy records of the retained components by agreement code and by figures, then
 * prints the totals as one convergence summary with an accuracy face. pqwoas walks the variables
 * in model order and hands each retained record to count, which adds it to a Tally; pqwexs and
 * pqface then work from that Tally. The heading is printed only after every record has been
 * counted, so a bad record ends in an error and not in a partial summary.
 */
#include "multistep/accuracysummary.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "multistep/extrapolate.hpp"
#include "multistep/xacreport.hpp"
#include "results/cndwork.hpp"
#include "results/facenumbers.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQWOAS"};

// The running values of an accuracy record: the least figures over the
// subintervals, the same on the implied levels, and the combined code.
constexpr std::size_t kLeastFigures = AccuracyRecordLayout::figures;
constexpr std::size_t kLeastLevelsFigures = AccuracyRecordLayout::xfigs;
constexpr std::size_t kCombinedCode = AccuracyRecordLayout::code;

// codes and leastFigures are indexed by code - 1, the other two directly by a number of figures.
// leastFigures holds minimums, not counts, although it shares the type of codes.
struct Tally {
    CodeCounts codes{};
    CodeCounts leastFigures{};
    FigureCounts figures{};
    FigureCounts levelsFigures{};
};

// Counts one component's record.  The record is the program's own, but it
// is read back from its work file under memory sharing: a character out of
// range is an internal error, never an index outside the tables.
[[nodiscard]] bool count(std::string_view record, std::int32_t machf, Tally& tally, ErrMsg& err)
{
    if (record.size() <= kCombinedCode) return kTrace.failFalse("E-Accuracy record too short", err);
    const std::int32_t figs = recordNumber(record[kLeastFigures]);
    const std::int32_t levels = recordNumber(record[kLeastLevelsFigures]);
    const std::int32_t code = recordNumber(record[kCombinedCode]);
    // Zero figures are valid, but codes start at 1. All three values are tested before any counter
    // changes, so a rejected record leaves the tally as it was.
    if (figs < 0 || figs > machf || levels < 0 || levels > machf || code < 1 || code > kAgreementCodes) {
        kTrace.internal("E-Unexpected accuracy record '" + std::string(record) + "'", err);
        return false;
    }
    // For example, figs 4, levels 6 and code 2 add one to figures[4], levelsFigures[6] and
    // codes[1], and lower leastFigures[1] to 4 if it was higher.
    const auto slot = static_cast<std::size_t>(code - 1);
    ++tally.figures[static_cast<std::size_t>(figs)];
    ++tally.levelsFigures[static_cast<std::size_t>(levels)];
    ++tally.codes[slot];
    tally.leastFigures[slot] = std::min(tally.leastFigures[slot], figs);
    return true;
}

[[nodiscard]] bool print(std::string_view destination, int unit, std::string_view fmt, std::string_view text,
                         ErrMsg& err)
{
    zvtog(destination, unit, fmt, R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
    return !kTrace.failed(err);
}

}  // namespace

void pqwoas(const OverallSummary& call, const FArray<std::string>& vnfga, ErrMsg& err)
{
    err.clear();
    // This comes before the test on the number of calculations, so wrong bounds are an error even
    // when nothing would be printed.
    if (call.codeBound != kAgreementCodes || call.figureBound != kMostFigures)
        return kTrace.internal("E-LMMRES,LMMFIG problem", err);
    if (call.calculations != 3) return;

    const std::int32_t machf = zvbnf1("machf", err);
    if (kTrace.failed(err)) return;
    const std::string_view destination = call.xacOpen ? "b" : "t";
    const int unit = call.xacOpen ? call.xacUnit : 0;
    Tally tally;
    // Starting from zero, no record could ever lower the minimum. machf is the highest value count
    // admits, so a code without records keeps machf.
    tally.leastFigures.fill(machf);
    tstlei(machf, call.figureBound, "E 1 861", err);
    if (kTrace.checkFailed(err)) return;

    std::vector<std::int32_t> counts, list;
    std::int32_t listed = 0;
    results::rdcndwk("SLXR", counts, list, listed, err);
    if (err.isError()) return kTrace.trace();

    const tables::Hsinc1& m = tables::hsinc1();
    // The number of components of the earlier variables. Records are numbered from 1: after a
    // variable with 3 components, component 2 of the next one is record 5.
    std::int64_t offset = 0;
    std::int32_t listUsed = 0;
    for (std::int32_t v = 1; v <= m.numbvc; ++v) {
        const std::int32_t components = m.bvcncp(v);
        const std::int32_t retained = counts[static_cast<std::size_t>(v - 1)];
        if (offset + components > vnfga.size()) return kTrace.internal("E-VNFGA smaller than TBCOL", err);
        // A fully retained variable takes nothing from the list, so listUsed stays put.
        if (retained == components) {
            for (std::int32_t c = 1; c <= components; ++c) {
                if (!count(vnfga(offset + c), machf, tally, err)) return;
            }
        } else {
            // listUsed runs on across variables: with 3 of 3 and then 2 of 5 components retained,
            // the second variable reads list entries 0 and 1.
            for (std::int32_t r = 0; r < retained; ++r, ++listUsed) {
                // Past the end of the list c becomes 0, which the range test below rejects.
                const std::int32_t c = listUsed < listed ? list[static_cast<std::size_t>(listUsed)] : 0;
                if (c < 1 || c > components) return kTrace.internal("E-LISTUS problem", err);
                if (!count(vnfga(offset + c), machf, tally, err)) return;
            }
        }
        // Advances over unretained components too, since they also have records.
        offset += components;
    }
    // Catches list entries left over after the last variable.
    if (listUsed != results::cndwk().tsxlst) return kTrace.internal("E-LISTUS problem", err);

    if (!print(destination, unit, R"(\n%s\n ACCURACY SUMMARY FOR OVERALL RESULTS)", std::string(53, '-'), err))
        return;
    SummaryRequest r;
    r.destination = destination;
    r.unit = unit;
    r.machf = machf;
    r.summary = true;
    r.secondHistogram = true;
    r.keepLines = true;
    r.keptKind = "ov";
    std::array<std::string, kAgreementCodes> tags;
    pqwexs(r, kAgreementCodes, tally.codes, tally.leastFigures, tags, call.figureBound, tally.figures,
           tally.levelsFigures, err);
    if (kTrace.failed(err)) return;
    const std::string_view covers = call.xacOpen || call.automaticAccuracy ? "the XAC-retained variables"
                                                                           : "all endogenous variables";
    if (!print(destination, unit, R"(\n (The summary above covers %s.)\n)", covers, err)) return;

    results::FaceCall face;
    face.when = "end";
    face.caseLetter = 'v';
    face.nmstsl = call.calculations;
    face.automaticAccuracy = call.automaticAccuracy ? 1 : 0;
    face.subinterval = call.subintervals;
    face.subintervals = call.subintervals;
    face.figureBound = call.figureBound;
    // Figures run from 0 to machf inclusive, hence one more entry than machf.
    face.variableCounts = {tally.levelsFigures.data(), static_cast<std::size_t>(machf) + 1};
    results::pqface(face, err);
    if (kTrace.failed(err)) return;

    (void)print(destination, unit, R"( END OF ACCURACY SUMMARY FOR OVERALL RESULTS\n%s)", std::string(54, '-'), err);
}

}  // namespace multistep
