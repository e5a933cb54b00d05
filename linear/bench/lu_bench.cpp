// Side-by-side benchmark of the sparse LU kernels with KLU (block triangular
// form off, so that it factorises the same one block) and UMFPACK on the
// same matrices: analyse and factorise, refactorise with the same pivots,
// and solve.  Each result carries nnz(L+U) and the scaled residual
// ||b - A x||inf / (||A||inf ||x||inf + ||b||inf) computed in double (ours
// from single precision, theirs in double); at the end a table gives our
// times as ratios to KLU's and UMFPACK's, measured in the same run.  Also:
// the dense kernels beside LAPACK's sgetrf on the same BLAS, and the
// transversal and block triangular form beside BTF on a CGE pattern.
//
// --smoke runs only the smallest case once (CTest does this); --large adds
// the CGE cases that take minutes (2 10^5 rows, denser cores); the real
// matrices are read from the directory given by LINEAR_MATRIX_DIR (default:
// the build tree's linear/matrices), and a missing one is skipped with a
// line saying so: pores_1 and lund_a, and every other "*.mtx" there (the
// programs' first-step matrices that scripts/bench-whole-runs.sh writes),
// each as a whole matrix and as one block (beyond 2 10^4 rows only with
// --large), with the same kind of right-hand side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "linear/analyse.hpp"
#include "linear/bench/peers.hpp"
#include "linear/codes.hpp"
#include "linear/dense.hpp"
#include "linear/factorise.hpp"
#include "linear/ma28.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"
#include "linear/ma48solve.hpp"
#include "linear/pqmnz.hpp"
#include "linear/solve.hpp"
#include "linear/tests/support/factor_image.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "linear/transversal.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

// Builds test matrices, registers timed closures for our sparse LU kernels and their peers, then
// pairs the times into ratio tables. main reads the flags, turns generated or loaded matrices into
// shared Case objects and hands them to the register functions, which store closures named
// solver/case/operation. Those closures run later, inside RunSpecifiedBenchmarks, so they hold
// their Case by shared pointer. RatioReporter splits each name to find the solver and the table
// row; a name with another shape drops out of the tables. Whole48 works on process-wide arrays and
// counters, so its results must be read before another analysis starts.
extern "C" void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);

namespace {

using linear::testing::Columns;
using linear::testing::Generator;
using linear::testing::Triplets;

// ---- The matrices ----

// The largest diagonal block of the block triangular form (rows permuted by
// the transversal): one irreducible block.
Triplets strongCore(const Triplets& t)
{
    const auto rows = linear::testing::toRowLists(t);
    // Both mc21a and mc13d work in this one scratch array, which is sized at four integers per row
    // for the pair of calls.
    std::vector<std::int32_t> perm(static_cast<std::size_t>(t.n)), iw(4 * static_cast<std::size_t>(t.n));
    std::int32_t ndiag = 0;
    linear::mc21a(t.n, rows.icn.data(), static_cast<std::int64_t>(rows.icn.size()), rows.ip.data(), rows.lenr.data(),
                  perm.data(), ndiag, iw.data());
    // Inverts the transversal: perm[k-1] names the old row that goes to position k, so newRow maps
    // an old row to its new number. With perm = {2, 3, 1}, old row 2 becomes row 1, row 3 becomes
    // row 2 and row 1 becomes row 3. Row numbers count from 1, hence the extra slot at index 0.
    std::vector<std::int32_t> newRow(static_cast<std::size_t>(t.n) + 1);
    for (std::int32_t k = 1; k <= t.n; ++k) newRow[static_cast<std::size_t>(perm[static_cast<std::size_t>(k - 1)])] = k;
    Triplets p = t;
    // Relabelling the rows puts the transversal on the diagonal, which is the form mc13d has to be
    // given; the row lists are then rebuilt from the relabelled entries.
    for (auto& i : p.row) i = newRow[static_cast<std::size_t>(i)];
    const auto prow = linear::testing::toRowLists(p);
    std::vector<std::int32_t> order(static_cast<std::size_t>(t.n)), start(static_cast<std::size_t>(t.n));
    std::int32_t nblk = 0;
    linear::mc13d(t.n, prow.icn.data(), static_cast<std::int64_t>(prow.icn.size()), prow.ip.data(), prow.lenr.data(),
                  order.data(), start.data(), nblk, iw.data());
    std::int32_t best = 0, bestSize = 0;
    for (std::int32_t b = 1; b <= nblk; ++b) {
        // start holds the 1-based first position of a block, so a size is the next start minus
        // this one, and the last block ends at n + 1. With n = 10 and start = {1, 4, 5} the sizes
        // are 3, 1 and 6, and block 3 wins. The strict comparison below keeps the first of equally
        // large blocks.
        const std::int32_t size = (b < nblk ? start[static_cast<std::size_t>(b)] : t.n + 1) - start[static_cast<std::size_t>(b - 1)];
        if (size > bestSize) {
            bestSize = size;
            best = b;
        }
    }
    // Maps a row or column of the permuted matrix to its number inside the chosen block. Zero
    // means outside the block, which works because the numbers in the block start at 1.
    std::vector<std::int32_t> local(static_cast<std::size_t>(t.n) + 1, 0);
    for (std::int32_t k = 0; k < bestSize; ++k)
        local[static_cast<std::size_t>(order[static_cast<std::size_t>(start[static_cast<std::size_t>(best - 1)] - 1 + k)])] = k + 1;
    Triplets core;
    core.m = core.n = bestSize;
    for (std::size_t e = 0; e < p.row.size(); ++e) {
        const auto i = local[static_cast<std::size_t>(p.row[e])], j = local[static_cast<std::size_t>(p.col[e])];
        // An entry survives only if both its row and its column lie in the block; the couplings to
        // other blocks are dropped, and what is left is a square matrix of order bestSize.
        if (i != 0 && j != 0) core.add(i, j, p.val[e]);
    }
    return core;
}

// A random irreducible matrix whose entries lie near the diagonal: a
// diagonal, a cycle through all columns, and a few random entries per
// column within a band (plain random sparse matrices fill in almost
// completely, for every sparse LU code).
Triplets randomIrreducible(std::int32_t n, std::int32_t band, std::uint64_t seed)
{
    // The generator is local and seeded by the caller, so the matrix depends on n, band and seed
    // alone and not on which cases were built before it.
    Generator g(seed);
    Triplets t;
    t.m = t.n = n;
    std::uniform_int_distribution<std::int32_t> off(-band, band);
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    for (std::int32_t j = 1; j <= n; ++j) {
        // The second row index forms the cycle: column j reaches row j + 1, and column n wraps to
        // row 1 (for n = 1000, 1000 % 1000 + 1 = 1). That ring links all columns, so no
        // permutation can split the matrix into smaller diagonal blocks.
        std::vector<std::int32_t> rows = {j, j % n + 1};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t i = j + off(g.rng());
            // Near the first and last columns the random offset can leave the matrix; such a draw
            // is dropped, not redrawn, so those columns tend to be shorter.
            if (i >= 1 && i <= n) rows.push_back(i);
        }
        // A random row may coincide with the diagonal, the cycle entry or another draw. Sorting
        // and removing repeats keeps one entry per position, so for n of at least 2 a column has
        // from 2 to 5 entries. The diagonal value is then scaled by 4.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (auto i : rows) t.add(i, j, i == j ? 4.0f * g.value() : g.value());
    }
    return t;
}

