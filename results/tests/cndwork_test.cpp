/*
 * Writes lists of retained components to the CND work file and reads them back, then prints a step
 * listing that picks its rows from such a list. A list is a count per variable plus the component
 * numbers of those variables kept only in part. The fixture sets up the variable table and the
 * file name, the write helper creates the file, and the readers depend on the flags and list
 * lengths that the write left in the shared tables. Each test therefore has to write before it
 * reads, except where a refusal is wanted.
 */
#include "results/cndwork.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqmemwf.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using Ints = std::vector<std::int32_t>;

// Three result variables: "VC" of 3 components, "VB" of 6, "VS" scalar.
class CndWorkTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        auto& m = tables::hsinc1();
        m.numbvc = m.mmnbvc = 3;
        ASSERT_TRUE(m.bvcncp.allocate({3}));
        ASSERT_TRUE(m.bvcnam.allocate({3}));
        const char* names[] = {"VC", "VB", "VS"};
        const std::int32_t sizes[] = {3, 6, 1};
        for (int v = 1; v <= 3; ++v) {
            // The three sizes add up to 10 components, which places VC at entries 1 to 3 of a
            // solution column, VB at 4 to 9 and VS at 10.
            m.bvcncp(v) = sizes[v - 1];
            m.bvcnam(v) = services::padded(names[v - 1], 15);
        }
        blocks::pqmemwf().cndwkfil = services::padded(tempPath("run.cdk"), 512);
    }

    void write(const Ints& counts, const Ints& list, const Ints* xacCounts = nullptr, const Ints* xacList = nullptr)
    {
        const results::ComponentList retained{counts, list};
        results::ComponentList xac;
        if (xacCounts != nullptr) xac = {*xacCounts, *xacList};
        ErrMsg err;
        // A null pointer means that no XAC list exists at all, which differs from passing a list
        // that is empty.
        results::wrcndwk(retained, xacCounts != nullptr ? &xac : nullptr, err);
        ASSERT_OK(err) << terminalText();
    }
};

