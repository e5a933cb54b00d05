/*
 * Supplies the tables, statement routines and storage of a small model over one set, and hands
 * them to the shared main program through programDescriptor(). The reads-and-formulas driver fills
 * the coefficient storage, the equation driver assembles the constant matrix blocks, and the
 * update driver turns the variables' changes into new coefficient levels by way of the update
 * storage. The three storages are built on first use and shared by these routines, which expect
 * them to be allocated already. Errors travel in ErrMsg, and a driver stops at the first failed
 * step.
 */
#include "standin/toycp/toycp.hpp"

#include <string>
#include <vector>

#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/genarith.hpp"
#include "driver/genupdate.hpp"
#include "harray/recordgroups.hpp"
#include "linear/generated.hpp"
#include "results/updates.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace toycp {

namespace {

using driver::CoefficientShape;
using driver::Divisions;
using driver::FormulaStatement;
using driver::StatementRow;
using services::ErrMsg;
using services::RoutineTrace;
using namespace driver::tablerows;

constexpr std::int32_t kCom = 1;   // the set

// Rank 1, so just the first extent is filled in.
CoefficientShape overCom(std::int32_t number)
{
    CoefficientShape s{number, driver::ElementType::real, 1, {}};
    s.extents[0] = driver::overSet(kCom);
    return s;
}

// Asked for at every call and not kept, so loops follow the set's present size.
std::int32_t ncom() { return static_cast<std::int32_t>(driver::setExtent(kCom)); }

int statementUnit() { return blocks::pqun1()(blocks::un1::kAuxStatement); }

// Reads past a routine's token group: the routines take their arguments
// from storage, not from the records.
void skipTokens(int unit, ErrMsg& err) { harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err); }

// The coefficient, update and variable storages are all built with this one profile.
driver::StorageProfile profile()
{
    return driver::StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", true};
}

// ---- Reads and formulas (CPDRV) --------------------------------------------

void s00001(int unit, char doSkip, ErrMsg& err)
{
    // (initial) ELEV(c) = XLEV(c) / 4: the expression's levels start at a
    // quarter of the variable's, then are read back and updated.
    driver::runFormula(FormulaStatement{"S00001", 3, 10, "ELEV"}, unit, doSkip,
                       [](Divisions&) {
                           // The references are taken when the formula runs, not when it is
                           // registered. XLEV = (1, 2) gives ELEV = (0.25, 0.5). The divisor is a
                           // constant, so the Divisions argument is not needed.
                           auto& xlev = coefficientStorage().real(csno::kXlev);
                           auto& elev = coefficientStorage().real(csno::kElev);
                           for (std::int32_t c = 1; c <= ncom(); ++c) elev(c) = xlev(c) / 4.0f;
                       },
                       err);
}

// The coefficients S00001 reads; it has to follow the formula's right-hand side.
constexpr std::int32_t kOpsXlev[] = {csno::kXlev};

// The rows stand in the order of the work: both coefficients are declared before data is read,
// XLEV is read before the formula that uses it, and the last DATA row reads ELEV back after it.
constexpr StatementRow kCpdrv[] = {
    SET,
    D(csno::kXlev),
    D(csno::kElev),
    DATA,
    fmguard(3, "ELEV", &s00001, kOpsXlev, csno::kElev),
    DATA,
};

// cpdrv runs this same table and driverTables() returns it, so the manifest test checks what is
// really run.
const std::array<driver::DriverTable, 1> kTables{{{"CPDRV", kCpdrv}}};

void cpdrv(driver::PassArguments& args, ErrMsg& err) { driver::runDriver(kTables[0], coefficientStorage(), args, err); }

// ---- Equations (CPEQ) ------------------------------------------------------

bool announce(const driver::EquationArguments& a, std::string_view name, const RoutineTrace& trace, ErrMsg& err)
{
    // With the echo off or no equations there is nothing to print and the caller goes on; false
    // comes back only after a failed write.
    if (!tables::hsinc1().echo1 || a.equations == 0) return true;
    services::zvto1(R"(\n Equation '%t')", name, 0, err);
    return !trace.failed(err);
}

// One simple submatrix of constants from its "sf" description.
void simple(linear::AssemblyContext& cx, int unit, std::int32_t eq, std::int32_t var, ErrMsg& err)
{
    // The equation's and the variable's numbers are turned into the block's first row and column
    // here, so one routine serves all the constant blocks.
    const auto& h = tables::hsinc1();
    linear::CoefficientValues none;
    linear::pqcsm2(cx, "pq", true, unit, ' ', h.rowbf(eq), h.colbf(var), true, none, false, false, 0, err);
}

