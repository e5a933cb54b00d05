// Extra write and display statements compiled against small tables: the
// messages of the quantifier, argument-list and statement parsers, the
// write table, and the "3t" records on the EXS file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqtpei.hpp"
#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "sets/install.hpp"
#include "statements/compiler.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/quantifiers.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "statements/tests/support/recorddump.hpp"
#include "statements/tests/support/smallmodel.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Sets REG (usa, eu, row), SUB (EU, usa) declared a subset of REG, UNK of
// unknown elements and TIME intertemporal; coefficients CREG over REG, C2
// over REG and SUB, SCAL a scalar, NONE with no values, I3 an integer over
// three sets, MAP a mapping from REG to SUB; variable XV over REG.
class Writes : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        command::install();
        sets::install();
        ErrMsg err;
        // Run control gets its own check at once, ahead of the table allocations, whose shared
        // message is tested after the last of them.
        services::zvinitRunControl("PQPROG", 41000, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        enterTempDir();
        tables::allfl(8, err);
        tables::alltr(4, err);
        tables::allig(40, err);
        tables::allrig(40, err);
        tables::allwr(8, err);
        tables::allst("p", 20, err);
        tables::allss("p", 20, err);
        tables::pqantermnsing(20, err);
        // Coefficient 8 is filled by WriteRecords, and one test declares variable 1000, so these
        // two sizes are the least that the tests can do with.
        tables::allcs(8, err);
        tables::allcss(16, err);
        tables::allvc(1000, err);
        tables::allvcs(4, err);
        tables::allin(10, err);
        ASSERT_TRUE(err.blank()) << err.text();
        int unit = 0;
        services::zvuni2("new", unit, "EL2UN ", err);
        int opened = 0;
        services::opdpfn(unit, tempPath("x.el2"), "new", "unformatted", 12, 0, 0, opened, err);
        ASSERT_EQ(opened, 1);
        // compile() copies this unit into elementUnit of each new run, so it must be open before
        // the first statement is compiled.
        units1().directWork = unit;
        auto& t = tables::hsinc5();
        // The file numbers return in the golden records: OUT is 2 and TXT is 3, while a terminal
        // write carries -1.
        file(1, "IN", "old", 'h');
        file(2, "OUT", "new", 'h');
        file(3, "TXT", "new", 't');
        file(4, "GMS", "new", 'g');
        t.numfl = 4;
        t.numig = t.numtr = t.numwr = t.numss = t.numin = 0;
        set(1, "REG", 'n', 'f', {"usa", "eu", "row"});
        set(2, "SUB", 'n', 'f', {"EU", "usa"});
        set(3, "UNK", 'n', 'u', {});
        set(4, "TIME", 'i', 'i', {});
        set(5, "RUN", 'n', 'r', {});
        // Subset 1 has SUB (set 2) as the small set and REG (set 1) as the big one. This is what
        // lets an index over SUB stand as an argument of CREG.
        t.ssltsn(1) = 2;
        t.ssbgsn(1) = 1;
        t.sspostsim(1) = 'n';
        t.numss = 1;
        // next_ is the first free place in the name store, so the number of names in use is one
        // less.
        blocks::pqtpei().namesInUse = next_ - 1;
        coefficient(1, "CREG", 'r', {1});
        coefficient(2, "C2", 'r', {1, 2});
        coefficient(3, "SCAL", 'r', {});
        coefficient(4, "NONE", 'r', {});
        // This must follow the call above, which marks the coefficient 'a'. With 'n' a write of
        // NONE is refused for want of values.
        tables::hsinc1().csas(4) = 'n';
        coefficient(5, "I3", 'i', {1, 1, 1});
        coefficient(6, "MAP", 'i', {1});
        // Domain REG and codomain SUB make this integer coefficient a set mapping, which
        // BY_ELEMENTS requires. coefficient() sets both fields to 0, so they are filled after it.
        tables::hsinc1().csmpdm(6) = 1;
        tables::hsinc1().csmpcd(6) = 2;
        coefficient(7, "CRUN", 'r', {5});
        variable(1, "XV");
        // Taken last, once the tables are complete. A derived fixture that adds sets has to call
        // it again, or the first reset() would drop them.
        keep();
    }
    // What reset() goes back to: the sets, subsets and names so far.
    void keep()
    {
        names_ = blocks::pqtpei().namesInUse;
        sets_ = tables::hsinc5().numst;
        subsets_ = tables::hsinc5().numss;
    }
    // Back to the fixture's tables, for the next row of a table.
    void reset()
    {
        auto& t = tables::hsinc5();
        // Only counts go back; the entries above them keep their old contents. Coefficients and
        // variables are not touched, so a test that declares a variable does so after the reset.
        t.numst = sets_;
        t.numss = subsets_;
        t.numig = t.numwr = t.numin = 0;
        blocks::pqtpei().namesInUse = names_;
        // A row that ends in errors does not pass through exsRecords(), so its EXS unit may still
        // be open. compile() replaces run_, and with it the unit number, so the unit is closed
        // here first.
        if (run_.exsUnit != 0) {
            services::IoStatus st;
            (void)services::closeUnit(run_.exsUnit, false, st);
            run_.exsUnit = 0;
        }
    }
    void file(std::int32_t f, const std::string& name, const std::string& type, char form)
    {
        testing::putFile(f, name, type, form);
        auto& t = tables::hsinc5();
        t.fltoo(f) = "row";
        t.flspsp(f) = ',';
    }
    void set(std::int32_t s, const std::string& name, char type, char state, const std::vector<std::string>& names)
    {
        // putSet also gets next_, the place in the store where this set's names go, so successive
        // sets do not overlap.
        testing::putSet(s, name, type, state, names, next_);
        // Intertemporal sets get the stem "t" by default, which makes them agree with TIME; a test
        // that needs a clash of stems changes it afterwards.
        tables::hsinc5().stistm(s) = services::padded(type == 'i' ? "t" : "", 6);
    }
    void coefficient(std::int32_t c, const std::string& name, char type, const std::vector<std::int32_t>& sets)
    {
        auto& h = tables::hsinc1();
        h.numcs = std::max(h.numcs, c);
        h.csnam(c) = services::padded(name, 12);
        h.cstp(c) = type;
        h.csnind(c) = static_cast<std::int32_t>(sets.size());
        // The argument sets of all coefficients share one list, and stn_ is its next free place.
        // CREG takes place 1, C2 takes 2 and 3; SCAL and NONE point at 4 but take nothing, so I3
        // takes 4 to 6, MAP 7 and CRUN 8.
        h.csstnp(c) = stn_;
        for (std::int32_t s : sets) h.csstn(stn_++) = s;
        h.csdif(c) = 0;
        h.csow(c) = 0;
        h.csas(c) = 'a';
        h.csmpdm(c) = h.csmpcd(c) = 0;
    }
    void variable(std::int32_t v, const std::string& name)
    {
        auto& h = tables::hsinc1();
        // The count becomes v itself, so declaring variable 99 makes 99 variables although the
        // entries between are not filled here.
        h.numvc = v;
        h.vcnam(v) = services::padded(name, 15);
        h.vcnind(v) = 1;
        // Each variable declared here points at the same place 1 of the list, which holds set 1,
        // so they all have one argument over REG.
        h.vcstnp(v) = 1;
        h.vcstn(1) = 1;
        h.vcstat(v) = 'c';
    }
    ErrMsg compile(const std::vector<std::string>& statements)
    {
        testing::putStatements(statements);
        // A fresh run per call keeps counters such as displays from adding up over several
        // compilations. The caller must have closed or finished with the former EXS unit.
        run_ = ExtraCompilation{};
        run_.elementUnit = units1().directWork;
        ErrMsg err;
        pqpeac(run_, err);
        return err;
    }
    Lines exsRecords()
    {
        // The path is fetched while the unit is open, because the dump needs it after the unit has
        // been closed.
        const std::string path = services::unitFile(run_.exsUnit) ? services::unitFile(run_.exsUnit)->path() : "";
        services::IoStatus st;
        (void)services::closeUnit(run_.exsUnit, true, st);
        // With the unit set to 0, a later reset() does not close it a second time.
        run_.exsUnit = 0;
        return testing::dumpRecords(path, {"<none>"});
    }
    void TearDown() override
    {
        // The services are global and would outlive this test, so they go back to their defaults
        // before the base fixture is taken down.
        statementServices() = StatementServices{};
        RunFixture::TearDown();
    }

    tables::testing::ModelAccessDouble access_;
    ExtraCompilation run_;
    // First free places in the name store and in the coefficients' list of argument sets. They
    // only move forward: reset() leaves them alone.
    std::int32_t next_ = 1;
    std::int32_t stn_ = 1;
    // The counts recorded by keep() and put back by reset().
    std::int32_t names_ = 0;
    std::int32_t sets_ = 0;
    std::int32_t subsets_ = 0;
};

