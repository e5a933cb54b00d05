// A hand-built Auxiliary pair of a small model opens, passes its checks and
// loads; damaged tables are refused.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/modeltables.hpp"
#include "auxfiles/tests/support/auxbuilder.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/startup.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace axt = auxfiles::testing;

// Gives an empty string when err holds no error, so a damaged case that loads without complaint
// shows up as a mismatch with its expected message.
std::string msg(const ErrMsg& err) { return err.isError() ? std::string(services::trimmedView(err.text())) : ""; }

// Statements "st", "rd", "fm", "rd" and three coefficients with 0, 2 and 1
// arguments over two sets.
axt::ModelTablesSpec smallModel()
{
    // The parts must agree with one another, and the damaged cases each upset one such agreement.
    // The counts in ncsrig (1+2+1+3) add up to the 7 entries of csrig, those in csnind (0+2+1) to
    // the 3 entries of csstn, and each number in csstn names one of the 2 sets in stnm.
    axt::ModelTablesSpec m;
    m.igtp = {"st", "rd", "fm", "rd"};
    m.ncsrig = {1, 2, 1, 3};
    m.csrig = {5, 7, 8, 9, 10, 11, 12};
    m.csnam = {"SCALAR", "FLOWS", "PRICE"};
    m.csnind = {0, 2, 1};
    m.csstn = {1, 2, 2};
    m.stnm = {"REG", "COM"};
    m.numss = 1;
    m.fileNames = {"BASEDATA", "PARAMS"};
    m.flsm = "yY";   // only a small "y" says yes
    m.numcp = 1;
    return m;
}

// Loads the tables from a pair of files written on the spot. open() must come before pqrxt1,
// because it fills head_ and allocates the tables that pqrxt1 then fills. It also records both
// read units, so that TearDown can close them.
class ModelTablesTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        // The echo is switched on here so that SmallModelLoads can check that loading leaves the
        // setting as it was.
        services::zvseha("on", err);
        clearOutput();
    }
    void TearDown() override
    {
        // The unit table starts at unit 51, hence the subtraction. A unit without a file is passed
        // over, so a test may have closed some itself.
        for (int u : units_)
            if (services::zvbas1().units[static_cast<std::size_t>(u - 51)].file) harray::testing::closeUnit(u);
        RunFixture::TearDown();
    }
    // Writes the pair, reads the head and allocates the tables from it;
    // returns the Table file's unit.
    int open(const axt::ModelTablesSpec& model, const std::function<void(axt::StatementHeadLayout&)>& damage = {})
    {
        // The damage goes into the head alone, after it was derived from the model. The Table file
        // is still written from the undamaged spec, which is how a case makes the two files
        // disagree.
        axt::StatementHeadLayout headSpec = model.head();
        if (damage) damage(headSpec);
        int u = harray::testing::openUnit(tempPath("m.axs"), true, false);
        ErrMsg err;
        axt::writeStatementHead(u, headSpec, err);
        harray::testing::closeUnit(u);
        u = harray::testing::openUnit(tempPath("m.axt"), true);
        axt::writeModelTables(u, model, err);
        harray::testing::closeUnit(u);
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which does not
        // compile in a function that returns int.
        EXPECT_FALSE(err.isError()) << err.text();
        const int s = harray::testing::openUnit(tempPath("m.axs"), false, false);
        const int t = harray::testing::openUnit(tempPath("m.axt"), false);
        units_.push_back(s);
        units_.push_back(t);
        bool approx = false;
        pqraxs(s, kAuxStatementVersion, head_, approx, err);
        EXPECT_FALSE(err.isError()) << err.text();
        // The allocation takes its sizes from the head just read, so it cannot move above pqraxs.
        tables::allocateStartupTables(headCounts(head_, true), {}, services::pqdebg(), err);
        EXPECT_FALSE(err.isError()) << err.text();
        return t;
    }
    AuxStatementHead head_;
    std::vector<int> units_;
};

// Compares a file byte for byte with its pinned copy. With ZV_WRITE_GOLDEN set the pinned copy is
// first overwritten with the current bytes, so such a run passes whatever the layout is; the
// comparison means something only in a run without it.
void expectGolden(const std::string& path, const std::string& golden)
{
    const auto got = harray::testing::readFile(path);
    const std::string gp = harray::testing::goldenPath(golden);
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) harray::testing::writeFile(gp, got);
    EXPECT_EQ(got, harray::testing::readFile(gp)) << golden;
}

