// A fresh run of a simulating program's main program in a temporary
// directory: the descriptor of the simulating kind, the main program's run
// variables pointing at it, and PGDSIM on.  The tests of the loops and of
// the ends prepare the rest of the run's state themselves.
#pragma once

#include "driver/mainprogram.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace driver::testing {

class SimulatingRunFixture : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        program.kind = ProgramKind::simulating;
        run.program = &program;
        tables::hsinc1().pgdsim = true;
    }
    ProgramDescriptor program;
    MainRun run;
};

}  // namespace driver::testing
