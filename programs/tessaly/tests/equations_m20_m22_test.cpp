// The submatrix routines of tessaly's equation drivers m00020 to m00022 and
// of m00023's first equations on small hand-made storage: the drivers'
// tables against the model's counts; every routine against its rows
// written out here once more from the equation (plain loops, the merges
// by cell), bit for bit and in order, on sizes that differ from set to
// set and mappings that are never the identity, with KZC off and on and
// with zeros, NaNs and empty sets; the exact cases of the divisions, the
// logarithms and the percentages; the routines that compute alike; and
// the checks that turn a mapping off its big set or a row store too
// small into an internal error.
//
// Every routine runs through the frame with its own record group on the
// statement file, ROWBF and COLBF 0, so that a nonzero's row and column
// are the routine's row and component.
#include "programs/tessaly/equations.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "linear/pqmnz.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "services/arith.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "harray/splitarrays.hpp"
#include "services/recfile.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using driver::EquationRow;
using driver::EquationRowKind;
using services::ErrMsg;

using namespace tessaly::testing::bench;

// The argument sets of the variables and equations the routines touch.
const std::map<int, std::vector<int>> kVariableSets = {
    {1, {1}},       {4, {2, 1}},    {5, {9, 1}},    {8, {2, 1}},    {10, {2, 1}},   {13, {9, 1}},
    {14, {9, 1}},   {25, {2, 1, 1}}, {30, {1}},     {38, {1}},      {56, {2, 1}},   {74, {7, 1}},
    {81, {2, 7, 1}}, {82, {2, 7, 1}}, {83, {2, 7, 1}}, {100, {2, 1}}, {101, {2, 1, 1}}, {107, {2}},
    {109, {1}},     {116, {1}},     {117, {1}},     {118, {1}},     {133, {2, 1}},  {134, {2, 1}},
    {135, {1}},     {136, {1}},     {147, {2, 1}},  {161, {2, 1}},  {172, {1}},     {178, {1}},
    {179, {1}},
};
const std::map<int, std::vector<int>> kEquationSets = {
    {101, {1}},    {102, {1}},    {104, {3, 1}}, {105, {4, 1}}, {109, {2, 1}}, {112, {2}},
    {113, {2}},    {114, {3, 1}}, {115, {4, 1}}, {119, {2, 1}}, {123, {2}},    {124, {3, 1}},
    {125, {4, 1}}, {132, {2}},    {133, {2}},    {134, {2, 1}}, {135, {1}},    {136, {1}},
    {138, {2, 1}}, {140, {1}},    {147, {1}},    {148, {1}},    {150, {1}},
};

// The drivers m00020 to m00022 and m00023's first routines, the subsets
// the routines map through.
Scope scope2022()
{
    return {.drivers = {&tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table(), &tessaly::m00023Routines()},
            .variableSets = kVariableSets,
            .equationSets = kEquationSets,
            .mapped = {1, 2, 3, 6, 9}};
}

// ---- The rows written out again -----------------------------------------------------------

// n(k), Mk(x) and the arrays at the present tables: the bench's N, M and C.
// The set-9 position of a good of set 2.
std::int32_t P9(std::int32_t j) { return M(9, M(3, j)); }

// A row's entries as the equation gives them: a term's value dropped when
// zero (unless KZC), a merged contribution added to its cell's entry; the
// collector then drops any entry still zero unless KZC.
class Rows {
public:
    explicit Rows(bool kzc) : kzc_(kzc) {}
    void row(std::int32_t r)
    {
        flush();
        row_ = r;
    }
    void put(float v, std::int64_t col)
    {
        if (!kzc_ && v == 0.0f) return;
        cur_.push_back({v, row_, col});
    }
    void merge(float v, std::int64_t col)
    {
        if (!kzc_ && v == 0.0f) return;
        for (Entry& e : cur_)
            if (e.column == col) {
                e.value = e.value + v;
                return;
            }
        cur_.push_back({v, row_, col});
    }
    Entries done()
    {
        flush();
        return all_;
    }

private:
    void flush()
    {
        for (const Entry& e : cur_)
            if (kzc_ || e.value != 0.0f) all_.push_back(e);
        cur_.clear();
    }
    bool kzc_;
    std::int32_t row_ = 0;
    Entries cur_;
    Entries all_;
};

// Loops written out: for x in 1 .. n(set).
#define FOR(x, set) for (std::int32_t x = 1; x <= N(set); ++x)

using Reference = std::function<void(Rows&)>;

// Row numbers of two-argument equations.
std::int32_t R2(std::int32_t i, std::int32_t r, int innerSet) { return i + (r - 1) * N(innerSet); }
// Columns: (a, b) over (A, B), (a, b, c) over (A, B, C).
std::int64_t K2(std::int32_t a, std::int32_t b, int setA) { return a + static_cast<std::int64_t>(b - 1) * N(setA); }
std::int64_t K3(std::int32_t a, std::int32_t b, std::int32_t c, int setA, int setB)
{
    return a + static_cast<std::int64_t>(b - 1) * N(setA) + static_cast<std::int64_t>(c - 1) * N(setA) * N(setB);
}

