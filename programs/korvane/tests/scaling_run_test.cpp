// korvane's formulas are homogeneous in the base's flows: pass 1 with every
// formula carried out on synthdb's micro base and on the same base with its
// 28 flows doubled (the parameters as they were).  Doubling is exact in
// binary, so a result of degree 1 doubles bit for bit and one of degree 0
// keeps its bits; a result in the wrong row of the table below, a constant
// added to a flow, or a flow divided by a parameter shows at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "programs/korvane/tests/support/statementpasses.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

// The degree of every coefficient the 127 formulas write, read off the
// model's formulas: totals, balances and flows at world prices are of
// degree 1; shares, ratios, indicators, elasticities, tax powers and the
// constants are of degree 0.
struct Degree {
    std::int32_t csno;
    const char* name;
    int degree;
};

constexpr Degree kDegrees[] = {
    {15, "NST", 1},         {26, "INC", 1},          {27, "URATIO", 0},       {28, "POPRATIO", 0},
    {29, "SUBPAR", 0},      {30, "INCPAR", 0},       {31, "ESUBD", 0},        {32, "ESUBM", 0},
    {33, "ESUBVA", 0},      {34, "ETRAE", 0},        {35, "RORFLEX", 0},      {36, "RORDELTA", 0},
    {37, "ESUBT", 0},       {39, "VFA", 1},          {40, "VOA", 1},          {41, "VDM", 1},
    {42, "VIM", 1},         {43, "VOM", 1},          {44, "VPA", 1},          {45, "PRIVEXP", 1},
    {46, "VGA", 1},         {47, "GOVEXP", 1},       {48, "INCOME", 1},       {49, "SHRDFM", 0},
    {50, "SHRDPM", 0},      {51, "SHRDGM", 0},       {52, "SHRIFM", 0},       {53, "SHRIPM", 0},
    {54, "SHRIGM", 0},      {55, "SHRINP", 0},       {56, "SHRINPVA", 0},     {57, "REGINV", 1},
    {58, "NETINV", 1},      {59, "GLOBINV", 1},      {60, "VXW", 1},          {61, "VXWREGION", 1},
    {62, "VXWCOMMOD", 1},   {63, "VIW", 1},          {64, "VIWREGION", 1},    {65, "VIWCOMMOD", 1},
    {66, "VXWLD", 1},       {67, "VWLDSALES", 1},    {68, "PW_PM", 0},        {69, "VOW", 1},
    {70, "VWOW", 1},        {71, "SVA", 0},          {72, "PMSHR", 0},        {73, "GMSHR", 0},
    {74, "FMSHR", 0},       {75, "MSHRS", 0},        {76, "CONSHR", 0},       {77, "REVSHR", 0},
    {78, "INVKERATIO", 0},  {79, "GRNETRATIO", 0},   {80, "GDP", 1},          {81, "ALPHA", 0},
    {82, "APE", 0},         {83, "COMPDEM", 0},      {84, "EY", 0},           {85, "EP", 0},
    {86, "D_EVFA", 0},      {87, "D_VFA", 0},        {88, "D_VXWD", 0},       {89, "EUDUMMY", 0},
    {90, "PROFITS", 1},     {91, "SURPLUS", 1},      {93, "VTFSD", 1},        {94, "VTMPROV", 1},
    {95, "VTRPROV", 1},     {96, "VT", 1},           {97, "VTMUSE", 1},       {98, "VTMUSESHR", 0},
    {99, "VTSUPPSHR", 0},   {100, "VTUSE", 1},       {101, "VTFSD_MSH", 0},   {102, "VIWSCOST", 1},
    {103, "FOBSHR", 0},     {104, "TRNSHR", 0},      {111, "SH_OTP", 0},      {112, "VOTAX_SCT", 1},
    {113, "PO_TAX_SCT", 0}, {114, "SHR_OUT_SCT", 0}, {115, "SHR_LAND_SCT", 0}, {116, "SHR_UNSK_SCT", 0},
    {117, "SHR_SK_SCT", 0}, {118, "SHR_CAP_SCT", 0}, {119, "SHR_INT_SCT", 0}, {120, "SHR_ACT", 0},
    {121, "SHR_GCT1", 0},   {122, "SHR_GCT2", 0},    {123, "SHR_GCT3", 0},    {124, "SHR_GCT4", 0},
    {125, "SHR_GCT5", 0},   {126, "SHR_GCT6", 0},    {127, "SHR_GCT7", 0},    {128, "SHR_GCT8", 0},
    {129, "SHR_GCT9", 0},   {130, "SHR_GCT10", 0},   {131, "SHR_GCT11", 0},   {132, "SHR_GCT12", 0},
    {133, "SHR_INTACT", 0}, {134, "SHR_INTGCT1", 0}, {135, "SHR_INTGCT2", 0}, {136, "SHR_INTGCT3", 0},
    {137, "SHR_INTGCT4", 0}, {138, "SHR_INTGCT5", 0}, {139, "SHR_INTGCT6", 0}, {140, "SHR_INTGCT7", 0},
    {141, "SHR_INTGCT8", 0}, {142, "SHR_INTGCT9", 0}, {143, "SHR_INTGCT10", 0}, {144, "SHR_INTGCT11", 0},
    {145, "SHR_INTGCT12", 0},
};

std::uint32_t bits(float x)
{
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

class KorvaneScaling : public korvane::testing::StatementPasses {
protected:
    std::vector<ProbedPass> passOne(const char* variant, const std::vector<std::int32_t>& copies)
    {
        writeBase(variant);
        std::vector<ProbedPass> passes;
        EXPECT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, copies, passes), 0) << terminalText();
        return passes;
    }
};

TEST_F(KorvaneScaling, DoublingTheFlowsDoublesDegreeOneResultsAndKeepsDegreeZeroBitForBit)
{
    // Every written coefficient once, in the table.
    std::vector<std::int32_t> copies;
    std::set<std::int32_t> seen;
    for (const Degree& d : kDegrees) {
        EXPECT_TRUE(seen.insert(d.csno).second) << d.name;
        copies.push_back(d.csno);
    }
    EXPECT_EQ(copies.size(), 113u);
    const auto base = passOne("micro", copies);
    startRun();
    const auto doubled = passOne("doubled", copies);
    ASSERT_EQ(base.size(), 2u);
    ASSERT_EQ(doubled.size(), 2u);
    for (const Degree& d : kDegrees) {
        SCOPED_TRACE(d.name);
        const auto& a = base[1].arrays.at(d.csno);
        const auto& b = doubled[1].arrays.at(d.csno);
        ASSERT_TRUE(a.allocated);
        ASSERT_EQ(a.extents, b.extents);
        ASSERT_EQ(a.values.size(), b.values.size());
        int wrong = 0, nonzero = 0;
        std::size_t first = 0;
        for (std::size_t k = 0; k < a.values.size(); ++k) {
            const float want = d.degree == 1 ? 2.0f * a.values[k] : a.values[k];
            nonzero += a.values[k] != 0.0f;
            if (bits(b.values[k]) != bits(want) && wrong++ == 0) first = k;
        }
        EXPECT_EQ(wrong, 0) << "first at offset " << first << ": " << b.values[first] << " from " << a.values[first];
        // A row of degree 1 is only tested where the base gives it a value
        // (profits and the surplus are zero on a base that balances).
        if (d.degree == 1 && d.csno != 90 && d.csno != 91) {
            EXPECT_GT(nonzero, 0);
        }
    }
}

}  // namespace
