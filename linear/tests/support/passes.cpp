/*
 * Sets up the module tables and work files of a small run and drives solution passes on it. The
 * start fills the tables and opens the files, each pass then copies a matrix and a right-hand side
 * into shared arrays and calls pqsim, and the solution is read from the column that held the
 * right-hand side. The fixture wraps this for tests, adding a dense reference solution and an
 * error measure. The functions at the end make repeatable matrices and right-hand sides.
 */
#include "linear/tests/support/passes.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "blocks/e2wk.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "harray/core/records.hpp"
#include "harray/splitarrays.hpp"
#include "auxfiles/eqfile.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "linear/pqmnz.hpp"
#include "linear/tests/support/oracle.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace linear::testing {

// On failure why names the step and the result is false; units opened until then stay in the
// members, so stop can close them.
bool PassRun::start(std::int32_t order, std::int32_t room, const std::string& dir, const Options& options,
                    std::string& why)
{
    n = order;
    tables::Hsinc1& h1 = tables::hsinc1();
    tables::Hsinc5& h5 = tables::hsinc5();
    h1.totrow = h1.totcol = n;
    h1.pgdsim = true;
    h1.fmrhsc = 1;
    // One scalar condensed variable per endogenous component.
    h1.numcvc = n;
    if (!h1.cvcnam.allocate({n}, services::blanks(15)) || !h1.cvcnin.allocate({n}, 0) ||
        !h1.cvcstn.allocate({1}, 0) || !h1.cvcncp.allocate({n}, 1) || !h1.endcmp.allocate({n}, 1) ||
        !h1.shcomp.allocate({n}, 0) || !h1.cvctp.allocate({n}, 'c'))
        return why = "condensed-variable table", false;
    for (std::int32_t v = 1; v <= n; ++v) services::assign(h1.cvcnam(v), "v" + std::to_string(v));
    h5.mmsbt = 0;
    h5.nsubto = 0;
    services::ErrMsg err;
    tables::allmnc(n, err);
    tables::allmnr(n, err);
    tables::all_sim1(n, err);
    tables::allsrw(5 * n, err);
    tables::all_scal(n, err);
    tables::allbnc(n, err);
    h5.dmstsl = 3;
    tables::all_mstsol(n, err);
    if (err.isError()) return why = err.trimmed(), false;
    // All three nonzero arrays get the same length. It must be at least the number of entries of a
    // matrix passed to runPass, with further room for the factors.
    allmnz2("p", room, room, room, err);
    if (err.isError()) return why = err.trimmed(), false;
    blocks::Pqpf1& pf = blocks::pqpf1();
    pf(14) = options.reuse ? 1 : 0;
    pf(15) = options.refine ? 1 : 0;
    pf(16) = options.warn ? 1 : 0;
    pf(8) = 1000;
    pf(9) = 1000;
    setCalculation(1);
    ++runs_;
    const std::string stem = dir + "/run" + std::to_string(runs_);
    pwkUnit = harray::testing::openUnit(stem + ".pwk", true, false);
    e2kUnit = harray::testing::openUnit(stem + ".e2k", true, false);
    // The Solution file, where a modified singular system lists what it altered.
    solUnit = harray::testing::openUnit(stem + ".sl4", true, true);
    // A shock work file without shocks: the passes' right-hand sides are
    // placed directly, but a redone first pass reads the shocks again.
    swkUnit = harray::testing::openUnit(stem + ".swk", true, false);
    // The shocked-column coefficients of a subinterval's first pass (none).
    ewkUnit = harray::testing::openUnit(stem + ".ewk", true, false);
    blocks::pqun1()(13) = ewkUnit;
    if (pwkUnit == 0 || e2kUnit == 0 || solUnit == 0 || swkUnit == 0) return why = "work files", false;
    {
        // The shock file gets its SHOC tag first and then a record for an empty list; without them
        // a redone first pass would have nothing to read.
        harray::detail::RecOut tag;
        tag.text("SHOC", 4);
        const std::vector<float> none;
        if (!harray::detail::writeRec(swkUnit, tag, err)) return why = "shock work file", false;
        harray::wr1r1b(swkUnit, none, 1, 0, 1000, "    ", err);
        if (err.isError()) return why = err.trimmed(), false;
        blocks::pqun1()(11) = swkUnit;
        tables::allsh(1, err);
    }
    blocks::pqun1()(25) = pwkUnit;
    blocks::pqlg1()(25) = 1;
    blocks::pqun1()(12) = solUnit;
    blocks::E2wk& e2k = blocks::e2wk();
    e2k.unit = e2kUnit;
    e2k.wanted = 1;
    e2k.open = 1;
    return true;
}

