// Per-pass statement selection: the outcome of every pass kind on one small
// model, letter by letter, and the failures of malformed statement tables.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cplog1.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/selection.hpp"
#include "statements/tests/support/selectionmodel.hpp"
#include "tables/runtables.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using services::testing::RunFixture;
using testing::CoefficientSpec;
using testing::StatementSpec;
using testing::VariableSpec;

// Coefficients: 1 A, 2 B, 3 C (read), 4 MAP (a set mapping read), 5 D := f(A),
// 6 E := f(D), 7 and 8 results of RAS formulas, 9 a zero-divide default,
// 10 a post-simulation coefficient, 11 and 12 reads linked by key 7.
std::vector<StatementSpec> model()
{
    return {
        {"rd", {1, -1}},                        // 1  A, link key -1
        {"rd", {2, 5}},                         // 2  B, link key 5
        {"rd", {3, 5}},                         // 3  C, link key 5
        {"rd", {4}},                            // 4  MAP
        {"st", {2}},                            // 5  a set reading B
        {"zd", {9}},                            // 6
        {"fm", {5, 1}},                         // 7  D
        {"fm", {6, 5}},                         // 8  E
        {"fm", {7, 1, 1, 1, 1, 2, 3}, 'n', 'y'},      // 9  RAS, 7 entries: watches 3, 2, 1
        {"fm", {8, 1, 1, 1, 1, 1, 2, 3}, 'n', 'Y'},   // 10 RAS, 8 entries: watches 2, 1, 1
        {"fm", {-100, 6}},                      // 11 assertion on E
        {"fm", {-1, 3}},                        // 12 set formula reading C
        {"wr", {6}, 'n', 'n', 'c'},             // 13 write of E
        {"wr", {7}, 'n', 'n', 'v'},             // 14 write of 7, its values only
        {"ds", {8}},                            // 15 display of 8
        {"rd", {10}, 'y'},                      // 16 post-simulation read
        {"wr", {10}, 'y', 'n', 'c'},            // 17 post-simulation write
        {"fm", {-100, 10}, 'y'},                // 18 post-simulation assertion
        {"st", {10}, 'y'},                      // 19 post-simulation set
        {"rd", {11, 7}},                        // 20 linked reads
        {"rd", {12, 7}},                        // 21
        {"zd", {11}},                           // 22
    };
}

std::vector<CoefficientSpec> coefficients()
{
    std::vector<CoefficientSpec> c(12);
    c[3].mapping = true;      // MAP, kind "np"
    c[9].postsim = 'y';
    return c;
}

class SelectionTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ASSERT_TRUE(testing::buildSelectionModel(model(), coefficients()));
        blocks::pqprei().hasPreliminaryPass = 1;
        sw.writes = sw.displays = sw.assertions = 1;
        sw.modelWrite = sw.modelDisplay = 1;
        sw.simulation = 1;
        sw.modelStatements = 22;
        sw.nucs = 7;
        sw.step = 2;
    }

    std::string doig() const
    {
        std::string s;
        for (std::int32_t ig = 1; ig <= tables::hsinc5().numig; ++ig) s += tables::hsinc5().doig(ig);
        return s;
    }
    std::string cscalc() const
    {
        std::string s;
        for (std::int32_t c = 1; c <= tables::hsinc1().numcs; ++c) s += tables::hsinc1().cscalc(c);
        return s;
    }

    PassSwitches sw;
};

struct PassCase {
    const char* name;
    std::function<void(PassSwitches&)> setUp;
    const char* doig;
    const char* cscalc;
};

