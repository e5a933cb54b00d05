// The closure's routines over the toy model's pair as a program reads it:
// the component numbering, the condensed-variable tables the closure
// driver prepares, and a closure built from Command-file statements.
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/arguments.hpp"
#include "closure/closurestatements.hpp"
#include "closure/componenttext.hpp"
#include "closure/driverprep.hpp"
#include "closure/tests/support/toykit.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using V = std::vector<std::int32_t>;
using Texts = std::vector<std::string>;

using services::whole;

// The suite's name for the loaded kit.
class ToyKit : public testing::ToyKitFixture {};

// The set and subset statements of the pair have run: the sizes, the names
// and the subset tables are those the component texts and the closure
// statements read.
TEST_F(ToyKit, SetsAsTheStatementsLeaveThem)
{
    const auto& t5 = tables::hsinc5();
    ASSERT_EQ(t5.numst, 7);
    EXPECT_EQ((V{t5.ssz(1), t5.ssz(2), t5.ssz(3), t5.ssz(4), t5.ssz(5), t5.ssz(6), t5.ssz(7)}),
              (V{3, 2, 2, 4, 3, testing::kToyKitIndustries, 0}));
    EXPECT_EQ(t5.stelst(6), 'u');
    const SetTables sets = runSetTables();
    Texts regx;
    for (std::int32_t k = 0; k < t5.ssz(3); ++k)
        regx.push_back(services::trimmed(sets.elements[static_cast<std::size_t>(t5.elad(3) + k - 1)]));
    EXPECT_EQ(regx, (Texts{"row", "usa"}));
    ASSERT_EQ(t5.numss, 2);
    EXPECT_EQ((V{tables::hsinc6().ssmp(t5.ssmpst(1)), tables::hsinc6().ssmp(t5.ssmpst(1) + 1)}), (V{3, 1}));
    EXPECT_EQ(t5.ssios(2), 1);
}

// p(COM,REG): component 6 is (mfg, row), positions (2,3), both ways through
// the sizes the set statements gave.
TEST_F(ToyKit, ComponentSixOfP)
{
    const auto& m = tables::hsinc1();
    const auto& t5 = tables::hsinc5();
    ASSERT_EQ(services::trimmed(m.vcnam(1)), "p");
    const V sizes{t5.ssz(m.vcstn(1)), t5.ssz(m.vcstn(2))};
    ErrMsg err;
    V positions(2, 0);
    zvcnta(6, 2, sizes, positions, err);
    ASSERT_OK(err);
    EXPECT_EQ(positions, (V{2, 3}));
    EXPECT_EQ(zvparg('f', 7, 2, sizes, positions, err), 6);
    ASSERT_OK(err);
    const ObjectTables variables{head.numvc, whole(m.vcnam), whole(m.vcnind), whole(m.vcstn)};
    std::string text(40, ' ');
    std::int32_t length = 0;
    zvcta2(1, 6, variables, runSetTables(), ",", false, text, length, err);
    ASSERT_OK(err);
    EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), "p(mfg,row)");
}

// The driver's preparation over the pair: seven condensed variables (the
// complementarity's four among them), eight with results (b added), the
// levels names from the coefficients that hold them.
TEST_F(ToyKit, CondensedVariableTable)
{
    EXPECT_EQ(head.numcvc, 7);
    EXPECT_EQ(head.numbvc, 8);
    EXPECT_EQ(head.numeq, 6);
    std::string statuses;
    for (std::int32_t e = 1; e <= head.numeq; ++e) statuses += tables::hsinc1().eqstat(e);
    EXPECT_EQ(statuses, "cebccc");
    ErrMsg err;
    prepare(err);
    ASSERT_OK(err);
    EXPECT_EQ(cvcnin, (V{2, 1, 0, 1, 1, 1, 0}));
    EXPECT_EQ(cvcstn, (V{2, 1, 1, 1, 1, 1}));
    const std::string none = padded("", 12);
    EXPECT_EQ(cvclvn, (Texts{none, padded("QLEV", 12), none, padded("ELEV", 12), none, none, none}));
    EXPECT_EQ(bvclvn, (Texts{none, padded("QLEV", 12), none, none, padded("ELEV", 12), none, none, none}));
    EXPECT_EQ(components, (V{6, 3, 1, 3, 3, 3, 1}));
}

// A closure from the Command file: p over the subset REGX (listed out of
// REG's order) and the scalar exogenous, the rest endogenous.
TEST_F(ToyKit, CommandFileClosure)
{
    ErrMsg err;
    prepare(err);
    ASSERT_OK(err);
    const std::int32_t columns = std::accumulate(components.begin(), components.end(), 0);
    ASSERT_EQ(columns, 20);
    err = load({"exogenous p(COM,REGX) g ;", "rest endogenous ;"});
    ASSERT_OK(err);
    services::zvscmf(1);
    std::string map(static_cast<std::size_t>(columns), 'u');
    V exo(7, 0), endo(7, 0), exList(columns, 0), endList(columns, 0), work1(7, 0), work2(7, 0);
    ClosureLists closure{map, exo, endo, exList, endList};
    enincf(system(), closure, 7, "MMCOMP", 0, work1, work2, false, err);
    ASSERT_OK(err) << terminalText();
    // p's components 1, 2 (usa) and 5, 6 (row) exogenous.
    EXPECT_EQ(map, "xxnnxx" "nnn" "x" "nnnnnnnnnn");
    EXPECT_EQ(exo, (V{4, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(endo, (V{2, 3, 0, 3, 3, 3, 1}));
    EXPECT_EQ(V(exList.begin(), exList.begin() + closure.exLength), (V{1, 2, 5, 6}));
    EXPECT_EQ(V(endList.begin(), endList.begin() + closure.endLength), (V{3, 4}));
}

}  // namespace
}  // namespace closure
