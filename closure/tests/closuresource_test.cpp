// The closure of a run with a Command file: which source is taken, the
// refusals of the sources, a file whose variables differ from the model's,
// and an invalid closure's report; the same at the terminal.  The model is
// the toy model's pair as a program reads it: condensed variables p 6,
// q 3, g 1, $cp1_e 3, $cp1_d 3, $cp1_lb 3, $del_Comp 1 (20 columns), 12
// rows, so a valid closure has 8 exogenous components.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "blocks/pqlg1.hpp"
#include "closure/closuresource.hpp"
#include "closure/environment.hpp"
#include "closure/tests/support/toykit.hpp"
#include "command/install.hpp"
#include "command/startchecks.hpp"
#include "harray/install.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

constexpr std::int64_t kColumns = 20;
// p, g and $del_Comp exogenous: valid.
const V kPgDel{6, 0, 1, 0, 0, 0, 1};
// q, g, $cp1_e and $del_Comp exogenous: also valid.
const V kQgeDel{0, 3, 1, 3, 0, 0, 1};
// p's first four components, q and $del_Comp exogenous: valid.
const V kP4{4, 3, 0, 0, 0, 0, 1};

class ClosureSource : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        harray::install();
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        ASSERT_EQ(totrow, 12);
        ASSERT_EQ(components, (V{6, 3, 1, 3, 3, 3, 1}));
    }
    // An Environment file of the kit's closure with `exo` components of
    // each variable exogenous (or the given names in the file).
    void writeFile(const std::string& name, const V& exoCounts = kPgDel, const Texts& fileNames = {})
    {
        writeClosureFile(tempPath(name), exoCounts, "ha", false, fileNames);
    }
    // The lists emptied, as the driver's start leaves them, with lengths an
    // earlier attempt of the run left.
    void clearLists()
    {
        map = std::string(kColumns, 'u');
        exo.assign(7, 0);
        endo.assign(7, 0);
        lists = ClosureLists{map, exo, endo, exList, endList, 3, 5};
        sys = system();
    }
    void setUpRun(std::int64_t rows)
    {
        r.system = &sys;
        r.closure = &lists;
        r.ncol = kColumns;
        r.totrow = rows;
        r.capacity = 20;
        r.balance = balance(exo, endo, exList, endList);
    }
    ErrMsg run(const Lines& statements, bool luAllowed = false, std::int64_t rows = 12)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        clearLists();
        r = ClosureRun{};
        setUpRun(rows);
        r.luAllowed = luAllowed;
        services::zvunit("new", r.unit, err);
        clearOutput();
        closureFromCommandFile(r, err);
        return err;
    }
    void closeRunUnit()
    {
        ErrMsg ignore;
        services::clseq(r.unit, "keep", ignore);
        services::zvunit("end", r.unit, ignore);
    }

    std::string map;
    V exo, endo, exList = V(30, 0), endList = V(30, 0);
    ClosureLists lists;
    CondensedSystem sys;
    ClosureRun r;
};

