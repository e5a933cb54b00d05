// The shock driver on the kit: shocks from statements or chosen and typed at
// the terminal, zero shocks removed, the Newton variable's zero shock put in
// its place (and the Newton variable's refusals), the multi-step type check,
// and the shock work file written only when a simulation is to be done.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "closure/closuresource.hpp"
#include "closure/shockdriver.hpp"
#include "closure/shockfile.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using testing::Kit;
using V = std::vector<std::int32_t>;
using F = std::vector<float>;

// driver() joins the kit's model to the fixture's closure and result vectors, run() loads
// statements and passes a driver to pqshk, and the tests then look at shock, counts and list. The
// work file stays attached for the whole test, so several runs can write to the same unit.
class ShockDriverTest : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        command::install();
        harray::install();
        enterTempDir();
        swk = attachFile(tempPath("run.swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                         services::FileForm::Unformatted);
        ASSERT_NE(swk, 0);
        ErrMsg err;
        // Only a unit number is obtained here. The driver uses it when shock values come from a
        // text file, and must leave it unconnected afterwards.
        services::zvunit("new", shockUnit, err);
        ASSERT_OK(err);
    }
    void TearDown() override
    {
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
    // The driver returned points at the fixture's result, so it is good only while the fixture
    // lives. room and the length of exList are read here, so a test that changes them does so
    // before this call. Each call also refills shock, counts and list, which discards the values
    // of an earlier run.
    ShockDriver driver()
    {
        ShockDriver d;
        ShockModel& m = d.model;
        m.system = {kit.count(), kit.names,      kit.levels, kit.components, kit.argCounts,
                    kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
        m.kinds = kit.variableKinds;
        m.variables = kit.count();
        m.vcNames = kit.names;
        m.vcLevel = kit.vcLevel;
        m.vcLevelText = kit.vcLevelText;
        m.coefficients = static_cast<std::int32_t>(kit.csNames.size());
        m.userCoefficients = Kit::kUserCoefficients;
        m.csNames = kit.csNames;
        m.csCalculated = kit.csCalculated;
        m.csPostsim = kit.csPostsim;
        m.csArgCounts = kit.csArgCounts;
        m.csArgStart = kit.csArgStart;
        m.csArgSets = kit.csArgSets;
        d.swkUnit = swk;
        d.shockFileUnit = shockUnit;
        d.closure = {exo, exList, static_cast<std::int32_t>(exList.size())};
        // The length 1 must match endList, which holds the one endogenous component, q's second.
        d.endogenous = {endo, 1, endList};
        shock.assign(room, -1.0f);
        counts.assign(6, -1);
        list.assign(20, 0);
        result = {};
        result.counts = counts;
        result.list = list;
        result.shock = shock;
        d.result = &result;
        d.mmcomp = 30;
        return d;
    }
    // The statements given, the shocks taken.
    ErrMsg run(const Lines& statements, ShockDriver* with = nullptr)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        services::zvsrec(0);
        clearOutput();
        // A caller's driver is copied, so fields that pqshk may change in it do not carry over to
        // a second run with the same driver.
        ShockDriver d = with != nullptr ? *with : driver();
        if (with != nullptr) {
            // A driver used before would still find the totals of its last run in result. Only
            // result is renewed here; the vectors keep their old contents until pqshk overwrites
            // them.
            result = {};
            result.counts = counts;
            result.list = list;
            result.shock = shock;
            d.result = &result;
        }
        pqshk(d, err);
        return err;
    }
    F shocks() const { return F(shock.begin(), shock.begin() + result.total); }
    // Only partly shocked variables have entries in this list. A variable with all its components
    // shocked is described by its count alone.
    V shockList() const { return V(list.begin(), list.begin() + result.listLength); }
    std::uintmax_t swkSize() { return std::filesystem::file_size(tempPath("run.swk")); }

    Kit kit;
    // Only q is split: components 1 and 3 are exogenous and component 2 is endogenous. It is
    // therefore the one variable with entries in exList and endList.
    V exo{6, 2, 1, 4, 4, 3};
    V exList{1, 3};
    V endo{0, 1, 0, 0, 0, 0};
    V endList{2};
    std::size_t room = 40;
    int swk = 0, shockUnit = 0;
    F shock;
    V counts, list;
    ShockResult result;
};

TEST_F(ShockDriverTest, ZeroShocksLeaveTheList)
{
    struct Case {
        Lines statements;
        bool keepZeros;   // debug option 97
        F shocks;
        V counts;
        V list;
        const char* line;   // the count line, or "" when none is printed
    };
    // Results follow the order of the variables, not of the statements. In the first case q comes
    // before k: q's 7 and 8 at components 1 and 3, then k's 1, 3 and 4 at components 1, 3 and 4.
    // In the last two cases all four components of k stay shocked, so the list is empty.
    const Case cases[] = {
        // A zero in the middle of a variable: its count drops, its entry goes.
        {{"shock k = 1 0 3 4 ;", "shock q = 7 8 ;"}, false, {7, 8, 1, 3, 4}, {0, 2, 0, 3, 0, 0}, {1, 3, 1, 3, 4},
         "(Total number of nonzero shocks is 5.)"},
        // One nonzero among zeros.
        {{"shock k = 0 2 0 0 ;"}, false, {2}, {0, 0, 0, 1, 0, 0}, {2}, "(Total number of nonzero shocks is 1.)"},
        // All zero: kept as they are, no count printed.
        {{"shock k = 0 0 0 0 ;"}, false, {0, 0, 0, 0}, {0, 0, 0, 4, 0, 0}, {}, ""},
        // Debug option 97 keeps every zero.
        {{"shock k = 1 0 3 4 ;"}, true, {1, 0, 3, 4}, {0, 0, 0, 4, 0, 0}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements[0]);
        // Set in both directions on each round, so that no case inherits the option from the one
        // before.
        services::pqdebg()(97) = c.keepZeros ? 1 : 0;
        ASSERT_OK(run(c.statements)) << terminalText();
        EXPECT_EQ(shocks(), c.shocks);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(shockList(), c.list);
        // The cases with an empty line must print no count at all, which the check of the exact
        // line below could not show.
        EXPECT_EQ(terminalHas("(Total number of nonzero shocks is"), *c.line != '\0');
        if (*c.line != '\0') {
            EXPECT_TRUE(terminalHas(c.line));
        }
    }
}

TEST_F(ShockDriverTest, WorkFileWrittenOnlyForASimulation)
{
    ShockDriver d = driver();
    d.simulate = false;
    ASSERT_OK(run({"shock k = 1 0 3 4 ;"}, &d));
    // The shocks are still taken and reported without a simulation; only the writing of the work
    // file is left out.
    EXPECT_TRUE(terminalHas(" SHOCKS"));
    {
        ErrMsg err;
        services::zvrew(swk, err);   // hands any buffered write to the file
        ASSERT_OK(err);
        EXPECT_EQ(swkSize(), 0u);
    }

    d.simulate = true;
    // The same driver with the same statement, so the simulate flag is the only difference between
    // an empty work file and a full one.
    ASSERT_OK(run({"shock k = 1 0 3 4 ;"}, &d));
    F back(10);
    ErrMsg err;
    // Three values, not four: the zero for k's component 2 was removed before the file was
    // written.
    readShockValues(swk, kCopiedShocksHeader, back, 3, services::RoutineTrace{"TEST"}, err);
    ASSERT_OK(err);
    EXPECT_EQ(F(back.begin(), back.begin() + 3), (F{1, 3, 4}));
    V c(6), l(20);
    std::int32_t length = 0;
    // The shocked list shows the removal as well, with k's count down from 4 to 3 and its
    // remaining components named. The other two lists must come back just as driver() supplied
    // them.
    for (const auto& [header, expectCounts, expectList] :
         {std::tuple{kShockedListHeader, V{0, 0, 0, 3, 0, 0}, V{1, 3, 4}},
          std::tuple{kExogenousListHeader, exo, exList}, std::tuple{kEndogenousListHeader, endo, endList}}) {
        readShockList(swk, header, 6, kit.components, c, length, l, services::RoutineTrace{"TEST"}, err);
        ASSERT_OK(err);
        EXPECT_EQ(c, expectCounts) << header;
        EXPECT_EQ(V(l.begin(), l.begin() + length), expectList) << header;
    }
}

TEST_F(ShockDriverTest, TheNewtonVariableTakesAZeroShockInItsPlace)
{
    // Renaming is enough to make this the Newton variable, as the driver finds it by name. Its exo
    // count is already 1, which the exogenous check needs.
    kit.names[2] = services::padded("$del_Newton", 15);   // s: one component, exogenous
    ShockDriver d = driver();
    d.newton = true;
    ASSERT_OK(run({"shock p 1 = 3 ;", "shock k = 1 2 3 4 ;"}, &d)) << terminalText();
    // Variable order puts p's 3 first, then the Newton variable's zero, then k. This zero stays
    // although zeros from statements are removed. The list holds only p's component 1, because the
    // other two variables are wholly shocked.
    EXPECT_EQ(shocks(), (F{3, 0, 1, 2, 3, 4}));
    EXPECT_EQ(counts, (V{1, 0, 1, 4, 0, 0}));
    EXPECT_EQ(shockList(), (V{1}));

    // The last condensed variable: its zero shock goes after all others.
    {
        // The swap puts the altered kit into the fixture, where driver() reads it, and keeps the
        // original in last. Components, argument count and exo[5] change together so that the
        // variable is a single, wholly exogenous component.
        Kit last;
        last.names[5] = services::padded("$del_Newton", 15);
        last.components[5] = 1;
        last.argCounts[5] = 0;
        std::swap(kit, last);
        exo[5] = 1;
        ShockDriver e = driver();
        e.newton = true;
        ASSERT_OK(run({"shock k = 1 2 3 4 ;", "shock p 2 = 5 ;"}, &e)) << terminalText();
        // The statements name k first, yet p's 5 leads and the Newton variable's zero ends the
        // row, in the order of the variables.
        EXPECT_EQ(shocks(), (F{5, 1, 2, 3, 4, 0}));
        EXPECT_EQ(counts, (V{1, 0, 0, 4, 0, 1}));
        // The refusals below need the first kit again, with the Newton variable in third place.
        std::swap(kit, last);
        exo[5] = 3;
    }

    // Its refusals are the user's: named, without the internal-error box.
    struct Case {
        Lines statements;
        bool exogenous;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {{"shock k = 1 2 3 4 ;"}, false, "E-Newton variable not exogenous",
         R"(The Newton variable "$del_Newton" is not exogenous.)"},
        {{"shock $del_Newton = 1 ;"}, true, "E-Newton variable should not be shocked",
         R"(The Newton variable "$del_Newton" has been shocked.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Set before driver() is called, so that the first case meets a Newton variable with no
        // exogenous component and the second meets one that may be shocked but must not be.
        exo[2] = c.exogenous ? 1 : 0;
        ShockDriver e = driver();
        e.newton = true;
        const ErrMsg err = run(c.statements, &e);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        EXPECT_FALSE(terminalHas("A fatal error has occurred"));
    }

    // A model without the Newton variable.
    kit.names[2] = services::padded("s", 15);
    exo[2] = 1;
    ShockDriver none = driver();
    none.newton = true;
    EXPECT_EQ(run({"shock k = 1 2 3 4 ;"}, &none).trimmed(), "E-Newton variable not found");
    EXPECT_TRUE(terminalHas("Did you use option NWT when you ran QUENDIL?"));
}

TEST_F(ShockDriverTest, TheDataFileStillOpenIsClosedAndMarked)
{
    ErrMsg err;
    tables::allfl(2, err);
    ASSERT_OK(err);
    struct Case {
        int version;
        char letter;
    };
    // The letter left in the file table depends on the version: 'd' for version 4 and 'k' for
    // version 2.
    for (const Case& c : {Case{4, 'd'}, Case{2, 'k'}}) {
        SCOPED_TRACE(c.version);
        const int unit = attachFile(tempPath("data" + std::to_string(c.version) + ".txt"), services::FileStatus::New,
                                    services::FileAction::Write);
        ASSERT_NE(unit, 0);
        std::int32_t number = 2;
        char kind = 't';
        ShockDriver d = driver();
        // The driver gets the addresses of number and kind and clears both when it closes the
        // file. They are locals of this loop, so they must outlive the run.
        d.dataFile = {&number, &kind, unit, c.version};
        ASSERT_OK(run({"shock k = 1 2 3 4 ;"}, &d));
        EXPECT_EQ(number, 0);
        EXPECT_EQ(kind, ' ');
        EXPECT_EQ(tables::hsinc5().afs(2, c.version), c.letter);
        // It starts at -1, so a call that left it alone could not pass for the 0 that means no
        // file is connected.
        int connected = -1;
        services::zvflatun(unit, 0, " ", connected, err);
        EXPECT_EQ(connected, 0);
    }
}

TEST_F(ShockDriverTest, UntypedVariablesInAMultiStepSimulation)
{
    // The type of k is now neither 'p' nor 'c'. One pass accepts that, while four passes are
    // refused, since dividing a shock among steps depends on its type.
    kit.variableKinds[3] = 'x';
    ShockDriver one = driver();
    ASSERT_OK(run({"shock k = 1 2 3 4 ;"}, &one));
    ShockDriver many = driver();
    many.passes = 4;
    EXPECT_EQ(run({"shock k = 1 2 3 4 ;"}, &many).trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(terminalHas(" Variable 'k' is of unspecified type, and so"));
}

TEST_F(ShockDriverTest, EveryAllocationFailureIsTheMemoryError)
{
    services::testing::AllocationSweep how;
    how.messages = {"E-Insufficient memory", "E-Read error"};
    // Declared outside the two steps because the first prepares it and the second uses it.
    ShockDriver d;
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            ErrMsg err = load({"shock k = 1 0 3 4 ;", "shock q = 7 8 ;"});
            ASSERT_OK(err);
            services::zvscmf(1);
            services::zvsrec(0);
            // Building the driver here refills the result vectors as well, so each attempt starts
            // from the same state and the second step contains pqshk alone.
            d = driver();
        },
        [&] {
            ErrMsg err;
            pqshk(d, err);
            return err;
        },
        how);
    // A lower bound on the count, so the test cannot pass on a sweep that met hardly any
    // allocations.
    EXPECT_GT(made, 3);
}

// Without a Command file the components are chosen through the menu and the
// values typed.  The menu's answers choose, variable by variable, all of k
// and the first of q (q's candidates are its components 1 and 3).
const Lines kMenu{"s", "n", "s", "1", "1", "n", "a", "n", "n"};

// ask() types the menu answers first and then those of the test, so a test lists only what follows
// the choice of components. In each case five are chosen: one of q and four of k.
class ShocksAtTheTerminal : public ShockDriverTest {
protected:
    ErrMsg ask(const Lines& answers)
    {
        services::zvscmf(0);
        services::zvsrec(0);
        Lines all = kMenu;
        all.insert(all.end(), answers.begin(), answers.end());
        // All answers are queued before pqshk starts, so their order must match the order of its
        // questions exactly.
        typeLines(all);
        clearOutput();
        ShockDriver d = driver();
        ErrMsg err;
        pqshk(d, err);
        return err;
    }
};

TEST_F(ShocksAtTheTerminal, ValuesTypedOrReadFromTextFiles)
{
    ASSERT_OK(ask({"y"})) << terminalText();
    // The single "y" accepts 1.0 for all five components, so the question about uniform shocks
    // never comes up.
    EXPECT_EQ(shocks(), F(5, 1.0f));
    EXPECT_TRUE(terminalHas(" Total number of components shocked is 5."));
    EXPECT_FALSE(terminalHas("Do you want uniform shocks"));

    // The answers in turn: not all equal to 1, 2.5 for q, k not uniform, values typed, and k's
    // four values. q has one chosen component, so it is not asked about uniform shocks.
    ASSERT_OK(ask({"n", "2.5", "n", "t", "1 2 0 4"}));
    EXPECT_TRUE(terminalHas(" Type in numerical shock for 'q'."));
    EXPECT_TRUE(terminalHas(" Type in the 4 numerical shocks for 'k'"));
    EXPECT_EQ(shocks(), (F{2.5f, 1, 2, 4}));   // the zero left the list
    EXPECT_EQ(counts, (V{0, 1, 0, 3, 0, 0}));

    ASSERT_OK(ask({"n", "2.5", "y", "6"}));
    EXPECT_EQ(shocks(), (F{2.5f, 6, 6, 6, 6}));

    // The first line states how many values follow, and it must agree with the four components
    // chosen for k.
    writeTextFile(tempPath("k.txt"), {"4 real;", "5 6 7 8"});
    ASSERT_OK(ask({"n", "2.5", "n", "f", "k.txt"})) << terminalText();
    EXPECT_EQ(shocks(), (F{2.5f, 5, 6, 7, 8}));

    // One value too many: refused, and the file is closed.
    writeTextFile(tempPath("k5.txt"), {"5 real;", "5 6 7 8 9"});
    EXPECT_EQ(ask({"n", "2.5", "n", "f", "k5.txt"}).trimmed(), "E-Error reading shocks");
    EXPECT_TRUE(terminalHas(" Expected 4 values but found 5."));
    int connected = -1;
    ErrMsg err;
    services::zvflatun(shockUnit, 0, " ", connected, err);
    EXPECT_EQ(connected, 0);
}

TEST_F(ShocksAtTheTerminal, MoreChosenThanTheShocksHaveRoomFor)
{
    // One place fewer than the 1 + 4 components chosen. ask() calls driver(), which sizes the
    // shock vector from this.
    room = 4;
    // No answers follow the menu, because the refusal has to come before the first question about
    // values.
    EXPECT_EQ(ask({}).trimmed(), "E-MMSHK too small");
    EXPECT_TRUE(terminalHas(" in subroutine SSEQB) to at least 5."));
    EXPECT_TRUE(terminalHas(" (Total number of variables shocked is 5.)"));
    EXPECT_FALSE(terminalHas("Are all (repeat ALL) shocks equal to 1.0?"));
}

TEST_F(ShocksAtTheTerminal, AnswersFromAStoredInputFile)
{
    // The same answers as the menu followed by "n", "2.5", "y" and "6", so the shocks must equal
    // those typed in the uniform case. The text after each "!" is a remark and not part of the
    // answer.
    writeTextFile(tempPath("shocks.sti"),
                  {"s      ! some components of some variables", "n      ! p", "s      ! q: some", "1", "1",
                   "n      ! g", "a      ! k: all", "n", "n", "n      ! not all equal to 1", "2.5    ! q",
                   "y      ! k uniform", "6"});
    const int sti = attachFile(tempPath("shocks.sti"), services::FileStatus::Old, services::FileAction::Read);
    ASSERT_NE(sti, 0);
    ErrMsg err;
    services::zvssti("u", sti, err);
    ASSERT_OK(err);
    services::zvscmf(0);
    services::zvsrec(0);
    ShockDriver d = driver();
    // Called directly and not through ask(), which would type answers at the terminal; here they
    // come from the stored input file alone.
    pqshk(d, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(shocks(), (F{2.5f, 6, 6, 6, 6}));
    EXPECT_TRUE(terminalHas(" Type in numerical uniform shock for 'k'."));
}

}  // namespace
}  // namespace closure
