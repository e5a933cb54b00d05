/*
 * Writes lists of chosen components, reads them back from a fresh unit and compares, in the write
 * types "ha" and "4b". A list has two parts: a count for each variable, and the component numbers
 * of those variables that are chosen in part. The fixture's helpers share one unit and one path,
 * so the looping tests empty the file, write, then read. The writer is not told the variables'
 * sizes; rptrd is, and the checks against them are expected on reading.
 */
#include "auxfiles/pointerlists.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harray/tests/support/ha_fixture.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using namespace auxfiles;
using Ints = std::vector<std::int32_t>;

class PointerListTest : public harray::testing::HaFixture {
protected:
    // The file emptied, open for writing on a fresh unit.
    void reopenFresh()
    {
        harray::testing::closeUnit(unit_);
        unit_ = harray::testing::openUnit(path_, true);
        ASSERT_NE(unit_, 0);
    }
    void write(std::string_view type, std::string_view header, const Ints& p, const Ints& c, ErrMsg& err)
    {
        // reopenFresh opens the unit as for a header array, so for "4b" that mark is taken off
        // before writing.
        if (type == "4b") services::setzvishafile(unit_, 0, err);
        wrptr(unit_, header, type, "Exogenous components", static_cast<std::int32_t>(p.size()), p,
              static_cast<std::int32_t>(c.size()), c, err);
    }
    // Reads the list back from a fresh unit.
    void read(std::string_view type, std::string_view header, const Ints& n, Ints& p, std::int32_t& l, Ints& c,
              ErrMsg& err)
    {
        reopen(type == "ha");
        // Filled with -1, which is no valid count or component, so a place that rptrd leaves alone
        // cannot pass for a result. The list has room for 10 entries, the limit for a case added
        // here.
        p.assign(n.size(), -1);
        c.assign(10, -1);
        rptrd(unit_, header, type, static_cast<std::int32_t>(n.size()), n, p, l, c, "MMLIST", err);
    }
};

TEST_F(PointerListTest, RoundTripInBothWriteTypes)
{
    struct Case {
        Ints n, p, c;
    };
    // In the first case variable 1 has 2 of its 4 components, listed as 1 and 3. The others have 2
    // of 2, 0 of 5 and 1 of 1, so they list nothing and the list has 2 entries. In the last case
    // both are partly chosen: 2, 4, 6 belong to the first and 1, 3 to the second, numbered afresh.
    const Case cases[] = {
        {{4, 2, 5, 1}, {2, 2, 0, 1}, {1, 3}},         // one partly chosen variable
        {{4, 2, 5}, {4, 0, 5}, {}},                   // wholly or not at all: an empty list
        {{6, 3}, {3, 2}, {2, 4, 6, 1, 3}},
    };
    for (const char* type : {"ha", "4b"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(k.c.size()));
            reopenFresh();
            ErrMsg err;
            write(type, "OREX", k.p, k.c, err);
            ASSERT_TRUE(err.blank()) << err.trimmed();
            Ints p, c;
            std::int32_t l = -1;
            read(type, "OREX", k.n, p, l, c, err);
            ASSERT_TRUE(err.blank()) << err.trimmed();
            EXPECT_EQ(p, k.p);
            EXPECT_EQ(l, static_cast<std::int32_t>(k.c.size()));
            // Entries past l still hold the filler, so just the first l are compared.
            EXPECT_EQ(Ints(c.begin(), c.begin() + l), k.c);
        }
    }
}

TEST_F(PointerListTest, HeaderEndingInLCannotBeWrittenAsHeaderArray)
{
    ErrMsg err;
    write("ha", "SSLL", {1}, {}, err);
    EXPECT_EQ(err.trimmed(), "E-Headers must not agree");
    err.clear();
    write("xx", "OREX", {1}, {}, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected WriteType:xx");
}

TEST_F(PointerListTest, ChecksOnReading)
{
    struct Case {
        Ints n, p, c;
        std::string message;
    };
    const Case cases[] = {
        {{4, 2}, {2, 3}, {1, 2}, "E--TYPE: 2  POSITION: 220"},   // a count above the variable's size
        {{4}, {2}, {3, 5}, "E--TYPE: 2  POSITION: 240"},          // a component past the size
        {{4}, {2}, {0, 1}, "E--TYPE: 2  POSITION: 230"},
        {{4}, {2}, {1, 2, 3}, "E--TYPE: 4  POSITION: 240"},       // entries left over
        {{4, 4}, {2, 2}, {1, 2}, "E--TYPE: 4  POSITION: 230"},    // too few entries
        {{4}, {3}, {1, 3, 3}, "W-Components not in increasing order"},
    };
    for (const char* type : {"ha", "4b"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(type) + " " + k.message);
            reopenFresh();
            clearOutput();
            ErrMsg err;
            write(type, "ORND", k.p, k.c, err);
            // The write must succeed even for a bad list, or the reading check would not be
            // reached.
            ASSERT_TRUE(err.blank()) << err.trimmed();
            Ints p, c;
            std::int32_t l = 0;
            read(type, "ORND", k.n, p, l, c, err);
            EXPECT_EQ(err.trimmed(), k.message);
        }
    }
    // The output is cleared before each case, so what is left here comes from the last one. The
    // case with the warning therefore has to stay at the end: its third component, 3, is not above
    // the second, also 3.
    EXPECT_TRUE(terminalHas("WARNING IN RPTRD")) << terminalText();
    EXPECT_TRUE(terminalHas("N3= 3 and N4= 3"));
    EXPECT_TRUE(terminalHas("When J= 3"));
}

TEST_F(PointerListTest, UnexpectedReadType)
{
    ErrMsg err;
    Ints p(1), c(1);
    std::int32_t l = 0;
    rptrd(unit_, "OREX", "zz", 1, Ints{1}, p, l, c, "MMLIST", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ReadType:zz");
}

}  // namespace
