// The simulation toy solved as a two-pass simulation solves it: each pass
// collects the toy's equations through the collectors (its routine
// submatrix row by row, its simple ones from their "sf" records), hands
// them to the organiser, and the one-pass solve factorises and solves.  The
// second pass has the same pattern with updated shares, so it must reuse
// the first pass's pivots (MA48B JOB 2, no fresh analysis); both passes
// must match the dense solution of the system they collected, and the
// first pass the toy's stated solution for half the shock.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "blocks/pqpf1.hpp"
#include "linear/generated.hpp"
#include "linear/organise.hpp"
#include "linear/pqmnz.hpp"
#include "linear/pqsim.hpp"
#include "linear/tests/support/passes.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"
#include "standin/tests/support/sfrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

// p_x (6 columns), p_y (2) endogenous; a_y (2) exogenous and shocked.
constexpr std::int32_t kRows = 8;
constexpr std::int32_t kColumns = 10;
// The toy's prices, and its output values by pass (VOM, which is also SHR
// since it sums to 1 over the regions).  The second pass's shares are those
// the update would give in a different but still dyadic form: the same
// pattern, other values.
const float kPrice[2] = {2.0f, 3.0f};
const float kVom[2][2][3] = {{{0.25f, 0.25f, 0.5f}, {0.5f, 0.25f, 0.25f}},
                             {{0.5f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.25f}}};
// The shock of a_y (1, 4), half in each pass.
const float kShock[2] = {0.5f, 2.0f};

class SimulationToyPasses : public linear::testing::PassFixture {
protected:
    // The toy's sets, its condensed variables and its shocked columns, on
    // top of the pass run's arrays.
    void toyTables(const Manifest& m)
    {
        tables::Hsinc1& h = tables::hsinc1();
        tables::Hsinc5& sim = tables::hsinc5();
        ASSERT_TRUE(sim.ssz.allocate({static_cast<std::int64_t>(m.sets.size())}, 0));
        for (std::size_t k = 0; k < m.sets.size(); ++k) sim.ssz(static_cast<std::int32_t>(k + 1)) = m.sets[k].size;
        ASSERT_TRUE(sim.shenv.allocate({kColumns, 1}, 'n'));
        ASSERT_TRUE(sim.lhsmap.allocate({kColumns}, 0));
        ASSERT_TRUE(sim.xshock.allocate({kColumns}, 0.0f));
        ASSERT_TRUE(sim.xshoc2.allocate({kColumns}, 0.0f));
        ASSERT_TRUE(sim.xshoc3.allocate({kColumns}, 0.0f));
        for (std::int32_t c = 1; c <= kRows; ++c) sim.lhsmap(c) = c;
        for (std::int32_t c = kRows + 1; c <= kColumns; ++c) {
            sim.shenv(c, 1) = 's';
            sim.xshock(c) = kShock[c - kRows - 1];
        }
        // p_x, p_y and a_y condensed; f_z backsolved.
        h.numvc = 4;
        ASSERT_TRUE(h.vcstat.allocate({4}, 'c'));
        h.vcstat(4) = 'b';
        h.numcvc = 3;
        h.numbvc = 4;
        ASSERT_TRUE(h.cvcncp.allocate({3}, 0));
        ASSERT_TRUE(h.endcmp.allocate({3}, 0));
        ASSERT_TRUE(h.cvcnam.allocate({3}, services::blanks(15)));
        ASSERT_TRUE(h.cvctp.allocate({3}, 'p'));
        const std::int32_t ncp[3] = {6, 2, 2}, endogenous[3] = {6, 2, 0};
        const char* names[3] = {"p_x", "p_y", "a_y"};
        for (std::int32_t v = 1; v <= 3; ++v) {
            h.cvcncp(v) = ncp[v - 1];
            h.endcmp(v) = endogenous[v - 1];
            services::assign(h.cvcnam(v), names[v - 1]);
        }
        blocks::closureListLengths().tndlst = 0;
        h.docbc = 0;   // direct formation places the equations organised
    }

    // First column (0-based) of a condensed variable and first row of a
    // condensed equation: the sizes of the condensed objects before it, in
    // the manifest's order.
    template <class Rows, class Number>
    static std::int32_t firstOf(const Manifest& m, const Rows& rows, Number number, std::int32_t wanted)
    {
        std::int32_t at = 0;
        for (const auto& r : rows)
            if (r.status == 'c') {
                if (number(r) == wanted) return at;
                std::int32_t size = 1;
                for (auto s : r.args) size *= m.sets[static_cast<std::size_t>(s - 1)].size;
                at += size;
            }
        ADD_FAILURE() << "no condensed object " << wanted;
        return 0;
    }
    static std::int32_t firstColumn(const Manifest& m, std::int32_t vcno)
    {
        return firstOf(m, m.variables, [](const VariableRow& v) { return v.vcno; }, vcno);
    }
    static std::int32_t firstRow(const Manifest& m, std::int32_t eqno)
    {
        return firstOf(m, m.equations, [](const EquationRow& e) { return e.eqno; }, eqno);
    }