// 5-point convection-diffusion operator on a k x k grid.
Triplets convectionDiffusion(std::int32_t k)
{
    Triplets t;
    t.m = t.n = k * k;
    // The convection term makes the x couplings unequal, so the matrix is unsymmetric in its
    // values though not in its pattern. For k = 100, h = 1/101 and half of peclet times h is about
    // 0.099, giving about -1.099 to the left neighbour and -0.901 to the right.
    const float h = 1.0f / float(k + 1), peclet = 20.0f;
    // Numbers the grid points row by row from 1: with k = 100, the point x = 2, y = 1 is unknown
    // 103. Neighbours in y are therefore k apart, which sets the bandwidth.
    auto id = [&](int x, int y) { return y * k + x + 1; };
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            const int i = id(x, y);
            t.add(i, i, 4.0f);
            // Neighbours beyond the grid edge are left out, so boundary rows are shorter. The
            // total is 5 k^2 - 4 k entries, which is 49600 for k = 100.
            if (x > 0) t.add(i, id(x - 1, y), -1.0f - 0.5f * peclet * h);
            if (x < k - 1) t.add(i, id(x + 1, y), -1.0f + 0.5f * peclet * h);
            if (y > 0) t.add(i, id(x, y - 1), -1.0f);
            if (y < k - 1) t.add(i, id(x, y + 1), -1.0f);
        }
    return t;
}

// One matrix in the forms the solvers need: t as triplets and c as columns, both counted from 1
// and in single precision, and csc counted from 0 with double values for the peers. The benchmarks
// treat it as read-only and share it, so that all solvers of a case see the same matrix and the
// same b.
struct Case {
    std::string name;
    Triplets t;
    Columns c;
    linear::bench::Csc csc;
    std::vector<float> b;
};

// Derives the column forms from the triplets and adds a right-hand side. Only the peers' copy has
// its columns sorted; c keeps the order toColumns gave it, and that is the order our kernels are
// timed on.
std::shared_ptr<Case> makeCase(std::string name, Triplets t)
{
    auto c = std::make_shared<Case>();
    c->name = std::move(name);
    c->c = linear::testing::toColumns(t);
    c->csc.n = t.n;
    c->csc.colptr.assign(c->c.start.begin(), c->c.start.end());
    // Column starts and row indices go from counting from 1 to counting from 0: starts {1, 3, 6}
    // become {0, 2, 5}.
    for (auto& v : c->csc.colptr) --v;
    c->csc.rowind.assign(c->c.row.begin(), c->c.row.end());
    for (auto& v : c->csc.rowind) --v;
    c->csc.val.assign(c->c.val.begin(), c->c.val.end());
    // UMFPACK wants the row indices of a column in increasing order.
    for (std::int32_t j = 0; j < t.n; ++j) {
        const auto from = static_cast<std::size_t>(c->csc.colptr[static_cast<std::size_t>(j)]);
        const auto to = static_cast<std::size_t>(c->csc.colptr[static_cast<std::size_t>(j) + 1]);
        // Row and value are sorted as pairs so that each value stays with its row index; sorting
        // rowind alone would scramble the matrix.
        std::vector<std::pair<int, double>> col;
        for (auto p = from; p < to; ++p) col.emplace_back(c->csc.rowind[p], c->csc.val[p]);
        std::sort(col.begin(), col.end());
        for (auto p = from; p < to; ++p) {
            c->csc.rowind[p] = col[p - from].first;
            c->csc.val[p] = col[p - from].second;
        }
    }
    // The fixed seed gives the same right-hand side to cases of equal size in each run, so
    // residuals can be compared from one run to the next.
    Generator g(1);
    c->b.resize(static_cast<std::size_t>(t.m));
    for (auto& v : c->b) v = g.value();
    // The triplets are moved last because the steps above still read t.n and t.m, and toColumns
    // reads the entries.
    c->t = std::move(t);
    return c;
}

// Evaluates the residual from the original triplets, never from the factors, so it checks the
// whole chain of analysis, factors and solve. For A = diag(2, 4), x = (1, 1) and b = (2, 5), the
// residual is (0, 1) and the norms are 4, 1 and 5, giving 1 / (4 * 1 + 5) = 0.11.
double scaledResidual(const Triplets& t, const std::vector<double>& x, const std::vector<float>& b)
{
    std::vector<double> r(b.begin(), b.end()), rowSum(b.size(), 0.0);
    for (std::size_t e = 0; e < t.row.size(); ++e) {
        r[static_cast<std::size_t>(t.row[e] - 1)] -= double(t.val[e]) * x[static_cast<std::size_t>(t.col[e] - 1)];
        // The infinity norm of A is the largest row sum of absolute values, so the sums are
        // gathered by row in the same pass as the residual.
        rowSum[static_cast<std::size_t>(t.row[e] - 1)] += std::fabs(double(t.val[e]));
    }
    double rn = 0, an = 0, xn = 0, bn = 0;
    for (auto v : r) rn = std::max(rn, std::fabs(v));
    for (auto v : rowSum) an = std::max(an, v);
    for (auto v : x) xn = std::max(xn, std::fabs(v));
    for (auto v : b) bn = std::max(bn, std::fabs(double(v)));
    return rn / (an * xn + bn);
}

// ---- Our kernels on one block ----

struct Ours {
    // Held by reference, so the Case must outlive this object. The closures ensure that by holding
    // the shared pointer while they run.
    const Case& k;
    // la is the current length of a, irn and jcn. np is set by the analysis and is needed
    // unchanged by factorise, solve and nnzLU.
    std::int32_t m, n, ne, la = 0, np = 0;
    std::vector<float> a, fact, w;
    std::vector<std::int32_t> irn, jcn, iq, ip, cfirst, lenr, rprev, rnext, rmark, ifirst, lenc, cprev, cnext;
    std::vector<std::int32_t> irnf, iptrl, iptru, iw;
    // Kept in 64 bits so that the size arithmetic is done wide; the kernels take it narrowed to 32
    // bits at the calls.
    std::int64_t lfact = 0;
    linear::Ma50Cntl cntl;
    linear::Ma50Icntl icntl;
    linear::Ma50Info info;
    float rinfo = 0;

