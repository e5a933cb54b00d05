/*
 * Turns compact lists of numbers grouped by shape into per-number shape tables, and builds the
 * program's three storages from them. The group lists are expanded into one row per coefficient or
 * variable on first use, and the update table is then picked out of the coefficient table. Each
 * storage is a function-local static made from its table and the shared profile, and is registered
 * once for release at each run. installStorage takes the procedures from the coefficient storage,
 * joins the other two storages to them, replaces one entry and hands the set over.
 */
#include "programs/tessaly/storage.hpp"

#include <initializer_list>
#include <utility>

#include "modelaccess/storage.hpp"

namespace tessaly {

namespace {

using driver::CoefficientShape;
using driver::ElementType;
using driver::Extent;

// Shortens the tables below: S(6) is a dimension that runs over set 6, in contrast to
// driver::fixedExtent, which is given the number itself.
constexpr Extent S(std::int32_t set) { return driver::overSet(set); }

// Objects sharing one element type and one list of argument sets.  A pair
// {a, b} with b > 0 is the range a to b; {a, 0} is a alone.  No sets: a
// single value.
struct Group {
    // An initializer_list does not own its elements. They last here because the groups are
    // namespace-scope constants, whose element arrays live as long as the groups; a copy of a
    // Group still points into the original's arrays.
    std::initializer_list<std::pair<int, int>> numbers;
    // In dimension order, first dimension first. The length of the list becomes the rank, so
    // {S(2), S(7), S(1)} is rank 3 and {} is rank 0.
    std::initializer_list<Extent> extents;
    // Real unless a group says otherwise, so an integer group has to name its type after its
    // extents.
    ElementType type = ElementType::real;
};

// Coefficients 1 to 300 (the first module).
const Group kFirstModule[] = {
    {{{82, 0}}, {}, ElementType::integer},
    {{{1, 6}, {59, 0}, {90, 0}, {93, 0}, {130, 0}, {133, 0}}, {}},
    {{{8, 0},     {24, 0},    {35, 0},    {37, 38},   {41, 0},    {44, 0},    {47, 0},    {49, 0},
      {51, 0},    {53, 0},    {55, 0},    {57, 58},   {62, 0},    {78, 81},   {89, 0},    {98, 101},
      {104, 113}, {126, 0},   {128, 129}, {131, 0},   {139, 143}, {145, 0},   {148, 0},   {150, 157},
      {162, 0},   {174, 0},   {179, 0},   {182, 183}, {186, 188}, {190, 191}, {193, 194}, {197, 198},
      {200, 201}, {203, 204}, {206, 0},   {208, 211}, {215, 0},   {218, 0},   {221, 0},   {236, 0},
      {246, 0},   {249, 0},   {254, 0},   {256, 0},   {260, 0},   {268, 0},   {271, 0},   {277, 0},
      {282, 0},   {292, 0},   {294, 0},   {297, 0}},
     {S(1)}},
    {{{56, 0}, {84, 0}, {132, 0}, {134, 0}, {137, 138}, {169, 0}, {224, 0}}, {S(2)}},
    {{{87, 88}}, {S(3)}},
    {{{7, 0}}, {S(6)}, ElementType::integer},
    {{{74, 0}, {103, 0}}, {S(6)}},
    {{{71, 0}, {76, 0}}, {S(7)}},
    {{{9, 16},    {32, 0},    {34, 0},    {36, 0},    {39, 40},   {42, 43},   {60, 61},   {63, 66},
      {68, 0},    {70, 0},    {115, 117}, {120, 0},   {122, 123}, {125, 0},   {127, 0},   {135, 136},
      {144, 0},   {146, 147}, {149, 0},   {159, 0},   {161, 0},   {163, 0},   {168, 0},   {175, 178},
      {180, 181}, {184, 185}, {189, 0},   {192, 0},   {195, 196}, {199, 0},   {202, 0},   {205, 0},
      {213, 0},   {216, 0},   {219, 0},   {223, 0},   {225, 232}, {237, 242}, {247, 0},   {250, 251},
      {257, 258}, {261, 263}},
     {S(2), S(1)}},
    {{{222, 0}}, {S(2), S(7)}},
    {{{29, 0}, {92, 0}, {118, 0}, {158, 0}, {160, 0}, {165, 0}, {167, 0}}, {S(3), S(1)}},
    {{{17, 0}, {266, 0}, {269, 0}, {278, 0}, {295, 0}}, {S(6), S(1)}},
    {{{73, 0},  {207, 0},   {212, 0},  {214, 0},  {217, 0},   {220, 0},  {233, 235}, {243, 245},
      {248, 0}, {252, 253}, {255, 0},  {259, 0},  {264, 265}, {267, 0},  {270, 0},   {273, 274},
      {276, 0}, {281, 0},   {288, 289}, {291, 0}, {293, 0},   {296, 0},  {299, 300}},
     {S(7), S(1)}},
    {{{31, 0}, {33, 0}, {50, 0}}, {S(9), S(1)}},
    {{{280, 0}}, {S(10), S(1)}},
    {{{272, 0}, {279, 0}, {284, 0}, {286, 287}}, {S(11), S(1)}},
    {{{25, 28}, {52, 0}, {54, 0}, {83, 0}, {86, 0}, {95, 97}, {119, 0}, {164, 0}, {166, 0}}, {S(2), S(1), S(1)}},
    {{{67, 0}, {69, 0}}, {S(2), S(2), S(1)}},
    {{{19, 20}, {22, 23}, {45, 46}, {72, 0}, {114, 0}, {121, 0}}, {S(2), S(7), S(1)}},
    {{{18, 0}, {21, 0}, {48, 0}, {75, 0}, {102, 0}, {170, 0}, {275, 0}, {283, 0}, {290, 0}, {298, 0}},
     {S(6), S(7), S(1)}},
    {{{30, 0}, {77, 0}}, {S(8), S(7), S(1)}},
    {{{285, 0}}, {S(11), S(6), S(1)}},
    {{{124, 0}}, {S(11), S(7), S(1)}},
    {{{172, 173}}, {S(2), S(7), S(1), S(27)}},
    {{{85, 0}, {91, 0}, {94, 0}}, {S(3), S(2), S(1), S(1)}},
    {{{171, 0}}, {S(6), S(7), S(1), S(28)}},
};

// Coefficients 301 to 390 (the second module), all real.
const Group kSecondModule[] = {
    {{{302, 0}, {304, 0}, {307, 0}, {315, 0}, {317, 0}, {320, 0}, {350, 0}, {364, 0}, {368, 0}, {376, 0},
      {381, 0}, {386, 0}},
     {S(1)}},
    {{{356, 0}}, {S(3)}},
    {{{363, 0}, {367, 0}, {375, 0}, {380, 0}, {385, 0}}, {S(1), S(1)}},
    {{{335, 341}, {346, 349}, {355, 0}, {362, 0}, {366, 0}, {370, 0}, {372, 0}, {374, 0}, {379, 0}, {384, 0},
      {389, 0}},
     {S(2), S(1)}},
    {{{342, 343}, {351, 352}, {358, 359}, {361, 0}, {365, 0}, {373, 0}, {377, 378}, {382, 383}, {387, 0}},
     {S(3), S(1)}},
    {{{357, 0}}, {S(3), S(2)}},
    {{{344, 345}, {353, 354}}, {S(4), S(1)}},
    {{{305, 0}, {309, 310}, {312, 313}, {318, 0}, {322, 323}, {325, 326}}, {S(6), S(1)}},
    {{{303, 0}, {306, 0}, {314, 0}, {316, 0}, {319, 0}}, {S(7), S(1)}},
    {{{331, 0}, {333, 334}}, {S(10), S(1)}},
    {{{327, 0}, {329, 330}}, {S(11), S(1)}},
    {{{360, 0}}, {S(2), S(1), S(1)}},
    {{{369, 0}, {371, 0}, {388, 0}, {390, 0}}, {S(3), S(2), S(1)}},
    {{{311, 0}, {324, 0}}, {S(6), S(6), S(1)}},
    {{{301, 0}, {308, 0}, {321, 0}}, {S(6), S(7), S(1)}},
    {{{332, 0}}, {S(10), S(6), S(1)}},
    {{{328, 0}}, {S(11), S(6), S(1)}},
};

// The variables with value arrays; 54, 55, 59, 61, 77 and 111 have none.
// Variable 96's first dimension is fixed at 1.
const Group kVariables[] = {
    {{{42, 43}, {97, 0}, {130, 132}, {139, 0}, {149, 0}, {155, 0}, {164, 0}, {185, 0}, {187, 0}, {236, 0}}, {}},
    {{{1, 2},     {22, 23},   {29, 30},   {33, 39},   {44, 51},   {58, 0},    {73, 0},    {76, 0},
      {80, 0},    {87, 0},    {90, 95},   {98, 99},   {109, 110}, {115, 127}, {135, 136}, {138, 0},
      {140, 145}, {153, 0},   {157, 0},   {162, 0},   {166, 0},   {171, 180}, {182, 184}, {186, 0},
      {188, 190}, {192, 0},   {195, 0},   {198, 0},   {201, 0},   {203, 0},   {205, 0},   {207, 0},
      {209, 0},   {211, 0},   {213, 0},   {215, 217}, {219, 220}, {222, 0},   {224, 0},   {226, 0},
      {228, 0},   {230, 0},   {232, 0},   {240, 243}, {248, 0}},
     {S(1)}},
    {{{78, 0}, {107, 108}, {148, 0}, {150, 152}, {154, 0}, {158, 160}, {163, 0}, {167, 169}, {235, 0}}, {S(2)}},
    {{{113, 114}}, {S(3)}},
    {{{85, 0}}, {S(6)}},
    {{{72, 0}, {75, 0}, {79, 0}, {86, 0}}, {S(7)}},
    {{{96, 0}}, {driver::fixedExtent(1), S(1)}},
    {{{3, 4},     {6, 12},    {41, 0},    {52, 53},   {56, 57},   {60, 0},    {62, 0},    {100, 0},
      {102, 0},   {104, 0},   {128, 129}, {133, 134}, {147, 0},   {156, 0},   {161, 0},   {165, 0},
      {170, 0},   {181, 0},   {196, 0},   {199, 0},   {202, 0},   {204, 0},   {206, 0},   {208, 0},
      {233, 234}, {237, 239}},
     {S(2), S(1)}},
    {{{28, 0}}, {S(3), S(1)}},
    {{{32, 0}, {137, 0}, {193, 0}, {218, 0}, {258, 0}}, {S(6), S(1)}},
    {{{63, 64}, {67, 68}, {74, 0}, {89, 0}, {146, 0}, {221, 0}, {225, 0}}, {S(7), S(1)}},
    {{{214, 0}}, {S(8), S(1)}},
    {{{5, 0}, {13, 14}, {40, 0}, {191, 0}, {259, 0}}, {S(9), S(1)}},
    {{{24, 27}, {71, 0}, {101, 0}, {103, 0}, {112, 0}, {210, 0}, {212, 0}, {231, 0}}, {S(2), S(1), S(1)}},
    {{{253, 0}, {256, 0}}, {S(2), S(1), S(27)}},
    {{{17, 20}, {65, 66}, {69, 0}, {81, 83}, {197, 0}, {200, 0}, {227, 0}, {252, 0}, {255, 0}, {260, 0}},
     {S(2), S(7), S(1)}},
    {{{249, 0}}, {S(6), S(1), S(27)}},
    {{{15, 16}, {70, 0}, {84, 0}, {88, 0}, {194, 0}, {223, 0}, {244, 245}, {247, 0}, {250, 0}, {257, 0}},
     {S(6), S(7), S(1)}},
    {{{21, 0}, {31, 0}}, {S(10), S(7), S(1)}},
    {{{251, 0}, {254, 0}}, {S(2), S(7), S(1), S(27)}},
    {{{105, 106}, {229, 0}}, {S(3), S(2), S(1), S(1)}},
    {{{246, 0}}, {S(6), S(7), S(1), S(28)}},
};

// The coefficients the model updates (none in the second module).
constexpr std::int32_t kUpdated[] = {1,  8,  9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
                                     21, 22, 23,  24,  25,  26,  27,  28,  29,  78,  85,  106, 111, 112,
                                     113, 140, 141, 142, 143, 144, 150, 151, 152, 156, 170, 171, 172, 173};

// Writes the group's type, rank and extents into the row of one number. The table must already
// have its full size and number must be from 1 to that size, since nothing is checked or grown
// here. If two groups listed the same number, the later one would set the row.
void put(std::vector<CoefficientShape>& table, int number, const Group& g)
{
    // Numbers start at 1 and rows at 0, so coefficient 85 goes to row 84.
    CoefficientShape& s = table[static_cast<std::size_t>(number - 1)];
    s.csno = number;
    s.type = g.type;
    s.rank = static_cast<int>(g.extents.size());
    int d = 0;
    // Fills the extents from the front and leaves those past the rank as they were; readers must
    // go by rank. A group may have no more extents than the row has room for, and the longest
    // lists here have four.
    for (const Extent& e : g.extents) s.extents[static_cast<std::size_t>(d++)] = e;
}

void putGroups(std::vector<CoefficientShape>& table, std::span<const Group> groups)
{
    // The pair {37, 38} writes 37 and 38, while {41, 0} takes a as its own end and writes 41
    // alone. A pair with b above zero but below a would write nothing.
    for (const Group& g : groups)
        for (const auto& [a, b] : g.numbers)
            for (int n = a; n <= (b > 0 ? b : a); ++n) put(table, n, g);
}

// Both modules go into one table, so a row's place depends on its number alone and not on the list
// that names it. Unlike the variables, the rows are not filtered: a number left out of both lists
// would stay as a default row.
std::vector<CoefficientShape> expandCoefficients()
{
    std::vector<CoefficientShape> table(kNumCoefficients);
    putGroups(table, kFirstModule);
    putGroups(table, kSecondModule);
    return table;
}

// Expands into a full-size table first, because put finds rows by number, and then drops the
// numbers that no group lists. Walking that table in order leaves the result in increasing number,
// however the groups are arranged.
std::vector<CoefficientShape> expandVariables()
{
    std::vector<CoefficientShape> table(kNumVariables);
    putGroups(table, kVariables);
    std::vector<CoefficientShape> kept;
    // An unlisted number still has the csno its row started with, taken here to be 0. After the
    // filter a row's place no longer follows from its number: 54 and 55 are absent, so row 53
    // holds variable 56. Look variables up by csno.
    for (const CoefficientShape& s : table)
        if (s.csno != 0) kept.push_back(s);
    return kept;
}

// The second range starts one past the end of the first, 301 after 300, so every coefficient
// number falls in exactly one module. The split comes from these bounds, not from which group list
// holds a number, so moving it means keeping the lists in step by hand.
constexpr driver::StorageModule kModules[] = {
    {1, kFirstModuleLast, "SSAL1C1   ", "SSCTP1    ", "SSUTP1    ", "SSALUC1   "},
    {kFirstModuleLast + 1, kNumCoefficients, "SSAL1C2   ", "SSCTP2    ", "SSUTP2    ", "SSALUC2   "},
};

}  // namespace

// Built on the first call and kept until the process ends, so references to it stay good. Being a
// local static, it is also ready for callers that run during static initialization of other
// sources.
const std::vector<CoefficientShape>& shapeTable()
{
    static const std::vector<CoefficientShape> table = expandCoefficients();
    return table;
}

// Calls shapeTable, so the coefficient table is built first if it was not yet. A change to a
// coefficient's group therefore reaches its update array without a second edit; coefficient 85,
// for example, is over sets 3, 2, 1 and 1 in both.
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

// The span views a constant array, so it stays valid for the whole run.
std::span<const std::int32_t> updatedCoefficients() { return kUpdated; }

// Builds a fresh profile at each call; the three storages get equal ones. Some names are padded
// with blanks to ten characters and others are not, so keep the blanks when editing.
driver::StorageProfile profile()
{
    driver::StorageProfile p;
    p.ssal1cName = "SSAL1C";
    p.ssalacName = "SSALAC";
    p.ssctpName = "SSCTP     ";
    p.ssdaacName = "SSDAAC";
    p.ssdaacReportsRelease = false;   // a release cannot fail
    p.modules = kModules;
    p.ssalucName = "SSALUC    ";
    p.ssutpName = "SSUTP     ";
    p.ssdaucName = "SSDAUC";
    p.ssalvcName = "SSALVC    ";
    p.ssvtpName = "SSVTP     ";
    p.ssdavcName = "SSDAVC";
    return p;
}

driver::CoefficientStorage& storage()
{
    static driver::CoefficientStorage s(shapeTable(), profile());
    // The static's initializer is used to run the registration just once, on the first call,
    // however often storage() is called. It must come after s, which it registers.
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

// Same pattern as storage(), with its own registration, so update arrays are registered only once
// something has called this.
driver::UpdateStorage& updates()
{
    static driver::UpdateStorage s(updateTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

// Takes the filtered table, so the variables without value arrays have no row in what this storage
// is built from.
driver::VariableStorage& variables()
{
    static driver::VariableStorage s(variableTable(), profile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

// Asking for the three storages creates and registers whichever do not exist yet. Until this has
// run, the procedures set here are not in place.
void installStorage()
{
    modelaccess::StorageProcedures p = storage().procedures(&updates(), &variables());
    // Replaces the entry that procedures() returned, so it has to come after that call and before
    // p is moved away.
    p.zveqn1 = &modelaccess::zveqn1Full;
    modelaccess::setStorageProcedures(std::move(p));
}

}  // namespace tessaly
