/*
 * Builds the views through which formula routines index coefficient arrays, and checks sizes
 * before a routine writes. Some fixed dimensions are stepped over with a set's size, and one small
 * table says which. The view builders use it to choose the stride, and the checks use it to
 * compare that set's size with the fixed extent. A view is only valid for such a coefficient once
 * its check has passed.
 */
#include "programs/ombrel/formulakit.hpp"

#include <string>
#include <string_view>

#include "services/errors.hpp"

namespace ombrel::kit {

namespace {

// The fixed extents that the routines step over with a set's size.
struct StrideSet {
    // Coefficient and dimension numbers both count from 1, hence the minus one at each lookup.
    std::int32_t csno;
    int dim;
    std::int32_t set;
    std::string_view name;
};
constexpr StrideSet kStrideSets[] = {
    {41, 2, 14, "CURRENTACCT"}, {45, 2, 16, "OUTDISP"}, {46, 2, 17, "DOMSALESDISP"}, {47, 2, 17, "IMPSALESDISP"},
    {50, 4, 19, "NVFA"},        {51, 3, 19, "NVPA"},    {52, 3, 19, "NVGA"},
};

const StrideSet* strideSet(std::int32_t csno, int dim)
{
    // A dim of 0 matches any dimension; no coefficient has two rows, so the answer is unique.
    for (const StrideSet& s : kStrideSets)
        if (s.csno == csno && (dim == 0 || s.dim == dim)) return &s;
    return nullptr;
}

// A stride set of `size` elements over coefficient `csno`'s fixed extent:
// any other size would move the writes out of the array.
template <class Size>
[[nodiscard]] bool strideFits(std::int32_t csno, Size&& size, const services::RoutineTrace& trace, ErrMsg& err)
{
    // Coefficients without a row have nothing to compare and pass.
    const StrideSet* st = strideSet(csno, 0);
    if (st == nullptr) return true;
    const std::int32_t fixed =
        shapeTable()[static_cast<std::size_t>(csno - 1)].extents[static_cast<std::size_t>(st->dim - 1)].fixed;
    if (static_cast<std::int64_t>(size(st->set)) == fixed) return true;
    trace.internal("E-Set " + std::to_string(st->set) + " size differs from extent " + std::to_string(fixed) + " of " +
                       std::string(st->name),
                   err);
    return false;
}

}  // namespace

driver::ViewExtent viewExtent(std::int32_t csno, int dim)
{
    const driver::Extent e = shapeTable()[static_cast<std::size_t>(csno - 1)].extents[static_cast<std::size_t>(dim - 1)];
    // A declared set wins; the stride table is consulted only for fixed extents.
    if (e.set > 0) return {e.set, 0};
    if (const StrideSet* s = strideSet(csno, dim)) return {s->set, 0};
    return {0, e.fixed};
}

View<4> padded(std::int32_t csno)
{
    const int rank = shapeTable()[static_cast<std::size_t>(csno - 1)].rank;
    std::array<driver::ViewExtent, 4> e{};
    // For rank 2, dimensions 3 and 4 get extent 1.
    for (int d = 0; d < 4; ++d)
        e[static_cast<std::size_t>(d)] = d < rank ? viewExtent(csno, d + 1) : driver::ViewExtent{0, 1};
    return View<4>::over(storage().real(csno), e);
}

bool checkStrides(const FormulaStatement& s, std::initializer_list<std::int32_t> csnos, ErrMsg& err)
{
    const services::RoutineTrace trace{s.tag};
    for (std::int32_t csno : csnos)
        if (!strideFits(csno, n, trace, err)) return false;
    return true;
}

bool checkDeclaredStrides(std::int32_t csno, const services::FArray<std::int32_t>& ssz,
                          const services::RoutineTrace& trace, ErrMsg& err)
{
    // Sizes come from the caller's array, with negatives taken as 0, as n does.
    return strideFits(csno, [&](std::int32_t set) { return ssz(set) < 0 ? 0 : ssz(set); }, trace, err);
}

bool fixedElements(const FormulaStatement& s, std::initializer_list<std::int32_t> subsets, std::int32_t* positions,
                   ErrMsg& err)
{
    const services::RoutineTrace trace{s.tag};
    // The caller provides one slot per subset; a failure leaves the later slots unwritten.
    for (std::int32_t subset : subsets)
        if (!driver::fixedElement(subset, *positions++, trace, err)) return false;
    return true;
}

}  // namespace ombrel::kit
