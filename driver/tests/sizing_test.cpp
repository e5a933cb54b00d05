// The allocation table of the sizing after the preliminary pass under
// switch sets that each turn rows on or off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/sizing.hpp"

namespace driver {
namespace {

// "-" for a group not allocated here, else its size.
std::vector<std::string> rows(const SizingSwitches& s, const SizingCounts& n)
{
    std::vector<std::string> out;
    for (const SizingRow& r : sizingTable(s, n)) out.push_back(r.allocated ? std::to_string(r.size) : "-");
    return out;
}

using Rows = std::vector<std::string>;

TEST(SizingTable, RowsUnderEachSwitchSet)
{
    // MMNROW is still the start-up's 1 when the table is made: the solve
    // and scaling rows take the size row 1 gives it (R + 1).
    const SizingCounts n{10, 30, 25, 40, 12, 1};
    SizingSwitches plain;
    plain.modelNeeded = plain.simulates = plain.shocks = plain.closure = true;
    struct Case {
        const char* name;
        SizingSwitches s;
        Rows expected;
    };
    std::vector<Case> cases;
    cases.push_back({"plain simulation", plain,
                     {"11", "1", "31", "31", "71", "1", "1", "41", "41", "1", "41", "41", "50", "-", "1", "1", "11", "1"}});
    SizingSwitches gragg = plain;
    gragg.graggOrMidpoint = gragg.severalOrAutomatic = gragg.scaling = gragg.newtonVariable = true;
    cases.push_back({"Gragg, subintervals, scaling, Newton variable", gragg,
                     {"11", "12", "31", "31", "71", "1", "1", "41", "41", "41", "41", "41", "50", "12", "41", "41", "11", "11"}});
    cases.push_back({"data program", SizingSwitches{},
                     {"-", "-", "-", "-", "1", "-", "1", "1", "1", "1", "1", "1", "1", "-", "1", "1", "1", "1"}});
    SizingSwitches closureOnly;
    closureOnly.modelNeeded = closureOnly.closure = true;
    cases.push_back({"closure statements without simulation", closureOnly,
                     {"11", "1", "31", "31", "1", "-", "1", "1", "1", "1", "1", "1", "1", "-", "1", "1", "1", "1"}});
    SizingSwitches shocksOnly;
    shocksOnly.modelNeeded = shocksOnly.shocks = true;
    cases.push_back({"shocks without simulation", shocksOnly,
                     {"11", "1", "31", "31", "71", "-", "1", "41", "1", "1", "1", "1", "1", "-", "1", "1", "1", "1"}});
    SizingSwitches shared = plain;
    shared.sharedNonzeros = shared.sharedUpdates = shared.sol1OnFile = shared.mstsolOnFile = shared.fgaOnFile = true;
    shared.severalOrAutomatic = shared.graggOrMidpoint = true;
    cases.push_back({"memory sharing and work files", shared,
                     {"11", "1", "31", "31", "71", "-", "1", "41", "1", "1", "1", "41", "1", "12", "1", "41", "1", "1"}});
    SizingSwitches approx = plain;
    approx.approximateRun = true;
    cases.push_back({"approximate complementarity run", approx,
                     {"11", "1", "31", "31", "71", "1", "1", "41", "41", "1", "41", "41", "50", "12", "1", "1", "11", "1"}});
    SizingSwitches noPreliminary = plain;
    noPreliminary.preliminaryPass = false;
    noPreliminary.severalOrAutomatic = true;
    cases.push_back({"no preliminary pass", noPreliminary,
                     {"11", "1", "31", "31", "71", "-", "-", "-", "-", "-", "-", "-", "-", "-", "1", "1", "11", "1"}});
    for (const Case& c : cases) EXPECT_EQ(rows(c.s, n), c.expected) << c.name;
}

// A size worked out as 0 or less is allocated at 1.
TEST(SizingTable, SizesAreNeverBelowOne)
{
    SizingSwitches s;
    s.modelNeeded = s.simulates = true;
    const SizingCounts n{100, 0, 0, 0, 0, 0};
    const auto t = sizingTable(s, n);
    EXPECT_EQ(t[4].size, 1);    // C + 2K + 1 - R = -99
    EXPECT_EQ(t[7].size, 1);    // TBCOL + 1 = 1
    EXPECT_EQ(t[16].size, 101); // MMNROW as row 1 makes it, R + 1
    EXPECT_EQ(t[12].size, 500);
}

}  // namespace
}  // namespace driver
