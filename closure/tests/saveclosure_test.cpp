// Saving the closure: an Environment file and an LU file from Command-file
// statements, the refusals, and names that would replace one of the run's
// inputs (the file the closure came from), which stay untouched on disk.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/saveclosure.hpp"
#include "command/install.hpp"
#include "command/startchecks.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

class SaveClosure : public command::testing::CmfFixture {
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
    // Loads the statements and saves the closure as they say.
    ErrMsg run(const Lines& statements, SaveRequest rq = {})
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        services::assign(services::zvbas1().cmdfil, "sim1.cmf");
        services::zvuni2("new", unit, std::string_view("SAVEUN"), err);
        rq.unit = unit;
        rq.creationText = "tester";
        rq.closure = {"toy", 1, "a toy", 2, names, sizes, exo, endo, 1, exList, 1, endList};
        clearOutput();
        xqesv(rq, err);
        return err;
    }
    // The end of a run that did not fail: its staged outputs take their names.
    static void endRun()
    {
        std::string failed;
        services::IoStatus st;
        ASSERT_TRUE(services::settleStagedFiles(false, failed, st)) << failed << ": " << st.message;
    }
    std::vector<std::string> names{padded("p", 15), padded("q", 15)};
    V sizes{3, 2}, exo{1, 2}, endo{2, 0}, exList{2}, endList{1, 3};
    int unit = 0;
};

TEST_F(SaveClosure, EnvironmentAndLuFiles)
{
    const ErrMsg err = run({"save environment file saved ;", "save LU file <cmf>_lu ;"});
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas("Saved Environment file")) << terminalText();
    // The Environment file is kept; it takes its name at the rename point.
    EXPECT_TRUE(services::isKeptStagedFile(tempPath("saved.en4")) || services::isKeptStagedFile("saved.en4"));
    // The LU file stays open for the solver, named after the Command file.
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), 1);
    EXPECT_EQ(blocks::pqun1()(blocks::un1::kNewLu), unit);
    ErrMsg close;
    services::clseq(unit, "keep", close);
    ASSERT_OK(close);
    // Written whole, the LU file takes its name at the end of the run, not
    // before.
    EXPECT_FALSE(services::fileExists(tempPath("sim1_lu.lu4")));
    endRun();
    EXPECT_FALSE(readFileBytes(tempPath("sim1_lu.lu4")).empty());
}

