// The closure driver whole, on the toy model's pair as a program reads it:
// the condensed tables prepared from the run's variable and coefficient
// tables, the complementarity's variables fixed, the source of the closure,
// the run's list lengths, the save in the run's Environment write type,
// the pivot threshold, and the stop after the closure.
//
// Condensed variables p 6, q 3, g 1, $cp1_e 3, $cp1_d 3, $cp1_lb 3,
// $del_Comp 1 (20 columns) and 12 rows: a valid closure has 8 exogenous
// components.  The complementarity fixes $del_Comp and $cp1_d exogenous,
// $cp1_e and $cp1_lb endogenous.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/closuredriver.hpp"
#include "closure/environment.hpp"
#include "closure/tests/support/driverbench.hpp"
#include "closure/tests/support/toykit.hpp"
#include "command/install.hpp"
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
using services::whole;
using V = std::vector<std::int32_t>;

constexpr std::int64_t kColumns = 20;
// q, g and the complementarity's exogenous $cp1_d and $del_Comp: valid.
const V kQgFixed{0, 3, 1, 0, 3, 0, 1};
// p's first four components and the complementarity's: valid.
const V kP4Fixed{4, 0, 0, 0, 3, 0, 1};

class ClosureDriverTest : public testing::ToyKitFixture, protected testing::DriverBench {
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
    }
    void TearDown() override
    {
        closeDriverUnits();
        ToyKitFixture::TearDown();
    }
    // Fills the driver's tables from the run's; lengths left by an earlier
    // attempt stand in the lists and the run's block.  `complementarities`
    // false empties the complementarity table (a run at the terminal).
    void prepareDriver(std::int64_t rows, bool complementarities = true)
    {
        resetDriver(kColumns, 7);
        sys = system();
        const auto& m = tables::hsinc1();
        const auto& cp = tables::hscomp();
        d.preparation = {head.numvc,   whole(m.vcstat), whole(m.vcnind), whole(m.vcstn), head.numcs,
                         whole(m.csnam), whole(m.csdif), head.numcvc,    head.numbvc,    cvcnin,
                         cvcstn,       cvclvn,          bvclvn};
        d.start = {head.numvc, whole(m.vcnam), whole(m.vcstat), head.numcvc, names,
                   components, exo,            endo,            kColumns,    0,
                   map,        false,          {complementarities ? cp.numcp : 0, whole(cp.cpint)}};
        d.run.balance = balance(exo, endo, exList, endList);
        openRun(sys, kColumns, rows, 20, "toyclos", "the closure's toy model");
    }
    ErrMsg batch(const Lines& statements, std::int64_t rows = 12)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        prepareDriver(rows);
        clearOutput();
        pqen(d, err);
        return err;
    }
    ErrMsg terminal(const Lines& answers, std::int64_t rows, bool recovery)
    {
        services::zvscmf(0);
        services::zvsrec(recovery ? 1 : 0);
        prepareDriver(rows, false);
        typeLines(answers);
        clearOutput();
        ErrMsg err;
        pqen(d, err);
        return err;
    }
    void closeRunUnit()
    {
        ErrMsg ignore;
        services::clseq(d.run.unit, "keep", ignore);
        services::zvunit("end", d.run.unit, ignore);
        d.run.unit = 0;
    }
    // The closure on a saved Environment or LU file.
    struct Saved {
        std::string type;
        V exo, endo, exList, endList;
    };
    Saved readSaved(const std::string& name)
    {
        Saved out;
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath(name), "old", "unformatted", opened, err);
        EXPECT_EQ(opened, 1) << name;
        if (opened != 1) return out;
        out.type.assign(2, ' ');
        harray::zvflwt("rd", unit, out.type, err);
        services::clseq(unit, "keep", err);
        services::opflpn(unit, tempPath(name), "old", "unformatted", opened, err);
        Texts fileNames(7);
        V sizes(7), e(7), n(7), el(30), nl(30);
        ReadClosure back;
        back.names = fileNames;
        back.components = sizes;
        back.exo = e;
        back.endo = n;
        back.exList = el;
        back.endList = nl;
        rden4(unit, 20, false, back, err);
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        EXPECT_OK(err);
        EXPECT_EQ(fileNames, names);
        EXPECT_EQ(sizes, components);
        out.exo = e;
        out.endo = n;
        out.exList.assign(el.begin(), el.begin() + back.exLength);
        out.endList.assign(nl.begin(), nl.begin() + back.endLength);
        return out;
    }

    CondensedSystem sys;
};

