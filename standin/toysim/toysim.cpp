/*
 * Supplies what the simulating main program needs to run either toy: statement code, the tables
 * that list it and the storage it works on, gathered by descriptor(). The templates take the toy
 * as their argument T, so the two programs share source but have separate arrays. SIMDRV's
 * formulas fill SHR and STK from the data, EQDRV turns coefficients into submatrices, BSDRV
 * derives f_z from p_x, and UPDRV computes the changes to VOM and STK. The drivers meet only in
 * storage(T), updates(T) and variables(T), whose arrays must be allocated before a statement uses
 * them.
 */
#include "standin/toysim/toysim.hpp"

#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/genarith.hpp"
#include "driver/genbacksolve.hpp"
#include "driver/genupdate.hpp"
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

// Describes an array whose dimensions run over sets, so its size follows the data:
// over(csno::kVom, {kCom, kReg}) gives number 1, two dimensions, extents[0] for set 1 and
// extents[1] for set 2. Nothing here checks the length of the list, which must not exceed the room
// in extents.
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
    // The tag is a view and is used again by the destructor, so the text must outlive the object;
    // the callers pass literals.
    explicit Statement(std::string_view driver) : tag(driver)
    {
        services::markStatement(services::ProbeEvent::Kind::begin, tag);
    }
    // Marking the end in the destructor covers every early return. Copies are deleted because each
    // copy would mark the end once more.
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
                               // The sum starts afresh for each commodity and is kept in single
                               // precision, added in region order; another order or a double could
                               // change the last digits. With VOM 1 and 3 in a row, total is 4 and
                               // the shares are 0.25 and 0.75. A row can sum to 0, so the division
                               // goes through div and not through a plain "/".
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

// The operand lists name the coefficients each formula reads, and must be kept in step with the
// bodies of s00001 and s00002.
constexpr std::int32_t kOpsVom[] = {csno::kVom};
constexpr std::int32_t kOpsPrice[] = {csno::kPrice};

// The order of the rows matters: the formula for SHR needs VOM and the one for STK needs PRICE, so
// both stand after the first two DATA rows, and the last DATA row, STK's read-back, needs the STK
// formula before it. The numbers 5 and 6 repeat those in the FormulaStatements above.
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
    // True means "carry on", so having nothing to print is a success; false comes only from a
    // failed write, and the caller then returns.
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
    // Without a factor this stays as constructed, which is how pqcsm2 is told of a constant. With
    // one it only points at the factor's values, so the array must stay allocated during the call.
    // The factor is passed as one dimension of its full size, which suits PRICE and STK, both over
    // COM alone.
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
    // One row has at most one entry per region, so nreg places are enough; the buffers are reused
    // for each commodity, with count starting again at 0.
    std::vector<float> ent(static_cast<std::size_t>(nreg));
    std::vector<std::int32_t> icn(static_cast<std::size_t>(nreg));
    // Set to 0 once for the whole routine, not for each row.
    std::int32_t lhs = 0, rhs = 0;
    for (std::int32_t c = 1; c <= ncom; ++c) {
        std::int32_t count = 0;
        for (std::int32_t r = 1; r <= nreg; ++r) {
            ent[static_cast<std::size_t>(count)] = shr(c, r);
            // Columns count from 1 within p_x's own block; the block's place is passed separately
            // through colbf. With 3 commodities, c = 2 and r = 2 give 2 + 3 * 1 = 5. This must
            // match the order of p_x's value array.
            icn[static_cast<std::size_t>(count)] = c + ncom * (r - 1);   // p_x(c,r), first index fastest
            ++count;
        }
        // Shares of 0 are handed over too, so count is nreg in every row, and with no regions the
        // call is still made with count 0.
        linear::pqanz2(cx, count, c, ent, icn, h.rowbf(eqno::kEy), h.colbf(vcno::kPx), lhs, rhs, false, err);
        if (kTrace.failed(err)) return;
    }
    // Done once after all rows, not per row. The submatrices that follow in EQDRV use the same
    // unit, so it has to be past this routine's group by then.
    skipTokens(unit, err);
    if (kTrace.failed(err)) return;
}

