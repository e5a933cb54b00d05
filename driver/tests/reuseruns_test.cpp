// The runs that leave the usual road: closure analysis (the submatrices
// skipped, the closure's errors forgiven, nothing else), the "path"
// method's branches of the updates and of the end of the subinterval loop
// (whole path runs end after the Solution file's top, so these are
// reached from prepared states), and the start-up words of a run from an
// earlier run's Equations and SLC files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/eqfile.hpp"
#include "auxfiles/setheaders.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/pqanalpolclosure.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "driver/reuseruns.hpp"
#include "driver/tests/support/passbodyrun.hpp"
#include "harray/typedio.hpp"
#include "harray/tests/support/ha_bytes.hpp"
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

// The sizing of a run from an old Equations file: the file's counts must
// be the model's; then the nonzero arrays are sized from its nonzeros.
TEST_F(ReuseRuns, TheOldEquationsFileMustFitTheModel)
{
    // One condensed variable of three components, three rows, five
    // nonzeros.
    const std::string path = tempPath("old.eq4");
    int unit = harray::testing::openUnit(path, true, false);
    std::string type = "4b";
    harray::zvflwt("wr", unit, type, err);
    std::int32_t four = 4;
    harray::zvflnb("wr", unit, four, err);
    const std::vector<std::string> names{services::padded("x", 15)};
    const std::vector<std::int32_t> components{3};
    std::vector<float> values{1, 2, 3, 4, 5};
    std::vector<std::int32_t> rows{1, 2, 3, 1, 3}, pointers{1, 3, 4, 6};
    auxfiles::EquationsMatrix m;
    m.rows = 3;
    m.columns = 3;
    m.nonzeros = 5;
    m.value = values;
    m.row = rows;
    m.columnPointers = pointers;
    // The set headers the sizes reader needs, then the matrix.
    auto& t = tables::hsinc5();
    tables::allst(t.mmnst > 0 ? "d" : "p", 1, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    t.numst = 1;
    t.stnm(1) = services::padded("REG", 12);
    t.ssz(1) = 3;
    t.stelst(1) = 'u';
    t.sttp(1) = 'n';
    t.stpostsim(1) = 'n';
    auxfiles::wrsts(unit, "4b", true, true, err);
    auxfiles::wrstel(unit, "4b", true, true, true, err);
    auxfiles::wreq4(unit, "4b", {services::padded("TOY", 8), 1, services::padded("toy", 60)},
                    auxfiles::CondensedVariables{1, names, components}, m, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    harray::testing::closeUnit(unit);
    struct Case {
        const char* name;
        std::int32_t condensed, rows, columns;
        bool fits;
    };
    // Every coefficient is allocated first: no statement of such a run
    // allocates any, and a program without the hook must not go on to read
    // into coefficients without storage.
    static int allocations = 0;
    program.storage.allocateEach = nullptr;
    {
        Failure how = Failure::callee;
        earlierRunSizing(run, 3, 3, how, err);
        EXPECT_EQ(err.trimmed(), "E-No allocation of each coefficient for a run from earlier files");
        EXPECT_EQ(how, Failure::internal);
        err.clear();
    }
    program.storage.allocateEach = [](services::ErrMsg&) { ++allocations; };
    for (const Case& c : {Case{"another condensation", 2, 3, 3, false}, Case{"other rows", 1, 4, 3, false},
                          Case{"other columns", 1, 3, 4, false}, Case{"the model's", 1, 3, 3, true}}) {
        SCOPED_TRACE(c.name);
        clearOutput();
        unit = harray::testing::openUnit(path, false, false);
        blocks::pqun1()(1) = unit;
        tables::hsinc1().numcvc = c.condensed;
        Failure how = Failure::callee;
        earlierRunSizing(run, c.rows, c.columns, how, err);
        harray::testing::closeUnit(unit);
        if (!c.fits) {
            EXPECT_EQ(err.trimmed(), "E-Eq file not compatible with Auxiliary files");
            EXPECT_EQ(how, Failure::found);
            EXPECT_TRUE(said("Is count mismatch between some features of the")) << terminalText();
            err.clear();
            continue;
        }
        ASSERT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(allocations, 4);
        // Twice the file's nonzeros, the starting size being smaller.
        EXPECT_EQ(linear::pqmnz().mmnz, 10);
        EXPECT_EQ(linear::pqmnz().mmnz1, 10);
        EXPECT_EQ(blocks::nwnz()(3), 1);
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
