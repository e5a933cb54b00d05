/*
 * Runs pqcps1 through its actions and checks the states, messages, shared blocks, closure tables
 * and shocks it leaves behind. A Model owns the arrays of one small problem, and its call() wraps
 * them in a StateTestCall, so a test sets the Model's fields first, then makes the call, then
 * reads results from the same Model. The "end-step" tests also pass flags and step data to pqcps1
 * through the blocks, whose values last from one call to the next. For "acc", Expected holds a
 * plain reference rewrite of the closure and shocks, and the tables pqcps1 produces must equal it.
 */
#include "multistep/statetest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "blocks/cpdbl1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog3.hpp"
#include "blocks/cplog5.hpp"
#include "blocks/cplog9.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using multistep::pqcps1;
using multistep::StateTestCall;
using services::ErrMsg;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One complementarity CP1 over a set COM of n elements c1 ... cn, and the
// condensed variables around it, columns in this order:
//   1 x (n)   2 $cp1_e (n)   3 $cp1_d (n)   4 $cp1_lb (n)   5 $cp1_ub (n)
//   6 lb, a bound variable (n)   7 s, shocked and exogenous (n)
// The closure of the approximate run: the dummy and s exogenous, s shocked
// with the values 100 + k.  `first`, when given, is a variable whose
// columns come before all others.
struct Model {
    // With first = 0 the variables take columns in their numbered order. With first = 6 and n = 9,
    // lb gets columns 0 to 8, x 9 to 17, $cp1_e 18 to 26, and s ends up at 54 to 62. The variable
    // numbers stay the same; the offsets in colbfc alone change.
    explicit Model(std::int32_t n_, char kind = 'L', int first = 0) : n(n_), boundKind(kind)
    {
        for (const char* v : {"x", "$cp1_e", "$cp1_d", "$cp1_lb", "$cp1_ub", "lb", "s"})
            names.push_back(services::padded(v, 15));
        cvcncp.assign(7, n);
        // Starting at n leaves columns 0 to n - 1 free for the variable named by first, which gets
        // offset 0 when the loop reaches it.
        std::int32_t next = first != 0 ? n : 0;
        for (int v = 1; v <= 7; ++v) {
            if (v == first) colbfc.push_back(0);
            else colbfc.push_back(next), next += n;
        }
        argCounts.assign(7, 1);
        setNumbers.assign(7, 1);
        sizes = {n};
        for (std::int32_t k = 1; k <= n; ++k) elements.push_back(services::padded("c" + std::to_string(k), 12));
        for (std::int32_t k = 1; k <= n; ++k) map.push_back(k);
        bgset1.assign(static_cast<std::size_t>(7 * n), 'n');
        sbset1.assign(static_cast<std::size_t>(7 * n), 'n');
        // bg() and sb() find their column through colbfc, so the offsets and both arrays must be
        // filled before this point. In bgset1 'x' marks an exogenous column and 'n' an endogenous
        // one; in sbset1 'y' marks a shocked column.
        for (int v : {3, 7})
            for (std::int32_t k = 1; k <= n; ++k) bg(v, k) = 'x';
        // These are counts per variable and must agree with the marks in bgset1 and sbset1, with
        // exo + endo = n for a variable. A test that changes a mark by hand to build a valid
        // closure has to move the counts too, as the test with old shocks on lb does.
        exo = {0, 0, n, 0, 0, 0, n};
        endo = {n, n, 0, n, n, n, 0};
        shcomp = {0, 0, 0, 0, 0, 0, n};
        for (std::int32_t k = 1; k <= n; ++k) sb(7, k) = 'y';
        (void)shock.allocate({2 * n + 1}, 0.0f);
        for (std::int32_t k = 1; k <= n; ++k) shock(k) = 100.0f + static_cast<float>(k);
        // mmshk is the room in SHOCK and tshock the number of values in use. With n used out of 2n
        // + 1, the n new shocks of one "acc" call fit without growing; tests that want growth
        // shrink the room or add old shocks.
        mmshk = 2 * n + 1;
        tshock = n;
        for (auto* v : {&xPre, &ePre, &xPost, &ePost, &lPre, &lPost, &uPre, &uPost}) v->assign(static_cast<std::size_t>(n), 0.0f);
        // States are kept as character codes, not as the numbers 1 to 3, so the integer stored for
        // state 2 is '2'.
        cpcst.assign(static_cast<std::size_t>(n), '2');
        // The fill value -1 shows which entries were left unwritten. Eleven per component is one
        // more than the longest list that SlcOrder expects, so its check just past the end stays
        // inside the array.
        slc.assign(static_cast<std::size_t>(11 * n), -1.0f);
    }
    // Takes a variable number and an element number, both counted from 1, and turns them into a
    // column counted from 0. For example, with n = 2 and the default order, bg(3, 2) is offset 4 +
    // 2 - 1 = column 5.
    char& bg(int v, std::int32_t k) { return bgset1[static_cast<std::size_t>(colbfc[static_cast<std::size_t>(v - 1)] + k - 1)]; }
    char& sb(int v, std::int32_t k) { return sbset1[static_cast<std::size_t>(colbfc[static_cast<std::size_t>(v - 1)] + k - 1)]; }
    // Copies just the tshock values in use, so spare room at the end of SHOCK does not take part
    // in comparisons.
    std::vector<float> shocks() const { return {shock.data(), shock.data() + tshock}; }

