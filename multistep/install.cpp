#include "multistep/install.hpp"

#include "closure/shockservices.hpp"
#include "command/runfiles.hpp"
#include "multistep/complementarityruns.hpp"
#include "multistep/servants.hpp"
#include "services/jobs.hpp"

namespace multistep {

void install()
{
    // The close-down of the run files removes the servant directories, and
    // the run's stop ends any servant still running, on every way out.
    command::runFileServices().masterdeleteslaveworkfiles = masterdeleteslaveworkfiles;
    services::setRunningJobsStop(masterEndServants);
    // The shocks of a subinterval, partitioned for the check of shocked
    // results and the complementarity runs.
    closure::shockServices().pqcpsi = pqcpsi;
}

}  // namespace multistep