// E_CP1_X: row c of E_cp1_e takes 1 on x(c).
void eCp1X(linear::AssemblyContext& cx, int unit, ErrMsg& err)
{
    const RoutineTrace kTrace{"E_CP1_X"};
    const auto& h = tables::hsinc1();
    // One entry to a row: for c = 2 the call passes row 2, column 2 and value 1, so the block is
    // an identity matrix of the set's size.
    std::vector<float> ent(1, 1.0f);
    std::vector<std::int32_t> icn(1);
    std::int32_t lhs = 0, rhs = 0;
    for (std::int32_t c = 1; c <= ncom(); ++c) {
        icn[0] = c;
        // Set afresh for each row, so whatever a call leaves in it cannot reach the next.
        std::int32_t count = 1;
        linear::pqanz2(cx, count, c, ent, icn, h.rowbf(eqno::kExpression), h.colbf(vcno::kX), lhs, rhs, false, err);
        if (kTrace.failed(err)) return;
    }
    // Moves past this routine's tokens once all rows are in; otherwise the next block's read would
    // begin at them.
    skipTokens(unit, err);
    (void)kTrace.failed(err);
}

// The blocks are read one after another from a single unit, so the calls must keep the order of
// the records there. Swapping two of them would pair a description with the wrong equation or
// variable.
void cpeq(driver::EquationArguments& a, ErrMsg& err)
{
    const RoutineTrace kTrace{"CPEQ"};
    const int unit = statementUnit();
    // A local context, completed with this call's pass, step and calculation before any block uses
    // it.
    linear::AssemblyContext cx = linear::runAssemblyContext();
    cx.pass = a.passCount;
    cx.step = a.step;
    cx.calculations = a.calculations;

    if (!announce(a, "E_cp1_e", kTrace, err)) return;
    simple(cx, unit, eqno::kExpression, vcno::kE, err);
    if (kTrace.failed(err)) return;
    eCp1X(cx, unit, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kExpression, vcno::kSwitch, err);
    if (kTrace.failed(err)) return;

    if (!announce(a, "E_cp1_lb", kTrace, err)) return;
    simple(cx, unit, eqno::kLowerBound, vcno::kLowerDifference, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kLowerBound, vcno::kX, err);
    if (kTrace.failed(err)) return;

    if (!announce(a, "E_cp1_x", kTrace, err)) return;
    simple(cx, unit, eqno::kX, vcno::kX, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kX, vcno::kDummy, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kX, vcno::kShift, err);
    (void)kTrace.failed(err);
}

// ---- Updates (CPUPD) -------------------------------------------------------

// The update-mode writes are due at the last pass of a calculation; in an
// approximate complementarity run only when no accurate run follows and
// the run has reached its end.
bool updateWritesDue(const driver::UpdateArguments& a)
{
    // With 4 passes, passes 1 to 3 end here and only pass 4 goes on to the other conditions.
    if (a.passCount != a.passes) return false;
    if (blocks::cplog1().keepIntermediate == 0) return true;
    return blocks::cplog7().noAccurateRun != 0 && blocks::cpdbl2().doneAtEnd == 1.0;
}

// An update statement of an ordinary change: the variable's change into
// the update array, made the new value by the method's rule, then the
// coefficient's update-mode write.
void updateByChange(const driver::UpdateArguments& a, std::string_view tag, std::int32_t coefficient,
                    std::int32_t variable, ErrMsg& err)
{
    const RoutineTrace kTrace{tag};
    const int unit = statementUnit();
    // The tokens are skipped before the work, so the unit already stands past them when the
    // update-mode write is reached.
    skipTokens(unit, err);
    if (kTrace.failed(err)) return;
    auto& x = coefficientStorage().real(coefficient);
    auto& u = updateStorage().array(coefficient);
    auto& v = variableStorage().array(variable);
    const std::int64_t size = x.size();
    // The copy and the spans below use the coefficient's size for all three arrays, so a shorter
    // one would be overrun.
    if (u.size() != size || v.size() != size) return kTrace.internal("E-Update arrays not of the coefficient's size", err);
    // The change is copied because pquda writes its result over the update array; the variable's
    // own array keeps the change.
    for (std::int64_t k = 0; k < size; ++k) u.data()[k] = v.data()[k];

    results::UpdateCall call;
    call.dataWorkUnit = blocks::pqun1()(17);
    const auto& positions = tables::hsinc1().dwkpos;
    // Positions count from 1. A coefficient number beyond the table gets record 0 instead of an
    // index out of range.
    call.record = coefficient <= positions.size() ? positions(coefficient) : 0;
    call.pass = a.passCount;
    call.steps = a.steps;
    call.method = tables::hsinc1().method;
    // The declared extent is that of the allocated array, while extents holds the set's present
    // size.
    call.declared[0] = static_cast<std::int32_t>(x.extent(1));
    call.extents[0] = ncom();
    // Scratch space that lasts until this function returns; the call holds only a view of it.
    std::vector<float> work(static_cast<std::size_t>(size));
    call.values = std::span<const float>(x.data(), static_cast<std::size_t>(size));
    call.update = std::span<float>(u.data(), static_cast<std::size_t>(size));
    call.work = work;
    call.kind = 'c';
    results::pquda(call, err);
    if (kTrace.failed(err)) return;
    // Called on every pass that gets this far, with the flag saying whether the write is due.
    driver::updateModeWrite(a, updateWritesDue(a), err);
    (void)kTrace.failed(err);
}

