#include "multistep/complementarityruns.hpp"

#include <algorithm>
#include <cmath>

#include "blocks/cpch1.hpp"
#include "blocks/cpdbl1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cpdbl3.hpp"
#include "blocks/cpin1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog3.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/sharedblock.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "services/core/context.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"

namespace multistep {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kPqcppr{"PQCPPR"};
constexpr RoutineTrace kPqcprs{"PQCPRS"};
constexpr RoutineTrace kPqcpsi{"PQCPSI"};

// The user's settings that the approximate run replaces, saved by the first
// "approx" call of the run and put back by every "accurate" one.
struct SavedRunSettings {
    std::int32_t loopCount = 1;
    std::int32_t stepSum = 0;
    std::int32_t extrapolation = 0;
    std::int32_t writes = 0;
    std::int32_t displays = 0;
};
SavedRunSettings& saved() { return blocks::sharedBlock<SavedRunSettings>(); }

// The single-precision constants of the step control, used in double.
constexpr double kTakenAsEnd = static_cast<double>(0.9999995f);

// The end of a step that starts at `done` and is `length` long: cut to
// end at 1 when it would pass it, and taken as 1 when within the snap.
void settleEnd(double done, double& length, double& end)
{
    end = done + length;
    if (end > 1.0) {
        length = 1.0 - done;
        end = 1.0;
    } else if (end >= kTakenAsEnd) {
        end = 1.0;
    }
}

// The lengthening of a redone step that showed no state change: the
// shorter the step, the larger the factor, so that the change falls inside
// the next try.
double lengthened(double length)
{
    if (length >= static_cast<double>(0.001f)) return length * static_cast<double>(1.01f);
    if (length >= static_cast<double>(0.0001f)) return length * static_cast<double>(1.08f);
    if (length >= static_cast<double>(0.00001f)) return length * static_cast<double>(1.15f);
    return length * static_cast<double>(1.3f);
}

}  // namespace

void pqcppr(const CpprRequest& rq, CpRunSettings& run, ErrMsg& err)
{
    const std::string_view which = services::stripTrailing(rq.which);
    if (which == "approx") {
        // Everything is checked before anything changes.
        if (rq.starts == 1) {
            if (rq.oldEquationsFile) {
                services::zvto1(R"(\n \%\% Cannot use existing Equations and BCV file\n%t.)",
                                "   when model contains complementarities", 0, err);
                if (kPqcppr.failed(err)) return;
                return kPqcppr.fail("E-Using old Eq/BCV not allowed with complementarities", err);
            }
            if (!rq.levelsResults) {
                services::zvto1(R"(\n \%\% You must calculate levels results \n%s.)",
                                "   when model contains complementarities", 0, err);
                if (kPqcppr.failed(err)) return;
                services::zvto1(R"(\n  Remove %t statement from CMF file.)", "\"levels results = no ;\"", 0, err);
                if (kPqcppr.failed(err)) return;
                return kPqcppr.fail("E-Ignoring levels results not allowed with complementarities", err);
            }
            SavedRunSettings& s = saved();
            s.loopCount = run.loopCount;
            s.stepSum = 0;
            for (std::int32_t c = 0; c < std::clamp(run.calculations, 0, 3); ++c) s.stepSum += run.steps[static_cast<std::size_t>(c)];
            s.extrapolation = run.extrapolation;
            s.writes = run.writes;
            s.displays = run.displays;
        }
        services::assign(run.method, "euler");
        run.calculations = 1;
        if (!rq.noAccurateRun) run.loopCount = 1;
        run.steps[0] = rq.stepsApproxRun > 0 ? rq.stepsApproxRun : saved().stepSum;
        run.automaticAccuracy = 0;
        run.extrapolation = 0;
        if (!rq.noAccurateRun && !rq.dws) run.writes = 0;
        if (!rq.noAccurateRun && !rq.dwsCopy) run.displays = 0;
        services::zvto1(R"(\n ===> Beginning approximate %t run (%i-step Euler).)", "complementarity", run.steps[0],
                        err);
        if (kPqcppr.failed(err)) return;
        return;
    }
    if (which == "accurate") {
        services::assign(run.method, blocks::cpch1().method);
        const blocks::Cpin1& user = blocks::cpin1();
        run.calculations = user.calculations;
        for (std::int32_t c = 0; c < std::clamp(user.calculations, 0, 3); ++c)
            run.steps[static_cast<std::size_t>(c)] = user.steps[static_cast<std::size_t>(c)];
        const SavedRunSettings& s = saved();
        run.loopCount = s.loopCount;
        run.extrapolation = s.extrapolation;
        run.writes = s.writes;
        run.displays = s.displays;
        run.automaticAccuracy = blocks::cplog4().automaticAccuracy;
        run.equationsWithoutSimulation = 0;
        services::zvto(R"(\n ===> Beginning accurate complementarity calculation.\n)", err);
        if (kPqcppr.failed(err)) return;
        return;
    }
    kPqcppr.internal("E-Unexpected WHICH", err);
}

