/*
 * Declares the extents of the program's coefficients and builds the one storage object that holds
 * them. The grouped list is expanded into a flat table with one entry per coefficient number, made
 * on first use and then shared. The storage is constructed from that table and a profile, and
 * installStorage hands its procedures to modelaccess.
 */
#include "programs/ombrel/storage.hpp"

#include <initializer_list>
#include <utility>

#include "programs/ombrel/formulakit.hpp"

namespace ombrel {

namespace {

using driver::CoefficientShape;
using driver::Extent;

constexpr Extent S(std::int32_t set) { return driver::overSet(set); }
constexpr Extent F(std::int32_t n) { return driver::fixedExtent(n); }

// Coefficients sharing one list of extents.  A pair {a, b} with b > 0 is
// the range a to b; {a, 0} is a alone.
struct Group {
    std::initializer_list<std::pair<int, int>> numbers;
    std::initializer_list<Extent> extents;
};

const Group kGroups[] = {
    {{{3, 0}, {10, 11}, {25, 0}, {28, 0}, {30, 32}, {34, 0}, {37, 0}, {39, 0}}, {S(1)}},
    {{{79, 0}}, {S(33)}},
    {{{1, 0}}, {S(6), S(1)}},
    {{{6, 9}, {17, 20}, {24, 0}, {29, 0}, {35, 0}, {49, 0}, {55, 58}}, {S(2), S(1)}},
    {{{13, 0}}, {S(3), S(1)}},
    {{{27, 0}, {36, 0}, {53, 0}}, {S(10), S(1)}},
    {{{33, 0}}, {S(1), F(5)}},
    {{{38, 0}}, {S(1), F(3)}},
    {{{40, 0}}, {S(1), F(2)}},
    {{{78, 0}}, {S(6), S(33)}},
    {{{2, 0}, {14, 0}, {54, 0}, {63, 0}, {67, 73}}, {S(6), S(8), S(1)}},
    {{{4, 5}, {15, 16}, {59, 60}, {74, 77}}, {S(2), S(8), S(1)}},
    {{{12, 0}, {21, 23}, {61, 62}}, {S(2), S(1), S(1)}},
    {{{26, 0}}, {S(9), S(8), S(1)}},
    {{{41, 0}}, {S(1), F(2), S(2)}},
    {{{45, 47}}, {S(2), F(3), S(1)}},
    {{{48, 0}}, {S(2), S(1), F(2)}},
    {{{80, 81}, {84, 85}, {87, 88}}, {S(25), S(33), S(36)}},
    {{{90, 91}, {94, 95}, {97, 98}}, {S(25), S(33), S(37)}},
    {{{42, 44}}, {S(2), S(1), S(1), F(2)}},
    {{{51, 52}}, {S(2), S(1), F(2), F(2)}},
    {{{64, 0}}, {S(6), S(8), S(1), S(24)}},
    {{{65, 66}}, {S(2), S(8), S(1), S(23)}},
    {{{82, 0}, {86, 0}, {89, 0}}, {S(6), S(25), S(33), S(36)}},
    {{{92, 0}, {96, 0}, {99, 0}}, {S(6), S(25), S(33), S(37)}},
    {{{50, 0}}, {S(9), S(8), S(1), F(2), F(2)}},
    {{{83, 0}}, {S(35), S(25), S(33), S(36), S(38)}},
    {{{93, 0}}, {S(35), S(25), S(33), S(37), S(38)}},
};

std::vector<CoefficientShape> expand()
{
    std::vector<CoefficientShape> table(kNumCoefficients);
    for (const Group& g : kGroups) {
        for (const auto& [a, b] : g.numbers) {
            // {6, 9} yields 6, 7, 8 and 9, while {24, 0} yields 24 alone.
            for (int csno = a; csno <= (b > 0 ? b : a); ++csno) {
                // Coefficient numbers start at 1 and table entries at 0. A number listed in two
                // groups would silently take the shape of the later one.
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
    static driver::CoefficientStorage s(shapeTable(), [] {
        driver::StorageProfile p = driver::ombrelProfile();
        // The check must be in the profile before the storage is constructed from it, hence the
        // lambda.
        p.checkShape = &kit::checkDeclaredStrides;
        return p;
    }());
    // Being static, this makes the call to releaseAtEachRun happen once, however often storage()
    // is called.
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

void installStorage() { modelaccess::setStorageProcedures(storage().procedures()); }

}  // namespace ombrel