TEST_F(ClosureSource, SourcesInOrderOfPrecedence)
{
    writeFile("a.en4");
    writeFile("b.en4", kQgeDel);
    struct Case {
        Lines statements;
        V exo;
        std::vector<std::size_t> unused;   // statements left unused (1-based)
    };
    const Case cases[] = {
        // "use environment file" before "take closure from", whatever their order.
        {{"take closure from environment file b ;", "use environment file a ;"}, kPgDel, {1}},
        // "take closure from" before "modify closure from".
        {{"modify closure from environment file a ;", "take closure from environment file b ;"}, kQgeDel, {1}},
        {{"take closure from environment file b ;"}, kQgeDel, {}},
        // The Environment suffix given is not added twice.
        {{"take closure from environment file a.en4 ;"}, kPgDel, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        const ErrMsg err = run(c.statements);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(exo, c.exo);
        for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(exo[v] + endo[v], components[v]);
        for (std::size_t k : c.unused) EXPECT_FALSE(command::zvcm().taken(static_cast<std::int32_t>(k)));
        EXPECT_TRUE(terminalHas("(Completed specifying a closure.)"));
        EXPECT_EQ(lists.exLength, 0);   // every variable wholly one or the other
        EXPECT_EQ(lists.endLength, 0);
    }
    // The file read is an input of the run.
    bool listed = false;
    for (const auto& in : command::runInputNames()) listed = listed || command::sameFileName(in.name, tempPath("a.en4"), 1);
    EXPECT_TRUE(listed);
}

TEST_F(ClosureSource, ModifyClosureFromAFile)
{
    writeFile("a.en4");
    // Three of p's components endogenous, q's three exogenous instead.
    const ErrMsg err = run({"modify closure from environment file a ;", "exogenous q ;", "endogenous p 1 2 3 ;"});
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, (V{3, 3, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(r.modifyEnvironment);
    EXPECT_EQ(map, "nnnxxx" "xxx" "x" "nnn" "nnn" "nnn" "x");
    EXPECT_EQ(V(exList.begin(), exList.begin() + lists.exLength), (V{4, 5, 6}));
    EXPECT_EQ(V(endList.begin(), endList.begin() + lists.endLength), (V{1, 2, 3}));
}

TEST_F(ClosureSource, Refusals)
{
    writeFile("a.en4");
    Texts otherNames = names;
    otherNames[2] = padded("t", 15);
    writeFile("other.en4", kPgDel, otherNames);
    // A file of a model with one condensed variable fewer, and one more.
    {
        const V keep = components;
        Texts fewerNames(names.begin(), names.end() - 1);
        writeFile("fewer.en4", V{6, 0, 1, 0, 0, 0}, fewerNames);
        Texts moreNames = names;
        moreNames.push_back(padded("extra", 15));
        components.push_back(2);
        writeFile("more.en4", V{6, 0, 1, 0, 0, 0, 1, 0}, moreNames);
        components = keep;
    }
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
        {{"modify closure from environment file a ;", "modify closure from lu file a ;"},
         false,
         "E-Repeated command not allowed here",
         {"Found more than one command beginning with"}},
        {{"use lu file a ;", "exogenous p ;"},
         true,
         "E-Error in command file input",
         {" %% Error in command file syntax ", "  'exogenous...' 'endogenous...' 'swap...'",
          " To modify a existing closure, the statement is :", " 'modify closure from .....'"}},
        {{"take closure from environment file a ;", "swap p 1 = q 1 ;"},
         false,
         "E-Error in command file input",
         {" %% Error in command file syntax "}},
        {{"use lu file a ;"}, false, "E-Cannot use LU file", {" Cannot use LU file here. Can only take closure from it."}},
        // The file's third variable differs: reported there, with both names.
        {{"take closure from environment file other ;"},
         false,
         "E - Error in batch mode",
         {"  The 'Equations' file indicates that variable number 3", "  has name 'g'",
          "  is that its name is 't'.", "is not compatible with your model.)",
          " (Giving up attempt to specify a closure.)"}},
        // A different number of variables is reported before any name.
        {{"take closure from environment file fewer ;"},
         false,
         "E - Error in batch mode",
         {"  The 'Equations' file shows the model has 7 vector variables", "  is that there are 6 vector variables."}},
        {{"take closure from environment file more ;"},
         false,
         "E-Inappropriate closure",
         {"  suitable since it relates to a model with 8", " variables but the current model only has 7 variables"}},
        {{"take closure from environment file none ;"}, false, "E - Error in batch mode", {}},
        {{"rest endogenous ;", "exogenous p 1 ;"},
         false,
         "E - Error in batch mode",
         {"  Current Closure on Command file:", " ! SCALARS (ie MACROS)", " End of Closure on Command file.",
          " %% E-Environment not ok for using.", "   (You require 7 more exogenous.)"}},
        // No source and no closure statements: nothing is specified.
        {{"verbal description = none ;"}, false, "E-not all variables specified exogenous or endogenous", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        const ErrMsg err = run(c.statements, c.luAllowed);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text() << "\n" << terminalText();
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        closeRunUnit();
    }
    EXPECT_FALSE(terminalHas("vector variables")) << "a count differing is reported alone";
}

// A Solution file of the kit ("ha"): its "VARS" hold the variables with
// results (the condensed ones and the backsolved b), more than the
// condensed variables, so its condensed variables are counted from
// "VCS0" first.  `status` replaces the statuses of all variables.
TEST_F(ClosureSource, ClosureOfTheKitsSolutionFile)
{
    const auto& m = tables::hsinc1();
    const auto write = [&](const std::string& name, const std::vector<std::string>& status) {
        Texts vars, all;
        V ncp, exoAll;
        std::size_t c = 0;
        for (std::int32_t v = 1; v <= m.numvc; ++v) {
            all.push_back(m.vcnam(v));
            const std::string& st = status[static_cast<std::size_t>(v - 1)];
            if (st != "c" && st != "b") continue;
            vars.push_back(m.vcnam(v));
            ncp.push_back(m.ncp(v));
            exoAll.push_back(st == "c" && c < kP4.size() ? kP4[c++] : 0);
        }
        const V exList{1, 2, 3, 4};
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath(name), "new", "unformatted", opened, err);
        std::string type = "ha";
        harray::zvflwt("wr", unit, type, err);
        auxfiles::wmodel(unit, "ha", padded("toyclos", 8), 1, padded("the closure's toy model", 60), err);
        auxfiles::wrvars(unit, "ha", 'b', vars, static_cast<std::int32_t>(vars.size()), ncp, err);
        harray::putcv(unit, "VCNM", all, 15, 1, static_cast<std::int32_t>(all.size()), 15, "names", err);
        harray::putcv(unit, "VCS0", status, 1, 1, static_cast<std::int32_t>(status.size()), 1, "status", err);
        auxfiles::wrptr(unit, "OREX", "ha", "Exogenous components", static_cast<std::int32_t>(vars.size()), exoAll,
                        static_cast<std::int32_t>(exList.size()), exList, err);
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
    };
    std::vector<std::string> status;
    for (std::int32_t v = 1; v <= m.numvc; ++v) status.emplace_back(1, m.vcstat(v));
    ASSERT_EQ(status, (std::vector<std::string>{"c", "c", "c", "b", "s", "o", "c", "c", "c", "c"}));
    write("s.sl4", status);
    ErrMsg err = run({"take closure from solution file s ;"});
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, kP4);
    EXPECT_EQ(V(exList.begin(), exList.begin() + lists.exLength), (V{1, 2, 3, 4}));
    EXPECT_EQ(V(endList.begin(), endList.begin() + lists.endLength), (V{5, 6}));
    EXPECT_TRUE(terminalHas(" SOLUTION FILE TO BE USED")) << terminalText();
    closeRunUnit();

    // One condensed variable fewer on the file than in the model (g
    // backsolved there).
    status[2] = "b";
    write("fewer.sl4", status);
    err = run({"take closure from solution file fewer ;"});
    EXPECT_TRUE(err.startsWith("E-Inappropriate closure from Solution file")) << err.text();
    EXPECT_TRUE(terminalHas("suitable since it relates to a model with  6")) << terminalText();
    EXPECT_TRUE(terminalHas("  has 7 variables in the condensed system.")) << terminalText();
    closeRunUnit();
}

// As many rows as columns or more: all endogenous is valid exactly when
// they are equal; with more rows the report adds the rows, the columns and
// the required count.
TEST_F(ClosureSource, AllEndogenous)
{
    ErrMsg err = run({"rest endogenous ;"}, false, 20);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(endo, components);
    err = run({"rest endogenous ;"}, false, 23);
    EXPECT_TRUE(err.startsWith("E - Error in batch mode")) << err.text();
    EXPECT_TRUE(terminalHas(" NEQUAT=23, NCOL=20")) << terminalText();
    EXPECT_TRUE(terminalHas("  [That is why required number of exog is shown as -3.]")) << terminalText();
    closeRunUnit();
}

// Caller "xq" reports an invalid closure as the statements that would give
// it, variable by variable, the partly chosen ones with their components.
TEST_F(ClosureSource, InvalidClosureReportOfXq)
{
    r.caller = "xq";
    ErrMsg err = load({"rest endogenous ;", "exogenous p 1 3-4 ;"});
    ASSERT_OK(err);
    services::zvscmf(1);
    clearLists();
    setUpRun(12);
    services::zvunit("new", r.unit, err);
    clearOutput();
    closureFromCommandFile(r, err);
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
                         " g",
                         " $cp1_e",
                         " $cp1_d",
                         " $cp1_lb",
                         " $del_Comp",
                         "  ;",
                         "  ",
                         "  End of Closure on Command file.",
                         "  ",
                         "  ",
                         "  %% E-Environment not ok for using."};
    const Lines report(t.begin() + static_cast<std::ptrdiff_t>(from),
                       t.begin() + static_cast<std::ptrdiff_t>(std::min(t.size(), from + expected.size())));
    EXPECT_EQ(report, expected) << terminalText();
    closeRunUnit();
}

