// Shock values copied from a coefficient, and levels taken from a
// coefficient, over the model access layer's kit: the coefficient's values
// come through its storage.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/arguments.hpp"
#include "closure/shocks.hpp"
#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/install.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using V = std::vector<std::int32_t>;
using F = std::vector<float>;

// Condensed variables over the kit's sets: vu(S3,S2) 6 [0], vx(S3) 3 [6],
// v2(S2) 2 [9]; vu's levels are the coefficient UPD.
class ShockCoefficient : public modelaccess::testing::ModelKitFixture {
protected:
    // The kit's tables are built first because the later steps read kit.s3, kit.s2 and kit.upd
    // from them. Storage is allocated and numbered last, which gives each coefficient the values
    // 1, 2, 3 and so on that the expected shocks are worked out from.
    void SetUp() override
    {
        ModelKitFixture::SetUp();
        command::install();
        // One flat list for all variables, divided by argCounts {2, 1, 1}: the first two sets
        // belong to vu, the third to vx and the fourth to v2.
        argSets = {kit.s3, kit.s2, kit.s3, kit.s2};
        vcLevel = {kit.upd, 0, 0};
        tables::hsinc1().cscalc(kit.upd) = 'y';
        storage.allocateAll();
        storage.numberAll();
    }
    // The model is rebuilt from the global tables at each call, so a test can change a set size, a
    // calculated flag or exo between two runs and see the effect in the next.
    ErrMsg run(const Lines& statements)
    {
        const std::string path = tempPath("run.cmf");
        writeTextFile(path, statements);
        const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read);
        EXPECT_NE(unit, 0);
        ErrMsg err;
        command::readCommandFile(unit, err);
        // A read error returns before shock and result are renewed, so after one shocks() would
        // still show the previous run.
        if (err.isError()) return err;
        services::zvscmf(1);
        services::zvsrec(0);
        clearOutput();
        const tables::Hsinc1& m = tables::hsinc1();
        const tables::Hsinc5& t5 = tables::hsinc5();
        ShockModel model;
        model.system = {3, names, levels, components, argCounts, argSets, offsets, runSetTables(),
                        {t5.numst, whole(t5.stnm)}, runSubsetTables()};
        model.kinds = kinds;
        model.variables = 3;
        model.vcNames = names;
        model.vcLevel = vcLevel;
        model.vcLevelText = levelTexts;
        model.coefficients = m.numcs;
        // A negative userCoefficients stands for all the coefficients in the table; the last
        // refusal sets it to 1 instead.
        model.userCoefficients = userCoefficients < 0 ? m.numcs : userCoefficients;
        model.csNames = whole(m.csnam);
        model.csCalculated = whole(m.cscalc);
        model.csPostsim = whole(m.cspostsim);
        model.csArgCounts = whole(m.csnind);
        model.csArgStart = whole(m.csstnp);
        model.csArgSets = whole(m.csstn);
        // The fill of -1 is a value no test expects, so a place counted in the total but not
        // written shows up in the comparison.
        shock.assign(40, -1.0f);
        counts.assign(3, 0);
        list.assign(20, 0);
        result = {};
        result.counts = counts;
        result.list = list;
        result.shock = shock;
        V comp(30, 0);
        cmchsh(model, {exo, exList, static_cast<std::int32_t>(exList.size())}, {}, comp, result, err);
        return err;
    }
    F shocks() const { return F(shock.begin(), shock.begin() + result.total); }

    std::vector<std::string> names{padded("vu", 15), padded("vx", 15), padded("v2", 15)};
    std::vector<std::string> levels{padded("", 12), padded("", 12), padded("", 12)};
    // components, argCounts, argSets and offsets must agree: vu has 3 x 2 = 6 components from
    // offset 0, vx has 3 from offset 6, and v2 has 2 from offset 6 + 3 = 9.
    V components{6, 3, 2}, argCounts{2, 1, 1}, argSets, offsets{0, 6, 9};
    std::vector<char> kinds{'p', 'c', 'c'};
    V vcLevel;
    std::vector<std::string> levelTexts{padded("", 16), padded("", 16), padded("", 16)};
    std::int32_t userCoefficients = -1;
    // The counts equal the component counts, so every variable is wholly exogenous and exList can
    // stay empty.
    V exo{6, 3, 2};
    V exList;
    F shock;
    V counts, list;
    ShockResult result;
};