// The marg and nmrg export rows: (i, r) over (set 3 or 4, set 1), x = M1 or M2 of i.
template <class F>
void exportRows(Rows& o, int sub, int set, F&& f)
{
    FOR(r, 1) for (std::int32_t i = 1; i <= N(set); ++i)
    {
        o.row(R2(i, r, set));
        f(i, r, M(sub, i));
    }
}
template <class F>
void importRows(Rows& o, F&& f)
{
    FOR(r, 1) FOR(i, 2)
    {
        o.row(R2(i, r, 2));
        f(i, r);
    }
}
template <class F>
void regionRows(Rows& o, F&& f)
{
    FOR(r, 1)
    {
        o.row(r);
        f(r);
    }
}
template <class F>
void goodRows(Rows& o, F&& f)
{
    FOR(i, 2)
    {
        o.row(i);
        f(i);
    }
}

// The world use of the prices (vwldoutuse, qwldoutu): first-term array F.
void worldUse(Rows& o, bool domestic, int f)
{
    goodRows(o, [&](std::int32_t i) {
        const auto col = [&](std::int32_t x, std::int32_t s) { return domestic ? K2(P9(x), s, 9) : K2(x, s, 2); };
        FOR(r, 1) o.put(C(f, i, r), col(i, r));
        FOR(s, 1) FOR(k, 2)
        {
            float t = -(C(34, i, s) * C(34, k, s));
            const float q = C(35, s) == 0.0f ? 1.0f : t / C(35, s);
            o.merge(domestic ? q * (1.0f - C(63, k, s)) : q * C(63, k, s), col(k, s));
        }
    });
}
// The sector rows: r over set 1, j over set 7, a = VFA(M6(i), j, r).
void sectors(Rows& o, const std::function<void(std::int32_t, std::int32_t, std::int32_t, float)>& f)
{
    goodRows(o, [&](std::int32_t i) { FOR(r, 1) FOR(j, 7) f(i, j, r, C(30, M(6, i), j, r)); });
}

