// The state checks of all complementarities on a small model in the run
// tables, its coefficients held by the access layer's hand-made storage:
// "CP1", an "L" complementarity over COM (3 elements) with the constant
// lower bound 0, and "CP2", a "B" one over COM x REG whose lower bound is a
// plain coefficient and whose upper bound holds the levels of a variable.
// Storage values are chosen so that states change within a step.
#include "multistep/statechecks.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "blocks/cpdbl1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog5.hpp"
#include "blocks/cplog6.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqtpsi.hpp"
#include "closure/install.hpp"
#include "closure/shockfile.hpp"
#include "harray/install.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "modelaccess/install.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "multistep/statetest.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace {

using multistep::StateCheckRequest;
using services::ErrMsg;

// Which model the fixture builds.
enum class Variant { TwoComplementarities, SevenSets, OutOfOrder };

class StateChecksTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }
    // A fresh run with the access layer's routines in place.
    void freshRun()
    {
        storage.reset();
        model.reset();
        startRun();
        harray::install();
        closure::install();
        modelaccess::install();
        ErrMsg err;
        services::zvseha("off", err);
        blocks::cplog5().redoSteps = 1;
        blocks::cplog6().stateBoundErrorsFatal = 1;
    }
    void TearDown() override
    {
        storage.reset();
        RunFixture::TearDown();
    }

    // One condensed variable of the model with its levels coefficient (0 none).
    std::int32_t variable(const std::string& name, const std::vector<std::int32_t>& sets, std::int32_t levels = 0)
    {
        const std::int32_t v = model->variable(name, sets, 'c');
        tables::hsinc1().vclev(v) = levels;
        if (levels != 0) tables::hsinc1().csdif(levels) = v;
        return v;
    }
    std::int32_t coefficient(const std::string& name, const std::vector<std::int32_t>& sets)
    {
        const std::int32_t c = model->coefficient(name, sets);
        tables::hsinc1().csdif(c) = 0;
        tables::hsinc1().csiufm(c) = 'y';
        return c;
    }
    void complementarity(std::int32_t i, const std::string& kinds, const std::string& name, const std::string& lower,
                         const std::vector<std::int32_t>& rows)
    {
        auto& c = tables::hscomp();
        c.cpchar(i) = kinds + services::padded(name, 20) + services::padded(lower, 20) + services::blanks(20);
        for (int r = 1; r <= 11; ++r) c.cpint(r, i) = rows[static_cast<std::size_t>(r - 1)];
    }

    void build(Variant variant = Variant::TwoComplementarities)
    {
        freshRun();
        model = std::make_unique<tables::testing::SmallModel>();
        ErrMsg err;
        tables::allssm("p", 16, err);
        ASSERT_OK(err);
        auto& m = tables::hsinc1();
        auto& t5 = tables::hsinc5();
        com = model->set("COM", {"c1", "c2", "c3"});
        reg = model->set("REG", {"r1", "r2"});
        comx = model->set("COMX", {"c3", "c1"});
        // COMX is a subset of COM out of COM's order.
        t5.numss = 1;
        t5.ssltsn(1) = comx;
        t5.ssbgsn(1) = com;
        t5.ssmpst(1) = 1;
        t5.ssmpst(2) = 3;
        t5.ssios(1) = 0;
        t5.sspostsim(1) = 'n';
        tables::hsinc6().ssmp(1) = 3;
        tables::hsinc6().ssmp(2) = 1;
        blocks::pqtpsi().nssmp = 2;
        std::vector<std::int32_t> singles;
        for (int s = 1; s <= 7; ++s) singles.push_back(model->set("T" + std::to_string(s), {"t"}));
        for (std::int32_t s = 1; s <= t5.numst; ++s) {
            t5.sttp(s) = 'n';
            t5.stpostsim(s) = 'n';
        }
        std::int32_t numcp = 2;
        if (variant == Variant::TwoComplementarities) {
            xlev = coefficient("XLEV", {com});
            const std::int32_t elev = coefficient("ELEV", {com});
            ylev = coefficient("YLEV", {com, reg});
            const std::int32_t e2lev = coefficient("E2LEV", {com, reg});
            lb2 = coefficient("LB2", {com, reg});
            m.csiufm(lb2) = 'n';
            ub2 = coefficient("UB2", {com, reg});
            const std::int32_t x = variable("x", {com}, xlev);
            const std::int32_t e1 = variable("$cp1_e", {com}, elev);
            const std::int32_t d1 = variable("$cp1_d", {com});
            const std::int32_t lb1 = variable("$cp1_lb", {com});
            const std::int32_t y = variable("y", {com, reg}, ylev);
            const std::int32_t e2 = variable("$cp2_e", {com, reg}, e2lev);
            const std::int32_t d2 = variable("$cp2_d", {com, reg});
            variable("ub", {com, reg}, ub2);
            const std::int32_t ubd = variable("$cp2_ub", {com, reg});
            tables::pqalcp("p", 2, err);
            complementarity(1, "Lsa", "CP1", "0.0", {xlev, elev, x, e1, 0, 0, d1, 0, lb1, 0, 0});
            complementarity(2, "Baa", "CP2", "", {ylev, e2lev, y, e2, lb2, ub2, d2, 0, 0, 0, ubd});
        } else {
            const std::vector<std::int32_t> sets =
                variant == Variant::SevenSets ? singles : std::vector<std::int32_t>{comx};
            xlev = coefficient("XLEV", variant == Variant::SevenSets ? singles : std::vector<std::int32_t>{com});
            const std::int32_t elev = coefficient("ELEV", sets);
            const std::int32_t x = variable("x", variant == Variant::SevenSets ? singles : std::vector<std::int32_t>{com}, xlev);
            const std::int32_t e1 = variable("$cp1_e", sets, elev);
            const std::int32_t d1 = variable("$cp1_d", sets);
            tables::pqalcp("p", 1, err);
            complementarity(1, "Lsa", "CP1", "0.0", {xlev, elev, x, e1, 0, 0, d1, 0, 0, 0, 0});
            numcp = 1;
        }
        ASSERT_OK(err);
        auto& cp = tables::hscomp();
        cp.numcp = numcp;
        model->sizeVariables();
        // The condensed system's columns.
        std::int32_t columns = 0;
        for (std::int32_t k = 1; k <= m.numcvc; ++k) {
            std::int32_t n = 1;
            for (std::int32_t a = 0; a < m.cvcnin(k); ++a) n *= t5.ssz(m.cvcstn(cvcstnAt(k) + a));
            m.cvcncp(k) = n;
            m.colbfc(k) = columns;
            m.cvctp(k) = 'c';
            m.excmp(k) = 0;
            m.endcmp(k) = n;
            m.shcomp(k) = 0;
            columns += n;
        }
        m.totcol = columns;
        tables::allmnc(columns, err);
        ASSERT_OK(err);
        // Coefficient memories as the access layer lays them out.
        std::int32_t rpos = 1, upos = 1;
        for (std::int32_t c = 1; c <= m.numcs; ++c) {
            std::int32_t n = 1;
            for (std::int32_t a = 0; a < m.csnind(c); ++a) n *= t5.ssz(m.csstn(m.csstnp(c) + a));
            m.cswkst(c) = rpos;
            rpos += n;
            m.ucwkst(c) = 0;
            if (m.csiufm(c) == 'y') {
                m.ucwkst(c) = upos;
                upos += n;
            }
            m.csmpdm(c) = 0;
            m.csmpcd(c) = 0;
            m.csmptp(c) = "  ";
        }
        tables::allrcm("p", rpos, err);
        tables::allicm("p", 1, err);
        tables::allucm("p", upos, err);
        ASSERT_OK(err);
        storage = std::make_unique<modelaccess::testing::HandStorage>();
        storage->allocateAll();
        // The closure: every dummy exogenous, nothing shocked.
        exo.assign(static_cast<std::size_t>(m.numcvc), 0);
        endo.assign(static_cast<std::size_t>(m.numcvc), 0);
        shcomp.assign(static_cast<std::size_t>(m.numcvc), 0);
        for (std::int32_t k = 1; k <= m.numcvc; ++k) {
            const bool dummy = services::trimmed(m.cvcnam(k)).find("_d") != std::string::npos;
            (dummy ? exo : endo)[at(k)] = m.cvcncp(k);
        }
        exlst.assign(static_cast<std::size_t>(columns), 0);
        endlst.assign(static_cast<std::size_t>(columns), 0);
        shlst.assign(static_cast<std::size_t>(columns), 0);
        lists = multistep::ClosureLists{exo, endo, shcomp, exlst, endlst, shlst, 0, 0, 0};
        ASSERT_TRUE(shock.allocate({4}, 0.0f));
        mmshk = 4;
        tshock = 0;
        levelsBefore.assign(static_cast<std::size_t>(columns), 0.0f);
        levelsAfter.assign(static_cast<std::size_t>(columns), 0.0f);
    }
    static std::size_t at(std::int64_t k) { return static_cast<std::size_t>(k - 1); }
    static std::int32_t cvcstnAt(std::int32_t k)
    {
        std::int32_t p = 1;
        for (std::int32_t j = 1; j < k; ++j) p += tables::hsinc1().cvcnin(j);
        return p;
    }

    StateCheckRequest request(const char* action, std::int32_t step = 0)
    {
        StateCheckRequest rq;
        rq.action = action;
        rq.step = step;
        rq.approxRun = true;
        rq.complementarityOk = &ok;
        rq.approximateChoice = true;
        rq.swkUnit = swk;
        rq.lists = &lists;
        rq.shock = &shock;
        rq.mmshk = &mmshk;
        rq.tshock = &tshock;
        rq.mmcomp = 6;
        rq.levelsBefore = levelsBefore;
        rq.levelsAfter = levelsAfter;
        return rq;
    }
    // Current and updated values of the levels coefficients, first index
    // fastest.
    void values(std::int32_t csno, const std::vector<float>& current, const std::vector<float>& updated)
    {
        auto& r = storage->real(csno);
        for (std::size_t k = 0; k < current.size(); ++k) r.data()[k] = current[k];
        if (updated.empty()) return;
        auto& u = storage->update(csno);
        for (std::size_t k = 0; k < updated.size(); ++k) u.data()[k] = updated[k];
    }

    std::unique_ptr<tables::testing::SmallModel> model;
    std::unique_ptr<modelaccess::testing::HandStorage> storage;
    std::int32_t com = 0, reg = 0, comx = 0, xlev = 0, ylev = 0, lb2 = 0, ub2 = 0;
    std::vector<std::int32_t> exo, endo, shcomp, exlst, endlst, shlst;
    multistep::ClosureLists lists;
    services::FArray<float> shock;
    std::int32_t mmshk = 0, tshock = 0, ok = 1;
    int swk = 0;
    std::vector<float> levelsBefore, levelsAfter;
};

