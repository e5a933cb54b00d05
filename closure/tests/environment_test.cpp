// The Environment file: a closure written whole and read back in both
// write types.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "closure/environment.hpp"
#include "harray/creation.hpp"
#include "harray/typedio.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using V = std::vector<std::int32_t>;

// Writes closures to real files in the fixture's temporary directory and reads them back,
// comparing the values that come out with those that went in. The tests get their units through
// open() and hand them back through close(), reopening a file whenever it must be read from its
// start. An ErrMsg is passed along the whole chain of calls, so a test that provokes an error has
// to replace it before going on.
class Environment : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the steps after it use the fixture's own run and
        // directory. The temporary directory is entered before a test can call open(), which
        // builds its names with tempPath().
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        harray::install();
    }
    // Takes a fresh unit number, then opens the named file on it: "new" creates the file, "old"
    // expects one already written. The check is an EXPECT because a gtest ASSERT returns without a
    // value and cannot be used in a function that returns int.
    int open(const std::string& name, const char* status, ErrMsg& err)
    {
        int unit = 0;
        services::zvunit("new", unit, err);
        int opened = 0;
        services::opflpn(unit, tempPath(name), status, "unformatted", opened, err);
        EXPECT_EQ(opened, 1);
        return unit;
    }
    // The file is closed with "keep", so that it can be opened again as "old", and the unit number
    // is given back after that. The number must not be used once this returns.
    void close(int unit, ErrMsg& err)
    {
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
    }
};

TEST_F(Environment, RoundTripsInBothWriteTypes)
{
    const std::vector<std::string> names{padded("p", 15), padded("q", 15), padded("s", 15)};
    // The largest size, 6, is also the limit given to the first read below. The three variables
    // have 10 components together.
    const V sizes{6, 3, 1};
    struct Case {
        V exo, endo, exList, endList;
    };
    // In the first case p has 2 of its 6 components exogenous, q all 3 and s none, so p alone
    // needs lists: exogenous 5 and 2, endogenous 1, 3, 4 and 6. Variables that lie wholly on one
    // side add nothing to either list. The exogenous list is not ascending, so its order is tested
    // too.
    const Case cases[] = {
        {{2, 3, 0}, {4, 0, 1}, {5, 2}, {1, 3, 4, 6}},
        {{6, 3, 1}, {0, 0, 0}, {}, {}},   // all exogenous: an empty OREL
    };
    for (const char* type : {"ha", "4b"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(type);
            const StoredClosure stored{"toy",   3,      "a toy model", 3,
                                       names,   sizes, c.exo,   c.endo,
                                       static_cast<std::int32_t>(c.exList.size()), c.exList,
                                       static_cast<std::int32_t>(c.endList.size()), c.endList};
            ErrMsg err;
            // The type and the list length keep the four names apart (c_ha2, c_ha0, c_4b2, c_4b0),
            // as each file is opened as "new".
            const std::string file = std::string("c_") + type + std::to_string(c.exList.size()) + ".en4";
            int unit = open(file, "new", err);
            // The write type is not an argument of writeEnvironment; it is set in the run's state
            // and must be there before the call.
            services::zvbas1().programenvfilewritetype = type;
            writeEnvironment(unit, false, "tester", stored, err);
            ASSERT_OK(err) << terminalText();
            close(unit, err);
            unit = open(file, "old", err);
            // The tables have one entry more than the three variables need. The counts start at
            // -1, which no closure holds, so a count the reader failed to fill would not pass for
            // a real 0.
            std::vector<std::string> outNames(4, std::string(15, ' '));
            V comps(4, 0), exo(4, -1), endo(4, -1), exList(10, 0), endList(10, 0);
            ReadClosure read;
            // The reader fills the vectors above through this structure, which is why the checks
            // look at outNames, comps and the others directly. They must outlive it and must not
            // be resized while it is in use.
            read.names = outNames;
            read.components = comps;
            read.exo = exo;
            read.endo = endo;
            read.exList = exList;
            read.endList = endList;
            // Drops earlier terminal text, so that the heading looked for below can come from this
            // read alone.
            clearOutput();
            rden4(unit, 6, true, read, err);
            ASSERT_OK(err) << terminalText();
            close(unit, err);
            EXPECT_EQ(read.count, 3);
            EXPECT_EQ(services::trimmedView(read.model), "toy");
            EXPECT_EQ(read.version, 3);
            EXPECT_EQ(outNames[1], names[1]);
            EXPECT_EQ(V(comps.begin(), comps.begin() + 3), (V{6, 3, 1}));
            EXPECT_EQ(V(exo.begin(), exo.begin() + 3), c.exo);
            EXPECT_EQ(V(endo.begin(), endo.begin() + 3), c.endo);
            EXPECT_EQ(V(exList.begin(), exList.begin() + read.exLength), c.exList);
            EXPECT_EQ(V(endList.begin(), endList.begin() + read.endLength), c.endList);
            EXPECT_TRUE(terminalHas(" INFORMATION FROM THE OLD FILE IS AS FOLLOWS:"));

            // A run whose variables are smaller than the file's.
            unit = open(file, "old", err);
            // The limit 5 is below p's 6 components, so the read must end in an error.
            rden4(unit, 5, false, read, err);
            EXPECT_TRUE(err.startsWith("E-MMCOMP too small")) << err.text();
            err = ErrMsg();
            close(unit, err);
        }
    }
}

