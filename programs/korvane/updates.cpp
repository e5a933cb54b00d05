// korvane's updates (m00028 to m00030): each statement turns the step's
// solution into the change of one coefficient, which the method's rule
// turns into its new value:
//   percentage change  U = C * (A/100 + B/100), each variable divided on
//                      its own, the quotients added, the sum times C;
//   product            U = C * A / 100 (the product first);
//   zero               U = 0.0 * C (VERNUM);
//   copy               U = A, a change variable at the same element;
//   slice              U = A(..., e): a change variable at the element e
//                      of set 17 that subset k's first element names.
// A variable is read at the coefficient's element, or at its leading
// indices when it has fewer; the reads that map the first index through
// subsets name the chain and the coefficient index that gives the region.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "driver/genupdate.hpp"
#include "programs/korvane/updates.hpp"
#include "programs/korvane/formulakit.hpp"
#include "programs/korvane/storage.hpp"

namespace korvane {

namespace {

using driver::Divisions;
using driver::UpdateStatement;
using kit::n;
using services::ErrMsg;
using services::RoutineTrace;

enum class Change : char { percentage, product, zero, copy, slice };

using Read = driver::VariableRead;

struct UpdateSpec {
    UpdateStatement statement;
    Change change = Change::percentage;
    Read a, b;
    std::int32_t subset = 0;   // a slice: the subset naming the element
};

constexpr UpdateSpec percentage(UpdateStatement s, Read a, Read b) { return {s, Change::percentage, a, b, 0}; }
constexpr UpdateSpec byProduct(UpdateStatement s, std::int32_t v) { return {s, Change::product, {v}, {}, 0}; }
constexpr UpdateSpec copied(UpdateStatement s, std::int32_t v) { return {s, Change::copy, {v}, {}, 0}; }
constexpr UpdateSpec sliced(UpdateStatement s, std::int32_t v, std::int32_t k) { return {s, Change::slice, {v}, {}, k}; }
// pm at the commodity's big-set position, pm(s10(s4(i)), region).
constexpr Read pmAt(int second) { return {50, {4, 10, 0}, second}; }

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
    if (u.change == Change::slice) {
        // The element of set 17 the subset's first element names; an empty
        // small set would read another subset's slots.
        std::int32_t e = 0;
        if (!driver::fixedElement(u.subset, e, trace, err)) return;
        const driver::CoefficientShape& vs = variableShape(u.a.vcno);
        const std::int64_t last = n(vs.extents[static_cast<std::size_t>(vs.rank - 1)].set);
        if (e < 1 || e > last)
            return trace.internal("E-Fixed element of subset " + std::to_string(u.subset) + " outside variable " +
                                      std::to_string(u.a.vcno),
                                  err);
        const float* a = variableValues(u.a.vcno, trace, err);
        if (a == nullptr) return;
        const float* from = a + (e - 1) * count;
        for (std::int64_t k = 0; k < count; ++k) out[k] = from[k];
        return;
    }
    driver::VariableReader a, b;
    if (!a.open(variables(), u.a, trace, err)) return;
    if (u.change == Change::percentage && !b.open(variables(), u.b, trace, err)) return;
    driver::forEachElement(shape, [&](std::int64_t k, const std::array<std::int32_t, 4>& ix) {
        switch (u.change) {
        case Change::percentage: out[k] = c[k] * (a.at(k, ix) / 100.0f + b.at(k, ix) / 100.0f); break;
        case Change::product: out[k] = c[k] * a.at(k, ix) / 100.0f; break;
        default: out[k] = a.at(k, ix); break;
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

// ---- m00028: the base data -------------------------------------------------

constexpr UpdateSpec kM00028[] = {
    {{"S01141", 6, 54, "VERNUM", 1, 'p'}, Change::zero, {}, {}, 0},
    percentage({"S01142", 174, 632, "VST", 14, 'p'}, {4, {2, 0, 0}, 2}, {50, {2, 4, 10}, 2}),
    byProduct({"S01143", 203, 716, "URATIO", 27, 'p'}, 108),
    byProduct({"S01144", 207, 724, "POPRATIO", 28, 'p'}, 32),
    percentage({"S01145", 150, 562, "EVOA", 2, 'p'}, {1, {6, 8, 0}, 2}, {36, {6, 8, 0}, 2}),
    percentage({"S01146", 152, 568, "EVFA", 3, 'p'}, {6}, {38}),
    percentage({"S01147", 158, 585, "VIFA", 6, 'p'}, {9}, {40}),
    percentage({"S01148", 156, 579, "VDFA", 5, 'p'}, {10}, {41}),
    percentage({"S01149", 162, 595, "VIPA", 8, 'p'}, {13}, {43}),
    percentage({"S01150", 160, 590, "VDPA", 7, 'p'}, {14}, {44}),
    percentage({"S01151", 166, 605, "VIGA", 10, 'p'}, {15}, {48}),
    percentage({"S01152", 164, 600, "VDGA", 9, 'p'}, {16}, {49}),
    percentage({"S01153", 154, 574, "SAVE", 4, 'p'}, {19}, {69}),
    percentage({"S01154", 168, 611, "VKB", 11, 'p'}, {29}, {70}),
    percentage({"S01155", 170, 616, "VDEP", 12, 'p'}, {29}, {70}),
    // pm at the exporting region r, the coefficient's second index.
    percentage({"S01156", 172, 626, "VXMD", 13, 'p'}, {3}, pmAt(2)),
    percentage({"S01157", 180, 647, "VFM", 16, 'p'}, {6}, {60}),
    percentage({"S01158", 182, 652, "VIFM", 17, 'p'}, {9}, {51, {}, 3}),
    percentage({"S01159", 184, 657, "VDFM", 18, 'p'}, {10}, pmAt(3)),
    percentage({"S01160", 186, 662, "VIPM", 19, 'p'}, {13}, {51}),
    percentage({"S01161", 188, 667, "VDPM", 20, 'p'}, {14}, pmAt(2)),
    percentage({"S01162", 190, 672, "VIGM", 21, 'p'}, {15}, {51}),
    percentage({"S01163", 192, 677, "VDGM", 22, 'p'}, {16}, pmAt(2)),
    percentage({"S01164", 194, 683, "VIMS", 23, 'p'}, {3}, {62}),
    percentage({"S01165", 196, 693, "VXWD", 24, 'p'}, {3}, {63}),
};

// ---- m00029: trade margins, the sector taxes and shares --------------------

constexpr UpdateSpec kM00029[] = {
    percentage({"S01166", 198, 699, "VIWS", 25, 'p'}, {3}, {64}),
    percentage({"S01169", 442, 1886, "VTMFSD", 92, 'p'}, {121}, {130}),
    percentage({"S01172", 609, 2578, "VFMT", 107, 'p'}, {6}, {61}),
    percentage({"S01173", 614, 2595, "VFMX", 108, 'p'}, {6}, {133}),
    percentage({"S01174", 617, 2602, "VDFMX", 109, 'p'}, {10}, {131}),
    percentage({"S01175", 620, 2609, "VIFMX", 110, 'p'}, {9}, {132}),
    copied({"S01176", 631, 2650, "SH_OTP", 111, 'c'}, 144),
    copied({"S01177", 644, 2739, "VOTAX_SCT", 112, 'c'}, 147),
    byProduct({"S01178", 645, 2742, "PO_TAX_SCT", 113, 'p'}, 146),
    copied({"S01179", 653, 2772, "SHR_OUT_SCT", 114, 'c'}, 148),
    copied({"S01180", 659, 2793, "SHR_LAND_SCT", 115, 'c'}, 149),
    copied({"S01181", 665, 2818, "SHR_UNSK_SCT", 116, 'c'}, 150),
    copied({"S01182", 671, 2842, "SHR_SK_SCT", 117, 'c'}, 151),
    copied({"S01183", 677, 2866, "SHR_CAP_SCT", 118, 'c'}, 152),
    copied({"S01184", 683, 2891, "SHR_INT_SCT", 119, 'c'}, 153),
    sliced({"S01185", 696, 2931, "SHR_ACT", 120, 'c'}, 154, 42),
    sliced({"S01186", 705, 2953, "SHR_GCT1", 121, 'c'}, 154, 45),
    sliced({"S01187", 714, 2975, "SHR_GCT2", 122, 'c'}, 154, 48),
    sliced({"S01188", 723, 2997, "SHR_GCT3", 123, 'c'}, 154, 51),
    sliced({"S01189", 732, 3019, "SHR_GCT4", 124, 'c'}, 154, 54),
    sliced({"S01190", 741, 3041, "SHR_GCT5", 125, 'c'}, 154, 57),
    sliced({"S01191", 750, 3063, "SHR_GCT6", 126, 'c'}, 154, 60),
    sliced({"S01192", 759, 3085, "SHR_GCT7", 127, 'c'}, 154, 63),
};

// ---- m00030: the shares of the later sectors --------------------------------

constexpr UpdateSpec kM00030[] = {
    sliced({"S01193", 768, 3107, "SHR_GCT8", 128, 'c'}, 154, 66),
    sliced({"S01194", 777, 3129, "SHR_GCT9", 129, 'c'}, 154, 69),
    sliced({"S01195", 786, 3151, "SHR_GCT10", 130, 'c'}, 154, 72),
    sliced({"S01196", 795, 3173, "SHR_GCT11", 131, 'c'}, 154, 75),
    sliced({"S01197", 801, 3195, "SHR_GCT12", 132, 'c'}, 154, 40),
    sliced({"S01198", 807, 3225, "SHR_INTACT", 133, 'c'}, 155, 42),
    sliced({"S01199", 812, 3249, "SHR_INTGCT1", 134, 'c'}, 155, 45),
    sliced({"S01200", 817, 3277, "SHR_INTGCT2", 135, 'c'}, 155, 48),
    sliced({"S01201", 822, 3305, "SHR_INTGCT3", 136, 'c'}, 155, 51),
    sliced({"S01202", 827, 3333, "SHR_INTGCT4", 137, 'c'}, 155, 54),
    sliced({"S01203", 832, 3361, "SHR_INTGCT5", 138, 'c'}, 155, 57),
    sliced({"S01204", 837, 3389, "SHR_INTGCT6", 139, 'c'}, 155, 60),
    sliced({"S01205", 842, 3417, "SHR_INTGCT7", 140, 'c'}, 155, 63),
    sliced({"S01206", 847, 3445, "SHR_INTGCT8", 141, 'c'}, 155, 66),
    sliced({"S01207", 852, 3473, "SHR_INTGCT9", 142, 'c'}, 155, 69),
    sliced({"S01208", 857, 3501, "SHR_INTGCT10", 143, 'c'}, 155, 72),
    sliced({"S01209", 862, 3529, "SHR_INTGCT11", 144, 'c'}, 155, 75),
    sliced({"S01210", 867, 3557, "SHR_INTGCT12", 145, 'c'}, 155, 40),
};

// The routine of statement K of a group, as the driver calls it.
template <const auto& Specs, std::size_t K>
void routineOf(const driver::UpdateArguments& args, ErrMsg& err)
{
    runSpec(Specs[K], args, err);
}

// A group's driver rows: each statement's routine, the update-mode
// statements after its own and its range check.
template <const auto& Specs>
auto rowsOf(std::int32_t furtherAfter, std::int32_t further, std::int32_t checked)
{
    constexpr std::size_t kCount = std::size(Specs);
    return [&]<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<driver::UpdateRow, kCount>{driver::UpdateRow{
            Specs[K].statement, &routineOf<Specs, K>,
            Specs[K].statement.csno == furtherAfter ? further : 0,
            Specs[K].statement.csno == checked ? checked : 0}...};
    }(std::make_index_sequence<kCount>{});
}

// VST's updated values are range-checked after its write; VIWS's write is
// followed by two more update-mode statements, then VTMFSD's check.
const auto kRows28 = rowsOf<kM00028>(0, 0, 14);
const auto kRows29 = rowsOf<kM00029>(25, 2, 92);
const auto kRows30 = rowsOf<kM00030>(0, 0, 0);

// VST's commodities (2: set 4 in set 3), commodities to sectors (4),
// endowments through set 9 (6, 8) and sectors (10) to producers.
constexpr driver::SubsetUse kSubsets28[] = {{2, 4, 3}, {4, 3, 8}, {6, 7, 9}, {8, 9, 10}, {10, 8, 10}};

}  // namespace

const driver::UpdateDriver& m00028Table()
{
    static const driver::UpdateDriver table{"M00028", kRows28, &updates, &driver::lastPassWrites, kSubsets28};
    return table;
}
const driver::UpdateDriver& m00029Table()
{
    static const driver::UpdateDriver table{"M00029", kRows29, &updates, &driver::lastPassWrites, {}};
    return table;
}
const driver::UpdateDriver& m00030Table()
{
    static const driver::UpdateDriver table{"M00030", kRows30, &updates, &driver::lastPassWrites, {}};
    return table;
}

void m00028(driver::UpdateArguments& args, ErrMsg& err) { driver::runUpdateDriver(m00028Table(), args, err); }
void m00029(driver::UpdateArguments& args, ErrMsg& err) { driver::runUpdateDriver(m00029Table(), args, err); }
void m00030(driver::UpdateArguments& args, ErrMsg& err) { driver::runUpdateDriver(m00030Table(), args, err); }

}  // namespace korvane
