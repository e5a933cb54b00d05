// The expression text of a token list: names, operators as written,
// brackets by depth and the line breaks.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/exprtext.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using services::testing::RunFixture;
using testing::E;
using testing::I;
using testing::M;
using testing::P;
using testing::TokenListBuilder;

// Fills the shared tables with a small model whose numbers the token lists refer to: cs(2) is A,
// I(1) is i and set 1 is COM. The tables are replaced by fresh ones first, so nothing from a
// preceding test remains.
class ExprTextTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        tables::hsinc1() = tables::Hsinc1{};
        tables::hsinc5() = tables::Hsinc5{};
        tables::hsinc3() = tables::Hsinc3{};
        ErrMsg err;
        tables::allcs(5, err);
        tables::allvc(2, err);
        tables::allst("p", 2, err);
        tables::allin(3, err);
        ASSERT_FALSE(err.isError());
        auto& t1 = tables::hsinc1();
        t1.numcs = 5;
        const char* cs[] = {"X", "A", "B", "MAPPINGNAME1", "COEFFICIENT1"};
        // Number of indices of each name in cs, in the same order; B takes none, A takes two.
        const std::int32_t nind[] = {1, 2, 0, 1, 1};
        for (int c = 1; c <= 5; ++c) {
            t1.csnam(c) = padded(cs[c - 1], 12);
            t1.csnind(c) = nind[c - 1];
        }
        t1.numvc = 2;
        t1.vcnam(1) = padded("p_X", 15);
        t1.vcnind(1) = 1;
        auto& t5 = tables::hsinc5();
        t5.numst = 2;
        t5.stnm(1) = padded("COM", 12);
        t5.stnm(2) = padded("REG", 12);
        // Set 1 has two elements starting at address 1 of stel, so E(1, 1) prints as "food". Set 2
        // gets no elements here and is used by name only.
        t5.stelst(1) = 'k';
        t5.ssz(1) = 2;
        t5.elad(1) = 1;
        t5.numin = 3;
        t5.innam(1) = padded("i", 12);
        t5.innam(2) = padded("j", 12);
        t5.innam(3) = padded("INDEXNAME123", 12);
        auto& t3 = tables::hsinc3();
        ASSERT_TRUE(t3.stel.allocate({2}, services::blanks(12)));
        t3.mmel = 2;
        t3.stel(1) = padded("food", 12);
        t3.stel(2) = padded("manuf", 12);
    }

    // Prints records 1 to b.size() and returns just this call's lines. The caller's err is passed
    // on as it is, so a test that goes on after an error clears it first.
    Lines print(const TokenListBuilder& b, ErrMsg& err)
    {
        clearOutput();
        qbcndm2(TokenCaller::Pqhs, 0, b.records(), 1, b.size(), err);
        return terminal();
    }
};

TEST_F(ExprTextTest, FormulaWithElementsBracketsAndSums)
{
    TokenListBuilder b;
    b.op("BFM").cs(1, {I(1)}).op(":=").cs(2, {I(1), E(1, 1)}).op("*");
    // Bracket shapes depend on depth and repeat after three: the outermost pair is {}, then [],
    // then (), and the fourth is {} again, which gives {[({B})]}.
    for (int k = 0; k < 4; ++k) b.op("(");
    b.cs(3);
    for (int k = 0; k < 4; ++k) b.op(")");
    // M(4, I(2, 1), -1) nests an index in a mapping: j+1 inside, -1 outside. Together with its
    // coefficient it is a piece of 33 characters that no longer fits behind the condition, hence
    // the second line in the expected text.
    b.op("R+").sum(2, 1).op("BCOND").cs(3).op("GT").rc("0").op("ECOND").cs(4, {M(4, I(2, 1), -1)}).op("ESUM");
    b.op("EFM");
    ErrMsg err;
    // Each line is followed by an empty one; a real constant keeps the
    // blanks of its last record.
    EXPECT_EQ(print(b, err), (Lines{R"(       X(i) = A(i,"food") * {[({B})]} + SUM(j,COM: B GT 0   ,)", "  ",
                                    "       MAPPINGNAME1(MAPPINGNAME1(j+1)-1))", "  "}));
    EXPECT_FALSE(err.isError()) << err.text();
}

