// Shock statements over Command-file fixtures on the kit: values typed,
// selected and converted, additional and target shocks, the ordered store
// with later variables moved up, and the refusals.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/sh0x.hpp"
#include "closure/shocks.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/install.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/realwrite.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"
#include "services/fileopen.hpp"
#include "services/units.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using testing::Kit;
using V = std::vector<std::int32_t>;
using F = std::vector<float>;

// Each test edits `kit`, `exo`, `exList` or `settings`, calls `run()` with Command-file
// statements, then reads the outcome through `shocks()`, `counts` and `shockList()`, or through
// the returned error and the terminal text. The four inputs keep their values from one `run()` to
// the next inside a test, so an edit stays in force until it is undone. GoogleTest builds a new
// fixture object for every test, so these edits do not reach the next one.
class Shocks : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        command::install();
        harray::install();
        enterTempDir();
    }
    void TearDown() override
    {
        // The command-file services are set to an empty value while the base fixture is still up;
        // its own TearDown comes last.
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
    // Built anew for each `run()`, so a test that edits `kit` between two runs, such as a changed
    // name or level text, has the edit in the next call.
    ShockModel model() const
    {
        ShockModel m;
        // Filled by position: the order must follow the members of `system`, and two entries of
        // the same type could be swapped without a compile error.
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
        return m;
    }
    // Loads the statements and takes the shocks from them; the closure has
    // every component exogenous but q("eu").
    ErrMsg run(const Lines& statements, std::size_t room = 40)
    {
        // A load error returns before the results are reset, so `shock`, `counts`, `list` and
        // `result` then still belong to the previous run. Check the error before reading them.
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        services::zvsrec(0);
        // Drops what loading printed and what earlier runs left, so a check that some text is
        // absent concerns this call of `cmchsh` alone.
        clearOutput();
        // `room` is the whole size of the shock array, and tests pass a small one to reach the
        // limit. The -1 fill makes a place that was never written stand out.
        shock.assign(room, -1.0f);
        // One entry for each of the six variables. Starting from -1 shows that an expected 0 was
        // written for a variable without shocks, not merely left there.
        counts.assign(6, -1);
        list.assign(20, 0);
        // `result` is cleared and pointed at the vectors only after they have been sized, because
        // `assign` may move their storage. The tests read the values back from the vectors, and
        // only the lengths from `result`.
        result = {};
        result.counts = counts;
        result.list = list;
        result.shock = shock;
        V comp(30, 0);
        cmchsh(model(), {exo, exList, static_cast<std::int32_t>(exList.size())}, settings, comp, result, err);
        return err;
    }
    // A Header Array shock file written by the project's writer.
    struct Array {
        std::string header;
        harray::Sizes7 sizes;
        F values;
    };
    // Writes each array whole, as one block, to a new file in the temporary directory. The ASSERT
    // inside ends only this helper, not the test that called it.
    void writeHar(const std::string& name, const std::vector<Array>& arrays)
    {
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath(name), "new", "unformatted", opened, err);
        ASSERT_EQ(opened, 1);
        for (const Array& a : arrays) {
            harray::RealBlock b;
            b.array = a.values;
            // The same sizes serve as the full dimensions and as the size of the block, so one
            // call writes the complete array. Their product has to be the number of values given.
            b.dims = a.sizes;
            b.size = a.sizes;
            harray::put7r(unit, a.header, b, "shocks", false, err);
        }
        // The file is closed before its unit number is given up, and before any shock statement
        // opens it by name.
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
    }
    // Only the first `result.total` places hold shocks; the rest of the room is left out. The
    // values run variable after variable, and by component within a variable.
    F shocks() const { return F(shock.begin(), shock.begin() + result.total); }
    // Component numbers only of variables shocked in part. A fully shocked variable is known from
    // its count, so "shock k = uniform 2" gives a count of 4 and an empty list.
    V shockList() const { return V(list.begin(), list.begin() + result.listLength); }

    Kit kit;
    // Exogenous components of each variable, in the order p, q, the one-component third variable,
    // k, z and longvariablenam. All are fully exogenous except q, which has 2 of its 3.
    V exo{6, 2, 1, 4, 4, 3};
    // Which components of q are exogenous. Variables that are wholly exogenous have no entries
    // here, so changing a count in `exo` to a partial one calls for entries here too.
    V exList{1, 3};
    ShockSettings settings;
    F shock;
    V counts, list;
    ShockResult result;
};

