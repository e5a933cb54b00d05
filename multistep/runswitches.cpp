/*
 * Turns the run's options and statement counts into switches that are each 0 or 1. The display,
 * write and assertion switches follow their adjusted counts, while equations, simulation and
 * updates can only be narrowed from their incoming values. The order matters, because later
 * switches test values settled just before them.
 */
#include "multistep/runswitches.hpp"

#include "services/errors.hpp"
#include "services/output.hpp"

namespace multistep {

namespace {

// A count of statements of one kind, adjusted; a kind whose option is
// chosen is switched off with its count.
std::int32_t settleCount(std::int32_t chosen, std::int32_t& count, std::int32_t added, std::int32_t taken)
{
    // A chosen skip option also clears the count, so count and switch agree. Otherwise 5
    // statements with 2 added and 7 taken leave 0, which switches the kind off too.
    if (chosen != 0) {
        count = 0;
        return 0;
    }
    count = count + added - taken;
    return count > 0 ? 1 : 0;
}

}  // namespace

void pqpop(RunSwitches& s, std::int32_t approximateRun, const SkipOptions& o, StatementCounts& c, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PQPOP"};
    err.clear();

    s.displays = settleCount(o.nds, c.displays, c.displaysAdded, c.displaysTaken);
    s.writes = settleCount(o.nwr, c.writes, c.numwr, c.writesTaken);
    // Transfers alone keep writes on: no writes but numtr 2 still gives 1.
    if (o.nwr == 0 && c.numtr > 0) s.writes = 1;
    s.assertions = settleCount(o.nas, c.assertions, c.assertionsAdded, c.assertionsTaken);

    s.equations = (s.equations != 0 && o.neq == 0) ? 1 : 0;
    s.simulation = (s.simulation != 0 && s.equations != 0 && o.nsm == 0) ? 1 : 0;
    s.updates = (s.updates != 0 && s.equations != 0 && o.nsm == 0) ? 1 : 0;
    s.finalUpdates = (s.updates != 0 && o.nud == 0) ? 1 : 0;

    if (s.simulation != 0) {
        // An unstated option (blank) means no report when simulating, but a report otherwise.
        s.cpuReport = o.cpu == 'y' ? 1 : 0;
    } else {
        s.cpuReport = o.cpu != 'n' ? 1 : 0;
    }

    s.equationsWithoutSimulation = (s.equations != 0 && s.simulation == 0) ? 1 : 0;
    if (s.simulation == 0) return;

    if (approximateRun != 0 && s.finalUpdates == 0) {
        services::zvto1(R"(\n \%\% You must do final updates for models containing %t.)", "Complementarity statements",
                        0, err);
        if (kTrace.failed(err)) return;
        services::zvto1(R"(\n   [Remove "nud = yes ;" from %t.])", "your Command file if it is there", 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Must do final updates when are complementarities", err);
    }
}

}  // namespace multistep