    // Collects pass `pass`'s equations into the nonzero arrays (the
    // endogenous block) and the right-hand side into CUMCOL.
    void collect(const Manifest& m, std::int32_t pass, int sfUnit)
    {
        ErrMsg err;
        linear::pqmnz().eqnz = 0;
        for (std::int32_t i = 1; i <= kRows; ++i) tables::hsinc5().cumcol(i, 1) = 0.0f;
        services::IoStatus st;
        ASSERT_TRUE(services::unitFile(sfUnit)->rewind(st));
        const auto& vom = kVom[pass - 1];
        linear::AssemblyContext cx;
        cx.direct = true;
        cx.pass = pass;
        std::int32_t lhs = 0, rhs = 0;
        for (const auto& b : m.submatrices) {
            const std::int32_t rowbf = firstRow(m, b.equation);
            const std::int32_t colbf = firstColumn(m, b.variable);
            if (!b.simple) {
                // E_Y_PX as its routine would: row c takes SHR(c, r) on p_x(c, r).
                for (std::int32_t c = 1; c <= 2; ++c) {
                    std::vector<float> ent;
                    std::vector<std::int32_t> icn;
                    for (std::int32_t r = 1; r <= 3; ++r) {
                        ent.push_back(vom[c - 1][r - 1]);
                        icn.push_back(c + 2 * (r - 1));
                    }
                    std::int32_t count = 3;
                    linear::pqanz2(cx, count, c, ent, icn, rowbf, colbf, lhs, rhs, false, err);
                    ASSERT_OK(err);
                }
                continue;
            }
            for (const auto& f : m.simple) {
                if (f.subm != b.subm) continue;
                // Only PRICE (over COM) is a coefficient of kind "cf" here.
                linear::CoefficientValues coef;
                if (f.kind == "cf") {
                    const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(b.arrays.at(0) - 1)];
                    ASSERT_EQ(c.name, "PRICE");
                    coef.values = kPrice;
                    coef.extents[0] = 2;
                }
                linear::pqcsm2(cx, "pq", true, sfUnit, ' ', rowbf, colbf, true, coef, false, false, 0, err);
                ASSERT_OK(err);
            }
        }
    }

    // The endogenous block as collected, for the oracle.
    static linear::testing::Triplets collected()
    {
        const linear::Pqmnz& z = linear::pqmnz();
        linear::testing::Triplets t;
        t.m = t.n = kRows;
        for (std::int32_t k = 1; k <= z.eqnz; ++k) t.add(z.eqrow(k), z.eqcol(k), z.eqcoef(k));
        return t;
    }
};

TEST_F(SimulationToyPasses, SecondPassReusesThePivotsAndBothMatchTheOracle)
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m, err);
    ASSERT_OK(err);
    startPasses(kRows, 200);
    ASSERT_FALSE(HasFatalFailure());
    toyTables(m);
    ASSERT_FALSE(HasFatalFailure());

    // The "sf" records in statement order on a file of their own.
    const int sfUnit = attachFile(tempPath("toy.sf"), services::FileStatus::New, services::FileAction::ReadWrite,
                                  services::FileForm::Unformatted);
    ASSERT_NE(sfUnit, 0);
    ASSERT_TRUE(standin::testing::writeSimpleSubmatrixRecords(sfUnit, m, err)) << err.trimmed();

    linear::PqeqbInput in;
    in.npass = 2;
    in.keepAdding = "no ";
    for (std::int32_t pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        collect(m, pass, sfUnit);
        ASSERT_FALSE(HasFatalFailure());
        const linear::testing::Triplets t = collected();
        // p_x(c, r) - PRICE(c) p_y(c) for the six rows of E_x, and the
        // three shares and -p_y(c) for each of the two of E_y.
        ASSERT_EQ(t.ne(), 6 * 2 + 2 * 4);
        const std::vector<float> b = solution();
        blocks::pqpf1()(3) = pass;
        blocks::pqpf1()(5) = 2;
        in.pass = pass;
        clearOutput();
        linear::pqeqb(in, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_LT(mismatch(oracle(t, b), solution()), 1e-5);
        // Pass 1 analyses; pass 2 has the same pattern and only refactorises.
        EXPECT_EQ(record().freshAnalysis, pass == 1);
        EXPECT_EQ(record().reused, pass == 2);
        EXPECT_FALSE(record().modified);
        EXPECT_EQ(record().job, pass == 1 ? 1 : 2);
        EXPECT_EQ(record().lhsnz, t.ne());
        if (pass == 1) {
            // Half the shock of the toy's stated solution.
            const float stated[kRows] = {1, 3, 1, 3, 1, 3, 0.5f, 1};
            const std::vector<float> x = solution();
            for (std::int32_t j = 0; j < kRows; ++j) EXPECT_NEAR(x[static_cast<std::size_t>(j)], stated[j], 1e-5) << j;
        }
    }
}

}  // namespace
