#include "standin/toysim/toysim.hpp"

#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/genarith.hpp"
#include "harray/recordgroups.hpp"
#include "linear/generated.hpp"
#include "modelaccess/pqscrs.hpp"
#include "results/updates.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/recordprobe.hpp"
#include "statements/rangecheck.hpp"
#include "tables/runtables.hpp"

namespace toysim {

namespace {

using driver::CoefficientShape;
using driver::Divisions;
using driver::FormulaStatement;
using driver::StatementRow;
using services::ErrMsg;
using services::RoutineTrace;
using namespace driver::tablerows;

constexpr std::int32_t kCom = 1, kReg = 2;   // set numbers

CoefficientShape over(std::int32_t number, std::initializer_list<std::int32_t> sets)
{
    CoefficientShape s{number, driver::ElementType::real, static_cast<int>(sets.size()), {}};
    std::size_t d = 0;
    for (const std::int32_t set : sets) s.extents[d++] = driver::overSet(set);
    return s;
}

// The present size of a set (a negative one counting as 0).
std::int32_t n(std::int32_t set) { return static_cast<std::int32_t>(driver::setExtent(set)); }

int statementUnit() { return blocks::pqun1()(blocks::un1::kAuxStatement); }

// The marks around one statement's records, for the record probe of the
// lockstep tests (nothing is recorded while the probe is off).
struct Statement {
    explicit Statement(std::string_view driver) : tag(driver)
    {
        services::markStatement(services::ProbeEvent::Kind::begin, tag);
    }
    ~Statement() { services::markStatement(services::ProbeEvent::Kind::end, tag); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    std::string_view tag;
};

// Reads past a routine's token group: the routines of the simulation phases
// take their arguments from storage, not from the records.
void skipTokens(int unit, ErrMsg& err) { harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err); }

driver::StorageProfile profile()
{
    // The storage procedures' trace names, blank-padded as the model
    // compiler pads them.
    return driver::StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", true};
}

// ---- Reads and formulas (SIMDRV) -------------------------------------------

template <Toy T>
void s00001(int unit, char doSkip, ErrMsg& err)
{
    // SHR(c,r) = VOM(c,r) / sum(r, VOM(c,r)): the region's share of the
    // commodity's output.
    driver::runFormula(driver::divides(FormulaStatement{"S00001", 5, 20, "SHR"}), unit, doSkip,
                       [](Divisions& div) {
                           auto& vom = storage(T).real(csno::kVom);
                           auto& shr = storage(T).real(csno::kShr);
                           for (std::int32_t c = 1; c <= n(kCom); ++c) {
                               float total = 0.0f;
                               for (std::int32_t r = 1; r <= n(kReg); ++r) total = total + vom(c, r);
                               for (std::int32_t r = 1; r <= n(kReg); ++r) shr(c, r) = div.zeroDivide(vom(c, r), total);
                           }
                       },
                       err);
}

template <Toy T>
void s00002(int unit, char doSkip, ErrMsg& err)
{
    // (initial) STK(c) = PRICE(c): set once, then read back and updated.
    driver::runFormula(FormulaStatement{"S00002", 6, 24, "STK"}, unit, doSkip,
                       [](Divisions&) {
                           auto& price = storage(T).real(csno::kPrice);
                           auto& stk = storage(T).real(csno::kStk);
                           for (std::int32_t c = 1; c <= n(kCom); ++c) stk(c) = price(c);
                       },
                       err);
}

constexpr std::int32_t kOpsVom[] = {csno::kVom};
constexpr std::int32_t kOpsPrice[] = {csno::kPrice};

template <Toy T>
constexpr StatementRow kSimdrv[] = {
    SET,
    SET,
    D(csno::kVom),
    D(csno::kPrice),
    D(csno::kShr),
    D(csno::kStk),
    DATA,
    DATA,
    driver::formula(5, "SHR", &s00001<T>, kOpsVom, csno::kShr),
    fmguard(6, "STK", &s00002<T>, kOpsPrice, csno::kStk),
    DATA,
};

template <Toy T>
const std::array<driver::DriverTable, 1> kTables{{{"SIMDRV", kSimdrv<T>}}};

template <Toy T>
void simdrv(driver::PassArguments& args, ErrMsg& err)
{
    driver::runDriver(kTables<T>[0], storage(T), args, err);
}

// ---- Equations (EQDRV) ---------------------------------------------------------

// "\n Equation '%t'" before an equation's submatrices when progress lines
// are on.
bool announce(const driver::EquationArguments& a, std::string_view name, const RoutineTrace& trace, ErrMsg& err)
{
    if (!tables::hsinc1().echo1 || a.equations == 0) return true;
    services::zvto1(R"(\n Equation '%t')", name, 0, err);
    return !trace.failed(err);
}

// One simple submatrix from its "sf" description; `factor` the coefficient
// of a description of kind "cf" (0: a constant).
void simple(linear::AssemblyContext& cx, int unit, std::int32_t eq, std::int32_t var, const driver::FArray<float>* factor,
            ErrMsg& err)
{
    const Statement statement{"EQDRV"};
    const auto& h = tables::hsinc1();
    linear::CoefficientValues coefficient;
    if (factor != nullptr) {
        coefficient.values = factor->data();
        coefficient.extents[0] = factor->size();
    }
    linear::pqcsm2(cx, "pq", true, unit, ' ', h.rowbf(eq), h.colbf(var), true, coefficient, false, false, 0, err);
}

// E_Y_PX: row c of E_y takes SHR(c,r) on p_x(c,r), r over REG.
template <Toy T>
void eYPx(linear::AssemblyContext& cx, int unit, ErrMsg& err)
{
    const RoutineTrace kTrace{"E_Y_PX"};
    const Statement statement{"EQDRV"};
    const auto& h = tables::hsinc1();
    auto& shr = storage(T).real(csno::kShr);
    const std::int32_t ncom = n(kCom), nreg = n(kReg);
    std::vector<float> ent(static_cast<std::size_t>(nreg));
    std::vector<std::int32_t> icn(static_cast<std::size_t>(nreg));
    std::int32_t lhs = 0, rhs = 0;
    for (std::int32_t c = 1; c <= ncom; ++c) {
        std::int32_t count = 0;
        for (std::int32_t r = 1; r <= nreg; ++r) {
            ent[static_cast<std::size_t>(count)] = shr(c, r);
            icn[static_cast<std::size_t>(count)] = c + ncom * (r - 1);   // p_x(c,r), first index fastest
            ++count;
        }
        linear::pqanz2(cx, count, c, ent, icn, h.rowbf(eqno::kEy), h.colbf(vcno::kPx), lhs, rhs, false, err);
        if (kTrace.failed(err)) return;
    }
    skipTokens(unit, err);
    if (kTrace.failed(err)) return;
}

template <Toy T>
void eqdrv(driver::EquationArguments& a, ErrMsg& err)
{
    const RoutineTrace kTrace{"EQDRV"};
    const int unit = statementUnit();
    linear::AssemblyContext cx = linear::runAssemblyContext();
    cx.pass = a.passCount;
    cx.step = a.step;
    cx.calculations = a.calculations;

    if (!announce(a, "E_x", kTrace, err)) return;
    simple(cx, unit, eqno::kEx, vcno::kPx, nullptr, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kEx, vcno::kPy, &storage(T).real(factorOf(T)), err);
    if (kTrace.failed(err)) return;

    if (!announce(a, "E_y", kTrace, err)) return;
    eYPx<T>(cx, unit, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kEy, vcno::kPy, nullptr, err);
    if (kTrace.failed(err)) return;
    simple(cx, unit, eqno::kEy, vcno::kAy, nullptr, err);
    if (kTrace.failed(err)) return;
}

// ---- Backsolve (BSDRV) ------------------------------------------------------

// BS_F_Z: f_z(c,r) = p_x(c,r) for the column in the variable arrays.
template <Toy T>
void bsdrv(driver::BacksolveArguments&, ErrMsg& err)
{
    const RoutineTrace kTrace{"BSDRV"};
    const Statement statement{"BSDRV"};
    auto& px = variables(T).array(vcno::kPx);
    auto& fz = variables(T).array(vcno::kFz);
    if (px.size() != std::int64_t{n(kCom)} * n(kReg) || fz.size() != px.size())
        return kTrace.internal("E-Variable arrays not of their sets' sizes", err);
    for (std::int32_t r = 1; r <= n(kReg); ++r)
        for (std::int32_t c = 1; c <= n(kCom); ++c) fz(c, r) = px(c, r);
    skipTokens(statementUnit(), err);
    if (kTrace.failed(err)) return;
}

// ---- Updates (UPDRV) ---------------------------------------------------------

// The update-mode writes are due at the last pass of a calculation (the
// passes before it hand their updated values on in the update arrays,
// which the next pass's reads take); in an approximate complementarity run
// only when no accurate run follows and the run has reached its end.
bool updateWritesDue(const driver::UpdateArguments& a)
{
    if (a.passCount != a.passes) return false;
    if (blocks::cplog1().keepIntermediate == 0) return true;
    return blocks::cplog7().noAccurateRun != 0 && blocks::cpdbl2().doneAtEnd == 1.0;
}

// The update-mode write that follows an update statement.
void updateModeWrite(const driver::UpdateArguments& a, int unit, ErrMsg& err)
{
    auto& t5 = tables::hsinc5();
    const auto& s = modelaccess::pqscrsPassSettings();
    bool wrote = false;
    std::int32_t number = 0;
    modelaccess::PqscrsArgs w{t5.lfnord, t5.lfnowr, t5.lffowr, wrote, number};
    w.firstPass = a.firstCalculationFirstPass != 0;
    w.writeNow = updateWritesDue(a);
    w.laterPass = a.laterPass != 0;
    w.statementUnit = unit;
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

// An update statement of a percentage-change product: the change
// VOM * p / 100 into the update array, turned into the new value by the
// method's rule (pquda), then its update-mode write and the `further`
// update-mode writes that follow it: those of coefficients read from an
// updated file but never updated themselves (PRICE), without which the
// per-calculation updated files would lack their headers.
template <Toy T>
void updateByProduct(const driver::UpdateArguments& a, std::string_view tag, std::int32_t coefficient,
                     std::int32_t variable, int further, bool rangeChecked, driver::UpdateArguments& out, ErrMsg& err)
{
    const RoutineTrace kTrace{tag};
    const Statement statement{"UPDRV"};
    const int unit = statementUnit();
    skipTokens(unit, err);
    if (kTrace.failed(err)) return;

    auto& x = storage(T).real(coefficient);
    auto& u = updates(T).array(coefficient);
    auto& p = variables(T).array(variable);
    const std::int64_t size = x.size();
    // The update array and the variable's values have the coefficient's
    // shape; arrays made at other set sizes would be written past their end.
    if (u.size() != size || p.size() != size) return kTrace.internal("E-Update arrays not of the coefficient's size", err);
    for (std::int64_t k = 0; k < size; ++k) u.data()[k] = x.data()[k] * p.data()[k] / 100.0f;

    results::UpdateCall call;
    call.dataWorkUnit = blocks::pqun1()(17);
    // The Data Work positions exist when the sizing gave them (a two-step
    // method); Euler's updates never read them.
    const auto& positions = tables::hsinc1().dwkpos;
    call.record = coefficient <= positions.size() ? positions(coefficient) : 0;
    call.pass = a.passCount;
    call.steps = a.steps;
    call.method = tables::hsinc1().method;
    const auto& shape = shapeTable()[static_cast<std::size_t>(coefficient - 1)];
    for (int d = 0; d < shape.rank; ++d) {
        const std::int32_t extent = n(shape.extents[static_cast<std::size_t>(d)].set);
        call.declared[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(x.extent(d + 1));
        call.extents[static_cast<std::size_t>(d)] = extent;
    }
    std::vector<float> work(static_cast<std::size_t>(size));
    call.values = std::span<const float>(x.data(), static_cast<std::size_t>(size));
    call.update = std::span<float>(u.data(), static_cast<std::size_t>(size));
    call.work = work;
    call.kind = 'p';
    results::pquda(call, err);
    if (kTrace.failed(err)) return;

    for (int k = 0; k <= further; ++k) {
        updateModeWrite(a, unit, err);
        if (kTrace.failed(err)) return;
    }
    if (!rangeChecked) return;

    // VOM >= 0 on the updated values.
    statements::RangeCheckPass pass;
    pass.pass = a.passCount;
    pass.solution = a.calculation;
    pass.subintervals = a.subintervalRuns;
    pass.subintervalLength = a.subintervalLength;
    pass.action = a.rangeLetter;
    statements::pqpcuv(pass, unit, std::span<const float>(u.data(), static_cast<std::size_t>(size)),
                       out.continueSubinterval, out.rangeTestsPassed, err);
    if (kTrace.failed(err)) return;
}

template <Toy T>
void updrv(driver::UpdateArguments& a, ErrMsg& err)
{
    const RoutineTrace kTrace{"UPDRV"};
    // PRICE's update-mode write follows VOM's: both come from BASEDATA.
    updateByProduct<T>(a, "UP_VOM", csno::kVom, vcno::kPx, 1, true, a, err);
    if (kTrace.failed(err)) return;
    updateByProduct<T>(a, "UP_STK", csno::kStk, vcno::kPy, 0, false, a, err);
    if (kTrace.failed(err)) return;
}

template <Toy T>
const driver::DriverGroups& groups()
{
    static const std::array<driver::DriverEntry, 1> first{{{"SIMDRV", &simdrv<T>}}};
    static const std::array<driver::GroupDriver<driver::EquationArguments>, 1> equations{{{"EQDRV", &eqdrv<T>}}};
    static const std::array<driver::GroupDriver<driver::BacksolveArguments>, 1> backsolves{{{"BSDRV", &bsdrv<T>}}};
    static const std::array<driver::GroupDriver<driver::UpdateArguments>, 1> updates{{{"UPDRV", &updrv<T>}}};
    static const driver::DriverGroups g{first, {}, equations, backsolves, updates};
    return g;
}

template <Toy T>
driver::CoefficientStorage& storageOf()
{
    static driver::CoefficientStorage s(shapeTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

template <Toy T>
driver::UpdateStorage& updatesOf()
{
    static driver::UpdateStorage s(updateTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

template <Toy T>
driver::VariableStorage& variablesOf()
{
    static driver::VariableStorage s(variableTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

constexpr blocks::ProgramIdentity kSim{
    "toysim", "<toysim 20-MAY-2014>                                                  ",
    "at 10:00:00 on 20-MAY-2014              ", "toysim.tab"};
constexpr blocks::ProgramIdentity kSimu{
    "toysimu", "<toysimu 20-MAY-2014>                                                 ",
    "at 10:00:00 on 20-MAY-2014              ", "toysimu.tab"};
static_assert(kSim.identity.size() == 70 && kSimu.identity.size() == 70);
static_assert(kSim.creation.size() == 40 && kSimu.creation.size() == 40);

template <Toy T>
driver::ProgramDescriptor descriptorOf()
{
    driver::ProgramDescriptor p;
    p.identity = &identity(T);
    p.name = p.nameCopy = p.identity->name;
    p.groups = groups<T>();
    p.procedures = storage(T).procedures(&updates(T), &variables(T));
    p.storage.allocateAll = [](ErrMsg& err) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        storage(T).ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseAll = [](ErrMsg& err) { storage(T).ssdaac(err); };
    p.storage.allocateUpdates = [](ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        updates(T).ssaluc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseUpdates = [](ErrMsg& err) { updates(T).ssdauc(err); };
    p.storage.allocateVariables = [](ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        variables(T).ssalvc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseVariables = [](ErrMsg& err) { variables(T).ssdavc(err); };
    p.kind = driver::ProgramKind::simulating;
    return p;
}

}  // namespace

const blocks::ProgramIdentity& identity(Toy toy) { return toy == Toy::sim ? kSim : kSimu; }

const std::vector<CoefficientShape>& shapeTable()
{
    static const std::vector<CoefficientShape> table = {
        over(csno::kVom, {kCom, kReg}),
        over(csno::kPrice, {kCom}),
        over(csno::kShr, {kCom, kReg}),
        over(csno::kStk, {kCom}),
    };
    return table;
}

const std::vector<CoefficientShape>& updateTable()
{
    static const std::int32_t updated[] = {csno::kVom, csno::kStk};
    static const std::vector<CoefficientShape> table = driver::selectShapes(shapeTable(), updated);
    return table;
}

const std::vector<CoefficientShape>& variableTable()
{
    static const std::vector<CoefficientShape> table = {
        over(vcno::kPx, {kCom, kReg}),
        over(vcno::kPy, {kCom}),
        over(vcno::kFz, {kCom, kReg}),
        over(vcno::kAy, {kCom}),
    };
    return table;
}

driver::CoefficientStorage& storage(Toy toy) { return toy == Toy::sim ? storageOf<Toy::sim>() : storageOf<Toy::simu>(); }
driver::UpdateStorage& updates(Toy toy) { return toy == Toy::sim ? updatesOf<Toy::sim>() : updatesOf<Toy::simu>(); }
driver::VariableStorage& variables(Toy toy)
{
    return toy == Toy::sim ? variablesOf<Toy::sim>() : variablesOf<Toy::simu>();
}

const std::array<driver::DriverTable, 1>& driverTables(Toy toy)
{
    return toy == Toy::sim ? kTables<Toy::sim> : kTables<Toy::simu>;
}

const driver::DriverGroups& driverGroups(Toy toy) { return toy == Toy::sim ? groups<Toy::sim>() : groups<Toy::simu>(); }

driver::ProgramDescriptor descriptor(Toy toy)
{
    return toy == Toy::sim ? descriptorOf<Toy::sim>() : descriptorOf<Toy::simu>();
}

}  // namespace toysim
