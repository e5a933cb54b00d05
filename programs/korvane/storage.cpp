/*
 * Describes the arrays of korvane's coefficients, updates and variables and sets up the storage
 * that holds them. Compact groups of numbers with common argument sets are expanded, on first use,
 * into one shape per array; the update shapes are picked out of the coefficient shapes. Three
 * function-local objects, one for each kind of array, are built from these tables and a common
 * profile of names. installStorage ties the three together and hands their procedures to
 * modelaccess, so it has to run before anything that reaches the arrays through those procedures.
 */
#include "programs/korvane/storage.hpp"

#include <initializer_list>
#include <utility>

#include "modelaccess/storage.hpp"

namespace korvane {

namespace {

using driver::CoefficientShape;
using driver::Extent;

// Shorthand that keeps the tables below readable: S(3) is an extent over set 3.
constexpr Extent S(std::int32_t set) { return driver::overSet(set); }

// Objects sharing one list of argument sets.  A pair {a, b} with b > 0 is
// the range a to b; {a, 0} is a alone.  No sets: a single value.
struct Group {
    // An initializer_list only refers to its elements and does not own them. The tables here live
    // for the whole run, and their elements with them; a Group built inside a function must not be
    // used after that function returns.
    std::initializer_list<std::pair<int, int>> numbers;
    std::initializer_list<Extent> extents;
};

// Coefficients 1 to 300 (the first module).
const Group kFirstModule[] = {
    {{{1, 0}, {36, 0}, {59, 0}, {66, 0}, {96, 0}, {100, 0}}, {}},
    {{{4, 0}, {11, 12}, {26, 28}, {35, 0}, {38, 0}, {45, 0}, {47, 48}, {57, 58}, {61, 0}, {64, 0}, {67, 0},
      {78, 80}, {89, 0}, {91, 0}, {95, 0}},
     {S(1)}},
    {{{111, 0}, {133, 145}, {171, 0}, {176, 0}, {181, 0}, {186, 0}, {191, 0}, {196, 0}, {201, 0}, {206, 0},
      {211, 0}, {216, 0}, {221, 0}, {226, 0}, {231, 0}},
     {S(2)}},
    {{{31, 32}, {62, 0}, {65, 0}, {70, 0}}, {S(3)}},
    {{{94, 0}, {97, 0}}, {S(4)}},
    {{{34, 0}}, {S(7)}},
    {{{33, 0}, {37, 0}}, {S(8)}},
    {{{7, 10}, {15, 0}, {19, 22}, {29, 30}, {41, 42}, {44, 0}, {46, 0}, {50, 51}, {53, 54}, {60, 0}, {63, 0},
      {68, 69}, {72, 73}, {76, 0}, {81, 0}, {83, 84}, {146, 161}, {163, 166}, {232, 235}, {283, 286}, {288, 289}},
     {S(3), S(1)}},
    {{{112, 113}, {268, 0}, {292, 294}}, {S(3), S(2)}},
    {{{14, 0}, {99, 0}}, {S(4), S(1)}},
    {{{2, 0}}, {S(7), S(1)}},
    {{{56, 0}, {90, 0}, {162, 0}, {262, 0}, {287, 0}, {290, 291}}, {S(8), S(1)}},
    {{{40, 0}, {43, 0}}, {S(10), S(1)}},
    {{{114, 119}, {265, 0}, {271, 0}, {274, 0}, {277, 0}, {280, 0}, {295, 298}}, {S(12), S(2)}},
    {{{167, 170}, {172, 175}, {177, 180}, {182, 185}, {187, 190}, {192, 195}, {197, 200}, {202, 205}, {207, 210},
      {212, 215}, {217, 220}, {222, 225}, {227, 230}, {236, 261}, {299, 300}},
     {S(21), S(2)}},
    {{{120, 132}}, {S(28), S(2)}},
    {{{13, 0}, {23, 25}, {75, 0}, {88, 0}, {93, 0}, {102, 104}}, {S(3), S(1), S(1)}},
    {{{82, 0}, {85, 0}}, {S(3), S(3), S(1)}},
    {{{5, 6}, {17, 18}, {49, 0}, {52, 0}, {55, 0}, {74, 0}, {87, 0}}, {S(3), S(8), S(1)}},
    {{{269, 270}}, {S(7), S(3), S(2)}},
    {{{3, 0}, {16, 0}, {71, 0}, {77, 0}, {86, 0}, {107, 0}, {263, 264}}, {S(7), S(8), S(1)}},
    {{{266, 267}, {272, 273}, {275, 276}, {278, 279}, {281, 282}}, {S(7), S(12), S(2)}},
    {{{105, 106}}, {S(8), S(1), S(17)}},
    {{{39, 0}}, {S(9), S(8), S(1)}},
    {{{109, 110}}, {S(3), S(8), S(1), S(17)}},
    {{{92, 0}, {98, 0}, {101, 0}}, {S(4), S(3), S(1), S(1)}},
    {{{108, 0}}, {S(7), S(8), S(1), S(18)}},
};

// Coefficients 301 to 381 (the second module), apart from the twelve
// groups of five that follow the sector sets (made in expand()).
const Group kSecondModule[] = {
    {{{301, 302}}, {S(12), S(2)}},
    {{{363, 0}, {365, 0}, {367, 368}, {370, 371}, {374, 0}, {377, 0}, {380, 0}}, {S(3), S(1)}},
    {{{364, 0}, {366, 0}, {369, 0}, {372, 373}, {375, 376}, {378, 379}, {381, 0}}, {S(1)}},
};

// The variables with value arrays; 84 to 87 have none.
const Group kVariables[] = {
    {{{27, 0}, {31, 0}, {33, 34}, {58, 0}, {68, 69}, {101, 0}, {110, 0}, {120, 0}}, {}},
    {{{17, 19}, {23, 24}, {29, 30}, {32, 0}, {35, 0}, {45, 46}, {54, 55}, {65, 67}, {70, 73}, {75, 0}, {95, 96},
      {103, 109}, {111, 0}, {114, 0}, {116, 118}, {125, 126}, {134, 0}},
     {S(1)}},
    {{{144, 0}}, {S(2)}},
    {{{25, 26}, {28, 0}, {56, 57}, {59, 0}, {94, 0}, {99, 100}, {102, 0}, {123, 124}}, {S(3)}},
    {{{129, 130}}, {S(4)}},
    {{{4, 5}, {11, 16}, {20, 22}, {42, 44}, {47, 49}, {51, 53}, {74, 0}, {92, 93}, {97, 98}, {112, 0}, {119, 0}},
     {S(3), S(1)}},
    {{{115, 0}}, {S(7), S(1)}},
    {{{7, 0}, {39, 0}, {76, 77}, {80, 0}, {113, 0}}, {S(8), S(1)}},
    {{{1, 0}, {36, 0}, {50, 0}, {81, 0}}, {S(10), S(1)}},
    {{{143, 0}, {155, 0}}, {S(2), S(17)}},
    {{{145, 147}}, {S(3), S(2)}},
    {{{142, 0}, {148, 153}}, {S(12), S(2)}},
    {{{3, 0}, {62, 64}, {90, 91}, {128, 0}}, {S(3), S(1), S(1)}},
    {{{138, 0}, {140, 0}}, {S(3), S(1), S(17)}},
    {{{8, 10}, {37, 0}, {40, 41}, {79, 0}, {88, 89}, {137, 0}, {139, 0}}, {S(3), S(8), S(1)}},
    {{{136, 0}}, {S(7), S(1), S(17)}},
    {{{2, 0}, {6, 0}, {38, 0}, {60, 61}, {78, 0}, {82, 83}, {135, 0}, {141, 0}}, {S(7), S(8), S(1)}},
    {{{154, 0}}, {S(28), S(2), S(17)}},
    {{{121, 122}, {127, 0}}, {S(4), S(3), S(1), S(1)}},
    {{{131, 132}}, {S(3), S(8), S(1), S(17)}},
    {{{133, 0}}, {S(7), S(8), S(1), S(18)}},
};

// The coefficients the model updates.
constexpr std::int32_t kUpdated[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
                                     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  27,  28,  92,  107,
                                     108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
                                     122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135,
                                     136, 137, 138, 139, 140, 141, 142, 143, 144, 145};

// Slot number - 1 holds the array with that number, so the number must lie between 1 and the
// table's size; the index is not checked. No extents means rank 0, a single value. A second call
// for the same number replaces the first.
void put(std::vector<CoefficientShape>& table, int number, std::initializer_list<Extent> extents)
{
    CoefficientShape& s = table[static_cast<std::size_t>(number - 1)];
    s.csno = number;
    s.type = driver::ElementType::real;
    s.rank = static_cast<int>(extents.size());
    int d = 0;
    for (const Extent& e : extents) s.extents[static_cast<std::size_t>(d++)] = e;
}

// Walks each pair from a to b, or stays at a when b is 0: {11, 12} fills numbers 11 and 12, {36,
// 0} fills 36 alone. If a number stood in two groups, the later group would win without notice.
void putGroups(std::vector<CoefficientShape>& table, std::span<const Group> groups)
{
    for (const Group& g : groups)
        for (const auto& [a, b] : g.numbers)
            for (int n = a; n <= (b > 0 ? b : a); ++n) put(table, n, g.extents);
}

std::vector<CoefficientShape> expandCoefficients()
{
    std::vector<CoefficientShape> table(kNumCoefficients);
    putGroups(table, kFirstModule);
    putGroups(table, kSecondModule);
    // Group k of five: a sector set's, two traded-goods groups', then the
    // sector set's twice, all over the regions' groups (set 2).
    for (int k = 0; k <= 11; ++k) {
        // The blocks follow each other without a gap: k = 0 fills 303 to 307 with sector set 35,
        // and k = 11 fills 358 to 362 with set 46. kSecondModule supplies 301 and 302 before them
        // and goes on from 363.
        const int first = 303 + 5 * k;
        put(table, first, {S(35 + k), S(2)});
        put(table, first + 1, {S(21), S(2)});
        put(table, first + 2, {S(21), S(2)});
        put(table, first + 3, {S(35 + k), S(2)});
        put(table, first + 4, {S(35 + k), S(2)});
    }
    return table;
}

// A number that no group lists keeps csno 0 and is dropped, so the result is in ascending order
// but not indexed by number - 1. Variable 88, for instance, stands at index 83 because 84 to 87
// are missing. Look a variable up by its csno, not by its position.
std::vector<CoefficientShape> expandVariables()
{
    std::vector<CoefficientShape> table(kNumVariables);
    putGroups(table, kVariables);
    std::vector<CoefficientShape> kept;
    for (const CoefficientShape& s : table)
        if (s.csno != 0) kept.push_back(s);
    return kept;
}

// The two ranges must join without gap or overlap, which is why the second begins at
// kFirstModuleLast + 1. The names are padded with blanks to ten characters.
constexpr driver::StorageModule kModules[] = {
    {1, kFirstModuleLast, "SSAL1C1   ", "SSCTP1    ", "SSUTP1    ", "SSALUC1   "},
    {kFirstModuleLast + 1, kNumCoefficients, "SSAL1C2   ", "SSCTP2    ", "SSUTP2    ", "SSALUC2   "},
};

}  // namespace

// Built at the first call and kept until the program ends, so the reference stays valid. Later
// calls return the same table.
const std::vector<CoefficientShape>& shapeTable()
{
    static const std::vector<CoefficientShape> table = expandCoefficients();
    return table;
}

const std::vector<CoefficientShape>& updateTable()
{
    // An update array has its coefficient's shape.
    static const std::vector<CoefficientShape> table = driver::selectShapes(shapeTable(), kUpdated);
    return table;
}

const std::vector<CoefficientShape>& variableTable()
{
    static const std::vector<CoefficientShape> table = expandVariables();
    return table;
}

std::span<const std::int32_t> updatedCoefficients() { return kUpdated; }

// Returns a fresh copy at each call; the three storages below are all built from equal profiles.
driver::StorageProfile profile()
{
    driver::StorageProfile p;
    p.ssal1cName = "SSAL1C";
    p.ssalacName = "SSALAC";
    p.ssctpName = "SSCTP     ";
    p.ssdaacName = "SSDAAC";
    p.ssdaacReportsRelease = false;
    p.modules = kModules;
    p.ssalucName = "SSALUC    ";
    p.ssutpName = "SSUTP     ";
    p.ssdaucName = "SSDAUC";
    p.ssalvcName = "SSALVC    ";
    p.ssvtpName = "SSVTP     ";
    p.ssdavcName = "SSDAVC";
    return p;
}

// The storage comes into being at the first call, not at program start, and all callers share the
// one object. The shape table is complete before the storage is, so it is also destroyed after it.
driver::CoefficientStorage& storage()
{
    static driver::CoefficientStorage s(shapeTable(), profile());
    // Being static, this initializer passes s to releaseAtEachRun once, however often storage() is
    // called. It must follow s, whose reference it hands over.
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

driver::UpdateStorage& updates()
{
    static driver::UpdateStorage s(updateTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

driver::VariableStorage& variables()
{
    static driver::VariableStorage s(variableTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

// Calls all three accessors, so the storages exist from here on. The procedures are given the
// addresses of static objects, which remain valid for the rest of the run.
void installStorage()
{
    modelaccess::StorageProcedures p = storage().procedures(&updates(), &variables());
    // Replaces one entry of the finished set, so it has to come after procedures() has filled p
    // and before p is moved away.
    p.zveqn1 = &modelaccess::zveqn1Full;
    modelaccess::setStorageProcedures(std::move(p));
}

}  // namespace korvane
