/*
 * Turns counts of agreeing figures into face numbers, prints them and decides what too low an
 * accuracy leads to. Counts go through faceScore to a score and through faceFromScore to a face,
 * with -1 passed along when nothing was counted. The entry point pqface does nothing unless the
 * run has three multi-step calculations. A low face either ends the call with an error or sets
 * accuracyTooLow in block pqlowacc, so that the run can finish its files; a call with "veryend"
 * then gives the fatal error.
 */
#include "results/facenumbers.hpp"

#include <array>
#include <cmath>
#include <string>

#include "blocks/pqlowacc.hpp"
#include "services/core/context.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQFACE"};
// Faces 0 to 3, that is scores up to 32, count as too low.
constexpr std::int32_t kLowestAcceptableFace = 4;
constexpr std::int32_t kFigureRoom = 20;   // the work array holds figures 0 .. 20

// Upper score of each face number: face f covers the scores above the
// previous bound up to kFaceUpper[f].
constexpr std::array<std::int32_t, 11> kFaceUpper{8, 16, 24, 32, 39, 45, 50, 54, 57, 59, 60};

// The face number of one count by figures, or -1 when nothing was counted;
// a score beyond the table is an internal error.
[[nodiscard]] bool faceOf(std::span<const std::int32_t> counts, std::int32_t machf, std::int32_t& face, ErrMsg& err)
{
    face = -1;
    const std::int32_t score = faceScore(counts, machf);
    // An empty count is no error: face stays -1 and the caller leaves that number out.
    if (score < 0) return true;
    face = faceFromScore(score);
    if (face < 0) {
        kTrace.internal("E-ScoreDeterminingFaceNo too large", err);
        return false;
    }
    return true;
}

}  // namespace

std::int32_t faceScore(std::span<const std::int32_t> counts, std::int32_t machf)
{
    // The sums are 64-bit, so that many large 32-bit counts cannot overflow them.
    std::int64_t total = 0;
    std::int64_t weighted = 0;
    for (std::int32_t f = 0; f <= machf && static_cast<std::size_t>(f) < counts.size(); ++f) {
        total += counts[static_cast<std::size_t>(f)];
        weighted += static_cast<std::int64_t>(f) * counts[static_cast<std::size_t>(f)];
    }
    // This return also keeps the division below from dividing by zero.
    if (total <= 0) return -1;
    // Three components with 3 figures and one with 4 give 13 / 4 = 3.25, hence 32.5, which rounds
    // to 33.
    const float mean = static_cast<float>(weighted) / static_cast<float>(total);
    return static_cast<std::int32_t>(std::lround(10.0f * mean));
}

std::int32_t faceFromScore(std::int32_t score)
{
    if (score < 0) return -1;
    // The first bound not below the score wins, so the bounds must stay in ascending order. Score
    // 33 passes 8, 16, 24 and 32 and stops at 39, which is index 4.
    for (std::size_t f = 0; f < kFaceUpper.size(); ++f)
        if (score <= kFaceUpper[f]) return static_cast<std::int32_t>(f);
    return -1;
}

