// Reading the set and element labelling: round trips with the writer
// (repeated sets, fixed and unknown elements, version-2 widths), skipping
// the two halves, and labelling records that must be refused.
#include <gtest/gtest.h>

#include "harray/labelread.hpp"
#include "harray/realread.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/allocation_sweep.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;

// Labelling of a four-argument array. COM and com are one set and share the names from position 1.
// REG is fixed at its element 2, "eu", which elad gives directly as position 5 of stel. MAR has
// unknown elements, so its number and position are 0.
struct Written {
    std::vector<std::string> stname{"COM", "com", "REG", "MAR"};
    std::vector<std::string> stelst{"k", "k", "e", "u"};
    std::vector<std::int32_t> numbers{0, 0, 2, 0};
    std::vector<std::int32_t> elad{1, 1, 5, 0};
    std::vector<std::string> stel{"food", "mfg", "svcs", "usa", "eu", "row"};
    // One value for each cell of the sizes used below: 3 x 3 x 1 x 2 = 18.
    std::vector<float> values = std::vector<float>(18);
    // Built when called, so a test can change the names first and have them written.
    Labelling lab() { return testing::labelled("SHARES", stname, stelst, numbers, elad, stel); }
};

class LabelRead : public testing::HaReadFixture {
protected:
    Written w;
    // The third size is 1 because REG is fixed at a single element; the 2 belongs to MAR.
    const Sizes7 sizes{3, 3, 1, 2, 1, 1, 1};

    void writeLabelled()
    {
        // The values 1 to 18 are distinct and never 0, so a shifted or unread value shows in the
        // comparison.
        for (std::size_t k = 0; k < w.values.size(); ++k) w.values[k] = static_cast<float>(k + 1);
        services::zvbas1().writesparseha = false;
        RealBlock b;
        b.array = w.values;
        b.dims = sizes;
        b.size = sizes;
        ErrMsg err;
        put7re(unit_, "SHR", b, w.lab(), "shares", false, err);
        ASSERT_OK(err);
        reopen();
    }
    // After the labelling the data records follow.
    void expectDataNext()
    {
        std::vector<float> out(18, 0.0f);
        Sizes7 got{};
        ErrMsg err;
        // This call names no header and reads from where the unit stands. If the labelling readers
        // stopped a record early or late, it would fail.
        rd7rb1(unit_, "    ", out, 1, got, err);
        EXPECT_OK(err);
        EXPECT_EQ(out, w.values);
    }
};