void PassRun::stop()
{
    // Units not opened are 0, and a unit that no longer has a file is passed over. Zeroing the
    // members makes a second stop do nothing, which matters as both freshRun and TearDown call it.
    for (int unit : {pwkUnit, e2kUnit, solUnit, swkUnit, ewkUnit, eqUnit})
        if (unit != 0 && services::unitFile(unit) != nullptr) harray::testing::closeUnit(unit);
    pwkUnit = e2kUnit = solUnit = swkUnit = ewkUnit = eqUnit = 0;
}

void PassRun::setCalculation(std::int32_t kmstsl, std::int32_t nmstsl, std::int32_t subint, std::int32_t nsub)
{
    blocks::Pqpf1& pf = blocks::pqpf1();
    pf(6) = kmstsl;
    pf(7) = nmstsl;
    pf(1) = subint;
    pf(2) = nsub;
}

services::ErrMsg PassRun::runPass(const Triplets& t, const std::vector<float>& b, PqsimArgs& a)
{
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    services::ErrMsg err;
    if (z.mmnz < t.ne() || z.mmnz1 < t.ne() || z.mmnz2 < t.ne()) {
        err.set("E-harness: arrays smaller than the matrix");
        return err;
    }
    // The matrix is copied in for each pass because the solve leaves its permuted form and the
    // factors in these arrays.
    for (std::int32_t k = 1; k <= t.ne(); ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        z.eqcoef(k) = t.val[i];
        z.eqrow(k) = t.row[i];
        z.eqcol(k) = t.col[i];
    }
    z.eqnz = t.ne();
    // Column 1 of cumcol takes the right-hand side and later gives the solution, so read the
    // solution before the next pass.
    for (std::int32_t i = 1; i <= n; ++i) h5.cumcol(i, 1) = b[static_cast<std::size_t>(i - 1)];
    blocks::pqpf1()(3) = a.pass;
    blocks::pqpf1()(5) = a.npass;
    pqsim(a, err);
    return err;
}

bool PassRun::writeEquationsFile(const Triplets& t, const std::string& path, std::string& why)
{
    // The file holds the matrix in column order.
    std::vector<std::size_t> order(t.val.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Only an order of indices is sorted; the sort is stable, so entries of one column keep their
    // sequence.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return t.col[x] < t.col[y]; });
    std::vector<float> value;
    std::vector<std::int32_t> row, col, pointers(static_cast<std::size_t>(t.n) + 1, 0),
        work(static_cast<std::size_t>(t.n) + 1);
    for (std::size_t k : order) {
        value.push_back(t.val[k]);
        row.push_back(t.row[k]);
        col.push_back(t.col[k]);
    }
    pointers[0] = 1;
    // Column counts of 2, 0 and 1 give pointers 1, 3, 3, 4: an empty column repeats the start, and
    // the last pointer is one past the entries.
    for (std::int32_t j = 1; j <= t.n; ++j)
        pointers[static_cast<std::size_t>(j)] =
            pointers[static_cast<std::size_t>(j - 1)] + static_cast<std::int32_t>(std::count(col.begin(), col.end(), j));
    eqUnit = harray::testing::openUnit(path, true, true);
    if (eqUnit == 0) return why = "Equations file", false;
    // The names come from the table that start fills, so start must have run with the same order
    // as the matrix.
    const tables::Hsinc1& h = tables::hsinc1();
    const std::vector<std::string> names(h.cvcnam.begin(), h.cvcnam.end());
    const std::vector<std::int32_t> comps(static_cast<std::size_t>(t.n), 1);
    auxfiles::EquationsMatrix m{t.n, t.n, t.ne(), value, row, col, work, pointers};
    services::ErrMsg err;
    std::string form = "ha";
    harray::zvflwt("wr", eqUnit, form, err);
    if (!err.isError()) auxfiles::wreq4(eqUnit, "ha", {"TEST    ", 1, std::string(60, ' ')}, {t.n, names, comps}, m, err);
    if (err.isError()) return why = err.trimmed(), false;
    blocks::pqun1()(1) = eqUnit;
    return true;
}

std::vector<float> PassRun::solution() const
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = tables::hsinc5().cumcol(i, 1);
    return x;
}

void PassFixture::SetUp()
{
    RunFixture::SetUp();
    startRun();
}

