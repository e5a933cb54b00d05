/*
 * Runs generated statements in table order and gives each formula routine its frame. runDriver
 * picks an action by row kind and pass; formula rows call a routine, which comes back through
 * runFormula or runStatement to set the context, compute, check and move past its records. The
 * rows share one position in the Auxiliary Statement file, so a statement with records there must
 * consume them even when it is skipped. Set sizes, mapping starts and zero-divide defaults live in
 * shared tables, which makes row order matter.
 */
#include "driver/genframe.hpp"

#include <string>

#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/recordprobe.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "statements/aritherror.hpp"
#include "statements/progress.hpp"
#include "statements/rangecheck.hpp"
#include "statements/report.hpp"
#include "modelaccess/pqscrs.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

using services::ProbeEvent;
using services::RoutineTrace;

namespace {

// Reads past one statement's record group on the Auxiliary Statement file.
void skipStatement(int unit, ErrMsg& err)
{
    harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
}

}  // namespace

std::string contextAction(const FormulaStatement& s)
{
    // Tested first, so an assertion gives this text whatever setFormula or name hold.
    if (s.assertion) return contextText("assertion");
    return contextText(std::string(s.setFormula ? "formula for set \"" : "formula for coefficient \"") +
                  std::string(s.name) + "\"");
}

std::string contextLine(const FormulaStatement& s)
{
    if (s.condensation) return contextText("introduced during condensation");
    return contextText("at line " + std::to_string(s.line) + " in the ZQD file");
}

void runFormula(const FormulaStatement& s, int unit, char doSkip, const std::function<void(Divisions&)>& compute,
                ErrMsg& err)
{
    // Adapts a computation that has no way to report an error of its own: the trace and message
    // are ignored, and there is no afterChecks step. Capturing compute by reference is enough
    // because runStatement uses the steps only before it returns.
    runStatement(s, unit, doSkip, {[&](Divisions& d, const RoutineTrace&, ErrMsg&) { compute(d); }, nullptr}, err);
}

void runStatement(const FormulaStatement& s, int unit, char doSkip, const StatementSteps& steps, ErrMsg& err)
{
    const RoutineTrace kTrace{s.tag};
    services::markStatement(ProbeEvent::Kind::begin, s.tag);
    auto& e = statements::aritherror();
    e.currentAction = contextAction(s);
    e.currentAction2 = contextLine(s);
    e.currentIGNO = s.ig;
    e.currentIGTP = s.assertion ? "as" : s.setFormula ? "st" : "fm";
    const std::string action(services::trimmedView(e.currentAction));
    const std::string line(services::trimmedView(e.currentAction2));

    services::zvaprw(" before calculating " + action, line, err);
    if (kTrace.failed(err)) return;
    // Anything but 'n' computes. With 'n' control drops to skipStatement, so the records are
    // consumed either way.
    if (doSkip != 'n') {
        auto& h1 = tables::hsinc1();
        Divisions div(h1.zdzval, h1.ndzval);
        steps.compute(div, kTrace, err);
        // Returns without adding the tag, which the step has already done; adding it here would
        // put it in the trace twice.
        if (err.isError()) return;   // reported under the routine's trace
        // The zero-division counts are reported only when no division failed, and before the check
        // while calculating. A failed division is not in these counts, as failed() leaves them
        // unchanged.
        if (s.divides && h1.echo1 && div.code() == 0) {
            statements::qbedz(div.zeroByZero(), h1.zdzval, div.nonzeroByZero(), h1.ndzval, "fm", err);
            if (kTrace.failed(err)) return;
        }
        if (div.code() != 0) {
            // The report reads the expression from the statement's records;
            // the file stays inside them and the run stops.
            statements::pqier(div.code(), unit, err);
            return kTrace.trace();
        }
        services::zvaprw2(1, unit, 0, 0, " while calculating " + action, line, err);
        if (kTrace.failed(err)) return;
        if (steps.afterChecks) {
            steps.afterChecks(kTrace, err);
            if (err.isError()) return;
        }
    }
    skipStatement(unit, err);
    if (kTrace.failed(err)) return;
    services::markStatement(ProbeEvent::Kind::end, s.tag);
}

void reserveSubsetSlots(std::int32_t subset, std::int32_t smallSet, ErrMsg& err)
{
    auto& r = tables::hsinc5();
    const char post = r.sspostsim(subset);
    // The mark and the pass must agree: 'n' goes with the preliminary pass, 'y' with
    // post-simulation statements. Any other mark is never due.
    const bool due = (blocks::pqprei().inPreliminaryPass != 0 && post == 'n') ||
                     (blocks::pqpostsim1().postsimStatements != 0 && post == 'y');
    // Starts count from 1, so a positive ssmpst means the slots exist; keeping them stops a
    // repeated statement from taking a second block.
    if (!due || r.ssmpst(subset) > 0) return;
    auto& tp = blocks::pqtpsi();
    const std::int32_t size = r.ssz(smallSet);
    const std::int32_t before = tp.nssmp;
    // With 10 slots in use and a small set of 4, the subset starts at slot 11, nssmp becomes 14
    // and pqincp is asked for 14. With an empty set the start is still 11, nssmp stays 10 and
    // pqincp is asked for 11.
    r.ssmpst(subset) = before + 1;
    tp.nssmp = before + size;
    // An empty small set still gets room for one slot, and advances nothing.
    tables::pqincp(before + (size > 1 ? size : 1), tables::hsinc6().dssmp, "DSSMP", err);
}

