// The closure of a run with a Command file: which source is taken, the
// refusals of the sources, a file whose variables differ from the model's,
// and an invalid closure's report.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        writeEnvironment(unit, "ha", false, "tester", c, err);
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

}  // namespace
}  // namespace closure
