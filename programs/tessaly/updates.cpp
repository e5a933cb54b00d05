// tessaly's updates (m00033, m00034): each statement turns the step's
// solution into the change of one coefficient, which the method's rule
// turns into its new value:
//   product, two variables  U = (A/100 + B/100) * C, each value divided
//                           on its own, the quotients added, the sum times C;
//   product, one variable   U = C * A / 100 (the product first);
//   change                  U = (A - B) / 100 * C (UTILSAVE, UTILSAVEEV);
//   zero                    U = 0.0 * C (VERNUM).
// A variable is read at the coefficient's element, or at its leading
// indices when it has fewer; the reads that map the first index through
// subsets name the chain and the coefficient index that gives the region
// (pm(M9(M3(i)), r)).  VFM's routine carries two statements: its update
// array is cleared first, then each statement writes the rows of its own
// subset, the second overwriting the first where they meet.
#include "programs/tessaly/updates.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "driver/genarith.hpp"
#include "driver/genupdate.hpp"
#include "programs/tessaly/storage.hpp"
#include "services/errors.hpp"

namespace tessaly {

void zvcvar(const std::array<std::int32_t, 7>& extents, std::span<float> array, float value,
            const std::array<std::int32_t, 7>& first, const std::array<std::int32_t, 7>& count, services::ErrMsg& err)
{
    const services::RoutineTrace kTrace{"ZVCVAR"};
    const auto code = [](int group, int dim) { return "E 1 " + std::to_string(group * 100 + (dim + 1) * 10); };
    for (int k = 0; k < 7; ++k) {
        services::tstlei(1, first[static_cast<std::size_t>(k)], code(1, k), err);
        if (kTrace.checkFailed(err)) return;
    }
    for (int k = 0; k < 7; ++k) {
        services::tstlei(1, count[static_cast<std::size_t>(k)], code(2, k), err);
        if (kTrace.checkFailed(err)) return;
    }
    std::array<std::int64_t, 7> last{};
    for (int k = 0; k < 7; ++k) {
        const auto d = static_cast<std::size_t>(k);
        last[d] = static_cast<std::int64_t>(first[d]) + count[d] - 1;
        services::tstlei(last[d], extents[d], code(3, k), err);
        if (kTrace.checkFailed(err)) return;
    }
    // Strides from the extents (a negative one counted as 0); the last
    // element of the section must lie inside the array.
    std::array<std::int64_t, 7> stride{};
    std::int64_t s = 1;
    std::int64_t end = 0;
    for (std::size_t d = 0; d < 7; ++d) {
        stride[d] = s;
        end += (last[d] - 1) * s;
        s *= extents[d] < 0 ? 0 : extents[d];
    }
    if (end >= static_cast<std::int64_t>(array.size()))
        return kTrace.internal("E-Array smaller than its extents", err);
    std::array<std::int64_t, 7> ix{};
    for (std::size_t d = 0; d < 7; ++d) ix[d] = first[d];
    for (;;) {
        std::int64_t off = 0;
        for (std::size_t d = 0; d < 7; ++d) off += (ix[d] - 1) * stride[d];
        array[static_cast<std::size_t>(off)] = value;
        std::size_t d = 0;
        for (; d < 7; ++d) {
            if (++ix[d] <= last[d]) break;
            ix[d] = first[d];
        }
        if (d == 7) return;
    }
}

namespace {

using driver::Divisions;
using driver::UpdateStatement;
using services::ErrMsg;
using services::RoutineTrace;

inline std::int64_t n(std::int32_t set) { return driver::setExtent(set); }

enum class Change : char { sum, product, difference, zero };

using Read = driver::VariableRead;

struct UpdateSpec {
    UpdateStatement statement;
    Change change = Change::sum;
    Read a, b;
};

constexpr UpdateSpec bySum(UpdateStatement s, Read a, Read b) { return {s, Change::sum, a, b}; }
constexpr UpdateSpec byProduct(UpdateStatement s, std::int32_t v) { return {s, Change::product, {v}, {}}; }
// pm at the sector of the commodity that is the first index, in the
// region that is index `second`: pm(M9(M3(i)), r).
constexpr Read pmAt(int second) { return {5, {3, 9, 0}, second}; }

const driver::CoefficientShape& variableShape(std::int32_t vcno)
{
    return variables().rows()[static_cast<std::size_t>(variables().find(vcno))];
}

const float* variableValues(std::int32_t vcno, const RoutineTrace& trace, ErrMsg& err)
{
    return driver::variableValues(variables(), vcno, trace, err);
}

// The change of one statement into U, over the coefficient's elements in
// storage order (first index fastest).
void change(const UpdateSpec& u, const driver::CoefficientShape& shape, const float* c, float* out,
            const RoutineTrace& trace, ErrMsg& err)
{
    const std::int64_t count = driver::presentElements(shape);
    if (u.change == Change::zero) {
        for (std::int64_t k = 0; k < count; ++k) out[k] = 0.0f * c[k];
        return;
    }
    driver::VariableReader a, b;
    if (!a.open(variables(), u.a, trace, err)) return;
    if (u.change != Change::product && !b.open(variables(), u.b, trace, err)) return;
    driver::forEachElement(shape, [&](std::int64_t k, const std::array<std::int32_t, 4>& ix) {
        switch (u.change) {
        case Change::sum: out[k] = (a.at(k, ix) / 100.0f + b.at(k, ix) / 100.0f) * c[k]; break;
        case Change::product: out[k] = c[k] * a.at(k, ix) / 100.0f; break;
        default: out[k] = (a.at(k, ix) - b.at(k, ix)) / 100.0f * c[k]; break;
        }
    });
}

void runSpec(const UpdateSpec& u, const driver::UpdateArguments& args, ErrMsg& err)
{
    const std::int32_t csno = u.statement.csno;
    const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(csno - 1)];
    auto& c = storage().real(csno);
    auto& out = updates().array(csno);
    driver::runUpdate(u.statement, args, {shape, c, out},
                      [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
                          change(u, shape, c.data(), out.data(), trace, e);
                      },
                      err);
}

// ---- VFM: two statements of one coefficient ---------------------------------

constexpr std::int32_t kVfm = 21, kPm = 5, kQfe = 16, kPmes = 21;
constexpr UpdateStatement kS01399a{"S01399", 112, 444, "VFM", kVfm, 'p'};
constexpr UpdateStatement kS01399b{"S01399", 113, 446, "VFM", kVfm, 'p'};

template <int R>
driver::SetView<float, R> viewOf(services::FArray<float>& a, const driver::CoefficientShape& shape)
{
    std::array<driver::ViewExtent, R> e{};
    for (int d = 0; d < R; ++d) {
        const auto k = static_cast<std::size_t>(d);
        e[k] = driver::ViewExtent{shape.extents[k].set, shape.extents[k].fixed};
    }
    return driver::SetView<float, R>::over(a, e);
}

// The rows e = M_subset(w) for w of the subset's small set: (qfe(e, j, r)/100
// + other(w, e, j, r)/100) * VFM(e, j, r), r outermost, then j, then w.
template <class Other>
void vfmRows(std::int32_t subset, std::int32_t small, const RoutineTrace& trace, ErrMsg& err, Other&& other)
{
    const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(kVfm - 1)];
    if (variableValues(kQfe, trace, err) == nullptr) return;
    const auto c = viewOf<3>(storage().real(kVfm), shape);
    const auto u = viewOf<3>(updates().array(kVfm), shape);
    const auto qfe = viewOf<3>(variables().array(kQfe), variableShape(kQfe));
    for (std::int32_t r = 1; r <= n(1); ++r)
        for (std::int32_t j = 1; j <= n(7); ++j)
            for (std::int32_t w = 1; w <= n(small); ++w) {
                const std::int32_t e = driver::subsetMap(subset, w);
                u(e, j, r) = (qfe(e, j, r) / 100.0f + other(w, e, j, r) / 100.0f) * c(e, j, r);
            }
}

