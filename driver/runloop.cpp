/*
 * Turns run positions and switches into the small decisions the run loops need, and into the text
 * of their transition logs. The decision functions work from their arguments alone, so they can be
 * called in any order and tested without a run. The only state kept here is the pointer to the
 * transition sink, which is set and read through a pair of accessors.
 */
#include "driver/runloop.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace driver {

namespace {

// Indexed by the numeric value of Stage, so the order must match the enum. A missing name would
// still compile and leave an empty last entry.
constexpr std::array<std::string_view, kStageCount> kNames = {
    "subinterval head", "subinterval body", "multi-step head", "pass head",     "pass entry",
    "pass set-up",      "Newton re-entry",  "reads and formulas", "extra statements", "memory sizing",
    "equations",        "after equations",  "servant start",   "backsolves",    "updates",
    "end of step",      "pass tail",        "extra pass",      "multi-step tail", "subinterval tail",
    "post-simulation job", "normal end",    "error exit",
};

std::string_view normalEntryName(NormalEntry e)
{
    switch (e) {
    case NormalEntry::whole: return "whole";
    case NormalEntry::fromTotals: return "from totals";
    case NormalEntry::servantStop: return "servant stop";
    }
    return "?";
}

std::string_view errorEntryName(ErrorEntry e)
{
    switch (e) {
    case ErrorEntry::common: return "common";
    case ErrorEntry::mainProgram: return "main program";
    case ErrorEntry::internal: return "internal";
    case ErrorEntry::start: return "start";
    }
    return "?";
}

// Not owned: the vector must outlive its use here, and setting null ends the observation.
std::vector<Transition>* observer = nullptr;

}  // namespace

void observeTransitions(std::vector<Transition>* sink) { observer = sink; }
std::vector<Transition>* transitionObserver() { return observer; }

std::string_view stageName(Stage stage)
{
    const auto i = static_cast<std::size_t>(stage);
    return i < kNames.size() ? kNames[i] : "?";
}

// ErrorEntry::start is never returned, because no Failure value maps to it.
ErrorEntry errorEntry(Failure failure)
{
    switch (failure) {
    case Failure::callee: return ErrorEntry::common;
    case Failure::found: return ErrorEntry::mainProgram;
    case Failure::internal: return ErrorEntry::internal;
    }
    return ErrorEntry::common;
}

std::string formatTransition(const Transition& t)
{
    std::string line(stageName(t.stage));
    line += " ksint=" + std::to_string(t.ksint) + " kmstsl=" + std::to_string(t.kmstsl) +
            " pass=" + std::to_string(t.passNumber) + " counter=" + std::to_string(t.passCounter) +
            " isextp=" + std::to_string(t.isextp) + " entries=" + std::to_string(t.entryCount);
    // The entry fields hold defaults on other stages, so they are printed only for the two ends.
    if (t.stage == Stage::normalEnd) line += " entry=" + std::string(normalEntryName(t.normalEntry));
    if (t.stage == Stage::errorExit) line += " entry=" + std::string(errorEntryName(t.errorEntry));
    return line;
}

CalculationPasses calculationPasses(const CalculationShape& s)
{
    CalculationPasses c;
    if (!s.equations || !s.simulates) return c;
    // Tested before the single-calculation case below: with nmstsl 1, bound 2 and kmstsl 2, an
    // extrapolating run must get isextp 1. Both cases keep the defaults of 0 steps and 1 pass.
    if (s.extrapolate && s.kmstsl == s.bound) {
        // The extrapolation pass; the post-simulation job never extrapolates.
        c.isextp = s.postSimulation ? 0 : 1;
        return c;
    }
    // The pass that takes the results of a run's single calculation.
    if (s.nmstsl == 1 && s.kmstsl == 2) return c;
    c.steps = s.steps;
    // Gragg takes one pass more than its steps: 4 steps make 5 passes.
    c.passes = s.gragg ? s.steps + 1 : s.steps;
    return c;
}

std::int32_t readColumn(bool preliminary, std::int32_t passCounter, std::int32_t ksint)
{
    // Subinterval 2 gives column 8, subinterval 3 gives 9, and subinterval 4 gives 8 again.
    if (preliminary || passCounter <= 1) return ksint <= 1 ? 1 : 8 + ksint % 2;
    return passCounter % 2 == 0 ? 3 : 4;
}

