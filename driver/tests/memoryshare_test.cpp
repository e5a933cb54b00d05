// Memory sharing around the solve: the coefficients go to the Update Work
// file and their arrays away, and come back exactly once on every way out
// of the solve that goes on, the singular matrix that automatic accuracy
// redoes included (the redo reads and writes the coefficients again: as
// the solve's steps were first laid out, that exit left them released).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqsin1.hpp"
#include "driver/memoryshare.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "linear/pqmnz.hpp"
#include "results/install.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {
namespace {

// A program's coefficient storage as the hooks see it: one array that
// releasing frees, so that a write after the release is caught by the
// sanitizers as much as by the counts.
struct FakeCoefficients {
    std::unique_ptr<float[]> values;
    int allocations = 0;
    int releases = 0;
};
FakeCoefficients& fake()
{
    static FakeCoefficients f;
    return f;
}

class MemoryShare : public testing::SimulatingRunFixture {
protected:
    void SetUp() override
    {
        SimulatingRunFixture::SetUp();
        results::install();
        fake() = {};
        fake().values = std::make_unique<float[]>(4);
        program.storage.allocateAll = [](services::ErrMsg&) {
            fake().values = std::make_unique<float[]>(4);
            ++fake().allocations;
        };
        program.storage.releaseAll = [](services::ErrMsg&) {
            fake().values.reset();
            ++fake().releases;
        };
        run.files.uwkName = services::padded(tempPath("run.uwk"), 512);
        // The coefficient memories the moves pass the values through.
        services::ErrMsg e;
        tables::allrcm("p", 1, e);
        tables::allicm("p", 1, e);
        ASSERT_FALSE(e.isError()) << e.trimmed();
        blocks::pqmemwf().csshm = 1;
        blocks::pqrcw1().automaticAccuracy = 1;
        blocks::pqpf1()(3) = 2;
    }
    // What a statement of the redo does first: write a coefficient.
    void redoWritesACoefficient()
    {
        ASSERT_NE(fake().values, nullptr) << "the redo would write into a released array";
        fake().values[0] = 1.0f;
    }
    services::ErrMsg err;
};

TEST_F(MemoryShare, TheSingularRedoBringsTheCoefficientsBack)
{
    shareBeforeSolve(run, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(fake().releases, 1);
    EXPECT_EQ(run.solveSharing.coefficients, SharedCoefficients::onFile);
    // The solve fails on a singular matrix at step 2.
    blocks::pqsin1().singular = 1;
    err.set("E-Singular matrix");
    ASSERT_TRUE(singularRedo(run, err));
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_FALSE(run.rangeTestsPassed);
    EXPECT_NE(terminalText().find("(Will redo this subinterval to try to avoid this singularity.)"), std::string::npos);
    EXPECT_EQ(fake().allocations, 1);
    EXPECT_EQ(run.solveSharing.coefficients, SharedCoefficients::inPlace);
    redoWritesACoefficient();
    // The end of the solve, should it come, does not read them again.
    restoreAfterSolve(run, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(fake().allocations, 1);
}

// Only a singular matrix under automatic accuracy after step 1 is redone;
// any other failure is left to the error exit, untouched.
TEST_F(MemoryShare, OtherFailuresAreNotRedone)
{
    struct Case {
        const char* name;
        std::int32_t singular, automatic, step;
    };
    for (const Case& c : {Case{"not singular", 0, 1, 2}, Case{"no automatic accuracy", 1, 0, 2},
                          Case{"step 1", 1, 1, 1}}) {
        SCOPED_TRACE(c.name);
        blocks::pqsin1().singular = c.singular;
        blocks::pqrcw1().automaticAccuracy = c.automatic;
        blocks::pqpf1()(3) = c.step;
        err.set("E-Some failure");
        EXPECT_FALSE(singularRedo(run, err));
        EXPECT_EQ(err.trimmed(), "E-Some failure");
        EXPECT_TRUE(run.rangeTestsPassed);
    }
}

// A run that only writes its Equations file drops the coefficients under
// nonzero sharing without a copy: nothing is read back; the nonzero arrays
// go back to their size before the solve once.
TEST_F(MemoryShare, DroppedCoefficientsAreNotReadBackAndNonzerosShrinkOnce)
{
    blocks::pqmemwf().csshm = 0;
    blocks::pqmemwf().nzshm = 1;
    run.files.saveEquations = 1;
    linear::allmnz2("p", 20, 20, 20, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    shareBeforeSolve(run, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(run.solveSharing.coefficients, SharedCoefficients::dropped);
    // The factorisation asked for more room.
    linear::allmnz("d", 60, 70, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    restoreAfterSolve(run, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(fake().allocations, 0);
    EXPECT_EQ(linear::pqmnz().mmnz, 20);
    EXPECT_EQ(linear::pqmnz().mmnz1, 20);
    EXPECT_EQ(blocks::pqnzbg()(1), 60);
    EXPECT_EQ(blocks::pqnzbg()(2), 70);
    linear::allmnz("d", 60, 70, err);
    restoreSharedNonzeros(run, err);
    EXPECT_EQ(linear::pqmnz().mmnz, 60);
}

}  // namespace
}  // namespace driver