template <Toy T>
void eqdrv(driver::EquationArguments& a, ErrMsg& err)
{
    const RoutineTrace kTrace{"EQDRV"};
    const int unit = statementUnit();
    // The context is made anew at each call and told which pass, step and calculation it serves
    // before any submatrix is assembled.
    linear::AssemblyContext cx = linear::runAssemblyContext();
    cx.pass = a.passCount;
    cx.step = a.step;
    cx.calculations = a.calculations;

    // All submatrices work on the one statement unit, so the order of these calls is tied to the
    // order of the records there: E_x on p_x and p_y, then E_y on p_x, p_y and a_y. Each failure
    // ends the driver at once, before a later call can use the unit.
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
constexpr driver::BacksolveStatement kBsFz{"BS_F_Z", "f_z", "E_z", 10};

template <Toy T>
void bsFz(int unit, ErrMsg& err)
{
    driver::runBacksolve(kBsFz, unit,
                         [](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
                             auto& px = variables(T).array(vcno::kPx);
                             auto& fz = variables(T).array(vcno::kFz);
                             // Widened before multiplying: 70000 commodities by 70000 regions make
                             // 4900000000 elements, too many for 32 bits.
                             const std::int64_t size = std::int64_t{n(kCom)} * n(kReg);
                             // Both arrays are checked before anything is copied, so a misfit
                             // leaves f_z untouched; if p_x fails, f_z is not checked and only one
                             // error is raised.
                             if (!driver::arrayFits(px, size, "Variable " + std::to_string(vcno::kPx), trace, e) ||
                                 !driver::arrayFits(fz, size, "Variable " + std::to_string(vcno::kFz), trace, e))
                                 return;
                             // The commodity loop is the inner one because the first index is
                             // fastest in storage.
                             for (std::int32_t r = 1; r <= n(kReg); ++r)
                                 for (std::int32_t c = 1; c <= n(kCom); ++c) fz(c, r) = px(c, r);
                         },
                         err);
}

template <Toy T>
constexpr driver::BacksolveRow kBsdrv[] = {{kBsFz, &bsFz<T>}};

template <Toy T>
void bsdrv(driver::BacksolveArguments&, ErrMsg& err)
{
    driver::runBacksolveDriver({"BSDRV", kBsdrv<T>, {}}, err);
}

// ---- Updates (UPDRV) ---------------------------------------------------------

// The update-mode writes are due at the last pass of a calculation (the
// passes before it hand their updated values on in the update arrays,
// which the next pass's reads take); in an approximate complementarity run
// only when no accurate run follows and the run has reached its end.
bool updateWritesDue(const driver::UpdateArguments& a)
{
    // With 4 passes, passes 1 to 3 stop here and only pass 4 goes on to the other conditions.
    if (a.passCount != a.passes) return false;
    if (blocks::cplog1().keepIntermediate == 0) return true;
    return blocks::cplog7().noAccurateRun != 0 && blocks::cpdbl2().doneAtEnd == 1.0;
}

// An update statement of a percentage-change product: the change
// X * p / 100 into the update array, which the method's rule turns into
// the new value.
template <Toy T>
void updateByProduct(const driver::UpdateStatement& s, std::int32_t variable, const driver::UpdateArguments& a,
                     ErrMsg& err)
{
    auto& x = storage(T).real(s.csno);
    auto& u = updates(T).array(s.csno);
    // Coefficient numbers start at 1 and table positions at 0, so STK, number 4, is at position 3.
    // This holds only while shapeTable() lists the coefficients in number order without gaps.
    const auto& shape = shapeTable()[static_cast<std::size_t>(s.csno - 1)];
    driver::runUpdate(s, a, {shape, x, u},
                      [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
                          auto& p = variables(T).array(variable);
                          const std::int64_t size = driver::presentElements(shape);
                          if (!driver::arrayFits(p, size, "Variable " + std::to_string(variable), trace, e)) return;
                          // Element k of the coefficient is paired with element k of the variable,
                          // so the two must have the same sets in the same order, as VOM and p_x,
                          // and STK and p_y, do. A value of 200 with p = 5 gives a change of 10;
                          // the coefficient itself is not altered here.
                          for (std::int64_t k = 0; k < size; ++k) u.data()[k] = x.data()[k] * p.data()[k] / 100.0f;
                      },
                      err);
}

constexpr driver::UpdateStatement kUpVom{"UP_VOM", 11, 40, "VOM", csno::kVom, 'p'};
constexpr driver::UpdateStatement kUpStk{"UP_STK", 12, 44, "STK", csno::kStk, 'p'};

template <Toy T>
void upVom(const driver::UpdateArguments& a, ErrMsg& err)
{
    updateByProduct<T>(kUpVom, vcno::kPx, a, err);
}

template <Toy T>
void upStk(const driver::UpdateArguments& a, ErrMsg& err)
{
    updateByProduct<T>(kUpStk, vcno::kPy, a, err);
}

// PRICE's update-mode write follows VOM's: both come from BASEDATA, and the
// per-calculation updated files would otherwise lack PRICE's header.  VOM's
// updated values are then checked (VOM >= 0).
template <Toy T>
constexpr driver::UpdateRow kUpdrv[] = {
    {kUpVom, &upVom<T>, 1, csno::kVom},
    {kUpStk, &upStk<T>},
};

// Gives the driver table a function without arguments, with the toy already fixed by T.
template <Toy T>
driver::UpdateStorage& updatesFor()
{
    return updates(T);
}

template <Toy T>
void updrv(driver::UpdateArguments& a, ErrMsg& err)
{
    driver::runUpdateDriver({"UPDRV", kUpdrv<T>, &updatesFor<T>, &updateWritesDue, {}}, a, err);
}

template <Toy T>
const driver::DriverGroups& groups()
{
    // The arrays are static like g, so whatever g holds that refers to them stays valid for the
    // rest of the process.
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
    // The static initializer makes the registration happen once, at first use and after s exists;
    // a plain call would repeat it at every access to the storage.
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

// The texts are fixed-width fields, 70 and 40 characters with their trailing blanks, so a change
// of wording must keep the length; the assertions below stop the build otherwise.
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
    // The procedures receive the addresses of the update and variable storage, which stay valid
    // because both are function-local statics.
    p.procedures = storage(T).procedures(&updates(T), &variables(T));
    // These lambdas capture nothing and look up the table values when called, not when the
    // descriptor is built, so they use the set sizes of the run in progress.
    p.storage.allocateAll = [](ErrMsg& err) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        storage(T).ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, err);
    };
    p.storage.allocateEach = [](ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        storage(T).ssal1cEach(tables::hsinc1().numcs, t5.mmnst, t5.ssz, err);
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
    // Entries stand in coefficient-number order, on which updateByProduct's indexing depends; a
    // new coefficient goes at the place of its number.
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
    // Only the coefficients that have a row in kUpdrv get an update array. A further update
    // statement needs its coefficient here as well, since updateByProduct fetches the array by
    // that number.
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

// Each template instance has its own static object, so the toys never share arrays, even when both
// run in one process. The object is made at the first call.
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
    // Built anew and returned by value, so a caller can replace drivers in its copy without
    // touching later descriptors; the storage behind all copies for one toy is the same.
    return toy == Toy::sim ? descriptorOf<Toy::sim>() : descriptorOf<Toy::simu>();
}

}  // namespace toysim