TEST_F(LabelRead, BothHalvesReadWhatWasWritten)
{
    for (char policy : {'n', 'a'}) {
        SCOPED_TRACE(policy);
        services::zvbas1().writehav2char = policy;
        testing::closeUnit(unit_);
        unit_ = testing::openUnit(path_, true);
        writeLabelled();
        const auto head = atData("SHR");
        EXPECT_EQ(head.extra.version, policy == 'a' ? 2 : 1);
        // Made anew for each version, so nothing read in the first pass can satisfy the checks of
        // the second.
        SetLabels lab = SetLabels::make(7, 10);
        ErrMsg err;
        rdhase(unit_, head.sizes, 1, head.extra, lab, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_TRUE(lab.dimsAreArgs);
        EXPECT_TRUE(lab.setInfo);
        EXPECT_EQ(lab.numArgs, 4);
        // Names come back padded to 12 characters in both versions; unused arguments have blank
        // names.
        EXPECT_EQ(lab.coefName, "SHARES      ");
        EXPECT_EQ(lab.setNames[1], "com         ");
        EXPECT_EQ(lab.setNames[4], "            ");
        EXPECT_EQ(lab.status[2], "e");
        // Each entry is the 1-based number of the first argument over the same set: com points
        // back to 1, REG and MAR to themselves, and unused places hold 0.
        EXPECT_EQ(lab.firstArg, (std::vector<std::int32_t>{1, 1, 3, 4, 0, 0, 0}));
        EXPECT_EQ(lab.eltStart[0], 1);
        EXPECT_EQ(lab.eltStart[1], 1);
        // Positions count the names actually stored. The shared list takes 1 to 3, so "eu" moves
        // from 5 in the writer's list to 4 here, and the total is 3 + 1 = 4.
        EXPECT_EQ(lab.eltStart[2], 4);
        EXPECT_EQ(lab.eltStart[3], 0);
        EXPECT_EQ(lab.eltNumbers[2], 2);
        EXPECT_EQ(lab.eltNames[0], "food        ");
        EXPECT_EQ(lab.eltNames[2], "svcs        ");
        EXPECT_EQ(lab.eltNames[3], "eu          ");
        EXPECT_EQ(lab.totalNames, 4);
        // COM and com share one stored list of three. The fixed element's name is not counted as a
        // list.
        EXPECT_EQ(lab.listsRead, 1);
        EXPECT_EQ(lab.namesPerList[0], 3);
        expectDataNext();
    }
}

// The work list of element names failed in turn: the lack of memory is
// reported, and with it granted the labelling reads whole.
TEST_F(LabelRead, EveryAllocationFailureIsReported)
{
    writeLabelled();
    // Declared outside the lambdas so that the result of the last attempt can be checked after the
    // sweep.
    SetLabels lab = SetLabels::make(7, 10);
    Head head;
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            lab = SetLabels::make(7, 10);
            // A failed read can leave the unit anywhere in the labelling, so the header is found
            // again before each attempt.
            head = atData("SHR");
        },
        [&] {
            ErrMsg err;
            rdhase(unit_, head.sizes, 1, head.extra, lab, err);
            return err;
        },
        // A record buffer that cannot be had is a failed read, reported as
        // the reader of that record reports one.
        services::testing::AllocationSweep{.messages = {"E-Insufficient memory", "E-Read error", "E--READ ERROR"}});
    // With no allocation made, the sweep would have proved nothing.
    EXPECT_GT(made, 0);
    EXPECT_EQ(lab.eltNames[2], "svcs        ");
}

TEST_F(LabelRead, Version2WidthsKeepLongNames)
{
    services::zvbas1().writehav2char = 'y';
    // 19 characters, more than the 12 of the default width, which is why the labels below are made
    // with a width of 40.
    w.stel[1] = "manufacturing_goods";
    w.stname[0] = "COMMODITIES_ALL";
    // Still equal to the first name when case is ignored, so firstArg must join the two arguments
    // at the longer width too.
    w.stname[1] = "commodities_all";
    writeLabelled();
    const auto head = atData("SHR");
    ASSERT_EQ(head.extra.version, 2);
    SetLabels lab = SetLabels::make(7, 10, 40);
    ErrMsg err;
    rdhase(unit_, head.sizes, 1, head.extra, lab, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmed(lab.eltNames[1]), "manufacturing_goods");
    EXPECT_EQ(services::trimmed(lab.setNames[0]), "COMMODITIES_ALL");
    EXPECT_EQ(lab.firstArg[1], 1);
    expectDataNext();
}