void s01399(const driver::UpdateArguments& args, ErrMsg& err)
{
    const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(kVfm - 1)];
    auto& c = storage().real(kVfm);
    auto& out = updates().array(kVfm);
    const auto sz = [](std::int32_t set) { return static_cast<std::int32_t>(n(set)); };
    // Line 444: the rows of subset 11, pm at the sector M7(M5(e)).
    const auto line444 = [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
        if (variableValues(kPm, trace, e) == nullptr) return;
        const auto pm = viewOf<2>(variables().array(kPm), variableShape(kPm));
        vfmRows(11, 11, trace, e, [&](std::int32_t, std::int32_t el, std::int32_t, std::int32_t r) {
            return pm(driver::subsetMap(7, driver::subsetMap(5, el)), r);
        });
    };
    // Line 446: the rows of subset 10, pmes at the subset's own element.
    const auto line446 = [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
        if (variableValues(kPmes, trace, e) == nullptr) return;
        const auto pmes = viewOf<3>(variables().array(kPmes), variableShape(kPmes));
        vfmRows(10, 10, trace, e,
                [&](std::int32_t w, std::int32_t, std::int32_t j, std::int32_t r) { return pmes(w, j, r); });
    };
    const driver::UpdatePart parts[] = {{kS01399a, line444}, {kS01399b, line446}};
    driver::runUpdates(
        parts, args, {shape, c, out},
        [&](ErrMsg& e) {
            const std::array<std::int32_t, 7> extents{sz(6), sz(7), sz(1), 1, 1, 1, 1};
            zvcvar(extents, std::span<float>(out.data(), static_cast<std::size_t>(out.size())), 0.0f,
                   {1, 1, 1, 1, 1, 1, 1}, extents, e);
        },
        err);
}

