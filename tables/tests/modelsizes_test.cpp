/*
 * Builds small models and checks how the sizing routines turn set sizes into component counts,
 * names, memory places, and row and column totals. Each test starts from a running program and the
 * sets COM (3), REG (2) and BIG (4), adds its own variables, coefficients or equations, and calls
 * a routine. It then looks at the returned error, the shared tables such as hsinc1 and hsinc5, and
 * the terminal text. Those tables are indexed from 1. Many set sizes are chosen so that products
 * land just around 2147483647, the largest 32-bit integer. In the layout tests pqbpre has to run
 * before pqapr1.
 */
#include "tables/modelsizes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpri.hpp"
#include "blocks/pqtpsi.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/golden.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/tests/support/upperservices_double.hpp"

namespace {

using services::ErrMsg;
using namespace tables;

// GoogleTest builds a fresh fixture for each test, so the set numbers in com, reg and big belong
// to that test's own model.
class ModelSizesTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        model = std::make_unique<tables::testing::SmallModel>();
        com = model->set("COM", {"food", "mfg", "serv"});
        reg = model->set("REG", {"r1", "r2"});
        big = model->set("BIG", {}, 4);   // names not known
    }

    // Returns the name pqcvac builds for one component. With byNumber true the component number
    // picks the elements; with false the positions in pos do. The text goes in as 128 blanks and
    // must keep that width. The length is preset to -1 so that an unset result shows, and must
    // match the significant part of the text before the padding is cut off.
    std::string name(std::string_view type, std::int32_t n, bool byNumber, std::int32_t component,
                     std::array<std::int32_t, 7> pos = {}, bool quote = false)
    {
        std::string text = services::blanks(128);
        std::int32_t length = -1;
        ErrMsg err;
        pqcvac(type, n, byNumber, component, pos, ",", quote, text, length, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(text.size(), 128u);
        EXPECT_EQ(static_cast<std::size_t>(length), services::sigLen(text));
        return text.substr(0, static_cast<std::size_t>(length));
    }

    tables::testing::UpperServicesDouble upper;
    std::unique_ptr<tables::testing::SmallModel> model;
    std::int32_t com = 0, reg = 0, big = 0;
};

// S1 x S2 is 65536 x 32768 = 2147483648, one more than a 32-bit integer holds, and Z then brings
// the product back to 0. The order {s1, s2, z} matters: with Z first the running product would
// stay at 0, and guarded and unguarded statuses could not be told apart. S1 x S1 is 4294967296
// with no zero to rescue it.
TEST_F(ModelSizesTest, OnlyCoefficientsAndVariablesOfStatusCbBAreGuarded)
{
    const std::int32_t s1 = model->set("S1", {}, 65536);
    const std::int32_t s2 = model->set("S2", {}, 32768);
    const std::int32_t z = model->set("Z", {}, 0);
    struct Case {
        char status;
        std::vector<std::int32_t> sets;
        std::string error;
        std::int32_t size;
    };
    const Case cases[] = {
        {'s', {s1, s2, z}, "", 0},                        // sized without the guard: the final product counts
        {'o', {s1, s2, z}, "", 0},
        {'c', {s1, s2, z}, "E-One array too large", 0},   // the guard tests after every factor
        {'b', {s1, s2, z}, "E-One array too large", 0},
        {'B', {s1, s2, z}, "E-One array too large", 0},
        {'s', {s1, s1}, "E-One array too large", 0},      // unguarded, but the product itself cannot be held
        {'s', {com, reg, big}, "", 24},
        {'c', {}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.status) + " " + c.error);
        const std::int32_t v = model->variable("v", c.sets, c.status);
        ErrMsg err;
        std::int32_t size = -1;
        pqcvsiz("vc", v, size, err);
        EXPECT_EQ(err.trimmed(), c.error);
        // After a refusal the size is not compared, so callers get no promise about its value from
        // this test.
        if (c.error.empty()) {
            EXPECT_EQ(size, c.size);
        }
    }
    const std::int32_t cs = model->coefficient("C", {s1, s2, z});
    ErrMsg err;
    std::int32_t size = -1;
    pqcvsiz("cs", cs, size, err);
    EXPECT_EQ(err.trimmed(), "E-One array too large");
    EXPECT_TRUE(terminalHas("It seems that the array for Coefficient C")) << terminalText();
}