TEST_F(ExprTextTest, PointersZeroPosAndAssertions)
{
    TokenListBuilder b;
    // A pointer numbered 3 prints as *03, both as a sum index and as an argument. The number 3
    // given to vc is one above the mmnvc of 2 set below, and that prints as Zero. A negative cs
    // number stands for an assertion.
    b.op("ISUM").token("i*", 3).token("st", 2).vc(3, {}).op("ESUM").op("V+").token("$p").arg(I(1)).token("st", 2).op("R+").cs(-1, {P(3)});
    tables::hsinc1().mmnvc = 2;
    aritherror().currentIGTP = "as";
    ErrMsg err;
    EXPECT_EQ(print(b, err), (Lines{"       SUM(*03,REG,Zero) + $POS(i , REG ) + Assertion(*03)", "  "}));
    EXPECT_FALSE(err.isError()) << err.text();
    // The same token list now fails, because a negative cs number is accepted with "as" but not
    // with "fm".
    aritherror().currentIGTP = "fm";
    print(b, err);
    EXPECT_TRUE(err.startsWith("E-unexpected currentIGTP with tkint<0"));
}

TEST_F(ExprTextTest, LongPiecesStartTheirOwnLine)
{
    TokenListBuilder b70, b71;
    // The piece has 70 characters: four names with their opening brackets take 4 * 13 = 52,
    // INDEXNAME123+1 takes 14 and the closing brackets 4. Offset 10 in b71 adds one digit, and 71
    // is refused.
    b70.cs(5, {M(4, M(4, M(4, I(3, 1))))});
    b71.cs(5, {M(4, M(4, M(4, I(3, 10))))});
    ErrMsg err;
    // 70 characters: the piece's own empty line, then the empty line of a
    // text whose next column plus length exceeds 75, then the text itself
    // ending at column 75.
    EXPECT_EQ(print(b70, err),
              (Lines{"  ", "  ", "  ", "  ",
                     "       COEFFICIENT1(MAPPINGNAME1(MAPPINGNAME1(MAPPINGNAME1(INDEXNAME123+1))))", "  "}));
    EXPECT_FALSE(err.isError());
    print(b71, err);
    EXPECT_TRUE(err.startsWith("E-NUMADD too long"));
}

// An item that would end at column 75 on a line holding text goes to the
// next line: the next column plus its length exceeds 75.
TEST_F(ExprTextTest, ItemReachingColumn75StartsTheNextLine)
{
    TokenListBuilder b;
    // Seventeen times "B + " fills 68 characters. The opening bracket still fits behind them, but
    // the one-character B after it does not, so the line breaks between the two. Another repeat
    // count would miss this boundary.
    for (int k = 0; k < 17; ++k) b.cs(3).op("R+");
    b.op("(").cs(3).op(")");
    ErrMsg err;
    std::string first = "       ";
    for (int k = 0; k < 17; ++k) first += "B + ";
    first += "{";
    EXPECT_EQ(print(b, err), (Lines{first, "  ", "       B}", "  "}));
    EXPECT_FALSE(err.isError()) << err.text();
}

TEST_F(ExprTextTest, IgnoredTokensAreCountedWarnings)
{
    TokenListBuilder b;
    // The unknown operator is record 2 and the unknown token type record 3, the numbers the
    // warnings show. Both are skipped and B is still printed.
    b.cs(3).op("XX").token("ar", 2).op("EFM");
    ErrMsg err;
    const Lines out = print(b, err);
    EXPECT_TRUE(err.startsWith("W-Unexpected token encountered in QBCNDM2")) << err.text();
    EXPECT_TRUE(terminalHas(" %%W Record number 2 ignored. TKTP is 'op'."));
    EXPECT_TRUE(terminalHas(R"(  [TKOP="XX"])"));
    EXPECT_TRUE(terminalHas(" %%W Record number 3 ignored. TKTP is 'ar'."));
    EXPECT_TRUE(terminalHas("      B"));
    std::int32_t count = 0;
    // err holds a warning text only, so the number of warnings is taken from the run's counter.
    services::zvwrn("hm", count);
    EXPECT_EQ(count, 2);
}

TEST_F(ExprTextTest, EmptyRangeAndConditionErrors)
{
    TokenListBuilder b;
    b.op("EFM");
    ErrMsg err;
    EXPECT_TRUE(print(b, err).empty());
    TokenListBuilder c;
    // ECOND without an open condition, and below it BCOND outside a sum, are errors rather than
    // ignored tokens.
    c.op("ECOND");
    print(c, err);
    EXPECT_TRUE(err.startsWith("E-MOSK problem"));
    err.clear();
    TokenListBuilder d;
    d.op("BCOND");
    print(d, err);
    EXPECT_TRUE(err.startsWith("E-Expect TPMOSK > 0"));
}

}  // namespace
}  // namespace statements
