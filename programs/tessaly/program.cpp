/*
 * Joins tessaly's shape, driver lists and storage hooks into the descriptor that the shared main
 * program runs.
 */
#include "programs/tessaly/program.hpp"

#include "driver/simdescriptor.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"

namespace tessaly {

const driver::ShapedGroups& shapedGroups()
{
    // Built on the first call and then kept, so the returned reference stays valid.
    static const driver::ShapedGroups groups(
        driver::tessalyInstance().shape,
        driver::numberDrivers(drivers(), equationDrivers(), backsolveDrivers(), updateDrivers()));
    return groups;
}

driver::ProgramDescriptor descriptor()
{
    return driver::simulatingProgram<&storage, &updates, &variables>(driver::tessalyInstance(), shapedGroups());
}

}  // namespace tessaly
