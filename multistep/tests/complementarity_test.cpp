/*
 * Tests reading complementarity entries, checking their index rows, setting tolerances from
 * command statements, computing the memory need and rebuilding closure lists from column codes.
 * Except in the last two tests, which work on local arrays, the fixture first fills the global
 * tables::hscomp() with three valid complementarities. A test then changes an entry or loads
 * statements, calls the routine and looks at the ErrMsg, the tables or the captured terminal text.
 * Since hscomp() is shared state, tables3() has to run before any entry is read or changed.
 */
#include "multistep/complementarity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/cmfaccess.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace {

using multistep::CpRow;
using services::ErrMsg;

// A CPCHAR entry: kinds, name, lower and upper constants.
std::string entry(std::string_view kinds, std::string_view name, std::string_view lower = "", std::string_view upper = "")
{
    // The padding gives fixed columns: kinds in characters 1 to 3, name in 4 to 23, lower text in
    // 24 to 43, upper text in 44 to 63. For "Bsa" the bound kind is B, the lower kind s and the
    // upper kind a.
    return services::padded(kinds, 3) + services::padded(name, 20) + services::padded(lower, 20) +
           services::padded(upper, 20);
}

class ComplementarityTest : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
    }
    // Three complementarities, of kinds L, U and B, with valid entries
    // (5 coefficients, 9 variables).
    void tables3()
    {
        ErrMsg err;
        tables::pqalcp("p", 3, err);
        ASSERT_OK(err);
        auto& t = tables::hscomp();
        t.numcp = 3;
        const std::vector<std::string> chars{entry("Ls ", "CP_low", "0.0"), entry("U a", "Cp_High"),
                                             entry("Bsa", "cpboth", "-1.5")};
        for (std::int32_t i = 1; i <= 3; ++i) {
            t.cpchar(i) = chars[static_cast<std::size_t>(i - 1)];
            const std::vector<std::int32_t> rows{1, 2, 1, 2, 0, 3, 3, 0, 0, 0, 0};
            for (int r = 1; r <= 11; ++r) t.cpint(r, i) = rows[static_cast<std::size_t>(r - 1)];
        }
        // Two cells depart from the common rows so that a mixed-up index shows: complementarity 3
        // has coefficient 4 in row 6 where the others have 3, and complementarity 1 alone has a
        // nonzero row 9.
        t.cpint(6, 3) = 4;
        t.cpint(9, 1) = 5;
    }
};

TEST_F(ComplementarityTest, AccessorsReadTheFieldsOfCpchar)
{
    tables3();
    const auto& t = tables::hscomp();
    EXPECT_EQ(multistep::cpBoundKind(t, 3), 'B');
    EXPECT_EQ(multistep::cpLowerKind(t, 3), 's');
    EXPECT_EQ(multistep::cpUpperKind(t, 3), 'a');
    EXPECT_EQ(services::trimmed(multistep::cpName(t, 2)), "Cp_High");
    EXPECT_EQ(services::trimmed(multistep::cpLowerText(t, 3)), "-1.5");
    // The table's own cpint takes the row first and the complementarity second; this accessor
    // takes the complementarity first. UpperBound must read row 6, set to 4 above, and
    // LowerDifference row 9, set to 5.
    EXPECT_EQ(multistep::cpint(t, 3, CpRow::UpperBound), 4);
    EXPECT_EQ(multistep::cpint(t, 1, CpRow::LowerDifference), 5);
    // Kind s marks a constant and kind a a coefficient. The blank upper kind of complementarity 1
    // must also give false, or its row 6 would be taken for a bound it does not have.
    EXPECT_FALSE(multistep::lowerIsCoefficient(t, 3));
    EXPECT_TRUE(multistep::upperIsCoefficient(t, 3));
    EXPECT_TRUE(multistep::upperIsCoefficient(t, 2));
    EXPECT_FALSE(multistep::upperIsCoefficient(t, 1));
}

