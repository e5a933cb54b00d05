/*
 * Runs a program's backsolves one after another, each inside a common frame. The driver checks the
 * subset mappings once, then calls each row's routine, which is expected to come back through
 * runBacksolve with its own loops. All of them share the Auxiliary Statement unit, so each routine
 * must leave the file past its own records for the next row to start in the right place.
 */
#include "driver/genbacksolve.hpp"

#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/recordprobe.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"

namespace driver {

using services::ProbeEvent;
using services::RoutineTrace;

namespace {

}  // namespace

std::string backsolveAction(const BacksolveStatement& s)
{
    return contextText("backsolve for variable \"" + std::string(s.variable) + "\"");
}

std::string backsolveEquation(const BacksolveStatement& s)
{
    return contextText(" using equation \"" + std::string(s.equation) + "\"");
}

void runBacksolve(const BacksolveStatement& s, int unit, const RoutineCompute& compute, ErrMsg& err)
{
    const RoutineTrace kTrace{s.tag};
    services::markStatement(ProbeEvent::Kind::begin, s.tag);
    auto& e = statements::aritherror();
    // The context must be in aritherror before compute runs, since a failing division adds only
    // its operands, number and indices.
    e.currentAction = backsolveAction(s);
    e.currentAction2 = backsolveEquation(s);
    e.currentIGNO = s.ig;
    e.currentIGTP = "bs";
    // The stored texts are padded to 120 characters; these trimmed copies keep the blanks out of
    // the messages.
    const std::string action(services::trimmedView(e.currentAction));
    const std::string equation(services::trimmedView(e.currentAction2));

    services::zvaprw(" before calculating " + action, equation, err);
    if (kTrace.failed(err)) return;
    // Every element is written before a zero divisor is reported.
    if (!calculate(compute, unit, action, equation, kTrace, err)) return;
    // Reached only after a clean calculation. On an arithmetic error the file stays within the
    // statement's records.
    harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
    if (kTrace.failed(err)) return;
    services::markStatement(ProbeEvent::Kind::end, s.tag);
}

void runBacksolveDriver(const BacksolveDriver& driver, ErrMsg& err)
{
    const RoutineTrace kTrace{driver.tag};
    const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
    // Checked ahead of the first row, so a bad mapping stops the driver before any variable has
    // been changed.
    if (!checkSubsets(driver.subsets, kTrace, err)) return;
    for (const BacksolveRow& row : driver.rows) {
        if (tables::hsinc1().echo1) {
            services::zvto2(" Backsolving for variable '%t'", " using equation '%t'", row.statement.variable,
                            row.statement.equation, 0, 0, err);
            if (kTrace.failed(err)) return;
        }
        row.routine(unit, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace driver