TEST_F(ModelTablesTest, SmallModelLoads)
{
    const int table = open(smallModel());
    // The builder's bytes are pinned: a change of the layouts shows here.
    expectGolden(tempPath("m.axs"), "aux_pair_small.axs");
    expectGolden(tempPath("m.axt"), "aux_pair_small.axt");
    ErrMsg err;
    std::string creation(40, ' ');
    std::int32_t nucs = -1;
    pqrxt1(table, "pq", head_, creation, nucs, err);
    ASSERT_FALSE(err.isError()) << err.text() << terminalText();
    const auto& m = tables::hsinc1();
    const auto& t = tables::hsinc5();
    EXPECT_EQ(creation, services::padded("at 11:32:05 on 20-MAY-2014", 40));
    EXPECT_EQ(nucs, 3);
    // Each read statement gets the first of its csrig entries. The statement counts are 1, 2, 1,
    // 3, so statement 2 starts at entry 2, which is 7, and statement 4 at entry 1+2+1+1 = 5, which
    // is 10.
    EXPECT_EQ(m.rdcsn(1), 7);
    EXPECT_EQ(m.rdcsn(2), 10);
    EXPECT_EQ((std::vector<std::int32_t>{m.csstnp(1), m.csstnp(2), m.csstnp(3)}), (std::vector<std::int32_t>{1, 1, 3}));
    EXPECT_EQ(m.csow(1), 1);
    EXPECT_EQ(services::trimmed(m.csnam(2)), "FLOWS");
    EXPECT_EQ(t.flsm(1), 1);
    EXPECT_EQ(t.flsm(2), 0);   // upper-case Y
    EXPECT_EQ(t.fludst.size() >= 3, true);
    EXPECT_EQ(t.fludst(3), 'n');   // one entry more than there are files
    EXPECT_EQ(services::trimmed(t.stnm(2)), "COM");
    // The model has two sets and one subset, so the slots from 3 and from 2 on belong to nothing
    // and must hold the filler '?'.
    for (std::int64_t s = 3; s <= t.stpostsim.size(); ++s) EXPECT_EQ(t.stpostsim(s), '?');
    for (std::int64_t s = 2; s <= t.sspostsim.size(); ++s) {
        EXPECT_EQ(t.sspostsim(s), '?');
        EXPECT_EQ(t.ssenfn(s), 0);
    }
    // Nothing echoed, and the echo setting back on.
    EXPECT_FALSE(terminalHas("Read")) << terminalText();
    std::string echo(5, ' ');
    // SetUp switched the setting on; the value comes back padded with blanks to the string's five
    // places.
    services::zveha(echo, err);
    EXPECT_EQ(echo, "on   ");

    // Without variables and equations only the complementarities are read.
    pqrxt2(table, "pq", head_, err);
    ASSERT_FALSE(err.isError()) << err.text();
}

TEST_F(ModelTablesTest, VariablesAndEquations)
{
    // With the simulation part the argument starts are running sums. Variable "p" has 1 argument,
    // so the arguments of "x" start at 1+1 = 2; the single equation starts at 1.
    axt::ModelTablesSpec model = smallModel();
    model.simulationPart = true;
    model.vcnam = {"p", "x"};
    model.vcnind = {1, 2};
    model.vcstn = {2, 1, 2};
    model.eqnam = {"E_x"};
    model.eqnind = {1};
    model.eqstn = {1};
    const int table = open(model);
    ErrMsg err;
    std::string creation(40, ' ');
    std::int32_t nucs = 0;
    pqrxt1(table, "pq", head_, creation, nucs, err);
    pqrxt2(table, "pq", head_, err);
    ASSERT_FALSE(err.isError()) << err.text();
    const auto& m = tables::hsinc1();
    EXPECT_EQ(m.vcstnp(2), 2);
    EXPECT_EQ(m.eqstnp(1), 1);
    EXPECT_EQ(services::trimmed(m.vcnam(2)), "x");
}

TEST_F(ModelTablesTest, DamagedTables)
{
    // One way to spoil the pair: change alters the spec that both files are built from, damage
    // alters the head only. An empty damage function leaves the head as derived.
    struct Case {
        std::string what;
        std::function<void(axt::ModelTablesSpec&)> change;
        std::function<void(axt::StatementHeadLayout&)> damage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"argument count 8", [](auto& m) { m.csnind = {0, 8, 1}; }, {},
         "E-Argument count outside 0 to 7 on the Auxiliary Table file"},
        {"argument counts not adding up", [](auto& m) { m.csnind = {1, 2, 1}; }, {},
         "E-Argument counts do not add up on the Auxiliary Table file"},
        {"argument set 3 of 2", [](auto& m) { m.csstn = {1, 3, 2}; }, {},
         "E-Argument set number outside the sets on the Auxiliary Table file"},
        {"read statement without coefficient",
         [](auto& m) {
             // The counts still add up to 7, so the totals agree and what remains wrong is
             // statement 2, an "rd" with no entry.
             m.ncsrig = {1, 0, 3, 3};
         },
         {}, "E-Read statement without a coefficient"},
        {"read statements and NUMRD differ", [](auto&) {}, [](auto& h) { h.counts[6] = 1; },
         "E-Read statements do not match NUMRD"},
        {"entries not adding up", [](auto& m) { m.ncsrig = {1, 2, 1, 4}; }, [](auto& h) { h.statements[1] = 7; },
         "E-Statement coefficient counts do not add up"},
        {"CSOW other than y or n", [](auto& m) { m.csow = "yxn"; }, {}, "E-Unexpected CSOW"},
        {"missing header", [](auto& m) { m.missing = {"CSLB"}; }, {}, "E-HEADER NOT FOUND"},
    };
    for (const auto& c : cases) {
        axt::ModelTablesSpec model = smallModel();
        c.change(model);
        const int table = open(model, c.damage);
        ErrMsg err;
        std::string creation(40, ' ');
        std::int32_t nucs = 0;
        pqrxt1(table, "pq", head_, creation, nucs, err);
        EXPECT_EQ(msg(err), c.message) << c.what;
        // Every case writes the same two paths, so both units are closed before the next one. The
        // list is emptied as well, so that it holds just the units of the case in hand, and run
        // control is set up anew because the context it lived in has been reset.
        for (int u : units_) harray::testing::closeUnit(u);
        units_.clear();
        services::resetRunContext();
        ErrMsg again;
        services::zvinitRunControl("korvane", 1, again);
    }
}

}  // namespace
