// korvane's whole simulation in this process (the real main program on the
// simulating pair beside this test binary), with one driver wrapped so that
// a small set is emptied in the run tables after the statement pass: a
// fixed element of an empty subset would read another subset's slots, so
// each use ends in the internal error (exit code 4) naming the subset and
// the routine, before anything reads past its arrays.  The small set of
// subset 38 (mLO of the equations of m00019) emptied before m00019, and the
// stage set of subset 42 (an update slice of m00029) emptied before m00029.
#include <gtest/gtest.h>

#include "programs/korvane/tests/inprocess/inprocess_run.hpp"
#include "tables/runtables.hpp"

namespace {

class KorvaneUnsafeForms : public korvane::testing::InProcessRun {
protected:
    // A Johansen run of the import tax cut.
    int run(const driver::NumberedDrivers& drivers)
    {
        korvane::testing::SimInput in;
        in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
        return InProcessRun::run(drivers, in);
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
