// korvane's whole simulation in this process (the real main program on the
// simulating pair beside this test binary), with one driver wrapped so that
// a small set is emptied in the run tables after the statement pass: a
// fixed element of an empty subset would read another subset's slots, so
// each use ends in the internal error (exit code 4) naming the subset and
// the routine, before anything reads past its arrays.  The small set of
// subset 38 (mLO of the equations of m00019) emptied before m00019, and the
// stage set of subset 42 (an update slice of m00029) emptied before m00029.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "driver/program.hpp"
#include "driver/shapes.hpp"
#include "programs/korvane/program.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

class KorvaneUnsafeForms : public services::testing::RunFixture {
protected:
    // The micro base and a Johansen run of the import tax cut in the test's
    // folder; the run with `drivers`; its exit code.
    int run(const driver::NumberedDrivers& drivers)
    {
        services::testing::ProcessStart synth;
        synth.program = ZV_SYNTHDB;
        synth.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", "micro", "--out",
                      tempDir()};
        synth.directory = tempDir();
        EXPECT_EQ(services::testing::runProcess(synth).exitCode, 0);
        korvane::testing::SimInput in;
        in.closure = korvane::testing::manifestCommandKeys().closure;
        in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
        std::vector<std::string> lines = korvane::testing::commandLines(in);
        writeTextFile(tempPath("korvane.cmf"), lines);
        enterTempDir();
        services::setProgramArguments({"-cmf", "korvane.cmf"});
        static std::unique_ptr<driver::ShapedGroups> groups;
        groups = std::make_unique<driver::ShapedGroups>(driver::korvaneInstance().shape, drivers);
        driver::ProgramDescriptor program = korvane::descriptor();
        program.groups = groups->groups();
        return expectExit([&] { driver::runProgram(program); });
    }
};

TEST_F(KorvaneUnsafeForms, AnEmptiedSmallSetOfTheEquationsStopsTheRoutineThatTakesItsFixedElement)
{
    driver::NumberedDrivers drivers = korvane::numberedDrivers();
    const auto m00019 = drivers.equations.at(19);
    drivers.equations[19] = [m00019](driver::EquationArguments& args, services::ErrMsg& err) {
        auto& r = tables::hsinc5();
        r.ssz(r.ssltsn(38)) = 0;
        m00019(args, err);
    };
    EXPECT_EQ(run(drivers), 4) << terminalText();
    for (const char* line : {"A fatal error has occurred while running this program.", "subset 38",
                             "(ERROR RETURN FROM ROUTINE: S00701)", "(ERROR RETURN FROM ROUTINE: M00019)",
                             "(The program terminated with an error.)"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

TEST_F(KorvaneUnsafeForms, AnEmptiedUpdateSliceStopsItsUpdate)
{
    driver::NumberedDrivers drivers = korvane::numberedDrivers();
    const auto m00029 = drivers.updates.at(29);
    drivers.updates[29] = [m00029](driver::UpdateArguments& args, services::ErrMsg& err) {
        auto& r = tables::hsinc5();
        r.ssz(r.ssltsn(42)) = 0;
        m00029(args, err);
    };
    EXPECT_EQ(run(drivers), 4) << terminalText();
    for (const char* line : {"A fatal error has occurred while running this program.",
                             "(E-Fixed element of empty subset 42)", "(ERROR RETURN FROM ROUTINE: M00029)",
                             "(The program terminated with an error.)"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

}  // namespace
