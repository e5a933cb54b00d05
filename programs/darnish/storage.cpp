#include "programs/darnish/storage.hpp"

#include <initializer_list>
#include <utility>

#include "services/core/context.hpp"

namespace darnish {

namespace {

using driver::CoefficientShape;
using driver::Extent;

constexpr Extent S(std::int32_t set) { return driver::overSet(set); }

// Coefficients sharing one list of argument sets.  A pair {a, b} with
// b > 0 is the range a to b; {a, 0} is a alone.
struct Group {
    std::initializer_list<std::pair<int, int>> numbers;
    std::initializer_list<Extent> extents;
};

const Group kGroups[] = {
    {{{24, 0}, {26, 0}}, {S(13)}},
    {{{47, 48}}, {S(1)}},
    {{{4, 0}, {49, 50}}, {S(6), S(1)}},
    {{{12, 13}, {17, 0}, {32, 38}}, {S(2), S(1)}},
    {{{14, 0}}, {S(3), S(1)}},
    {{{16, 0}, {18, 0}}, {S(9), S(1)}},
    {{{25, 0}}, {S(29), S(13)}},
    {{{30, 31}}, {S(13), S(38)}},
    {{{40, 0}}, {S(2), S(13)}},
    {{{41, 46}}, {S(16), S(13)}},
    {{{2, 3}}, {S(7), S(1), S(38)}},
    {{{5, 0}, {9, 0}, {19, 20}}, {S(6), S(7), S(1)}},
    {{{6, 7}, {10, 11}}, {S(2), S(7), S(1)}},
    {{{8, 0}}, {S(2), S(1), S(1)}},
    {{{15, 0}}, {S(8), S(7), S(1)}},
    {{{27, 0}}, {S(34), S(13), S(38)}},
    {{{28, 29}}, {S(29), S(13), S(38)}},
    {{{39, 0}}, {S(16), S(13), S(30)}},
    {{{21, 0}}, {S(6), S(7), S(1), S(39)}},
    {{{22, 23}}, {S(2), S(7), S(1), S(38)}},
};

std::vector<CoefficientShape> expand()
{
    std::vector<CoefficientShape> table(kNumCoefficients);
    // c00001: the integer flag over set 6 that decides ENDWS_COMM.
    table[0] = CoefficientShape{1, driver::ElementType::integer, 1, {S(6)}};
    for (const Group& g : kGroups) {
        for (const auto& [a, b] : g.numbers) {
            for (int csno = a; csno <= (b > 0 ? b : a); ++csno) {
                CoefficientShape& s = table[static_cast<std::size_t>(csno - 1)];
                s.csno = csno;
                s.type = driver::ElementType::real;
                s.rank = static_cast<int>(g.extents.size());
                int d = 0;
                for (const Extent& e : g.extents) s.extents[static_cast<std::size_t>(d++)] = e;
            }
        }
    }
    return table;
}

}  // namespace

const std::vector<CoefficientShape>& shapeTable()
{
    static const std::vector<CoefficientShape> table = expand();
    return table;
}

driver::CoefficientStorage& storage()
{
    static driver::CoefficientStorage s(shapeTable(), driver::darnishProfile());
    // A fresh run starts with every coefficient unallocated.
    static const bool registered = services::registerReset([] {
        services::ErrMsg err;
        s.ssdaac(err);
    });
    (void)registered;
    return s;
}

void installStorage() { modelaccess::setStorageProcedures(storage().procedures()); }

}  // namespace darnish
