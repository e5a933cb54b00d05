// Component lists and maps: list to map to list, complements, the walker's
// pointer, membership flags and compact printing.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/componentlist.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using services::testing::RunFixture;
using V = std::vector<std::int32_t>;

// Checks the routines that turn component lists into letter maps and back, take complements, walk,
// mark, copy and print lists. A selection is a count per variable plus one joined list of
// component numbers, where a variable chosen in full or not at all has no entries; the routines
// must therefore read counts and list together, in variable order. Most tests share a layout of
// five variables, one of them without components. After an internal error a test calls startRun()
// and clears err before it checks a further refusal.
class ComponentLists : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }
};

// Variables of 6, 3, 1, 0 and 4 components (14 in all).
const V kNcp{6, 3, 1, 0, 4};
// Must equal the sum of kNcp, 6 + 3 + 1 + 0 + 4, because it is passed as the number of map columns
// to fill.
constexpr std::int64_t kTotal = 14;

// Builds a fresh map with ssltc, starting at column 1. The '?' filling would show up in a
// comparison if a column were left unwritten.
std::string toMap(const V& counts, const V& list, ErrMsg& err)
{
    std::string map(kTotal, '?');
    ssltc('x', 'n', counts, list, kNcp, kTotal, 5, map, 1, err);
    return map;
}

