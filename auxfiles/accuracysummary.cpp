/*
 * Writes, copies or empties the two accuracy summaries held in the shared zvaccsum tables. zvwiacs
 * picks the work from its action: "i" touches the tables alone, "w" passes each summary to
 * writeSummary, and "rw" passes each header name to copyHeader, which works from file to file
 * without the tables. Both helpers answer true for "carry on", which includes having nothing to
 * do, and false once err holds a failure. ACSV is handled before ACSD, and a failure in the first
 * keeps the second from being tried.
 */
#include "auxfiles/accuracysummary.hpp"

#include <algorithm>
#include <string>

#include "harray/recordgroups.hpp"
#include "harray/transfer.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "tables/worktables.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"ZVWIACS"};

[[nodiscard]] bool writeSummary(int unit, std::string_view header, const tables::FArray<std::string>& lines, std::int32_t count,
                  char type, std::string_view what, std::string_view oneName, std::string_view overallName,
                  ErrMsg& err)
{
    // This test has to come before the type is looked at: action "i" leaves the type blank along
    // with a count of 0, and a blank type would otherwise be reported as unexpected.
    if (count <= 0) return true;
    std::string longName;
    if (type == '1') longName = oneName;
    else if (type == 'o') longName = overallName;
    else {
        kTrace.internal("E-Unexpected " + std::string(what) + ":" + std::string(1, type), err);
        return false;
    }
    longName.resize(70, ' ');
    // Starts at 1 so that the width stays positive even if sigLen gives 0 for each line. Results
    // of 12, 40 and 31 give a width of 40.
    std::size_t width = 1;
    for (std::int32_t i = 1; i <= count; ++i) width = std::max(width, services::sigLen(lines(i)));
    harray::putcv(unit, header, {lines.data(), static_cast<std::size_t>(lines.size())}, tables::kSummaryLineLength, 1,
                  count, static_cast<std::int32_t>(width), longName, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool copyHeader(std::string_view header, int fromUnit, int toUnit, ErrMsg& err)
{
    std::string buffer = services::blanks(4);
    std::int32_t found = 0;
    harray::psfils(fromUnit, header, buffer, found, err);
    if (kTrace.failed(err)) return false;
    // A file without this header is no failure, so the caller goes on to the next one.
    if (found == 0) return true;
    harray::zvtrhd(header, fromUnit, toUnit, err);
    return !kTrace.failed(err);
}

}  // namespace

void zvwiacs(std::string_view action, int toUnit, int fromUnit, ErrMsg& err)
{
    // The present echo setting is fetched before "off" replaces it, because the last step of the
    // routine hands this same text back to zvseha.
    std::string echo = services::blanks(5);
    services::zveha(echo, err);
    if (kTrace.failed(err)) return;
    services::zvseha("off", err);
    if (kTrace.failed(err)) return;

    tables::Zvaccsum& s = tables::zvaccsum();
    const std::string_view a = services::trimmedView(action);
    if (a == "i") {
        s.numVarSumStrings = 0;
        s.numDataSumStrings = 0;
        s.varAccSumType = ' ';
        s.dataAccSumType = ' ';
    } else if (a == "w") {
        if (!writeSummary(toUnit, "ACSV", s.varAccSumStrings, s.numVarSumStrings, s.varAccSumType, "VarAccSumType",
                          "Variable Accuracy Summary", "Overall Variable Accuracy Summary", err))
            return;
        if (!writeSummary(toUnit, "ACSD", s.dataAccSumStrings, s.numDataSumStrings, s.dataAccSumType,
                          "DataAccSumType", "Updated Data Accuracy Summary", "Overall Updated Data Accuracy Summary",
                          err))
            return;
    } else if (a == "rw") {
        if (!copyHeader("ACSV", fromUnit, toUnit, err) || !copyHeader("ACSD", fromUnit, toUnit, err)) return;
    } else {
        // The message shows the action as the caller passed it, not the trimmed copy used in the
        // comparisons.
        return kTrace.unexpected("ACTION:", action, err);
    }
    services::zvseha(echo, err);
    if (kTrace.failed(err)) return;
}

}  // namespace auxfiles