// ---- m00033: the base data --------------------------------------------------

constexpr UpdateSpec kVfmRow{kS01399a, Change::sum, {}, {}};   // its own routine, s01399

constexpr UpdateSpec kM00033[] = {
    {{"S01384", 7, 159, "VERNUM", 1, 'p'}, Change::zero, {}, {}},
    bySum({"S01386", 54, 300, "SAVE", 8, 'p'}, {1}, {2}),
    bySum({"S01387", 59, 316, "VDGA", 9, 'p'}, {3}, {4}),
    bySum({"S01388", 63, 325, "VDGM", 10, 'p'}, {4}, pmAt(2)),
    bySum({"S01389", 68, 336, "VIGA", 11, 'p'}, {6}, {7}),
    bySum({"S01390", 72, 345, "VIGM", 12, 'p'}, {7}, {8}),
    bySum({"S01391", 77, 361, "VDPA", 13, 'p'}, {9}, {10}),
    bySum({"S01392", 80, 368, "VDPM", 14, 'p'}, {10}, pmAt(2)),
    bySum({"S01393", 85, 379, "VIPA", 15, 'p'}, {11}, {12}),
    bySum({"S01394", 88, 386, "VIPM", 16, 'p'}, {8}, {12}),
    // ps and qo at the sector of endowment e, M7(M5(e)).
    bySum({"S01395", 93, 402, "EVOA", 17, 'p'}, {13, {5, 7, 0}, 2}, {14, {5, 7, 0}, 2}),
    bySum({"S01396", 98, 413, "EVFA", 18, 'p'}, {15}, {16}),
    bySum({"S01397", 103, 424, "VDFA", 19, 'p'}, {17}, {18}),
    bySum({"S01398", 108, 435, "VIFA", 20, 'p'}, {19}, {20}),
    kVfmRow,
    // pim(i, r) over (i, j, r): the region is the third index.
    bySum({"S01400", 116, 453, "VIFM", 22, 'p'}, {20}, {8, {}, 3}),
    bySum({"S01401", 119, 460, "VDFM", 23, 'p'}, {18}, pmAt(3)),
    bySum({"S01402", 124, 476, "VDEP", 24, 'p'}, {22}, {23}),
    bySum({"S01403", 129, 496, "VIMS", 25, 'p'}, {24}, {25}),
    bySum({"S01404", 133, 505, "VIWS", 26, 'p'}, {25}, {26}),
    bySum({"S01405", 137, 514, "VXWD", 27, 'p'}, {25}, {27}),
    // pm in the exporting region r, the second index.
    bySum({"S01406", 140, 522, "VXMD", 28, 'p'}, {25}, pmAt(2)),
    // pm at M9(M3(M1(m))).
    bySum({"S01407", 144, 532, "VST", 29, 'p'}, {28}, {5, {1, 3, 9}, 2}),
};

// ---- m00034: capital, welfare, the endowment and intermediate splits --------