// Whatever the order of the statements, the store must end sorted by variable and then by
// component, with `counts` and `list` in step. In the second case k's four values are stored
// first, yet p's 5 and later 6 end up before them, giving 5 6 1 2 3 4 9.
TEST_F(Shocks, ValuesEndInComponentOrder)
{
    struct Case {
        Lines statements;
        F shocks;
        V counts;
        V list;
    };
    // "select from" takes values by component number: q, exogenous in 1 and 3, gets 1 and 3 out of
    // 1 2 3. Compounding 10 with 10 gives 100 (1.1 x 1.1 - 1) = 21, and 10 with 6 gives 16.6. An
    // "achange" of 5 is measured on the original level: 100 goes to 110, then 115, hence 15 and
    // not the 15.5 of compounding.
    const Case cases[] = {
        // The second statement names lower components: merged into place.
        {{"shock p 2 4 = 20 40 ;", "shock p 1 3 = 10 30 ;"}, {10, 20, 30, 40}, {4, 0, 0, 0, 0, 0}, {1, 2, 3, 4}},
        // A later variable's block moves up when an earlier variable grows.
        {{"shock k = 1 2 3 4 ;", "shock p 2 = 5 ;", "shock longvariablenam 3 = 9 ;", "shock p 6 = 6 ;"},
         {5, 6, 1, 2, 3, 4, 9}, {2, 0, 0, 4, 0, 1}, {2, 6, 3}},
        // A partly exogenous variable named alone: its exogenous components.
        {{"shock q = 7 8 ;"}, {7, 8}, {0, 2, 0, 0, 0, 0}, {1, 3}},
        {{"shock q = select from 1 2 3 ;"}, {1, 3}, {0, 2, 0, 0, 0, 0}, {1, 3}},
        // An argument list out of component order with "select from".
        {{"shock p(COM,REGX) = select from 1 2 3 4 5 6 ;"}, {1, 2, 5, 6}, {4, 0, 0, 0, 0, 0}, {1, 2, 5, 6}},
        {{"shock k = uniform 2 ;"}, {2, 2, 2, 2}, {0, 0, 0, 4, 0, 0}, {}},
        {{"shock k = 3*1 2 ;"}, {1, 1, 1, 2}, {0, 0, 0, 4, 0, 0}, {}},
        // Additional shocks: compounded for "p", added for "c", new where none was.
        {{"shock z 1 = 10 ;", "ashock z 1 = 10 ;"}, {21, }, {0, 0, 0, 0, 1, 0}, {1}},
        {{"shock longvariablenam 1 = 10 ;", "ashock longvariablenam 1 = 10 ;"}, {20}, {0, 0, 0, 0, 0, 1}, {1}},
        {{"shock z 3 = 10 ;", "ashock z 2 3 = 5 6 ;"}, {5, 16.6f}, {0, 0, 0, 0, 2, 0}, {2, 3}},
        {{"ashock z 4 = 4 ;", "shock z 1 = 1 ;"}, {1, 4}, {0, 0, 0, 0, 2, 0}, {1, 4}},
        // A target replaces a plain shock.
        {{"shock z 1 2 = 10 20 ;", "tshock z 2 = 3 ;"}, {10, 3}, {0, 0, 0, 0, 2, 0}, {1, 2}},
        // Levels, changes and percentage changes from the declared levels.
        {{"final_level z 1 = 110 ;"}, {10}, {0, 0, 0, 0, 1, 0}, {1}},
        {{"final_level q 1 = 60 ;"}, {10}, {0, 1, 0, 0, 0, 0}, {1}},
        {{"percent_change q 3 = 10 ;"}, {5}, {0, 1, 0, 0, 0, 0}, {3}},
        {{"change z 1 = 5 ;"}, {5}, {0, 0, 0, 0, 1, 0}, {1}},
        {{"shock z 1 = 10 ;", "achange z 1 = 5 ;"}, {15}, {0, 0, 0, 0, 1, 0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front() + (c.statements.size() > 1 ? " " + c.statements[1] : ""));
        const ErrMsg err = run(c.statements);
        ASSERT_OK(err) << terminalText();
        // The sizes must agree before the loop below indexes both vectors.
        ASSERT_EQ(shocks().size(), c.shocks.size());
        // A tolerance, because compounded values such as 16.6 come out of float arithmetic and
        // need not match the literal exactly.
        for (std::size_t i = 0; i < c.shocks.size(); ++i) EXPECT_NEAR(shocks()[i], c.shocks[i], 1e-4f) << i;
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(shockList(), c.list);
    }
}

// An element argument over IND, whose elements have no names, is the
// user's mistake in a shock statement too.
TEST_F(Shocks, AnElementOfASetWithoutNamesIsRefused)
{
    const ErrMsg err = run({"shock z(\"b\") = 1 ;"});
    EXPECT_TRUE(err.startsWith("E-Set has no element names: give component numbers")) << err.text();
    // The refusal must count as a mistake in the user's statement, so the flag for an internal
    // error has to stay unset.
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred) << terminalText();
    EXPECT_TRUE(terminalHas("  The elements of the required set 'IND' have no names:")) << terminalText();
}