// One coefficient and no variable exist. Coefficient numbers 0 and 2 therefore fall on either side
// of the valid 1, and number 1 is already too high for vc. The last case has a valid number, so it
// gets as far as the set size of -1.
TEST_F(ModelSizesTest, SizeErrorsAreInternal)
{
    const std::int32_t neg = model->set("NEG", {}, -1);
    model->coefficient("C", {neg});
    struct Case {
        std::string type;
        std::int32_t number;
        std::string error;
    };
    const Case cases[] = {{"cs", 0, "E - csno out of range"}, {"cs", 2, "E - csno out of range"},
                          {"vc", 1, "E - vcno out of range"}, {"xx", 1, "E-bad csvctp (cs/vc)"},
                          {"cs", 1, "E-Set size should not be negative"}};
    for (const Case& c : cases) {
        ErrMsg err;
        std::int32_t size = 0;
        pqcvsiz(c.type, c.number, size, err);
        EXPECT_EQ(err.trimmed(), c.error);
    }
}

// Component numbers start at 1. Component 5 of x, which is 3 x 2, works out as 5 - 1 = 4: 4 mod 3
// = 1 picks the second element of COM, mfg, and 4 / 3 = 1 the second of REG, r2. Component 7 of u,
// which is 4 x 2, gives 6 mod 4 = 2, so position 3, and 6 / 4 = 1, so r2.
TEST_F(ModelSizesTest, ComponentNames)
{
    model->variable("scal", {}, 'c');
    model->variable("p", {com}, 'c');
    model->variable("x", {com, reg}, 'b');
    model->variable("u", {big, reg}, 'c');
    model->coefficient("SHR", {com, reg});
    // A scalar has no arguments, so its name stands without brackets, here and for component 0
    // below.
    EXPECT_EQ(name("va", 1, true, 1), "scal");
    EXPECT_EQ(name("va", 2, true, 2), "p(mfg)");
    EXPECT_EQ(name("va", 3, true, 5), "x(mfg,r2)");         // the first argument varies fastest
    EXPECT_EQ(name("va", 3, true, 5, {}, true), "x(\"mfg\",\"r2\")");
    EXPECT_EQ(name("va", 2, true, 0), "p(COM)");             // set names, also for one argument
    EXPECT_EQ(name("va", 3, true, 0), "x(COM,REG)");
    EXPECT_EQ(name("va", 4, true, 7), "u(3,r2)");            // names not known: positions
    // With byNumber false the 0 no longer asks for set names, and the 9s past the two arguments
    // have no effect.
    EXPECT_EQ(name("va", 3, false, 0, {3, 1, 9, 9, 9, 9, 9}), "x(serv,r1)");
    EXPECT_EQ(name("cs", 1, true, 6), "SHR(serv,r2)");
    // Entries of the lists of variables with results (scal, p, x, u) and of
    // condensed variables (scal, p, u).
    EXPECT_EQ(name("vb", 3, true, 1), "x(food,r1)");
    // x has status b and is not in the condensed list, so the third entry there is u, the fourth
    // variable. Component 8 gives 7 mod 4 = 3 and 7 / 4 = 1, so position 4 and r2.
    EXPECT_EQ(name("vc", 3, true, 8), "u(4,r2)");
    EXPECT_EQ(name("vc", 1, true, 0), "scal");
}

