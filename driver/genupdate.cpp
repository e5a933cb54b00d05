/*
 * Carries a group's coefficient updates through one pass. The driver walks a table of rows: each
 * row's routine runs first, then its update-mode writes, then a range check where the row names
 * one. A routine's loops run inside the frame of runUpdates, which fills the update array with the
 * change, moves the statement file on and lets the method's rule turn the change into the new
 * value. Statement file position, arithmetic error context and RWORK are shared state, so the
 * order of steps matters. Failures travel in the ErrMsg, tested after nearly every call.
 */
#include "driver/genupdate.hpp"

#include <limits>

#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "harray/recordgroups.hpp"
#include "modelaccess/pqscrs.hpp"
#include "results/updates.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/recordprobe.hpp"
#include "statements/aritherror.hpp"
#include "statements/rangecheck.hpp"
#include "tables/runtables.hpp"
#include "tables/worktables.hpp"

namespace driver {

using services::ProbeEvent;
using services::RoutineTrace;

namespace {

int statementUnit() { return blocks::pqun1()(blocks::un1::kAuxStatement); }

}  // namespace

std::string updateAction(const UpdateStatement& s)
{
    return contextText("update of coefficient \"" + std::string(s.name) + "\"");
}

std::string updateLine(const UpdateStatement& s)
{
    return contextText("at line " + std::to_string(s.line) + " in the ZQD file");
}

// The one-element span points at a local, which is enough because runUpdates has finished with it
// on return. The null prepare moves the size check to after the statement's context is set.
void runUpdate(const UpdateStatement& s, const UpdateArguments& a, const UpdateTarget& target,
               const RoutineCompute& change, ErrMsg& err)
{
    const UpdatePart part{s, change};
    runUpdates(std::span<const UpdatePart>(&part, 1), a, target, nullptr, err);
}

// Needs at least one part, since the first supplies the tag, number, kind and message text. All
// parts write the same update array, and the rule is applied once, after the last of them.
void runUpdates(std::span<const UpdatePart> parts, const UpdateArguments& a, const UpdateTarget& target,
                const std::function<void(ErrMsg&)>& prepare, ErrMsg& err)
{
    const UpdateStatement& s = parts.front().statement;
    const RoutineTrace kTrace{s.tag};
    const int unit = statementUnit();
    const std::string action = "update of coefficient \"" + std::string(s.name) + "\"";
    services::zvaprw(" before calculating " + action, " ", err);
    if (kTrace.failed(err)) return;

    // The loops and the rule address both arrays with the present set
    // sizes: arrays made at other sizes would be read or written past
    // their end.
    const std::int64_t size = presentElements(target.shape);
    // The element count is held in 64 bits but passed to zvarw as a 32-bit number, so the limit is
    // tested here, before that cast. Every path to the cast has been through this check.
    const auto fits = [&] {
        if (size > std::numeric_limits<std::int32_t>::max()) {
            kTrace.internal("E-Coefficient " + std::to_string(s.csno) + " too large for the update rule", err);
            return false;
        }
        const std::string number = std::to_string(s.csno);
        return arrayFits(target.values, size, "Coefficient " + number, kTrace, err) &&
               arrayFits(target.update, size, "Update array " + number, kTrace, err);
    };
    // prepare writes into the update array, so the sizes have to be settled before it runs,
    // earlier than in the plain case.
    if (prepare) {
        if (!fits()) return;
        prepare(err);
        if (kTrace.failed(err)) return;
    }
    auto& e = statements::aritherror();
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const UpdateStatement& p = parts[k].statement;
        // The context is set anew for each part, so an arithmetic error is tied to the UPDATE
        // statement being calculated, while the action text in the other messages stays that of
        // the first.
        e.currentAction = updateAction(p);
        e.currentAction2 = updateLine(p);
        e.currentIGNO = p.ig;
        e.currentIGTP = "ud";
        const std::string line(services::trimmedView(e.currentAction2));
        services::zvaprw(" before calculating " + action, line, err);
        if (kTrace.failed(err)) return;
        // Once is enough: every part uses the same shape and the same two arrays.
        if (k == 0 && !prepare && !fits()) return;
        if (!calculate(parts[k].change, unit, action, line, kTrace, err)) return;
        // Each part passes over its own record group. Without this the next reader of the unit
        // would start at this statement's records instead of those that follow.
        harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
        if (kTrace.failed(err)) return;
    }

