// Component numbers and texts over hand-made tables: numbers to positions
// and back, the argument and component texts (names, positions, brackets,
// the room), and the names of left-hand-side columns and condensed rows.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "closure/componenttext.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::RunFixture;

// Sets: 1 COM (food, mfg, services), 2 REG (usa, eu), 3 IND (4 elements,
// names unknown), 4 LONG (one 12-character name).
struct Sets {
    // The four vectors run in parallel by set number. An offset is the 1-based place of a set's
    // first name in elements: COM fills 1 to 3, REG 4 and 5, LONG 6. IND has state 'u' and adds no
    // names, so its offset 6 is the same as LONG's. A new set needs an entry in each of sizes,
    // states, offsets and names, and its names in elements only when its state is 'k'.
    std::vector<std::int32_t> sizes{3, 2, 4, 1};
    std::vector<char> states{'k', 'k', 'u', 'k'};
    std::vector<std::int32_t> offsets{1, 4, 6, 6};
    std::vector<std::string> names{padded("COM", 12), padded("REG", 12), padded("IND", 12), padded("LONG", 12)};
    std::vector<std::string> elements{padded("food", 12), padded("mfg", 12), padded("services", 12),
                                      padded("usa", 12), padded("eu", 12), "ABCDEFGHIJKL"};
    SetTables view() const { return {sizes, states, offsets, names, elements}; }
};

// These are 1-based places in the tables of Sets. Their order must follow the order of the entries
// there, since the argument lists below hold these numbers.
enum : std::int32_t { COM = 1, REG = 2, IND = 3, LONG = 4 };

// Objects given as (name, argument sets), flattened as the model tables
// hold them.
struct Objects {
    std::vector<std::string> names;
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> sets;
    // Returns the 1-based number of the object just added, which is the number the routines under
    // test take. The argument sets go end to end into one flat list, so an object's own sets start
    // after the counts of all earlier objects. With TOTAL(), p_X(COM) and SHARE(COM,REG) the
    // counts are 0, 1, 2 and SHARE's sets begin at the second entry.
    std::int32_t add(const std::string& name, const std::vector<std::int32_t>& args)
    {
        names.push_back(padded(name, 20));
        counts.push_back(static_cast<std::int32_t>(args.size()));
        sets.insert(sets.end(), args.begin(), args.end());
        return static_cast<std::int32_t>(names.size());
    }
    ObjectTables view() const { return {static_cast<std::int32_t>(names.size()), names, counts, sets}; }
};

class ComponentText : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // The flag lives in the global run state, not in the ErrMsg, so a test that looks at it after
    // several calls needs a fresh run between them.
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }
    // Takes the length as the routine reported it. A negative length turns into a huge count and
    // gives the whole text, so a length that was not set shows up as a failed comparison rather
    // than as an exception.
    static std::string cut(const std::string& text, std::int32_t length)
    {
        return text.substr(0, static_cast<std::size_t>(length));
    }
    Sets sets;
};

// ---- zvcnta and zvparg ----

TEST_F(ComponentText, NumbersAndPositionsAreInverse)
{
    // Every component of a 3 x 2 x 4 object, first argument fastest; the
    // positions come back to the number through zvparg.
    const std::vector<std::int32_t> sizes{3, 2, 4};
    // Counts along with the loops, so it equals a + 3(b - 1) + 6(c - 1) and ends at 24. The
    // innermost loop runs over the first argument because that one varies fastest.
    std::int32_t expected = 0;
    for (std::int32_t c = 1; c <= 4; ++c)
        for (std::int32_t b = 1; b <= 2; ++b)
            for (std::int32_t a = 1; a <= 3; ++a) {
                ++expected;
                // Fresh zeros for each number, so positions left from the previous one cannot pass
                // for a result.
                std::vector<std::int32_t> pos(3, 0);
                ErrMsg err;
                zvcnta(expected, 3, sizes, pos, err);
                ASSERT_OK(err);
                EXPECT_EQ(pos, (std::vector<std::int32_t>{a, b, c})) << expected;
                EXPECT_EQ(zvparg('f', 7, 3, sizes, pos, err), expected);
                ASSERT_OK(err);
            }
}

