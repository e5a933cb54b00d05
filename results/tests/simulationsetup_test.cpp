#include "results/simulationsetup.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/verbal_description.hpp"
#include "blocks/pqun1.hpp"
#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "closure/shockfile.hpp"
#include "closure/tests/support/toykit.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "results/cndwork.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

namespace {

using services::ErrMsg;
using V = std::vector<std::int32_t>;

// The closure toy's result variables p (c, 6), q (c, 3), g (c, 1), b (b, 3),
// $cp1_e, $cp1_d, $cp1_lb (c, 3 each) and $del_Comp (c, 1).  The closure:
// p, q 1 and 3 and g exogenous, p 1 and 2 and g shocked; the rest
// endogenous.
class PqssimTest : public closure::testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        auto& m = tables::hsinc1();
        m.numbvc = 0;
        for (std::int32_t v = 1; v <= m.numvc; ++v) {
            if (m.vcstat(v) != 'c' && m.vcstat(v) != 'b') continue;
            ++m.numbvc;
            m.bvcnam(m.numbvc) = m.vcnam(v);
            m.bvcncp(m.numbvc) = m.ncp(v);
        }
        blocks::pqmemwf().cndwkfil = services::padded(tempPath("run.cdk"), 512);
    }

    ErrMsg setUp(const services::testing::Lines& statements, std::int32_t calculations, std::string_view analysis = {})
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(typed_.empty() ? 1 : 0);
        if (!typed_.empty()) {
            services::zvsrec(0);
            services::zvsfpr(0);
            typeLines(typed_);
        }
        unit_ = harray::testing::openUnit(tempPath("run.sl4"), true);
        blocks::pqun1()(12) = unit_;
        results::SimulationSetUp s;
        s.solutionUnit = unit_;
        s.exogenous = {exoCounts_, 2, exoList_};
        s.endogenous = {endoCounts_, 1, endoList_};
        s.shocked = {shockCounts_, 2, shockList_};
        s.shocks = shocks_;
        s.mmlist = 40;
        s.mmcomp = 20;
        s.method = {"gragg", calculations, steps_, 1, 0};
        s.analysis = analysis;
        s.fmrhsc = fmrhsc_;
        s.swkUnit = swkUnit_;
        s.tshock = &tshock_;
        s.tshlst = &tshlst_;
        results::pqssim(s, err);
        return err;
    }

    // The run's shock tables, with room for the current closure's shocks
    // only.
    void runShockTables(std::int32_t room, std::int32_t listRoom)
    {
        auto& t = tables::hsinc5();
        ASSERT_TRUE(t.shock.allocate({room}, 0.0f));
        t.mmshk = room;
        ASSERT_TRUE(t.shlst.allocate({listRoom}, 0));
        ASSERT_TRUE(tables::hsinc1().shcomp.allocate({7}, 0));
    }

    // A base analyse-closure file of the toy: its result variables, their
    // status, the exogenous list and the shocked list over the result
    // variables, and the shock values.
    void writeBaseFile(const std::string& name, const V& exo, const V& exList, const V& shocked, const V& shList,
                       const std::vector<float>& values)
    {
        ErrMsg err;
        const auto& m = tables::hsinc1();
        const int unit = harray::testing::openUnit(tempPath(name), true);
        std::string type = "ha";
        harray::zvflwt("wr", unit, type, err);
        std::vector<std::string> names, status, vars;
        std::vector<std::int32_t> ncp;
        for (std::int32_t v = 1; v <= m.numvc; ++v) {
            names.push_back(m.vcnam(v));
            status.emplace_back(1, m.vcstat(v) == 'B' ? 's' : m.vcstat(v));
        }
        for (std::int32_t j = 1; j <= m.numbvc; ++j) {
            vars.push_back(m.bvcnam(j));
            ncp.push_back(m.bvcncp(j));
        }
        const auto n = [](const auto& v) { return static_cast<std::int32_t>(v.size()); };
        if (!err.isError()) auxfiles::wmodel(unit, "ha", m.model, m.vers, m.modid, err);
        if (!err.isError()) auxfiles::wrvars(unit, "ha", 'b', vars, n(vars), ncp, err);
        if (!err.isError()) harray::putcv(unit, "VCNM", names, 15, 1, n(names), 15, "names", err);
        if (!err.isError()) harray::putcv(unit, "VCS0", status, 1, 1, n(status), 1, "status", err);
        if (!err.isError()) auxfiles::wrptr(unit, "OREX", "ha", "Exogenous", n(vars), exo, n(exList), exList, err);
        if (!err.isError()) auxfiles::wrptr(unit, "SHCK", "ha", "Shocked", n(vars), shocked, n(shList), shList, err);
        if (!err.isError()) harray::putrv(unit, "SHOC", values, 1, n(values), 1, "Shock values", err);
        ASSERT_OK(err);
        harray::testing::closeUnit(unit);
    }

    // The Solution file's shocked list and shock values.
    void shocksOnSolutionFile(V& counts, V& list, std::vector<float>& values)
    {
        ErrMsg err;
        const int unit = harray::testing::openUnit(tempPath("run.sl4"), false);
        const auto& m = tables::hsinc1();
        counts.assign(static_cast<std::size_t>(m.numbvc), -1);
        list.assign(40, 0);
        std::int32_t length = 0;
        auxfiles::rptrd(unit, "SHCK", "ha", m.numbvc, std::span<const std::int32_t>(m.bvcncp.data(), m.numbvc),
                        counts, length, list, "MMLIST", err);
        ASSERT_OK(err);
        list.resize(static_cast<std::size_t>(length));
        values.assign(40, 0.0f);
        std::int32_t rows = 0, cols = 0;
        std::string longName(70, ' ');
        harray::getrvn(unit, "SHOC", values, 1, rows, cols, longName, err);
        ASSERT_OK(err);
        values.resize(static_cast<std::size_t>(rows * cols));
        harray::testing::closeUnit(unit);
    }

    const V exoCounts_{6, 2, 1, 0, 0, 0, 0}, exoList_{1, 3};
    const V endoCounts_{0, 1, 0, 3, 3, 3, 1}, endoList_{2};
    const V shockCounts_{2, 0, 1, 0, 0, 0, 0}, shockList_{1, 2};
    const std::vector<float> shocks_{0.1f, 0.2f, 0.3f};
    const V steps_{2, 4, 6};
    int unit_ = 0;
    bool fmrhsc_ = false;
    services::testing::Lines typed_;   // the terminal's answers: no Command file
    int swkUnit_ = 0;
    std::int32_t tshock_ = -1, tshlst_ = -1;
};