// An Environment file written before "XXWT" existed: the creation record,
// then the closure's labelled records; it is read as "4b".
TEST_F(Environment, FileWithoutWriteTypeIsRead4b)
{
    const std::vector<std::string> names{padded("p", 15), padded("q", 15)};
    const V sizes{6, 3}, exoIn{2, 3}, endoIn{4, 0}, exListIn{5, 2}, endListIn{1, 3, 4, 6};
    const StoredClosure stored{"old", 2, "an old model", 2, names, sizes, exoIn, endoIn, 2, exListIn, 4, endListIn};
    ErrMsg err;
    int unit = open("old.en4", "new", err);
    // The creation record is written directly and wren4 follows it, so no write type record comes
    // between them.
    harray::wrcref(unit, "tester", "unformatted", err);
    services::zvbas1().programenvfilewritetype = "4b";
    wren4(unit, stored, err);
    close(unit, err);
    ASSERT_OK(err);
    unit = open("old.en4", "old", err);
    std::string type(2, ' ');
    harray::zvflwt("rd", unit, type, err);
    EXPECT_EQ(type, "4b");
    close(unit, err);
    // Asking for the type has already read from the file; opening it again lets rden4 start at the
    // beginning.
    unit = open("old.en4", "old", err);
    std::vector<std::string> outNames(2, std::string(15, ' '));
    V comps(2, 0), exo(2, -1), endo(2, -1), exList(10, 0), endList(10, 0);
    ReadClosure read;
    read.names = outNames;
    read.components = comps;
    read.exo = exo;
    read.endo = endo;
    read.exList = exList;
    read.endList = endList;
    rden4(unit, 6, false, read, err);
    close(unit, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmedView(read.model), "old");
    // Tables of exactly two entries are compared whole; the lists have room for 10 and are cut to
    // the lengths the reader returned.
    EXPECT_EQ(exo, exoIn);
    EXPECT_EQ(endo, endoIn);
    EXPECT_EQ(V(exList.begin(), exList.begin() + read.exLength), exListIn);
    EXPECT_EQ(V(endList.begin(), endList.begin() + read.endLength), endListIn);
}

// A Solution file's closure: its "VARS" variables (condensed c and
// backsolved b) and, over all variables, "VCNM" and "VCS0".
struct SolutionFile {
    std::vector<std::string> vars{padded("p", 15), padded("x", 15), padded("q", 15)};
    V ncp{6, 2, 3};
    std::vector<std::string> all{padded("p", 15), padded("y", 15), padded("x", 15), padded("q", 15)};
    std::vector<std::string> status{"c", "s", "b", "c"};
    V exo{2, 0, 3};
    V exList{5, 2};
};