    explicit Ours(const Case& c) : k(c), m(c.t.m), n(c.t.n), ne(c.t.ne())
    {
        cntl(1) = 0.4f;
        cntl(2) = 0.1f;
        icntl(4) = 3;
        icntl(5) = 32;
        // A first guess at the room for fill-in; analyse raises it if the kernel asks for more.
        // With ne = 5000 and m = n = 1000, la starts at 15000 + 20000 = 35000 and lfact below at
        // 20000 + 20000 = 40000.
        la = 3 * ne + 10 * (m + n);
        a.resize(static_cast<std::size_t>(la));
        irn.resize(static_cast<std::size_t>(la));
        jcn.resize(static_cast<std::size_t>(la));
        for (auto* v : {&iq, &ifirst, &lenc, &cprev, &cnext, &iptrl, &iptru}) v->resize(static_cast<std::size_t>(n));
        for (auto* v : {&ip, &cfirst, &lenr, &rprev, &rnext, &rmark}) v->resize(static_cast<std::size_t>(m));
        w.resize(static_cast<std::size_t>(std::max(m, n)));
        iw.resize(static_cast<std::size_t>(m) + 2 * static_cast<std::size_t>(n));
        lfact = 4 * std::int64_t{ne} + 10 * (std::int64_t{m} + n);
        fact.resize(static_cast<std::size_t>(lfact));
        irnf.resize(static_cast<std::size_t>(lfact));
    }

    // Reloads the matrix first, since the kernel works in place on a, irn and iq, and then calls
    // ma50ag until it stops asking for room. The enlarged la stays with the object, so in a timed
    // loop later iterations start with the room the first one needed. Its results for factorise
    // are ip, iq and np.
    bool analyse()
    {
        std::copy(k.c.val.begin(), k.c.val.end(), a.begin());
        std::copy(k.c.row.begin(), k.c.row.end(), irn.begin());
        // Copies n starts and leaves out the closing one, because iq has one slot per column while
        // start has n + 1.
        std::copy(k.c.start.begin(), k.c.start.end() - 1, iq.begin());
        // Declared outside the loop because it carries the state of a stopped call into the next.
        // The matrix is not reloaded between tries: the kernel goes on from the arrays as it left
        // them.
        linear::Ma50aHold hold;
        float cpu = 0;
        services::ErrMsg err;
        for (;;) {
            linear::ma50ag(m, n, ne, la, a.data(), irn.data(), jcn.data(), iq.data(), cntl, icntl, ip.data(), np,
                           cfirst.data(), lenr.data(), rprev.data(), rnext.data(), rmark.data(), ifirst.data(),
                           lenc.data(), cprev.data(), cnext.data(), info, rinfo, 0, services::pqdebg().debg.data(),
                           hold, "no ", 0, cpu, err);
            if (err.isError() || info(1) != linear::kMa50StoppedForRoom) break;
            // Takes the stated need plus half the old length, so that repeated small requests do
            // not each cost a call. With la = 35000 and a need of 36000 the new length is 53500.
            // The resizes keep the contents, which the continued call depends on.
            la = hold.holdInt(linear::kHold50aNeed) + la / 2;
            a.resize(static_cast<std::size_t>(la));
            irn.resize(static_cast<std::size_t>(la));
            jcn.resize(static_cast<std::size_t>(la));
        }
        return !err.isError() && info(1) >= 0;
    }

    // Factorises the Case's own columns with the pivot order left in ip, iq and np, so analyse
    // must have succeeded first. Job 1 is the first factorisation after an analysis; job 2 repeats
    // it with the kept pivots and needs an earlier job 1 on this object. It reads the values from
    // the Case and not from a, which the analysis has overwritten.
    bool factorise(std::int32_t job)
    {
        linear::Ma50bHold hold;
        services::ErrMsg err;
        for (;;) {
            linear::ma50bg(m, n, ne, job, k.c.val.data(), k.c.row.data(), k.c.start.data(), cntl, icntl, ip.data(),
                           iq.data(), np, static_cast<std::int32_t>(lfact), fact.data(), irnf.data(), iptrl.data(),
                           iptru.data(), w.data(), iw.data(), info, rinfo, 400, services::pqdebg().debg.data(), hold,
                           err);
            if (err.isError() || info(1) != linear::kMa50StoppedForRoom) break;
            // Grows as in analyse: hold and the partly filled arrays survive the resize, and the
            // next call continues with them. Both arrays share the one length lfact, so they must
            // be enlarged together.
            lfact = hold.holdInt(linear::kHold50bNeed) + lfact / 2;
            fact.resize(static_cast<std::size_t>(lfact));
            irnf.resize(static_cast<std::size_t>(lfact));
        }
        return !err.isError() && info(1) >= 0;
    }

    // Needs a completed factorise. x and work are allocated here on each call, so the timed solve
    // includes that cost; their length is the larger of m and n.
    std::vector<float> solve()
    {
        std::vector<float> x(static_cast<std::size_t>(std::max(m, n))), work(x.size());
        std::int32_t status = 0;
        linear::ma50c(m, n, icntl, iq.data(), np, false, static_cast<std::int32_t>(lfact), fact.data(), irnf.data(),
                      iptrl.data(), iptru.data(), k.b.data(), x.data(), work.data(), status);
        return x;
    }

    // Adds the entries held in sparse form, taken from the last column pointer, to the full block
    // left after the np sparse pivots, counted as mf rows by n - np columns. It reads what
    // factorise wrote, so it means nothing before that. The product is formed in double, where it
    // cannot overflow an integer.
    double nnzLU() const
    {
        const double mf = irnf[1], nf = n - np;
        return double(iptrl[static_cast<std::size_t>(n - 1)] - 2) + mf * nf;
    }
};

// ---- Results for the ratio table ----