// Without a statement every endogenous component is cumulatively retained
// and, with three calculations, XAC-retained; both lists go to the CND
// work file and the top to the Solution file.
TEST_F(PqssimTest, DefaultsRetainEveryEndogenousComponent)
{
    ErrMsg err = setUp({"verbal description = a test ;"}, 3);
    ASSERT_OK(err) << terminalText();
    harray::testing::closeUnit(unit_);
    EXPECT_TRUE(terminalHas(" CUMULATIVELY-RETAINED ENDOGENOUS")) << terminalText();
    V counts, list;
    std::int32_t listed = 0;
    results::rdcndwk("CMND", counts, list, listed, err);
    ASSERT_OK(err);
    const V expected{0, 1, 0, 3, 3, 3, 3, 1};   // b wholly endogenous
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(V(list.begin(), list.begin() + listed), (V{2}));
    results::rdcndwk("SLXR", counts, list, listed, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(tables::hsinc1().tcndr, 14);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.sl4"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.front().name, "VCNM");
    EXPECT_EQ(layout.back().name, "VCST");
}

TEST_F(PqssimTest, StatementsChooseAndOneCalculationKeepsNoXacList)
{
    ErrMsg err = setUp({"verbal description = a test ;", "cumulatively-retained endogenous b ;"}, 1);
    ASSERT_OK(err) << terminalText();
    harray::testing::closeUnit(unit_);
    V counts, list;
    std::int32_t listed = 0;
    results::rdcndwk("CMND", counts, list, listed, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, (V{0, 0, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(results::cndwk().slxoncndwk, 0);
}

TEST_F(PqssimTest, ClosureAnalysisEndsTheRunWithAKeptFile)
{
    ErrMsg err = setUp({"verbal description = a test ;"}, 1, "analyse-closure");
    EXPECT_TRUE(err.startsWith("E-Solution contains closure and zero endogenous values")) << err.text();
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kSolutionComplete), 1);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.sl4"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.back().name, "ANCL");
    EXPECT_EQ(blocks::pqmemwf().iscndwkfil, 0);
}

// Without a Command file the retained lists are chosen at the terminal
// and the description is typed; the XAC-retained list is chosen there only
// with the option SVX, else it is the endogenous list, with the number it
// holds reported.
TEST_F(PqssimTest, ChoicesAtTheTerminal)
{
    struct Case {
        services::testing::Lines typed;
        std::int32_t calculations;
        bool svx;
        V cmnd;
        V slxr;   // empty: no XAC-retained list
    };
    const V endogenous{0, 1, 0, 3, 3, 3, 3, 1};
    const Case cases[] = {
        {{"a", "typed here", "**end"}, 1, false, endogenous, {}},
        {{"1", "b", "typed here", "**end"}, 3, false, {0, 0, 0, 3, 0, 0, 0, 0}, endogenous},
        {{"a", "typed here", "**end", "m"}, 3, true, endogenous, {0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front() + (c.svx ? " svx" : ""));
        SetUp();
        clearOutput();
        typed_ = c.typed;
        blocks::pqpf1()(12) = c.svx ? 1 : 0;
        ErrMsg err = setUp({}, c.calculations);
        ASSERT_OK(err) << terminalText();
        harray::testing::closeUnit(unit_);
        EXPECT_FALSE(terminalHas(" CUMULATIVELY-RETAINED ENDOGENOUS"));
        EXPECT_EQ(blocks::verbal_description().desc[0].substr(0, 10), "typed here");
        V counts, list;
        std::int32_t listed = 0;
        results::rdcndwk("CMND", counts, list, listed, err);
        ASSERT_OK(err);
        EXPECT_EQ(counts, c.cmnd);
        EXPECT_EQ(results::cndwk().slxoncndwk, c.slxr.empty() ? 0 : 1);
        if (c.slxr.empty()) continue;
        results::rdcndwk("SLXR", counts, list, listed, err);
        ASSERT_OK(err);
        EXPECT_EQ(counts, c.slxr);
        EXPECT_EQ(terminalHas("   be XAC-retained is 14."), !c.svx) << terminalText();
    }
}

// The shock values come from the Shock Work file when FMRHSC is on, not
// from the caller's vector; a file holding another number of them is
// refused before the top is written.
TEST_F(PqssimTest, ShocksFromTheShockWorkFile)
{
    runShockTables(3, 4);
    ErrMsg err;
    for (const bool matching : {true, false}) {
        SCOPED_TRACE(matching);
        const std::string name = tempPath(matching ? "good.swk" : "bad.swk");
        swkUnit_ = harray::testing::openUnit(name, true);
        const std::vector<float> onFile = matching ? std::vector<float>{1.5f, 2.5f, 3.5f} : std::vector<float>{1, 2};
        closure::ShockFileContent c;
        c.variables = 7;
        c.shock = onFile;
        c.total = static_cast<std::int32_t>(onFile.size());
        c.exogenous = {exoCounts_, 2, exoList_};
        c.endogenous = {endoCounts_, 1, endoList_};
        c.shocked = {shockCounts_, 2, shockList_};
        closure::writeShockFile(swkUnit_, c, err);
        ASSERT_OK(err);
        fmrhsc_ = true;
        err = setUp({"verbal description = a test ;"}, 1);
        harray::testing::closeUnit(unit_);
        harray::testing::closeUnit(swkUnit_);
        if (!matching) {
            EXPECT_TRUE(err.startsWith("E-Shocks read differ from TSHOCK")) << err.text();
            continue;
        }
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(tshock_, 3);
        V counts, list;
        std::vector<float> values;
        shocksOnSolutionFile(counts, list, values);
        EXPECT_EQ(values, onFile);
    }
}

// Policy closure analysis over the toy's condensed components, one row per
// (current, base) pair of letters:
//
//   component  current  base  new shock
//   p 1        s        s     333
//   p 2        s        n     222
//   p 3        y        n     111
//   p 4        y        s     the base shock, 7.5
//   p 5, p 6   y        y     none
//   q 1        y        y     none
//   q 2        n        s     none
//   q 3        y        s     the base shock, 8.5
//   g          s        y     the current shock, 0.3
//
// Six new shocks against the run's room of three in SHOCK and two in
// SHLST: both grow before anything is copied.  The closure stays.
TEST_F(PqssimTest, PolicyClosureAnalysisMarksEachPairOfLetters)
{
    runShockTables(3, 2);
    //            p  q  g  b  e  d  lb del
    writeBaseFile("base.sl4", {4, 3, 1, 0, 0, 0, 0, 0}, {1, 4, 5, 6}, {2, 2, 0, 0, 0, 0, 0, 0}, {1, 4, 2, 3},
                  {5.5f, 7.5f, 6.5f, 8.5f});
    ErrMsg err = setUp({"verbal description = a test ;", "base analyse-closure file = base.sl4 ;"}, 1,
                       "policy-closure-analyse");
    EXPECT_TRUE(err.startsWith("E-Solution contains closure and zero endogenous values")) << err.text();
    EXPECT_TRUE(terminalHas("policy-closure-analyse")) << terminalText();
    const std::vector<float> expected{333.0f, 222.0f, 111.0f, 7.5f, 8.5f, 0.3f};
    const auto& t = tables::hsinc5();
    EXPECT_EQ(tshock_, 6);
    EXPECT_EQ(t.mmshk, 6);
    EXPECT_EQ(std::vector<float>(t.shock.data(), t.shock.data() + 6), expected);
    EXPECT_EQ(tshlst_, 5);
    EXPECT_EQ(V(t.shlst.data(), t.shlst.data() + 5), (V{1, 2, 3, 4, 3}));
    EXPECT_EQ(V(tables::hsinc1().shcomp.data(), tables::hsinc1().shcomp.data() + 7), (V{4, 1, 1, 0, 0, 0, 0}));
    V counts, list;
    std::vector<float> values;
    shocksOnSolutionFile(counts, list, values);
    EXPECT_EQ(counts, (V{4, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(list, (V{1, 2, 3, 4, 3}));
    EXPECT_EQ(values, expected);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.sl4"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.back().name, "ANCL");
}

// The base file's errors: no statement naming it, a file that is not
// there, and a shocked list whose values are not one per component.
TEST_F(PqssimTest, PolicyClosureAnalysisBaseFileErrors)
{
    runShockTables(3, 2);
    writeBaseFile("short.sl4", {6, 2, 1, 0, 0, 0, 0, 0}, {1, 3}, {2, 0, 0, 0, 0, 0, 0, 0}, {1, 2}, {1.0f});
    struct Case {
        const char* statement;
        const char* message;
        bool internal;
    };
    const Case cases[] = {
        {nullptr, "E-Base analyse-closure file not specified", false},
        {"base analyse-closure file = absent ;", "E-Cannot open Base analyse-closure file", false},
        {"base analyse-closure file = short ;", "E-Base file's SHOC differs from its shocked components", true},
        {"", "E-Base analyse-closure file not specified", false},   // no Command file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        services::testing::Lines statements{"verbal description = a test ;"};
        clearOutput();
        typed_.clear();
        if (c.statement != nullptr && *c.statement == '\0') typed_ = {"a"};
        else if (c.statement != nullptr) statements.push_back(c.statement);
        ErrMsg err = setUp(statements, 1, "policy-closure-analyse");
        harray::testing::closeUnit(unit_);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_EQ(terminalHas(" This is probably the result of an internal program error."), c.internal);
        if (c.statement == nullptr || *c.statement == '\0') {
            EXPECT_TRUE(terminalHas("\"base analyse-closure file = * ;\"")) << terminalText();
        }
        EXPECT_EQ(tables::hsinc5().mmshk, 3);   // nothing copied
    }
}

}  // namespace