    // A coefficient without elements gets an empty RWORK, which counts as
    // allocated: its release then succeeds.
    tables::zvarw(static_cast<std::int32_t>(size), err);
    if (kTrace.failed(err)) return;
    results::UpdateCall call;
    call.dataWorkUnit = blocks::pqun1()(17);
    // The Data Work positions exist when the sizing gave them (a two-step
    // method); Euler's updates never read them.
    auto& h1 = tables::hsinc1();
    const auto& positions = h1.dwkpos;
    // positions is addressed from 1. A number beyond its end, as when the table is empty, gives
    // record 0.
    call.record = s.csno <= positions.size() ? positions(s.csno) : 0;
    call.pass = a.passCount;
    call.steps = a.steps;
    call.method = h1.method;
    for (int d = 0; d < target.shape.rank; ++d) {
        const Extent& x = target.shape.extents[static_cast<std::size_t>(d)];
        // A dimension over a set takes the set's present size, any other its fixed size, with a
        // negative one counted as 0: fixed 3 gives 3, fixed -1 gives 0.
        const auto n = static_cast<std::int32_t>(x.set > 0 ? setExtent(x.set) : (x.fixed < 0 ? 0 : x.fixed));
        call.declared[static_cast<std::size_t>(d)] = n;
        call.extents[static_cast<std::size_t>(d)] = n;
    }
    auto& rwork = tables::zvrwk().rwork;
    call.values = std::span<const float>(target.values.data(), static_cast<std::size_t>(size));
    call.update = std::span<float>(target.update.data(), static_cast<std::size_t>(size));
    call.work = std::span<float>(rwork.data(), static_cast<std::size_t>(rwork.size()));
    call.kind = s.kind;
    // A coefficient without elements has nothing to combine, and the rule
    // refuses declared sizes below 1: it is not called.
    if (size > 0) {
        results::pquda(call, err);
        if (kTrace.failed(err)) return;
    }
    tables::zvdrw(err);
    if (kTrace.failed(err)) return;
    services::zvaprw2(1, unit, 1, s.csno, " while completing " + action, " ", err);
    if (kTrace.failed(err)) return;
}

// The pointer leads into the storage's own array and is not the caller's to free. holds is asked
// first because the row index from find is used as it comes.
const float* variableValues(VariableStorage& variables, std::int32_t vcno, const RoutineTrace& trace, ErrMsg& err)
{
    if (!variables.holds(vcno)) {
        trace.internal("E-Variable " + std::to_string(vcno) + " has no value array", err);
        return nullptr;
    }
    const CoefficientShape& shape = variables.rows()[static_cast<std::size_t>(variables.find(vcno))];
    const auto& a = variables.array(vcno);
    if (!arrayFits(a, presentElements(shape), "Variable " + std::to_string(vcno), trace, err)) return nullptr;
    return a.data();
}

// at may be called only after this has returned true; on failure the reader is left with a null
// pointer.
bool VariableReader::open(VariableStorage& variables, const VariableRead& r, const RoutineTrace& trace, ErrMsg& err)
{
    values_ = variableValues(variables, r.vcno, trace, err);
    if (values_ == nullptr) return false;
    const CoefficientShape& shape = variables.rows()[static_cast<std::size_t>(variables.find(r.vcno))];
    count_ = presentElements(shape);
    first_ = shape.rank > 0 ? setExtent(shape.extents[0].set) : 1;
    read_ = r;
    return true;
}

float VariableReader::at(std::int64_t k, const std::array<std::int32_t, 4>& ix) const
{
    // Storage runs first index fastest, so the remainder drops the trailing indices. For a 3 by 2
    // coefficient and a variable of 3 values, element k = 4 has indices (2, 2) and reads 4 % 3 =
    // 1, the second value.
    if (read_.second == 0) return values_[count_ > 0 ? k % count_ : 0];
    std::int32_t x = ix[0];
    for (std::int32_t s : read_.chain)
        if (s != 0) x = subsetMap(s, x);
    // Indices count from 1, the offset from 0. With a first extent of 4, mapped index 3 and second
    // index 2, the offset is 2 + 4 * 1 = 6, which the check sees as position 7.
    const std::int64_t off = (x - 1) + first_ * (ix[static_cast<std::size_t>(read_.second - 1)] - 1);
    services::checkIndex("update read", off + 1, 1, count_);
    return values_[off];
}

bool lastPassWrites(const UpdateArguments& a)
{
    const bool approximate = blocks::cplog1().keepIntermediate != 0;
    // With both words set the pass count plays no part. With keepIntermediate alone the answer is
    // false in every pass; with it zero, pass 3 of 3 gives true and pass 2 of 3 false.
    if (approximate && blocks::cplog7().noAccurateRun != 0) return blocks::cpdbl2().doneAtEnd == 1.0;
    return a.passCount == a.passes && !approximate;
}