struct Row {
    // Times for one case and operation, one field per kind of solver. Zero stands for not
    // measured, for example when a filter left that solver out, and Finalize tests for it before
    // dividing.
    double ours = 0, klu = 0, umf = 0, large = 0;
};
// Per whole case: the growth path's factors equal the large start's (1) or
// not (0), and its compressions and enlargements.
std::map<std::string, double>& sameAsLarge()
{
    // A static inside the function is built on first use, so the closures and the reporter can
    // share it without depending on the order in which globals are set up.
    static std::map<std::string, double> m;
    return m;
}
std::map<std::string, std::pair<double, double>>& growthCounts()
{
    static std::map<std::string, std::pair<double, double>> m;
    return m;
}
std::map<std::string, Row>& table()
{
    static std::map<std::string, Row> t;
    return t;
}
// The map sorts by key, so this list keeps the order in which keys were first reported, and the
// printed table follows the order of the runs.
std::vector<std::string>& tableOrder()
{
    static std::vector<std::string> o;
    return o;
}
std::map<std::string, std::string>& notes()
{
    static std::map<std::string, std::string> n;
    return n;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console lines, then files each time under its case and operation. Results
    // of different solvers arrive in separate calls and meet in one Row because they share the
    // key; a later result for the same solver and key replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            const std::string name = r.benchmark_name();
            // name: solver/case/operation
            const auto a = name.find('/'), b = name.find('/', a + 1);
            // A name without two slashes has no solver, case and operation to split. If the first
            // search fails, a + 1 wraps to 0, which is harmless because a itself is tested here.
            if (a == std::string::npos || b == std::string::npos) continue;
            const std::string solver = name.substr(0, a);
            std::string key = name.substr(a + 1);
            // Fixing the iteration count makes the library append it to the name. Cutting it off
            // turns "ours/random1000/factorise/iterations:1" into the key "random1000/factorise",
            // the same as in a run with a free count.
            const auto iter = key.find("/iterations");
            if (iter != std::string::npos) key.resize(iter);
            const double t = r.GetAdjustedRealTime();
            if (!table().count(key)) tableOrder().push_back(key);
            Row& row = table()[key];
            if (solver == "ours") row.ours = t;
            else if (solver == "klu" || solver == "sgetrf" || solver == "btf" || solver == "before") row.klu = t;
            else if (solver == "umfpack") row.umf = t;
            else if (solver == "large") row.large = t;
        }
    }
    // Runs after the last benchmark, when the rows are as full as they will get. A ratio whose
    // peer has no time prints as 0.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %12s %9s %9s\n", "case/operation", "ours", "peer1", "umfpack", "ours/p1", "ours/umf");
        for (const auto& key : tableOrder()) {
            const Row& r = table()[key];
            std::printf("%-44s %12.4g %12.4g %12.4g %9.3f %9.3f\n", key.c_str(), r.ours, r.klu, r.umf,
                        r.klu > 0 ? r.ours / r.klu : 0.0, r.umf > 0 ? r.ours / r.umf : 0.0);
        }
        std::printf("(peer1: KLU for sparse cases, LAPACK sgetrf for dense, BTF for the block form, the routine\n"
                    " before its speed-up for the transversal)\n");
        // The growth path (arrays started at 2 NE + N) beside the start with
        // arrays large enough for everything, measured in the same run.
        bool header = false;
        for (const auto& key : tableOrder()) {
            const Row& r = table()[key];
            // Only whole-matrix factorisations have a "large" time, so this test also keeps the
            // refactorise, solve and MA28 rows out of the second table.
            if (r.large <= 0 || r.ours <= 0) continue;
            if (!header) {
                std::printf("\n%-44s %12s %12s %9s %12s %12s %5s\n", "case (analyse and factorise)", "growth", "large",
                            "grow/lrg", "compressions", "enlargements", "same");
                header = true;
            }
            // Removes the leading W that registerWhole puts before the case name, because the
            // counts are stored under the plain name: "Wcge/factorise" gives "cge".
            const std::string name = key.substr(1, key.find('/') - 1);
            const auto counts = growthCounts()[name];
            std::printf("%-44s %12.4g %12.4g %9.3f %12.0f %12.0f %5.0f\n", key.c_str(), r.ours, r.large,
                        r.ours / r.large, counts.first, counts.second, sameAsLarge()[name]);
        }
        for (const auto& [k, v] : notes()) std::printf("%s: %s\n", k.c_str(), v.c_str());
    }
};

// ---- Registration ----

void registerSparse(const std::shared_ptr<Case>& c, int iterations)
{
    // Applies the shared settings at registration. An iteration count of 0 leaves the library to
    // choose how many it needs for a steady time.
    auto set = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond);
        if (iterations > 0) b->Iterations(iterations);
    };
    const std::string n = c->name;
    set(benchmark::RegisterBenchmark(("ours/" + n + "/factorise").c_str(), [c](benchmark::State& s) {
        // Built outside the timed loop, so the first allocation of the work arrays is not counted.
        // The counters after the loop describe the factors of the last iteration.
        Ours o(*c);
        for (auto _ : s) {
            if (!o.analyse() || !o.factorise(1)) s.SkipWithError("failed");
        }
        s.counters["nnzLU"] = o.nnzLU();
        std::vector<float> x = o.solve();
        s.counters["resid"] = scaledResidual(c->t, std::vector<double>(x.begin(), x.end()), c->b);
    }));
    set(benchmark::RegisterBenchmark(("klu/" + n + "/factorise").c_str(), [c](benchmark::State& s) {
        // Without the second argument KLU runs with its block form off; registerWhole passes true
        // to turn it on.
        linear::bench::Klu k(c->csc);
        for (auto _ : s)
            if (!k.analyseFactor()) s.SkipWithError("failed");
        s.counters["nnzLU"] = k.nnzLU();
        std::vector<double> x(c->b.begin(), c->b.end());
        k.solve(x);
        s.counters["resid"] = scaledResidual(c->t, x, c->b);
    }));
    set(benchmark::RegisterBenchmark(("umfpack/" + n + "/factorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Umfpack u(c->csc);
        for (auto _ : s)
            if (!u.analyseFactor()) s.SkipWithError("failed");
        s.counters["nnzLU"] = u.nnzLU();
        std::vector<double> b(c->b.begin(), c->b.end()), x(b.size());
        u.solve(b, x);
        s.counters["resid"] = scaledResidual(c->t, x, c->b);
    }));
    set(benchmark::RegisterBenchmark(("ours/" + n + "/refactorise").c_str(), [c](benchmark::State& s) {
        // The analysis and the job 1 factorisation are set-up and stay untimed; the loop measures
        // job 2 alone, on unchanged values.
        Ours o(*c);
        o.analyse();
        o.factorise(1);
        for (auto _ : s)
            if (!o.factorise(2)) s.SkipWithError("failed");
    }));
    set(benchmark::RegisterBenchmark(("klu/" + n + "/refactorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Klu k(c->csc);
        k.analyseFactor();
        for (auto _ : s)
            if (!k.refactor()) s.SkipWithError("failed");
    }));
    set(benchmark::RegisterBenchmark(("umfpack/" + n + "/refactorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Umfpack u(c->csc);
        u.analyseFactor();
        for (auto _ : s)
            if (!u.refactor()) s.SkipWithError("failed");
    }));
    set(benchmark::RegisterBenchmark(("ours/" + n + "/solve").c_str(), [c](benchmark::State& s) {
        Ours o(*c);
        o.analyse();
        o.factorise(1);
        for (auto _ : s) benchmark::DoNotOptimize(o.solve());
    }));
    set(benchmark::RegisterBenchmark(("klu/" + n + "/solve").c_str(), [c](benchmark::State& s) {
        linear::bench::Klu k(c->csc);
        k.analyseFactor();
        std::vector<double> x;
        for (auto _ : s) {
            // KLU solves in place, so x must be refilled before each solve or the next one would
            // start from the last solution. The copy is part of the measured time. UMFPACK below
            // takes b and x apart and needs no refill.
            x.assign(c->b.begin(), c->b.end());
            k.solve(x);
        }
    }));
    set(benchmark::RegisterBenchmark(("umfpack/" + n + "/solve").c_str(), [c](benchmark::State& s) {
        linear::bench::Umfpack u(c->csc);
        u.analyseFactor();
        std::vector<double> b(c->b.begin(), c->b.end()), x(b.size());
        for (auto _ : s) u.solve(b, x);
    }));
}

