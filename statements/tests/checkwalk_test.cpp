// The check walk: which reduction is the failing one, the operands' records
// at that moment, and the structural errors of a statement.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/checkwalk.hpp"
#include "statements/parserstacks.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "tables/runtables.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::RunFixture;
using testing::I;
using testing::TokenListBuilder;
using Texts = std::vector<std::string>;

// Each test builds a token list, walks it with a reported error type and count, and compares the
// operands left on VESK at the failing reduction. The tables hold just enough coefficients,
// variables and sets for the tokens used.
class CheckWalkTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // Emptied first, so that nothing left by an earlier test shows in the sizes allocated
        // below.
        tables::hsinc1() = tables::Hsinc1{};
        tables::hsinc5() = tables::Hsinc5{};
        ErrMsg err;
        tables::allcs(6, err);
        tables::allvc(2, err);
        tables::allst("p", 1, err);
        ASSERT_FALSE(err.isError());
        tables::hsinc1().numcs = 6;
        // Coefficient 6 is the only one given an index here, which is why the lists write it with
        // an argument and the others without.
        tables::hsinc1().csnind(6) = 1;
        tables::hsinc1().numvc = 2;
        tables::hsinc5().numst = 1;
    }

    // Puts the list on VESK as the report does and walks it, the values
    // built after the last record.
    WalkResult walk(const TokenListBuilder& b, std::string_view kind, ArithErrorType type, std::int32_t reported,
                    ErrMsg& err, std::int32_t outputStart = -1)
    {
        const std::int32_t n = b.size();
        // The stack holds the n records and, after them, the values built by the walk. These can
        // be longer than the records because of added brackets, so there is room for ten entries
        // per record.
        freshStack(qbavek, qbstack().VESK.allocated(), 10 * n, err);
        for (std::int32_t k = 1; k <= n; ++k) qbstack().VESK(k) = b.records()(k);
        WalkRequest rq;
        rq.kind = kind;
        rq.first = 1;
        rq.last = n;
        rq.outputStart = outputStart < 0 ? n : outputStart;
        rq.errorType = type;
        // The count is stored under its own error type: with 2 under Divz the walk looks for the
        // second division.
        rq.reported[static_cast<std::size_t>(type)] = reported;
        WalkResult r;
        qbrwov2(rq, r, err);
        return r;
    }
    static Texts records(std::int32_t from, std::int32_t to)
    {
        Texts t;
        for (std::int32_t p = from; p <= to; ++p) t.push_back(qbstack().VESK(p));
        return t;
    }
    static Texts firstOperand(const WalkResult& r)
    {
        // The operands lie next to each other at the top of the stack, the second one last. With
        // top 20 and lengths 3 and 1 the first is 17 to 19 and the second is 20.
        return records(r.top - r.firstLength - r.secondLength + 1, r.top - r.secondLength);
    }
    static Texts secondOperand(const WalkResult& r) { return records(r.top - r.secondLength + 1, r.top); }
};