TEST_F(ComponentLists, ListMapListRoundTrips)
{
    struct Case {
        V counts;
        V list;
        std::string map;
        V entriesBack;   // the list ssctl rebuilds: each variable's entries increasing
    };
    // In the third case variable 1 takes the entries 5 and 2 ("nxnnxn"), variable 2 is full and
    // takes none ("xxx"), variable 3 is empty ("n") and variable 5 takes 3 ("nnxn"). The way back
    // yields 2, 5, 3, because entries are sorted within a variable but variables keep their order.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {}, "nnnnnnnnnnnnnn", {}},
        {{6, 3, 1, 0, 4}, {}, "xxxxxxxxxxxxxx", {}},
        {{2, 3, 0, 0, 1}, {5, 2, 3}, "nxnnxnxxxnnnxn", {2, 5, 3}},   // unordered in, ordered out
        {{1, 0, 1, 0, 3}, {6, 1, 2, 4}, "nnnnnxnnnxxxnx", {6, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        ErrMsg err;
        EXPECT_EQ(toMap(c.counts, c.list, err), c.map);
        ASSERT_OK(err);
        V counts(5, -1), list(20, 0);
        std::int32_t length = -1;
        // The map is read for both letters. For 'n' the expected counts are what 'x' leaves over,
        // such as 4, 0, 1, 0, 3 in the third case; ssctl accepting them shows that the columns of
        // the two letters fill each variable.
        for (char letter : {'x', 'n'}) {
            V expected = c.counts;
            if (letter == 'n')
                for (std::size_t v = 0; v < expected.size(); ++v) expected[v] = kNcp[v] - c.counts[v];
            ssctl(letter, 1, c.map, 5, kNcp, 0, expected, "MMLIST", 0, list, length, err);
            ASSERT_OK(err);
            if (letter == 'x') {
                EXPECT_EQ(V(list.begin(), list.begin() + length), c.entriesBack);
            }
        }
    }
}

TEST_F(ComponentLists, MapIntoAWiderMapKeepsOtherLettersWithoutFill)
{
    std::string map = "abcdefghijklmnopq";
    ErrMsg err;
    ssltc2(1, 'x', 'n', V{1, 0, 1, 0, 0}, V{3}, kNcp, kTotal, 5, map, 3, err);
    ASSERT_OK(err);
    // The layout starts at column 3, so component 3 of variable 1 lands on column 5 and the single
    // component of variable 3 on column 3 + 9 = 12. The other letters survive because this call
    // does not fill.
    EXPECT_EQ(map, "abcdxfghijkxmnopq");
    // The range must lie within the map.
    ssltc('x', 'n', V{0, 0, 0, 0, 0}, {}, kNcp, kTotal, 5, map, 5, err);
    // Starting at column 5, the 14 columns would end at 18, one past the 17 letters; a start at 4
    // would still fit.
    EXPECT_TRUE(err.startsWith("E--TYPE: 1  POSITION: 110")) << err.text();
}

TEST_F(ComponentLists, MapToListChecksCountsAndRoom)
{
    const std::string map = "xnxnnnxxxnnnnx";
    V list(2, 0);
    std::int32_t length = 0;
    ErrMsg err;
    // A variable without components is passed over, whatever its expected count.
    V list2(10, 0);
    ssctl('x', 1, map, 5, kNcp, 0, V{2, 3, 0, 99, 1}, "MMLIST", 0, list2, length, err);
    ASSERT_OK(err);
    // Variable 2 is full and adds no entries, so the list joins 1 and 3 of variable 1 with 4 of
    // variable 5. The 99 expected for variable 4 does no harm, as it has no columns to count.
    EXPECT_EQ(V(list2.begin(), list2.begin() + length), (V{1, 3, 4}));

    // Variable 2 has three 'x' but two are expected; such a disagreement counts as an internal
    // error.
    ssctl('x', 1, map, 5, kNcp, 0, V{2, 2, 0, 0, 1}, "MMLIST", 0, list2, length, err);
    EXPECT_TRUE(err.startsWith("E-Count mismatch"));
    EXPECT_TRUE(internalError());

    startRun();
    err = ErrMsg();
    // Three entries are needed and list has room for two, so the call must refuse and name the
    // limit MMLIST.
    ssctl('x', 1, map, 5, kNcp, 0, V{2, 3, 0, 0, 1}, "MMLIST", 0, list, length, err);
    EXPECT_TRUE(err.startsWith("E-Parameter value problem")) << err.text();
    EXPECT_TRUE(terminalHas("MMLIST")) << terminalText();
}

TEST_F(ComponentLists, ComplementsOfEmptyFullAndPartLists)
{
    struct Case {
        V counts;
        V list;
        V countsOut;
        V listOut;
    };
    // In the last case variable 1 chose 5 and 2, which leaves 1, 3, 4, 6; variable 5 chose 3,
    // which leaves 1, 2, 4. Variable 3 goes from empty to full, so it has count 1 and still no
    // entries.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {}, {6, 3, 1, 0, 4}, {}},
        {{6, 3, 1, 0, 4}, {}, {0, 0, 0, 0, 0}, {}},
        {{2, 3, 0, 0, 1}, {5, 2, 3}, {4, 0, 1, 0, 3}, {1, 3, 4, 6, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        V countsOut(5, -1), listOut(20, -1), work(6, 0);
        std::int32_t length = -1;
        ErrMsg err;
        opptr(5, kNcp, c.counts, c.list, countsOut, length, listOut, work, err);
        ASSERT_OK(err);
        EXPECT_EQ(countsOut, c.countsOut);
        EXPECT_EQ(V(listOut.begin(), listOut.begin() + length), c.listOut);
    }
}

// An entry outside its variable, or repeated, cannot give a complement: it
// is refused before it marks anything (it would otherwise mark past the
// work array, sized for the largest variable).
TEST_F(ComponentLists, ComplementRefusesEntriesOutsideTheVariable)
{
    // Variable 1 has 6 components, so 7 and 1000000 lie above its range and 0 below it. In {1, 1}
    // the count of 2 calls for 4 remaining components, yet 5 are unnamed.
    for (const V& list : {V{1, 7}, V{1, 1}, V{0, 3}, V{1, 1000000}}) {
        startRun();
        V countsOut(5, 0), listOut(20, 0), work(6, 0);
        std::int32_t length = 0;
        ErrMsg err;
        opptr(5, kNcp, V{2, 0, 0, 0, 0}, list, countsOut, length, listOut, work, err);
        EXPECT_TRUE(err.startsWith("E-addition check failed")) << list[1];
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: OPPTR)"));
    }
    // The output list's room is checked under MMLIST.
    V countsOut(5, 0), listOut(3, 0), work(6, 0);
    std::int32_t length = 0;
    ErrMsg err;
    opptr(5, kNcp, V{0, 0, 0, 0, 0}, {}, countsOut, length, listOut, work, err);
    ASSERT_OK(err);   // all complements are full counts: no entries
    // Choosing one of six leaves five entries, more than the three that listOut can hold.
    opptr(5, kNcp, V{1, 0, 0, 0, 0}, V{2}, countsOut, length, listOut, work, err);
    EXPECT_TRUE(err.startsWith("E-Parameter value problem"));
    EXPECT_TRUE(terminalHas("MMLIST"));
}

TEST_F(ComponentLists, WalkerMovesOnlyPastPartlyChosenVariables)
{
    const V list{2, 5, 3};
    ListWalker w(list);
    // An empty result means "all" as well as "none", so a caller has to look at the count to tell
    // them apart. Neither moves the pointer, since such variables own no entries.
    EXPECT_TRUE(w.next(6, 6).empty());   // all
    EXPECT_EQ(w.pointer(), 0);
    EXPECT_TRUE(w.next(0, 3).empty());   // none
    EXPECT_EQ(w.pointer(), 0);
    const auto a = w.next(2, 6);
    EXPECT_EQ(V(a.begin(), a.end()), (V{2, 5}));
    // Two entries are asked for and one is left: the walker hands over what there is and raises
    // shortList() instead of reading past the end.
    const auto b = w.next(2, 4);         // the list holds one more only
    EXPECT_EQ(V(b.begin(), b.end()), (V{3}));
    EXPECT_TRUE(w.shortList());
}

TEST_F(ComponentLists, PositionMapsValuesAndOneComponentChoice)
{
    V pos(6, -1);
    const V list{5, 2};
    ListWalker w(list);
    cntpos(6, 0, w, pos);
    EXPECT_EQ(pos, (V{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(w.pointer(), 0);
    cntpos(6, 2, w, pos);
    // Each chosen component gets its place in the list and the others 0: the list is 5, 2, so
    // component 5 gets 1 and component 2 gets 2.
    EXPECT_EQ(pos, (V{0, 2, 0, 0, 1, 0}));
    EXPECT_EQ(w.pointer(), 2);
    // With all three chosen the list is not consulted and the positions are simply 1, 2, 3. This
    // works even though the walker already stands at the end.
    cntpos(3, 3, w, pos);
    EXPECT_EQ(V(pos.begin(), pos.begin() + 3), (V{1, 2, 3}));

    V marks(6, 0);
    // A new walker is needed because w has used up its entries.
    ListWalker w2(list);
    vlset(6, 2, 7, w2, marks);
    EXPECT_EQ(marks, (V{0, 7, 0, 0, 7, 0}));

    V counts(5, -1);
    std::int32_t length = -1;
    // Variables of one component are chosen where the second array is not 0. Variable 2 has three
    // components and variable 3 has a 0, so three variables remain. Each is thereby chosen in
    // full, hence the list length of 0.
    EXPECT_EQ(mcptr(5, V{1, 3, 1, 1, 1}, V{1, 1, 0, 1, 1}, counts, length), 3);
    EXPECT_EQ(counts, (V{1, 0, 0, 1, 1}));
    EXPECT_EQ(length, 0);
}

TEST_F(ComponentLists, MembershipFlagsOverTheFirstSelection)
{
    // Selection 1: all of variable 1, components 1 and 3 of variable 2,
    // nothing of 3, all of 5.  Selection 2 within it.
    V flags(20, -1), work(6, 0);
    std::int32_t n = 0, ones = 0;
    ErrMsg err;
    sbset(5, kNcp, V{6, 2, 0, 0, 4}, V{1, 3}, V{2, 1, 0, 0, 4}, V{6, 2, 3}, flags, n, ones, work, err);
    ASSERT_OK(err);
    // Flags run over the 6 + 2 + 4 = 12 components of selection 1, not over all 14. Variable 1 has
    // flags at 2 and 6; variable 2 offers 1 and 3, of which 3 is in selection 2; all four of
    // variable 5 count. That makes 2 + 1 + 4 = 7 ones.
    EXPECT_EQ(V(flags.begin(), flags.begin() + n), (V{0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ones, 7);

    V small(3, 0);
    // Selection 1 has six components, so three flags are too few. The later call has enough flags
    // but a work array of two for a variable of six, and reports another position.
    sbset(5, kNcp, V{6, 0, 0, 0, 0}, {}, V{0, 0, 0, 0, 0}, {}, small, n, ones, work, err);
    EXPECT_TRUE(err.startsWith("E--TYPE: 3  POSITION: 120")) << err.text();
    startRun();
    err = ErrMsg();
    V tiny(2, 0);
    sbset(5, kNcp, V{6, 0, 0, 0, 0}, {}, V{0, 0, 0, 0, 0}, {}, flags, n, ones, tiny, err);
    EXPECT_TRUE(err.startsWith("E--TYPE: 3  POSITION: 110")) << err.text();
}

TEST_F(ComponentLists, CompactPrinting)
{
    ErrMsg err;
    const V list{1, 2, 3, 5, 7, 8};
    prcmp(0, list, 6, 0, 80, err);
    ASSERT_OK(err);
    // The run 1, 2, 3 is shortened to a range, while the pair 7, 8 is still written out.
    EXPECT_EQ(terminal(), (Lines{"  1 - 3, 5, 7, 8"}));

    // A list longer than one line goes on, each line starting with a blank
    // and each cut line ending with a comma.
    clearOutput();
    V many;
    // Odd numbers have no neighbours to join into ranges, so all 15 must be printed singly and the
    // text has to be split over lines.
    for (std::int32_t k = 1; k <= 30; k += 2) many.push_back(k);
    prcmp(0, many, 15, 0, 20, err);
    ASSERT_OK(err);
    ASSERT_GE(terminal().size(), 2U);
    std::string joined;
    for (const auto& line : terminal()) {
        EXPECT_EQ(line.substr(0, 2), "  ") << line;
        EXPECT_LE(line.size(), 22U) << line;
        // Removing the two leading blanks and joining with one blank gives back the full text only
        // if each cut line kept its comma.
        joined += (joined.empty() ? "" : " ") + line.substr(2);
    }
    EXPECT_EQ(joined, "1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29");
}

TEST_F(ComponentLists, ListArraysAreSizedWithoutThrowing)
{
    ComponentList list;
    ASSERT_TRUE(list.allocate(3, 4));
    EXPECT_EQ(list.counts, V(3, 0));
    EXPECT_EQ(list.length(), 4);
    // Marks the old contents, so that a failed allocate() which cleared or replaced the counts
    // would be noticed below.
    list.counts[0] = 7;
    {
        services::FailAllocations fail(1, 1);   // the entries cannot be had
        EXPECT_FALSE(list.allocate(5, 9));
    }
    EXPECT_EQ(list.counts, (V{7, 0, 0}));      // left as it was
    EXPECT_EQ(list.length(), 4);
    // An impossible size and a negative number of variables are both answered with false, not with
    // an exception.
    EXPECT_FALSE(list.allocate(2, std::int64_t{1} << 40));
    EXPECT_FALSE(list.allocate(-1, 0));
}

TEST_F(ComponentLists, CopyAndEmpty)
{
    V counts(3, 0), list(2, 0);
    std::int32_t length = 0;
    // The counts are copied in full, but the copy has room for two of the three entries. length
    // reports what was stored, so it can be less than the counts call for.
    eqptr(3, V{1, 4, 0}, 3, V{9, 8, 7}, counts, length, list);
    EXPECT_EQ(counts, (V{1, 4, 0}));
    EXPECT_EQ(length, 2);   // cut at the room of the copy
    zroptr(3, counts, length);
    EXPECT_EQ(counts, (V{0, 0, 0}));
    EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace closure