// p has 3 components, so 4 is the first number past the end. 0 is the request for set names, which
// makes -1 the first number below the accepted ones, with a message of its own.
TEST_F(ModelSizesTest, ComponentNameErrors)
{
    model->variable("p", {com}, 'c');
    struct Case {
        std::string type;
        std::int32_t component;
        std::string error;
    };
    const Case cases[] = {{"zz", 1, "E-Unexpected CSVCTP:zz"}, {"va", 4, "E-CMPNO out of range"},
                          {"va", -1, "E-Unexpected Cmpno"}};
    for (const Case& c : cases) {
        std::string text = services::blanks(128);
        std::int32_t length = 0;
        ErrMsg err;
        pqcvac(c.type, 1, true, c.component, std::array<std::int32_t, 7>{}, ",", false, text, length, err);
        EXPECT_EQ(err.trimmed(), c.error);
    }
    EXPECT_TRUE(terminalHas("CSVCNO=1, CSVCTP=va")) << terminalText();
    // The output is not cleared between the cases; cmpno=4 ties this line to the second one.
    EXPECT_TRUE(terminalHas("ThisName=p, cmpno=4, ThisSize=3"));
}

// Real and integer coefficients are placed one after another in separate memories, each starting
// at 1. A takes real places 1 to 6, so S gets 7. N takes integer places 1 to 3, so NI gets 4 and
// the integer memory ends at 5.
TEST_F(ModelSizesTest, CoefficientLayout)
{
    Hsinc1& m = hsinc1();
    ErrMsg e0;
    allss("d", 2, e0);
    hsinc5().numss = 2;
    model->coefficient("A", {com, reg});                 // real, 6
    model->coefficient("N", {com}, 'i');                 // integer, 3
    model->coefficient("S", {});                         // real scalar
    model->coefficient("OFF", {com}, 'r', 'n');          // not in memory
    model->coefficient("PS", {reg}, 'r', 'n', 'y');      // post-simulation
    model->coefficient("NI", {reg}, 'i');                // integer, 2
    ErrMsg err;
    pqbpre(err);
    EXPECT_EQ(m.cswkst(4), -1);
    EXPECT_EQ(m.csdim(1, 2), -1);
    EXPECT_EQ(m.csdim(1, 3), 1);
    // With numss at 2, entry 3 of ssmpst lies one past the last subset and is expected to become 9
    // + 1 = 10.
    blocks::pqtpsi().nssmp = 9;
    CoefficientTotals totals;
    pqapr1(true, totals, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(m.cswkst(1), 1);
    EXPECT_EQ(m.cswkst(2), 1);
    EXPECT_EQ(m.cswkst(3), 7);
    // The -1 that pqbpre left turns into 0 for a coefficient kept out of memory, while PS keeps
    // its -1 until the second call.
    EXPECT_EQ(m.cswkst(4), 0);
    EXPECT_EQ(m.cswkst(5), -1);   // left to the post-simulation layout
    EXPECT_EQ(m.cswkst(6), 4);
    EXPECT_EQ(m.csdim(1, 1), 3);
    EXPECT_EQ(m.csdim(1, 2), 2);
    EXPECT_EQ(m.csdim(1, 7), 1);
    EXPECT_EQ(blocks::pqtpri().rcmemTop, 7);
    EXPECT_EQ(blocks::pqtpri().icmemTop, 5);
    EXPECT_EQ(totals.real, 7.0);
    EXPECT_EQ(totals.integer, 5.0);
    EXPECT_EQ(blocks::pqprei().layoutFixed, 1);
    EXPECT_EQ(hsinc5().ssmpst(3), 10);

    // Called with false, pqapr1 places the post-simulation coefficients, again counting from 1. PS
    // runs over REG and so takes 2 places.
    pqapr1(false, totals, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(m.cswkst(5), 1);    // a place in the post-simulation copy whatever its mark
    EXPECT_EQ(psimmod2().tprcmps, 2);
    EXPECT_EQ(totals.realPostsim, 2.0);
    EXPECT_EQ(m.cswkst(1), 1);    // the normal layout stands
    EXPECT_EQ(totals.real, 7.0);
}

// 46340 x 46340 is 2147395600, and two of these make 4294791200. In the first pass A and B are
// real and overflow the real memory. In the second pass the four coefficients are marked
// post-simulation and A and B become integer, so the integer post-simulation memory overflows
// instead.
TEST_F(ModelSizesTest, CoefficientMemoryPastTheLargestIntegerIsRefusedByName)
{
    // Two coefficients of 46340 x 46340 fit one by one, but not together:
    // the real top would pass 2^31 - 1 and wrap in a 32-bit layout.
    const std::int32_t s = model->set("S", {}, 46340);
    model->coefficient("A", {s, s});
    model->coefficient("B", {s, s});
    model->coefficient("I", {s, s}, 'i');
    model->coefficient("J", {s, s}, 'i');
    for (const bool prelim : {true, false}) {
        for (std::int32_t c = 1; c <= 4; ++c) hsinc1().cspostsim(c) = prelim ? 'n' : 'y';
        hsinc1().cstp(1) = hsinc1().cstp(2) = prelim ? 'r' : 'i';
        // Clearing the output makes sure the messages looked for below come from this pass.
        clearOutput();
        ErrMsg err;
        pqbpre(err);
        CoefficientTotals totals;
        pqapr1(prelim, totals, err);
        EXPECT_EQ(err.trimmed(), "E-One array too large");
        EXPECT_TRUE(terminalHas(prelim ? "the array for RCMEM has size" : "the array for ICMEMPS has size"))
            << terminalText();
        EXPECT_TRUE(terminalHas("PQAPR1"));
        // A fits by itself, so it already has a place when the next coefficient is refused.
        EXPECT_GT(hsinc1().cswkst(1), 0);
    }
}

TEST_F(ModelSizesTest, InterpreterStopsWithItsOwnMessage)
{
    blocks::pqbas1().ishesket = 1;
    const std::int32_t s = model->set("S", {}, 46340);
    model->coefficient("A", {s, s}, 'i');
    model->coefficient("B", {s, s}, 'i');
    ErrMsg err;
    pqbpre(err);
    CoefficientTotals totals;
    pqapr1(true, totals, err);
    EXPECT_EQ(err.trimmed(), "E-Important array too large for HESKET");
    EXPECT_TRUE(terminalHas("Size of ICMEM exceeds 2147483647. This is not allowed with HESKET.")) << terminalText();

    // A top just past the largest integer, its total still inside the
    // guard's 1 per cent: the same message, for the real memory.
    const std::int32_t two = model->set("TWO", {}, 2);
    hsinc1().cstp(1) = 'r';
    hsinc1().cstp(2) = 'r';
    // csstnp(2) is where the sets of B begin in csstn, so + 1 is its second argument. B shrinks to
    // 46340 x 2 = 92680, and with the 2147395600 of A the total is 2147488280, just 4633 past the
    // largest integer.
    hsinc1().csstn(hsinc1().csstnp(2) + 1) = two;   // B is S x TWO
    clearOutput();
    err.clear();
    pqbpre(err);
    pqapr1(true, totals, err);
    EXPECT_EQ(err.trimmed(), "E-Important array too large for HESKET");
    EXPECT_TRUE(terminalHas("Size of RCMEM exceeds 2147483647.")) << terminalText();
}

// The sets of the objects lie end to end in one list, and nind says how many belong to each: {com,
// reg}, {}, {s1, s2, z}, {reg}, {s1, s1}. The sizes are 3 x 2 = 6, then 1 for no arguments, 0
// because of Z, and 0 for mark n.
TEST_F(ModelSizesTest, ObjectSizesByMark)
{
    const std::int32_t s1 = model->set("S1", {}, 65536);
    const std::int32_t s2 = model->set("S2", {}, 32768);
    const std::int32_t z = model->set("Z", {}, 0);
    const std::vector<std::int32_t> nind{2, 0, 3, 1, 2};
    const std::vector<std::int32_t> sets{com, reg, s1, s2, z, reg, s1, s1};
    const std::vector<char> marks{'y', 'y', 'y', 'n', 'y'};
    std::vector<std::int32_t> sizes(5, -1);
    ErrMsg err;
    // A count of 4 leaves out the fifth object, whose size stays at the preset -1.
    pqobsz(4, nind, sets, marks, "Variable", sizes, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{6, 1, 0, 0, -1}));
    pqobsz(5, nind, sets, marks, "Equation", sizes, err);
    EXPECT_EQ(err.trimmed(), "E-One array too large");
    EXPECT_TRUE(terminalHas("the array for Equation 5 has size")) << terminalText();
    const std::vector<char> bad{'y', 'x'};
    err.clear();
    pqobsz(2, nind, sets, bad, "Variable", sizes, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected OBINCH");
}

// p and x give 3 + 6 = 9 columns. E_x has status o and adds no rows, which leaves 3, yet its own
// size of 6 is still stored in neq. Both limits are one short, so both problems must be printed,
// rows first.
TEST_F(ModelSizesTest, RowAndColumnLimitsAreBothTested)
{
    model->variable("p", {com}, 'c');
    model->variable("x", {com, reg}, 'c');
    model->equation("E_p", {com});
    model->equation("E_x", {com, reg}, 'o');
    hsinc5().mmnrow = 2;
    hsinc5().mmncol = 8;
    ErrMsg err;
    pqpreq(err);
    EXPECT_EQ(err.trimmed(), "E-At least one of MMNROW,MMNCOL is too small");
    EXPECT_EQ(hsinc1().totrow, 3);
    EXPECT_EQ(hsinc1().totcol, 9);
    EXPECT_EQ(hsinc1().colbf(2), 3);
    EXPECT_EQ(hsinc1().ncp(2), 6);
    EXPECT_EQ(hsinc1().neq(2), 6);
    const std::string text = terminalText();
    const auto rows = text.find("(Parameter problem with 'MMNROW'.)");
    const auto cols = text.find("(Parameter problem with 'MMNCOL'.)");
    EXPECT_NE(rows, std::string::npos) << text;
    EXPECT_NE(cols, std::string::npos);
    EXPECT_LT(rows, cols);
    EXPECT_TRUE(terminalHas("At least one of the parameters MMNROW,MMNCOL"));
    EXPECT_TRUE(terminalHas("has a value which is too small."));

    // Limits equal to the totals are enough.
    hsinc5().mmnrow = 3;
    hsinc5().mmncol = 9;
    err.clear();
    pqpreq(err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
}

// Rows come from E_p and E_x, 3 + 6, since E_y has status b; columns come from p and x. The
// largest variable is big, with 12000 x 1000 components.
TEST_F(ModelSizesTest, ModelReportMatchesItsGolden)
{
    const std::int32_t k = model->set("K", {}, 12000);
    const std::int32_t t = model->set("T", {}, 1000);
    hsinc1().pgdsim = true;
    model->variable("p", {com}, 'c');
    model->variable("x", {com, reg}, 'c');
    model->variable("y", {}, 'b');
    model->variable("big", {k, t}, 'b');     // 12 million
    model->variable("z", {reg}, 's');
    model->variable("q", {com}, 'B');
    model->variable("w", {k}, 'o');          // 12 thousand
    model->equation("E_p", {com});
    model->equation("E_x", {com, reg});
    model->equation("E_y", {}, 'b');
    ErrMsg err;
    SystemSizes sizes;
    pqapr2(true, sizes, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(sizes.rows, 9);
    EXPECT_EQ(sizes.cols, 9);
    EXPECT_EQ(sizes.maxComponents, 12000000);
    EXPECT_EQ(hsinc1().vcdim(2, 2), 2);
    // x has two arguments; the dimension after them holds 1, which leaves a product unchanged.
    EXPECT_EQ(hsinc1().vcdim(2, 3), 1);
    const std::string report = tables::testing::joinLines(terminal());
    EXPECT_EQ(report, tables::testing::golden("model_report.txt", report));
}

// 65536 x 65536 does not fit in 32 bits, so the blank error shows that nothing was tested. The
// rows start at 5 to prove that zeros are written.
TEST_F(ModelSizesTest, ReportSwitchOffGivesZerosAndTestsNothing)
{
    const std::int32_t s = model->set("S", {}, 65536);
    model->variable("huge", {s, s}, 'c');
    model->equation("E", {s, s});
    SystemSizes sizes;
    sizes.rows = 5;
    ErrMsg err;
    pqapr2(false, sizes, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(sizes.rows, 0);
    EXPECT_EQ(sizes.maxComponents, 0);
    EXPECT_TRUE(terminal().empty());
}

// a and b each have 46341 x 23200 = 1075111200 components. That fits for the columns, which count
// a alone, but both together make 2150222400.
TEST_F(ModelSizesTest, FirstFailingSizeTestWins)
{
    // Rows and columns fit, condensed plus backsolved components do not.
    const std::int32_t s = model->set("S", {}, 46341);
    const std::int32_t h = model->set("H", {}, 23200);
    hsinc1().pgdsim = true;
    model->variable("a", {s, h}, 'c');
    model->variable("b", {s, h}, 'b');
    model->equation("E", {});
    ErrMsg err;
    SystemSizes sizes;
    pqapr2(true, sizes, err);
    EXPECT_EQ(err.trimmed(), "E-Too many condensed+backsolved components");
    EXPECT_TRUE(terminalHas("It seems that there are more than 2147483647 total")) << terminalText();
    EXPECT_TRUE(terminalHas("components in all condensed+backsolved variables."));
    EXPECT_TRUE(terminalHas("At present VARNOCK does not allow this."));
    EXPECT_FALSE(terminalHas("simulation"));
    EXPECT_FALSE(terminalHas("MODEL REPORT"));
}

// Sizes are cut, not rounded: 9999.9 gives 9999, and 9999999 still counts in thousands. 1.0e12f is
// really 999999995904, yet 1000000 million is expected.
TEST_F(ModelSizesTest, ReportSizes)
{
    struct Case {
        float value;
        std::string text;
    };
    const Case cases[] = {{0.0f, "0"},           {9999.9f, "9999"},          {10000.0f, "10 thousand"},
                          {9999999.0f, "9999 thousand"}, {12345678.0f, "12 million"}, {1.0e12f, "1000000 million"}};
    for (const Case& c : cases) {
        std::string text = services::blanks(20);
        ErrMsg err;
        zvrpsize(c.value, text, err);
        EXPECT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(text, c.text + std::string(20 - c.text.size(), ' '));
    }
    // "12 million" needs 10 characters; a field of 8 is refused rather than filled with a
    // shortened number.
    std::string shortText = services::blanks(8);
    ErrMsg err;
    zvrpsize(12345678.0f, shortText, err);
    EXPECT_EQ(err.trimmed(), "E-OutputString too short");
    err.clear();
    zvrpsize(-1.0f, shortText, err);
    EXPECT_EQ(err.trimmed(), "E-Expect InputReal to be positive");
}

// p and y are the levels variables with results, 3 + 2 = 5 values. vclvc1 skips z, so its entries
// 1 to 3 stand for p, x and y.
TEST_F(ModelSizesTest, LevelsVariables)
{
    model->variable("p", {com}, 'c', true);
    model->variable("z", {reg}, 's', true);   // not a variable with results
    model->variable("x", {com, reg}, 'b', false);
    model->variable("y", {reg}, 'b', true);
    model->sizeVariables();
    ErrMsg err;
    pqlevc(err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(hsinc5().tlval, 5);
    EXPECT_EQ(hsinc1().vclvc1(1), 'y');
    EXPECT_EQ(hsinc1().vclvc1(2), 'n');
    EXPECT_EQ(hsinc1().vclvc1(3), 'y');
    // Three variables have results, so a numbvc of 2 disagrees with the model and pqlevc stops.
    hsinc1().numbvc = 2;
    pqlevc(err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected KBVC");
}

}  // namespace
