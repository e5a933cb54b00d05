#include "multistep/autoaccuracy.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "blocks/pqaal.hpp"
#include "results/subtotalfiles.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"

namespace multistep {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQACOK"};

// The single-precision constants of the rules, as they scale a length in
// double.
constexpr double kShrinkUnclean = static_cast<double>(0.6f);
constexpr double kGrowPath = static_cast<double>(1.2f);
constexpr double kGrowFullPercent = static_cast<double>(1.02f);
constexpr double kNearlyComplete = static_cast<double>(0.999995f);

// A line of the XAC file is read as at most this many characters.
constexpr std::size_t kXacLineRead = 128;

// One message to the terminal (and the log) with up to one text, one
// integer and two reals.
[[nodiscard]] bool say(std::string_view fmt, std::string_view text, std::int32_t number, float r1, float r2,
                       ErrMsg& err)
{
    services::zvtog("t", 0, fmt, R"(\x)", R"(\x)", text, "", "", number, 0, r1, r2, err);
    return !kTrace.failed(err);
}

// Sum of the counts from entry `from` to entry `last` (none when from > last).
std::int64_t countsFrom(std::span<const std::int32_t> counts, std::int32_t from, std::int32_t last)
{
    std::int64_t sum = 0;
    for (std::int32_t k = std::max(from, 0); k <= last; ++k) sum += counts[static_cast<std::size_t>(k)];
    return sum;
}

// Positions the XAC file where the rejected subinterval's report began,
// so that the repeat's report replaces it, and writes the redo note there
// when the length was reduced.  The report of subinterval 1 begins at its
// method line; that of a later one at its first heading " ... for
// SUBINTERVAL number k." (the first of them when every subtotal has its
// own).  Nothing after that position survives.
[[nodiscard]] bool repositionXac(const AccuracyCheck& check, std::int32_t subinterval, bool reduced, double length,
                                 ErrMsg& err)
{
    const int unit = check.xacUnit;
    services::zvrew(unit, err);
    if (kTrace.failed(err)) return false;
    services::RecordFile* file = services::unitFile(unit);
    if (file == nullptr) {
        services::zvrerr(unit, services::kNotConnected, err);
        return !kTrace.checkFailed(err);
    }
    const std::string heading =
        subinterval == 1 ? std::string("Method.") : " for SUBINTERVAL number " + std::to_string(subinterval) + ".";
    std::string line;
    services::IoStatus st;
    bool found = false;
    while (file->readLine(line, st)) {
        if (line.size() > kXacLineRead) line.resize(kXacLineRead);
        if (line.find(heading) != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found && !st.endOfFile()) {
        services::zvrerr(unit, st.code, err);
        return !kTrace.checkFailed(err);
    }
    if (found) {
        // Back over the heading line: the next write replaces it.
        if (!file->backspace(st)) {
            services::zvrerr(unit, st.code, err);
            return !kTrace.checkFailed(err);
        }
        if (!file->endfile(st)) {
            services::zvefer(unit, st.code, err);
            return !kTrace.checkFailed(err);
        }
    } else if (check.cleanRun) {
        return kTrace.failFalse("E-Problem backing up on XAC file", err);
    }
    // Not found after a redo request (the report may never have been
    // written): append, keeping every line of the accepted reports.
    if (!reduced) return true;
    services::zvtog("f", unit, R"( [Next subinterval was redone. Subinterval %s to %r.]\n)", R"(\x)", R"(\x)", "length reduced",
                    "", "", 0, 0, static_cast<float>(length), 0.0f, err);
    return !kTrace.failed(err);
}

// Closes the AAL file and gives its unit back on the way out of a
// failure, which is the error reported.
void dropAal(int unit)
{
    ErrMsg ignored;
    services::clfile(unit, "keep", ignored);
    services::zvunit("end", unit, ignored);
}

// The line of an accepted subinterval on the AAL file, which is opened and
// closed around it so that it is complete after every subinterval.
[[nodiscard]] bool openAal(int& unit, std::string& time, ErrMsg& err)
{
    services::zvuni2("new", unit, "AA1UN", err);
    if (kTrace.failed(err)) return false;
    int opened = 0;
    services::opflpn(unit, services::trimmedView(blocks::pqaal().name), "wro", "formatted", opened, err);
    if (kTrace.failed(err)) return false;
    if (opened == 0) {
        ErrMsg ignored;
        services::zvunit("end", unit, ignored);
        return kTrace.failFalse("E-Could not open AAL file", err);
    }
    int positioned = 0;
    services::endseq(unit, "formatted", positioned, err);
    if (err.isError() || positioned == 0) {
        dropAal(unit);
        if (err.isError()) return !kTrace.failed(err);
        return kTrace.failFalse("E-Could not go to end of AAL file", err);
    }
    time = std::string(8, ' ');
    ErrMsg ignored;
    services::zvtime(time, ignored);
    return true;
}

[[nodiscard]] bool writeAal(int unit, std::int32_t subinterval, float percent, std::string_view time, ErrMsg& err)
{
    services::zvtog("f", unit, " Subinterval %i. Completed %r percent. %t", R"(\x)", R"(\x)", time, "", "", subinterval, 0,
                    percent, 0.0f, err);
    if (err.isError()) {
        dropAal(unit);
        return !kTrace.failed(err);
    }
    services::clfile(unit, "keep", err);
    if (kTrace.failed(err)) return false;
    services::zvunit("end", unit, err);
    return !kTrace.failed(err);
}

}  // namespace

void pqacok(const AccuracyCheck& check, RunPosition& at, AccuracyTestOptions& test, const AccuracySolution& solution,
            AccuracyVerdict& verdict, ErrMsg& err)
{
    verdict.stop = 0;
    const float entryLength = static_cast<float>(at.length);   // L0
    const bool path = services::equalTrimmed(check.method, "path");
    const auto columns = static_cast<std::size_t>(std::max(0, solution.columns));
    if (columns > solution.current.size() || columns > solution.accepted.size())
        return kTrace.internal("E-ENDSOL or PNDSOL smaller than TBCOL", err);

    float r = 0.0f;   // R, the percent of accurate values
    if (!path) {
        if (!check.cleanRun) {
            verdict.accepted = 0;
        } else {
            const std::int32_t machf = services::zvbnf1("machf", err);
            if (kTrace.failed(err)) return;
            const bool data = check.criterion == 'd' || check.criterion == 'b';
            const bool sol = check.criterion == 's' || check.criterion == 'b';
            const auto need = static_cast<std::size_t>(machf) + 1;
            if ((data && check.dataFigures.size() < need) || (sol && check.solutionFigures.size() < need))
                return kTrace.internal("E-Figure counts smaller than MACHF", err);
            std::int64_t total = 0, good = 0;
            if (data) {
                total += countsFrom(check.dataFigures, 0, machf);
                good += countsFrom(check.dataFigures, check.figures, machf);
            }
            if (sol) {
                total += countsFrom(check.solutionFigures, 0, machf);
                good += countsFrom(check.solutionFigures, check.figures, machf);
            }
            r = total < 1 ? 100.0f : static_cast<float>(good) * 100.0f / static_cast<float>(total);
            if (r >= check.percent) {
                bool rejected = false;
                if (test.subinterval) {
                    if (at.subinterval == test.subintervalNumber && !test.subintervalUsed) {
                        rejected = true;
                        test.subintervalUsed = true;
                    }
                } else if (test.attempt) {
                    rejected = at.attempt == test.attemptNumber;
                }
                if (rejected) {
                    if (!say(" [This subinterval deemed not sufficiently accurate %t.]", "(command line)", 0, 0.0f,
                             0.0f, err))
                        return;
                } else if (test.last && !test.lastUsed && at.done + at.length >= kNearlyComplete) {
                    rejected = true;
                    test.lastUsed = true;
                    services::zvtog("t", 0, R"( [This subinterval (would have been the last) deemed\n%t)", R"(\x)", R"(\x)",
                                    "  not sufficiently accurate (command line).]", "", "", 0, 0, 0.0f, 0.0f, err);
                    if (kTrace.failed(err)) return;
                }
                verdict.accepted = rejected ? 0 : 1;
            } else {
                verdict.accepted = 0;
            }
        }
    }

    bool minimumAccepted = false;
    if (verdict.accepted == 0) {
        if (check.minimumLength >= entryLength) {
            // At the minimum length: stop, or take the results as they are.
            if (check.minimumAction == 's') {
                if (check.cleanRun &&
                    !say(R"(\n Accuracy for subinterval %i not sufficient - accuracy was %r percent.)", "",
                         at.subinterval, r, 0.0f, err))
                    return;
                if (!say(" [Have completed about %r percent of the simulation.]", "", 0,
                         static_cast<float>(100.0 * at.done), 0.0f, err))
                    return;
                services::zvto1(R"(\n \%\% Stopping since this subinterval not ok yet it has\n  minimum allowed length.\n%s)",
                                "  (Does this simulation really have a solution?)", 0, err);
                if (kTrace.failed(err)) return;
                verdict.stop = 1;
                return;
            }
            if (check.minimumAction != 'c') return kTrace.internal("E-Unexpected MINSFL", err);
            verdict.accepted = 1;
            minimumAccepted = true;
            if (at.length + at.end <= 1.0) {
                services::zvtog("t", 0,
                                R"( Accepting these results (even though this interval not really successful)\n  since )"
                                R"(this subinterval %s.\n [Keeping subinterval length at %r (minimum allowed).])",
                                R"(\x)", R"(\x)", "had minumum allowed length", "", "", 0, 0, static_cast<float>(at.length),
                                0.0f, err);
                if (kTrace.failed(err)) return;
            }
        } else {
            const bool measured = check.cleanRun && !path;
            if (measured) {
                // The ratio of a forced rejection with P = 0 is not finite:
                // the smallest shortening, never an infinite length.
                const float ratio = r / check.percent;
                at.length = std::isfinite(ratio)
                                ? std::max(at.length / 2.5, static_cast<double>(ratio) * at.length / 1.5)
                                : at.length / 2.5;
            } else {
                at.length = kShrinkUnclean * at.length;
            }
            if (check.minimumLength >= static_cast<float>(at.length)) at.length = check.minimumLength;
            // A forced rejection of an accurate subinterval may lengthen it,
            // but never past the end of the simulation.
            at.length = std::min(at.length, 1.0 - at.done);
            const float newLength = static_cast<float>(at.length);
            if (measured && !say(R"(\n Accuracy for subinterval %i not sufficient - accuracy was %r percent.)", "",
                                 at.subinterval, r, 0.0f, err))
                return;
            const bool reduced = entryLength > newLength;
            if (reduced && !say(" Reducing subinterval length from %r to %r.", "", 0, entryLength, newLength, err))
                return;
            if (!say(" [Have completed about %r percent of the simulation.]", "", 0,
                     static_cast<float>(100.0 * at.done), 0.0f, err))
                return;
            at.end = at.done + at.length;
            if (!path) std::copy_n(solution.accepted.data(), columns, solution.current.data());
            if (check.xacOpen && services::pqdebg()(kDebugXacUnderAutomaticAccuracy) == 0 && !path &&
                !repositionXac(check, at.subinterval, reduced, at.length, err))
                return;
            verdict.accepted = 0;
            return;
        }
    }

    // The accepted subinterval.
    if (!minimumAccepted) {
        if (!path && !say(R"(\n Accuracy for subinterval %i is sufficient - accuracy was %r percent.)", "",
                          at.subinterval, r, 0.0f, err))
            return;
        // The next length, from this one.
        if (path) {
            at.length = kGrowPath * at.length;
        } else {
            const float d = r - check.percent;
            float factor = services::pqdebg()(kDebugAccuracyFactorFromPercent) == 0 ? 1.0f + d / 100.0f : 1.0f + 2.0f * d / check.percent;
            if (!(factor <= 2.0f)) factor = 2.0f;   // also when not a number
            at.length = static_cast<double>(factor) * at.length;
            // At P = 100 the factor is 1: this lets the length grow.
            if (check.percent == 100.0f) at.length = kGrowFullPercent * at.length;
        }
    }
    at.done = at.end;

    const bool logging = blocks::pqaal().used != 0;
    int aalUnit = 0;
    std::string time;
    if (logging && !openAal(aalUnit, time, err)) return;
    float percent = 100.0f;
    if (at.done < 1.0) {
        percent = static_cast<float>(100.0 * at.done);
        services::zvtog("t", 0, R"( (Now have completed an interval of length %r,\n  which means about %r percent of the %s.))",
                        R"(\x)", R"(\x)", "simulation is done", "", "", 0, 0, static_cast<float>(at.done), percent, err);
    } else {
        services::zvto(" (Now have completed the whole simulation.)", err);
    }
    if (err.isError()) {
        if (logging) dropAal(aalUnit);
        return kTrace.trace();
    }
    if (logging && !writeAal(aalUnit, at.subinterval, percent, time, err)) return;
    if (at.done >= 1.0) return;

    at.end = at.done + at.length;
    if (at.end > 1.0) {
        at.length = 1.0 - at.done;
        at.end = 1.0;
        if (!say(" Subinterval length set at %r %s.", "(hopefully the last subinterval)", 0,
                 static_cast<float>(at.length), 0.0f, err))
            return;
    } else if (static_cast<float>(at.length) > entryLength) {
        if (!say(" Increasing subinterval length from %r to %r.", "", 0, entryLength, static_cast<float>(at.length),
                 err))
            return;
    }
    if (path) return;
    if (check.pnsOpen) {
        results::TotalsCopy copy;
        copy.ensUnit = check.ensUnit;
        copy.pnsUnit = check.pnsUnit;
        copy.ensOpen = check.ensOpen;
        copy.pnsOpen = check.pnsOpen;
        copy.tbcol = solution.columns;
        copy.nsubto = check.subtotals;
        copy.automaticAccuracy = true;
        copy.accepted = true;
        copy.subinterval = at.subinterval;
        results::pqceps(copy, solution.accepted, err);
        if (kTrace.failed(err)) return;
    } else {
        std::copy_n(solution.current.data(), columns, solution.accepted.data());
    }
}

}  // namespace multistep
