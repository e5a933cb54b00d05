#include "programs/tessaly/tests/support/simrun.hpp"

namespace tessaly::testing {

const SimProgram& tessalyProgram()
{
    static const SimProgram program{"tessaly", ZV_TESSALY_MANIFEST, ZV_TESSALY};
    return program;
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(tessalyProgram()); }

}  // namespace tessaly::testing