// CPINT entries index the coefficient and variable tables: each is checked
// against its table before use, rows 9 and 11 may be 0, and a bound that is
// a constant leaves its row unread.
struct RowCase {
    const char* name;
    std::int32_t complementarity;
    int row;
    std::int32_t value;
    bool accepted;
};
// GoogleTest picks this overload up by argument-dependent lookup and shows the case name in a
// failure; otherwise it would print the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }
class CpintRows : public ComplementarityTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(CpintRows, CheckedAgainstTheirTables)
{
    tables3();
    const RowCase& c = GetParam();
    // This is the only cell that departs from the valid tables, so the verdict can be put down to
    // it.
    tables::hscomp().cpint(c.row, c.complementarity) = c.value;
    ErrMsg err;
    const bool ok =
        multistep::checkComplementarities(tables::hscomp(), 5, 9, services::RoutineTrace{"PQCPMS"}, err);
    EXPECT_EQ(ok, c.accepted);
    if (c.accepted) EXPECT_OK(err);
    else EXPECT_TRUE(err.startsWith("E-Unexpected CPINT value " + std::to_string(c.value))) << err.trimmed();
}

// With 5 coefficients and 9 variables, 6 in row 1 and 10 in rows 3, 7 and 11 are each one too
// many. Row 6 is checked for complementarity 3 because its upper kind is a, while row 5 of
// complementarity 1 may hold 99 because its lower kind is s. The case names become part of the
// test names, so they must be unique and use letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, CpintRows,
    ::testing::Values(RowCase{"levels_beyond_coefficients", 1, 1, 6, false}, RowCase{"expression_zero", 1, 2, 0, false},
                      RowCase{"variable_beyond_variables", 2, 3, 10, false},
                      RowCase{"expression_variable_negative", 2, 4, -1, false},
                      RowCase{"used_upper_bound_zero", 3, 6, 0, false},
                      RowCase{"constant_lower_bound_not_read", 1, 5, 99, true},
                      RowCase{"dummy_beyond_variables", 1, 7, 10, false},
                      RowCase{"lower_difference_none", 1, 9, 0, true},
                      RowCase{"upper_difference_beyond", 3, 11, 10, false},
                      RowCase{"carried_row_not_read", 2, 8, -7, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- pqcpbt

struct ToleranceCase {
    const char* name;
    services::testing::Lines statements;
    // Element 0 belongs to complementarity 1. Refused cases leave both lists empty, because the
    // test returns before it would index them.
    std::vector<float> expression, variable;   // of the three complementarities
    const char* error;                          // blank: accepted
};
void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.name; }
class Tolerances : public ComplementarityTest, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(Tolerances, FromTheCommandFile)
{
    tables3();
    const ToleranceCase& c = GetParam();
    ASSERT_OK(load(c.statements));
    ErrMsg err;
    multistep::pqcpbt(true, err);
    if (*c.error != 0) {
        EXPECT_EQ(err.trimmed(), c.error) << terminalText();
        return;
    }
    ASSERT_OK(err) << terminalText();
    const auto& t = tables::hscomp();
    for (std::int32_t i = 1; i <= 3; ++i) {
        // Compared exactly, without a margin: the number in the statement must become the same
        // float as the literal in the case.
        EXPECT_EQ(t.cpeactol(i), c.expression[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_EQ(t.cpbactol(i), c.variable[static_cast<std::size_t>(i - 1)]) << i;
    }
    // Every tolerance statement is taken.
    std::int32_t left = 0;
    command::cmgnck("complementarity", left, err);
    EXPECT_EQ(left, 0);
}

// What a complementarity gets when no statement covers it.
constexpr float d = 0.00002f;
// A named statement beats the default in either file order: 0.5 for CPBOTH stands although the
// default 0.01 comes later. Names match without regard to case. Plain "tolerance" sets both kinds,
// so it clashes with a variable_tolerance for the same name, whichever comes first, while an
// expression and a variable tolerance for one name go together.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tolerances,
    ::testing::Values(
        ToleranceCase{"none", {}, {d, d, d}, {d, d, d}, ""},
        ToleranceCase{"default_expression", {"complementarity expression_tolerance = 0.001 ;"}, {0.001f, 0.001f, 0.001f},
                      {d, d, d}, ""},
        ToleranceCase{"default_and_named",
                      {"complementarity tolerance = 0.01 ;", "complementarity tolerance = 0.001 cp_high ;"},
                      {0.01f, 0.001f, 0.01f}, {0.01f, 0.001f, 0.01f}, ""},
        ToleranceCase{"named_before_default_in_file",
                      {"complementarity variable_tolerance = 0.5 CPBOTH ;", "complementarity tolerance = 0.01 ;"},
                      {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.5f}, ""},
        ToleranceCase{"expression_and_variable_named_alike",
                      {"complementarity expression_tolerance = 0.3 cp_low ;",
                       "complementarity variable_tolerance = 0.4 cp_low ;"},
                      {0.3f, d, d}, {0.4f, d, d}, ""},
        ToleranceCase{"tolerance_then_variable_conflict",
                      {"complementarity tolerance = 0.3 cp_low ;", "complementarity variable_tolerance = 0.4 cp_low ;"},
                      {}, {}, "E-conflict in setting complementarity tolerance"},
        ToleranceCase{"variable_then_tolerance_conflict",
                      {"complementarity variable_tolerance = 0.4 cp_low ;", "complementarity tolerance = 0.3 cp_low ;"},
                      {}, {}, "E-conflict in setting complementarity tolerance"},
        ToleranceCase{"default_twice_conflict",
                      {"complementarity expression_tolerance = 0.4 ;", "complementarity expression_tolerance = 0.3 ;"},
                      {}, {}, "E-conflict in setting complementarity tolerance"},
        ToleranceCase{"unknown_name", {"complementarity tolerance = 0.4 nosuch ;"}, {}, {},
                      "E-Complementarity name not found"},
        ToleranceCase{"not_a_number", {"complementarity tolerance = small ;"}, {}, {},
                      "E-real value complementarity tolerance not valid"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComplementarityTest, ToleranceMessagesShowTheStatement)
{
    tables3();
    ASSERT_OK(load({"complementarity tolerance = 0.4 nosuch ;"}));
    ErrMsg err;
    multistep::pqcpbt(true, err);
    EXPECT_TRUE(terminalHas(R"( Complementarity name "nosuch" not in model)")) << terminalText();
    EXPECT_EQ(markedWord(), "nosuch");

    ASSERT_OK(load({"complementarity tolerance = 0.4 cp_low ;", "complementarity tolerance = 0.5 cp_low ;"}));
    // err still holds the refusal of the first half and is emptied so that the second call starts
    // without an error.
    err.clear();
    multistep::pqcpbt(true, err);
    // The name appears as the table spells it, CP_low, not as the statement does; an unknown name
    // is quoted from the statement, there being no table spelling for it.
    EXPECT_TRUE(terminalHas(" Complementarity tolerance for complementarity CP_low has already been set.")) << terminalText();
}

TEST_F(ComplementarityTest, ToleranceAllocationSweep)
{
    tables3();
    // The first callable prepares the command file, the second is the code under test and hands
    // its message back through a fresh ErrMsg. The check on the returned count keeps the test from
    // passing when the sweep reports nothing made.
    const auto made = services::testing::sweepAllocationFailures(
        [&] { ASSERT_OK(load({"complementarity tolerance = 0.01 ;"})); },
        [&] {
            ErrMsg err;
            multistep::pqcpbt(true, err);
            return err;
        });
    EXPECT_GE(made, 1);
}

TEST_F(ComplementarityTest, WithoutCommandFileEveryToleranceIsTheDefault)
{
    tables3();
    // A value other than the default is planted so that the test fails if pqcpbt leaves the entry
    // alone.
    tables::hscomp().cpeactol(2) = 5.0f;
    ErrMsg err;
    multistep::pqcpbt(false, err);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hscomp().cpeactol(2), 0.00002f);
}

// ---------------------------------------------------------------- pqcpms

TEST_F(ComplementarityTest, MemoryNeedIsTheLargestComplementarity)
{
    tables3();
    // Coefficients 1 (A), 2 (A, B), 3 (B), 4 (A, B, C), 5 scalar; sets A 3, B 4, C 2.
    const std::vector<std::int32_t> ssz{3, 4, 2}, csnind{1, 2, 1, 3, 0}, csstn{1, 1, 2, 2, 1, 2, 3};
    // csstn is one flat list cut up by the index counts in csnind: set 1, then 1 and 2, then 2,
    // then 1, 2 and 3, and nothing for the scalar. The coefficient sizes are therefore 3, 3*4 =
    // 12, 4, 3*4*2 = 24 and 1.
    multistep::CoefficientSizes c{3, ssz, 5, csnind, csstn, 9};
    std::int32_t need = 0;
    ErrMsg err;
    multistep::pqcpms(need, c, err);
    ASSERT_OK(err);
    // 1: 3 + 12 (lower a constant); 2: 3 + 12 + 4 (upper coefficient 3);
    // 3: 3 + 12 + 24 (upper coefficient 4).
    EXPECT_EQ(need, 39);

    // The entries stay in place and only the count drops. With nothing to size the answer is 1,
    // not 0.
    tables::hscomp().numcp = 0;
    multistep::pqcpms(need, c, err);
    ASSERT_OK(err);
    EXPECT_EQ(need, 1);
}

TEST_F(ComplementarityTest, MemoryNeedRefusesEntriesOutsideTheTables)
{
    tables3();
    // There are five coefficients. The rows must be checked before sizes are looked up, as
    // coefficient 6 would lie past the end of csnind.
    tables::hscomp().cpint(2, 2) = 6;
    const std::vector<std::int32_t> ssz{3, 4, 2}, csnind{1, 2, 1, 3, 0}, csstn{1, 1, 2, 2, 1, 2, 3};
    std::int32_t need = 0;
    ErrMsg err;
    multistep::pqcpms(need, {3, ssz, 5, csnind, csstn, 9}, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected CPINT value 6")) << err.trimmed();
    EXPECT_TRUE(terminalHas("PQCPMS"));
}

// ---------------------------------------------------------------- pqcpep

TEST_F(ComplementarityTest, ListsRebuiltFromTheColumnCodes)
{
    // Three variables of 2, 3 and 1 components.
    const std::vector<std::int32_t> cvcncp{2, 3, 1};
    const std::string xn = "xx" "nxn" "n", yn = "yn" "nyn" "n";
    // The -1 filling shows that a count of 0 is really written and not left over.
    std::vector<std::int32_t> ex(3, -1), en(3, -1), sh(3, -1), exl(10, -1), enl(10, -1), shl(10, -1);
    multistep::ClosureLists l{ex, en, sh, exl, enl, shl};
    ErrMsg err;
    multistep::pqcpep({xn.data(), xn.size()}, {yn.data(), yn.size()}, 3, cvcncp, l, err);
    ASSERT_OK(err);
    EXPECT_EQ(ex, (std::vector<std::int32_t>{2, 1, 0}));
    EXPECT_EQ(en, (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_EQ(sh, (std::vector<std::int32_t>{1, 1, 0}));
    // Only variables that are partly in a state are listed, by component number within the
    // variable. Variable 1 is wholly exogenous and variable 3 has no exogenous component, so the
    // list holds just component 2 of variable 2.
    EXPECT_EQ(l.texlst, 1);
    EXPECT_EQ(exl[0], 2);
    EXPECT_EQ(l.tndlst, 2);
    EXPECT_EQ(enl[0], 1);
    EXPECT_EQ(enl[1], 3);
    // Variable 1 has one of two components shocked and variable 2 one of three, so both are
    // listed: component 1, then component 2.
    EXPECT_EQ(l.tshlst, 2);
    EXPECT_EQ(shl[0], 1);
    EXPECT_EQ(shl[1], 2);
}

TEST_F(ComplementarityTest, ListRebuildRefusesOtherLetters)
{
    const std::vector<std::int32_t> cvcncp{2};
    std::vector<std::int32_t> ex(1), en(1), sh(1), exl(4), enl(4), shl(4);
    multistep::ClosureLists l{ex, en, sh, exl, enl, shl};
    ErrMsg err;
    // The second string is valid here, so the error can come only from the q. In the next call x,
    // accepted in the first string, is refused in the second.
    multistep::pqcpep(std::string_view("xq"), std::string_view("nn"), 1, cvcncp, l, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CPXNAP character q");
    err.clear();
    multistep::pqcpep(std::string_view("xn"), std::string_view("nx"), 1, cvcncp, l, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CPSHAP character x");
}

}  // namespace
