// korvane's whole simulation in the test process: the real main program on
// the simulating pair beside the test binary, with the drivers the test
// gives (some wrapped), on synthdb's micro base in the test's folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "driver/program.hpp"
#include "driver/shapes.hpp"
#include "programs/korvane/program.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace korvane::testing {

class InProcessRun : public services::testing::RunFixture {
protected:
    // The micro base and a run of `in` (the manifest's closure when it
    // names none) with `drivers`; the run's exit code.
    int run(const driver::NumberedDrivers& drivers, SimInput in)
    {
        services::testing::ProcessStart synth;
        synth.program = ZV_SYNTHDB;
        synth.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", in.variant, "--out",
                      tempDir()};
        synth.directory = tempDir();
        EXPECT_EQ(services::testing::runProcess(synth).exitCode, 0);
        if (in.closure.empty()) in.closure = manifestCommandKeys().closure;
        writeTextFile(tempPath("korvane.cmf"), commandLines(in));
        enterTempDir();
        services::setProgramArguments({"-cmf", "korvane.cmf"});
        static std::unique_ptr<driver::ShapedGroups> groups;
        groups = std::make_unique<driver::ShapedGroups>(driver::korvaneInstance().shape, drivers);
        driver::ProgramDescriptor program = korvane::descriptor();
        program.groups = groups->groups();
        return expectExit([&] { driver::runProgram(program); });
    }
};

}  // namespace korvane::testing