TEST_F(Shocks, RateOfAnAdValoremPower)
{
    // Power 1.2 (rate 20) raised by 10 % to rate 22: 100 (1.22 - 1.2) / 1.2.
    ASSERT_OK(run({"shock k 1 2 = rate% 10 ;"})) << terminalText();
    // Worked through: 0.02 / 1.2 is 0.0166667, so a 10 % rise in the rate is a shock of 1.6666667
    // % to the power.
    EXPECT_NEAR(shock[0], 1.6666667f, 2e-6f);
    // Both components start from the same rate and get the same rise, so they must agree to the
    // last bit and not just within the tolerance above.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(shock[0]), std::bit_cast<std::uint32_t>(shock[1]));
    EXPECT_TRUE(terminalHas(R"(Rate% values:)")) << terminalText();
    EXPECT_TRUE(terminalHas("Shock values (percent changes):"));
}

TEST_F(Shocks, EchoSummarisesEqualValues)
{
    ASSERT_OK(run({"shock k = uniform 2 ;"}));
    EXPECT_TRUE(terminalHas("  All 4 are equal to 2.")) << terminalText();
    // Two equal values are listed as they are, without the summary line that four of them get.
    // This check relies on `run()` having cleared the text of the first call.
    ASSERT_OK(run({"shock k 1 2 = 2 2 ;"}));
    EXPECT_FALSE(terminalHas("are equal to")) << terminalText();
}

