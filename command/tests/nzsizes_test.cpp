#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pq48or.hpp"
#include "command/nzsizes.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/runcontrol.hpp"

namespace command {

using namespace blocks;

namespace {

using services::ErrMsg;
using services::testing::Lines;
using Sizes = std::array<std::int32_t, 3>;   // MMNZ, MMNZ1, MMNZ2

class StartingSizes : public testing::CmfFixture {
protected:
    ErrMsg run(const Lines& lines, std::string_view caller, int ma48, Sizes& sizes)
    {
        ErrMsg err = load(lines);
        EXPECT_OK(err);
        services::zvscmf(1);
        clearOutput();
        pqsnz(caller, ma48, sizes[0], sizes[1], sizes[2], err);
        return err;
    }
};

TEST_F(StartingSizes, CompletedForTheSparsePackage)
{
    struct Case {
        Lines lines;
        int ma48;
        Sizes expected;
    };
    const std::vector<Case> cases = {
        {{"start with MMNZ = 50000 ;"}, 1, {50000, 50000, 50000}},
        {{"start with MMNZ = 50000 ;", "start with MMNZ1 = 80000 ;"}, 1, {80000, 80000, 50000}},
        {{"start with MMNZ = 50000 ;", "start with MMNZ1 = 80000 ;"}, 0, {50000, 80000, 80000}},
        {{"start with mmnz1 = 70000 ;"}, 0, {-1, 70000, 70000}},
        // Under MA48 MMNZ becomes MMNZ1, and MMNZ2 follows it.
        {{"start with MMNZ1 = 70000 ;"}, 1, {70000, 70000, 70000}},
        {{"start with MMNZ = 1000 ;", "start with MMNZ2 = 3000 ;"}, 1, {1000, 1000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back() + (c.ma48 ? " MA48" : " MA28"));
        SetUp();
        Sizes sizes{};
        const ErrMsg err = run(c.lines, "pq", c.ma48, sizes);
        ASSERT_OK(err);
        EXPECT_EQ(sizes, c.expected);
        EXPECT_EQ(pqstmnz().word, c.expected);
    }
}

TEST_F(StartingSizes, EchoAndOriginalMa48)
{
    Sizes sizes{};
    pq48or().useOriginal = 1;
    ASSERT_OK(run({"start with MMNZ2 = 9 ;", "start with MMNZ = 5 ;"}, "pq", 1, sizes));
    EXPECT_EQ(sizes, (Sizes{5, 5, 5}));
    EXPECT_TRUE(terminalHas("(Ignoring \"start with mmnz2\" statement since are using original MA48 routines.)"));
    EXPECT_TRUE(terminalHas(" (Starting with MMNZ=5, MMNZ1=5, MMNZ2=5.)")) << terminalText();

    SetUp();
    ASSERT_OK(run({"start with MMNZ = 7 ;"}, "xq", 1, sizes));
    EXPECT_TRUE(terminalHas(" (Starting with MMNZ=7, MMNZ1=7.)"));
}

TEST_F(StartingSizes, RefusalsAndNoCommandFile)
{
    Sizes sizes{};
    EXPECT_EQ(run({"start with MMNZ2 = 9 ;"}, "xq", 1, sizes).trimmed(), "E-Unexpected \"start with\" statement");
    EXPECT_TRUE(terminalHas(" Unexpected statement."));

    SetUp();
    EXPECT_EQ(run({"start with MMNZ3 = 9 ;"}, "pq", 1, sizes).trimmed(), "E-Unexpected \"start with\" statement");

    SetUp();
    EXPECT_EQ(run({"start with MMNZ = 9 ;"}, "zz", 1, sizes).trimmed(), "E-Unexpected CALLER: zz");

    SetUp();
    services::zvscmf(0);
    clearOutput();
    ErrMsg err;
    sizes = {0, 0, 0};
    pqsnz("pq", 1, sizes[0], sizes[1], sizes[2], err);
    EXPECT_OK(err);
    EXPECT_EQ(sizes, (Sizes{-1, -1, -1}));
    EXPECT_TRUE(terminal().empty());
}

// A bad value is shown where it stands, after the whole key with its "=".
TEST_F(StartingSizes, ABadSizeIsMarkedAfterTheWholeKey)
{
    for (const std::string keys : {"start with MMNZ =", "start with MMNZ1 =", "start with MMNZ2 ="}) {
        SetUp();
        Sizes sizes{};
        EXPECT_EQ(run({keys + " x ;"}, "pq", 1, sizes).trimmed(), "E-Expected integer in Command file statement");
        EXPECT_TRUE(terminalHas("Expected integer after \"" + keys + "\".")) << terminalText();
        EXPECT_EQ(markedWord(), "x") << terminalText();
    }
}

}  // namespace
}  // namespace command