std::int32_t keepZeroCoefficients(std::int32_t passCounter, std::int32_t current, std::int32_t keepStep1,
                                  std::int32_t keepLater)
{
    if (passCounter == 1) return keepStep1;
    if (passCounter > 1) return keepLater;
    return current;
}

bool echoPass(const PassPosition& at, bool echoAll)
{
    if (at.preliminary || at.postSimulation || echoAll) return true;
    if (!at.simulates) return false;
    return at.entryCount == 1 && at.passCounter == 1 && (at.servant || at.kmstsl == 1);
}

std::int32_t formRightHandSides(const PassPosition& at, bool reuse, bool writesEquations, bool noRightHandSides)
{
    if (!at.simulates || noRightHandSides) return 0;
    if (reuse && at.ksint == 1) return 0;
    if (writesEquations && at.passCounter == 1 && at.kmstsl == 1 && at.ksint == 1) return 0;
    return 1;
}

namespace {

std::string_view coefficientFileWord(std::string_view kind, const CoefficientFileState& s)
{
    const std::int32_t job = s.postSimulationPass;
    if (kind == "slc") {
        // With the job's pass 1 planned, the set is split between passes: the ordinary pass writes
        // "notstss" and the job adds "juststss", in pass 3 if there are three passes, otherwise in
        // pass 1.
        if (!s.postsimPass1) return "all";
        if (job == 1) return s.threePassJob ? "none" : "juststss";
        if (job == 3) return "juststss";
        return "notstss";
    }
    if (job == 1) return s.postsimPass2 ? "notstss" : "all";
    return "juststss";
}

}  // namespace

std::vector<CoefficientFileWrite> coefficientFileWrites(const CoefficientFileState& s)
{
    std::vector<CoefficientFileWrite> writes;
    if (!s.slc && !s.cvl && !s.udc) return writes;
    const bool job = s.postSimulationPass == 1 || s.postSimulationPass == 3;
    std::string_view kind;
    if (job)
        kind = s.slc || !s.udc ? "slc" : "udc";
    else if (s.firstPassFirstAttempt)
        kind = "slc";
    else
        return writes;
    writes.push_back({kind, coefficientFileWord(kind, s)});
    // In the job, both files wanted: the UDC file after the SLC file, and
    // then the AVC file when it is wanted too.
    if (job && s.slc && s.udc) {
        writes.push_back({"udc", coefficientFileWord("udc", s)});
        if (s.avc) writes.push_back({"avc", coefficientFileWord("avc", s)});
    }
    return writes;
}

// For equal pass numbers this pairs with readColumn: pass 1 writes version 3, which pass 2 reads,
// and pass 2 writes 4, which pass 3 reads. Extrapolating calculations 1 to 3 end in codes 5 to 7,
// so their results stay apart.
std::int32_t updateCode(bool lastPass, bool extrapolating, std::int32_t kmstsl, std::int32_t passNumber)
{
    if (lastPass) return extrapolating ? kmstsl + 4 : 2;
    return passNumber % 2 != 0 ? 3 : 4;
}

// With nsubto 2 the order is 2, 3, 1; with 0 only column 1 remains.
std::vector<std::int32_t> solutionColumns(std::int32_t nsubto)
{
    std::vector<std::int32_t> columns;
    for (std::int32_t j = 1; j <= nsubto; ++j) columns.push_back(j + 1);
    columns.push_back(1);
    return columns;
}

std::array<std::int32_t, 3> firstNonzeroSizes(bool tinyStart, bool sharedNonzeros, const std::array<std::int32_t, 3>& startWith,
                                              const std::array<std::int32_t, 3>* master)
{
    const std::int32_t base = tinyStart ? 10 : 50000;
    std::array<std::int32_t, 3> sizes{base, base, base};
    // The first size alone decides whether all three given sizes replace the base.
    if (!sharedNonzeros && startWith[0] > 0) sizes = startWith;
    if (master != nullptr)
        for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = std::max(sizes[i], (*master)[i]);
    return sizes;
}

}  // namespace driver