std::map<int, Reference> references()
{
    std::map<int, Reference> m;
    // pgdp_r
    m[791] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) {
            FOR(j, 2) o.put(C(341, j, r), K2(P9(j), r, 9));
            FOR(j, 3) o.merge(-C(29, j, r), K2(P9(M(1, j)), r, 9));
            FOR(j, 1) FOR(k, 2) o.merge(C(26, k, j, r) * C(96, k, j, r), K2(P9(k), j, 9));
        });
    };
    m[792] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { FOR(k, 2) o.put(-(C(34, k, r) * C(63, k, r)), K2(k, r, 2)); }); };
    m[795] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) {
            FOR(k, 1) FOR(l, 2) o.put(-(C(26, l, k, r) * C(96, l, k, r)), K2(l, k, 2));
            FOR(l, 2) o.merge(C(340, l, r), K2(l, r, 2));
        });
    };
    m[796] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) {
            FOR(k, 1) FOR(l, 2) o.put(-(C(26, l, k, r) * C(96, l, k, r)), K3(l, k, r, 2, 1));
            FOR(k, 1) FOR(l, 2) o.merge(C(27, l, r, k), K3(l, r, k, 2, 1));
        });
    };
    m[797] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { FOR(k, 3) o.put(C(383, k, r), M(1, k)); }); };
    // qgdp_r
    m[803] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) { FOR(j, 2) o.put((1.0f - C(63, j, r)) * C(176, j, r), K2(P9(j), r, 9)); });
    };
    m[804] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { FOR(k, 2) o.put(C(176, k, r) * C(63, k, r), K2(k, r, 2)); }); };
    m[805] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) {
            FOR(j, 1) FOR(k, 2) o.put(-C(27, k, r, j), K3(k, r, j, 2, 1));
            FOR(j, 1) FOR(k, 2) o.merge(C(26, k, j, r), K3(k, j, r, 2, 1));
        });
    };
    // The export twins: marg over set 3 through M1, nmrg over set 4 through M2.
    struct Twin {
        int sub;
        int set;
        int pm, qxs, tx, txs, flow;   // submatrix numbers, 0 for none
        int pmArray, txArray;
    };
    const Twin twins[] = {
        {1, 3, 813, 814, 816, 817, 818, 342, 343}, {2, 4, 819, 820, 821, 822, 823, 344, 345},
        {1, 3, 865, 0, 866, 867, 868, 342, 343},   {2, 4, 869, 0, 870, 871, 872, 344, 345},
        {1, 3, 0, 900, 0, 0, 902, 0, 0},           {2, 4, 0, 903, 0, 0, 904, 0, 0},
    };
    for (const Twin& t : twins) {
        if (t.pm)
            m[t.pm] = [t](Rows& o) {
                exportRows(o, t.sub, t.set, [&](std::int32_t i, std::int32_t r, std::int32_t x) {
                    o.put(C(t.pmArray, i, r), K2(M(9, M(3, x)), r, 9));
                });
            };
        if (t.qxs)
            m[t.qxs] = [t](Rows& o) {
                exportRows(o, t.sub, t.set, [&](std::int32_t, std::int32_t r, std::int32_t x) {
                    FOR(k, 1) o.put(-C(27, x, r, k), K3(x, r, k, 2, 1));
                });
            };
        if (t.tx)
            m[t.tx] = [t](Rows& o) {
                exportRows(o, t.sub, t.set, [&](std::int32_t i, std::int32_t r, std::int32_t x) { o.put(C(t.txArray, i, r), K2(x, r, 2)); });
            };
        if (t.txs)
            m[t.txs] = [t](Rows& o) {
                exportRows(o, t.sub, t.set, [&](std::int32_t, std::int32_t r, std::int32_t x) {
                    FOR(k, 1) o.put(C(27, x, r, k), K3(x, r, k, 2, 1));
                });
            };
        m[t.flow] = [t](Rows& o) {
            exportRows(o, t.sub, t.set, [&](std::int32_t, std::int32_t r, std::int32_t x) { o.put(C(125, x, r), K2(x, r, 2)); });
        };
    }
    // vregim_is and pregim_is
    for (int base : {830, 879}) {
        const int pm = base, tx = base == 830 ? 832 : 880, txs = tx + 1, atm = txs + 1, ats = base == 830 ? 836 : 884;
        m[pm] = [](Rows& o) {
            importRows(o, [&](std::int32_t i, std::int32_t r) { FOR(k, 1) o.put(-(C(26, i, k, r) * C(96, i, k, r)), K2(P9(i), k, 9)); });
        };
        m[tx] = [](Rows& o) {
            importRows(o, [&](std::int32_t i, std::int32_t r) { FOR(k, 1) o.put(C(26, i, k, r) * C(96, i, k, r), K2(i, k, 2)); });
        };
        m[txs] = [](Rows& o) {
            importRows(o, [&](std::int32_t i, std::int32_t r) { FOR(k, 1) o.put(C(26, i, k, r) * C(96, i, k, r), K3(i, k, r, 2, 1)); });
        };
        m[atm] = [](Rows& o) { importRows(o, [&](std::int32_t i, std::int32_t r) { FOR(k, 3) o.put(C(388, k, i, r), M(1, k)); }); };
        m[ats] = [](Rows& o) { importRows(o, [&](std::int32_t i, std::int32_t r) { FOR(s, 1) o.put(C(26, i, s, r) * C(360, i, s, r), s); }); };
    }
    // vwldout, qwldout, pwlduse's pm
    m[844] = m[917] = [](Rows& o) { goodRows(o, [&](std::int32_t i) { FOR(r, 1) o.put(-C(136, i, r), K2(P9(i), r, 9)); }); };
    m[894] = [](Rows& o) { goodRows(o, [&](std::int32_t i) { FOR(r, 1) o.put(C(227, i, r), K2(P9(i), r, 9)); }); };
    // vwldoutuse and qwldoutu
    m[847] = [](Rows& o) { worldUse(o, true, 225); };
    m[848] = [](Rows& o) { worldUse(o, false, 226); };
    m[919] = [](Rows& o) { worldUse(o, true, 229); };
    m[920] = [](Rows& o) { worldUse(o, false, 230); };
    m[849] = m[921] = [](Rows& o) {
        sectors(o, [&](std::int32_t, std::int32_t j, std::int32_t r, float a) { o.put(-(a * C(71, j)), K2(M(9, j), r, 9)); });
    };
    m[850] = m[922] = [](Rows& o) { sectors(o, [&](std::int32_t, std::int32_t j, std::int32_t r, float a) { o.put(-a, K2(M(9, j), r, 9)); }); };
    m[851] = m[923] = [](Rows& o) {
        goodRows(o, [&](std::int32_t i) { FOR(r, 1) o.put(((C(68, i, r) - 1.0f) * C(36, i, r)) - C(34, i, r), r); });
    };
    m[853] = m[925] = [](Rows& o) { goodRows(o, [&](std::int32_t i) { FOR(r, 1) o.put(-(C(36, i, r) * C(68, i, r)), r); }); };
    m[854] = [](Rows& o) {
        goodRows(o, [&](std::int32_t i) {
            FOR(r, 1) o.put(-C(36, i, r), K2(i, r, 2));
            FOR(r, 1) FOR(k, 2) o.merge(-(C(36, i, r) * C(69, i, k, r)), K2(k, r, 2));
        });
    };
    m[926] = [](Rows& o) {
        goodRows(o, [&](std::int32_t i) { FOR(r, 1) FOR(k, 2) o.put(-(C(36, i, r) * C(69, i, k, r)), K2(k, r, 2)); });
    };
    m[857] = m[929] = [](Rows& o) {
        sectors(o, [&](std::int32_t, std::int32_t j, std::int32_t r, float a) { o.put(-((C(71, j) - 1.0f) * a), K2(j, r, 7)); });
    };
    m[861] = m[933] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) { o.put(-((C(71, j) - 1.0f) * a), K3(i, j, r, 2, 7)); });
    };
    m[862] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) {
            o.put(((a * C(71, j)) - a) * (1.0f - C(72, i, j, r)), K3(i, j, r, 2, 7));
        });
    };
    m[863] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) {
            o.put(((a * C(71, j)) - a) * C(72, i, j, r), K3(i, j, r, 2, 7));
        });
    };
    m[934] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) {
            o.put((a * C(71, j)) * (1.0f - C(72, i, j, r)), K3(i, j, r, 2, 7));
        });
    };
    m[935] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) { o.put((a * C(71, j)) * C(72, i, j, r), K3(i, j, r, 2, 7)); });
    };
    m[897] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) { o.put(-((1.0f - C(72, i, j, r)) * a), K3(i, j, r, 2, 7)); });
    };
    m[898] = [](Rows& o) {
        sectors(o, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) { o.put(-(a * C(72, i, j, r)), K3(i, j, r, 2, 7)); });
    };
    // tradebal_i, tradebalance
    m[937] = [](Rows& o) { importRows(o, [&](std::int32_t p, std::int32_t r) { o.put(-(C(125, p, r) / 100.0f), K2(p, r, 2)); }); };
    m[938] = [](Rows& o) { importRows(o, [&](std::int32_t p, std::int32_t r) { o.put(C(127, p, r) / 100.0f, K2(p, r, 2)); }); };
    m[940] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(-(C(126, r) / 100.0f), r); }); };
    m[941] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(C(128, r) / 100.0f, r); }); };
    // dtbalratio .. evreg
    m[945] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(C(38, r) * 100.0f, r); }); };
    m[949] = [](Rows& o) { importRows(o, [&](std::int32_t p, std::int32_t r) { o.put(C(147, p, r) - 1.0f, r); }); };
    m[956] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) {
            float d = 0.0f;
            FOR(p, 2) d = d - C(149, p, r);
            o.put(-d, r);
        });
    };
    m[980] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(C(156, r) == 0.0f ? 1.0f : 1.0f / C(156, r), r); }); };
    m[986] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(C(156, r) == 0.0f ? 1.0f : -1.0f / C(156, r), r); }); };
    const std::pair<int, std::pair<int, int>> logs[] = {{981, {108, 141}}, {982, {109, 142}}, {983, {110, 143}}};
    for (const auto& [subm, ml] : logs) {
        const auto [mu, la] = ml;
        m[subm] = [mu, la](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(-(std::log(C(la, r)) * C(mu, r)), r); }); };
    }
    m[987] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put(-(C(140, r) / 100.0f), r); }); };
    // ev_decomposition
    m[991] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { o.put((C(157, r) * 0.01f) * C(8, r), r); }); };
    m[992] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { FOR(p, 2) o.put(-((C(157, r) * 0.01f) * C(39, p, r)), K2(p, r, 2)); }); };
    m[995] = [](Rows& o) { regionRows(o, [&](std::int32_t r) { FOR(p, 2) o.put(-((C(157, r) * 0.01f) * C(42, p, r)), K2(p, r, 2)); }); };
    m[993] = [](Rows& o) {
        regionRows(o, [&](std::int32_t r) {
            const float a = C(157, r) * 0.01f;
            FOR(p, 2) o.put(C(346, p, r), K2(P9(p), r, 9));
            FOR(k, 3) o.merge(-(a * C(29, k, r)), K2(P9(M(1, k)), r, 9));
            FOR(mm, 1) FOR(p, 2) o.merge(a * C(27, p, mm, r), K2(P9(p), mm, 9));
        });
    };
    return m;
}

