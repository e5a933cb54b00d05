#include "multistep/install.hpp"

#include "command/runfiles.hpp"
#include "multistep/servants.hpp"
#include "services/jobs.hpp"

namespace multistep {

void install()
{
    // The close-down of the run files removes the servant directories, and
    // the run's stop ends any servant still running, on every way out.
    command::runFileServices().masterdeleteslaveworkfiles = masterdeleteslaveworkfiles;
    services::setRunningJobsStop(masterEndServants);
}

}  // namespace multistep
