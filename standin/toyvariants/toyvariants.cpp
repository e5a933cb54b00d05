/*
 * Derives three program descriptors from toysim's by copying its descriptor for the sim toy and
 * replacing the identity, both names and selected driver groups or callbacks. What is not replaced
 * still runs toysim's drivers on toysim's storage. Driver tables and storage built here are
 * function-local statics, made on first use and kept for the rest of the process, because
 * descriptors refer to them during a run. The Newton variant also wraps toysim's variable lookup,
 * allocation and release, so that its one extra variable has storage of its own.
 */
#include "standin/toyvariants/toyvariants.hpp"

#include <array>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/genframe.hpp"
#include "driver/genstorage.hpp"
#include "linear/generated.hpp"
#include "services/errors.hpp"
#include "standin/toysim/toysim.hpp"
#include "tables/runtables.hpp"

namespace toyvariants {

namespace {

// The creation text is tessaly's: this toy stands for that instance, and
// it differs from toysim's, so each refuses the other's pair.
const blocks::ProgramIdentity kTs{"toyts", "<toyts 20-MAY-2014>                                                   ",
                                  driver::tessalyInstance().identity->creation, "toyts.tab"};

// The numbers toysim's four drivers take in tessaly's shape.
constexpr std::int32_t kReads = 1, kEquations = 12, kBacksolves = 30, kUpdates = 33;

// One body serves the statement, equation, backsolve and update argument types. It leaves the
// error untouched, so a run passes straight on to the next driver.
template <typename Arguments>
void noStatements(Arguments&, services::ErrMsg&)
{
}

constexpr blocks::ProgramIdentity kPost{"toypost", "<toypost 20-MAY-2014>                                                 ",
                                    "at 10:00:01 on 20-MAY-2014              ", "toypost.tab"};
// Both texts have fixed widths, padded with blanks by hand; a miscounted blank stops the build
// here.
static_assert(kPost.identity.size() == 70 && kPost.creation.size() == 40);

// POSTDRV: the post-simulation write of STK.
constexpr driver::StatementRow kPostdrv[] = {driver::tablerows::DATA};
constexpr driver::DriverTable kPostTable{"POSTDRV", kPostdrv};

// Runs on toysim's own sim storage, so the STK written is the array toysim's drivers filled.
void postdrv(driver::PassArguments& args, services::ErrMsg& err)
{
    driver::runDriver(kPostTable, toysim::storage(toysim::Toy::sim), args, err);
}

constexpr blocks::ProgramIdentity kNewton{"toynewton", "<toynewton 20-MAY-2014>                                               ",
                                      "at 10:00:02 on 20-MAY-2014              ", "toynewton.tab"};
static_assert(kNewton.identity.size() == 70 && kNewton.creation.size() == 40);

// Follows toysim's variables 1 to 4. The row appended in newtonVariables and the column looked up
// in nwdrv both depend on this number.
constexpr std::int32_t kDelNewton = 5;   // the variable's number

// NWDRV: the $del_Newton submatrices of E_x and E_y, constants from their
// records (the solve skips them in passes that need no Newton terms).
void nwdrv(driver::EquationArguments& a, services::ErrMsg& err)
{
    const services::RoutineTrace kTrace{"NWDRV"};
    const int unit = blocks::pqun1()(blocks::un1::kAuxStatement);
    // The context starts from the run's tables; the pass, step and calculations must then come
    // from this call's arguments.
    linear::AssemblyContext cx = linear::runAssemblyContext();
    cx.pass = a.passCount;
    cx.step = a.step;
    cx.calculations = a.calculations;
    const auto& h = tables::hsinc1();
    // The size test keeps the index within the table: with 4 entries, 5 <= 4 is false and a blank
    // is passed.
    const char skip = kDelNewton <= h.smnd.size() ? h.smnd(kDelNewton) : ' ';
    // The two submatrices share variable 5's column base and differ only in the row base of their
    // equation. A failure in the first returns before the second is begun.
    for (const std::int32_t equation : {toysim::eqno::kEx, toysim::eqno::kEy}) {
        linear::pqcsm2(cx, "pq", true, unit, skip, h.rowbf(equation), h.colbf(kDelNewton), true,
                       linear::CoefficientValues{}, false, true, kDelNewton, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace

const blocks::ProgramIdentity& tsIdentity() { return kTs; }

driver::NumberedDrivers tsDrivers()
{
    const driver::DriverGroups& toy = toysim::driverGroups(toysim::Toy::sim);
    const driver::GroupShape& shape = driver::kTessalyShape;
    using driver::DriverGroup;
    driver::NumberedDrivers d;
    // Fills a group's whole number range, both ends included. In the 6 + 5 / 18 / 3 / 2 shape the
    // equations start at 6 + 5 + 1 = 12, the backsolves at 12 + 18 = 30 and the updates at 30 + 3
    // = 33.
    const auto numbers = [&](DriverGroup g, auto& map, auto fill) {
        for (std::int32_t n = driver::firstDriverOf(shape, g); n <= driver::lastDriverOf(shape, g); ++n) map[n] = fill;
    };
    numbers(DriverGroup::first, d.statements, &noStatements<driver::PassArguments>);
    numbers(DriverGroup::second, d.statements, &noStatements<driver::PassArguments>);
    numbers(DriverGroup::equations, d.equations, &noStatements<driver::EquationArguments>);
    numbers(DriverGroup::backsolves, d.backsolves, &noStatements<driver::BacksolveArguments>);
    numbers(DriverGroup::updates, d.updates, &noStatements<driver::UpdateArguments>);
    // These assignments must follow the fills, which would otherwise overwrite toysim's drivers
    // with empty ones. Index 0 requires each of these toysim groups to have at least one driver.
    d.statements[kReads] = toy.first[0].run;
    d.equations[kEquations] = toy.equations[0].run;
    d.backsolves[kBacksolves] = toy.backsolves[0].run;
    d.updates[kUpdates] = toy.updates[0].run;
    return d;
}

driver::ProgramDescriptor tsDescriptor(const driver::DriverGroups& groups)
{
    driver::ProgramDescriptor p = toysim::descriptor(toysim::Toy::sim);
    p.identity = &kTs;
    p.name = p.nameCopy = kTs.name;
    p.groups = groups;
    return p;
}

driver::ProgramDescriptor tsDescriptor()
{
    // Built once and static, so the groups handed to the descriptor outlive this call.
    static const driver::ShapedGroups groups(driver::kTessalyShape, tsDrivers());
    return tsDescriptor(groups.groups());
}

const blocks::ProgramIdentity& postIdentity() { return kPost; }

driver::ProgramDescriptor postDescriptor()
{
    const driver::DriverGroups& toy = toysim::driverGroups(toysim::Toy::sim);
    // Order matters: toysim's driver stays first, so STK has been dealt with before POSTDRV writes
    // it.
    static const std::array<driver::DriverEntry, 2> first{{toy.first[0], {"POSTDRV", &postdrv}}};
    driver::ProgramDescriptor p = toysim::descriptor(toysim::Toy::sim);
    p.identity = &kPost;
    p.name = p.nameCopy = kPost.name;
    p.groups.first = first;
    return p;
}

const blocks::ProgramIdentity& newtonIdentity() { return kNewton; }

namespace {

// The value array of $del_Newton, beside toysim's four variables (whose
// arrays toysim's own drivers read): a storage of the five rows of which
// only the last is looked up here.
driver::VariableStorage& newtonVariables()
{
    static driver::VariableStorage s = [] {
        // Starts from a copy of toysim's table, leaving toysim's own rows unchanged, and puts
        // variable 5 after them.
        std::vector<driver::CoefficientShape> rows = toysim::variableTable();
        rows.push_back({kDelNewton, driver::ElementType::real, 0, {}});
        return driver::VariableStorage(std::move(rows),
                                       driver::StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", true});
    }();
    // The static makes this call happen once, after the storage exists, however often the storage
    // is looked up.
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

}  // namespace

driver::ProgramDescriptor newtonDescriptor()
{
    const driver::DriverGroups& toy = toysim::driverGroups(toysim::Toy::sim);
    // NWDRV comes second, after toysim's equation driver. Static for the same reason as the other
    // driver tables.
    static const std::array<driver::GroupDriver<driver::EquationArguments>, 2> equations{
        {toy.equations[0], {"NWDRV", &nwdrv}}};
    driver::ProgramDescriptor p = toysim::descriptor(toysim::Toy::sim);
    p.identity = &kNewton;
    p.name = p.nameCopy = kNewton.name;
    p.groups.equations = equations;
    // Copied before the member is replaced; calling through the member afterwards would make the
    // wrapper call itself. Capture by value keeps it valid once p is returned.
    const auto toysimLookup = p.procedures.ssvtp;
    p.procedures.ssvtp = [toysimLookup](std::int32_t vcno, modelaccess::RealSlots& slots, services::ErrMsg& err) {
        if (vcno == kDelNewton) return newtonVariables().ssvtp(vcno, slots, err);
        toysimLookup(vcno, slots, err);
    };
    // The two wrappers below capture nothing, so they can reach the saved callbacks only through
    // statics. Each call begins with a fresh toysim descriptor, so these hold toysim's callbacks
    // and not the wrappers.
    static const auto toysimAllocate = p.storage.allocateVariables;
    static const auto toysimRelease = p.storage.releaseVariables;
    // Toysim's arrays come first, and an error there stops before the fifth variable's storage is
    // requested. The sizes are read from the tables at the time of the call, not when the
    // descriptor is built.
    p.storage.allocateVariables = [](services::ErrMsg& err) {
        toysimAllocate(err);
        if (err.isError()) return;
        const auto& t5 = tables::hsinc5();
        newtonVariables().ssalvc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseVariables = [](services::ErrMsg& err) {
        toysimRelease(err);
        if (err.isError()) return;
        newtonVariables().ssdavc(err);
    };
    return p;
}

}  // namespace toyvariants