void registerDense(int n)
{
    // Seeded by n, so both benchmarks of a size factorise the same dense matrix although each
    // builds its own copy.
    auto make = [n]() {
        Generator g(static_cast<std::uint64_t>(n));
        std::vector<float> a(static_cast<std::size_t>(n) * n);
        for (auto& v : a) v = g.value();
        return a;
    };
    const std::string name = "dense" + std::to_string(n) + "/lu";
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), [n, make](benchmark::State& s) {
        const auto a0 = make();
        std::vector<std::int32_t> ipvt(static_cast<std::size_t>(n));
        for (auto _ : s) {
            // Factorising overwrites the matrix, so each iteration needs a fresh copy of a0; the
            // pause keeps that copy out of the time.
            s.PauseTiming();
            auto a = a0;
            s.ResumeTiming();
            std::int32_t rank = 0;
            linear::ma50g(n, n, a.data(), n, 32, 0.0f, ipvt.data(), rank);
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("sgetrf/" + name).c_str(), [n, make](benchmark::State& s) {
        const auto a0 = make();
        std::vector<int> ipiv(static_cast<std::size_t>(n));
        for (auto _ : s) {
            s.PauseTiming();
            auto a = a0;
            s.ResumeTiming();
            int info = 0;
            // The Fortran interface takes its scalars by address, and n also serves as the leading
            // dimension because the square matrix is stored without padding.
            sgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
        }
    })->Unit(benchmark::kMillisecond);
}

void registerBlockForm(const std::shared_ptr<Case>& c)
{
    const std::string name = c->name + "/btf";
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), [c](benchmark::State& s) {
        // The row lists are built once before the loop; the time covers the transversal, the
        // re-pointing of the rows and the search for blocks.
        const auto rows = linear::testing::toRowLists(c->t);
        const std::int32_t n = c->t.n;
        std::vector<std::int32_t> perm(static_cast<std::size_t>(n)), iw(4 * static_cast<std::size_t>(n));
        std::vector<std::int32_t> order(static_cast<std::size_t>(n)), start(static_cast<std::size_t>(n));
        std::int32_t ndiag = 0, nblk = 0;
        for (auto _ : s) {
            linear::mc21a(n, rows.icn.data(), static_cast<std::int64_t>(rows.icn.size()), rows.ip.data(),
                          rows.lenr.data(), perm.data(), ndiag, iw.data());
            // The pattern with the transversal on the diagonal.
            std::vector<std::int32_t> ip(static_cast<std::size_t>(n)), lenr(static_cast<std::size_t>(n));
            // Permutes the rows by pointing position k at the list of row perm[k], without moving
            // any entry. With perm = {2, 3, 1}, position 0 takes the start and length of row 2.
            // strongCore renumbers the entries instead, since it goes on to use the permuted
            // matrix.
            for (std::int32_t k = 0; k < n; ++k) {
                ip[static_cast<std::size_t>(k)] = rows.ip[static_cast<std::size_t>(perm[static_cast<std::size_t>(k)] - 1)];
                lenr[static_cast<std::size_t>(k)] = rows.lenr[static_cast<std::size_t>(perm[static_cast<std::size_t>(k)] - 1)];
            }
            linear::mc13d(n, rows.icn.data(), static_cast<std::int64_t>(rows.icn.size()), ip.data(), lenr.data(),
                          order.data(), start.data(), nblk, iw.data());
        }
        s.counters["blocks"] = nblk;
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("btf/" + name).c_str(), [c](benchmark::State& s) {
        int blocks = 0;
        // BTF takes the pattern by columns; the transpose by rows is the same graph.
        for (auto _ : s) blocks = linear::bench::btfBlocks(c->csc);
        s.counters["blocks"] = blocks;
    })->Unit(benchmark::kMillisecond);
}

// ---- The transversal on the lists the analysis gives it ----

