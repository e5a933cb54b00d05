#include "driver/genbacksolve.hpp"

#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/recordprobe.hpp"
#include "statements/aritherror.hpp"
#include "statements/report.hpp"
#include "tables/runtables.hpp"

namespace driver {

using services::ProbeEvent;
using services::RoutineTrace;

namespace {

std::string padded(std::string text)
{
    text.resize(120, ' ');
    return text;
}

}  // namespace

std::string backsolveAction(const BacksolveStatement& s)
{
    return padded("backsolve for variable \"" + std::string(s.variable) + "\"");
}

std::string backsolveEquation(const BacksolveStatement& s)
{
    return padded(" using equation \"" + std::string(s.equation) + "\"");
}

void runBacksolve(const BacksolveStatement& s, int unit, const BacksolveCompute& compute, ErrMsg& err)
{
    const RoutineTrace kTrace{s.tag};
    services::markStatement(ProbeEvent::Kind::begin, s.tag);
    auto& e = statements::aritherror();
    e.currentAction = backsolveAction(s);
    e.currentAction2 = backsolveEquation(s);
    e.currentIGNO = s.ig;
    e.currentIGTP = "bs";
    const std::string action(services::trimmedView(e.currentAction));
    const std::string equation(services::trimmedView(e.currentAction2));

    services::zvaprw(" before calculating " + action, equation, err);
    if (kTrace.failed(err)) return;
    auto& h1 = tables::hsinc1();
    Divisions div(h1.zdzval, h1.ndzval);
    compute(div, kTrace, err);
    if (err.isError()) return;   // reported under the routine's trace
    if (div.code() != 0) {
        // Every element is written; the report reads the failing
        // expression from the statement's records and the run stops.
        statements::pqier(div.code(), unit, err);
        return kTrace.trace();
    }
    services::zvaprw2(1, unit, 0, 0, " while calculating " + action, equation, err);
    if (kTrace.failed(err)) return;
    harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
    if (kTrace.failed(err)) return;
    services::markStatement(ProbeEvent::Kind::end, s.tag);
}

void runBacksolveDriver(const BacksolveDriver& driver, ErrMsg& err)
{
    const RoutineTrace kTrace{driver.tag};
    const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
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
