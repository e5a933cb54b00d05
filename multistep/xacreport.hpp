// The extrapolation report of a subinterval and the convergence summary.
//
// After the multi-step calculations of a subinterval have been
// extrapolated, every XAC-retained component of each solution column is
// graded (pqtds), written with its solutions, extrapolation and grade to
// the extrapolation accuracy (XAC) file, and counted.  The cumulative
// column's counts go back to the main program for automatic accuracy; its
// grades are kept over the subintervals in the accuracy records (VNFGA),
// and components that oscillate apart are marked for the convergence check
// (MVXTPC).  pqwexs prints the summary of the counts; the updated-data
// extrapolation and the accuracy summary of the results print theirs with
// it too.
//
// An XAC line is 96 columns: a blank, the component's name in 25 (a longer
// name has a line of its own), the three solutions and the extrapolation as
// E15.6 after a blank each, a blank, the code's tag and the figures in two
// digits (none for codes 5 and 6); a percentage-change variable adds " L"
// and the figures of its implied levels from column 97.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "multistep/extrapolate.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace multistep {

using services::ErrMsg;
using services::FArray;

inline constexpr int kMostFigures = 20;

// Counts of grades by agreement code and by figures (0 to 20).
using CodeCounts = std::array<std::int32_t, kAgreementCodes>;
using FigureCounts = std::array<std::int32_t, kMostFigures + 1>;

// The XAC-retained components in pointer form: a count per variable with
// results (equal to its components when all are retained) and the
// component numbers of the partly retained ones, in order.
struct XacRetained {
    std::span<const std::int32_t> counts;   // NUMBVC entries
    std::span<const std::int32_t> list;
    std::int32_t listLength = 0;            // TSXLST
};

// What one column's report needs besides the run tables.
struct ColumnReport {
    int xacUnit = 0;                        // block pqun1 word 18
    bool xacOpen = false;                   // block pqlg1 word 11
    std::int32_t calculations = 3;          // NMSTSL
    std::array<std::int32_t, 3> steps{};    // MSTSL
    std::int32_t subinterval = 1;           // KSINT
    std::int32_t subintervals = 1;
    bool automaticAccuracy = false;         // block pqrcw1 word 1
    std::int32_t subtotals = 0;             // NSUBTO
    std::int32_t column = 1;
    const FArray<float>* mstsol = nullptr;  // MBNCOL by MMSBT + 1 by DMSTSL
    std::span<const float> extrapolated;    // the column's extrapolated values
    XacRetained retained;
    // SHLST(1 .. TSHLST): the shocked components of the partly shocked
    // condensed variables (SHCOMP gives the counts); read only under debug
    // switch 193, which reports shocked components as well, uncounted.
    std::span<const std::int32_t> shockedList;
};

// The report of one column of the extrapolation pass.  With three
// calculations the cumulative column's code counts and figure counts
// (extrapolated figures, 0 to MACHF) replace the main program's tables;
// accuracy records and marks are kept for the cumulative column when
// automatic accuracy is on or the run has several subintervals.
void pqexsl(const ColumnReport& report, CodeCounts& mainCodes, FigureCounts& mainFigures, FArray<char>& mvxtpc,
            FArray<std::string>& vnfga, ErrMsg& err);

// The switches of one summary.
struct SummaryRequest {
    std::string_view destination = "t";    // "t" terminal (and log), "b" the unit as well
    int unit = 0;
    std::int32_t machf = 6;
    bool listCodes = false;                // the table of codes, to the unit
    bool summary = false;
    bool secondHistogram = false;
    bool keepLines = false;                // into module zvaccsum
    std::string_view keptKind = "v";       // "v", "ov", "d" or "od"
};

// Prints the summary of the counts.  figuresSize is the size of the figure
// tables, which must hold MACHF ("E-Dim error").  tags receives the 18 tags.
void pqwexs(const SummaryRequest& request, std::int32_t codes, const CodeCounts& counts,
            const CodeCounts& leastFigures, std::array<std::string, kAgreementCodes>& tags, std::int32_t figuresSize,
            const FigureCounts& figures, const FigureCounts& extrapolatedFigures, ErrMsg& err);

}  // namespace multistep