    // The result holds pointers to shock, mmshk, tshock and problem, so the Model must outlive it.
    // Build it after the fields have their final values, since the scalar fields are read here.
    StateTestCall call(std::string_view action)
    {
        StateTestCall c;
        c.action = action;
        c.name = "CP1                 ";
        c.number = c.count = 1;
        c.boundKind = boundKind;
        // The 6 is the number of the bound variable lb, given only when the bound is a variable,
        // and the 4 is the lower difference $cp1_lb. The upper bound below is a constant in these
        // tests, with 5 for $cp1_ub.
        c.lower = {lowerKind, lowerConstant, lowerIsVariable, lowerIsVariable ? 6 : 0, 4, lPre, lPost};
        c.upper = {upperKind, upperConstant, false, 0, 5, uPre, uPost};
        c.setSizes = sizes;
        c.xPre = xPre, c.ePre = ePre, c.xPost = xPost, c.ePost = ePost;
        c.variable = 1, c.expression = 2, c.dummy = 3;
        c.levelsName = "XLEV";
        c.variableType = variableType;
        c.expressionType = expressionType;
        c.tables = {7, cvcncp, colbfc, exo, endo, shcomp, {7, names, argCounts, setNumbers},
                    {sizes, states, offsets, setNames, elements}};
        c.shocks = {bgset1, sbset1, &shock, &mmshk, &tshock, 7 * n};
        c.cpcst = cpcst;
        c.step = step;
        c.componentMap = map;
        c.slc = slc;
        c.problem = &problem;
        c.approximateChoice = approximateChoice;
        return c;
    }

    std::int32_t n;
    char boundKind;
    // Kind 's' takes the bound from the constant, while 'a' takes it from the level arrays lPre,
    // lPost, uPre and uPost. Setting the arrays while leaving 's' in place has no effect on the
    // state.
    char lowerKind = 's', upperKind = 's';
    float lowerConstant = 0.0f, upperConstant = 10.0f;
    bool lowerIsVariable = false;
    char variableType = 'c', expressionType = 'c';
    std::int32_t step = 2;
    bool approximateChoice = false;
    std::vector<std::string> names, elements;
    std::vector<std::int32_t> cvcncp, colbfc, argCounts, setNumbers, sizes, map, exo, endo, shcomp, cpcst;
    std::vector<char> states{'k'};
    std::vector<std::int32_t> offsets{1};
    std::vector<std::string> setNames{services::padded("COM", 12)};
    std::vector<char> bgset1, sbset1;
    services::FArray<float> shock;
    std::int32_t mmshk = 0, tshock = 0, problem = 0;
    std::vector<float> xPre, ePre, xPost, ePost, lPre, lPost, uPre, uPost, slc;
};

class StateTestTest : public services::testing::RunFixture {
protected:
    // The values set here let a changed step be redone: redoing is switched on and 0.1 is well
    // above the shortest step. They go after startRun(), and StepTable overrides both for its own
    // cases.
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        blocks::cplog5().redoSteps = 1;
        blocks::cpdbl2().stepLength = 0.1;
    }
};

// ------------------------------------------------------------ the states