void reserveSetFormulaSlots(std::int32_t subset, std::int32_t set, ErrMsg& err)
{
    const auto& tp = blocks::pqtpsi();
    const bool due = blocks::pqprei().inPreliminaryPass != 0 || blocks::pqpostsim1().postsimStatements != 0;
    if (!due || tp.advanceByActualSize == 0) return;
    auto& r = tables::hsinc5();
    // With nssmp at 20 and a set of 5, the start is 21 and pqincp is asked for 25, while nssmp
    // stays 20. Until something advances nssmp, another call would hand out the same start.
    r.ssmpst(subset) = tp.nssmp + 1;
    const std::int32_t size = r.ssz(set);
    tables::pqincp(tp.nssmp + (size > 0 ? size : 0), tables::hsinc6().dssmp, "DSSMP", err);
}

void runDriver(const DriverTable& driver, CoefficientStorage& storage, PassArguments& args, ErrMsg& err)
{
    const RoutineTrace kTrace{driver.tag};
    const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
    auto& h1 = tables::hsinc1();
    auto& r = tables::hsinc5();
    // Within the switch, break leads to the shared failure check and end marker below, while
    // continue bypasses both. Use continue only for a kind that has checked its own errors and
    // opened no begin marker here.
    for (const StatementRow& row : driver.rows) {
        switch (row.kind) {
        case StatementKind::set: {
            services::markStatement(ProbeEvent::Kind::begin, driver.tag);
            std::int32_t setno = 0;
            sets::pqst("pq", unit, setno, err);
            break;
        }
        case StatementKind::declarations:
            // Outside the preliminary pass the row does nothing; it has no records to skip.
            if (blocks::pqprei().inPreliminaryPass == 0) continue;
            for (const std::int32_t csno : row.csnos) {
                // The extents come from ssz as it stands at this row, so the rows that settle
                // those set sizes must come earlier in the table.
                storage.ssal1c(csno, r.mmnst, r.ssz, err);
                if (kTrace.failed(err)) return;
            }
            continue;
        case StatementKind::subset:
            services::markStatement(ProbeEvent::Kind::begin, driver.tag);
            // Must precede pqniss, so that the subset has its start in ssmpst when the statement
            // is carried out.
            reserveSubsetSlots(row.number, row.smallSet, err);
            if (kTrace.failed(err)) return;
            sets::pqniss("pq", unit, row.number, err);
            break;
        case StatementKind::data: {
            services::markStatement(ProbeEvent::Kind::begin, driver.tag);
            bool wrote = false;
            std::int32_t number = 0;
            modelaccess::pqscrsExtra("pq", unit, wrote, number, err);
            break;
        }
        case StatementKind::guardedFormula:
        case StatementKind::assertion:
            // Skipped only when both flags are 0; either one set lets the row fall through and run
            // as an ordinary formula.
            if (args.firstPassOfRun == 0 && blocks::pqprei().inPreliminaryPass == 0) {
                services::markStatement(ProbeEvent::Kind::begin, driver.tag);
                skipStatement(unit, err);
                break;
            }
            [[fallthrough]];
        case StatementKind::formula:
        case StatementKind::setFormula: {
            // Three outcomes: 'n' skips the records, 'y' echoes (with echo1 on) and runs, and any
            // other character runs without an echo.
            const char doSkip = r.doig(row.number);
            if (h1.echo1 && doSkip == 'y') {
                if (row.kind == StatementKind::assertion)
                    services::zvto1(R"( Assertion at line number %i)", " ", row.line, err);
                else
                    services::zvto1(row.kind == StatementKind::setFormula ? R"( Formula for set '%t')"
                                                                          : R"( Formula for '%t')",
                                    row.name, 0, err);
                if (kTrace.failed(err)) return;
            }
            // Skipping here leaves the routine uncalled, so aritherror keeps the previous
            // statement's context and zvaprw is not run.
            if (doSkip == 'n') {
                services::markStatement(ProbeEvent::Kind::begin, driver.tag);
                skipStatement(unit, err);
                break;
            }
            row.routine(unit, doSkip, err);
            if (kTrace.failed(err)) return;
            // The routine's frame sets its own begin and end markers under its own tag, so the
            // driver's end marker is bypassed.
            continue;
        }
        case StatementKind::zeroDivideDefault: {
            const auto& ps = blocks::pqpostsim1();
            // The default is stored straight into hsinc1 and applies to the rows after this one
            // until another row changes it. In post-simulation passes the value already there
            // stays in force.
            if (ps.postsimStatements != 0 || ps.postsimPass3 != 0) continue;
            (row.target == ZeroDivideTarget::zeroByZero ? h1.zdzval : h1.ndzval) = row.value;
            continue;
        }
        case StatementKind::rangeCheck: {
            services::markStatement(ProbeEvent::Kind::begin, driver.tag);
            statements::RangeCheckPass pass;
            pass.pass = args.passCount;
            pass.solution = blocks::pqpf1()(6);
            pass.subintervals = args.subintervalRuns;
            pass.subintervalLength = args.subintervalLength;
            pass.minimumSubintervalLength = args.minimumSubintervalLength;
            pass.action = args.subintervalMode;
            // For this kind row.number is a coefficient number, not a formula's, and the whole
            // array is handed over.
            auto& a = storage.real(row.number);
            statements::pqpcuv(pass, unit, services::whole(a),
                               args.rangeSwitch, args.subintervalAccepted, err);
            break;
        }
        }
        if (kTrace.failed(err)) return;
        services::markStatement(ProbeEvent::Kind::end, driver.tag);
    }
}

}  // namespace driver