TEST_F(Environment, ClosureOfASolutionFile)
{
    // The write type goes first, then the model, the variables, the two tables over all names and
    // last the exogenous pointers. The counts come from the vectors' sizes, so a case can lengthen
    // a table without touching this code.
    const auto write = [&](const std::string& name, const SolutionFile& f, ErrMsg& err) {
        const int unit = open(name, "new", err);
        std::string type = "ha";
        harray::zvflwt("wr", unit, type, err);
        auxfiles::wmodel(unit, "ha", padded("sol", 8), 2, padded("the base", 60), err);
        auxfiles::wrvars(unit, "ha", 'b', f.vars, static_cast<std::int32_t>(f.vars.size()), f.ncp, err);
        harray::putcv(unit, "VCNM", f.all, 15, 1, static_cast<std::int32_t>(f.all.size()), 15, "names", err);
        harray::putcv(unit, "VCS0", f.status, 1, 1, static_cast<std::int32_t>(f.status.size()), 1, "status", err);
        auxfiles::wrptr(unit, "OREX", "ha", "Exogenous components", static_cast<std::int32_t>(f.vars.size()), f.exo,
                        static_cast<std::int32_t>(f.exList.size()), f.exList, err);
        close(unit, err);
    };
    // Room for two variables, which is what the good file needs, and for six components in the
    // work array. read() hands out the object's own vectors, so the object must stay alive as long
    // as the result is used.
    struct Out {
        std::vector<std::string> names = std::vector<std::string>(2, std::string(15, ' '));
        V comps = V(2, 0), exo = V(2, -1), endo = V(2, -1), exList = V(10, 0), endList = V(10, 0), work = V(6, 0);
        ReadClosure read()
        {
            ReadClosure r;
            r.names = names;
            r.components = comps;
            r.exo = exo;
            r.endo = endo;
            r.exList = exList;
            r.endList = endList;
            return r;
        }
    };
    ErrMsg err;
    write("good.sl4", SolutionFile{}, err);
    ASSERT_OK(err);
    Out out;
    ReadClosure r = out.read();
    std::int32_t condensed = 0;
    int unit = open("good.sl4", "old", err);
    // With 1 as second argument the call is used for the number of condensed variables, here 2 (p
    // and q); the call with 0 then fills the tables on the same open unit.
    rdensl(unit, 1, condensed, 6, out.work, false, r, err);
    ASSERT_OK(err);
    EXPECT_EQ(condensed, 2);
    rdensl(unit, 0, condensed, 6, out.work, false, r, err);
    ASSERT_OK(err) << terminalText();
    close(unit, err);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(out.names[1], padded("q", 15));
    EXPECT_EQ(out.comps, (V{6, 3}));
    EXPECT_EQ(out.exo, (V{2, 3}));
    // The file holds exogenous counts and components; the endogenous side follows from the sizes:
    // 6 - 2 = 4 for p and 3 - 3 = 0 for q. Likewise the endogenous list is 1 to 6 without 5 and 2.
    EXPECT_EQ(out.endo, (V{4, 0}));
    EXPECT_EQ(V(out.exList.begin(), out.exList.begin() + r.exLength), (V{5, 2}));
    EXPECT_EQ(V(out.endList.begin(), out.endList.begin() + r.endLength), (V{1, 3, 4, 6}));

    // Refused files.  More "c" and "b" letters than "VARS" variables, or
    // more condensed variables than the room, are refused before any entry
    // past the tables is read or written.
    struct Case {
        std::string name;
        SolutionFile file;
        std::string message;
    };
    SolutionFile exogenousBacksolved;
    // The backsolved x now has 1 of its 2 components exogenous, and the last list entry belongs to
    // it.
    exogenousBacksolved.exo = V{2, 1, 3};
    exogenousBacksolved.exList = V{5, 2, 1};
    SolutionFile moreLetters;
    // Six names now carry three "c" and two "b", five letters against the three variables in vars.
    moreLetters.all.push_back(padded("r", 15));
    moreLetters.status.push_back("c");
    moreLetters.all.push_back(padded("t", 15));
    moreLetters.status.push_back("b");
    SolutionFile moreCondensed;
    // Turning x from "b" into "c" keeps the letters at three, equal to the variables, so the case
    // gets as far as the check on room.
    moreCondensed.status[2] = "c";
    moreCondensed.exo = V{2, 0, 3};
    const Case cases[] = {
        {"exob.sl4", exogenousBacksolved, "E-Expect EXCMPFile=0"},
        {"more.sl4", moreLetters, "E-KCONDPLUSBS,NUMBVCFILE problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        err = ErrMsg();
        write(c.name, c.file, err);
        ASSERT_OK(err);
        Out o;
        ReadClosure rc = o.read();
        unit = open(c.name, "old", err);
        rdensl(unit, 0, condensed, 6, o.work, false, rc, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        err = ErrMsg();
        close(unit, err);
    }
    // Three condensed variables for a room of two.
    err = ErrMsg();
    write("room.sl4", moreCondensed, err);
    ASSERT_OK(err);
    Out o;
    ReadClosure rc = o.read();
    unit = open("room.sl4", "old", err);
    rdensl(unit, 0, condensed, 6, o.work, false, rc, err);
    EXPECT_TRUE(err.startsWith("E-KCOND,NUMCVCFILE problem")) << err.text();
    err = ErrMsg();
    close(unit, err);
}

}  // namespace
}  // namespace closure