// mc21a on the column lists as the analysis builds them (each column's
// entries last first), beside the plain search it falls back on;
// "same" is 1 when both give the same permutation and rank.
void registerTransversal(const std::string& name, const Triplets& t)
{
    // Shared between the copies of run below, which outlive this function; the lists are only
    // read, so both benchmarks see the same input.
    auto lists = std::make_shared<linear::testing::TransversalLists>(linear::testing::analysisLists(t));
    const std::int32_t n = t.n;
    auto run = [lists, n](bool plain, std::vector<std::int32_t>& perm) {
        // The plain search takes its four work arrays separately, so the one block is cut into
        // four pieces of n each; mc21a takes the block whole.
        std::vector<std::int32_t> iw(4 * static_cast<std::size_t>(n));
        std::int32_t ndiag = 0;
        perm.assign(static_cast<std::size_t>(n), 0);
        const auto licn = static_cast<std::int64_t>(lists->icn.size());
        if (plain)
            linear::mc21bPlain(n, lists->icn.data(), licn, lists->ip.data(), lists->len.data(), perm.data(), ndiag,
                               iw.data(), iw.data() + n, iw.data() + 2 * n, iw.data() + 3 * n);
        else
            linear::mc21a(n, lists->icn.data(), licn, lists->ip.data(), lists->len.data(), perm.data(), ndiag, iw.data());
        // Appends the rank to the permutation, so one vector comparison checks both: the vector
        // has n + 1 elements.
        perm.push_back(ndiag);
    };
    benchmark::RegisterBenchmark(("ours/" + name + "/transversal").c_str(), [run](benchmark::State& s) {
        std::vector<std::int32_t> perm, old;
        for (auto _ : s) run(false, perm);
        // The plain search runs once after the timed loop, only to supply the answer for the
        // comparison.
        run(true, old);
        s.counters["same"] = perm == old ? 1 : 0;
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("plain/" + name + "/transversal").c_str(), [run](benchmark::State& s) {
        std::vector<std::int32_t> perm;
        for (auto _ : s) run(true, perm);
    })->Unit(benchmark::kMillisecond);
}

// ---- Whole matrices: the MA48 routines and MA28 beside KLU (BTF on) ----

// ma48ag + ma48bg on the nonzero arrays, started at `start` entries (the
// program starts at 2 NE + N and lets them grow).
struct Whole48 {
    // The matrix, and later its factors, live in the arrays behind linear::pqmnz(), not in this
    // object. Two Whole48 objects therefore cannot hold factors at the same time: an analysis by
    // one destroys those of the other.
    const Case& c;
    std::int32_t n, ne;
    std::vector<std::int32_t> keep, iw;
    std::vector<float> w;
    linear::Ma48Cntl cntl;
    linear::Ma48Icntl icntl;
    linear::Ma48Info info;
    float rinfo = 0.0f;

    explicit Whole48(const Case& cs) : c(cs), n(cs.t.n), ne(cs.t.ne())
    {
        keep.assign(static_cast<std::size_t>(cs.t.m) + 8 * static_cast<std::size_t>(n) + 10, 0);
        iw.assign(9 * static_cast<std::size_t>(std::max(cs.t.m, n)), 0);
        w.assign(4 * static_cast<std::size_t>(n), 0.0f);
        linear::ma48i(cntl, icntl);
    }
    // start must be at least ne, because the entries are copied in before the kernel has any
    // chance to enlarge the arrays. 2 NE + N meets that with room to spare. On success the job 1
    // factorisation follows, so the object is ready for solve and for factor(2).
    bool analyseFactorise(std::int64_t start)
    {
        linear::Pqmnz& z = linear::pqmnz();
        // Each analysis is the first pass of a fresh run: the run's growth
        // state (the enlargements so far, compression turned on, a lowered
        // rate) is put back, so that every iteration takes the same path.
        z.numnwalnz = z.numtry1fails = z.numtry2fails = z.numtry3fails = 0;
        z.numcompressions = 0;
        z.compressionByCount = false;
        services::assign(services::zvbas1().compressma48a, "no ");
        services::assign(services::zvbas1().increasemmnzratema48, "fast");
        z.eqcoef.release();
        z.eqrow.release();
        z.eqcol.release();
        services::ErrMsg err;
        // Runs after the three releases, so the arrays begin at exactly the requested length and
        // not at the size an earlier analysis had grown them to.
        linear::allmnz2("p", static_cast<std::int32_t>(start), static_cast<std::int32_t>(start),
                        static_cast<std::int32_t>(start), err);
        std::copy(c.t.val.begin(), c.t.val.end(), z.eqcoef.data());
        std::copy(c.t.row.begin(), c.t.row.end(), z.eqrow.data());
        std::copy(c.t.col.begin(), c.t.col.end(), z.eqcol.data());
        linear::ma48ag(c.t.m, n, ne, 1, keep.data(), cntl, icntl, iw.data(), info, rinfo, 400,
                       services::pqdebg().debg.data(), err);
        if (err.isError() || info(1) < 0) return false;
        return factor(1);
    }
    // Puts back the values only, in the original triplet order: the factorisation overwrites
    // eqcoef, while eqcol and keep must still hold what the analysis left there. It is thus valid
    // only after analyseFactorise on this object, with no other analysis in between.
    bool factor(std::int32_t job)
    {
        linear::Pqmnz& z = linear::pqmnz();
        std::copy(c.t.val.begin(), c.t.val.end(), z.eqcoef.data());
        services::ErrMsg err;
        linear::ma48bg(c.t.m, n, ne, job, z.eqcol.data(), keep.data(), cntl, icntl, w.data(), iw.data(), info, rinfo,
                       400, services::pqdebg().debg.data(), err);
        return !err.isError() && info(1) >= 0;
    }
    // Works on a copy of b and in scratch arrays of its own, with a separate info, so that the
    // record of the factorisation in info stays readable. The length passed is the shorter of the
    // value and row arrays, as the two can grow apart.
    std::vector<float> solve(std::int32_t job)
    {
        linear::Pqmnz& z = linear::pqmnz();
        std::vector<float> rhs(c.b), x(static_cast<std::size_t>(n));
        std::array<float, 3> error{};
        linear::Ma48Info sinfo;
        std::vector<float> ws(4 * static_cast<std::size_t>(n));
        std::vector<std::int32_t> iws(9 * static_cast<std::size_t>(n));
        linear::ma48c(c.t.m, n, false, job, std::min(z.eqcoef.size(), z.eqrow.size()), z.eqcoef.data(),
                      z.eqrow.data(), keep.data(), cntl, icntl, rhs.data(), x.data(), error, ws.data(), iws.data(),
                      sinfo);
        return x;
    }
    // The layout gives positions counted from 1, so one is taken off to index keep. The value is
    // there once the analysis has run.
    std::int32_t blocks() const
    {
        linear::KeepLayout L;
        (void)linear::KeepLayout::make(c.t.m, n, 0, L);
        return keep[static_cast<std::size_t>(L.kblock + 3 - 1)];
    }
    // Room held now by the three shared arrays, at 4 bytes an element. With a length of 11000 for
    // each, that is 132000 bytes.
    double bytes() const
    {
        const linear::Pqmnz& z = linear::pqmnz();
        return 4.0 * (double(z.mmnz) + double(z.mmnz1) + double(z.mmnz2));
    }
};

struct Whole28 {
    const Case& c;
    std::int32_t n, nz, licn, lirn, iflag = 0;
    std::vector<float> a, w;
    std::vector<std::int32_t> irn, icn, ikeep, iw;

    explicit Whole28(const Case& cs) : c(cs), n(cs.t.n), nz(cs.t.ne())
    {
        // First guesses, raised later if needed. For nz = 5000 and n = 1000, licn is 40000 + 10000
        // = 50000 and lirn is 20000 + 10000 = 30000.
        licn = 8 * nz + 10 * n;
        lirn = 4 * nz + 10 * n;
        ikeep.assign(5 * static_cast<std::size_t>(n), 0);
        iw.assign(8 * static_cast<std::size_t>(n), 0);
        w.assign(static_cast<std::size_t>(n), 0.0f);
        // MA28 also keeps settings and results outside this object, in blocks such as
        // ma28blocks(); these calls set them to their starting values before the first analysis.
        linear::bdma28();
        linear::bdma30();
        linear::bdmc23();
    }
    // Starts again from the original entries on each try, because a failed call leaves the arrays
    // overwritten. Only flags -3 and -5 lead to another try with more room; other negative flags
    // end it at once, as more room would not help. Zero or a positive flag counts as success.
    bool analyseFactorise()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            a.assign(static_cast<std::size_t>(licn), 0.0f);
            icn.assign(a.size(), 0);
            irn.assign(static_cast<std::size_t>(lirn), 0);
            std::copy(c.t.val.begin(), c.t.val.end(), a.begin());
            std::copy(c.t.row.begin(), c.t.row.end(), irn.begin());
            std::copy(c.t.col.begin(), c.t.col.end(), icn.begin());
            services::ErrMsg err;
            linear::ma28ax(n, nz, a.data(), licn, irn.data(), lirn, icn.data(), 0.1f, ikeep.data(), iw.data(),
                           w.data(), iflag, err);
            if (iflag >= 0) return true;
            if (iflag != -3 && iflag != -5) return false;
            // The call reports the room it would have needed; taking the larger value means that
            // neither length ever shrinks between tries.
            licn = std::max(licn, linear::ma28blocks().minicn28);
            lirn = std::max(lirn, linear::ma28blocks().minirn28);
        }
        return false;
    }
    // Writes the new values over the old factors and repeats the elimination with the pivots in
    // ikeep and icn. The row and column numbers come from the Case, since the analysis has
    // overwritten irn and icn. It needs a successful analyseFactorise first.
    bool refactor()
    {
        std::copy(c.t.val.begin(), c.t.val.end(), a.begin());
        std::vector<std::int32_t> iwb(5 * static_cast<std::size_t>(n));
        services::ErrMsg err;
        linear::ma28bx(n, nz, a.data(), licn, c.t.row.data(), c.t.col.data(), icn.data(), ikeep.data(), iwb.data(),
                       w.data(), iflag, err);
        return iflag >= 0;
    }
    // The solution replaces the right-hand side in x, which is why x starts as a copy of b.
    std::vector<float> solve()
    {
        std::vector<float> x(c.b), work(static_cast<std::size_t>(n));
        linear::ma28c(n, a.data(), licn, icn.data(), ikeep.data(), x.data(), work.data(), 1);
        return x;
    }
};