TEST_F(ComponentText, ComponentNumberErrors)
{
    // Each row breaks one rule: numbers start at 1, a 3 x 2 object ends at component 6, eight
    // arguments are over the limit (seven are accepted in HugeSetsStayDefined), and a set of size
    // 0 cannot be divided by.
    struct Case {
        std::int32_t component;
        std::int32_t nargs;
        std::vector<std::int32_t> sizes;
        const char* message;
    };
    const Case cases[] = {
        {0, 2, {3, 2}, "E-Argument out of range"},
        {-4, 1, {3}, "E-Argument out of range"},
        {7, 2, {3, 2}, "E-CMPNO too big"},
        {1, 8, {1, 1, 1, 1, 1, 1, 1, 1}, "E-NARG too big"},
        {1, 2, {0, 2}, "E-Cannot divide by DIV here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        startRun();
        std::vector<std::int32_t> pos(c.sizes.size(), 0);
        ErrMsg err;
        zvcnta(c.component, c.nargs, c.sizes, pos, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(internalError());
        // A failure is visible in three places that must agree: the message, the internal-error
        // flag and the return line naming the routine on the terminal.
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVCNTA)")) << terminalText();
    }
}

TEST_F(ComponentText, LastComponentAndOnePast)
{
    const std::vector<std::int32_t> sizes{3, 2};
    std::vector<std::int32_t> pos(2, 0);
    ErrMsg err;
    zvcnta(6, 2, sizes, pos, err);
    ASSERT_OK(err);
    // Component 6 is 3 + (2 - 1) * 3, the last position of both arguments.
    EXPECT_EQ(pos, (std::vector<std::int32_t>{3, 2}));
    // A successful call writes nothing. That also makes the first terminal line below belong to
    // the failing call.
    EXPECT_EQ(terminalText(), "");

    zvcnta(7, 2, sizes, pos, err);
    EXPECT_TRUE(err.startsWith("E-CMPNO too big"));
    ASSERT_FALSE(terminal().empty());
    // Each position of the second argument covers three components, so (7 - 1) / 3 = 2 full blocks
    // lie before component 7, and the set of 2 has no third block. The numbers are printed as
    // reals with seven decimals.
    EXPECT_EQ(terminal()[0], " CMPNO=7, NARG=2, N1=2.0000000, SETSZ(NARG)=2.0000000");
}

// Sizes whose product passes every integer: the first components still
// have their positions, and the numbers are worked out without overflow.
TEST_F(ComponentText, HugeSetsStayDefined)
{
    const std::vector<std::int32_t> sizes(7, 1 << 30);
    std::vector<std::int32_t> pos(7, 0);
    ErrMsg err;
    zvcnta(2, 7, sizes, pos, err);
    ASSERT_OK(err);
    EXPECT_EQ(pos, (std::vector<std::int32_t>{2, 1, 1, 1, 1, 1, 1}));
    zvcnta(std::numeric_limits<std::int32_t>::max(), 7, sizes, pos, err);
    ASSERT_OK(err);
    // The largest number is 2^31 - 1. Less one it is 2^30 + (2^30 - 2), so one full block of the
    // first set is passed: the second position is 2 and the first is 2^30 - 2 + 1.
    EXPECT_EQ(pos, (std::vector<std::int32_t>{(1 << 30) - 1, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(zvparg('f', 7, 7, sizes, pos, err), std::numeric_limits<std::int32_t>::max());
    ASSERT_OK(err);
    EXPECT_FALSE(internalError());
}

// A number past the largest 32-bit component number is refused as an
// internal error (0 returned), never wrapped to another component.
TEST_F(ComponentText, NumberPastThirtyTwoBitsIsRefused)
{
    const std::vector<std::int32_t> sizes(7, 1 << 30);
    // The last position of every argument is component 2^210, far past even 64 bits, so a check
    // made after the arithmetic in a wider integer would come too late.
    const std::vector<std::int32_t> last(7, 1 << 30);
    struct Case {
        char order;
        std::vector<std::int32_t> positions;
    };
    const Case cases[] = {
        {'l', last},
        {'f', last},
        {'f', {1, 3, 1, 1, 1, 1, 1}},                     // 2^31 + 1
        {'l', {1, 1, 1, 1, 1, 3, 1}},                     // the same from the other end
    };
    for (const Case& c : cases) {
        startRun();
        ErrMsg err;
        // Component numbers start at 1, so 0 cannot be mistaken for a result.
        EXPECT_EQ(zvparg(c.order, 7, 7, sizes, c.positions, err), 0);
        EXPECT_TRUE(err.startsWith("E-Component number too big")) << err.text();
        EXPECT_TRUE(internalError());
    }
    // One past the largest: 2^30 + 1 * 2^30 = 2^31 (HugeSetsStayDefined
    // has the largest itself).
    startRun();
    ErrMsg err;
    EXPECT_EQ(zvparg('f', 7, 2, sizes, std::vector<std::int32_t>{1 << 30, 2}, err), 0);
    EXPECT_TRUE(err.startsWith("E-Component number too big")) << err.text();
}

TEST_F(ComponentText, ScalarObjectHasOneComponent)
{
    std::vector<std::int32_t> pos{42};
    ErrMsg err;
    zvcnta(1, 0, {}, pos, err);
    ASSERT_OK(err);
    EXPECT_EQ(pos[0], 42);   // nothing set
    // With no arguments there is nothing to add to the starting 1, so both orders agree.
    EXPECT_EQ(zvparg('f', 7, 0, {}, {}, err), 1);
    EXPECT_EQ(zvparg('l', 7, 0, {}, {}, err), 1);
    ASSERT_OK(err);
}

TEST_F(ComponentText, PositionsToNumber)
{
    // Eleven sizes serve several rows with smaller argument counts. Just the first nargs entries
    // count: ten sizes of 2 give 2^10 = 1024, seven give 2^7 = 128.
    const std::vector<std::int32_t> ten(11, 2);
    std::vector<std::int32_t> last(11, 2);   // the last element of every argument
    struct Case {
        char order;
        std::int32_t maxArgs;
        std::int32_t nargs;
        std::vector<std::int32_t> sizes;
        std::vector<std::int32_t> positions;
        std::int32_t number;
        const char* message;
    };
    // The order letter decides which argument varies fastest. Positions (2,1,3) in a 3 x 2 x 4
    // object are number 14 with 'f' (first fastest) and 11 with 'l' (last fastest). The limits
    // differ too: 'f' takes ten arguments and refuses eleven, 'l' takes seven and refuses eight.
    // The letter is case-sensitive, and maxArgs must be at least nargs.
    const Case cases[] = {
        {'f', 7, 3, {3, 2, 4}, {2, 1, 3}, 1 + 1 + 0 * 3 + 2 * 6, ""},
        {'l', 7, 3, {3, 2, 4}, {2, 1, 3}, ((2 - 1) * 2 + 1 - 1) * 4 + 3, ""},
        {'f', 11, 10, ten, last, 1024, ""},
        {'f', 11, 11, ten, last, 0, "E-Not implemented"},
        {'l', 10, 8, ten, last, 0, "E-Not implemented"},
        {'l', 7, 7, ten, last, 128, ""},
        {'f', 2, 3, {3, 2, 4}, {1, 1, 1}, 0, "E-MMARG is not large enough"},
        {'F', 7, 1, {3}, {1}, 0, "E-Unexpected FASTIN"},
        // No range test: a position past its set is taken as given.
        {'f', 7, 2, {3, 2}, {5, 1}, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.order) + std::to_string(c.nargs) + c.message);
        startRun();
        ErrMsg err;
        EXPECT_EQ(zvparg(c.order, c.maxArgs, c.nargs, c.sizes, c.positions, err), c.number);
        // An empty message marks a row that must succeed. In the failing rows the expected number
        // is 0.
        if (*c.message == '\0') {
            EXPECT_OK(err);
        } else {
            EXPECT_TRUE(err.startsWith(c.message)) << err.text();
            EXPECT_TRUE(internalError());
        }
    }
}

// ---- zvagst and zvatc2 ----

TEST_F(ComponentText, SetNamesInBrackets)
{
    const std::vector<std::int32_t> args{COM, REG, IND};
    std::string text = services::blanks(20);
    // Starts at a value no text can have, so the checks show that the routine sets the length
    // itself.
    std::int32_t len = -1;
    ErrMsg err;
    // Two separator characters are passed and just the first appears between the names.
    zvagst(3, args, sets.names, ";:", text, len, err);
    ASSERT_OK(err);
    EXPECT_EQ(cut(text, len), "(COM;REG;IND)");

    // The text still holds the list from the call above, so the blanks expected here show that an
    // empty argument list clears it.
    zvagst(0, args, sets.names, ",", text, len, err);
    ASSERT_OK(err);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(text, services::blanks(20));

    // "(COM,REG," leaves 3 characters, too few for "IND)".
    std::string small = services::blanks(12);
    zvagst(3, args, sets.names, ",", small, len, err);
    EXPECT_TRUE(err.startsWith("E--TYPE: 3  POSITION: 110")) << err.text();
    EXPECT_TRUE(internalError());
}

TEST_F(ComponentText, ArgumentTexts)
{
    struct Case {
        std::vector<std::int32_t> args;
        std::vector<std::int32_t> positions;
        bool quote;
        std::size_t room;
        const char* text;
    };
    // Brackets appear from two arguments on, and a scalar gets "1", its one component. The quote
    // switch affects names alone: an element of IND has no name, so its position is written bare.
    // In the exact-room rows ("food","usa") takes 1 + 6 + 1 + 5 + 1 = 14 characters, and the
    // 12-character name with its quotes also takes 14.
    const Case cases[] = {
        {{}, {}, true, 80, "1"},
        {{COM}, {2}, true, 80, R"("mfg")"},
        {{COM}, {3}, false, 80, "services"},
        {{IND}, {4}, true, 80, "4"},
        {{COM, REG}, {3, 2}, false, 80, "(services,eu)"},
        // Positions of a set whose names are unknown, mixed with names.
        {{IND, COM, IND}, {3, 1, 2}, true, 80, R"((3,"food",2))"},
        // Exactly the room needed.
        {{COM, REG}, {1, 1}, true, 14, R"(("food","usa"))"},
        {{LONG}, {1}, true, 14, R"("ABCDEFGHIJKL")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The size of the string is the room the routine has, so it is set per row and not padded
        // further.
        std::string text = services::blanks(c.room);
        std::int32_t len = 0;
        ErrMsg err;
        zvatc2(static_cast<std::int32_t>(c.args.size()), c.positions, c.args, sets.view(), ",", c.quote, text, len,
               err);
        ASSERT_OK(err);
        EXPECT_EQ(cut(text, len), c.text);
        EXPECT_EQ(services::trimmedView(text), c.text);
    }
}

TEST_F(ComponentText, ArgumentTextWithoutRoom)
{
    struct Case {
        std::vector<std::int32_t> args;
        std::vector<std::int32_t> positions;
        std::size_t room;
        const char* message;
        bool internal;
    };
    // The last column separates two kinds of failure. Running out of the caller's room is an
    // ordinary error and leaves the internal-error flag clear, while a number that fails to fit, a
    // position past the set's names or an eighth argument sets it. With 7 characters ("food" fills
    // the room including its bracket, and with 13 all but the closing bracket fits.
    const Case cases[] = {
        {{COM}, {1}, 5, "E-CHAR too short", false},                 // "food" quoted needs 6
        {{COM, REG}, {1, 1}, 13, "E-CHAR too short", false},        // no room for ")"
        {{COM, REG}, {1, 1}, 7, "E-CHAR too short", false},         // no room for the separator
        {{}, {}, 0, "E-CHAR too short", false},
        {{IND}, {3}, 0, "E-CHAR not long enough", true},            // the number fails in zvpitc
        {{COM}, {4}, 80, "E-Argument out of range", true},          // past the set's names
        {{COM, COM, COM, COM, COM, COM, COM, COM}, {1, 1, 1, 1, 1, 1, 1, 1}, 80, "E--TYPE: 1  POSITION: 110", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + c.message);
        startRun();
        std::string text = services::blanks(c.room);
        std::int32_t len = 0;
        ErrMsg err;
        zvatc2(static_cast<std::int32_t>(c.args.size()), c.positions, c.args, sets.view(), ",", true, text, len, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_EQ(internalError(), c.internal);
        // ZVATC2 is named whichever check failed, also when the failure came from a routine it
        // calls.
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVATC2)")) << terminalText();
    }
}

TEST_F(ComponentText, ComponentTexts)
{
    Objects objs;
    const std::int32_t total = objs.add("TOTAL", {});
    const std::int32_t px = objs.add("p_X", {COM});
    const std::int32_t share = objs.add("SHARE", {COM, REG});
    const std::int32_t mixed = objs.add("FLOW", {IND, REG});
    struct Case {
        std::int32_t object;
        std::int32_t component;
        const char* text;
    };
    // The component number is first split into positions, then named. SHARE is 3 x 2, so 5 = 2 + 1
    // * 3 gives (2,2), "mfg" and "eu". FLOW is 4 x 2, so 7 = 3 + 1 * 4 gives (3,2), and the 3
    // stays a number because IND's names are unknown.
    const Case cases[] = {
        {total, 1, "TOTAL"},
        {px, 2, R"(p_X("mfg"))"},
        {share, 5, R"(SHARE("mfg","eu"))"},
        {share, 6, R"(SHARE("services","eu"))"},
        {mixed, 7, R"(FLOW(3,"eu"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = services::blanks(40);
        std::int32_t len = 0;
        ErrMsg err;
        // The length comes back both as the return value and through len, and the two must match.
        EXPECT_EQ(zvcta2(c.object, c.component, objs.view(), sets.view(), ",", true, text, len, err), len);
        ASSERT_OK(err);
        EXPECT_EQ(cut(text, len), c.text);
        EXPECT_EQ(services::trimmedView(text), c.text);
    }

    // The text is cut at the caller's length; the length is the whole one.
    std::string shortText = services::blanks(8);
    std::int32_t len = 0;
    ErrMsg err;
    // Unlike zvatc2, which fails when its text does not fit, this routine succeeds with a short
    // target. SHARE(mfg,eu) has 13 characters and 8 are kept, so a caller can compare len with its
    // own room to see that something was cut.
    zvcta2(share, 5, objs.view(), sets.view(), ",", false, shortText, len, err);
    ASSERT_OK(err);
    EXPECT_EQ(shortText, "SHARE(mf");
    EXPECT_EQ(len, 13);
}

TEST_F(ComponentText, ComponentTextErrors)
{
    Objects objs;
    objs.add("SHARE", {COM, REG});
    const std::int32_t seven = objs.add("LONGNAME", {LONG, LONG, LONG, LONG, LONG, LONG, LONG});
    struct Case {
        std::int32_t object;
        std::int32_t component;
        const char* message;
        bool internal;
        const char* routine;
    };
    // Two objects exist, so 0 and 3 lie just outside on either side. Component 7 is one past the 3
    // x 2 components of SHARE.
    const Case cases[] = {
        {0, 1, "E-VCNO out of range", true, "ZVCTA2"},
        {3, 1, "E-VCNO out of range", true, "ZVCTA2"},
        {1, 7, "E-CMPNO too big", true, "ZVCNTA"},
        // Seven quoted 12-character names need 106 characters of the 100.
        {seven, 1, "E-CHAR too short", false, "ZVATC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        startRun();
        // Ample for the 106 characters, so the failure in the last row comes from the inner limit
        // and not from the caller's text.
        std::string text = services::blanks(200);
        std::int32_t len = 0;
        ErrMsg err;
        zvcta2(c.object, c.component, objs.view(), sets.view(), ",", true, text, len, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_EQ(internalError(), c.internal);
        EXPECT_TRUE(terminalHas(std::string("(ERROR RETURN FROM ROUTINE: ") + c.routine + ")")) << terminalText();
        // A failure in a called routine is reported by that routine and again by ZVCTA2. The first
        // two rows fail in ZVCTA2 itself and have one name to check.
        if (std::string(c.routine) != "ZVCTA2") {
            EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVCTA2)")) << terminalText();
        }
    }
}

// ---- eqdvlh and zveqn0 ----

// Condensed variables x(COM) wholly endogenous, y(REG) wholly exogenous,
// z(COM,REG) endogenous at components 2 and 5, w scalar endogenous, u(REG)
// endogenous at component 2: columns 1-3 x, 4-5 z, 6 w, 7 u.
struct Columns {
    Objects vars;
    std::vector<std::int32_t> components;
    std::vector<std::int32_t> endCounts;
    // Holds entries just for variables of mixed status. x and w are wholly endogenous and y has
    // none, so they use no entry even though x and w have counts; z takes 2 and 5, and u takes the
    // final 2. Reading by count alone would shift the entries.
    std::vector<std::int32_t> endList{2, 5, 2};
    Columns()
    {
        vars.add("x", {COM});
        vars.add("y", {REG});
        vars.add("z", {COM, REG});
        vars.add("w", {});
        vars.add("u", {REG});
        // Must follow the order of the add calls, each entry being the product of the variable's
        // set sizes, as 3 * 2 = 6 for z and 1 for the scalar w. The endogenous counts sum to the 7
        // columns.
        components = {3, 2, 6, 1, 2};
        endCounts = {3, 0, 2, 1, 1};
    }
    ColumnTables view() const { return {vars.view(), components, endCounts, endList}; }
};

TEST_F(ComponentText, ColumnTexts)
{
    const Columns columns;
    const char* expected[] = {R"(x("food"))",         R"(x("mfg"))",        R"(x("services"))", R"(z("mfg","usa"))",
                              R"(z("mfg","eu"))", "w",                  R"(u("eu"))"};
    for (std::int32_t col = 1; col <= 7; ++col) {
        SCOPED_TRACE(col);
        std::string text = services::blanks(60);
        std::int32_t len = 0;
        ErrMsg err;
        eqdvlh(col, columns.view(), {}, sets.view(), text, len, err);
        ASSERT_OK(err);
        EXPECT_EQ(cut(text, len), expected[col - 1]);
    }

    // Without labels: the listed component, not the offset in the variable.
    std::string text = services::blanks(60);
    std::int32_t len = 0;
    ErrMsg err;
    // Column 5 is the second of z's columns, and the second entry of its list is component 5.
    eqdvlh(5, columns.view(), LabelSwitches{true, false, true}, sets.view(), text, len, err);
    ASSERT_OK(err);
    EXPECT_EQ(cut(text, len), R"(Variable "z", component number 5)");
    EXPECT_EQ(services::trimmedView(text), R"(Variable "z", component number 5)");

    // One past the 3 + 2 + 1 + 1 = 7 columns.
    eqdvlh(8, columns.view(), {}, sets.view(), text, len, err);
    EXPECT_TRUE(err.startsWith("E-variable number not found")) << err.text();
    EXPECT_TRUE(internalError());
}

// Equations E_a(COM) status c, E_b(REG) eliminated, E_c(COM,REG) status c.
struct Rows {
    Objects eqs;
    // With the status test on, an equation of status 'e' takes no rows, leaving 3 + 6 = 9. With it
    // off all three count, 3 + 2 + 6 = 11.
    std::vector<char> status{'c', 'e', 'c'};
    Rows()
    {
        eqs.add("E_a", {COM});
        eqs.add("E_b", {REG});
        eqs.add("E_c", {COM, REG});
    }
    RowTables view() const { return {eqs.view(), status}; }
};

TEST_F(ComponentText, RowTexts)
{
    const Rows rows;
    struct Case {
        std::int32_t row;
        bool statusTest;
        const char* text;
    };
    // The same row number names different equations under the two settings. Row 4 is the first of
    // E_c when E_b is passed over, and the first of E_b otherwise; E_c then starts at row 6.
    const Case cases[] = {
        {3, true, R"(E_a("services"))"},
        // E_b has no rows, and E_c's sets are still found after its.
        {4, true, R"(E_c("food","usa"))"},
        {9, true, R"(E_c("services","eu"))"},
        {4, false, R"(E_b("usa"))"},
        {6, false, R"(E_c("food","usa"))"},
        {11, false, R"(E_c("services","eu"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = services::blanks(128);
        std::int32_t len = 0;
        ErrMsg err;
        zveqn0(c.row, {}, sets.view(), rows.view(), c.statusTest, text, len, err);
        ASSERT_OK(err);
        EXPECT_EQ(cut(text, len), c.text);
    }

    std::string text = services::blanks(128);
    std::int32_t len = 0;
    ErrMsg err;
    // Row 12 does not exist, yet this succeeds: with these switches the text is just the number
    // and needs no equation to be found.
    zveqn0(12, LabelSwitches{false, true, true}, sets.view(), rows.view(), true, text, len, err);
    ASSERT_OK(err);
    EXPECT_EQ(cut(text, len), "number 12");
    EXPECT_EQ(len, 9);

    // With labels on the row is looked up, and 10 is one past the 9 rows counted with the status
    // test.
    zveqn0(10, {}, sets.view(), rows.view(), true, text, len, err);
    EXPECT_TRUE(err.startsWith("E-EQBLNO problem no 1")) << err.text();
    EXPECT_TRUE(internalError());
}

}  // namespace
}  // namespace closure
