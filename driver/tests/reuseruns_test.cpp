// The runs that leave the usual road: closure analysis (the submatrices
// skipped, the closure's errors forgiven, nothing else), the "path"
// method's branches of the updates and of the end of the subinterval loop
// (whole path runs end after the Solution file's top, so these are
// reached from prepared states), and the start-up words of a run from an
// earlier run's Equations and SLC files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqanalpolclosure.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "driver/reuseruns.hpp"
#include "driver/tests/support/passbodyrun.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

class ReuseRuns : public testing::PassBodyFixture {
protected:
    std::vector<std::string> logFrom(Stage from)
    {
        return PassBodyFixture::logFrom(from, [](const Transition& t) {
            return std::to_string(t.ksint) + " " + std::to_string(t.passCounter) + " " + std::to_string(t.entryCount);
        });
    }
};

TEST_F(ReuseRuns, ClosureAnalysisSkipsTheSubmatricesAndForgivesOnlyItsOwnClosureErrors)
{
    EXPECT_TRUE(closureAnalysisMode().empty());
    EXPECT_FALSE(skipSubmatricesForClosureAnalysis(err));
    err.set("E-Environment not ok for using");
    forgiveClosureError(err);
    EXPECT_EQ(err.trimmed(), "E-Environment not ok for using");

    blocks::pqanalpolclosure().analysePolicyClosure = 1;
    EXPECT_EQ(closureAnalysisMode(), "policy-closure-analyse");
    EXPECT_TRUE(skipSubmatricesForClosureAnalysis(err = {}));
    EXPECT_TRUE(said(R"([This is "simulation = policy-closure-analyse ;" run so skipping submatrices.])"))
        << terminalText();
    // Only "analyse-closure" forgives the closure.
    err.set("E-Environment not ok for using");
    forgiveClosureError(err);
    EXPECT_TRUE(err.isError());

    blocks::pqanalpolclosure().analysePolicyClosure = 0;
    blocks::pqclospluszeros().analyseClosure = 1;
    EXPECT_EQ(closureAnalysisMode(), "analyse-closure");
    forgiveClosureError(err);
    EXPECT_FALSE(err.isError());
    EXPECT_TRUE(said(R"(%% Since you have "simulation = closure-only ;" in your Command file,)")) << terminalText();
    EXPECT_TRUE(said("out SLC and Solution files you can load into DRAVELIN."));
}

// Under automatic accuracy a "path" pass goes from its updates to the
// acceptance of the subinterval without calling an update driver, until
// the acceptance lets the last subinterval through.
TEST_F(ReuseRuns, APathPassUnderAutomaticAccuracyGoesToTheAcceptanceFirst)
{
    tables::hsinc1().method = services::padded("path", 6);
    blocks::pqrcw1().automaticAccuracy = 1;
    run.switches.finalUpdates = 1;
    run.fractions = {0.0, 0.5, 0.5};
    std::vector<std::string> log = logFrom(Stage::updates);
    ASSERT_GE(log.size(), 2u) << err.trimmed();
    EXPECT_EQ(log[0], "updates 1 1 1");
    EXPECT_EQ(log[1], "subinterval tail 1 1 1");
    for (const std::string& call : calls) EXPECT_NE(call, "M00028 code=2");

    calls.clear();
    run.accuracyVerdict.accepted = 1;
    run.fractions = {0.5, 0.5, 1.0};
    log = logFrom(Stage::updates);
    ASSERT_GE(log.size(), 2u) << err.trimmed();
    EXPECT_TRUE(log[1].starts_with("end of step")) << log[1];
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"M00028 code=2", "M00029", "M00030"}));
}

// Without automatic accuracy the "path" method updates as any other.
TEST_F(ReuseRuns, APathPassWithoutAutomaticAccuracyUpdates)
{
    tables::hsinc1().method = services::padded("path", 6);
    run.switches.finalUpdates = 1;
    const std::vector<std::string> log = logFrom(Stage::updates);
    ASSERT_GE(log.size(), 2u) << err.trimmed();
    EXPECT_EQ(log[1], "end of step 1 1 1");
    EXPECT_EQ(calls.size(), 3u);
}

// After the subinterval loop a "path" run writes its cumulative solution
// as an automatic-accuracy run does; the plain Euler run has written it
// at its last take-results pass.
TEST_F(ReuseRuns, APathRunWritesItsSolutionAfterTheLoop)
{
    for (const char* method : {"path", "euler"}) {
        SCOPED_TRACE(method);
        clearOutput();
        tables::hsinc1().method = services::padded(method, 6);
        linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", 10, 10, 10, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        (void)logFrom(Stage::subintervalTail);
        EXPECT_EQ(said("[Deallocated MMNZ memory before PQCMST call (PQHSEND1).]"), std::string(method) == "path")
            << terminalText();
        err.clear();
    }
}

// A run from old files has no levels results; it says so only when they
// were asked for.
TEST_F(ReuseRuns, ARunFromOldFilesHasNoLevels)
{
    struct Case {
        std::int32_t reuse, asked;
        bool said, levels;
    };
    for (const Case& c : {Case{0, 1, false, true}, Case{1, 0, false, false}, Case{1, 1, true, false}}) {
        SCOPED_TRACE(c.reuse * 10 + c.asked);
        clearOutput();
        blocks::pqpf1()(17) = c.reuse;
        run.dolevl = 1;
        run.general.levelsResults = c.asked;
        earlierRunLevels(run, err);
        EXPECT_FALSE(err.isError());
        EXPECT_EQ(run.dolevl != 0, c.levels);
        EXPECT_EQ(said("Levels results will not be available since are"), c.said) << terminalText();
    }
    run.files.usingExistingSlc = 1;
    markEarlierRunFiles(run);
    EXPECT_EQ(blocks::pqpf1()(17), 1);
}

}  // namespace
}  // namespace driver
