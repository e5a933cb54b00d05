#include "programs/korvane/program.hpp"

#include "modelaccess/storage.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/storage.hpp"
#include "tables/runtables.hpp"

namespace korvane {

// The shape, not the arrays' lengths, says where each group starts, so a
// driver array of the wrong length shows as a misplaced or missing driver.
driver::NumberedDrivers numberedDrivers()
{
    driver::NumberedDrivers d;
    std::int32_t n = 0;
    for (const auto& e : drivers()) d.statements[++n] = e.run;
    for (const auto& e : equationDrivers()) d.equations[++n] = e.run;
    for (const auto& e : backsolveDrivers()) d.backsolves[++n] = e.run;
    for (const auto& e : updateDrivers()) d.updates[++n] = e.run;
    return d;
}

const driver::ShapedGroups& shapedGroups()
{
    static const driver::ShapedGroups groups(driver::korvaneInstance().shape, numberedDrivers());
    return groups;
}

driver::ProgramDescriptor descriptor()
{
    driver::ProgramDescriptor p;
    p.identity = driver::korvaneInstance().identity;
    p.name = p.nameCopy = p.identity->name;
    p.groups = shapedGroups().groups();
    p.procedures = storage().procedures(&updates(), &variables());
    p.procedures.zveqn1 = &modelaccess::zveqn1Full;
    p.storage.allocateAll = [](services::ErrMsg& err) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        storage().ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseAll = [](services::ErrMsg& err) { storage().ssdaac(err); };
    p.storage.allocateUpdates = [](services::ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        updates().ssaluc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseUpdates = [](services::ErrMsg& err) { updates().ssdauc(err); };
    p.storage.allocateVariables = [](services::ErrMsg& err) {
        const auto& t5 = tables::hsinc5();
        variables().ssalvc(t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseVariables = [](services::ErrMsg& err) { variables().ssdavc(err); };
    p.kind = driver::ProgramKind::simulating;
    return p;
}

}  // namespace korvane