TEST_F(StateChecksTest, UnexpectedAction)
{
    build();
    ErrMsg err;
    multistep::pqcpsc(request("ends"), err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
}

// The redo flag after a step: set when a state changes inside the step,
// clear when none does.
TEST_F(StateChecksTest, EndStepRedoFlags)
{
    struct Case {
        const char* name;
        std::vector<float> xAfter;
        int redo;
    };
    for (const Case& c : {Case{"change", {1.0f, -0.5f, 1.0f}, 1}, Case{"noChange", {1.0f, 0.5f, 1.0f}, 0}}) {
        SCOPED_TRACE(c.name);
        build();
        blocks::cplog2().word1 = 0;
        blocks::cpdbl2().stepLength = 0.1;
        blocks::cpdbl1().part = 1.0;
        // CP1: V = X - E goes below 0 for c2 during the step.
        values(xlev, {1.0f, 1.0f, 1.0f}, c.xAfter);
        values(ylev, std::vector<float>(6, 5.0f), std::vector<float>(6, 5.0f));
        values(ub2, std::vector<float>(6, 10.0f), std::vector<float>(6, 10.0f));
        ErrMsg err;
        multistep::pqcpsc(request("end-step", 1), err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(blocks::cplog2().word1, c.redo) << terminalText();
        EXPECT_EQ(tables::hscomp().dcpcst, 3 + 6);
        if (c.redo != 0) {
            EXPECT_NEAR(blocks::cpdbl1().part, 2.0 / 3.0 + 0.0001, 1e-6);
        }
    }
}

// After step 1 the complementarity variable must be endogenous and the
// dummy unshocked over the complementarity's components.
TEST_F(StateChecksTest, ClosureAfterStepOne)
{
    build();
    values(xlev, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
    values(ylev, std::vector<float>(6, 5.0f), std::vector<float>(6, 5.0f));
    values(ub2, std::vector<float>(6, 10.0f), std::vector<float>(6, 10.0f));
    // x exogenous.
    exo[0] = 3;
    endo[0] = 0;
    ErrMsg err;
    multistep::pqcpsc(request("end-step", 1), err);
    EXPECT_EQ(err.trimmed(), "E-Problem with closure/shocks and complementarities");
    EXPECT_TRUE(terminalHas("  variable x relevant to this complementarity must be endogenous.")) << terminalText();
    EXPECT_TRUE(terminalHas(" However, 3 such components are exogenous.")) << terminalText();
    // Not checked after a later step.
    err.clear();
    multistep::pqcpsc(request("end-step", 2), err);
    EXPECT_OK(err);
}

TEST_F(StateChecksTest, VariableOutsideTheCondensedSystem)
{
    build();
    tables::hsinc1().vcstat(3) = 'b';   // CP1's dummy
    ErrMsg err;
    multistep::pqcpsc(request("end-step", 2), err);
    EXPECT_EQ(err.trimmed(), "E-Var assoc with complementarity not in condensed");
    EXPECT_TRUE(terminalHas("    not in the condensed system.")) << terminalText();
}

// "acc" writes the accurate run's shocks after "SHCI": read back they are
// exactly the new ones, whether more or fewer than the file held before.
TEST_F(StateChecksTest, AccShocksReadBackAfterShci)
{
    // Every component of a complementarity gets one shock in the accurate
    // run: 3 + 6 here, after a file that held none and one that held 12.
    for (const std::int32_t held : {0, 12}) {
        SCOPED_TRACE(held);
        build();
        swk = attachFile(tempPath("run" + std::to_string(held) + ".swk"), services::FileStatus::New,
                         services::FileAction::ReadWrite, services::FileForm::Unformatted);
        ASSERT_NE(swk, 0);
        const std::vector<float> old(12, 3.0f);
        closure::ShockFileContent c;
        c.variables = tables::hsinc1().numcvc;
        c.shock = old;
        c.total = held;
        c.exogenous = {exo, 0, {}};
        c.endogenous = {endo, 0, {}};
        c.shocked = {shcomp, 0, {}};
        ErrMsg err;
        closure::writeShockFile(swk, c, err);
        ASSERT_OK(err);
        // Levels before the subinterval (x, $cp1_e, y, $cp2_e, ub): x at
        // its lower bound for c1 and c2.
        const std::vector<float> xBefore{-1.0f, -1.0f, 1.0f};
        std::copy(xBefore.begin(), xBefore.end(), levelsBefore.begin());
        std::fill(levelsBefore.begin() + 6, levelsBefore.begin() + 12, 5.0f);
        std::fill(levelsBefore.begin() + 18, levelsBefore.begin() + 24, 10.0f);
        values(xlev, {0.0f, 0.0f, 0.0f}, xBefore);
        values(ylev, std::vector<float>(6, 5.0f), std::vector<float>(6, 5.0f));
        values(ub2, std::vector<float>(6, 10.0f), std::vector<float>(6, 10.0f));
        multistep::pqcpsc(request("acc"), err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(tshock, 9);
        EXPECT_EQ(std::accumulate(shcomp.begin(), shcomp.end(), 0), 9);
        std::vector<float> back(64, -7.0f);
        closure::readShockValues(swk, "SHCI", back, tshock, services::RoutineTrace{"TEST"}, err);
        ASSERT_OK(err);
        for (std::int32_t k = 1; k <= tshock; ++k) EXPECT_EQ(back[at(k)], shock(k));
        // The accurate run's closure: x exogenous where it sits at its bound.
        EXPECT_EQ(exo[0], 2);
    }
}

// "end": one array per complementarity on the SLC file, its last set
// "$CPINFO" with 8 elements for one bound and 10 for two; debug switch 181
// gives the other order.
TEST_F(StateChecksTest, EndWritesTheSlcArrays)
{
    for (const int debug181 : {0, 1}) {
        SCOPED_TRACE(debug181);
        build();
        services::pqdebg()(181) = debug181;
        const std::string path = tempPath("run" + std::to_string(debug181) + ".slc");
        blocks::pqslc1().unit = harray::testing::openUnit(path, true);
        blocks::pqslc1().open = 1;
        ASSERT_NE(blocks::pqslc1().unit, 0);
        std::fill(levelsBefore.begin(), levelsBefore.begin() + 3, 1.0f);
        std::fill(levelsBefore.begin() + 6, levelsBefore.begin() + 12, 5.0f);
        std::fill(levelsBefore.begin() + 18, levelsBefore.begin() + 24, 10.0f);
        levelsAfter = levelsBefore;
        values(ub2, std::vector<float>(6, 10.0f), {});
        StateCheckRequest rq = request("end");
        rq.slcFile = true;
        ErrMsg err;
        multistep::pqcpsc(rq, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(blocks::pqslc1().open, 0);
        EXPECT_EQ(blocks::pqslc1().complete, 1);
        const auto c1 = harray::testing::readLabelledRealArray(path, "C001");
        const auto c2 = harray::testing::readLabelledRealArray(path, "C002");
        ASSERT_TRUE(c1.readable && c2.readable);
        EXPECT_EQ(std::vector<std::int32_t>(c1.dims.begin(), c1.dims.begin() + 2), (std::vector<std::int32_t>{3, 8}));
        EXPECT_EQ(std::vector<std::int32_t>(c2.dims.begin(), c2.dims.begin() + 3), (std::vector<std::int32_t>{3, 2, 10}));
        using Names = std::vector<std::string>;
        EXPECT_EQ(c1.elements[0], (Names{"c1", "c2", "c3"}));
        if (debug181 == 0) {
            EXPECT_EQ(c1.elements[1], (Names{"STATE-PRE", "STATE-POST", "VAR-PRE", "VAR-POST", "EXP-PRE", "EXP-POST",
                                             "LB-PRE", "LB-POST"}));
            EXPECT_EQ(c2.elements[2], (Names{"STATE-PRE", "STATE-POST", "VAR-PRE", "VAR-POST", "EXP-PRE", "EXP-POST",
                                             "LB-PRE", "LB-POST", "UB-PRE", "UB-POST"}));
            EXPECT_EQ(c2({1, 1, 1}), 2.0f);   // between the bounds
            EXPECT_EQ(c2({1, 1, 3}), 5.0f);   // VAR-PRE
            EXPECT_EQ(c2({2, 2, 10}), 10.0f); // UB-POST
        } else {
            EXPECT_EQ(c1.elements[1], (Names{"VAR-PRE", "EXP-PRE", "LB-PRE", "STATE-PRE", "VAR-POST", "EXP-POST",
                                             "LB-POST", "STATE-POST"}));
            EXPECT_EQ(c2.elements[2], (Names{"VAR-PRE", "EXP-PRE", "LB-PRE", "UB-PRE", "STATE-PRE", "VAR-POST",
                                             "EXP-POST", "LB-POST", "UB-POST", "STATE-POST"}));
            EXPECT_EQ(c2({1, 1, 1}), 5.0f);   // VAR-PRE
            EXPECT_EQ(c2({1, 1, 5}), 2.0f);   // STATE-PRE
        }
    }
}

TEST_F(StateChecksTest, SevenSetsRefusedAtTheEnd)
{
    for (const bool slc : {true, false}) {
        build(Variant::SevenSets);
        StateCheckRequest rq = request("end");
        rq.slcFile = slc;
        ErrMsg err;
        multistep::pqcpsc(rq, err);
        EXPECT_EQ(err.trimmed(), "E-ACDIM=7 so cannot write CPINFO to SLC file");
    }
}

TEST_F(StateChecksTest, ElementOrderError)
{
    build(Variant::OutOfOrder);
    ErrMsg err;
    multistep::pqcpsc(request("end-step", 2), err);
    EXPECT_EQ(err.trimmed(), "E-Element order problem for a Complementarity");
    for (const char* line : {" %% Complementarity \"CP1\".", "  The Complementarity statement ranges over 1 sets.",
                             "  The Complementarity Variable \"XLEV\" has 1 arguments.",
                             "  corresponding argument of the Complementarity Variable.",
                             " Unfortunately, this is not allowed."})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

}  // namespace

namespace {

// What the end of a subinterval does after a state problem: shorten the
// subinterval under automatic accuracy, else stop or warn.
struct ProblemCase {
    const char* name;
    bool automaticAccuracy, approxRun;
    int fatal;
    const char* message;
    const char* line;
};
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class EndSubintProblems : public StateChecksTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(EndSubintProblems, ShortenStopOrWarn)
{
    const ProblemCase& c = GetParam();
    build();
    blocks::cplog6().stateBoundErrorsFatal = c.fatal;
    // CP1's c2 ends the subinterval below its lower bound.
    std::fill(levelsBefore.begin(), levelsBefore.begin() + 3, 1.0f);
    std::fill(levelsBefore.begin() + 6, levelsBefore.begin() + 12, 5.0f);
    std::fill(levelsBefore.begin() + 18, levelsBefore.begin() + 24, 10.0f);
    levelsAfter = levelsBefore;
    levelsAfter[1] = -1.0f;
    values(ub2, std::vector<float>(6, 10.0f), {});
    // The states the approximate run reached: all between the bounds.
    auto& cp = tables::hscomp();
    ASSERT_TRUE(cp.cpcst.allocate({9}, std::int32_t{'2'}));
    cp.dcpcst = 9;
    StateCheckRequest rq = request("end-subint");
    rq.automaticAccuracy = c.automaticAccuracy;
    rq.approxRun = c.approxRun;
    ok = 1;
    ErrMsg err;
    multistep::pqcpsc(rq, err);
    EXPECT_EQ(err.trimmed(), c.message) << terminalText();
    EXPECT_TRUE(terminalHas(c.line)) << terminalText();
    EXPECT_EQ(ok, c.automaticAccuracy ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndSubintProblems,
    ::testing::Values(
        ProblemCase{"automaticAccuracy", true, true, 1, "W-At least one post-sim state not very accurate",
                    " [Because of errors reported earlier, will reduce subinterval length.]"},
        ProblemCase{"accurateFatal", false, true, 1, "E-Problem with accurate simulation",
                    "     with the accurate complementarity simulation."},
        ProblemCase{"accurateWarning", false, true, 0, "W-Problem with accurate simulation",
                    " %%WARNING. Not stopping despite errors noted earlier"},
        ProblemCase{"noApproxFatal", false, false, 1, "E-Need to do approx and accurate runs",
                    " %% Stopping because of state changes reported earlier."},
        ProblemCase{"noApproxWarning", false, false, 0, "W-Need to do approx and accurate runs",
                    "%%WARNING Not stopping despite state changes noted earlier"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// CPINT comes from the Auxiliary Table file: a variable number outside the
// table stops the checks before it is used.
TEST_F(StateChecksTest, CpintOutsideItsTableIsRefused)
{
    build();
    tables::hscomp().cpint(3, 2) = 99;
    ErrMsg err;
    multistep::pqcpsc(request("end-step", 2), err);
    EXPECT_TRUE(err.startsWith("E-Unexpected CPINT value 99")) << err.trimmed();
}

// After a singular step: the pre-step states of every complementarity,
// framed by the explanation, and no error of its own.
TEST_F(StateChecksTest, RepStatesListsThePreStepStates)
{
    build();
    values(xlev, {1.0f, -1.0f, 1.0f}, {});
    values(ylev, std::vector<float>(6, 5.0f), {});
    values(ub2, std::vector<float>(6, 10.0f), {});
    ErrMsg err;
    multistep::pqcpsc(request("rep-states", 2), err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    for (const char* line : {" In order to analyse this singularity problem, you may need",
                             " End of pre-step state information which you may need",
                             " ** Earlier fatal error because LHS matrix is singular.",
                             "  order to find the start of this very long error message. **"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
}

}  // namespace

namespace {

// CPCST is made by the first call of a run and keeps each complementarity's
// states at the same places in every later call: "acc" fills them, and an
// "end-subint" with no states yet is an internal error, never a comparison
// with a state nobody found.
TEST_F(StateChecksTest, StatesKeptAcrossCalls)
{
    build();
    std::fill(levelsBefore.begin(), levelsBefore.begin() + 3, 1.0f);
    std::fill(levelsBefore.begin() + 6, levelsBefore.begin() + 12, 5.0f);
    std::fill(levelsBefore.begin() + 18, levelsBefore.begin() + 24, 10.0f);
    levelsAfter = levelsBefore;
    values(ub2, std::vector<float>(6, 10.0f), std::vector<float>(6, 10.0f));
    ErrMsg err;
    multistep::pqcpsc(request("end-subint"), err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected APRPST value");

    err.clear();
    swk = attachFile(tempPath("run.swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                     services::FileForm::Unformatted);
    closure::ShockFileContent c;
    c.variables = tables::hsinc1().numcvc;
    c.exogenous = {exo, 0, {}};
    c.endogenous = {endo, 0, {}};
    c.shocked = {shcomp, 0, {}};
    closure::writeShockFile(swk, c, err);
    ASSERT_OK(err);
    // x at its lower bound for c2 before the subinterval.
    levelsBefore[1] = -1.0f;
    values(xlev, {0.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 1.0f});
    values(ylev, std::vector<float>(6, 5.0f), std::vector<float>(6, 5.0f));
    multistep::pqcpsc(request("acc"), err);
    ASSERT_OK(err) << terminalText();
    const auto& cp = tables::hscomp();
    ASSERT_EQ(cp.dcpcst, 9);
    std::vector<std::int32_t> states(cp.cpcst.data(), cp.cpcst.data() + 9);
    EXPECT_EQ(states, (std::vector<std::int32_t>{'2', '1', '2', '2', '2', '2', '2', '2', '2'}));
}

}  // namespace
