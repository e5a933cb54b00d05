// The closure of a run with a Command file: which source is taken, the
// refusals of the sources, a file whose variables differ from the model's,
// and an invalid closure's report.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "closure/closuresource.hpp"
#include "closure/environment.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/install.hpp"
#include "command/startchecks.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using testing::Kit;
using V = std::vector<std::int32_t>;

class ClosureSource : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
        command::install();
        harray::install();
    }
    void TearDown() override
    {
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
    // An Environment file of the kit's variables with p exogenous (or the
    // given names and exogenous counts).
    void writeFile(const std::string& name, std::vector<std::string> names = {}, V exo = {})
    {
        if (names.empty()) names = kit.names;
        if (exo.empty()) exo = V{6, 0, 0, 0, 0, 0};
        V endo(6, 0);
        for (std::size_t v = 0; v < 6; ++v) endo[v] = kit.components[v] - exo[v];
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath(name), "new", "unformatted", opened, err);
        const StoredClosure c{"kit", 1, "the kit", 6, names, kit.components, exo, endo, 0, {}, 0, {}};
        writeEnvironment(unit, false, "tester", c, err);
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
    }
    ErrMsg run(const Lines& statements, bool luAllowed = false)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        map = std::string(Kit::kColumns, 'u');
        exo.assign(6, 0);
        endo.assign(6, 0);
        lists.map = map;
        lists.exo = exo;
        lists.endo = endo;
        lists.exList = exList;
        lists.endList = endList;
        system = {kit.count(), kit.names,   kit.levels,   kit.components, kit.argCounts,
                  kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
        r.system = &system;
        r.closure = &lists;
        r.ncol = Kit::kColumns;
        r.totrow = 15;
        r.capacity = 6;
        r.luAllowed = luAllowed;
        services::zvunit("new", r.unit, err);
        r.balance = {kit.count(), kit.names, kit.components, kit.argCounts, kit.argSets, 0, {}, {}, {},
                     kit.setNames, kit.sizes, {}, {}, {}, {}};
        clearOutput();
        closureFromCommandFile(r, err);
        return err;
    }

    Kit kit;
    std::string map;
    V exo, endo, exList = V(30, 0), endList = V(30, 0);
    ClosureLists lists;
    CondensedSystem system;
    ClosureRun r;
};

TEST_F(ClosureSource, SourcesInOrderOfPrecedence)
{
    writeFile("a.en4");
    writeFile("b.en4", {}, V{0, 3, 0, 0, 0, 3});   // also valid: 6 exogenous
    ErrMsg err = run({"take closure from environment file b ;", "use environment file a ;"});
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, (V{6, 0, 0, 0, 0, 0}));   // from a
    EXPECT_FALSE(command::zvcm().taken(1));
    EXPECT_TRUE(terminalHas("(Completed specifying a closure.)"));
    // The file read is an input of the run.
    bool listed = false;
    for (const auto& in : command::runInputNames()) listed = listed || command::sameFileName(in.name, tempPath("a.en4"), 1);
    EXPECT_TRUE(listed);

    err = run({"take closure from environment file b ;"});
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, (V{0, 3, 0, 0, 0, 3}));
}

TEST_F(ClosureSource, ModifyClosureFromAFile)
{
    writeFile("a.en4");
    const ErrMsg err = run({"modify closure from environment file a ;", "exogenous q ;", "endogenous p 1 2 3 ;"});
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, (V{3, 3, 0, 0, 0, 0}));
    EXPECT_TRUE(r.modifyEnvironment);
    EXPECT_EQ(map.substr(0, 10), "nnnxxxxxxn");
    EXPECT_EQ(V(exList.begin(), exList.begin() + lists.exLength), (V{4, 5, 6}));
}

TEST_F(ClosureSource, Refusals)
{
    writeFile("a.en4");
    writeFile("other.en4", {padded("p", 15), padded("q", 15), padded("t", 15), padded("k", 15), padded("z", 15),
                            "longvariablenam"});
    struct Case {
        Lines statements;
        bool luAllowed;
        std::string message;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"take closure from environment file a ;", "take closure from solution file b ;"},
         false,
         "E-Repeated command not allowed here",
         {"Found more than one command beginning with"}},
        {{"use lu file a ;", "exogenous p ;"}, true, "E-Error in command file input", {"Error in command file syntax"}},
        {{"use lu file a ;"}, false, "E-Cannot use LU file", {" Cannot use LU file here. Can only take closure from it."}},
        {{"take closure from environment file other ;"},
         false,
         "E - Error in batch mode",
         {"  The 'Equations' file indicates that variable number 3", "  has name 's'",
          "  is that its name is 't'.", "is not compatible with your model.)",
          " (Giving up attempt to specify a closure.)"}},
        {{"take closure from environment file none ;"}, false, "E - Error in batch mode", {}},
        {{"rest endogenous ;", "exogenous p 1 ;"},
         false,
         "E - Error in batch mode",
         {"  Current Closure on Command file:", " ! SCALARS (ie MACROS)", " End of Closure on Command file.",
          " %% E-Environment not ok for using.", "   (You require 5 more exogenous.)"}},
        // No source and no closure statements: nothing is specified.
        {{"verbal description = none ;"}, false, "E-not all variables specified exogenous or endogenous", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        const ErrMsg err = run(c.statements, c.luAllowed);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text() << "\n" << terminalText();
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        ErrMsg ignore;
        services::clseq(r.unit, "keep", ignore);
        services::zvunit("end", r.unit, ignore);
    }
}

