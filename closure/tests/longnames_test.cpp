// Names longer than the room a reader keeps for them, before an argument
// list, in every statement kind that reads one: an ordinary refusal of the
// unknown name (its first 25 characters shown), never an internal error.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/closurestatements.hpp"
#include "closure/shocks.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using testing::Kit;
using V = std::vector<std::int32_t>;

// Runs the exogenous/endogenous reader and the shock reader on statements whose variable name is a
// long run of underscores ending in p, followed by an argument list. Each test loads one
// statement, switches recovery off, calls the reader with tables taken from the shared kit, then
// looks at the returned error and the internal-error flag. Loading has to succeed first, because
// the same error variable is then passed to the reader.
class LongNames : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        command::install();
        enterTempDir();
    }
    void TearDown() override
    {
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
    CondensedSystem system() const
    {
        // Filled by position, so this order must follow the declaration of CondensedSystem.
        return {kit.count(), kit.names,      kit.levels, kit.components, kit.argCounts,
                kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
    }
    Kit kit;
};

TEST_F(LongNames, ClosureStatementNameBeyondTheWordRoom)
{
    // With the final p the names are 61, 80, 81 and 151 characters long, so two of them fall on
    // either side of 80.
    for (const std::size_t prefix : {60u, 79u, 80u, 150u}) {
        SCOPED_TRACE(prefix);
        // Without this, the message left by the previous length could satisfy the terminal check
        // below.
        clearOutput();
        ErrMsg err = load({"exogenous " + std::string(prefix, '_') + "p(COM,REGX) s ;", "rest endogenous ;"});
        ASSERT_OK(err);
        services::zvscmf(1);
        services::zvsrec(0);   // statements of a Command file: no recovery
        std::string map(Kit::kColumns, 'u');
        V exo(6, 0), endo(6, 0), exList(30, 0), endList(30, 0), work1(6, 0), work2(6, 0);
        ClosureLists lists{map, exo, endo, exList, endList};
        enincf(system(), lists, 6, "MMCOMP", 0, work1, work2, false, err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode") << terminalText();
        // The shortest prefix is 60 underscores, so the 25 characters shown are all underscores
        // and one expected text serves every length.
        EXPECT_TRUE(terminalHas(" Unknown variable '" + std::string(25, '_') + "'.")) << terminalText();
        EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred) << terminalText();
    }
}

TEST_F(LongNames, ShockStatementNameBeyondTheWordRoom)
{
    ShockModel model;
    model.system = system();
    model.kinds = kit.variableKinds;
    model.variables = kit.count();
    model.vcNames = kit.names;
    model.vcLevel = kit.vcLevel;
    model.vcLevelText = kit.vcLevelText;
    // Taken from the name table so that the count cannot drift from it.
    model.coefficients = static_cast<std::int32_t>(kit.csNames.size());
    model.userCoefficients = Kit::kUserCoefficients;
    model.csNames = kit.csNames;
    model.csCalculated = kit.csCalculated;
    model.csPostsim = kit.csPostsim;
    model.csArgCounts = kit.csArgCounts;
    model.csArgStart = kit.csArgStart;
    model.csArgSets = kit.csArgSets;
    // The counts add up to 21 components; with no variable partly exogenous, the list of component
    // numbers stays empty.
    const V exo{6, 3, 1, 4, 4, 3}, exList;   // every component exogenous
    for (const std::size_t prefix : {60u, 100u}) {
        SCOPED_TRACE(prefix);
        clearOutput();
        ErrMsg err = load({"shock " + std::string(prefix, '_') + "p(COM,REGX) = 1 2 3 4 ;"});
        ASSERT_OK(err);
        services::zvscmf(1);
        services::zvsrec(0);
        V counts(6, 0), list(Kit::kColumns, 0), comp(30, 0);
        std::vector<float> shock(40, 0.0f);
        ShockResult result;
        result.counts = counts;
        result.list = list;
        result.shock = shock;
        cmchsh(model, {exo, exList, 0}, {}, comp, result, err);
        // The same refusal as for a closure statement, though the line naming the variable is not
        // checked here.
        EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode") << terminalText();
        EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred) << terminalText();
    }
}

}  // namespace
}  // namespace closure