void updateModeWrite(const UpdateArguments& a, bool writesDue, ErrMsg& err)
{
    auto& t5 = tables::hsinc5();
    const auto& s = modelaccess::pqscrsPassSettings();
    bool wrote = false;
    std::int32_t number = 0;
    modelaccess::PqscrsArgs w{t5.lfnord, t5.lfnowr, t5.lffowr, wrote, number};
    w.firstPass = a.firstCalculationFirstPass != 0;
    w.writeNow = writesDue;
    w.laterPass = a.laterPass != 0;
    w.statementUnit = statementUnit();
    w.readUnit = blocks::pqun1()(6);
    w.writeUnit = blocks::pqun1()(7);
    w.displayUnit = 0;
    w.nfl = a.files;
    w.readColumn = a.dataVersion;
    w.writeColumn = a.updateCode;
    w.recordSizeLimit = blocks::pqpf1()(9);
    w.pass = a.passCount;
    w.passes = a.passes;
    w.subinterval = a.subinterval;
    w.attempt = a.subintervalRuns;
    w.subintervals = a.subintervals;
    w.writeAllSteps = s.writeAllSteps;
    w.terminalLayout = s.terminalLayout;
    w.noLabels = a.noElementLabels != 0;
    w.saveInit = a.saveInitial != 0;
    modelaccess::pqscrs(w, err);
}

void runUpdateDriver(const UpdateDriver& driver, UpdateArguments& a, ErrMsg& err)
{
    const RoutineTrace kTrace{driver.tag};
    // A range check of an earlier driver cleared the continue flag: the
    // subinterval is redone or the run stops, and the later drivers' updates
    // (whose records follow the skipped ones) are not made.
    if (a.continueSubinterval == 0) return;
    if (!checkSubsets(driver.subsets, kTrace, err)) return;
    // Asked once, before any routine runs, so all rows of this call write under the same answer.
    const bool due = driver.writesDue(a);
    for (const UpdateRow& row : driver.rows) {
        for (std::int32_t k = 0; k < row.statements && tables::hsinc1().echo1; ++k) {
            services::zvto1(" Update of '%t'", row.statement.name, 0, err);
            if (kTrace.failed(err)) return;
        }
        // One statement for the record probe: the routine's records, its
        // update-mode writes and its range check.
        services::markStatement(ProbeEvent::Kind::begin, driver.tag);
        row.routine(a, err);
        if (kTrace.failed(err)) return;
        // The bound is inclusive because the update's own write comes first: further 0 makes one
        // write, further 2 makes three.
        for (std::int32_t k = 0; k <= row.further; ++k) {
            updateModeWrite(a, due, err);
            if (kTrace.failed(err)) return;
        }
        if (row.rangeChecked == 0) {
            services::markStatement(ProbeEvent::Kind::end, driver.tag);
            continue;
        }
        // The storage is fetched only for a row with a range check, so a table without any can
        // leave updates null.
        UpdateStorage& updates = driver.updates();
        const std::int32_t k = updates.find(row.rangeChecked);
        FArray<float>& u = updates.array(row.rangeChecked);
        const std::int64_t size = presentElements(updates.rows()[static_cast<std::size_t>(k)]);
        if (!arrayFits(u, size, "Update array " + std::to_string(row.rangeChecked), kTrace, err)) return;
        statements::RangeCheckPass pass;
        pass.pass = a.passCount;
        pass.solution = a.calculation;
        pass.subintervals = a.subintervalRuns;
        pass.subintervalLength = a.subintervalLength;
        pass.action = a.rangeLetter;
        // The check sees just the elements at the present set sizes. It is handed the continue
        // flag and the tests-passed field of the arguments themselves, which is why the driver
        // takes them as non-const.
        statements::pqpcuv(pass, statementUnit(), std::span<const float>(u.data(), static_cast<std::size_t>(size)),
                           a.continueSubinterval, a.rangeTestsPassed, err);
        if (kTrace.failed(err)) return;
        // The probe's statement is ended before the continue flag is tested, so it is closed even
        // when the driver stops here.
        services::markStatement(ProbeEvent::Kind::end, driver.tag);
        // The subinterval is to be redone: the step's other updates would
        // be wasted.
        if (a.continueSubinterval == 0) return;
    }
}

}  // namespace driver
