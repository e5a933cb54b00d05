#include "programs/tessaly/program.hpp"

#include "driver/simdescriptor.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"

namespace tessaly {

namespace {

// The drivers numbered from 1 in call order through the groups: the shape,
// not the arrays' lengths, says where each group starts, so a driver array
// of the wrong length shows as a misplaced or missing driver.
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

}  // namespace

const driver::ShapedGroups& shapedGroups()
{
    static const driver::ShapedGroups groups(driver::tessalyInstance().shape, numberedDrivers());
    return groups;
}

driver::ProgramDescriptor descriptor()
{
    return driver::simulatingProgram<&storage, &updates, &variables>(driver::tessalyInstance(), shapedGroups());
}

}  // namespace tessaly