void pqface(const FaceCall& call, ErrMsg& err)
{
    err.clear();
    if (call.nmstsl != 3) return;
    const bool eachSubinterval = pqdebg()(kDebugFaceEachSubinterval) != 0;
    // Handled before the case letter and the counts are looked at, so a "veryend" call need not
    // supply them.
    if (call.when == "veryend") {
        zvto1(R"(\n \%\% Stopping with a fatal error since accuracy\n  was too low at the end of %t subinterval.)",
              eachSubinterval ? "one" : "the final", 0, err);
        if (kTrace.failed(err)) return;
        zvto1(R"( Check the "face" numbers and the accuracy summaries\n  at the end of %t subinterval.)",
              eachSubinterval ? "each" : "the final", 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Accuracy too low", err);
    }
    if (call.caseLetter != 'b' && call.caseLetter != 'v')
        return kTrace.unexpected("CASE:", std::string(1, call.caseLetter), err);
    const bool atEnd = call.when == "end";
    if (!atEnd && call.when != "endint") return kTrace.unexpected("WhenCalled:", call.when, err);
    const bool automatic = call.automaticAccuracy != 0;
    const bool last = call.subinterval == call.subintervals;
    // Finishing is allowed at the overall summary, or at the last subinterval when automatic
    // accuracy is off. Stopping is allowed only at the end of a subinterval, and never at the last
    // one without automatic accuracy.
    const bool finishAllowed = atEnd || (last && !automatic);
    const bool stopAllowed = !atEnd && (automatic || !last);

    ErrMsg keyErr;
    const std::int32_t machf = zvbnf1("machf", keyErr);
    if (kTrace.failed(keyErr)) { err = keyErr; return; }
    if (call.figureBound > kFigureRoom) return kTrace.internal("E-LMMFIG too small", err);
    if (machf > call.figureBound) return kTrace.internal("E-MMFIG to small", err);
    // Figures run from 0 to machf, hence machf + 1 elements. The data counts are needed only for
    // case 'b'; with 'v' dataFace stays -1 and only the variable number is printed.
    if (call.variableCounts.size() < static_cast<std::size_t>(machf) + 1 ||
        (call.caseLetter == 'b' && call.dataCounts.size() < static_cast<std::size_t>(machf) + 1))
        return kTrace.internal("E-MMFIG to small", err);

    std::int32_t variableFace = -1;
    std::int32_t dataFace = -1;
    if (!faceOf(call.variableCounts, machf, variableFace, err)) return;
    if (call.caseLetter == 'b' && !faceOf(call.dataCounts, machf, dataFace, err)) return;

    // With automatic accuracy a subinterval's faces are printed but not judged; only the "end"
    // call judges them then.
    const bool judged = finishAllowed || (stopAllowed && !automatic);
    bool tooLow = false;
    if (variableFace >= 0 && dataFace >= 0) {
        zvto2i(R"(\n Variable accuracy "face" number is %i (out of 10).)",
               R"(\n Data accuracy "face" number is %i (out of 10).\n)", variableFace, dataFace, err);
        if (kTrace.failed(err)) return;
        tooLow = judged && (variableFace < kLowestAcceptableFace || dataFace < kLowestAcceptableFace);
    } else if (variableFace >= 0) {
        zvto1(R"(\n Variable accuracy "face" number is %i (out of 10).\n)", " ", variableFace, err);
        if (kTrace.failed(err)) return;
        tooLow = judged && variableFace < kLowestAcceptableFace;
    } else if (dataFace >= 0) {
        zvto1(R"(\n Data accuracy "face" number is %i (out of 10).\n)", " ", dataFace, err);
        if (kTrace.failed(err)) return;
    }
    // The debug switch suppresses the consequences as well as the warning: neither the flag nor
    // the error is set.
    if (pqdebg()(kDebugNoFaceWarning) != 0 || !tooLow) return;

    if (finishAllowed || eachSubinterval) {
        zvto1(R"(\n \%\%WARNING. Accuracy is too low - see the\n    latest "face" number(s) and the\n%t.)",
              "  accuracy summaries just above", 0, err);
        if (kTrace.failed(err)) return;
        zvto1(R"(Since this is the last subinterval, will continue to the end\n  to complete all files, but will then end with %t.\n)",
              "a fatal error", 0, err);
        if (kTrace.failed(err)) return;
        // The call returns without an error here; this flag is what records the low accuracy for
        // the end of the run.
        blocks::pqlowacc().accuracyTooLow = 1;
        return;
    }
    zvto1(R"(\n \%\% Stopping because accuracy is too low.\n  Check the latest "face" number(s) and the\n%t.\n)",
          "  accuracy summaries just above", 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Accuracy too low", err);
}

}  // namespace results