TEST_F(CndWorkTest, ListsComeBackAsWritten)
{
    struct Case {
        Ints counts, list, xacCounts, xacList;
        bool xac;
    };
    // A count equal to the variable's size adds nothing to the list. In the second case VC keeps
    // only component 3, while VB (6 of 6) and VS (1 of 1) are whole, so the list is just {3}.
    const Case cases[] = {
        {{3, 2, 0}, {2, 5}, {}, {}, false},            // VC whole: no entries of its own
        {{1, 6, 1}, {3}, {0, 0, 0}, {}, true},         // an empty XAC-retained list
        {{0, 0, 0}, {}, {2, 6, 1}, {1, 3}, true},
    };
    for (const Case& c : cases) {
        write(c.counts, c.list, c.xac ? &c.xacCounts : nullptr, c.xac ? &c.xacList : nullptr);
        EXPECT_EQ(blocks::pqmemwf().iscndwkfil, 1);
        EXPECT_EQ(results::cndwk().slxoncndwk, c.xac ? 1 : 0);
        Ints counts, list;
        // Starting from -1 means that the 0 expected for an empty list has to come from the
        // reader.
        std::int32_t listed = -1;
        ErrMsg err;
        results::rdcndwk("CMND", counts, list, listed, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(Ints(list.begin(), list.begin() + listed), c.list);
        // The vector may be longer than the list, and has at least one entry even when nothing is
        // listed, so only the first `listed` entries are compared above.
        EXPECT_GE(list.size(), 1u);
        results::rdcndwk("SLXR", counts, list, listed, err);
        if (!c.xac) {
            EXPECT_TRUE(err.startsWith("E-Expect SLXONCNDWK to be true")) << err.text();
        } else {
            ASSERT_OK(err);
            EXPECT_EQ(counts, c.xacCounts);
            EXPECT_EQ(Ints(list.begin(), list.begin() + listed), c.xacList);
        }
        // Removing the file lets the next case create it anew, and success shows that it was
        // written under the name held in the block.
        ASSERT_EQ(std::remove(tempPath("run.cdk").c_str()), 0);
    }
}

TEST_F(CndWorkTest, ReadersRefuseWhatTheFileCannotGive)
{
    Ints counts, list;
    std::int32_t listed = 0;
    ErrMsg err;
    results::rdcndwk("CMND", counts, list, listed, err);
    EXPECT_TRUE(err.startsWith("E-Expect ISCNDWKFIL to be true")) << err.text();

    // Three entries are listed: component 2 of VC, then 1 and 4 of VB.
    write({1, 2, 0}, {2, 1, 4});
    // A list longer than the one recorded: refused before it is copied.
    tables::hsinc5().tcnlst = 2;
    results::rdcndwk("CMND", counts, list, listed, err);
    EXPECT_TRUE(err.isError()) << err.text();
    // With 4 expected, the 3 stored entries do fit, so it is the comparison of the two lengths
    // that refuses them.
    tables::hsinc5().tcnlst = 4;
    results::rdcndwk("CMND", counts, list, listed, err);
    EXPECT_TRUE(err.startsWith("E-TCNLST problem")) << err.text();

    ASSERT_EQ(std::remove(tempPath("run.cdk").c_str()), 0);
    // The true length is put back so that the missing file is the only cause of the failure.
    tables::hsinc5().tcnlst = 3;
    results::rdcndwk("CMND", counts, list, listed, err);
    EXPECT_TRUE(err.startsWith("E-Unable to open CND Work file")) << err.text();
}

// The step-by-step listing of column 1 and of a subtotal column.
TEST_F(CndWorkTest, StepListingShowsTheRetainedComponents)
{
    const Ints xacCounts{3, 2, 0};
    const Ints xacList{2, 5};
    // The retained list has VB whole and the XAC list only its components 2 and 5; the listing
    // must follow the XAC list.
    write({3, 6, 0}, {}, &xacCounts, &xacList);
    auto& h = tables::hsinc5();
    // One more than the 10 components, as pqesl requires.
    h.mbncol = 11;
    h.nsubto = 1;
    ASSERT_TRUE(h.fulsol.allocate({11}));
    ASSERT_TRUE(h.mstsol.allocate({11, 2, 1}));
    for (int i = 1; i <= 11; ++i) {
        // Each value equals its position, so VB component 2, at entry 3 + 2, prints as 5.0 and
        // component 5 as 8.0.
        h.fulsol(i) = static_cast<float>(i);
        h.mstsol(i, 1, 1) = static_cast<float>(i) / 10.0f;
        h.mstsol(i, 2, 1) = -static_cast<float>(i);
    }
    const int unit = openTextUnit("run.xac", 132);
    ErrMsg err;
    results::pqesl(unit, 2, 4, 1, 1, 3, err);
    ASSERT_OK(err) << terminalText();
    // Column 2 is subtotal 1; its part of the expected listing has the subtotal number in the
    // heading and no MSTSOL block.
    results::pqesl(unit, 2, 4, 2, 1, 3, err);
    ASSERT_OK(err) << terminalText();
    const services::testing::Lines expected{
        " ",
        "  ------> KSTEP =   2 NSTEP =   4",
        " FULSOL",
        "   --> variable 'VC'",
        "    0.100000E+01    0.200000E+01    0.300000E+01",
        "   --> variable 'VB'",
        "         2     0.500000E+01",
        "         5     0.800000E+01",
        " MSTSOL",
        "  ------> KSTEP =   2 NSTEP =   4",
        "   --> variable 'VC'",
        "    0.100000E+00    0.200000E+00    0.300000E+00",
        "   -0.100000E+01   -0.200000E+01   -0.300000E+01",
        "   --> variable 'VB'",
        "         2     0.500000E+00   -0.500000E+01",
        "         5     0.800000E+00   -0.800000E+01",
        " ",
        "  ------> KSTEP =   2 NSTEP =   4 SUBTOTAL =   1",
        " FULSOL",
        "   --> variable 'VC'",
        "    0.100000E+01    0.200000E+01    0.300000E+01",
        "   --> variable 'VB'",
        "         2     0.500000E+01",
        "         5     0.800000E+01",
    };
    EXPECT_EQ(unitLines(unit), expected);

    // With 12 entries MBNCOL - 1 is 11, which no longer matches the 10 components.
    h.mbncol = 12;
    results::pqesl(unit, 2, 4, 2, 1, 3, err);
    EXPECT_TRUE(err.startsWith("E-Expect N1=MBNCOL-1 [1]")) << err.text();
    EXPECT_TRUE(terminalHas("N1=10, MBNCOL=12")) << terminalText();
}

}  // namespace
