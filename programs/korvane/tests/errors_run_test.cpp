// korvane's statement passes stopping on a base or run tables that cannot be
// computed, in the test process, no input file changed after synthdb wrote
// it: a zero group output under a division that allows no zero divisor, and
// a fixed stage whose singleton set is empty.  (A range check failing at
// the end of the pass is in lockstep_run_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/pqprei.hpp"
#include "driver/mainprogram.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/fsys.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::compareLockstepPasses;
using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

class KorvaneErrors : public korvane::testing::StatementPasses {
protected:
    // "" when the terminal holds lines with the pieces, in this order; else
    // the first one missing.
    std::string missingInOrder(const std::vector<std::string>& pieces) const
    {
        std::size_t from = 0;
        for (const std::string& piece : pieces) {
            while (from < terminal().size() && terminal()[from].find(piece) == std::string::npos) ++from;
            if (from == terminal().size()) return piece;
            ++from;
        }
        return "";
    }
};

// With the group of traded goods empty, the group's output is zero in every
// region and SH_OTP allows no zero divisor: the first region fails, the
// routine reports the division with its index, and the run stops in m00005.
TEST_F(KorvaneErrors, EmptyGroupStopsSharesOfOutputOnTheirZeroDivisor)
{
    writeBase("empty-TRDG12");
    std::vector<ProbedPass> passes;
    EXPECT_EQ(runPasses(LockstepMode::carriedOut, {}, passes), 1) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[1].failed);
    EXPECT_EQ(missingInOrder({"    Arithmetic error report",
                              " %% Error doing formula for coefficient \"SH_OTP\",",
                              "    at line 2642 in the ZQD file.",
                              "    Division by zero when this is not allowed.",
                              "    numerator=0.0000000",
                              "    (There is 1 active index)",
                              "    index \"r\" from set \"GRP\", value \"reg02\" (element 1)",
                              "      SUM(k,TRDG12,VOM(k,r))",
                              "    End of arithmetic error report",
                              "  (ERROR RETURN FROM ROUTINE: PQIER)",
                              "  (E-Division by zero)",
                              "  (ERROR RETURN FROM ROUTINE: S00093)",
                              "  (ERROR RETURN FROM ROUTINE: M00005)",
                              "  (ERROR RETURN FROM ROUTINE: PQPROG)",
                              "(The program terminated with an error.)"}),
              "")
        << terminalText();
}

// The stage s01 (set 50) emptied in the run tables before pass 1's m00005:
// SHR_ACT is the first formula that takes its fixed element (subset 41) and
// refuses it as an internal error (exit code 4) instead of reading another
// subset's slot; the results file the run began goes.
TEST_F(KorvaneErrors, EmptyFixedStageSetIsAnInternalErrorNamingItsSubset)
{
    std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
    entries[4].run = [](driver::PassArguments& args, services::ErrMsg& err) {
        if (blocks::pqprei().inPreliminaryPass == 0) tables::hsinc5().ssz(50) = 0;
        korvane::m00005(args, err);
    };
    driver::ProgramDescriptor program = korvane::testing::statementProgram();
    program.drivers = entries;
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(program, LockstepMode::everyFormulaCarriedOut, passes), 4) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[1].failed);
    EXPECT_EQ(missingInOrder({"  --->  Beginning the reads, formulas (etc).",
                              "A fatal error has occurred while running this program.",
                              "(ERROR RETURN FROM ROUTINE: S00102)", "(E-Fixed element of empty subset 41)",
                              "(ERROR RETURN FROM ROUTINE: M00005)", "(ERROR RETURN FROM ROUTINE: PQPROG)",
                              "(Incomplete new file 'results.har' has been deleted.)",
                              "(The program terminated with an error.)"}),
              "")
        << terminalText();
}

}  // namespace