// ---- The bench --------------------------------------------------------------------------------

// Sets 1, 2, 3, 4, 7, 8 and 9 of pairwise different sizes (3, 5, 2, 4, 7,
// 11, 13), the subsets mapping onto scattered positions of their big
// sets, never the identity.
class TessalyEquations2022 : public RoutineBench<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        install(scope2022());
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& len, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        // The report's values of the coefficients named in the expression.
        statements::statementServices().pqwcvv = [this](std::string_view kind, std::int32_t number, int,
                                                         std::string_view, std::string_view, ErrMsg&) {
            reported_.push_back(std::string(kind) + std::to_string(number));
        };
        standardSizes();
    }

    void standardSizes()
    {
        const std::pair<int, int> given[] = {{1, 3}, {2, 5}, {3, 2}, {4, 4}, {7, 7}, {8, 11}, {9, 13}};
        for (const auto& [set, n] : given) size(set, n);
        map(1, 3, 2, {4, 2});
        map(2, 4, 2, {5, 1, 3, 2});
        map(3, 2, 7, {6, 1, 7, 3, 4});
        map(6, 2, 8, {9, 2, 11, 5, 7});
        map(9, 7, 9, {12, 3, 1, 8, 13, 5, 10});
        reset();
        auto& h1 = tables::hsinc1();
        h1.zdzval = 0.0f;
        h1.ndzval = 0.0f;
    }

    std::vector<std::string> reported_;   // coefficients whose values an error report wrote
};

// ---- The tables --------------------------------------------------------------------------------

