// The decisions of the master and servant passes that need no servant
// process: a servant's skips of the subintervals and calculations not its
// own and its stop past them, and the master's jump requests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "blocks/mslave.hpp"
#include "blocks/pqpf1.hpp"
#include "driver/servantpasses.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "services/core/text.hpp"

namespace driver {
namespace {

class ServantPasses : public testing::SimulatingRunFixture {
protected:
    // A servant of calculation `calculation` in subinterval `subinterval`,
    // at the entry of pass `pass` of calculation `kmstsl` in `ksint`.
    std::optional<Stage> servantAt(std::int32_t subinterval, std::int32_t calculation, std::int32_t ksint,
                                   std::int32_t kmstsl, std::int32_t pass)
    {
        auto& ms = blocks::mslave();
        ms.isslave = 1;
        ms.thisslaveksint = subinterval;
        ms.thisslavekmstsl = calculation;
        blocks::pqpf1()(1) = ksint;
        blocks::pqpf1()(6) = kmstsl;
        blocks::pqpf1()(7) = 3;
        run.passNumber = pass;
        run.pass.passCount = pass;
        return servantPassEntry(run, failure, err);
    }
    Failure failure = Failure::callee;
    services::ErrMsg err;
};

TEST_F(ServantPasses, AServantRunsOnlyItsOwnSubintervalAndCalculation)
{
    struct Case {
        const char* what;
        std::int32_t ksint, kmstsl, pass;
        std::optional<Stage> to;
        bool skipped;
    };
    const Case cases[] = {
        {"its preliminary pass, whatever the subinterval", 1, 1, 0, std::nullopt, false},
        {"another subinterval", 1, 1, 1, Stage::subintervalHead, false},
        {"an earlier calculation", 2, 1, 1, Stage::multiStepTail, true},
        {"the calculation before its own", 2, 2, 1, Stage::multiStepTail, true},
        {"its own calculation", 2, 3, 1, std::nullopt, false},
        {"a later pass of its own", 2, 3, 4, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        err.clear();
        EXPECT_EQ(servantAt(2, 3, c.ksint, c.kmstsl, c.pass), c.to);
        EXPECT_FALSE(err.isError()) << err.text();
        // A skip to the multi-step tail is not the end of a calculation.
        EXPECT_EQ(calculationSkipped(run), c.skipped);
        EXPECT_FALSE(calculationSkipped(run));
    }
}

TEST_F(ServantPasses, AServantPastItsOwnCalculationIsAnInternalError)
{
    EXPECT_EQ(servantAt(1, 2, 1, 3, 1), Stage::errorExit);
    EXPECT_EQ(err.trimmed(), "E-Should not get here with servant program");
    EXPECT_EQ(failure, Failure::internal);
    EXPECT_EQ(errorEntry(failure), ErrorEntry::internal);
}

TEST_F(ServantPasses, AProgramThatIsNeitherMasterNorServantGoesOn)
{
    blocks::pqpf1()(1) = 1;
    blocks::pqpf1()(6) = 2;
    run.passNumber = 1;
    EXPECT_EQ(servantPassEntry(run, failure, err), std::nullopt);
    EXPECT_EQ(servantPassPaths(run, failure, err), std::nullopt);
    EXPECT_EQ(servantUpdateChecks(run, failure, err), std::nullopt);
    EXPECT_EQ(servantCalculationEnd(run, failure, err), std::nullopt);
    EXPECT_EQ(servantRangeFailure(run, failure, err), std::nullopt);
    EXPECT_FALSE(err.isError());
}

TEST_F(ServantPasses, OnlyTheJump8260IsHonoured)
{
    multistep::MasterStop stop;
    EXPECT_EQ(masterJump(stop, failure, err), std::nullopt);
    stop.stop = true;
    EXPECT_EQ(masterJump(stop, failure, err), std::nullopt) << "a stop without a jump";
    stop.jumpTo = services::padded("8260", 10);
    EXPECT_EQ(masterJump(stop, failure, err), Stage::endOfStep);
    EXPECT_FALSE(err.isError());

    // The message carries the whole 10-character code, blanks included.
    stop.jumpTo = services::padded("8270", 10);
    EXPECT_EQ(masterJump(stop, failure, err), Stage::errorExit);
    EXPECT_EQ(err.trimmed(), "E-Unexpected MasterJumpsTo:8270");
    EXPECT_EQ(failure, Failure::internal);
    err.clear();
    stop.jumpTo = "8260 later";
    EXPECT_EQ(masterJump(stop, failure, err), Stage::errorExit);
    EXPECT_EQ(err.trimmed(), "E-Unexpected MasterJumpsTo:8260 later");
    EXPECT_EQ(err.trimmed().size(), 37u);
}

}  // namespace
}  // namespace driver