TEST_F(Shocks, ComplementarityAndClosureAnalysis)
{
    // Turns the third variable into the complementarity one by its name alone, padded to the width
    // of 15.
    kit.names[2] = services::padded("$del_Comp", 15);
    ASSERT_OK(run({"shock z 2 = 4 ;"})) << terminalText();
    // The automatic 1 comes before the 4 because its variable comes before z, though the only
    // statement names z.
    EXPECT_EQ(shocks(), (F{1.0f, 4.0f}));
    EXPECT_EQ(counts, (V{0, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(terminalHas(" (Complementarity variable $del_Comp automatically shocked by 1.)"));
    // With no statement the automatic shock is dropped: the run stops.
    EXPECT_EQ(run({"exogenous p ;"}).trimmed(), "E-No shock statements");
    settings.autoShocks = false;
    ASSERT_OK(run({"shock z 2 = 4 ;"}));
    EXPECT_EQ(shocks(), (F{4.0f}));

    // The automatically shocked variable has no exogenous component: a
    // select-from statement on it is passed over only when sh0x allows it.
    settings.autoShocks = true;
    // The count in `exo` is what decides here; the variable keeps its name, so it is still shocked
    // automatically.
    exo[2] = 0;
    EXPECT_EQ(run({"shock $del_Comp = select from 5 ;"}).trimmed(), "E-Unexpected input in non-recovery mode");
    // This flag lives in the shared block and not in the fixture, so it is put back to 0 by hand
    // further down.
    blocks::sh0x().noneExogenousOk = 1;
    ASSERT_OK(run({"shock $del_Comp = select from 5 ;", "shock z 2 = 4 ;"})) << terminalText();
    // Only the statement is passed over. The automatic shock of 1 is still there, ahead of z's 4.
    EXPECT_EQ(shocks(), (F{1.0f, 4.0f}));
    EXPECT_TRUE(terminalHas("  are exogenous, so none will be shocked.")) << terminalText();
    blocks::sh0x().noneExogenousOk = 0;
    exo[2] = 1;
    settings.autoShocks = false;

    // Closure analysis: one zero shock on the first exogenous component.
    settings.closureAnalysis = true;
    // The very statements that were refused above for having no shock are accepted once closure
    // analysis is on.
    ASSERT_OK(run({"exogenous p ;"})) << terminalText();
    EXPECT_EQ(shocks(), (F{0.0f}));
    EXPECT_EQ(counts, (V{1, 0, 0, 0, 0, 0}));
    // The zero goes to one of p's six components, so p is shocked in part and component 1 must be
    // listed.
    EXPECT_EQ(shockList(), (V{1}));
    EXPECT_TRUE(terminalHas(" [No shock statements so put in one shock of zero.]"));
}

// Each case is checked on the returned error, and on a terminal line where one is given; an empty
// `line` means that the error alone is compared.
TEST_F(Shocks, Refusals)
{
    struct Case {
        Lines statements;
        std::string message;
        std::string line;
    };
    // A shock followed by one "ashock" or "tshock" on the same component is accepted elsewhere;
    // here a second target-type statement is what fails. In "1 2*3" the repeat gives 1 3 3, three
    // values for two components, hence "at least 3". For q, component 2 is refused because it is
    // not exogenous.
    const Case cases[] = {
        {{"shock z 1 = 10 ;", "ashock z 1 = 1 ;", "tshock z 1 = 3 ;"},
         "E-NOTNEW > 0 after CHAI1V called (tshock case)",
         "[Cannot give two Target-types to the same component of a variable.]"},
        {{"tshock z 1 = 10 ;", "tshock z 1 = 3 ;"}, "E-NOTNEW > 0 after CHAI1V called (tshock case)", ""},
        {{"ashock z 1 = 10 ;", "ashock z 1 = 3 ;"}, "E-NOTNEW > 0 after CHAI1V called (ashock case)", ""},
        {{"shock z 1 = 1 ;", "change z 1 = 2 ;"},
         "E-NOTNEW > 0 after CHAI1V called.",
         " Some components of \"z\" have been specified more than once."},
        {{"shock p 3 1 = 1 2 ;"}, "E-Component numbers not in increasing order",
         "   The components of 'p' are not in increasing order."},
        {{"shock k = 1 ;"}, "E-Too few shock values", " Expected to find 4 shock values for 'k', but found only 1."},
        {{"shock k 1 2 = 1 2*3 ;"}, "E-Too many shock values",
         " Expected to find 2 shock values for 'k', but found at least 3."},
        {{"shock k = x1 ;"}, "E-problem converting string to real(s) in shock command [2]", ""},
        {{"shock k = uniform x ;"}, "E-problem converting string to real in shock command [1]",
         " %% Expected a real number but found \"x\"."},
        {{"shock k = select from uniform 2 ;"}, "E-problem converting string to real(s) in shock command [2]", ""},
        {{"change q 1 = rate% 10 ;"}, "E-Rate% only allowed in shock statements", ""},
        {{"shock q 1 = rate% 10 ;"}, "E-Change variables not allowed with Rate%",
         " %% Change variables such as \"q\" are not allowed in"},
        {{"final_level longvariablenam = 1 2 3 ;"}, "E-Values of coeff not available",
         "  Hence the corresponding \"final_level\" statement is not allowed."},
        {{"shock s = 1 ;", "ashock s = 1 ;"}, "E-Invalid ashock statement",
         "  Hence not allowed for variable 's'."},
        {{"shock q 2 = 1 ;"}, "E-Unexpected input in non-recovery mode", ""},
        {{"final_level p 1 = 1 ;"}, "E-Values of coeff P_L not calculated", ""},
        {{"shock z 1 = 1 ;"}, "E-Unexpected CALLER: zz", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.back());
        // The last statement is valid in itself, and only the caller makes it fail. The caller is
        // set on every pass because `settings` carries over between runs.
        settings.caller = c.message == "E-Unexpected CALLER: zz" ? "zz" : "pq";
        EXPECT_EQ(run(c.statements).trimmed(), c.message) << terminalText();
        if (!c.line.empty()) {
            EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        }
    }
}

TEST_F(Shocks, NoRoomIsRefusedBeforeTheValuesAreRead)
{
    // 4 free places and 4 values need 8; the unreadable values are never reached.
    EXPECT_EQ(run({"shock k = a b c d ;"}, 7).trimmed(), "E-Parameter value problem");
    // The error shows the order of the checks: had the values been converted first, "a" would have
    // given a conversion error instead.
    EXPECT_TRUE(terminalHas(" (Need room in SHOCK array for at least 8 numbers.)")) << terminalText();
    // One place more is enough, so the limit is exact: 8 passes where 7 fails.
    ASSERT_OK(run({"shock k = 1 2 3 4 ;"}, 8));
    EXPECT_EQ(shocks(), (F{1, 2, 3, 4}));
}

TEST_F(Shocks, ZeroLevelRefusesALevelOrChange)
{
    // The fifth variable, z, gets a declared level of zero, from which no percentage change leads
    // to another level.
    kit.vcLevelText[4] = services::padded("0", 16);
    // Staying at zero is still possible and gives a shock of 0, so the refusal depends on the
    // target and not on the zero level alone.
    ASSERT_OK(run({"final_level z 1 = 0 ;"}));
    EXPECT_EQ(shocks(), (F{0.0f}));
    EXPECT_EQ(run({"final_level z 2 = 5 ;"}).trimmed(), "E-LEVEL not possible via %-change shock");
    EXPECT_TRUE(terminalHas("   Cannot move to levels value 5.0000000 via a percentage-change shock.")) << terminalText();
    // The declared level has no coefficient: the refusal names the variable.
    EXPECT_TRUE(terminalHas("   Original levels value of z(2) is zero."));
    EXPECT_EQ(run({"change z 2 = 5 ;"}).trimmed(), "E-CHANGE not possible via %-change shock");
}

// Sizes for a vector or a matrix: only the first two places are set, and the others keep what
// `kOnes7` holds. `dims(4)` describes 4 values and `dims(2, 3)` describes 6.
harray::Sizes7 dims(std::int32_t a, std::int32_t b = 1)
{
    harray::Sizes7 s = harray::kOnes7;
    s[0] = a;
    s[1] = b;
    return s;
}

// A NaN or an infinity on a Header Array shock file is refused where it is
// read, naming the file, the header and the value's place, not when the
// simulation meets it; so are those of a slice.
TEST_F(Shocks, NonFiniteValuesOnAShockFileAreRefusedAtTheirRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The bad values sit at different places, second and fourth, so the reported number is shown
    // to follow the position, counted from 1. The negative infinity shows that the sign is
    // reported as well.
    writeHar("shocks.har", {{"KNAN", dims(4), {1, nan, 3, 4}}, {"KINF", dims(4), {1, 2, 3, -inf}}});
    const struct {
        std::string header;
        Lines lines;
    } cases[] = {{"KNAN", {" %% Value number 2 read from header 'KNAN'", "    of shock file 'shocks.har'",
                           "    is NaN, which is not a finite number."}},
                 {"KINF", {" %% Value number 4 read from header 'KINF'", "    of shock file 'shocks.har'",
                           "    is -Infinity, which is not a finite number."}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const ErrMsg err = run({"shock k = file shocks.har header \"" + c.header + "\" ;"});
        EXPECT_EQ(err.trimmed(), "E-Value read is not a finite number") << terminalText();
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: CMCHSH)"));
    }
}

TEST_F(Shocks, ValuesFromShockFiles)
{
    // P23, P32 and P6 hold the same six values and differ only in shape, so an outcome that
    // differs between them comes from the sizes and not from the data.
    writeHar("shocks.har", {{"KSHK", dims(4), {1, 2, 3, 4}},
                            {"LSHK", dims(3), {7, 8, 9}},
                            {"P23", dims(2, 3), {11, 12, 13, 14, 15, 16}},
                            {"P32", dims(3, 2), {11, 12, 13, 14, 15, 16}},
                            {"P6", dims(6), {11, 12, 13, 14, 15, 16}},
                            {"K5", dims(5), {1, 2, 3, 4, 5}},
                            {"Q3", dims(3), {21, 22, 23}}});
    // Another file whose name differs only in case.
    writeHar("Shocks.har", {{"ZSHK", dims(4), {5, 6, 7, 8}}});
    // Two arrays on one text file. Each statement that names the file gets 31 32, even the second
    // one in the same run, so reading starts from the top and does not go on to the next array.
    writeTextFile(tempPath("two.txt"), {"2 real;", "31 32", "3 real;", "1 2 3"});
    struct Case {
        Lines statements;
        F shocks;
    };
    // Only "Shocks.har" has the header ZSHK, so taking the already open "shocks.har" for it could
    // not give 5 6 7 8.
    const Case cases[] = {
        // Two headers of one file.
        {{"shock k = file shocks.har header \"KSHK\" ;", "shock longvariablenam = file shocks.har header\"LSHK\" ;"},
         {1, 2, 3, 4, 7, 8, 9}},
        // A text file between two statements on the Header Array file, which is opened again.
        {{"shock k = file shocks.har header \"KSHK\" ;", "shock z 1 2 = file two.txt ;",
          "shock longvariablenam = file shocks.har header \"LSHK\" ;", "shock q = file two.txt ;"},
         {31, 32, 1, 2, 3, 4, 31, 32, 7, 8, 9}},
        // The open file serves only for the same name as written.
        {{"shock k = file shocks.har header \"KSHK\" ;", "shock z = file Shocks.har header \"ZSHK\" ;"},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        // Sizes in the variable's order, or a vector.
        {{"shock p = file shocks.har header \"P23\" ;"}, {11, 12, 13, 14, 15, 16}},
        {{"shock p = file shocks.har header \"P6\" ;"}, {11, 12, 13, 14, 15, 16}},
        {{"shock q = select from file shocks.har header \"Q3\" ;"}, {21, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.back());
        ASSERT_OK(run(c.statements)) << terminalText();
        // Exact comparison is right here, since these small whole numbers are held exactly in a
        // float and no conversion is applied to them.
        EXPECT_EQ(shocks(), c.shocks);
    }

    struct Refusal {
        std::string statement;
        std::string message;
        std::string line;
    };
    // P32 has the right number of values for p but its sizes are the wrong way round, and it is
    // refused where the plain vector P6 is accepted. A quoted header that is absent and a header
    // without quotes give different errors.
    const Refusal refusals[] = {
        {"shock p = file shocks.har header \"P32\" ;", "E-Error reading shocks", ""},
        {"shock k = file shocks.har header \"K5\" ;", "E-Error reading shocks",
         " Expected 4 values at header \"K5\" on file \"shocks.har\" but found 5."},
        {"shock k = file shocks.har header \"NONE\" ;", "E - Header not found on shock file", ""},
        {"shock k = file shocks.har header NONE ;", "E - Syntax error reading CMF shock statement",
         " Incorrect syntax for header name [NONE]"},
        {"shock k = file shocks.har header \"KSHK\" slice usa ;", "E - Syntax error reading CMF shock statement",
         " Incorrect syntax for slice element name [usa]"},
        {"shock k = file missing.har header \"KSHK\" ;", "E-Shock file not opened", ""},
        {"shock k = file two.txt ;", "E-Error reading shocks",
         " Expected 4 values on shock file \"two.txt\" but found 2."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.statement);
        EXPECT_EQ(run({r.statement}).trimmed(), r.message) << terminalText();
        if (!r.line.empty()) {
            EXPECT_TRUE(terminalHas(r.line)) << terminalText();
        }
    }
    // A slice of a labelled array: the element of whichever argument holds it.
    {
        const std::vector<std::string> sets{"COM", "REG"}, status{"k", "k"};
        // `elad` tells where the names of each set begin in `stel`, counted from 1: COM at food,
        // REG at usa. That gives 2 and 3 names, matching the sizes of the array.
        const std::vector<std::int32_t> numbers{0, 0}, elad{1, 3};
        const std::vector<std::string> stel{"food", "mfg", "usa", "eu", "row"};
        const F values{11, 12, 13, 14, 15, 16};
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath("slices.har"), "new", "unformatted", opened, err);
        harray::RealBlock b;
        b.array = values;
        b.dims = b.size = dims(2, 3);
        // Written with `put7re`, which takes the set and element labels; a slice is asked for by
        // element name, so the array needs them.
        harray::put7re(unit, "PSLC", b, harray::testing::labelled("PSLC", sets, status, numbers, elad, stel), "slices",
                       false, err);
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
    }
    ASSERT_OK(run({"shock p(COM,\"eu\") = file slices.har header \"PSLC\" slice \"eu\" ;"})) << terminalText();
    // The first argument varies fastest, so the six values fall into the pairs 11 12, 13 14 and 15
    // 16 for usa, eu and row. The slice for "eu" is the second pair.
    EXPECT_EQ(shocks(), (F{13, 14}));
    // "food" is an element of the first argument: three values.
    EXPECT_EQ(run({"shock k 1 2 = file slices.har header \"PSLC\" slice \"food\" ;"}).trimmed(), "E-Error reading shocks");
    // Fixing "food" leaves one value for each region, 11 13 15, which is one too many for the two
    // components named.
    EXPECT_TRUE(terminalHas(" Expected 2 values in slice \"food\" at header \"PSLC\"")) << terminalText();
    EXPECT_EQ(run({"shock k 1 2 = file slices.har header \"PSLC\" slice \"xx\" ;"}).trimmed(),
              "E - error reading slice of header array");

    // The Header Array file left open by one statement is closed when a later one fails.
    const auto shockFileOpen = [] {
        // Looks through the table of units for an open file of that name. The directory is
        // ignored, but upper and lower case count, so "Shocks.har" would not be found.
        for (const auto& u : services::zvbas1().units)
            if (u.file && std::filesystem::path(u.file->path()).filename() == "shocks.har") return true;
        return false;
    };
    // The first statement succeeds and leaves the file open for a later one; the second fails
    // because z needs four values.
    EXPECT_EQ(run({"shock k = file shocks.har header \"KSHK\" ;", "shock z = 1 ;"}).trimmed(), "E-Too few shock values");
    EXPECT_FALSE(shockFileOpen());
    ASSERT_OK(run({"shock k = file shocks.har header \"KSHK\" ;"}));
    // The file must be closed at the end of a successful run too, when no later statement is left
    // to use it.
    EXPECT_FALSE(shockFileOpen());

    // A header larger than the room left is a count that differs, not read.
    EXPECT_EQ(run({"shock k = file shocks.har header \"K5\" ;"}, 12).trimmed(), "E-Error reading shocks");
}

}  // namespace
}  // namespace closure