// Caller "xq" reports an invalid closure as the statements that would give
// it, variable by variable, the partly chosen ones with their components.
TEST_F(ClosureSource, InvalidClosureReportOfXq)
{
    r.caller = "xq";
    const ErrMsg err = run({"rest endogenous ;", "exogenous p 1 3-4 ;"});
    EXPECT_TRUE(err.startsWith("E - Error in batch mode")) << err.text();
    const Lines& t = terminal();
    std::size_t from = 0;
    while (from < t.size() && t[from] != "   Current Closure on Command file:") ++from;
    ASSERT_LT(from, t.size()) << terminalText();
    // Each terminal line starts with the engine's blank (a blank line is
    // two blanks).
    const Lines expected{"   Current Closure on Command file:",
                         "  ",
                         " Exogenous",
                         "  ",
                         " p",
                         "  1, 3, 4",
                         "  ;",
                         "  ",
                         " Endogenous",
                         "  ",
                         " p",
                         "  2, 5, 6",
                         " q",
                         " s",
                         " k",
                         " z",
                         " longvariablenam",
                         "  ;",
                         "  ",
                         "  End of Closure on Command file.",
                         "  ",
                         "  ",
                         "  %% E-Environment not ok for using."};
    const Lines report(t.begin() + static_cast<std::ptrdiff_t>(from),
                       t.begin() + static_cast<std::ptrdiff_t>(std::min(t.size(), from + expected.size())));
    EXPECT_EQ(report, expected) << terminalText();
}

// The same at the terminal: the answers typed as a stored-input script.
class ClosureAtTerminal : public ClosureSource {
protected:
    ErrMsg ask(const Lines& answers, std::int64_t totrow, bool recovery)
    {
        ErrMsg err;
        services::zvscmf(0);
        services::zvsrec(recovery ? 1 : 0);
        map = std::string(Kit::kColumns, 'u');
        exo.assign(6, 0);
        endo.assign(6, 0);
        lists.map = map;
        lists.exo = exo;
        lists.endo = endo;
        lists.exList = exList;
        lists.endList = endList;
        lists.exLength = 3;   // left by an earlier attempt
        lists.endLength = 5;
        system = {kit.count(), kit.names,   kit.levels,   kit.components, kit.argCounts,
                  kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
        r = ClosureRun{};
        r.system = &system;
        r.closure = &lists;
        r.ncol = Kit::kColumns;
        r.totrow = totrow;
        r.capacity = 6;
        r.luAllowed = true;
        services::zvunit("new", r.unit, err);
        typeLines(answers);
        clearOutput();
        enini(r, err);
        return err;
    }
};

TEST_F(ClosureAtTerminal, WholeModelChoices)
{
    // All endogenous is valid when the rows equal the columns.
    ErrMsg err = ask({"n", ""}, 21, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(r.giveUp);
    EXPECT_EQ(endo, kit.components);
    EXPECT_EQ(lists.exLength + lists.endLength, 0);
    EXPECT_TRUE(terminalHas("(Completed specifying a closure.)"));

    // All exogenous is not: giving up in batch mode is at once, with no error.
    err = ask({"x", "g"}, 21, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(r.giveUp);
    EXPECT_TRUE(terminalHas("   (You require 21 more endogenous.)"));

    // In recovery mode the user may think again: g, then n, back to the menu.
    err = ask({"x", "g", "n", "n", "u"}, 21, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(r.giveUp);
    EXPECT_EQ(endo, kit.components);
}

TEST_F(ClosureAtTerminal, ExistingClosureOnAFile)
{
    writeFile("a.en4");
    ErrMsg err = ask({"e", "e", "a", "u"}, 15, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, (V{6, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(r.luOpen);

    // An LU file whose closure alone is taken is read as an Environment
    // file and closed.
    writeFile("b.lu4");
    err = ask({"e", "l", "b", "c", "u"}, 15, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, (V{6, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(r.luOpen);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen), 0);

    // Both closure and decomposition: the LU file stays open.
    err = ask({"e", "l", "b", "", "u"}, 15, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(r.luOpen);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen), 1);
    ErrMsg ignore;
    services::clseq(r.unit, "keep", ignore);
}

}  // namespace
}  // namespace closure