TEST_F(SelectionTest, OutcomeOfEveryPassKind)
{
    const PassSwitches base = sw;
    const std::vector<PassCase> cases = {
        {"preliminary", [](PassSwitches& s) { s.step = 0; blocks::pqprei().inPreliminaryPass = 1; },
         // The write of 7 turned on by the forward walk repeats the backward
         // walk, in which the marks of the first walk select the RAS formula
         // of 8 and the linked read of 12 marks its coefficient.
         "yyyynnnnyynynynnnnnyyn", "yyyynnyyynyy"},
        {"first pass", [](PassSwitches& s) { s.step = 1; },
         "yyyynnyyyyynyyynnnnynn", "yyyyyyyyynyn"},
        {"later ordinary pass", [](PassSwitches&) {},
         "ynnnnnyynnynnnnnnnnynn", "ynnnyynnynyn"},
        {"first pass of the accurate run", [](PassSwitches&) { blocks::cplog1().word1 = 1; },
         "yyynnnyyyyynyyynnnnynn", "yyynyyyyynyn"},
        {"every read and formula", [](PassSwitches& s) { s.doAllReadsAndFormulas = 1; },
         "yyynnnyyyyynnnnnnnnyyn", "yyynyyyyynyy"},
        {"post-simulation pass 1",
         [](PassSwitches& s) { s.writes = s.displays = 0; blocks::pqpostsim1().postsimPass1 = 1; },
         "yyynnnyyynynnnnnnnnyyn", "yyynyyynynyy"},
        {"post-simulation pass 2",
         [](PassSwitches& s) { s.writes = 0; blocks::pqpostsim1().postsimStatements = 1; },
         "nnnnnnnnnnnnnnnynynnnn", "nnnnnnnnnynn"},
        {"post-simulation pass 3", [](PassSwitches&) { blocks::pqpostsim1().postsimPass3 = 1; },
         "nnnnnnnnnnnnnnnyyynnnn", "nnnnnnnnnynn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blocks::pqprei().inPreliminaryPass = 0;
        blocks::pqpostsim1() = {};
        blocks::cplog1() = {};
        sw = base;
        c.setUp(sw);
        ErrMsg err;
        pqrftd(sw, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(doig(), c.doig);
        EXPECT_EQ(cscalc(), c.cscalc);
    }
}

// The preliminary pass repeats the walks as long as the forward walk turns
// a statement to "y": a read brought in by its link key marks its
// coefficient only in the next backward walk, and a RAS formula above that
// read sees the mark one walk later still.
TEST_F(SelectionTest, PreliminaryPassRepeatsUntilNothingNewIsSelected)
{
    ASSERT_TRUE(testing::buildSelectionModel(
        {
            {"rd", {1, -1}},                              // 1 A, always read in this pass
            {"rd", {2, 7}},                               // 2 X, linked to 4
            {"fm", {3, 5, 5, 5, 5, 5, 2}, 'n', 'y'},      // 3 Z by RAS, watches X
            {"rd", {4, 7}},                               // 4 K
            {"st", {4}},                                  // 5 a set reading K
            {"wr", {2}},                                  // 6 write of X
            {"wr", {3}},                                  // 7 write of Z
            {"wr", {1}},                                  // 8 write of A
        },
        std::vector<CoefficientSpec>(5)));
    sw.modelStatements = 8;
    sw.step = 0;
    blocks::pqprei().inPreliminaryPass = 1;
    ErrMsg err;
    pqrftd(sw, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(doig(), "yyyynyyy");
    EXPECT_EQ(cscalc(), "yyyyy");
}

TEST_F(SelectionTest, AccurateRunExceptionEndsOnceItsFirstPassIsMade)
{
    blocks::cplog1().word1 = 1;
    blocks::cplog1a().firstAccuratePassMade = 1;
    ErrMsg err;
    pqrftd(sw, err);
    EXPECT_EQ(doig(), "ynnnnnyynnynnnnnnnnynn");
}

TEST_F(SelectionTest, AllStepsSwitchesAndModelFlags)
{
    sw.allStepsDisplays = 1;
    ErrMsg err;
    pqrftd(sw, err);
    EXPECT_EQ(doig().substr(12, 3), "nny");
    sw.allStepsWrites = 1;
    sw.modelDisplay = 0;
    pqrftd(sw, err);
    EXPECT_EQ(doig().substr(12, 3), "yyn");
    // Statements above the model's count are extra statements: no model flag needed.
    sw.modelStatements = 14;
    pqrftd(sw, err);
    EXPECT_EQ(doig().substr(12, 3), "yyy");
    EXPECT_FALSE(err.isError());
}

TEST_F(SelectionTest, PassNeedsMarkTheirCoefficients)
{
    // Submatrices of a variable that uses 8 bring in the RAS formula of 8,
    // the reads it depends on and the RAS formula that watches them;
    // levels are marked on the first pass only.
    ASSERT_TRUE(testing::buildSelectionModel(model(), coefficients(),
                                             {VariableSpec{'y', {8}, 0}, VariableSpec{'n', {5}, 6}}));
    sw.equations = 1;
    ErrMsg err;
    pqrftd(sw, err);
    EXPECT_EQ(cscalc(), "yyynyyyyynyn");
    EXPECT_EQ(doig(), "yyynnnyyyyynnnnnnnnynn");
    sw.step = 1;
    sw.levels = 1;
    pqrftd(sw, err);
    EXPECT_EQ(tables::hsinc1().cscalc(6), 'y');
    // The updated-values pass wants every coefficient of the files but
    // those the Auxiliary Table file flags; the first-pass file only
    // the ordinary ones.
    sw.step = 2;
    sw.levels = 0;
    sw.updatedValues = 1;
    sw.systemCoefficients = 1;
    tables::hsinc1().csow(12) = 1;
    pqrftd(sw, err);
    EXPECT_EQ(cscalc(), "yyyyyyyyyyyn");
    sw.updatedValues = 0;
    sw.firstPassCoefficientFile = 1;
    pqrftd(sw, err);
    EXPECT_EQ(cscalc(), "yyyyyyyyynyn");
    EXPECT_FALSE(err.isError()) << err.text();
}

TEST_F(SelectionTest, NoRoomForTheWorkingStore)
{
    ErrMsg err;
    {
        services::FailAllocations fail(1);
        pqrftd(sw, err);
    }
    EXPECT_TRUE(err.startsWith("E-Insufficient memory")) << err.text();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: PQRFTD)"));
    // Once the store is had, later passes need no more.
    err.clear();
    pqrftd(sw, err);
    ASSERT_FALSE(err.isError());
    {
        services::FailAllocations fail(1);
        pqrftd(sw, err);
    }
    EXPECT_FALSE(err.isError()) << err.text();
}

TEST_F(SelectionTest, NoStatements)
{
    ASSERT_TRUE(testing::buildSelectionModel({}, std::vector<CoefficientSpec>(2)));
    tables::hsinc1().csnud(2) = 'y';
    ErrMsg err;
    pqrftd(sw, err);
    EXPECT_FALSE(err.isError());
    EXPECT_EQ(cscalc(), "ny");
}

TEST_F(SelectionTest, HeaderEchoIsRestoredAndDebugPrintListsTheLetters)
{
    ErrMsg err;
    services::zvseha("on", err);
    services::pqdebg()(176) = 1;
    ASSERT_TRUE(testing::buildSelectionModel({{"rd", {1}}, {"fm", {1}}}, std::vector<CoefficientSpec>(1)));
    tables::hsinc1().csnud(1) = 'y';
    pqrftd(sw, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(terminal(), (Lines{" DOIG values at end of PQRFTD:", " y", " y"}));
    std::string echo = services::blanks(5);
    services::zveha(echo, err);
    EXPECT_EQ(echo, "on   ");
}

struct ErrorCase {
    const char* name;
    std::vector<StatementSpec> statements;
    std::function<void(PassSwitches&)> setUp;
    const char* message;
};

TEST_F(SelectionTest, MalformedTablesFail)
{
    const std::vector<ErrorCase> cases = {
        {"prelim with doalli", {}, [](PassSwitches& s) { s.doAllReadsAndFormulas = 1; blocks::pqprei().inPreliminaryPass = 1; },
         "E-PRELIM/DOALLI problem"},
        {"zd with two entries", {{"zd", {1, 2}}}, [](PassSwitches&) {}, "E-NCSIV/zd problem"},
        {"write value type", {{"wr", {1}, 'n', 'n', 'x'}}, [](PassSwitches& s) { s.step = 1; },
         "E-Expect WRVLTP to be c or v"},
        {"write of two entries", {{"wr", {1, 2}}}, [](PassSwitches&) {}, "E--TYPE: 1  POSITION: 110"},
        {"formula number", {{"fm", {-5}}}, [](PassSwitches&) {}, "E-Unexpected CSNO here"},
        {"RAS of 6", {{"fm", {1, 2, 2, 2, 2, 2}, 'n', 'y'}}, [](PassSwitches&) {},
         "E-Unexpected NCSIV for RAS formula"},
        {"RAS of 9", {{"fm", {1, 2, 2, 2, 2, 2, 2, 2, 2}, 'n', 'Y'}}, [](PassSwitches&) {},
         "E-Unexpected NCSIV for RAS formula"},
        {"non-positive entry", {{"fm", {1, 0}}}, [](PassSwitches& s) { s.doAllReadsAndFormulas = 1; },
         "E-Expect CSRIG positive except on PostSimPass3 or 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blocks::pqprei().inPreliminaryPass = 0;
        ASSERT_TRUE(testing::buildSelectionModel(c.statements, std::vector<CoefficientSpec>(2)));
        PassSwitches s = sw;
        c.setUp(s);
        ErrMsg err;
        pqrftd(s, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: PQRFTD)"));
    }
    EXPECT_TRUE(terminalHas("  [NCSIV=9]"));
}

TEST_F(SelectionTest, NonPositiveEntryPassedOverInPostSimulationPasses)
{
    ASSERT_TRUE(testing::buildSelectionModel({{"fm", {1, 0, 2}, 'y'}}, std::vector<CoefficientSpec>(2)));
    blocks::pqpostsim1().postsimPass3 = 1;
    ErrMsg err;
    pqrftd(sw, err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(doig(), "y");
    EXPECT_EQ(cscalc(), "yy");
}

}  // namespace
}  // namespace statements
