#include "programs/korvane/tests/support/simrun.hpp"

namespace korvane::testing {

const SimProgram& korvaneProgram()
{
    static const SimProgram program{"korvane", ZV_KORVANE_MANIFEST, ZV_KORVANE};
    return program;
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(korvaneProgram()); }

}  // namespace korvane::testing
