// A run from an earlier run's Equations and BCV files: it allocates every
// coefficient itself (none of its statements does, post-simulation ones
// included) and refuses extra statements of the Command file.
#include <gtest/gtest.h>

#include <string>

#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/reuseruns.hpp"
#include "driver/tests/support/passbodyrun.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

class EarlierRunFiles : public testing::PassBodyFixture {
protected:
    static inline std::string allocated;
};

// Before its Equations file is read the sizing allocates every coefficient
// one by one, not only those the simulation itself reads.
TEST_F(EarlierRunFiles, TheSizingAllocatesEveryCoefficient)
{
    allocated.clear();
    program.storage.allocateAll = [](services::ErrMsg&) { allocated += "ssalac "; };
    program.storage.allocateEach = [](services::ErrMsg&) { allocated += "ssal1c-each "; };
    // No Equations file is open: the sizing stops at its read, after the
    // allocation.
    blocks::pqun1()(1) = 0;
    Failure how = Failure::found;
    earlierRunSizing(run, 3, 3, how, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(allocated, "ssal1c-each ");
}

// Extra statements and an earlier run's files do not mix; either alone is
// fine.
TEST_F(EarlierRunFiles, ExtraStatementsStopARunFromEarlierFiles)
{
    struct Case {
        std::int32_t statements, reuse;
        bool stops;
    };
    run.head.modelNumig = 4;
    for (const Case& c : {Case{4, 0, false}, Case{5, 0, false}, Case{4, 1, false}, Case{5, 1, true}}) {
        SCOPED_TRACE(c.statements * 10 + c.reuse);
        clearOutput();
        tables::hsinc5().numig = c.statements;
        blocks::pqpf1()(17) = c.reuse;
        Failure how = Failure::callee;
        err.clear();
        extraStatementsWithEarlierRun(run, how, err);
        if (!c.stops) {
            EXPECT_FALSE(err.isError()) << err.trimmed();
            EXPECT_FALSE(said("Using existing BCV file is not compatible with"));
            continue;
        }
        EXPECT_EQ(err.trimmed(), "E-BCV and extra statements not compatible");
        EXPECT_EQ(how, Failure::found);
        EXPECT_TRUE(said("Using existing BCV file is not compatible with")) << terminalText();
        EXPECT_TRUE(said("extra QUENDIL-like statements on Command file.")) << terminalText();
    }
}

}  // namespace
}  // namespace driver