struct StateCase {
    const char* name;
    char kind;
    float x, e, l, u;
    int state;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Expects state 1 when V is below L, state 3 when V is above U and state 2 otherwise, with a value
// exactly on a bound in state 2. For "L_below", V = 0.5 - 1 = -0.5 is under 0, giving 1; for
// "B_above", V = 2.5 is over 2, giving 3.
class StateTable : public StateTestTest, public ::testing::WithParamInterface<StateCase> {};

// The post state "acc" keeps in CPCST, decided on V = X - E.
TEST_P(StateTable, StateFromValueAndBounds)
{
    const StateCase& s = GetParam();
    Model m(1, s.kind);
    m.lowerKind = m.upperKind = 'a';
    m.xPre = {1.0f}, m.ePre = {0.5f}, m.lPre = {0.0f}, m.uPre = {2.0f};
    m.xPost = {s.x}, m.ePost = {s.e}, m.lPost = {s.l}, m.uPost = {s.u};
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    ASSERT_OK(err);
    EXPECT_EQ(m.cpcst[0], '0' + s.state);
}

// The NaN rows pin down which way the comparisons are written. Against a lower bound alone, "V <
// L" fails for NaN and leaves state 2; with an upper bound, "V <= U" fails and leaves state 3.
// Turning a comparison round would keep the ordinary rows passing and change these.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateTable,
    ::testing::Values(StateCase{"L_below", 'L', 0.5f, 1.0f, 0.0f, 0.0f, 1}, StateCase{"L_on_bound", 'L', 1.0f, 1.0f, 0.0f, 0.0f, 2},
                      StateCase{"L_above", 'L', 3.0f, 1.0f, 0.0f, 0.0f, 2}, StateCase{"L_nan_value", 'L', kNaN, 1.0f, 0.0f, 0.0f, 2},
                      StateCase{"L_nan_bound", 'L', 0.5f, 1.0f, kNaN, 0.0f, 2},
                      StateCase{"U_below", 'U', 1.0f, 0.0f, 0.0f, 2.0f, 2}, StateCase{"U_on_bound", 'U', 2.0f, 0.0f, 0.0f, 2.0f, 2},
                      StateCase{"U_above", 'U', 3.0f, 0.0f, 0.0f, 2.0f, 3}, StateCase{"U_nan", 'U', kNaN, 0.0f, 0.0f, 2.0f, 3},
                      StateCase{"B_below", 'B', -1.0f, 0.0f, 0.0f, 2.0f, 1}, StateCase{"B_on_lower", 'B', 0.0f, 0.0f, 0.0f, 2.0f, 2},
                      StateCase{"B_on_upper", 'B', 2.0f, 0.0f, 0.0f, 2.0f, 2}, StateCase{"B_above", 'B', 2.5f, 0.0f, 0.0f, 2.0f, 3},
                      StateCase{"B_nan", 'B', 1.0f, kNaN, 0.0f, 2.0f, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------- the part of the step and the redo

struct StepCase {
    const char* name;
    float preV, postV;      // against a constant lower bound of 0 (kind "L")
    double stepLength;
    int redoSteps;
    int debug;              // a debug switch on, 0 none
    bool redo;              // cplog2 word 1 afterwards
    double part;            // cpdbl1 afterwards
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// E is 0 here, so V is X. The part is where the straight line from preV to postV meets the bound:
// preV / (preV - postV), which for 1 and -1 is 1 / 2 = 0.5. A margin is added only when the step
// is to be redone, so that the shortened step ends just past the change.
class StepTable : public StateTestTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTable, PartOfTheStepAndRedoDecision)
{
    const StepCase& s = GetParam();
    Model m(1);
    m.xPre = {s.preV}, m.xPost = {s.postV};
    blocks::cpdbl2().stepLength = s.stepLength;
    blocks::cplog5().redoSteps = s.redoSteps;
    // A case can turn on one debug switch; 0 means none and must not be used as an index.
    if (s.debug != 0) services::pqdebg()(s.debug) = 1;
    ErrMsg err;
    pqcps1(m.call("end-step"), err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::cplog2().word1, s.redo ? 1 : 0);
    // The comparison is exact, so the expected values repeat the same mix of float and double
    // arithmetic. Writing a double literal where a case casts a float would alter the last digits
    // and fail.
    EXPECT_EQ(blocks::cpdbl1().part, s.part);
}

// Rounded to float first and then widened, which is not the same double as 0.0001.
const double kMargin = static_cast<double>(0.0001f);
// Two limits are probed from both sides. A step length of 1.0E-5 is too short to redo while 2.0E-5
// is not, and switch 189 raises that limit so that 1.0E-4 is refused too. A change at 9999 / 10000
// = 0.9999 of the step is too late to be worth redoing. In the refused cases the part is still
// stored, without margin.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepTable,
    ::testing::Values(
        StepCase{"half_way_redone", 1.0f, -1.0f, 0.1, 1, 0, true, 0.5 + kMargin},
        StepCase{"on_the_bound_before_gives_zero", 0.0f, -1.0f, 0.1, 1, 0, true, 0.0 + kMargin},
        StepCase{"no_margin_under_183", 1.0f, -1.0f, 0.1, 1, 183, true, 0.5},
        StepCase{"more_margin_under_192", 1.0f, -1.0f, 0.1, 1, 192, true, 0.5 + kMargin + static_cast<double>(0.0002f)},
        StepCase{"redo_steps_off_sets_nothing", 1.0f, -1.0f, 0.1, 0, 0, false, 0.5},
        StepCase{"shortest_step_not_redone", 1.0f, -1.0f, static_cast<double>(1.0E-5f), 1, 0, false, 0.5},
        StepCase{"short_step_redone", 1.0f, -1.0f, static_cast<double>(2.0E-5f), 1, 0, true, 0.5 + kMargin},
        StepCase{"short_step_not_redone_under_189", 1.0f, -1.0f, static_cast<double>(1.0E-4f), 1, 189, false, 0.5},
        StepCase{"late_change_not_redone", 9999.0f, -1.0f, 0.1, 1, 0, false, 0.9999},
        StepCase{"no_change_no_redo", 1.0f, 2.0f, 0.1, 1, 0, false, 1.0},
        // Leaving the bound: the part is put a little later.
        StepCase{"leaving_the_bound", -1.0f, 1.0f, 0.1, 1, 0, true, 0.5 * static_cast<double>(1.00001f) + kMargin},
        // A subnormal part is positive like any other.
        StepCase{"subnormal_part_accepted", -1.0e-40f, 1.0f, 0.1, 1, 0, true,
                 static_cast<double>(1.0e-40f) / (1.0 - static_cast<double>(-1.0e-40f)) * static_cast<double>(1.00001f) +
                     kMargin}),
    [](const auto& info) { return std::string(info.param.name); });

// Component 1 goes from V = 1 to -1, crossing the bound 0 at half the step, while component 2
// stays above it. The message must therefore name c1 and the part 0.5, and leave c2 out.
TEST_F(StateTestTest, StateChangeDuringTheApproximateRunIsReportedAndFlagged)
{
    Model m(2);
    m.xPre = {1.0f, 1.0f}, m.xPost = {-1.0f, 2.0f};
    blocks::cplog1().keepIntermediate = 1;   // the approximate run is in progress
    ErrMsg err;
    pqcps1(m.call("end-step"), err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas(" [Complementarity CP1(c1):"));
    EXPECT_TRUE(terminalHas("   State change from 2 to 1 during this step."));
    EXPECT_TRUE(terminalHas("    Occurs after 0.5"));
    EXPECT_FALSE(terminalHas("CP1(c2)"));
    EXPECT_EQ(blocks::cplog9().stateChanged, 1);
}

TEST_F(StateTestTest, StepOneWarnsOnInaccuratePreStatesAndCountsThem)
{
    Model m(2);
    m.step = 1;
    m.xPre = {1.0f, 0.5f}, m.ePre = {0.0f, 0.0f};   // state 2 wants E = 0: 0 and 0 accurate
    // NaN makes V of component 2 NaN, which counts as state 2 for kind 'L', so the summary reads 0
    // and 2. Its E cannot pass as close to 0, so the warning names c2 alone. The post values are
    // copied from the pre values so that the step itself adds no change.
    m.ePre = {0.0f, kNaN};
    m.xPost = m.xPre;
    m.ePost = m.ePre;
    ErrMsg err;
    pqcps1(m.call("end-step"), err);
    EXPECT_EQ(err.trimmed(), "W-At least one pre-sim state not very accurate");
    EXPECT_TRUE(terminalHas(" %%WARNING for Complementarity CP1(c2):"));
    EXPECT_FALSE(terminalHas("CP1(c1):"));
    EXPECT_TRUE(terminalHas(" [Complementarity CP1. Numbers initially in states"));
    EXPECT_TRUE(terminalHas("  1 and 2 are 0 and 2 respectively.]"));
}

// word1 = 1 on entry means the step is already a redone one. If the expected change then fails to
// show up, word1 stays 1 and lengthenRedo asks for a slightly longer try. The second call starts
// from the flags left by the first, finds the change from 1 to -1, and must clear both.
TEST_F(StateTestTest, RedoneStepWithoutChangeIsLengthenedWithChangeStands)
{
    Model m(1);
    m.xPre = {1.0f}, m.xPost = {2.0f};
    blocks::cplog2().word1 = 1;
    ErrMsg err;
    pqcps1(m.call("end-step"), err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::cplog3().lengthenRedo, 1);
    EXPECT_EQ(blocks::cplog2().word1, 1);
    EXPECT_TRUE(terminalHas(" No state change when redoing this step."));
    EXPECT_TRUE(terminalHas(" Will increase step length slightly and redo the step again."));

    m.xPost = {-1.0f};
    pqcps1(m.call("end-step"), err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::cplog3().lengthenRedo, 0);
    EXPECT_EQ(blocks::cplog2().word1, 0);
}

// ------------------------------------------------------ the "acc" rewrite

// One insertion at a time, as the closure rewrite was first described:
// each new shock goes in after the values of every shocked column before
// its own, the later values moving up.
struct Expected {
    std::vector<char> bg, sb;
    std::vector<float> shock;
    std::vector<std::int32_t> exo, endo, shcomp;
};
// The shocks lie in column order, so the place of a new value is the number of shocked columns
// before its own. The column must be endogenous and unshocked on entry, otherwise it would get two
// values and the counts would drift. With n = 1 and s shocked in column 6, a shock on x goes to
// place 0 and 101 moves to place 1.
void insertOne(Expected& e, const std::vector<std::int32_t>& colbfc, int v, std::int32_t k, float value)
{
    const auto column = static_cast<std::size_t>(colbfc[static_cast<std::size_t>(v - 1)] + k - 1);
    std::size_t place = 0;
    for (std::size_t c = 0; c < column; ++c)
        if (e.sb[c] == 'y') ++place;
    e.shock.insert(e.shock.begin() + static_cast<std::ptrdiff_t>(place), value);
    e.bg[column] = 'x';
    e.sb[column] = 'y';
    ++e.exo[static_cast<std::size_t>(v - 1)];
    --e.endo[static_cast<std::size_t>(v - 1)];
    ++e.shcomp[static_cast<std::size_t>(v - 1)];
}
Expected expectedOf(const Model& m)
{
    return {m.bgset1, m.sbset1, m.shocks(), m.exo, m.endo, m.shcomp};
}
// Index 2 is variable 3, the dummy. It was exogenous but not shocked, so no value leaves the shock
// list. Together with one insertOne this swaps one exogenous column for another and keeps the size
// of the closure.
void dummyEndogenous(Expected& e, const Model& m, std::int32_t k)
{
    e.bg[static_cast<std::size_t>(m.colbfc[2] + k - 1)] = 'n';
    --e.exo[2];
    ++e.endo[2];
}
void expectSame(const Model& m, const Expected& e)
{
    EXPECT_EQ(m.bgset1, e.bg);
    EXPECT_EQ(m.sbset1, e.sb);
    EXPECT_EQ(m.shocks(), e.shock);
    EXPECT_EQ(m.exo, e.exo);
    EXPECT_EQ(m.endo, e.endo);
    EXPECT_EQ(m.shcomp, e.shcomp);
}

struct AccCase {
    const char* name;
    char kind;
    char variableType, expressionType;
    bool lowerIsVariable;
    float xPre, ePre, xPost, ePost;   // bounds 0 and 10 (constants, or the bound variable's levels)
    int chosen;                       // the variable made exogenous
    float shock;
};
void PrintTo(const AccCase& c, std::ostream* os) { *os << c.name; }

// The post values decide the state and the pre values give the shock, because the shock starts
// from the pre-simulation data. In "state3_percentage", V = 12 is above 10, so X must go from 4 to
// 10: (10 - 4) * 100 / 4 = 150.
class AccTable : public StateTestTest, public ::testing::WithParamInterface<AccCase> {};

TEST_P(AccTable, ChosenVariableAndShock)
{
    const AccCase& a = GetParam();
    Model m(1, a.kind);
    m.variableType = a.variableType;
    m.expressionType = a.expressionType;
    m.lowerIsVariable = a.lowerIsVariable;
    m.lowerKind = 'a';
    m.lPre = {0.0f}, m.lPost = {0.0f}, m.uPre = {10.0f}, m.uPost = {10.0f};
    m.xPre = {a.xPre}, m.ePre = {a.ePre}, m.xPost = {a.xPost}, m.ePost = {a.ePost};
    // The reference is built from the tables before pqcps1 rewrites them in place, so it has to
    // come ahead of the call.
    Expected e = expectedOf(m);
    dummyEndogenous(e, m, 1);
    insertOne(e, m.colbfc, a.chosen, 1, a.shock);
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    ASSERT_OK(err);
    expectSame(m, e);
    EXPECT_TRUE(terminalHas("respectively.]"));
}

// A percentage shock from a start of 0 is accepted when the target is 0 as well, as in
// "state2_percentage_at_zero", which gives 0. With a bound variable the shock goes to $cp1_lb as a
// change, L - X = 0 - 2 = -2, since the bound may itself move.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccTable,
    ::testing::Values(
        // State 2: the expression is taken to 0.
        AccCase{"state2_change", 'L', 'c', 'c', false, 3.0f, 0.5f, 3.0f, 0.5f, 2, -0.5f},
        AccCase{"state2_percentage", 'L', 'c', 'p', false, 3.0f, 0.5f, 3.0f, 0.5f, 2, -100.0f},
        AccCase{"state2_percentage_at_zero", 'L', 'c', 'p', false, 3.0f, 0.0f, 3.0f, 0.0f, 2, 0.0f},
        // State 1 against a constant bound: the variable goes to its bound.
        AccCase{"state1_change", 'L', 'c', 'c', false, 2.0f, 1.0f, 0.5f, 1.0f, 1, -2.0f},
        AccCase{"state1_percentage_to_zero", 'L', 'p', 'c', false, 2.0f, 1.0f, 0.5f, 1.0f, 1, -100.0f},
        // State 1 against a bound variable: its difference takes L - X.
        AccCase{"state1_bound_variable", 'L', 'c', 'c', true, 2.0f, 1.0f, 0.5f, 1.0f, 4, -2.0f},
        // State 3: the variable goes to the upper bound.
        AccCase{"state3_change", 'U', 'c', 'c', false, 4.0f, 0.0f, 12.0f, 0.0f, 1, 6.0f},
        AccCase{"state3_percentage", 'B', 'p', 'c', false, 4.0f, 0.0f, 12.0f, 0.0f, 1, 150.0f},
        AccCase{"state3_percentage_already_there", 'B', 'p', 'c', false, 10.0f, -1.0f, 12.0f, 0.0f, 1, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Every allocation of "acc" with a shock array to grow, failed in turn:
// each failure is the memory error, reported before the tables change.
TEST_F(StateTestTest, AccAllocationSweep)
{
    std::optional<Model> m;
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            // A fresh Model is needed for the run under test, because a successful "acc" leaves
            // its tables rewritten. SHOCK is then cut to 4 places, the number already used, so the
            // 4 new shocks force it to grow.
            m.emplace(4);
            (void)m->shock.allocate({4}, 0.0f);
            m->mmshk = 4;
            m->xPre = m->xPost = {1.0f, 1.0f, 1.0f, 1.0f};
        },
        [&] {
            const Expected before = expectedOf(*m);
            ErrMsg err;
            pqcps1(m->call("acc"), err);
            // After a failure the caller still holds usable tables, so marks, counts and shocks
            // must equal the copy taken before the call.
            if (err.isError()) expectSame(*m, before);
            return err;
        });
    EXPECT_GE(made, 3);
}

// Many components in mixed states, the variable's components mapped out
// of order and old shocks on both sides of the new ones: the one-pass
// rewrite gives what one insertion at a time gives.
TEST_F(StateTestTest, AccRewriteEqualsOneInsertionAtATime)
{
    const std::int32_t n = 9;
    // The 3 old shocks on lb come before the new ones and the 9 on s come after, so old values
    // must move by different amounts. There are 12 old and 9 new shocks, 21 in all, which is more
    // than the 19 places the Model allocates, so SHOCK must grow as well.
    Model m(n, 'B', 6);   // the bound variable lb first, s last
    m.variableType = 'p';
    // Levels such as xPre are indexed by component, but the variable's columns by the mapped
    // element. Component 1 therefore uses xPre[0] and shocks element 9 of x, so walking the
    // components in order does not visit the columns of x in order.
    m.map = {9, 3, 1, 7, 5, 2, 8, 4, 6};
    // Old shocks before the new ones (on lb, exogenous at 1, 5, 9) and
    // after them (on s).
    for (std::int32_t k = 1; k <= n; k += 4) {
        m.bg(6, k) = 'x', m.sb(6, k) = 'y';
        ++m.exo[5], --m.endo[5], ++m.shcomp[5];
    }
    std::vector<float> old{-1.0f, -5.0f, -9.0f};
    for (std::int32_t k = 1; k <= n; ++k) old.push_back(100.0f + static_cast<float>(k));
    m.tshock = static_cast<std::int32_t>(old.size());
    std::copy(old.begin(), old.end(), m.shock.data());
    // States after the approximate run: 1, 2, 3 in turn.
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        // V before the run is 2 + 0.75k, from 2.75 to 8.75, so the components start between the
        // bounds 0 and 10 in state 2. That is why the summary counts 3 going from state 2 to state
        // 1.
        m.xPre[i] = 2.0f + static_cast<float>(k);
        m.ePre[i] = 0.25f * static_cast<float>(k);
        const int s = 1 + (k - 1) % 3;
        m.xPost[i] = s == 1 ? -1.0f : s == 2 ? 5.0f : 20.0f;
    }
    Expected e = expectedOf(m);
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        dummyEndogenous(e, m, k);
        const int s = 1 + (k - 1) % 3;
        if (s == 2) insertOne(e, m.colbfc, 2, k, -m.ePre[i]);
        else {
            const float target = s == 1 ? 0.0f : 10.0f;
            // The calculation runs in double and is narrowed once at the end, since the shocks are
            // compared exactly. For component 6, xPre is 8 and the target 10, giving (10 - 8) *
            // 100 / 8 = 25 on element 2 of x.
            const float shock = target == 0.0f ? -100.0f
                                               : static_cast<float>((static_cast<double>(target) - m.xPre[i]) * 100.0 /
                                                                    m.xPre[i]);
            insertOne(e, m.colbfc, 1, m.map[i], shock);
        }
    }
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    ASSERT_OK(err);
    expectSame(m, e);
    EXPECT_EQ(m.cpcst, (std::vector<std::int32_t>{'1', '2', '3', '1', '2', '3', '1', '2', '3'}));
    EXPECT_TRUE(terminalHas("  [Are 3 changing from state 2 to state 1, and"));
}