TEST_F(LabelRead, SkippingBothHalvesLeavesTheDataNext)
{
    writeLabelled();
    const auto head = atData("SHR");
    SetLabels lab = SetLabels::make(6, 1);   // skipping does not look at the capacity
    ErrMsg err;
    // The 0 asks for skipping. The first half must run before the second, and it fills in numLists
    // even so.
    rdhset(unit_, head.sizes, 0, head.extra, lab, err);
    EXPECT_EQ(lab.numLists, 1);
    rdhseb(unit_, head.sizes, 0, head.extra, lab, err);
    ASSERT_OK(err);
    expectDataNext();

    // The data have been read by now, so the unit has to go back to the labelling.
    atData("SHR");
    // The same labels, made for 6 arguments, are refused once the call is to read, and the
    // internal error flag is set as well.
    rdhset(unit_, head.sizes, 1, head.extra, lab, err);
    EXPECT_EQ(err.trimmed(), "E-DDSET problem");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

// Labelling records assembled by hand.
TEST_F(LabelRead, DamagedLabellingTable)
{
    struct Arg {
        std::string set;
        std::string status;
        std::int32_t number;
    };
    // lists is the number of element lists announced, listSizes those really written. Keeping them
    // apart lets a case announce a list that never follows.
    struct Case {
        const char* what;
        std::int32_t acdim;
        std::vector<Arg> args;
        std::int32_t numFixed;
        std::int32_t lists;
        std::vector<std::int32_t> listSizes;
        bool setInfo;
        std::int32_t v2SetLength;   // 0: version 1
        const char* message;
    };
    // The array is 2 x 3. So a list of 1 name is short for the first size, and A and a, one set,
    // would need both 2 and 3 unknown elements.
    const std::vector<Case> cases{
        {"eight arguments", 8, {}, 0, 0, {}, true, 0, "E-ACDIM problem"},
        {"nine fixed elements", 1, {{"A", "k", 0}}, 9, 1, {2}, true, 0, "E-NELTRD problem"},
        {"set names of 41 characters", 1, {{"A", "k", 0}}, 0, 1, {2}, true, 41,
         "E-Unexpected name length in labelling"},
        {"status letter x", 1, {{"A", "x", 0}}, 0, 0, {}, true, 0, "E-Unexpected RDELST x"},
        {"list shorter than the array", 1, {{"A", "k", 0}}, 0, 1, {1}, true, 0,
         "E-Size problem (known elements case)"},
        {"unknown elements over one set of two sizes", 2, {{"A", "u", 0}, {"a", "u", 0}}, 0, 0, {}, true, 0,
         "E-Size problem (Unknown elements case)"},
        {"lists announced without set information", 1, {{"A", "k", 0}}, 0, 1, {}, false, 0,
         "E--TYPE: 1  POSITION: 160"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileBytes f;
        // Only the set names follow the case's length. The coefficient and element names stay at
        // 12, so the case with 41 damages nothing else.
        const std::int32_t w = c.v2SetLength == 0 ? 12 : c.v2SetLength;
        if (c.v2SetLength == 0)
            testing::addV1Header(f, "LAB ", "RE", "FULL", " ", {2, 3, 1, 1, 1, 1, 1});
        else
            testing::addV2Header(f, "LAB ", "RE", "FULL", " ", {2, 3, 1, 1, 1, 1, 1},
                                 {c.v2SetLength, 12, 12, c.lists, 2});
        Body b;
        b.blanks4().i32(c.lists).i32(1).i32(c.acdim).text("COEF", c.v2SetLength == 0 ? 12 : 12).i32(c.setInfo ? 1 : 0);
        for (const Arg& a : c.args) b.text(a.set, static_cast<std::size_t>(w));
        for (const Arg& a : c.args) b.text(a.status, 1);
        for (const Arg& a : c.args) b.i32(a.number);
        // The count stands alone, with no fixed element names after it, so a case giving 9 is
        // about the number itself.
        b.i32(c.numFixed);
        f.add(b);
        for (std::int32_t n : c.listSizes) {
            std::vector<std::string> names;
            for (std::int32_t k = 0; k < n; ++k) names.push_back("e" + std::to_string(k));
            testing::addStrings(f, names, 12, 100);
        }
        // Sound data for all six values follow in each case, leaving the labelling as the only
        // damage.
        testing::addFullOneChunk(f, {2, 3, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6});
        useBytes(f);
        // The header records are intact, so the search succeeds and the error comes from rdhase.
        const auto head = atData("LAB");
        SetLabels lab = SetLabels::make(7, 10);
        ErrMsg err;
        rdhase(unit_, head.sizes, 1, head.extra, lab, err);
        EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        EXPECT_EQ(exitCode(err), 4);
        clearOutput();
    }
}

}  // namespace
}  // namespace harray
