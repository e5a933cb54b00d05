#include "programs/tessaly/tests/support/simrun.hpp"

#include <iomanip>
#include <sstream>

namespace tessaly::testing {

const SimProgram& tessalyProgram()
{
    static const SimProgram program{"tessaly", ZV_TESSALY_MANIFEST, ZV_TESSALY};
    return program;
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(tessalyProgram()); }

std::string policyShock(double percent)
{
    std::ostringstream text;
    text << std::setprecision(9) << "shock x102_dpriceimp(TRD,\"reg01\") = uniform " << percent << " ;";
    return text.str();
}

SimInput policyRun(const std::string& variant, double percent, Method method, const std::vector<int>& steps)
{
    SimInput in;
    in.variant = variant;
    in.closure = manifestCommandKeys().closure;
    in.shocks = policyShock(percent);
    in.sim.method = method;
    in.sim.steps = steps;
    return in;
}

}  // namespace tessaly::testing