// SHOCK with no room beyond its old values: it grows, keeping them, before
// any new one goes in.
TEST_F(StateTestTest, MoreNewShocksThanTheOldRoom)
{
    const std::int32_t n = 50;
    Model m(n);
    (void)m.shock.allocate({n}, 0.0f);
    for (std::int32_t k = 1; k <= n; ++k) m.shock(k) = 100.0f + static_cast<float>(k);
    m.mmshk = n;
    for (std::int32_t k = 1; k <= n; ++k) m.xPre[static_cast<std::size_t>(k - 1)] = m.xPost[static_cast<std::size_t>(k - 1)] = 1.0f;
    Expected e = expectedOf(m);
    for (std::int32_t k = 1; k <= n; ++k) {
        dummyEndogenous(e, m, k);
        // E starts at 0, so its shock to reach 0 is minus zero, which compares equal to plain 0.
        insertOne(e, m.colbfc, 2, k, -0.0f);
    }
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    ASSERT_OK(err);
    EXPECT_GE(m.mmshk, 2 * n);
    EXPECT_GE(m.shock.size(), 2 * n);
    expectSame(m, e);
}

// Component 1 ends in state 2 and shocks its expression. Component 2 ends at 0.5, under the bound
// 1, and needs a percentage change from 0 to 1, which does not exist. Work stops there, leaving 3
// old shocks and 1 new one with the marks to match.
TEST_F(StateTestTest, AccErrorsKeepTheEarlierComponentsConsistent)
{
    Model m(3);
    m.variableType = 'p';
    m.lowerConstant = 1.0f;
    m.xPre = {2.0f, 0.0f, 2.0f};   // component 2 starts at 0 and must go to its bound 1
    m.xPost = {3.0f, 0.5f, 3.0f};
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    EXPECT_EQ(err.trimmed(), "E-Division by zero getting Comp Var shock");
    // Component 1's shock is in, in its place; component 3 is untouched.
    EXPECT_EQ(m.tshock, 4);
    EXPECT_EQ(m.shocks().front(), -0.0f);
    EXPECT_EQ(m.sb(2, 1), 'y');
    EXPECT_EQ(m.sb(2, 3), 'n');
    EXPECT_EQ(m.bg(3, 3), 'x');
}