TEST_F(ClosureDriverTest, CommandFileRuns)
{
    writeClosureFile(tempPath("a.en4"), kQgFixed);
    writeClosureFile(tempPath("b.en4"), kP4Fixed);
    Texts otherNames = names;
    otherNames[2] = padded("t", 15);
    writeClosureFile(tempPath("other.en4"), kQgFixed, "ha", false, otherNames);
    writeClosureFile(tempPath("c.lu4"), kP4Fixed, "ha", true);
    blocks::pqpf1()(17) = 1;   // an existing SLC file: the LU file may be used
    struct Case {
        Lines statements;
        std::string message;   // blank: no error
        V exo;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The first source in order of precedence is taken; the other stays unused.
        {{"take closure from environment file b ;", "use environment file a ;"}, "", kQgFixed,
         {" CHOICE OF ECONOMIC ENVIRONMENT", "(Completed specifying a closure.)"}},
        {{"modify closure from environment file a ;", "take closure from environment file b ;"}, "", kP4Fixed, {}},
        // The statements alone, from the start the complementarity fixes.
        {{"exogenous q g ;", "rest endogenous ;"}, "", kQgFixed,
         {R"( (All components of complementarity variable "$cp1_d")", "  automatically set exogenous.)",
          R"( (All components of complementarity variable "$cp1_lb")", "  automatically set endogenous.)"}},
        {{"take closure from environment file a ;", "take closure from environment file b ;"},
         "E-Repeated command not allowed here", {}, {"Found more than one command beginning with"}},
        {{"use lu file c ;", "exogenous p ;"}, "E-Error in command file input", {},
         {"Error in command file syntax", " 'modify closure from .....'"}},
        // The file's third variable differs: reported there, with both names.
        {{"take closure from environment file other ;"}, "E - Error in batch mode", {},
         {"  The 'Equations' file indicates that variable number 3", "  has name 'g'", "  is that its name is 't'."}},
        // No source and no statements: only the complementarity's variables
        // are specified, and the statements' final check says so before any
        // closure report.
        {{"verbal description = none ;"}, "E-not all variables specified exogenous or endogenous", {},
         {"  not been specified exogenous or endogenous:",
          "     p                      0           0           6           6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        const ErrMsg err = batch(c.statements);
        if (c.message.empty()) {
            EXPECT_OK(err) << terminalText();
            EXPECT_EQ(exo, c.exo);
            for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(exo[v] + endo[v], components[v]);
            EXPECT_EQ(blocks::pqpf1()(13), 0);
        } else {
            EXPECT_TRUE(err.startsWith(c.message)) << err.text() << "\n" << terminalText();
        }
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        // Whatever the outcome, no length of the earlier attempt (3 and 5 in
        // the lists, 7 and 9 in the run's block) survives.
        const std::int32_t partly = c.exo == kP4Fixed ? 4 : 0;
        EXPECT_EQ(lists.exLength, partly);
        EXPECT_EQ(lists.endLength, c.exo == kP4Fixed ? 2 : 0);
        EXPECT_EQ(blocks::closureListLengths().texlst, lists.exLength);
        EXPECT_EQ(blocks::closureListLengths().tndlst, lists.endLength);
        closeRunUnit();
    }
}

TEST_F(ClosureDriverTest, CallerListsSaveAndPivotThreshold)
{
    // Only "pq" and "hs" call the driver.
    prepareDriver(12);
    d.caller = "xq";
    ErrMsg err;
    pqen(d, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CALLER: xq");
    closeRunUnit();

    // A modified closure: the lists' lengths become the run's; the closure is
    // saved in the run's Environment write type, and read back the same;
    // U from the Command file.
    writeClosureFile(tempPath("a.en4"), kQgFixed);
    for (const char* type : {"4b", "ha"}) {
        SCOPED_TRACE(type);
        services::zvbas1().programenvfilewritetype = type;
        const std::string saved = std::string("saved") + type;
        err = batch({"modify closure from environment file a ;", "exogenous p 1 2 ;", "endogenous q 1 2 ;",
                     "save environment file " + saved + " ;", "Harwell parameter = 0.5 ;"});
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(exo, (V{2, 1, 1, 0, 3, 0, 1}));
        EXPECT_EQ(blocks::closureListLengths().texlst, 3);
        EXPECT_EQ(blocks::closureListLengths().tndlst, 6);
        EXPECT_FLOAT_EQ(blocks::pqpf1().pivotThreshold, 0.5f);
        EXPECT_EQ(d.saveUnit, 0);   // an Environment file alone leaves no channel reserved
        const Saved back = readSaved(saved + ".en4");
        EXPECT_EQ(back.type, type);
        EXPECT_EQ(back.exo, exo);
        EXPECT_EQ(back.endo, endo);
        EXPECT_EQ(back.exList, (V{1, 2, 3}));
        EXPECT_EQ(back.endList, (V{3, 4, 5, 6, 1, 2}));
        closeRunUnit();
    }

    // Both files saved: the LU file is left open on the save channel for the
    // solver, named after the Command file.
    services::assign(services::zvbas1().cmdfil, "sim1.cmf");
    err = batch({"exogenous q g ;", "rest endogenous ;", "save environment file both ;", "save LU file <cmf>_lu ;",
                 "Harwell parameter = 0.2 ;"});
    ASSERT_OK(err) << terminalText();
    ASSERT_NE(d.saveUnit, 0);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), 1);
    EXPECT_EQ(blocks::pqun1()(blocks::un1::kNewLu), d.saveUnit);
    services::clseq(d.saveUnit, "keep", err);
    services::zvunit("end", d.saveUnit, err);
    d.saveUnit = 0;
    blocks::pqlg1()(blocks::lg1::kNewLuOpen) = 0;
    ASSERT_OK(err);
    EXPECT_EQ(readSaved("both.en4").exo, kQgFixed);
    EXPECT_EQ(readSaved("sim1_lu.lu4").exo, kQgFixed);
    closeRunUnit();

    // A program that cannot simulate, with an existing SLC file: it stops
    // after the closure, before U is settled.
    blocks::pqpf1()(17) = 1;
    blocks::pqpf1().pivotThreshold = 0.1f;
    err = load({"take closure from environment file a ;", "Harwell parameter = 0.5 ;"});
    ASSERT_OK(err);
    services::zvscmf(1);
    prepareDriver(12);
    d.canSimulate = false;
    clearOutput();
    pqen(d, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(blocks::pqpf1()(13), 1);
    EXPECT_FLOAT_EQ(blocks::pqpf1().pivotThreshold, 0.1f);
}

// A save naming a file the run reads is refused by the open, and the file
// stays as it was: the file the closure was taken from (an Environment or
// an LU file) and the kit's data file BASEDATA.
TEST_F(ClosureDriverTest, SaveNamingAnInputOfTheRunIsRefused)
{
    writeClosureFile(tempPath("a.en4"), kQgFixed);
    writeClosureFile(tempPath("c.lu4"), kP4Fixed, "ha", true);
    writeTextFile(tempPath("basedata.en4"), {"data"});
    auto& t5 = tables::hsinc5();
    ASSERT_TRUE(t5.afnTable.allocated());
    ASSERT_EQ(services::trimmedView(t5.fllnam(1)), "BASEDATA");
    t5.afn(1, 1) = tempPath("basedata.en4");   // as the run's file statement named it
    struct Case {
        Lines statements;
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {{"take closure from environment file a ;", "save environment file a ;"}, "a.en4",
         "The name of the file the closure is taken from"},
        {{"modify closure from lu file c ;", "rest endogenous ;", "save LU file c ;"}, "c.lu4",
         "The name of the file the closure is taken from"},
        {{"exogenous q g ;", "rest endogenous ;", "save environment file basedata ;"}, "basedata.en4",
         "The name of the original file with logical name 'BASEDATA'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string before = readFileBytes(tempPath(c.file));
        ASSERT_FALSE(before.empty());
        const ErrMsg err = batch(c.statements);
        EXPECT_TRUE(err.isError()) << terminalText();
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        EXPECT_EQ(readFileBytes(tempPath(c.file)), before);
        EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), 0);
        closeRunUnit();
    }
}

// Stored-input scripts at the terminal: each ends with the save question
// (n) and the value of U.  The kit's complementarity needs a Command file,
// so the scripts run with the complementarity table emptied.
TEST_F(ClosureDriverTest, TerminalScripts)
{
    writeClosureFile(tempPath("a.en4"), kQgFixed);
    writeClosureFile(tempPath("b.lu4"), kP4Fixed, "4b", true);
    // An Environment file.
    ErrMsg err = terminal({"e", "e", "a", "u", "n", "0.5"}, 12, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, kQgFixed);
    EXPECT_FLOAT_EQ(blocks::pqpf1().pivotThreshold, 0.5f);
    EXPECT_EQ(blocks::closureListLengths().texlst, 0);
    EXPECT_EQ(blocks::closureListLengths().tndlst, 0);
    closeRunUnit();

    // An LU file answered c: read like an Environment file and closed.
    err = terminal({"e", "l", "b", "c", "u", "n", "0.2"}, 12, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(exo, kP4Fixed);
    EXPECT_EQ(blocks::closureListLengths().texlst, 4);
    EXPECT_EQ(blocks::closureListLengths().tndlst, 2);
    EXPECT_FALSE(d.run.luOpen);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen), 0);
    EXPECT_FLOAT_EQ(blocks::pqpf1().pivotThreshold, 0.2f);
    closeRunUnit();

    // g, then n in recovery mode: back to the start menu; all endogenous is
    // valid when the rows equal the columns, and the lengths the LU file's
    // closure left are gone.
    err = terminal({"x", "g", "n", "n", "u", "n", "0.3"}, 20, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(endo, components);
    EXPECT_EQ(blocks::pqpf1()(13), 0);
    EXPECT_EQ(blocks::closureListLengths().texlst, 0);
    EXPECT_EQ(blocks::closureListLengths().tndlst, 0);
    closeRunUnit();

    // g in batch mode gives up at once: no error, stopped after the closure.
    err = terminal({"g"}, 12, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(d.run.giveUp);
    EXPECT_EQ(blocks::pqpf1()(13), 1);
    closeRunUnit();

    // With the kit's complementarity a Command file is needed.
    services::zvscmf(0);
    prepareDriver(12, true);
    clearOutput();
    err = ErrMsg();
    pqen(d, err);
    EXPECT_TRUE(err.startsWith("E-Command file must be used")) << err.text();
    EXPECT_TRUE(terminalHas("  Complementarity statements in the model.")) << terminalText();
}

}  // namespace
}  // namespace closure
