#include "programs/korvane/program.hpp"

#include "driver/simdescriptor.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/storage.hpp"

namespace korvane {

// The shape, not the arrays' lengths, says where each group starts, so a
// driver array of the wrong length shows as a misplaced or missing driver.
driver::NumberedDrivers numberedDrivers()
{
    return driver::numberDrivers(drivers(), equationDrivers(), backsolveDrivers(), updateDrivers());
}

const driver::ShapedGroups& shapedGroups()
{
    static const driver::ShapedGroups groups(driver::korvaneInstance().shape, numberedDrivers());
    return groups;
}

driver::ProgramDescriptor descriptor()
{
    return driver::simulatingProgram<&storage, &updates, &variables>(driver::korvaneInstance(), shapedGroups());
}

}  // namespace korvane