void PassFixture::TearDown()
{
    run_.stop();
    RunFixture::TearDown();
}

void PassFixture::freshRun()
{
    // The fixture's own copies of n and the units keep their old values until startPasses is
    // called again.
    run_.stop();
    services::resetRunContext();
    startRun();
}

void PassFixture::startPasses(std::int32_t order, std::int32_t room, bool use48, bool reuse, bool refine, bool warn)
{
    std::string why;
    // ASSERT_TRUE leaves only this function, so a test goes on after a failed start unless it
    // checks for the fatal failure itself.
    ASSERT_TRUE(run_.start(order, room, tempDir(), {use48, reuse, refine, warn}, why)) << why;
    n = run_.n;
    pwkUnit = run_.pwkUnit;
    e2kUnit = run_.e2kUnit;
    solUnit = run_.solUnit;
}

void PassFixture::setCalculation(std::int32_t kmstsl, std::int32_t nmstsl, std::int32_t subint, std::int32_t nsub)
{
    run_.setCalculation(kmstsl, nmstsl, subint, nsub);
}

services::ErrMsg PassFixture::runPass(const Triplets& t, const std::vector<float>& b, PqsimArgs& a)
{
    return run_.runPass(t, b, a);
}

std::vector<float> PassFixture::solution() const { return run_.solution(); }

void PassFixture::equationsFile(const Triplets& t)
{
    std::string why;
    ASSERT_TRUE(run_.writeEquationsFile(t, tempPath("run" + std::to_string(t.ne()) + ".eq4"), why)) << why;
}

std::vector<double> PassFixture::oracle(const Triplets& t, const std::vector<float>& b)
{
    std::vector<double> x(b.size());
    // The reference solves A x = -b, the sign the passes use. A singular matrix gives NaN in each
    // entry.
    for (std::size_t i = 0; i < b.size(); ++i) x[i] = -static_cast<double>(b[i]);
    if (!denseSolveDouble(t.n, toDense(t), x)) x.assign(b.size(), std::nan(""));
    return x;
}

double PassFixture::mismatch(const std::vector<double>& want, const std::vector<float>& got)
{
    double worst = 0.0;
    // The 1 in the divisor keeps values near zero from blowing up the measure: want = 3 and got =
    // 3.5 give 0.125, want = 0 gives the plain difference.
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
        worst = std::max(worst, std::fabs(want[i] - static_cast<double>(got[i])) / (1.0 + std::fabs(want[i])));
    if (want.size() != got.size()) worst = 1e30;
    return worst;
}

PqsimArgs PassFixture::args(std::int32_t pass, std::int32_t npass)
{
    PqsimArgs a;
    a.pass = pass;
    a.npass = npass;
    a.keepAdding = "no ";
    return a;
}

Triplets bandedSystem(std::int32_t n, std::uint64_t seed, const std::vector<std::pair<std::int32_t, std::int32_t>>& extra)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> v(0.1f, 1.0f);
    Triplets t;
    t.m = t.n = n;
    // Column order: the solve sorts anyway, but a column-ordered start
    // keeps the placement easy to read.
    for (std::int32_t j = 1; j <= n; ++j) {
        // For n = 4 column 1 has rows 1, 2 and 4, column 2 rows 2 and 3, column 3 rows 3 and 4,
        // column 4 rows 4 and 1. The diagonal is at least 4.1 and outweighs the rest, at most 1.5
        // a column before extra.
        t.add(j, j, 4.0f + v(rng));
        if (j + 1 <= n) t.add(j + 1, j, -v(rng));
        if (j + 3 <= n) t.add(j + 3, j, 0.5f * v(rng));
        // A cycle through the last column makes one block non-triangular.
        if (j == n && n > 2) t.add(1, j, 0.3f);
    }
    for (const auto& [r, c] : extra) t.add(r, c, 0.25f);
    return t;
}

Triplets perturbed(const Triplets& t, double eps)
{
    Triplets p = t;
    // With eps = 0.01 the factors run 1.01, 1.02, ... 1.07 and start over at the eighth entry. As
    // they differ, the result is not a mere multiple of A; the pattern stays the same.
    for (std::size_t k = 0; k < p.val.size(); ++k)
        p.val[k] = static_cast<float>(p.val[k] * (1.0 + eps * static_cast<double>(k % 7 + 1)));
    return p;
}

std::vector<float> rhsFor(std::int32_t n, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    std::vector<float> b(static_cast<std::size_t>(n));
    for (float& x : b) x = v(rng);
    return b;
}

}  // namespace linear::testing