// "<cmf>" is replaced only when the Command file's name ends in ".cmf".
TEST_F(SaveClosure, CommandFileRootInTheLuFileName)
{
    struct Case {
        const char* commandFile;
        const char* file;
    };
    const Case cases[] = {{"sim1.cmf", "sim1_lu.lu4"}, {"SIM2.CMF", "SIM2_lu.lu4"}, {"sim3.txt", "<cmf>_lu.lu4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandFile);
        ErrMsg err = load({"save LU file <cmf>_lu ;"});
        ASSERT_OK(err);
        services::zvscmf(1);
        services::assign(services::zvbas1().cmdfil, c.commandFile);
        services::zvuni2("new", unit, std::string_view("SAVEUN"), err);
        SaveRequest rq;
        rq.unit = unit;
        rq.creationText = "tester";
        rq.closure = {"toy", 1, "a toy", 2, names, sizes, exo, endo, 1, exList, 1, endList};
        xqesv(rq, err);
        ASSERT_OK(err) << terminalText();
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        blocks::pqlg1()(blocks::lg1::kNewLuOpen) = 0;
        endRun();
        EXPECT_FALSE(readFileBytes(tempPath(c.file)).empty());
    }
}

// At the terminal: the choice, then each file's name; a program that
// cannot simulate is offered the Environment file alone.
TEST_F(SaveClosure, AtTheTerminal)
{
    struct Case {
        Lines answers;
        bool canSimulate;
        const char* question;
        std::vector<std::string> saved;
        bool luOpen;
    };
    const Case cases[] = {
        {{"b", "both", "both"}, true, "  or both of these            [b]", {"both.en4", "both.lu4"}, true},
        {{"l", "lu"}, true, "  or neither of these?        [N] (the default)", {"lu.lu4"}, true},
        {{""}, true, "  or an Environment file      [e]", {}, false},
        {{"e", "env"}, false, "  Do you wish to save an Environment file  [e] or not [N]?", {"env.en4"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        services::zvscmf(0);
        ErrMsg err;
        services::zvuni2("new", unit, std::string_view("SAVEUN"), err);
        SaveRequest rq;
        rq.unit = unit;
        rq.canSimulate = c.canSimulate;
        rq.creationText = "tester";
        rq.closure = {"toy", 1, "a toy", 2, names, sizes, exo, endo, 1, exList, 1, endList};
        typeLines(c.answers);
        clearOutput();
        xqesv(rq, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_TRUE(terminalHas(c.question)) << terminalText();
        EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), c.luOpen ? 1 : 0);
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        blocks::pqlg1()(blocks::lg1::kNewLuOpen) = 0;
        endRun();
        for (const std::string& f : c.saved) EXPECT_FALSE(readFileBytes(tempPath(f)).empty()) << f;
    }
    // A program that cannot simulate refuses an LU file at the terminal.
    services::zvscmf(0);
    services::zvsrec(0);
    ErrMsg err;
    services::zvuni2("new", unit, std::string_view("SAVEUN"), err);
    SaveRequest rq;
    rq.unit = unit;
    rq.canSimulate = false;
    rq.closure = {"toy", 1, "a toy", 2, names, sizes, exo, endo, 1, exList, 1, endList};
    typeLines({"l"});
    xqesv(rq, err);
    EXPECT_TRUE(err.isError()) << terminalText();
    EXPECT_TRUE(terminalHas("Your choice 'l' is not one of those expected.")) << terminalText();
    services::zvunit("end", unit, err);
}

TEST_F(SaveClosure, Refusals)
{
    struct Case {
        Lines statements;
        SaveRequest request;
        std::string message;
    };
    SaveRequest inUse;
    inUse.luInUse = true;
    SaveRequest noSim;
    noSim.canSimulate = false;
    SaveRequest transpose;
    transpose.transposeLu = true;
    const Case cases[] = {
        {{"save LU file x ;"}, inUse, "E-Cannot save LU file if using one"},
        {{"save LU file x ;"}, noSim, "E-Cannot save LU file when no sim"},
        {{"save LU file x ;"}, transpose, "E-Cannot save LU file when LU decompose transpose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ErrMsg err = run(c.statements, c.request);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        ErrMsg ignore;
        services::zvunit("end", unit, ignore);
    }
}

// The Environment file being modified is the same file however it is
// named; another letter case is another file.
TEST_F(SaveClosure, ModifiedEnvironmentFileIsNotReplaced)
{
    writeTextFile(tempPath("base.en4"), {"closure"});
    SaveRequest rq;
    rq.modifyEnvironment = true;
    const std::string base = tempPath("base.en4");
    rq.closureFile = base;
    for (const char* name : {"base", "./base", "base.en4"}) {
        SCOPED_TRACE(name);
        const ErrMsg err = run({std::string("save environment file ") + name + " ;"}, rq);
        EXPECT_TRUE(err.startsWith("E-Modify/Save Environment file must not have same name")) << err.text();
        EXPECT_TRUE(terminalHas(" %% Cannot save a new Environment file with same name")) << terminalText();
        EXPECT_TRUE(terminalHas(" as the old Environment file being modified."));
        ErrMsg ignore;
        services::zvunit("end", unit, ignore);
    }
    EXPECT_EQ(readTextFile(base), (Lines{"closure"}));
    const ErrMsg err = run({"save environment file Base ;"}, rq);
    ASSERT_OK(err) << terminalText();
}

// A save naming the file the closure was read from (an Environment file,
// or an LU file whose closure alone was taken) is refused by the open, and
// the file is left as it was.
TEST_F(SaveClosure, FileTheClosureCameFromIsAnInput)
{
    writeTextFile(tempPath("from.lu4"), {"lu"});
    writeTextFile(tempPath("from.en4"), {"environment"});
    struct Case {
        const char* input;
        const char* statement;
    };
    const Case cases[] = {{"from.en4", "save environment file from ;"}, {"from.lu4", "save LU file from ;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        command::addRunInput(tempPath(c.input), "file the closure is taken from");
        const ErrMsg err = run({c.statement});
        EXPECT_TRUE(err.isError()) << terminalText();
        EXPECT_TRUE(terminalHas("The name of the file the closure is taken from")) << terminalText();
        EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), 0);
        ErrMsg ignore;
        services::zvunit("end", unit, ignore);
    }
    EXPECT_EQ(readTextFile(tempPath("from.en4")), (Lines{"environment"}));
    EXPECT_EQ(readTextFile(tempPath("from.lu4")), (Lines{"lu"}));
}

}  // namespace
}  // namespace closure