// The message that compile() returns once a statement has been refused. It does not tell which
// error was found; the particular lines go to the terminal, so the tests look at both.
const std::string kStop = R"(E-Errors found in "extra" statements on Command file)";

TEST_F(Writes, StatementTable)
{
    struct Case {
        std::string statement;
        std::vector<std::string> shown;   // empty: compiled
    };
    // Element names match whatever their case: "USA" fits REG's "usa". An index may range over the
    // argument's set or a subset of it, so (all,s,sub) suits CREG, while (all,r,reg) is refused as
    // C2's second argument, which wants SUB. Nine arguments to I3 give two messages, because
    // counting goes on past the limit of 7 and the total is then compared with the expected 3. The
    // last row shows that a qualifier may stand between two quantifiers.
    const std::vector<Case> cases{
        {"xwrite creg to file out header \"CREG\" ;", {}},
        {"xwrite creg to terminal ;", {}},
        {"xwrite (all,r,reg) creg(r) to file txt ;", {}},
        {"xwrite (all,s,sub) creg(s) to terminal # label # ;", {}},
        {"xwrite creg(\"USA\") to terminal ;", {}},
        {"xwrite (set) reg to file out header \"RG\" ;", {}},
        {"xwrite (by_elements) map to file out header \"MP\" ;", {}},
        {"xwrite (allsets) to file out ;", {}},
        {"xdisplay creg ;", {}},
        {"xdisplay (all,r,reg) c2(r,\"usa\") ;", {}},
        {"xdisplay (postsim) xv ;", {}},
        {"xwrite (postsim) xv to terminal ;", {}},
        {"xwrite i3 to terminal ;", {}},
        {"xdisplay (all,r,reg) i3(r,r,r) ;", {" Repeated indices not allowed here."}},
        {"xwrite (all,r,reg) i3(r,\"usa\",\"eu\") to terminal ;",
         {" Only simple writes are allowed from integer", "    coefficients of dimension 3 or more."}},
        {"xdisplay xv ;", {" A variable must not occur here."}},
        {"xwrite nosuch to terminal ;", {" Unknown coefficient."}},
        {"xwrite creg(r) to terminal ;", {" Index is not active (or unknown set mapping)."}},
        {"xwrite (all,r,reg) creg(r+1) to terminal ;", {" Index offsets not allowed in Write statement."}},
        {"xdisplay creg(\"usa\"-1) ;", {" Integer offset not allowed after set element."}},
        {"xwrite creg() to terminal ;", {" Expecting a set mapping, index or element name."}},
        {"xwrite creg(scal) to terminal ;", {" Set Mappings not allowed in Write statement."}},
        {"xwrite (all,r,reg) c2(r,r) to terminal ;", {" Repeated indices not allowed here."}},
        {"xwrite (all,r,reg) creg to terminal ;", {" ALL index 'r           ' expected in one argument."}},
        {"xwrite c2(\"usa\") to terminal ;", {" Expected 2 argument(s), but found 1."}},
        {"xwrite scal(\"usa\") to terminal ;", {" Expected 0 argument(s), but found 1."}},
        {"xdisplay i3(\"usa\",\"usa\",\"usa\",\"usa\",\"usa\",\"usa\",\"usa\",\"usa\",\"usa\") ;",
         {" Number of arguments must not exceed 7.", " Expected 3 argument(s), but found 9."}},
        {"xwrite creg(\"zz\") to terminal ;", {" Expected an element of the set 'REG'."}},
        {"xwrite creg(\" \") to terminal ;", {R"x( Expected an element name between the quotes "".)x"}},
        {"xwrite (all,s,reg) c2(s,s) to terminal ;", {" Repeated indices not allowed here."}},
        {"xwrite (all,r,reg) c2(\"usa\",r) to terminal ;",
         {R"( Expected index "r" to range over (a subset of) "SUB".)"}},
        {"xwrite (all,t,time) creg(t) to terminal ;",
         {R"( Expected index "t" to range over non-intertemporal set)"}},
        {"xwrite (all,r,reg: creg(r) to terminal ;", {" Conditionals not allowed here."}},
        {"xwrite (all,r reg) creg(r) to terminal ;", {" Expecting ',' as part of a quantifier."}},
        // Not a quantifier: taken for a qualifier list.
        {"xwrite (each,r,reg) creg(r) to terminal ;", {" Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM."}},
        {"xdisplay (all r,reg) creg(r) ;", {" Expecting the DISPLAY qualifier POSTSIM."}},
        {"xwrite (all,r,reg; creg(r) to terminal ;", {" Expecting ')' as part of a quantifier."}},
        {"xwrite (all,r,; creg(r) to terminal ;", {" Expecting 'set name' as part of a quantifier."}},
        {"xwrite (all,1r,reg) creg(1r) to terminal ;", {" Index names must begin with a letter."}},
        {"xwrite (all,abcdefghijklm,reg) creg(abcdefghijklm) to terminal ;",
         {" Indices are limited to 12 characters."}},
        {"xwrite (all,r,reg) (all,r,sub) creg(r) to terminal ;", {" Index is already active."}},
        {"xwrite none to terminal ;",
         {" Coefficient 'NONE' cannot be written or displayed in an \"extra\"",
          "  statement since no values have been assigned to it."}},
        {"xwrite (set) unk to terminal ;", {" The elements of this set have not been specified."}},
        {"xwrite (set) nosuch to terminal ;", {" Unknown set."}},
        {"xwrite (set, set) reg to terminal ;", {" WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified."}},
        {"xwrite (postsim, postsim) xv to terminal ;", {"Qualifier \"PostSim\" has already been specified."}},
        {"xwrite (bogus) creg to terminal ;", {" Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM."}},
        {"xwrite (set reg to terminal ;", {" Expecting ')' to end WRITE qualifier SET."}},
        {"xdisplay (postsim postsim) xv ;", {" Expecting ')' to end a DISPLAY qualifier."}},
        {"xdisplay (bogus) xv ;", {" Expecting the DISPLAY qualifier POSTSIM."}},
        {"xdisplay creg #a# #b# ;", {" More than one lot of information given."}},
        {"xdisplay creg x ;", {" Expected information or ';'."}},
        {"xwrite creg to terminal x ;", {" Expected information, ';' or 'LONGNAME'."}},
        {"xwrite (by_elements) creg to terminal ;", {" Only set mappings can be read/written BY_ELEMENTS."}},
        {"xwrite (allsets) to terminal ;", {" Header Array file required here."}},
        {"xwrite (all,r,reg) creg(r) to file gms ;", {" No ALL quantifiers are allowed in WRITEs to a GAMS file."}},
        {"xwrite (all,r,reg) (set) reg to terminal ;", {" No quantifiers are allowed when writing a set."}},
        {"xwrite (postsim) (all,r,reg) (set) reg to terminal ;", {" Looking for a quantifier or a coefficient name."}},
        {"xwrite (all,r,reg) (postsim) (all,s,sub) c2(r,s) to terminal ;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // Sets, subsets and write counts left by one row would change the next, for instance by
        // making a header count as used.
        reset();
        // terminalHas looks through the collected output, so the lines of earlier rows must go or
        // they could satisfy this one.
        clearOutput();
        const ErrMsg err = compile({c.statement});
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        // Applies to refused statements too: bad input has to end in its own message and not in an
        // internal error.
        EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
        if (c.shown.empty()) {
            // A row that compiles may still return a warning, whose text starts with 'W'. The
            // blank test comes first, so the first character is looked at only when there is a
            // text.
            EXPECT_TRUE(err.blank() || err.text()[0] == 'W') << err.text() << terminalText();
            EXPECT_NE(exsRecords().size(), 0u);
        } else {
            EXPECT_EQ(err.trimmed(), kStop) << terminalText();
        }
    }
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Subsets two levels down: SS2 within SUB within REG, and T3 within T2
// within the intertemporal TIME; CT over TIME.
class WriteRecords : public Writes {
protected:
    void SetUp() override
    {
        // The base goes first: it resets the tables and moves next_ and stn_ past its own entries,
        // and the additions below continue from there.
        Writes::SetUp();
        set(6, "SS2", 'n', 'f', {"usa"});
        set(7, "T2", 'i', 'i', {});
        set(8, "T3", 'i', 'i', {});
        // Together with subset 1 (SUB in REG) these form two chains. From SS2 subset 2 leads to
        // SUB and subset 1 on to REG; from T3 subset 4 leads to T2 and subset 3 on to TIME.
        subset(2, 6, 2);
        subset(3, 7, 4);
        subset(4, 8, 7);
        coefficient(8, "CT", 'r', {4});
        // The base worked this out before the three sets above were added, so it is done again,
        // and then kept for reset().
        blocks::pqtpei().namesInUse = next_ - 1;
        keep();
    }
    void subset(std::int32_t k, std::int32_t small, std::int32_t big)
    {
        auto& t = tables::hsinc5();
        t.ssltsn(k) = small;
        t.ssbgsn(k) = big;
        t.sspostsim(k) = 'n';
        // The count is set to k and not to a maximum, so subsets are declared in rising order.
        t.numss = k;
    }
};

TEST_F(WriteRecords, GoldenRecordsOfEachForm)
{
    // The number after "wr", "ds" or "wm" is the statement's place in this list, 1 to 7, counted
    // through writes and displays alike. Integers appear as four bytes, lowest first, and a byte
    // that can be printed appears as its character: -2456 is 68 F6 FF FF in hex and so begins with
    // "h". In the two "S" forms the 6 and the 8 near the start of the last record are the set
    // numbers of SS2 and T3.
    const ErrMsg err = compile({
        "xwrite creg to file out header \"CREG\" longname \"Values\" ;",
        "xdisplay (postsim) xv ;",
        "xwrite scal to terminal ;",
        "xwrite (all,r,reg) creg(r) to file txt # lab # ;",
        "xwrite (all,s,ss2) creg(s) to terminal ;",
        "xwrite (all,t,t3) ct(t) to terminal ;",
        "xwrite (by_elements) map to file out header \"MP\" ;",
    });
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    // In order: a whole coefficient to a Header Array file (its long name
    // "Values"); a whole variable displayed (minus its number, file 0,
    // -2456, no long-name record); a terminal write (a long name of one
    // blank); a quantified write over the argument's own set (kind "c",
    // element 0); over SS2, two levels below REG (kind "S", map count 2,
    // subsets 2 then 1); over T3, two levels below the intertemporal TIME
    // (map count -2, subsets 4 then 3); a mapping written BY_ELEMENTS ("wm"
    // and its mapping record); "dn" last.
    EXPECT_EQ(exsRecords(), (Lines{
        R"(    3t)",
        R"(    wr\x01\x00\x00\x00)",
        R"(    s\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00hCREGCREG\x06\x00\x00\x00r\x00\x00\x00\x00CREG           \x00\x00\x00\x00yrow,\x00\x00\x00\x00                                                                                 n\x00\x00\x00\x00 )",
        R"(    Values)",
        R"(    3t)",
        R"(    ds\x02\x00\x00\x00)",
        R"(    s\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00h\xF6\xFF\xFF?        \x01\x00\x00\x00r\x00\x00\x00\x00XV             \x00\x00\x00\x00y??? \x00\x00\x00\x00                                                                                 y\x00\x00\x00\x00 )",
        R"(    3t)",
        R"(    wr\x03\x00\x00\x00)",
        R"(    s\x03\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFFt        \x01\x00\x00\x00r\x00\x00\x00\x00SCAL           \x00\x00\x00\x00y??? \x00\x00\x00\x00                                                                                 n\x00\x00\x00\x00 )",
        R"(     )",
        R"(    3t)",
        R"(    wr\x04\x00\x00\x00)",
        R"(    c\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x03\x00\x00\x00\x03\x00\x00\x00t        \x01\x00\x00\x00r\x00\x00\x00\x00CREG           \x00\x00\x00\x00yrow,\x00\x00\x00\x00  lab                                                                            n\x00\x00\x00\x00 )",
        R"(     )",
        R"(    \x00\x00\x00\x00\x00\x00\x00\x00)",
        R"(    3t)",
        R"(    wr\x05\x00\x00\x00)",
        R"(    S\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFFt        \x01\x00\x00\x00r\x00\x00\x00\x00CREG           \x00\x00\x00\x00y??? \x00\x00\x00\x00                                                                                 n\x00\x00\x00\x00 )",
        R"(     )",
        R"(    \x00\x00\x00\x00\x06\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00)",
        R"(    3t)",
        R"(    wr\x06\x00\x00\x00)",
        R"(    S\x08\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFFt        \x01\x00\x00\x00r\x00\x00\x00\x00CT             \x00\x00\x00\x00y??? \x00\x00\x00\x00                                                                                 n\x00\x00\x00\x00 )",
        R"(     )",
        R"(    \x00\x00\x00\x00\x08\x00\x00\x00\xFE\xFF\xFF\xFF\x02\x00\x00\x00\x04\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00)",
        R"(    3t)",
        R"(    wm\x07\x00\x00\x00)",
        R"(    c\x06\x00\x00\x00MAP         \x01\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00)",
        R"(    s\x06\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00hMP  MP  \x01\x00\x00\x00i\x00\x00\x00\x00MAP            \x00\x00\x00\x00yrow,\x00\x00\x00\x00                                                                                 n\x00\x00\x00\x00 )",
        R"(     )",
        R"(    dn)",
    }));
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// A displayed variable with arguments and no quantifier: its "ar" token
// (minus the number) becomes "vv" with the number, one record shorter for
// 100 to 999; the later tokens move down and the record reads the same.
TEST_F(Writes, DisplayedVariableWithArgumentsWhateverTheLengthOfItsNumber)
{
    // The numbers on both sides of each change between two, three and four digits, which is where
    // the length of the token changes.
    for (const std::int32_t v : {99, 100, 999, 1000}) {
        SCOPED_TRACE(v);
        reset();
        // Declared after reset(), and with its number in its name, so that each round looks up a
        // different variable.
        variable(v, "XV" + std::to_string(v));
        const ErrMsg err = compile({"xdisplay (postsim) xv" + std::to_string(v) + "(\"eu\") ;"});
        ASSERT_TRUE(err.blank()) << err.text() << terminalText();
        const Lines records = exsRecords();
        // The five are "3t", "ds", the "c" record, the element record and "dn". A display has no
        // long-name record.
        ASSERT_EQ(records.size(), 5u) << ::testing::PrintToString(records);
        std::string number(4, '\0');
        const std::int32_t minus = -v;
        // Copies the bytes in the machine's own order, as they stand in the record. -99 gives 9D
        // FF FF FF and -1000 gives 18 FC FF FF.
        std::memcpy(number.data(), &minus, 4);
        std::string expected = "    c";
        // Unsigned matters: a negative char would widen to an int that prints as eight hex digits.
        // Plain hex agrees with the dump because none of the four numbers has a printable byte,
        // which the dump would show as a character.
        for (unsigned char ch : number) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", ch);
            expected += hex;
        }
        EXPECT_EQ(records[2].substr(0, expected.size()), expected);
        EXPECT_EQ(records[3], R"(    \x02\x00\x00\x00\x00\x00\x00\x00)");   // element 2 of REG
    }
}

TEST_F(Writes, TheWriteTableAcrossStatements)
{
    // A second WRITE(ALLSETS) to a file, and any write after one, are
    // refused; a header is refused again whatever its case.
    ErrMsg err = compile({"xwrite (allsets) to file out ;", "xwrite (allsets) to file out ;"});
    EXPECT_EQ(err.trimmed(), kStop);
    EXPECT_TRUE(terminalHas(" Cannot WRITE(ALLSETS) to this file since is")) << terminalText();
    // The refused statement is counted as well, so the write table's count follows the statements
    // and not the successes.
    EXPECT_EQ(tables::hsinc5().numwr, 2);
    // A WRITE(ALLSETS) has no header of its own; this mark takes the header's place in the table,
    // where later writes to the same file can be recognised.
    EXPECT_EQ(tables::hsinc5().wrhd(1), "xXaS");
    reset();
    err = compile({"xwrite (allsets) to file out ;", "xwrite creg to file out header \"ab\" ;"});
    EXPECT_EQ(err.trimmed(), kStop);
    EXPECT_TRUE(terminalHas(" Cannot write again to this file since is an.")) << terminalText();

    reset();
    clearOutput();
    // "ABcd" and "abCD" differ in case alone, so the second write is refused, and the message
    // quotes the later spelling. Two more statements follow to show what happens after an error.
    err = compile({"xwrite creg to file out header \"ABcd\" ;", "xwrite scal to file out header \"abCD\" ;",
                   "xwrite scal to file txt ;", "xdisplay scal ;"});
    EXPECT_EQ(err.trimmed(), kStop);
    EXPECT_TRUE(terminalHas(" Header 'abCD' has already been used on the WRITE file with")) << terminalText();
    EXPECT_TRUE(terminalHas("  logical name 'OUT                 '.")) << terminalText();
    // After the first error the later statements are still checked and
    // counted, but nothing is registered for them.
    EXPECT_EQ(tables::hsinc5().numwr, 3);
    EXPECT_EQ(run_.displays, 1);
    // The third write goes to TXT, which is file 3; a 0 here shows that it was not entered.
    EXPECT_EQ(tables::hsinc5().wrfln(3), 0);
}

// An element of a set of run-time elements becomes a one-element set that
// is a subset of it; its set and subset records come before the "3t".
TEST_F(Writes, ElementsOfRunTimeSetsMakeOneElementSets)
{
    // RUN is set 5 and its elements become known at run time, so "abc" cannot be checked against a
    // list of names as an element of REG can.
    const ErrMsg err = compile({"xwrite crun(\"abc\") to terminal ;", "xdisplay crun(\"ABC\") ;",
                                "xdisplay crun(\"d\") ;"});
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    auto& t = tables::hsinc5();
    // Five sets from the fixture plus two new ones. "ABC" in the second statement finds the set
    // made for "abc", so three statements add two sets, and one subset with each.
    ASSERT_EQ(t.numst, 7);
    EXPECT_EQ(t.stnm(6), "S@abc       ");
    EXPECT_EQ(t.stlb(6), services::padded("Set S@abcfor element abc", 80));
    EXPECT_EQ(t.stnm(7), "S@d         ");
    EXPECT_EQ(t.numss, 3);
    // Subset 2 has the new set 6 as the small set and RUN as the big one.
    EXPECT_EQ(t.ssltsn(2), 6);
    EXPECT_EQ(t.ssbgsn(2), 5);
    const Lines records = exsRecords();
    ASSERT_GE(records.size(), 8u);
    // One set record follows "st" and two subset records follow "ss", which puts the first "3t" at
    // index 5.
    EXPECT_EQ(records[0], "    st");
    EXPECT_EQ(records[2], "    ss");
    EXPECT_EQ(records[5], "    3t");
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// The set record of each form of SET statement, with the subset records an
// equality and a ranked set imply, and "dn" last.
TEST_F(Writes, GoldenSetRecordsOfEachForm)
{
    // The new sets take numbers 6 to 11 and the new subsets 2 to 5, after the fixture's own. The
    // product's size is 3 times 2; the set read from a file has size 0. An equality gives a subset
    // in each direction, SUB in same and same in SUB, and a ranked set does likewise with REG,
    // each pair following its own "st". The negative codes show a letter because their lowest byte
    // is printable: 256 - 140 = 116, which is "t".
    const ErrMsg err = compile({
        "xset fx (a, b) ;",
        "xset rd read elements from file in header \"abcd\" ;",
        "xset (intertemporal) it (t[1] - t[3]) ;",
        "xset pr = reg x sub ;",
        "xset same = sub ;",
        "xset rk = reg ranked down by creg ;",
    });
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    // Fixed names "nff"; read elements "ner" with file 1 and header "abcd";
    // intertemporal "ifi" with integers 1 and 3 and stem "t"; a product
    // "nuf" of 6 with -140 ("t\xFF\xFF\xFF"), REG and SUB; an equality
    // "n?f" with -130 ("~\xFF\xFF\xFF") and its two subsets; a ranked set
    // "n?R" with -210 (".\xFF\xFF\xFF"), REG, CREG and "d", and its two
    // subsets.
    EXPECT_EQ(exsRecords(), (Lines{
        R"(    st)",
        R"(    \x06\x00\x00\x00fx          \x02\x00\x00\x00nff\x00\x00\x00\x00    \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF       \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    st)",
        R"(    \x07\x00\x00\x00rd          \x00\x00\x00\x00ner\x01\x00\x00\x00abcd\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF       \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    st)",
        R"(    \x08\x00\x00\x00it          \x03\x00\x00\x00ifi\x00\x00\x00\x00    \x01\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00t      \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    st)",
        R"(    \x09\x00\x00\x00pr          \x06\x00\x00\x00nuf\x00\x00\x00\x00    \x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00t\xFF\xFF\xFFt\xFF\xFF\xFF      p\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    st)",
        R"(    \x0A\x00\x00\x00same        \x02\x00\x00\x00n?f\x00\x00\x00\x00    \x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00~\xFF\xFF\xFF~\xFF\xFF\xFF      =\x02\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    ss)",
        R"(    \x02\x00\x00\x00n\x02\x00\x00\x00e)",
        R"(    \x02\x00\x00\x00\x02\x00\x00\x00\x0A\x00\x00\x00e\x00\x00\x00\x00    SUB         same        n)",
        R"(    ss)",
        R"(    \x03\x00\x00\x00n\x0A\x00\x00\x00e)",
        R"(    \x03\x00\x00\x00\x0A\x00\x00\x00\x02\x00\x00\x00e\x00\x00\x00\x00    same        SUB         n)",
        R"(    st)",
        R"(    \x0B\x00\x00\x00rk          \x03\x00\x00\x00n?R\x00\x00\x00\x00    \x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00.\xFF\xFF\xFF.\xFF\xFF\xFFd     r\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    ss)",
        R"(    \x04\x00\x00\x00n\x01\x00\x00\x00e)",
        R"(    \x04\x00\x00\x00\x01\x00\x00\x00\x0B\x00\x00\x00e\x00\x00\x00\x00    REG         rk          n)",
        R"(    ss)",
        R"(    \x05\x00\x00\x00n\x0B\x00\x00\x00e)",
        R"(    \x05\x00\x00\x00\x0B\x00\x00\x00\x01\x00\x00\x00e\x00\x00\x00\x00    rk          REG         n)",
        R"(    dn)",
    }));
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

TEST_F(WriteRecords, IndicesOverIntertemporalSets)
{
    set(9, "T4", 'i', 'i', {});
    // set() has just given T4 the stem "t"; with "s" it is intertemporal like TIME but has
    // elements of another kind.
    tables::hsinc5().stistm(9) = services::padded("s", 6);
    // Without this the reset() in the loop would put the set count back to 8 and T4 would be
    // unknown.
    keep();
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
    };
    // The checks build on one another: REG fails for not being intertemporal, T4 passes that but
    // fails on its stem, and T3 is accepted through its chain of two subsets. A quoted element
    // such as "t1" is refused although its stem is right.
    const std::vector<Case> cases{
        {"xwrite (all,t,t3) ct(t) to terminal ;", {}},
        {"xwrite (all,x,t4) ct(x) to terminal ;",
         {R"( Expected index "x" to range over a set with intertemporal element)",
          R"(   but it is ranging over the set "T4" with intertemporal element stem "s".)"}},
        {"xwrite (all,r,reg) ct(r) to terminal ;",
         {R"( Expected index "r" to range over intertemporal set)",
          R"(    (either "TIME" or a subset of "TIME"))",
          R"(    but it is ranging over non-intertemporal set "REG".)"}},
        {"xwrite ct(\"t1\") to terminal ;",
         {" Intertemporal elements of intertemporal sets are not", "  allowed as arguments."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        reset();
        clearOutput();
        const ErrMsg err = compile({c.statement});
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        // Stricter than the statement table: here a row without messages must not give even a
        // warning.
        EXPECT_EQ(err.blank(), c.shown.empty()) << err.text() << terminalText();
    }
}

// A one-element set of the post-simulation part is no candidate outside
// it: its name is taken, so the new set is numbered.
TEST_F(Writes, OneElementSetsOfThePostSimulationPart)
{
    // The set is made between begin and end, so it belongs to the post-simulation part and carries
    // the flag 'y'.
    ErrMsg err = compile({"xpostsim ( begin ) ;", "xdisplay crun(\"abc\") ;", "xpostsim ( end ) ;"});
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    auto& t = tables::hsinc5();
    ASSERT_EQ(t.numst, 6);
    EXPECT_EQ(t.stpostsim(6), 'y');
    // The double holds flags of its own, so set 6 is marked there as well before the second
    // compilation.
    access_.setPostsimFlags[6] = 'y';
    // The unit is closed by hand because reset() would also put the set count back and so drop set
    // 6, which the next compilation has to meet.
    services::IoStatus st;
    (void)services::closeUnit(run_.exsUnit, false, st);
    err = compile({"xdisplay crun(\"abc\") ;"});
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    // Set 6 is not used again although its element is the same. "S@abc" is taken, so the new set
    // gets a numbered name.
    ASSERT_EQ(t.numst, 7);
    EXPECT_EQ(t.stnm(7), "S@xxxx1     ");
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Every allocation of a write's compilation (token list, the element
// check's names, subset chains, the rewritten token) failed in turn ends in
// the memory error.
TEST_F(WriteRecords, AllocationFailuresEndInTheMemoryError)
{
    for (const std::string text : {"xwrite c2(\"usa\",\"eu\") to file out header \"AB\" ;",
                                   "xwrite (all,s,ss2) creg(s) to terminal ;", "xdisplay crun(\"abc\") ;"}) {
        SCOPED_TRACE(text);
        // Counts the attempts for one statement. It goes into the file name because the EXS file
        // is opened as new, which needs a name not yet used.
        int round = 0;
        StatementText st;
        // The first function prepares a clean start and the second is the call whose allocations
        // are made to fail. Keeping them apart leaves the preparation out of the sweep.
        const auto made = services::testing::sweepAllocationFailures(
            [&] {
                // Also closes the EXS unit of the attempt before.
                reset();
                const auto starts = testing::putStatements({text});
                testing::startCheck(0);
                st.statement = 1;
                // The position of the last character: a text of 10 characters that starts at 1
                // ends at 1 + 10 - 1 = 10.
                st.last = starts[0] + static_cast<std::int32_t>(text.size()) - 1;
                // The blank after the keyword, 6 places on for "xwrite" and 8 for "xdisplay", so
                // that parsing begins behind the keyword.
                qbsdec().rdcpos = starts[0] + static_cast<std::int32_t>(text.find(' '));
                qbsdec().zvok = true;
                // pqpe3t is called directly and not through compile(), so the statement's
                // position, its count and the EXS file are set up by hand.
                ++tables::hsinc5().numig;
                run_.exsUnit = attachFile(tempPath("sweep" + std::to_string(++round) + ".exs"),
                                          services::FileStatus::New, services::FileAction::Write,
                                          services::FileForm::Unformatted);
            },
            [&] {
                ErrMsg err;
                // The second letter tells the two keywords apart: 'w' in "xwrite", 'd' in
                // "xdisplay".
                pqpe3t(run_, "hs", text[1] == 'w' ? "wr" : "ds", st, err);
                return err;
            });
        // Guards against a sweep that met no allocations and so proved nothing.
        EXPECT_GT(made, 1);
    }
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

TEST_F(Writes, WhetherAQuantifierFollows)
{
    struct Case {
        std::string text;
        int required;
        int next;
    };
    // The number says how much of "( all ," must be there: 1 asks for the bracket, 2 also for
    // "all", 3 also for the comma. So "( all r )" is a quantifier at 2 but not at 3, and "( set )"
    // passes at 1 alone.
    const std::vector<Case> cases{
        {"xwrite ( all , r , reg ) ;", 3, 1}, {"xwrite ( all r ) ;", 3, 0}, {"xwrite ( all r ) ;", 2, 1},
        {"xwrite ( set ) ;", 1, 1},           {"xwrite ( set ) ;", 2, 0},   {"xwrite creg ;", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.required));
        const auto starts = testing::putStatements({c.text});
        testing::startCheck(0);
        StatementText st;
        st.statement = 1;
        st.last = starts[0] + static_cast<std::int32_t>(c.text.size()) - 1;
        // Six letters of "xwrite" put this on the blank behind the keyword; the rows all start
        // with that word.
        qbsdec().rdcpos = starts[0] + 6;
        // Neither -1 is an expected result, so a call that left its outputs unset would fail the
        // checks below.
        int lexical = -1, next = -1;
        ErrMsg err;
        qbsiq(c.required, lexical, next, st, err);
        EXPECT_OK(err);
        EXPECT_EQ(lexical, 0);
        EXPECT_EQ(next, c.next);
    }
    int lexical = 0, next = 0;
    ErrMsg err;
    // 4 is above the highest number used in the table, and it gives an error message where a text
    // that does not match gives 0.
    qbsiq(4, lexical, next, StatementText{}, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected value of NMCHRQ");
}

}  // namespace
}  // namespace statements