TEST_F(TessalyEquations2022, TheTablesHoldTheModelsSubmatricesInOrder)
{
    const TableShape shapes[] = {
        {&tessaly::m00020Table(), 791, 841, 9, 23, 28, 0, 4},
        {&tessaly::m00021Table(), 842, 891, 11, 25, 25, 0, 3},
        {&tessaly::m00022Table(), 892, 942, 14, 23, 28, 2, 2},
    };
    for (const TableShape& s : shapes)
        expectTableShape(s, [](const EquationRow& r) { EXPECT_GE(r.arrays.count, 1); });
    std::vector<int> numbers;
    for (const EquationRow& r : tessaly::m00023Routines().rows)
        if (r.kind == EquationRowKind::routine) numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{945, 949, 956, 980, 981, 982, 983, 986, 987, 991, 992, 993, 995}));
}

// The three tables equal the manifest's submatrix table (beqs.tsv, a
// separate transcription of the drivers): number, equation, variable,
// routine or simple, tag and arrays, in order.
TEST_F(TessalyEquations2022, TheTablesEqualTheManifestsSubmatrixTable)
{
    auto manifest = manifestSubmatrices(ZV_TESSALY_MANIFEST, [](const std::string& driver, int) {
        return driver == "M00020" || driver == "M00021" || driver == "M00022";
    });
    for (const driver::EquationDriver* d : {&tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table()})
        expectTableAsManifest(*d, kBefore, manifest);
    // Each equation's name and, where a routine states it, its statement
    // number, as equations.tsv gives them.
    const auto equations = expectEquationsAsManifest(scope_.drivers, ZV_TESSALY_MANIFEST).size();
    EXPECT_EQ(equations, 9u + 11 + 14 + 6);
}

// ---- Every routine against its rows -----------------------------------------------------------

TEST_F(TessalyEquations2022, EveryRoutineGivesTheEquationsRowsBitForBit)
{
    const auto refs = references();
    std::vector<int> all;
    for (const driver::EquationDriver* d : scope_.drivers)
        for (const EquationRow& r : d->rows)
            if (r.kind == EquationRowKind::routine) all.push_back(r.number);
    ASSERT_EQ(all.size(), 84u);
    struct Case {
        const char* what;
        std::uint32_t seed;
        int kzc;
        bool special;
    };
    const Case cases[] = {
        {"seed 1", 1, 0, false},
        {"seed 2, KZC", 2, 1, false},
        {"zeros, -0, NaNs and ones", 3, 0, true},
        {"zeros, -0, NaNs and ones, KZC", 4, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        standardSizes();
        tables::hsinc1().kzc = k.kzc;
        prepare();
        fillDistinct(k.seed);
        if (k.special) {
            // Every seventh element +0, -0, NaN or exactly 1 (a difference
            // from 1 that vanishes); no divisor or logarithm argument zero
            // (their own cases below), the logarithms' arguments positive.
            int at = 0;
            for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) {
                if (csno == 35 || csno == 156 || (csno >= 141 && csno <= 143)) continue;
                auto& a = tessaly::storage().real(csno);
                for (std::int64_t e = 0; e < a.size(); ++e, ++at) {
                    if (at % 7 != 0) continue;
                    const float pick[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
                    a.data()[e] = pick[(at / 7) % 4];
                }
            }
            // The problems these values raise are warnings here.
            services::zvbas1().arithmeticproblemfatal = false;
            services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
        }
        for (int subm : all) {
            SCOPED_TRACE(subm);
            ASSERT_TRUE(refs.count(subm)) << "no rows written for " << subm;
            const Entries got = run(subm);
            Rows want(k.kzc != 0);
            refs.at(subm)(want);
            const Entries expected = want.done();
            EXPECT_EQ(got, expected);
            if (!k.special && k.kzc == 0) {
                EXPECT_FALSE(got.empty());
            }
        }
    }
}

// Every routine against the independent evaluation of its equation's
// rows (the manifest's "entries", a transcription of its own): bit for bit,
// in order, with KZC off and on, on two seeds and on data with zeros, -0,
// NaNs and ones.
TEST_F(TessalyEquations2022, EveryRoutineEqualsTheEvaluatorsRows)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    std::vector<int> all;
    for (const driver::EquationDriver* d : scope_.drivers)
        for (const EquationRow& r : d->rows)
            if (r.kind == EquationRowKind::routine) all.push_back(r.number);
    const std::pair<std::uint32_t, int> cases[] = {{21, 0}, {22, 1}, {23, 0}, {24, 1}};
    for (const auto& [seed, kzc] : cases) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (kzc ? ", KZC" : ""));
        standardSizes();
        tables::hsinc1().kzc = kzc;
        prepare();
        fillDistinct(seed);
        if (seed >= 23) {
            int at = 0;
            for (int csno = 1; csno <= tessaly::kNumCoefficients; ++csno) {
                if (csno == 35 || csno == 156 || (csno >= 141 && csno <= 143)) continue;
                auto& a = tessaly::storage().real(csno);
                for (std::int64_t e = 0; e < a.size(); ++e, ++at) {
                    if (at % 5 != 0) continue;
                    const float pick[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
                    a.data()[e] = pick[(at / 5) % 4];
                }
            }
            services::zvbas1().arithmeticproblemfatal = false;
            services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
        }
        const standin::testing::RefModel m = refModel();
        standin::testing::RefRowSwitches sw;
        sw.kzc = kzc != 0;
        for (int subm : all) {
            SCOPED_TRACE(subm);
            ASSERT_TRUE(ev.stated(subm - kBefore));
            const Entries got = run(subm);
            const standin::testing::RefRowsOutcome ref = ev.submatrix(subm - kBefore, m, sw);
            ASSERT_EQ(ref.fault, "");
            Entries expected;
            for (const standin::testing::RefRowEntry& e : ref.entries)
                if (sw.kzc || e.value != 0.0f) expected.push_back({e.value, e.row, e.component});
            EXPECT_EQ(got, expected);
        }
    }
}