void pqcprs(const CprsRequest& rq, ErrMsg& err)
{
    blocks::Cpdbl2& step = blocks::cpdbl2();
    std::int32_t& lengthen = blocks::cplog3().lengthenRedo;
    double& part = blocks::cpdbl1().part;
    const double length = step.stepLength;   // L
    const double q = part;

    if (blocks::cplog2().word1 == 0) {
        lengthen = 0;
        step.doneBefore += length;
        if (step.doneBefore < 1.0) {
            blocks::cpdbl3().previousStep = length;
            step.stepLength = rq.standardLength;
            settleEnd(step.doneBefore, step.stepLength, step.doneAtEnd);
        }
        return;
    }

    // 1. The length of the redone step.
    const auto& debg = services::pqdebg();
    if (lengthen != 0) {
        step.stepLength = lengthened(length);
    } else if (debg(kDebugShortenedSteps) != 0) {
        step.stepLength = length * q;
    } else {
        // The larger of the two in single precision; a minimum fraction that
        // is not a number leaves the part of the step.
        const float qf = static_cast<float>(q);
        step.stepLength = length * static_cast<double>(std::max(qf, rq.minFraction));
    }
    // 2. Where the redone step ends.
    settleEnd(step.doneBefore, step.stepLength, step.doneAtEnd);
    // 3. The part of the step the redo takes.
    part = step.stepLength / length;
    if (lengthen != 0) part *= q;
    // 4. The redo said at the terminal.
    services::zvto(R"(\n (Redoing this step to change state more gradually.))", err);
    if (kPqcprs.failed(err)) return;
    services::zvto2r(R"(\n Will have done %r by the end of this (redone) step.)",
                     " Have completed %r of the approximate run so far.", " ", " ",
                     static_cast<float>(step.doneAtEnd), static_cast<float>(step.doneBefore), err);
    if (kPqcprs.failed(err)) return;
    if (debg(kDebugApproxProgress) != 0) {
        services::zvto2r("  [CPSLEN=%r.]", R"(\x)", " ", " ", static_cast<float>(step.stepLength), 0.0f, err);
        if (kPqcprs.failed(err)) return;
    }
    // 5. The nonzero file rewound for the redo.
    if (rq.nonzeroFile) {
        if (rq.nonzeroCount != nullptr) *rq.nonzeroCount = 0;
        services::zvrew(rq.nonzeroUnit, err);
        if (kPqcprs.failed(err)) return;
    }
    if (rq.noAccurateRun && rq.equationsWritten != nullptr) *rq.equationsWritten = 0;
}

void pqcpsi(int unit, std::int32_t variables, std::span<const std::int32_t> counts, std::span<const char> kinds,
            std::span<float> values, std::int32_t& count, double done, double length, ErrMsg& err)
{
    // 1. The shocks read from the shock file.
    services::zvrew(unit, err);
    if (kPqcpsi.failed(err)) return;
    std::string buffer = services::blanks(4);
    harray::posfil(unit, "SHOC", buffer, err);
    if (kPqcpsi.failed(err)) return;
    count = 0;
    harray::r1r1bd(unit, "MMSHK", values, 1, count, "    ", buffer, err);
    if (kPqcpsi.failed(err)) return;
    // 2.  The counts never take the walk past the values read: the check
    // of step 3 reports a list that does not match them.
    std::int64_t handled = 0;
    const std::int32_t n = std::min<std::int32_t>(variables, static_cast<std::int32_t>(std::min(counts.size(), kinds.size())));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t shocked = counts[static_cast<std::size_t>(i)];
        const char kind = kinds[static_cast<std::size_t>(i)];
        if (kind != 'p' && kind != 'c' && kind != 'n') return kPqcpsi.fail("E-Cannot shock this type of variable", err);
        if (shocked <= 0) continue;
        if (handled + shocked > count) {
            handled += shocked;
            break;
        }
        for (std::int32_t k = 0; k < shocked; ++k) {
            float& v = values[static_cast<std::size_t>(handled + k)];
            const double x = v;
            if (kind == 'p') {
                const double denominator = done * x + 100.0;
                if (denominator == 0.0) {
                    services::zvto2c(R"(\n Error partitioning shock.)", R"(\n Levels value is zero before this subinterval.)",
                                     " ", " ", err);
                    if (kPqcpsi.failed(err)) return;
                    return kPqcpsi.fail("E-Partition shock error", err);
                }
                v = static_cast<float>(x * length * 100.0 / denominator);
            } else if (kind == 'c') {
                v = static_cast<float>(x * length);
            }
        }
        handled += shocked;
    }
    // 3. The shocks handled match the list read.
    services::tsteqi(handled, count, "E 1 150", err);
    if (kPqcpsi.checkFailed(err)) return;
}

}  // namespace multistep
