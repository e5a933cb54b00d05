// A fresh run of a simulating program's main program in a temporary
// directory: the descriptor of the simulating kind, the main program's run
// variables pointing at it, and PGDSIM on.  The tests of the loops and of
// the ends prepare the rest of the run's state themselves.
#pragma once

#include <string>

#include "blocks/pqun1.hpp"
#include "closure/shockfile.hpp"
#include "driver/mainprogram.hpp"
#include "services/core/text.hpp"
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
    // One condensed change variable "x" of three components, none shocked,
    // and its shock work file (on block pqun1 word 11), for the checks of
    // the shocks against the results.
    void noShocks(const std::string& name)
    {
        auto& m = tables::hsinc1();
        auto& m5 = tables::hsinc5();
        m.numcvc = 1;
        m.totcol = 3;
        m5.mmlist = 3;
        m5.mmshk = 1;
        m5.mmncol = 3;
        ASSERT_TRUE(m.cvcnam.allocate({1}, services::padded("x", 15)) && m.cvctp.allocate({1}, 'c') &&
                    m.cvcncp.allocate({1}, 3) && m.excmp.allocate({1}, 0) && m.shcomp.allocate({1}, 0));
        blocks::pqun1()(11) = attachFile(tempPath(name), services::FileStatus::New, services::FileAction::ReadWrite,
                                         services::FileForm::Unformatted);
        const float none[1] = {0.0f};
        const std::int32_t zero[1] = {0};
        closure::ShockFileContent nothing;
        nothing.variables = 1;
        nothing.shock = none;
        nothing.exogenous = {zero, 0, {}};
        nothing.endogenous = {zero, 0, {}};
        nothing.shocked = {zero, 0, {}};
        services::ErrMsg err;
        closure::writeShockFile(blocks::pqun1()(11), nothing, err);
        ASSERT_FALSE(err.isError()) << err.text();
    }
    ProgramDescriptor program;
    MainRun run;
};

}  // namespace driver::testing