// MA28 (a Markowitz search over the whole active matrix) takes minutes
// beyond 2 10^4 rows: there only with --large.
bool largeCases = false;

void registerWhole(const std::shared_ptr<Case>& c, int iterations)
{
    // Decided at registration, so largeCases has to be set before this function is called; main
    // does that while reading the flags.
    const bool withMa28 = largeCases || c->t.n <= 20000;
    auto set = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond);
        if (iterations > 0) b->Iterations(iterations);
    };
    // The prefix keeps these rows apart from those of registerSparse, which may use the same Case
    // and would otherwise write to the same keys.
    const std::string n = "W" + c->name;
    auto resid = [c](const std::vector<float>& x) {
        return scaledResidual(c->t, std::vector<double>(x.begin(), x.end()), c->b);
    };
    // Analyse and factorise, with growth from 2 NE + N, and started large.
    // Counters of the growth path: compressions and enlargements made, and
    // same = 1 when its factors equal those of the large start byte for byte.
    set(benchmark::RegisterBenchmark(("ours/" + n + "/factorise").c_str(), [c, resid](benchmark::State& s) {
        Whole48 o(*c);
        bool ok = true;
        for (auto _ : s) ok = o.analyseFactorise(2LL * c->t.ne() + c->t.n);
        // A reference to the live counters, not a snapshot: the second analysis below resets them,
        // so they are read and stored before it runs.
        const linear::Pqmnz& z = linear::pqmnz();
        s.counters["ok"] = ok;
        s.counters["compressions"] = static_cast<double>(z.numcompressions);
        s.counters["enlargements"] = z.numnwalnz;
        s.counters["blocks"] = o.blocks();
        s.counters["nnzLU"] = o.info(4) - c->t.ne();
        s.counters["bytes"] = o.bytes();
        s.counters["resid"] = resid(o.solve(1));
        // The image must be taken before the large start overwrites the shared arrays and keep.
        // Both runs then leave an image of the same matrix to compare.
        const auto grown = linear::testing::factorImage(o.n, o.ne, o.keep);
        growthCounts()[c->name] = {static_cast<double>(z.numcompressions), double(z.numnwalnz)};
        // The argument is worked out from the grown lengths before the call resets anything. With
        // ne = 5000 and n = 1000 the growth path starts at 11000 entries and this one at 110000 or
        // more.
        o.analyseFactorise(std::max<std::int64_t>({20LL * c->t.ne() + 10LL * c->t.n, z.mmnz, z.mmnz1, z.mmnz2}));
        s.counters["same"] = linear::testing::sameBytes(grown, linear::testing::factorImage(o.n, o.ne, o.keep)) ? 1 : 0;
        sameAsLarge()[c->name] = s.counters["same"];
    }));
    // Started large enough: at the sizes a run from 2 NE + N ended with
    // (at least 20 NE + 10 N), so that nothing grows or compresses.
    set(benchmark::RegisterBenchmark(("large/" + n + "/factorise").c_str(), [c](benchmark::State& s) {
        Whole48 o(*c);
        // An untimed run from the small start finds out how long the arrays have to be; the timed
        // loop then begins at that size.
        o.analyseFactorise(2LL * c->t.ne() + c->t.n);
        const linear::Pqmnz& z = linear::pqmnz();
        const std::int64_t start = std::max<std::int64_t>({20LL * c->t.ne() + 10LL * c->t.n, z.mmnz, z.mmnz1, z.mmnz2});
        for (auto _ : s) o.analyseFactorise(start);
        s.counters["bytes"] = o.bytes();
        s.counters["compressions"] = static_cast<double>(z.numcompressions);
    }));
    set(benchmark::RegisterBenchmark(("klu/" + n + "/factorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Klu k(c->csc, true);
        for (auto _ : s) k.analyseFactor();
        s.counters["blocks"] = k.blocks();
        s.counters["nnzLU"] = k.nnzLU();
        std::vector<double> x(c->b.begin(), c->b.end());
        k.solve(x);
        s.counters["resid"] = scaledResidual(c->t, x, c->b);
    }));
    set(benchmark::RegisterBenchmark(("umfpack/" + n + "/factorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Umfpack u(c->csc);
        for (auto _ : s) u.analyseFactor();
        s.counters["nnzLU"] = u.nnzLU();
    }));
    if (withMa28) {
        set(benchmark::RegisterBenchmark(("ours/" + n + "-ma28/factorise").c_str(), [c, resid](benchmark::State& s) {
            Whole28 o(*c);
            bool ok = true;
            for (auto _ : s) ok = o.analyseFactorise();
            s.counters["ok"] = ok;
            // Two arrays of length licn (a and icn) and one of length lirn (irn), at 4 bytes an
            // element: 4 * (2 * 50000 + 30000) = 520000 bytes for the lengths in the example
            // above. The lengths are those of the last try.
            s.counters["bytes"] = 4.0 * (2.0 * o.licn + o.lirn);
            // A true residual cannot be negative, so -1 marks a failed factorisation, for which
            // there are no factors to solve with.
            s.counters["resid"] = ok ? resid(o.solve()) : -1.0;
        }));
    }
    // Refactorise with the kept pivots.
    set(benchmark::RegisterBenchmark(("ours/" + n + "/refactorise").c_str(), [c](benchmark::State& s) {
        Whole48 o(*c);
        // The set-up follows the growth path, so the timed refactorisations use arrays of the size
        // that path ended with.
        o.analyseFactorise(2LL * c->t.ne() + c->t.n);
        for (auto _ : s) o.factor(2);
    }));
    set(benchmark::RegisterBenchmark(("klu/" + n + "/refactorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Klu k(c->csc, true);
        k.analyseFactor();
        for (auto _ : s) k.refactor();
    }));
    set(benchmark::RegisterBenchmark(("umfpack/" + n + "/refactorise").c_str(), [c](benchmark::State& s) {
        linear::bench::Umfpack u(c->csc);
        u.analyseFactor();
        for (auto _ : s) u.refactor();
    }));
    if (withMa28) {
        set(benchmark::RegisterBenchmark(("ours/" + n + "-ma28/refactorise").c_str(), [c](benchmark::State& s) {
            Whole28 o(*c);
            o.analyseFactorise();
            for (auto _ : s) o.refactor();
        }));
    }
    // Solve: JOB 1, and JOB 2 (one solve with the backward errors) as the
    // program calls it.
    set(benchmark::RegisterBenchmark(("ours/" + n + "/solve").c_str(), [c](benchmark::State& s) {
        Whole48 o(*c);
        o.analyseFactorise(2LL * c->t.ne() + c->t.n);
        for (auto _ : s) benchmark::DoNotOptimize(o.solve(1));
    }));
    set(benchmark::RegisterBenchmark(("ours/" + n + "/solve-job2").c_str(), [c](benchmark::State& s) {
        Whole48 o(*c);
        o.analyseFactorise(2LL * c->t.ne() + c->t.n);
        for (auto _ : s) benchmark::DoNotOptimize(o.solve(2));
    }));
    set(benchmark::RegisterBenchmark(("klu/" + n + "/solve").c_str(), [c](benchmark::State& s) {
        linear::bench::Klu k(c->csc, true);
        k.analyseFactor();
        std::vector<double> x;
        for (auto _ : s) {
            x.assign(c->b.begin(), c->b.end());
            k.solve(x);
        }
    }));
    set(benchmark::RegisterBenchmark(("umfpack/" + n + "/solve").c_str(), [c](benchmark::State& s) {
        linear::bench::Umfpack u(c->csc);
        u.analyseFactor();
        std::vector<double> b(c->b.begin(), c->b.end()), x(b.size());
        for (auto _ : s) u.solve(b, x);
    }));
    if (withMa28) {
        set(benchmark::RegisterBenchmark(("ours/" + n + "-ma28/solve").c_str(), [c](benchmark::State& s) {
            Whole28 o(*c);
            o.analyseFactorise();
            for (auto _ : s) benchmark::DoNotOptimize(o.solve());
        }));
    }
}

