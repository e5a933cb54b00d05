#include "programs/ombrel/formulakit.hpp"

#include <string>

#include "services/errors.hpp"

namespace ombrel::kit {

namespace {

// The fixed extents that the routines step over with a set's size.
struct StrideSet {
    std::int32_t csno;
    int dim;
    std::int32_t set;
};
constexpr StrideSet kStrideSets[] = {
    {41, 2, 14}, {45, 2, 16}, {46, 2, 17}, {47, 2, 17}, {50, 4, 19}, {51, 3, 19}, {52, 3, 19},
};

const StrideSet* strideSet(std::int32_t csno, int dim)
{
    for (const StrideSet& s : kStrideSets)
        if (s.csno == csno && (dim == 0 || s.dim == dim)) return &s;
    return nullptr;
}

}  // namespace

driver::ViewExtent viewExtent(std::int32_t csno, int dim)
{
    const driver::Extent e = shapeTable()[static_cast<std::size_t>(csno - 1)].extents[static_cast<std::size_t>(dim - 1)];
    if (e.set > 0) return {e.set, 0};
    if (const StrideSet* s = strideSet(csno, dim)) return {s->set, 0};
    return {0, e.fixed};
}

View<4> padded(std::int32_t csno)
{
    const int rank = shapeTable()[static_cast<std::size_t>(csno - 1)].rank;
    std::array<driver::ViewExtent, 4> e{};
    for (int d = 0; d < 4; ++d)
        e[static_cast<std::size_t>(d)] = d < rank ? viewExtent(csno, d + 1) : driver::ViewExtent{0, 1};
    return View<4>::over(storage().real(csno), e);
}

bool checkStrides(const FormulaStatement& s, std::initializer_list<std::int32_t> csnos, ErrMsg& err)
{
    for (std::int32_t csno : csnos) {
        const StrideSet* st = strideSet(csno, 0);
        if (st == nullptr) continue;
        const std::int32_t fixed =
            shapeTable()[static_cast<std::size_t>(csno - 1)].extents[static_cast<std::size_t>(st->dim - 1)].fixed;
        if (n(st->set) != fixed) {
            services::RoutineTrace{s.tag}.internal("E-Set " + std::to_string(st->set) + " size differs from extent " +
                                                       std::to_string(fixed) + " of " + std::string(s.name),
                                                   err);
            return false;
        }
    }
    return true;
}

bool fixedElements(const FormulaStatement& s, std::initializer_list<std::int32_t> subsets, std::int32_t* positions,
                   ErrMsg& err)
{
    const services::RoutineTrace trace{s.tag};
    for (std::int32_t subset : subsets)
        if (!driver::fixedElement(subset, *positions++, trace, err)) return false;
    return true;
}

}  // namespace ombrel::kit