struct AccFault {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*spoil)(Model&);
    const char* message;
    bool unchanged;   // found before the tables change
};
void PrintTo(const AccFault& c, std::ostream* os) { *os << c.name; }

class AccFaults : public StateTestTest, public ::testing::WithParamInterface<AccFault> {};

TEST_P(AccFaults, RefusedBeforeAnyChange)
{
    Model m(2);
    m.xPre = m.xPost = {1.0f, 1.0f};
    GetParam().spoil(m);
    // Taken after the spoiling, so the comparison shows what pqcps1 changed and not what the case
    // damaged.
    const Expected before = expectedOf(m);
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    EXPECT_EQ(err.trimmed(), GetParam().message);
    if (GetParam().unchanged) expectSame(m, before);
}

// The cases break one rule each: the dummy exogenous and unshocked, the variable and expression
// endogenous, the lower difference unshocked, enough elements in the expression, mapped elements
// inside the variable, and no more shocks than columns. In the last case 13 shocks plus 2 new ones
// make 15 against 14 columns. The lower difference case has its message checked but not its
// tables.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccFaults,
    ::testing::Values(
        AccFault{"dummy_shocked", [](Model& m) { m.sb(3, 2) = 'y'; }, "E-Dummy variable was shocked in approx sim", true},
        AccFault{"dummy_endogenous", [](Model& m) { m.bg(3, 1) = 'n'; }, "E-Unexpected DPOS value n", true},
        AccFault{"expression_exogenous", [](Model& m) { m.bg(2, 1) = 'x'; }, "E-Unexpected VPOS/EPOS value n x", true},
        AccFault{"lower_difference_shocked", [](Model& m) { m.sb(4, 1) = 'y'; },
                 "E-Expect no shock in approx run to lower-bound-diff", false},
        AccFault{"expression_too_short", [](Model& m) { m.cvcncp[1] = 1; }, "E-CVCNCP problem", true},
        AccFault{"map_outside_the_variable", [](Model& m) { m.map[1] = 3; }, "E-CVCNCP problem", true},
        AccFault{"more_shocks_than_columns", [](Model& m) {
                     // Every column but one is shocked already: two more cannot be.
                     m.tshock = m.mmshk = 7 * 2 - 1;
                     (void)m.shock.allocate({m.mmshk}, 1.0f);
                 },
                 "E--TYPE: 1  POSITION: 130", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------- "end-subint", "end", "rep-states"

TEST_F(StateTestTest, EndSubintInformationWhenBothStatesAreMet)
{
    Model m(2);
    // State 1 is what an earlier "acc" would have stored. Both components now come out in state 2,
    // V = 0.00001 and V = 2, so both disagree with it and only closeness to the bound tells them
    // apart.
    m.cpcst = {'1', '1'};
    // Component 1: X on its bound 0 and E near 0 meets both states: only
    // noted.  Component 2: plainly in state 2, far from the bound: reported.
    m.xPost = {0.00001f, 3.0f};
    m.ePost = {0.0f, 1.0f};
    ErrMsg err;
    pqcps1(m.call("end-subint"), err);
    EXPECT_TRUE(err.blank() || err.isWarning()) << err.trimmed();
    EXPECT_TRUE(terminalHas(" %%INFORMATION. Complementarity CP1(c1): State 2 after"));
    EXPECT_TRUE(terminalHas("    approx run, but states are sufficiently close to be ok."));
    EXPECT_TRUE(terminalHas(" %% Complementarity CP1(c2): State 2 after accurate"));
    EXPECT_FALSE(terminalHas("CP1(c1): State 2 after accurate"));
    EXPECT_EQ(m.problem, 1);
}

TEST_F(StateTestTest, EndSubintStoredStateMustBeAState)
{
    Model m(1);
    // The number 0 is not one of the codes '1' to '3', so it must be refused before it is compared
    // with a state.
    m.cpcst = {0};
    ErrMsg err;
    pqcps1(m.call("end-subint"), err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected APRPST value");
}

// With approximateChoice set, "end" leaves out the message on post-sim states but still compares X
// with its bounds. Component 1 has X = 0.5 under the bound 1, and that alone must set problem.
TEST_F(StateTestTest, EndChecksBoundsEvenAfterAnApproximateRun)
{
    Model m(2);
    m.approximateChoice = true;
    m.lowerConstant = 1.0f;
    m.xPre = {2.0f, 2.0f}, m.ePre = {0.0f, 0.0f};
    m.xPost = {0.5f, 2.0f}, m.ePost = {1.0f, 0.0f};   // component 1 below its bound 1
    ErrMsg err;
    pqcps1(m.call("end"), err);
    ASSERT_OK(err);
    EXPECT_FALSE(terminalHas("Post-sim state"));
    EXPECT_TRUE(terminalHas(" %% Complementarity CP1: Value of complementarity variable"));
    EXPECT_TRUE(terminalHas("   XLEV(c1) after simulation is "));
    EXPECT_TRUE(terminalHas("  This is lower than specified lower bound of "));
    EXPECT_TRUE(terminalHas("    so complementarity simulation has not worked."));
    EXPECT_EQ(m.problem, 1);
}

// A tolerance in proportion to the bound would shrink to nothing at 0. With E = -1, V stays close
// to 1 and both components are in state 2, so the message for c2 comes from comparing X itself
// with the bound.
TEST_F(StateTestTest, BoundOfZeroUsesTheAbsoluteTolerance)
{
    Model m(2);
    m.xPost = {-0.00001f, -0.0001f};   // within 0.00002 of 0, and beyond it
    m.ePost = {-1.0f, -1.0f};
    ErrMsg err;
    pqcps1(m.call("end"), err);
    ASSERT_OK(err);
    EXPECT_FALSE(terminalHas("XLEV(c1) after"));
    EXPECT_TRUE(terminalHas("XLEV(c2) after"));
}

struct SlcCase {
    const char* name;
    char kind;
    int debug181;
    std::vector<float> values;   // for one component: pre X 2, E 0.5; post X 4, E 1; L 0, U 10
};
void PrintTo(const SlcCase& c, std::ostream* os) { *os << c.name; }
// Normally the values come in pairs, pre then post: states, X, E, then the bounds in use. Under
// switch 181 they come as a full pre group and then a full post group, with the state last. For
// "both_debug181" the groups are 2, 0.5, 0, 10, 2 and 4, 1, 0, 10, 2.
class SlcOrder : public StateTestTest, public ::testing::WithParamInterface<SlcCase> {};

TEST_P(SlcOrder, ValuesInTheCpinfoOrder)
{
    const SlcCase& s = GetParam();
    Model m(1, s.kind);
    services::pqdebg()(181) = s.debug181;
    m.xPre = {2.0f}, m.ePre = {0.5f}, m.xPost = {4.0f}, m.ePost = {1.0f};
    ErrMsg err;
    pqcps1(m.call("end"), err);
    ASSERT_OK(err);
    std::vector<float> got(m.slc.begin(), m.slc.begin() + static_cast<std::ptrdiff_t>(s.values.size()));
    EXPECT_EQ(got, s.values);
    // The next entry must still hold the fill value, which proves that no extra value was written,
    // for instance for a bound this kind does not have.
    EXPECT_EQ(m.slc[s.values.size()], -1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlcOrder,
    ::testing::Values(SlcCase{"lower_only", 'L', 0, {2, 2, 2, 4, 0.5f, 1, 0, 0}},
                      SlcCase{"both", 'B', 0, {2, 2, 2, 4, 0.5f, 1, 0, 0, 10, 10}},
                      SlcCase{"both_debug181", 'B', 1, {2, 0.5f, 0, 10, 2, 4, 1, 0, 10, 2}},
                      SlcCase{"upper_debug181", 'U', 1, {2, 0.5f, 10, 2, 4, 1, 10, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateTestTest, RepStatesListsThePreStates)
{
    Model m(2);
    m.xPre = {-1.0f, 1.0f};
    ErrMsg err;
    pqcps1(m.call("rep-states"), err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas(" Complementarity CP1(c1): Pre-step state is 1.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Complementarity CP1(c2): Pre-step state is 2."));
}

// A complementarity without arguments: one component, no element part.
TEST_F(StateTestTest, ScalarComplementarityHasNoElementPart)
{
    Model m(1);
    // An empty size list and argument counts of 0 describe a scalar, so the message must read
    // "CP1:" with no "(c1)" after the name.
    m.sizes.clear();
    m.argCounts.assign(7, 0);
    m.xPre = {1.0f}, m.xPost = {-1.0f};
    ErrMsg err;
    pqcps1(m.call("end-step"), err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas(" [Complementarity CP1:")) << terminalText();
}

// One sweep over two complementarities: the count of changed components
// is shared, and the redo decision waits for the last one.
TEST_F(StateTestTest, RedoDecisionAfterTheLastComplementarityOfTheSweep)
{
    Model first(1), second(1);
    first.xPre = {1.0f}, first.xPost = {-1.0f};   // changes at half the step
    second.xPre = {1.0f}, second.xPost = {2.0f};
    blocks::cplog2().word1 = 1;                    // a redone step
    auto c1 = first.call("end-step");
    c1.number = 1, c1.count = 2;
    auto c2 = second.call("end-step");
    c2.number = 2, c2.count = 2;
    ErrMsg err;
    pqcps1(c1, err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::cplog2().word1, 1);          // not decided yet
    pqcps1(c2, err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::cplog2().word1, 0);          // the change in the first stands
    EXPECT_EQ(multistep::stateSweep().changed, 1);
}

// The three components start at V = 5 in state 2 and end at -1, 5 and 20, one in each state. Every
// line of the summary then has a known count, including the zeros for moves out of state 1.
TEST_F(StateTestTest, SummaryOfBothBoundsCountsEveryTransition)
{
    Model m(3, 'B');
    m.xPre = {5.0f, 5.0f, 5.0f};
    m.xPost = {-1.0f, 5.0f, 20.0f};
    ErrMsg err;
    pqcps1(m.call("acc"), err);
    ASSERT_OK(err);
    for (const char* line : {"  [Are 0 changing from state 1 to state 2, and", "       0 changing from state 1 to state 3.]",
                             "  [Are 1 changing from state 2 to state 1, and", "       1 changing from state 2 to state 3.]",
                             "  [Numbers remaining unchanged in states 1,2 and 3 are", "    0, 1 and 0 respectively.]",
                             "  [Total numbers in post-sim states 1,2 and 3 are", "    1, 1 and 1 respectively.]"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

TEST_F(StateTestTest, UnknownActionIsAnInternalError)
{
    Model m(1);
    ErrMsg err;
    pqcps1(m.call("middle"), err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
}

}  // namespace