// Sizes that give empty loops: a row handed over with nothing, or no row.
TEST_F(TessalyEquations2022, EmptySetsGiveEmptyRowsOrNone)
{
    // set 7 empty: the sector routines' rows are handed over with nothing
    // (n(2) of them); set 2 empty: the goods' equations have no row.
    for (const auto& [set, subm] : {std::pair{7, 857}, {7, 933}, {7, 897}, {3, 797}, {3, 993}, {2, 956}, {2, 844}}) {
        SCOPED_TRACE(subm);
        standardSizes();
        size(set, 0);
        prepare();
        fillDistinct(5);
        ErrMsg err;
        const Entries got = run(subm, err);
        EXPECT_OK(err);
        Rows want(false);
        references().at(subm)(want);
        EXPECT_EQ(got, want.done());
        if (subm != 993 && subm != 956) {
            EXPECT_TRUE(got.empty());
        }
    }
}

// ---- Exact cases -----------------------------------------------------------------------------

TEST_F(TessalyEquations2022, AZeroDivisorGivesOneAndTheFirstIsReportedAfterAllRows)
{
    struct Case {
        int subm;
        int divNo;
        std::vector<std::string> names;
        std::vector<int> sets;
    };
    const Case cases[] = {
        {847, 1, {"i", "XX01", "s"}, {2, 2, 1}},
        {848, 2, {"i", "XX01", "s"}, {2, 2, 1}},
        {919, 1, {"i", "XX01", "s"}, {2, 2, 1}},
        {920, 2, {"i", "XX01", "s"}, {2, 2, 1}},
        {980, 1, {"r"}, {1}},
        {986, 2, {"r"}, {1}},
    };
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subm);
        standardSizes();
        prepare();
        fillDistinct(6);
        const int divisor = k.subm >= 980 ? 156 : 35;
        // Elements 2 and 3 zero: -0.0 first, so that a negative zero is refused too.
        C(divisor, 2) = -0.0f;
        C(divisor, 3) = 0.0f;
        using statements::testing::I;
        statements::testing::TokenListBuilder tokens;
        tokens.op("-").cs(34, {I(1), I(3)}).op("/").cs(divisor, {I(3)});
        openStatementsWith(tokens);
        auto& a = statements::aritherror();
        a = {};
        ErrMsg err;
        const Entries got = run(k.subm, err);
        ASSERT_TRUE(err.isError());
        EXPECT_TRUE(terminalText().find("Division by zero when this is not allowed.") != std::string::npos);
        EXPECT_EQ(reported_, (std::vector<std::string>{"cs34", "cs" + std::to_string(divisor)}));
        reported_.clear();
        EXPECT_NE(err.text().find("E-Division by zero"), std::string::npos) << err.text();
        EXPECT_EQ(a.errorDivNo, k.divNo);
        ASSERT_EQ(a.numActiveInd, static_cast<int>(k.names.size()));
        for (std::size_t j = 0; j < k.names.size(); ++j) {
            EXPECT_EQ(services::trimmed(a.errorIndName[j]), k.names[j]);
            EXPECT_EQ(a.errorIndSetNo[j], k.sets[j]);
        }
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal2), std::bit_cast<std::uint32_t>(-0.0f));
        // The evaluator records the same division, dividend and divisor.
        const standin::testing::RefRowsOutcome ref = ev.submatrix(k.subm - kBefore, refModel(), {});
        EXPECT_EQ(ref.division.errorCode, 2);
        EXPECT_EQ(ref.division.division, k.divNo);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ref.division.numerator), std::bit_cast<std::uint32_t>(a.errorRVal1));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ref.division.divisor), std::bit_cast<std::uint32_t>(a.errorRVal2));
        if (k.subm >= 980) {
            EXPECT_EQ(a.errorIndVal[0], 2);
            EXPECT_EQ(a.errorRVal1, k.subm == 980 ? 1.0f : -1.0f);
        } else {
            // Row 1, the first zero s = 2, k = 1; the dividend the negated product.
            EXPECT_EQ(a.errorIndVal[0], 1);
            EXPECT_EQ(a.errorIndVal[1], 1);
            EXPECT_EQ(a.errorIndVal[2], 2);
            EXPECT_EQ(a.errorRVal1, -(C(34, 1, 2) * C(34, 1, 2)));
        }
        // Every row handed over first, the zero divisors' quotients 1.
        Rows want(false);
        references().at(k.subm)(want);
        EXPECT_EQ(got, want.done());
        EXPECT_TRUE(terminalText().find("S" + std::to_string(100000 + k.subm).substr(1)) != std::string::npos);
    }
}