constexpr UpdateSpec kM00034[] = {
    bySum({"S01413", 364, 1544, "VKB", 78, 'p'}, {22}, {23}),
    // pt(m) serves every (i, r, s).
    bySum({"S01417", 413, 1877, "VTMFSD", 85, 'p'}, {105}, {114}),
    byProduct({"S01419", 493, 2261, "DPARSUM", 106, 'p'}, 126),
    byProduct({"S01420", 505, 2289, "UTILPRIV", 111, 'p'}, 39),
    byProduct({"S01421", 509, 2296, "UTILGOV", 112, 'p'}, 35),
    {{"S01422", 513, 2303, "UTILSAVE", 113, 'c'}, Change::difference, {2}, {30}},
    byProduct({"S01423", 679, 3114, "INCOMEEV", 140, 'p'}, 178),
    byProduct({"S01424", 683, 3121, "UTILPRIVEV", 141, 'p'}, 176),
    byProduct({"S01425", 687, 3128, "UTILGOVEV", 142, 'p'}, 175),
    {{"S01426", 691, 3135, "UTILSAVEEV", 143, 'c'}, Change::difference, {177}, {30}},
    byProduct({"S01427", 697, 3162, "VPAEV", 144, 'p'}, 181),
    byProduct({"S01428", 715, 3237, "PRIVEXPEV", 150, 'p'}, 179),
    byProduct({"S01429", 719, 3248, "GOVEXPEV", 151, 'p'}, 180),
    byProduct({"S01430", 723, 3256, "SAVEEV", 152, 'p'}, 182),
    byProduct({"S01431", 740, 3320, "UTILELASEV", 156, 'p'}, 173),
    bySum({"S01432", 937, 4187, "VFMT", 170, 'p'}, {16}, {244}),
    // qfe, qfd and qfm serve every element along the fourth index.
    bySum({"S01433", 943, 4209, "VFMX", 171, 'p'}, {16}, {246}),
    bySum({"S01434", 952, 4248, "VDFMX", 172, 'p'}, {18}, {251}),
    bySum({"S01435", 960, 4281, "VIFMX", 173, 'p'}, {20}, {254}),
};

// The routine of statement K of a group, as the driver calls it.
template <const auto& Specs, std::size_t K>
void routineOf(const driver::UpdateArguments& args, ErrMsg& err)
{
    if constexpr (Specs[K].statement.csno == kVfm)
        s01399(args, err);
    else
        runSpec(Specs[K], args, err);
}

// A group's driver rows: each statement's routine, its range check unless
// its coefficient is among `unchecked` (m00033) or only when it is among
// `checked` (m00034), and VFM's two echo lines.  VERNUM's write is
// followed by the writes of the ten coefficients read from the base data
// and never updated, so that every updated data file holds every header.
constexpr std::int32_t kVernum = 1, kNeverUpdatedReads = 10;

template <const auto& Specs>
auto rowsOf(bool (*rangeChecked)(std::int32_t csno))
{
    constexpr std::size_t kCount = std::size(Specs);
    return [&]<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<driver::UpdateRow, kCount>{driver::UpdateRow{
            Specs[K].statement, &routineOf<Specs, K>, Specs[K].statement.csno == kVernum ? kNeverUpdatedReads : 0,
            rangeChecked(Specs[K].statement.csno) ? Specs[K].statement.csno : 0,
            Specs[K].statement.csno == kVfm ? 2 : 1}...};
    }(std::make_index_sequence<kCount>{});
}

// VERNUM and SAVE have no range check; in m00034 only VKB and VTMFSD have.
const auto kRows33 = rowsOf<kM00033>([](std::int32_t csno) { return csno != 1 && csno != 8; });
const auto kRows34 = rowsOf<kM00034>([](std::int32_t csno) { return csno == 78 || csno == 85; });

// M1 (set 3 in 2), M3 (2 in 7), M5 (6 in 8), M7 (8 in 9), M9 (7 in 9),
// M10 (10 in 6), M11 (11 in 6).
constexpr driver::SubsetUse kSubsets33[] = {{1, 3, 2}, {3, 2, 7},   {5, 6, 8},  {7, 8, 9},
                                            {9, 7, 9}, {10, 10, 6}, {11, 11, 6}};

}  // namespace

const driver::UpdateDriver& m00033Table()
{
    static const driver::UpdateDriver table{"M00033", kRows33, &updates, &driver::lastPassWrites, kSubsets33};
    return table;
}
const driver::UpdateDriver& m00034Table()
{
    static const driver::UpdateDriver table{"M00034", kRows34, &updates, &driver::lastPassWrites, {}};
    return table;
}

void m00033(driver::UpdateArguments& args, ErrMsg& err) { driver::runUpdateDriver(m00033Table(), args, err); }
void m00034(driver::UpdateArguments& args, ErrMsg& err) { driver::runUpdateDriver(m00034Table(), args, err); }

}  // namespace tessaly