std::string matrixDir()
{
    // The environment variable, if set, overrides the directory fixed at build time.
    if (const char* d = std::getenv("LINEAR_MATRIX_DIR")) return d;
    return ZV_LINEAR_MATRIX_DIR;
}

// The real matrices: the two named ones first, then every other "*.mtx" of
// the directory in the order of their names (the programs' own first-step
// matrices, which scripts/bench-whole-runs.sh writes there).
std::vector<std::string> realMatrices()
{
    // The two named files are listed whether or not they exist, so that a missing one reaches
    // realCase and is reported as skipped.
    std::vector<std::string> files{"pores_1.mtx", "lund_a.mtx"}, more;
    std::error_code ec;
    // With the error code overload a missing directory gives an empty loop and not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(matrixDir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".mtx" && std::find(files.begin(), files.end(), name) == files.end())
            more.push_back(name);
    }
    // The directory is read in no particular order; sorting makes the order of the benchmarks
    // repeatable.
    std::sort(more.begin(), more.end());
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

// A real matrix as a case, read once: its name without the suffix.
std::shared_ptr<Case> realCase(const std::string& file, std::string& why)
{
    Triplets t;
    // On failure the reader leaves its reason in why, and the null result tells main to report it
    // and go on with the next file.
    if (!linear::testing::readMatrixMarket(matrixDir() + "/" + file, t, why)) return nullptr;
    if (t.m != t.n) {
        why = "not square";
        return nullptr;
    }
    // Cuts at the last dot: "pores_1.mtx" becomes the case name "pores_1".
    return makeCase(file.substr(0, file.rfind('.')), std::move(t));
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false, large = false;
    // Collects the arguments meant for the benchmark library, the program name included; our own
    // two flags are taken out because the library does not know them.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke") smoke = true;
        else if (std::string(argv[i]) == "--large") large = largeCases = true;
        else args.push_back(argv[i]);
    }
    int nargs = static_cast<int>(args.size());
    services::ErrMsg err;
    // The kernels read run-wide state such as the debug settings, so this set-up comes before any
    // benchmark can run.
    services::resetRunContext();
    services::zvinitRunControl("PQPROG", 41000, err);

    Generator g(2026);
    if (smoke) {
        registerSparse(makeCase("random1000", randomIrreducible(1000, 30, 1000)), 1);
        registerWhole(makeCase("cge" , g.cge(4, 25)), 1);
        registerTransversal("Tcge414", g.cge(4, 25));
    } else {
        // Whole matrices: the CGE-shaped family (many blocks around one
        // large core), the generated families and the real matrices.
        // The CGE family at 10^3, 10^4 and 5 10^4 rows (ten regions; the
        // core grows with the commodities), 2 10^5 and the denser cores of
        // twenty and forty regions only with --large: each takes minutes.
        std::vector<std::pair<int, int>> sizes{{10, 25}, {10, 100}, {10, 250}, {10, 1250}};
        if (large) sizes.insert(sizes.end(), {{10, 5000}, {20, 250}, {40, 500}});
        for (auto [r, c] : sizes) {
            Triplets t = g.cge(r, c);
            registerWhole(makeCase("cge" + std::to_string(t.n), std::move(t)), 0);
        }
        registerWhole(makeCase("random10000", randomIrreducible(10000, 30, 10000)), 0);
        registerWhole(makeCase("convdiff100", convectionDiffusion(100)), 0);
        // Each real matrix is read once and serves both families.
        std::vector<std::shared_ptr<Case>> real;
        for (const std::string& f : realMatrices()) {
            std::string why;
            if (auto c = realCase(f, why)) {
                registerWhole(c, 0);
                // The closures made by registerWhole hold their own shared pointers, so moving
                // this one into the list leaves them valid.
                real.push_back(std::move(c));
            } else {
                std::printf("Skipping %s: %s (run scripts/install-deps.sh --matrices <dir>)\n", f.c_str(), why.c_str());
                // Also kept as a note, so that the skipped file is named again below the final
                // tables, where the line printed here may have scrolled away.
                notes()[f] = "skipped: " + why;
            }
        }
        for (int n : {1000, 10000, 100000})
            registerSparse(makeCase("random" + std::to_string(n), randomIrreducible(n, 30, static_cast<std::uint64_t>(n))), 0);
        // The CGE cores grow dense quickly; a core of 10^5 columns is beyond
        // every code's reach in reasonable time, so the largest is ~7500.
        for (auto [r, c] : {std::pair{5, 50}, std::pair{10, 250}}) {
            Triplets core = strongCore(g.cge(r, c));
            registerSparse(makeCase("cgecore" + std::to_string(core.n), std::move(core)), 0);
        }
        // As one block (KLU without its block form) a program's matrix
        // fills in by orders of magnitude more for KLU: beyond 2 10^4 rows
        // only with --large.
        for (const auto& c : real) {
            if (large || c->t.n <= 20000) registerSparse(c, 0);
            else notes()[c->name] = "as one block only with --large (" + std::to_string(c->t.n) + " rows)";
        }
        // k is the grid side, so these are matrices of 10000, 40000 and 90000 rows.
        for (int k : {100, 200, 300}) registerSparse(makeCase("convdiff" + std::to_string(k), convectionDiffusion(k)), 0);
        for (int n : {500, 1000, 2000}) registerDense(n);
        registerBlockForm(makeCase("cge200k", g.cge(50, 1000)));
        for (auto [r, c] : {std::pair{10, 25}, std::pair{10, 100}, std::pair{10, 250}, std::pair{10, 800},
                            std::pair{40, 25}, std::pair{40, 200}}) {
            const Triplets t = g.cge(r, c);
            registerTransversal("Tcge" + std::to_string(t.n), t);
        }
    }
    // Initialize takes the library's options out of the list and must come before the run, since
    // filters and repetitions are read there. The cases are all registered by now; the reporter
    // passed in replaces the default console output.
    benchmark::Initialize(&nargs, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