TEST_F(TessalyEquations2022, ANaNDivisorDivides)
{
    prepare();
    fillDistinct(7);
    C(35, 2) = std::numeric_limits<float>::quiet_NaN();
    C(156, 1) = std::numeric_limits<float>::quiet_NaN();
    services::zvbas1().arithmeticproblemfatal = false;
    services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
    for (int subm : {847, 920, 980, 986}) {
        SCOPED_TRACE(subm);
        ErrMsg err;
        const Entries got = run(subm, err);
        EXPECT_FALSE(err.isError()) << err.text();
        Rows want(false);
        references().at(subm)(want);
        EXPECT_EQ(got, want.done());
    }
}

TEST_F(TessalyEquations2022, ALogarithmOfANonpositiveArgumentStopsAtItsRow)
{
    const std::pair<int, int> cases[] = {{981, 141}, {982, 142}, {983, 143}};
    int logNo = 0;
    for (const auto& [subm, arg] : cases) {
        SCOPED_TRACE(subm);
        ++logNo;
        for (float bad : {0.0f, -0.0f, -2.0f}) {
            standardSizes();
            prepare();
            fillDistinct(8);
            C(arg, 3) = bad;
            using statements::testing::I;
            statements::testing::TokenListBuilder tokens;
            tokens.op("-").fn("LOGE").cs(arg, {I(1)}).op(")");
            openStatementsWith(tokens);
            auto& a = statements::aritherror();
            a = {};
            ErrMsg err;
            const Entries got = run(subm, err);
            ASSERT_TRUE(err.isError());
            EXPECT_NE(err.text().find("E-loge of zero or of a negative number"), std::string::npos) << err.text();
            EXPECT_EQ(a.errorLogeNo, logNo);
            EXPECT_EQ(a.numActiveInd, 1);
            EXPECT_EQ(services::trimmed(a.errorIndName[0]), "r");
            EXPECT_EQ(a.errorIndVal[0], 3);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a.errorRVal1), std::bit_cast<std::uint32_t>(bad));
            // Rows 1 and 2 handed over, row 3 not.
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[1].row, 2);
        }
    }
    // ln 1 = 0: dropped unless KZC.
    standardSizes();
    prepare();
    fillDistinct(8);
    for (int r = 1; r <= 3; ++r) C(141, r) = 1.0f;
    EXPECT_TRUE(run(981).empty());
}

// /100.0f, not x 0.01f; x 100; x 0.01f where the formula multiplies by it
// (EVSCALFACT); the running difference; each on an input where the other
// form rounds differently.
TEST_F(TessalyEquations2022, PercentagesAreTheOperationsWritten)
{
    prepare();
    // 5 / 100 and 5 x 0.01f differ in the last bit.
    const float x = 5.0f;
    ASSERT_NE(x / 100.0f, x * 0.01f);
    C(125, 1, 1) = x;
    C(126, 1) = x;
    C(127, 1, 1) = x;
    C(128, 1) = x;
    C(140, 1) = x;
    EXPECT_EQ(run(937).front(), (Entry{-(x / 100.0f), 1, 1}));
    EXPECT_EQ(run(938).front(), (Entry{x / 100.0f, 1, 1}));
    EXPECT_EQ(run(940).front(), (Entry{-(x / 100.0f), 1, 1}));
    EXPECT_EQ(run(941).front(), (Entry{x / 100.0f, 1, 1}));
    EXPECT_EQ(run(987).front(), (Entry{-(x / 100.0f), 1, 1}));
    C(125, 1, 1) = 250.0f;
    EXPECT_EQ(run(937).front(), (Entry{-2.5f, 1, 1}));
    // x 100 in s00945.
    // x 100 in s00945: 0.09 x 100 is 9, 0.09 / 0.01f is not.
    C(38, 1) = 9.0f / 100.0f;
    ASSERT_NE(C(38, 1) / 0.01f, 9.0f);
    EXPECT_EQ(run(945).front(), (Entry{9.0f, 1, 1}));
    // A(r) = EVSCALFACT x 0.01f, not / 100: 50 x 0.01f x 2 = 1.
    C(157, 1) = 50.0f;
    C(8, 1) = 2.0f;
    EXPECT_EQ(run(991).front(), (Entry{(50.0f * 0.01f) * 2.0f, 1, 1}));
    C(157, 2) = x;
    C(8, 2) = 1.0f;
    ASSERT_NE(x * 0.01f, x / 100.0f);
    EXPECT_EQ(run(991)[1], (Entry{x * 0.01f, 2, 2}));
    // The running difference: 0 - 1 - 2 - 3 - 4 - 5 negated.
    for (int p = 1; p <= 5; ++p) C(149, p, 1) = static_cast<float>(p);
    EXPECT_EQ(run(956).front(), (Entry{15.0f, 1, 1}));
    // c00147 = 1: no entry in s00949.
    for (int r = 1; r <= 3; ++r)
        for (int p = 1; p <= 5; ++p) C(147, p, r) = 1.0f;
    EXPECT_TRUE(run(949).empty());
    // s00986 with c00156 = 4: -0.25.
    C(156, 1) = 4.0f;
    C(156, 2) = 1.0f;
    C(156, 3) = 1.0f;
    EXPECT_EQ(run(986).front(), (Entry{-0.25f, 1, 1}));
}