TEST_F(ShockCoefficient, ValuesOfACoefficient)
{
    // Storage order 1, 2, 3 ...: UPD(i, j) = i + 3 (j - 1); R3(i, j, l) = i + 3 (j - 1) + 6 (l - 1).
    ASSERT_OK(run({"shock vu = coefficient UPD ;"})) << terminalText();
    EXPECT_EQ(shocks(), (F{1, 2, 3, 4, 5, 6}));
    // Elements fix arguments: R3("r2", S2, "t1") over S2.
    ASSERT_OK(run({"shock v2 = coefficient R3(\"r2\",S2,\"t1\") ;"})) << terminalText();
    // "t1" is element 2 of its set, so l = 2: R3(2, 1, 2) = 2 + 0 + 6 = 8 and R3(2, 2, 2) = 2 + 3
    // + 6 = 11.
    EXPECT_EQ(shocks(), (F{8, 11}));
    EXPECT_TRUE(terminalHas("CoeffArgEltNo(1)=2")) << terminalText();
    // Zero marks the argument that runs over a set instead of being fixed at an element.
    EXPECT_TRUE(terminalHas("CoeffArgEltNo(2)=0"));
    EXPECT_TRUE(terminalHas("CoeffArgEltNo(3)=2"));
    // A select-from statement takes the chosen components of the whole variable.
    ASSERT_OK(run({"shock vu(\"r2\",S2) = select from coefficient UPD ;"})) << terminalText();
    // With "r2" fixed, vu's components are 2 and 2 + 3 = 5, and UPD holds 2 and 5 there.
    EXPECT_EQ(shocks(), (F{2, 5}));
}

TEST_F(ShockCoefficient, AnExtraArgumentOverOneElementMatches)
{
    // The storage must be released, allocated and numbered again, since it was laid out for the
    // old size of this set.
    tables::hsinc5().ssz(kit.s0) = 1;
    storage.releaseAll();
    storage.allocateAll();
    storage.numberAll();
    ASSERT_OK(run({"shock vx = coefficient EMPTY ;"})) << terminalText();
    EXPECT_EQ(shocks(), (F{1, 2, 3}));
}

TEST_F(ShockCoefficient, LevelsFromACoefficient)
{
    // Level of vu component 2 is UPD(2, 1) = 2: a final level of 4 is 100 %.
    ASSERT_OK(run({"final_level vu 2 = 4 ;"})) << terminalText();
    // The percentage change from 2 to 4 is 100 x (4 - 2) / 2 = 100.
    EXPECT_EQ(shocks(), (F{100.0f}));
    // The same statement now fails, because the level it needs has no calculated value behind it.
    tables::hsinc1().cscalc(kit.upd) = 'n';
    EXPECT_EQ(run({"final_level vu 2 = 4 ;"}).trimmed(), "E-Values of coeff UPD not calculated");
}

TEST_F(ShockCoefficient, Refusals)
{
    struct Case {
        std::string statement;
        std::string message;
    };
    // The last two cases fail on the arguments left free: UPD offers two where vx has one, and R3
    // with "t1" fixed still offers S3 and S2 where v2 has S2 alone.
    const Case cases[] = {
        {"shock vu 1 2 = coefficient UPD ;", "E-Var comp numbers not allowed with shock from coeff"},
        {"shock vu = coefficient NOPE ;", "E-Not a coeff"},
        {"shock v2 = coefficient PS ;", "E-Postsim coefficients not allowed"},
        {"shock vu = coefficient UPD(S3) ;", "E-Wrong number of arguments for coeff"},
        {"shock vu = coefficient UPD(C,S2) ;", "E-Not a subset"},
        {"shock vu = coefficient UPD(\"zz\",S2) ;", "E-Element not in expected set"},
        {"shock vx = coefficient UPD ;", "E-Var and coeff args do not match"},
        {"shock v2 = coefficient R3(S3,S2,\"t1\") ;", "E-Var and coeff args do not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(run({c.statement}).trimmed(), c.message) << terminalText();
    }
    // With a single coefficient counted as the user's, UPD falls outside that range, though the
    // statement itself worked before.
    userCoefficients = 1;
    EXPECT_EQ(run({"shock vu = coefficient UPD ;"}).trimmed(), "E-System-initiated coefficients not allowed");
}

TEST_F(ShockCoefficient, APartlyExogenousVariableTakesNoMoreValuesThanItNeeds)
{
    // Three of vu's six components are exogenous; UPD has six values.
    exo = {3, 3, 2};
    // Only vu needs entries here, as vx and v2 are still wholly exogenous.
    exList = {1, 3, 5};
    // A plain copy offers all six values for three places and is refused. The select-from form
    // below picks by component number, so components 1, 3 and 5 take UPD's values 1, 3 and 5.
    EXPECT_EQ(run({"shock vu = coefficient UPD ;"}).trimmed(), "E-Too many shock values");
    EXPECT_TRUE(terminalHas(" Expected to find 3 shock values for 'vu', but found at least 6.")) << terminalText();
    ASSERT_OK(run({"shock vu = select from coefficient UPD ;"})) << terminalText();
    EXPECT_EQ(shocks(), (F{1, 3, 5}));
}

}  // namespace
}  // namespace closure