// XLEV goes first, as in updateTable(); if it fails, ELEV is left as it was.
void cpupd(driver::UpdateArguments& a, ErrMsg& err)
{
    const RoutineTrace kTrace{"CPUPD"};
    updateByChange(a, "UP_XLEV", csno::kXlev, vcno::kX, err);
    if (kTrace.failed(err)) return;
    updateByChange(a, "UP_ELEV", csno::kElev, vcno::kE, err);
    (void)kTrace.failed(err);
}

// The arrays are static and declared before the groups built from them, so they last as long as
// any view the groups keep.
const driver::DriverGroups& groups()
{
    static const std::array<driver::DriverEntry, 1> first{{{"CPDRV", &cpdrv}}};
    static const std::array<driver::GroupDriver<driver::EquationArguments>, 1> equations{{{"CPEQ", &cpeq}}};
    static const std::array<driver::GroupDriver<driver::UpdateArguments>, 1> updaters{{{"CPUPD", &cpupd}}};
    static const driver::DriverGroups g{first, {}, equations, {}, updaters};
    return g;
}

constexpr blocks::ProgramIdentity kCp{
    "toycp", "<toycp 20-MAY-2014>                                                   ",
    "at 10:00:00 on 20-MAY-2014              ", "toycp.tab"};
// Both texts are padded with blanks to fixed widths; a changed text must be padded again or the
// build stops here.
static_assert(kCp.identity.size() == 70 && kCp.creation.size() == 40);

}  // namespace

const blocks::ProgramIdentity& programIdentity() { return kCp; }

const std::vector<CoefficientShape>& shapeTable()
{
    static const std::vector<CoefficientShape> table = {overCom(csno::kXlev), overCom(csno::kElev)};
    return table;
}

// The shapes are picked out of shapeTable() by number, so an update array cannot differ in shape
// from its coefficient.
const std::vector<CoefficientShape>& updateTable()
{
    static const std::int32_t updated[] = {csno::kXlev, csno::kElev};
    static const std::vector<CoefficientShape> table = driver::selectShapes(shapeTable(), updated);
    return table;
}

// Rows run in order of variable number, 1 to 6, and the manifest test relies on it. The switch is
// the one scalar, with rank 0 and no extents.
const std::vector<CoefficientShape>& variableTable()
{
    static const std::vector<CoefficientShape> table = {
        overCom(vcno::kX),
        overCom(vcno::kE),
        overCom(vcno::kDummy),
        overCom(vcno::kLowerDifference),
        CoefficientShape{vcno::kSwitch, driver::ElementType::real, 0, {}},
        overCom(vcno::kShift),
    };
    return table;
}

driver::CoefficientStorage& coefficientStorage()
{
    static driver::CoefficientStorage s(shapeTable(), profile());
    // The static makes the registration happen once, however often the storage is asked for.
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

driver::UpdateStorage& updateStorage()
{
    static driver::UpdateStorage s(updateTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

driver::VariableStorage& variableStorage()
{
    static driver::VariableStorage s(variableTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

const std::array<driver::DriverTable, 1>& driverTables() { return kTables; }

driver::ProgramDescriptor programDescriptor()
{
    driver::ProgramDescriptor p;
    p.identity = &programIdentity();
    p.name = p.nameCopy = p.identity->name;
    p.groups = groups();
    // Taking these addresses also builds the update and variable storages, if nothing has used
    // them yet.
    p.procedures = coefficientStorage().procedures(&updateStorage(), &variableStorage());
    // The storage callbacks capture nothing: they look up the storage and the run's tables when
    // called, so counts and sizes set after the descriptor was made are the ones used.
    p.storage.allocateAll = [](ErrMsg& err) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        coefficientStorage().ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, err);
    };
    p.storage.allocateEach = [](ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        coefficientStorage().ssal1cEach(tables::hsinc1().numcs, t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseAll = [](ErrMsg& err) { coefficientStorage().ssdaac(err); };
    p.storage.allocateUpdates = [](ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        updateStorage().ssaluc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseUpdates = [](ErrMsg& err) { updateStorage().ssdauc(err); };
    p.storage.allocateVariables = [](ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        variableStorage().ssalvc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseVariables = [](ErrMsg& err) { variableStorage().ssdavc(err); };
    p.kind = driver::ProgramKind::simulating;
    return p;
}

}  // namespace toycp