// The three terms of ev_decomposition's pm on one cell, added in term
// order; a first term dropped lets the second make the entry; a sum that
// cancels stays in the row (and the collector then drops it).
TEST_F(TessalyEquations2022, EvDecompositionsPriceMergesItsThreeTerms)
{
    prepare();
    // Row 1; cell pm(P9(M1(1)), 1) = pm(P9(4), 1): term 1 at p = 4, term 2 at
    // k = 1, term 3 at m = 1, p = 4.
    C(157, 1) = 100.0f;   // A(1) = 100 x 0.01f
    const float a = 100.0f * 0.01f;
    C(346, 4, 1) = 0.3f;
    C(29, 1, 1) = 0.7f;
    C(27, 4, 1, 1) = 0.11f;
    const std::int64_t cell = K2(P9(M(1, 1)), 1, 9);
    Entries got = run(993);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Entry{(0.3f + -(a * 0.7f)) + a * 0.11f, 1, cell}));
    C(346, 4, 1) = 0.0f;
    got = run(993);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Entry{-(a * 0.7f) + a * 0.11f, 1, cell}));
    C(346, 4, 1) = 0.5f;
    C(29, 1, 1) = 0.75f;
    C(27, 4, 1, 1) = 0.25f;
    EXPECT_TRUE(run(993).empty());
    tables::hsinc1().kzc = 1;
    got = run(993);
    // Everything else is zero and kept: the cell's sum among them, zero.
    bool found = false;
    for (const Entry& e : got)
        if (e.row == 1 && e.column == cell) {
            found = true;
            EXPECT_EQ(e.value, 0.0f);
        }
    EXPECT_TRUE(found);
}

// ---- Routines that compute alike ----------------------------------------------------------------

TEST_F(TessalyEquations2022, RoutinesOfOneFormGiveTheSameEntries)
{
    prepare();
    fillDistinct(9);
    const std::pair<int, int> same[] = {
        {844, 917}, {849, 921}, {850, 922}, {851, 923}, {853, 925}, {857, 929}, {861, 933},
        {813, 865}, {816, 866}, {817, 867}, {818, 868}, {818, 902}, {823, 904}, {814, 900},
        {820, 903}, {830, 879}, {832, 880}, {833, 881}, {834, 882}, {836, 884},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        const Entries x = run(a);
        EXPECT_FALSE(x.empty());
        EXPECT_EQ(x, run(b));
    }
}

// ---- The unsafe forms end in internal errors ------------------------------------------------------

TEST_F(TessalyEquations2022, AMappingOffItsBigSetIsAnInternalError)
{
    struct Case {
        int subm;
        int subset;
        int slot;
        std::int32_t value;
    };
    // One past the big set, and 0.
    const Case cases[] = {{844, 3, 5, 8}, {844, 9, 1, 14}, {993, 1, 2, 6}, {849, 6, 1, 12},
                          {813, 1, 1, 0}, {869, 2, 3, 6}, {797, 1, 2, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subm);
        standardSizes();
        prepare();
        fillDistinct(10);
        tables::hsinc6().ssmp(tables::hsinc5().ssmpst(k.subset) + k.slot - 1) = k.value;
        ErrMsg err;
        const Entries got = run(k.subm, err);
        ASSERT_TRUE(err.isError());
        EXPECT_NE(err.text().find("subset " + std::to_string(k.subset)), std::string::npos) << err.text();
        EXPECT_TRUE(got.empty());
    }
}

TEST_F(TessalyEquations2022, ARowStoreOneShortIsAnInternalError)
{
    // afall's 105 components are the largest; a merging routine checks its
    // markers against NCP, every routine its batch against MCO.
    short_ = 1;
    standardSizes();
    prepare();
    fillDistinct(11);
    ErrMsg err;
    (void)run(933, err);   // a row of afall holds n(1) x n(7) = 21 entries: fits
    EXPECT_OK(err);
    // pm merging routines with NCP 39: fit.  A store one short of qxs'
    // 45 in a merging routine:
    short_ = 105 - 44;
    standardSizes();
    prepare();
    fillDistinct(11);
    ErrMsg err2;
    (void)run(805, err2);
    ASSERT_TRUE(err2.isError());
    EXPECT_NE(err2.text().find("MCO 44 below NCP 45"), std::string::npos) << err2.text();
    // A row longer than the store: s00849 holds n(7) x n(1) = 21 entries a row.
    short_ = 105 - 20;
    standardSizes();
    prepare();
    fillDistinct(11);
    ErrMsg err3;
    (void)run(849, err3);
    ASSERT_TRUE(err3.isError());
    EXPECT_NE(err3.text().find("past MCO 20"), std::string::npos) << err3.text();
}

// SMND "n" skips the routine, which still reads its group.
TEST_F(TessalyEquations2022, ActionNSkipsTheRoutine)
{
    prepare();
    fillDistinct(12);
    tables::hsinc1().smnd(5) = 'n';
    EXPECT_TRUE(run(993).empty());
    EXPECT_TRUE(run(847).empty());
    tables::hsinc1().smnd(5) = 'y';
    EXPECT_FALSE(run(993).empty());
}

}  // namespace