// The same at the terminal: the answers typed as a stored-input script.
class ClosureAtTerminal : public ClosureSource {
protected:
    ErrMsg ask(const Lines& answers, std::int64_t rows, bool recovery)
    {
        ErrMsg err;
        services::zvscmf(0);
        services::zvsrec(recovery ? 1 : 0);
        clearLists();
        r = ClosureRun{};
        setUpRun(rows);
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
    ErrMsg err = ask({"n", ""}, 20, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(r.giveUp);
    EXPECT_EQ(endo, components);
    EXPECT_EQ(lists.exLength + lists.endLength, 0);   // no length of the earlier attempt survives
    EXPECT_TRUE(terminalHas("(Completed specifying a closure.)"));

    // All exogenous is not: giving up in batch mode is at once, with no error.
    err = ask({"x", "g"}, 20, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(r.giveUp);
    EXPECT_TRUE(terminalHas("   (You require 20 more endogenous.)"));
    EXPECT_EQ(lists.exLength + lists.endLength, 0);

    // In recovery mode the user may think again: g, then n, back to the menu.
    err = ask({"x", "g", "n", "n", "u"}, 20, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(r.giveUp);
    EXPECT_EQ(endo, components);
}

TEST_F(ClosureAtTerminal, ExistingClosureOnAFile)
{
    writeFile("a.en4");
    ErrMsg err = ask({"e", "e", "a", "u"}, 12, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, kPgDel);
    EXPECT_FALSE(r.luOpen);
    EXPECT_TRUE(terminalHas(" INFORMATION FROM THE OLD FILE IS AS FOLLOWS:")) << terminalText();

    // An LU file whose closure alone is taken is read as an Environment
    // file and closed.
    writeClosureFile(tempPath("b.lu4"), kQgeDel, "4b", true);
    err = ask({"e", "l", "b", "c", "u"}, 12, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, kQgeDel);
    EXPECT_FALSE(r.luOpen);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen), 0);

    // Both closure and decomposition (a blank answer): the LU file stays open.
    err = ask({"e", "l", "b", "", "u"}, 12, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(r.luOpen);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen), 1);
    closeRunUnit();

    // A file that is not there, and no other name: back to the start menu
    // in recovery mode.
    err = ask({"e", "e", "none", "n", "e", "e", "a", "u"}, 12, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, kPgDel);
}

}  // namespace
}  // namespace closure
