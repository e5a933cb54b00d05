#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "command/scans.hpp"
#include "command/tests/support/cmf_fixture.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class Scans : public testing::CmfFixture {
protected:
    void loadOk(const Lines& lines)
    {
        const ErrMsg err = load(lines);
        ASSERT_OK(err);
    }

    // Every statement free before a scan is free after it.
    static std::vector<bool> takenMarks()
    {
        std::vector<bool> marks;
        for (std::int32_t i = 1; i <= zvcm().ncm; ++i) marks.push_back(zvcm().taken(i));
        return marks;
    }

    struct Flags {
        int closure = -1;
        int shock = -1;
        int dataShock = -1;
        bool operator==(const Flags&) const = default;
    };
    Flags closureFlags()
    {
        Flags f;
        ErrMsg err;
        const auto before = takenMarks();
        pqclos(f.closure, f.shock, f.dataShock, err);
        EXPECT_OK(err);
        EXPECT_EQ(takenMarks(), before);
        return f;
    }
};

TEST_F(Scans, ExtraStatementCountsAndImpliedSubsets)
{
    loadOk({"xset s3 = s1 union s2 ;", "xset s4 (c1-c5) ;", "xset s5 (a, b, c) ;", "xwrite a to terminal ;",
            "xwrite b to terminal ;", "xpostsim (begin) ;", "xsubset s4 is subset of s3 ;", "xfile f1 x.har ;",
            "xtransfer h1 from file f1 ;", "xdisplay c ;", "xfile f2 y.har ;",
            "xset s6 = (s1 UNION s2) union s3 union \"e1\" ;"});
    std::int32_t taken = 0;
    ErrMsg err;
    cmgnck("xfile", taken, err);   // taken by another reader: not counted
    const auto before = takenMarks();
    ExtraStatementCounts counts;
    services::Pqdebg debg;
    debg(81) = 1;
    pqcexs(1, counts, debg, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts.nexst, 4);
    // A union of three sets implies three subsets (the element counts too).
    EXPECT_EQ(counts.nexss, 2 + 1 + 1 + 4);
    EXPECT_EQ(counts.nexwr, 2);
    EXPECT_EQ(counts.nexfl, 1);
    EXPECT_EQ(counts.nextr, 1);
    EXPECT_EQ(counts.nexds, 1);
    EXPECT_EQ(counts.nexig, 4 + 8 + 2 + 1 + 1 + 1 + 1);   // the POSTSIM statement takes a row too
    EXPECT_EQ(takenMarks(), before);
    EXPECT_TRUE(terminalHas(" NEXWR=2, NEXDS=1"));

    pqcexs(0, counts, debg, err);
    EXPECT_EQ(counts.nexig, 0);
    EXPECT_EQ(counts.nexst, 0);
}

TEST_F(Scans, ClosureAndShockFlags)
{
    struct Case {
        Lines lines;
        Flags expected;
    };
    const std::vector<Case> cases = {
        {{"shock x = uniform 10 ;"}, {0, 0, 0}},
        {{"exogenous a ;", "rest endogenous ;", "shock x = uniform 10 ;"}, {1, 1, 0}},
        {{"exogenous a ;", "shock x = coefficient c ;"}, {1, 1, 1}},
        {{"exogenous a ;", "shock x = select from coefficient c ;"}, {1, 1, 1}},
        {{"exogenous a ;", "shock x = coeff c ;"}, {1, 1, 0}},
        {{"exogenous a ;", "tshock x = uniform 2 ;", "ashock y = COEFFICIENT c ;"}, {1, 1, 1}},
        {{"swap a = b ;", "final_level x = 3 ;"}, {1, 1, 1}},
        {{"exogenous a ;", "percent_change x = 3 ;"}, {1, 1, 1}},
        {{"exogenous a ;", "shock x = 2 RATE% 5 ;"}, {1, 1, 1}},
        {{"exogenous a ;", "rest endogenous ;"}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        SetUp();
        loadOk(c.lines);
        EXPECT_EQ(closureFlags(), c.expected);
    }
}

TEST_F(Scans, SubtotalsAreCountedOnlyInASimulatingCommandFileRun)
{
    loadOk({"subtotal a = b ;", "subtotal c = d ;", "exogenous a ;"});
    std::int32_t nsubto = -1;
    services::Pqdebg debg;
    ErrMsg err;
    const auto before = takenMarks();
    pqcsbt(1, 1, nsubto, debg, err);
    EXPECT_EQ(nsubto, 2);
    EXPECT_EQ(takenMarks(), before);
    pqcsbt(1, 0, nsubto, debg, err);
    EXPECT_EQ(nsubto, 0);
    pqcsbt(0, 1, nsubto, debg, err);
    EXPECT_EQ(nsubto, 0);
}

}  // namespace
}  // namespace command
