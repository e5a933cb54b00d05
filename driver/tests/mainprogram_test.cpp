// Steps of the shared main program that can be checked without a model:
// the required figures of agreement and the complementarity subtotal
// letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/mslave.hpp"
#include "blocks/pqmemwf.hpp"
#include "driver/mainprogram.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace driver {
namespace {

using services::ErrMsg;

class MainProgramSteps : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// The figures the options chose are kept within 0 .. machf (6).
TEST_F(MainProgramSteps, RequiredFiguresAreClampedToTheMachinePrecision)
{
    struct Case {
        std::int32_t chosen, kept;
    };
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{6, 6}, Case{7, 6}, Case{1000, 6}}) {
        tables::hsinc1().reqf = c.chosen;
        ErrMsg err;
        settleRequiredFigures(err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(tables::hsinc1().machf, 6);
        EXPECT_EQ(tables::hsinc1().reqf, c.kept) << "chosen " << c.chosen;
    }
}

TEST(ComplementaritySubtotal, FollowsTheLetterOnlyOnAnApproximateRunWithSubtotals)
{
    struct Case {
        bool approx, onApprox;
        char letter;
        std::int32_t subtotals;
        char cpch2;
        std::int32_t added;
        bool announce;
    };
    const Case cases[] = {
        {false, true, 'f', 2, ' ', 0, false},   // no approximate run (every data program)
        {true, false, 'f', 2, ' ', 0, false},   // subtotals not done on the approximate run
        {true, true, 'n', 2, ' ', 0, false},
        {true, true, 'l', 0, 'l', 1, false},
        {true, true, 'f', 0, 'f', 1, false},
        {true, true, ' ', 2, 'f', 1, true},     // the default, said once
        {true, true, ' ', 0, ' ', 0, false},
    };
    for (const Case& c : cases) {
        const SubtotalChoice got = complementaritySubtotal(c.approx, c.onApprox, c.letter, c.subtotals);
        EXPECT_EQ(got.cpch2, c.cpch2) << c.approx << c.onApprox << "'" << c.letter << "'" << c.subtotals;
        EXPECT_EQ(got.added, c.added);
        EXPECT_EQ(got.announce, c.announce);
    }
}

// The storage procedures of a model, recording the order of their calls.
std::vector<std::string> storageCalls;
void releaseAll(ErrMsg&) { storageCalls.push_back("release"); }
void allocateAll(ErrMsg&) { storageCalls.push_back("allocate"); }

// After the preliminary pass: a run that shares coefficient memory
// releases every coefficient array before the layout is worked out and
// allocates them again at the end; a servant allocates them (its drivers
// did not); any other run keeps what its drivers allocated.
TEST_F(MainProgramSteps, SizingReleasesAndReallocatesSharedCoefficientMemory)
{
    struct Case {
        const char* name;
        std::int32_t csshm, isslave;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"no sharing", 0, 0, {}},
        {"sharing", 1, 0, {"release", "allocate"}},
        {"servant", 0, 1, {"allocate"}},
        {"sharing servant", 1, 1, {"release", "allocate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        tables::testing::SmallModel model;
        const std::int32_t stage = model.set("STG", {"s01", "s02"});
        model.coefficient("ONE", {stage});
        blocks::pqmemwf().csshm = c.csshm;
        blocks::mslave().isslave = c.isslave;
        ProgramDescriptor program;
        program.storage.releaseAll = &releaseAll;
        program.storage.allocateAll = &allocateAll;
        MainRun run;
        run.program = &program;
        run.head.numcs = 1;
        storageCalls.clear();
        Failure failure = Failure::callee;
        ErrMsg err;
        afterPreliminaryPass(run, failure, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(storageCalls, c.calls);
    }
}

}  // namespace
}  // namespace driver