TEST_F(CheckWalkTest, DivisionsGroupFromTheLeft)
{
    TokenListBuilder b;
    // C2 / C3 / C4 has two divisions. The second one divides the result of the first, so its first
    // operand is the whole of C2 / C3.
    b.op("BFM").cs(1).op(":=").cs(2).op("/").cs(3).op("/").cs(4).op("EFM");
    ErrMsg err;
    WalkResult r = walk(b, "fm", ArithErrorType::Divz, 2, err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(firstOperand(r), (Texts{"C2  ", "O/  ", "C3  "}));
    EXPECT_EQ(secondOperand(r), (Texts{"C4  "}));
    // More divisions reported than the statement holds: the walk ends normally.
    r = walk(b, "fm", ArithErrorType::Divz, 3, err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(r.found, 0);
}

TEST_F(CheckWalkTest, PowersWithoutBracketsKeepUnreadRecords)
{
    // Each reduced power adds four brackets: built from position 1 on, the
    // values would overwrite the records of c and EFM before they are read.
    TokenListBuilder b;
    // Nine records, so the values start behind position 9. The first power, C2 ^ C3, is the first
    // operand of the second one, with brackets round both of its parts.
    b.op("BFM").cs(1).op(":=").cs(2).op("^").cs(3).op("^").cs(4).op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Power, 2, err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(firstOperand(r), (Texts{"O(  ", "C2  ", "O)  ", "O^  ", "O(  ", "C3  ", "O)  "}));
    EXPECT_EQ(secondOperand(r), (Texts{"C4  "}));
}

TEST_F(CheckWalkTest, NegatedPowerReducesThePowerFirst)
{
    TokenListBuilder b;
    // Stands for -C2^2 * C3 / C4. The power is taken before the minus sign, so the brackets
    // enclose the power and the sign stays outside. The product comes before the division from the
    // left and is its first operand as a whole.
    b.op("BFM").cs(1).op(":=").op("RN").cs(2).op("^").rc("2").op("*").cs(3).op("/").cs(4).op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Divz, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(firstOperand(r), (Texts{"ORN ", "O(  ", "O(  ", "C2  ", "O)  ", "O^  ", "O(  ", "R2  ", "O)  ", "O)  ",
                                      "O*  ", "C3  "}));
}

TEST_F(CheckWalkTest, FunctionsAreCountedByName)
{
    TokenListBuilder b;
    // SQRT stands between the two LOGE calls and must not be counted, so the second LOGE is the
    // one with C4 + C5 as its argument.
    b.op("BFM").cs(1).op(":=").fn("LOGE").op("BFARG").cs(2).op("EFARG").op(")").op("R+");
    b.fn("SQRT").op("BFARG").cs(3).op("EFARG").op(")").op("R+");
    b.fn("LOGE").op("BFARG").cs(4).op("R+").cs(5).op("EFARG").op(")").op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Loge, 2, err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_EQ(r.found, 1);
    // A function has one operand, which is given as the second; it keeps the records that open and
    // close the argument.
    EXPECT_EQ(r.firstLength, 0);
    EXPECT_EQ(secondOperand(r), (Texts{"XBFA", "C4  ", "OR+ ", "C5  ", "XEFA"}));
}

TEST_F(CheckWalkTest, ConditionalSumBecomesOneValue)
{
    TokenListBuilder b;
    // The sum with its condition and closing record is reduced to a single value before the
    // division, so all twelve records form the first operand.
    b.op("BFM").cs(1).op(":=").sum(1, 1).op("BCOND").cs(6, {I(1)}).op("GT").rc("0").op("ECOND");
    b.cs(6, {I(1)}).op("ESUM").op("/").cs(2).op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Divz, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(firstOperand(r), (Texts{"XRSU", "I1  ", "S1  ", "XBCO", "C6  ", "I1  ", "OGT ", "R0  ", "XECO", "C6  ",
                                      "I1  ", "XESU"}));
}

TEST_F(CheckWalkTest, ConditionalExpressionClosedBySumEnd)
{
    // IF(i IN set 1, b) / c, its end written by the compiler as ESUM.
    TokenListBuilder b;
    // The walk must take ESUM as the end of the conditional expression that BCE opened; the value
    // it builds is closed with OECE instead.
    b.op("BFM").cs(1).op(":=").op("BCE").op("BCOND").token("in", 1).op("IN").token("st", 1).op("ECOND");
    b.cs(2).op("ESUM").op("/").cs(3).op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Divz, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    ASSERT_EQ(r.found, 1);
    EXPECT_EQ(firstOperand(r), (Texts{"OBCE", "XBCO", "I1  ", "OIN ", "S1  ", "XECO", "C2  ", "OECE"}));
    EXPECT_EQ(secondOperand(r), (Texts{"C3  "}));
}

TEST_F(CheckWalkTest, RasMatrixEndsTheWalk)
{
    TokenListBuilder b;
    // The argument is never closed and "junk" is no known operator, so the absence of an error
    // shows that the walk stops at the function's name and does not read on.
    b.op("BFM").cs(1).op(":=").fn("RAS_MATRIX").op("BFARG").op("junk").op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Divz, 1, err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(r.found, 0);
}

TEST_F(CheckWalkTest, StructuralErrors)
{
    // message is compared with the start of the error only, as some errors go on with details of
    // the statement.
    struct Case {
        const char* name;
        std::string kind;
        TokenListBuilder list;
        const char* message;
    };
    std::vector<Case> cases;
    // The reference points into cases and is lost when the next case makes the vector grow, so
    // each list has to be completed in the same statement that adds it.
    auto add = [&](const char* name, std::string kind, const char* message) -> TokenListBuilder& {
        cases.push_back({name, kind, TokenListBuilder{}, message});
        return cases.back().list;
    };
    add("no :=", "fm", "E-Expected :=").op("BFM").cs(1).op("R+").cs(2).op("EFM");
    add("backsolve lhs", "bs", "E-Expected LHS of backsolve").op("BEQ").cs(1).op(":=").cs(2).op("EEQ");
    add("formula lhs", "fm", "E-Expected LHS of update/formula").op("BFM").vc(1).op(":=").cs(2).op("EFM");
    add("condition on ALL", "sm", "E-ALL condition not allowed in eq/bs")
        .op("BEQ").all(1, 1).op("BCOND").cs(2).op("GT").cs(3).op("ECOND").cs(2).op("EALL").op("EEQ");
    add("begin", "fm", "E-Begin operator expected. TKOP=BUD").op("BUD").cs(1).op("EUD");
    add("first token", "fm", "E-BEQ operator expected").cs(1);
    add("operand expected", "fm", "E-Invalid operator for state 1: *").op("BFM").cs(1).op(":=").op("*").op("EFM");
    add("operator expected", "fm", "E-Expected OP in state 2").op("BFM").cs(1).op(":=").cs(2).cs(3).op("EFM");
    add("sum closed by EPROD", "fm", "E-UNEXPECTED OPERATIONS").op("BFM").cs(1).op(":=").sum(1, 1).cs(2).op("EPROD").op("EFM");
    add("records after the end", "fm", "E-problem at EEQ").op("BFM").cs(1).op(":=").cs(2).op("EFM").cs(2);
    add("bracket left open", "fm", "E-Invalid use of an operation").op("BFM").cs(1).op(":=").op("(").cs(2).op("EFM");
    add("types", "sm", "E-Unexpected value types").op("BEQ").cs(2).op("R+").vc(2).op("EEQ");
    add("logical argument", "fm", "E-UNEXPECTED VALUE TYPE")
        .op("BFM").cs(1).op(":=").fn("LOGE").op("BFARG").cs(2).op("GT").cs(3).op("EFARG").op(")").op("EFM");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrMsg err;
        walk(c.list, c.kind, ArithErrorType::Divz, 1, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
    }
    // The output is not cleared between the cases, so these lines may come from whichever case
    // wrote them. The last one belongs to "records after the end": its list has six records and
    // ends with EFM at the fifth, so the sixth is still unread.
    EXPECT_TRUE(terminalHas("LV1=1, LV2=1"));
    EXPECT_TRUE(terminalHas("QBRWOE. VT=\"l\""));
    EXPECT_TRUE(terminalHas(" [TOPOP=\"(     \"]"));
    EXPECT_TRUE(terminalHas("NXTPOS=6, RDEND=6"));
}

TEST_F(CheckWalkTest, PrecedenceWords)
{
    // Blanks after a short operator do not matter, but an entirely blank word and one that fills
    // all six characters are length errors. -1000 is returned with every error, and err is cleared
    // before the next call so that each message is seen alone.
    ErrMsg err;
    EXPECT_EQ(qbprec("^", err), 5);
    EXPECT_EQ(qbprec("BFM   ", err), 150);
    EXPECT_EQ(qbprec("ABCDEF", err), -1000);
    EXPECT_TRUE(err.startsWith("E-Length error for 'ABCDEF'"));
    err.clear();
    EXPECT_EQ(qbprec("      ", err), -1000);
    EXPECT_TRUE(err.startsWith("E-Length error for '      '"));
    err.clear();
    EXPECT_EQ(qbprec("ZZ", err), -1000);
    EXPECT_TRUE(err.startsWith("E-Unknown operator: ZZ    "));
}

TEST_F(CheckWalkTest, StacksGrowPastTheirFirstRoom)
{
    TokenListBuilder b;
    b.op("BFM").cs(1).op(":=");
    // The list comes to 12007 records: 3 before the terms, 12000 for them and 4 after. Division
    // binds tighter than R+, so its first operand is C3 alone although the whole sum is still
    // waiting on the stacks.
    for (int k = 0; k < 6000; ++k) b.cs(2).op("R+");
    b.cs(3).op("/").cs(4).op("EFM");
    ErrMsg err;
    const WalkResult r = walk(b, "fm", ArithErrorType::Divz, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(firstOperand(r), (Texts{"C3  "}));
}

}  // namespace
}  // namespace statements
