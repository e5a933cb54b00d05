// Component-number lists: the reader's words, ranges, commas and end
// rules, lists read in parts, duplicates, room, and a variable's numbers
// read from a stored Command-file statement.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/numberlist.hpp"
#include "closure/tests/support/toykit.hpp"
#include "command/cmfaccess.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

class NumberLists : public command::testing::CmfFixture {
protected:
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }

    // Reads the parts (the first with 's', then 'c', the last with 'e';
    // one part alone with 'w').
    NumberListResult read(const std::vector<std::string>& parts, NumberListSetup setup, ErrMsg& err)
    {
        list_.assign(static_cast<std::size_t>(std::max(setup.capacity, 1)), 0);
        setup.list = list_;
        NumberListResult r;
        for (std::size_t i = 0; i < parts.size() && !err.isError(); ++i) {
            const char action = parts.size() == 1 ? 'w' : (i == 0 ? 's' : (i + 1 == parts.size() ? 'e' : 'c'));
            clcmp2(action, parts[i], setup, r, err);
            if (!r.ok) break;
        }
        return r;
    }
    V numbers(const NumberListResult& r, std::int32_t start = 0) const
    {
        return V(list_.begin() + start, list_.begin() + start + r.count);
    }
    static NumberListSetup setup(std::int32_t capacity = 50)
    {
        NumberListSetup s;
        s.capacity = capacity;
        s.capacityName = "MMCOMP";
        s.endAtSemicolon = true;
        return s;
    }
    V list_;
};

TEST_F(NumberLists, WordsRangesAndCommas)
{
    struct Case {
        std::vector<std::string> parts;
        V numbers;
        bool increasing;
    };
    const Case cases[] = {
        {{"1 3 5 - 9 ;"}, {1, 3, 5, 6, 7, 8, 9}, true},
        {{"1,3,5-9;"}, {1, 3, 5, 6, 7, 8, 9}, true},
        {{"5 - 9 , 12 ;"}, {5, 6, 7, 8, 9, 12}, true},
        {{"1 3", "5 -", "9 ;"}, {1, 3, 5, 6, 7, 8, 9}, true},   // in parts, a range across two
        {{"1", "3,", "5"}, {1, 3, 5}, true},                   // the last part ends the list
        {{"7 2 ;"}, {7, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts.front());
        ErrMsg err;
        const NumberListResult r = read(c.parts, setup(), err);
        ASSERT_OK(err);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(numbers(r), c.numbers);
        EXPECT_EQ(r.increasing, c.increasing);
    }
}

// Each refusal: the text, "?" under the offending word, one line saying why.
TEST_F(NumberLists, RefusalsAreExplainedUnderTheWord)
{
    struct Case {
        std::string text;
        std::size_t at;   // the offending word's first character
        std::string explanation;
    };
    const Case cases[] = {
        {"5 - 9 , , 12 ;", 9, " Expecting an integer."},
        {"9 - 5 ;", 5, " Input of the form M - N is only accepted if M is less than or equal to N."},
        {"3 5 3 ;", 5, " Number 3 is duplicated."},
        {"1 - 5 20 3 - 4 ;", 14, " Number 3 is duplicated."},   // the first in list order
        {"10 1 - 20 ;", 8, " Number 10 is duplicated."},
        {"5 - 9 x ;", 7, " Expecting ',' or an integer."},
        {"1 - ;", 5, " Expecting an integer."},
        {"1\t3 3 ;", 5, " Number 3 is duplicated."},   // a tab above the marker is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearOutput();
        ErrMsg err;
        const NumberListResult r = read({c.text}, setup(), err);
        ASSERT_OK(err);
        EXPECT_FALSE(r.ok);
        // (the output engine notes each line where it showed a tab as "?")
        Lines shownLines;
        for (const auto& line : terminal())
            if (line.rfind(" [[", 0) != 0) shownLines.push_back(line);
        ASSERT_EQ(shownLines.size(), 3U) << terminalText();
        std::string marker(c.at - 1, ' ');
        for (std::size_t k = 0; k + 1 < c.at; ++k)
            if (c.text[k] == '\t') marker[k] = '\t';
        marker += '?';
        const auto shown = [](std::string t) {
            for (char& ch : t)
                if (ch == '\t') ch = '?';
            return " " + t;
        };
        EXPECT_EQ(shownLines[0], shown(c.text));
        EXPECT_EQ(shownLines[1], shown(marker));
        EXPECT_EQ(shownLines[2], " " + c.explanation);
    }
}

TEST_F(NumberLists, DuplicatesKeptWhenAllowed)
{
    NumberListSetup s = setup();
    s.duplicatesAllowed = true;
    ErrMsg err;
    const NumberListResult r = read({"3 5 3 ;"}, s, err);
    ASSERT_OK(err);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(numbers(r), (V{3, 5, 3}));
    EXPECT_FALSE(r.increasing);
}

TEST_F(NumberLists, ExpectedCounts)
{
    struct Case {
        std::string text;
        bool ok;
        V numbers;
        std::string message;
    };
    const Case cases[] = {
        {"1 2 3", true, {1, 2, 3}, ""},
        {"1 2", false, {1, 2}, " Expected 3 integers but found 2."},
        {"1 2 3 4", false, {1, 2, 3}, " Expected 3 integers but found 4."},
        {"1 - 4", false, {1, 2, 3, 4}, " Expected 3 integers but found 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearOutput();
        NumberListSetup s = setup();
        s.endAtSemicolon = false;
        s.expected = 3;
        ErrMsg err;
        const NumberListResult r = read({c.text}, s, err);
        ASSERT_OK(err);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(numbers(r), c.numbers);
        EXPECT_EQ(terminalText().find(c.message) != std::string::npos, true) << terminalText();
    }
}

// Read in parts, a list with an expected count is done as soon as the
// count is reached with its last number pending; a number past it counts
// one too many without being stored.
TEST_F(NumberLists, ExpectedCountsInParts)
{
    NumberListSetup s = setup(3);
    s.endAtSemicolon = false;
    s.expected = 3;
    list_.assign(3, 0);
    s.list = list_;
    NumberListResult r;
    ErrMsg err;
    clcmp2('s', "1 2", s, r, err);
    ASSERT_OK(err);
    EXPECT_FALSE(r.done);
    clcmp2('c', "3", s, r, err);   // the third pending: done
    ASSERT_OK(err);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(numbers(r), (V{1, 2, 3}));

    clcmp2('s', "1 2 3", s, r, err);
    clcmp2('c', "4", s, r, err);   // three stored, a fourth pending: one too many, not stored
    ASSERT_OK(err);
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.count, 3);
    EXPECT_TRUE(terminalHas(" Expected 3 integers but found 4."));
}

TEST_F(NumberLists, EndAtTheFirstNonIntegerLeavesItForTheCaller)
{
    for (const std::string text : {"1 2 ;", "1 2 = x", "1 2 q(REG)", "1-2 ,q"}) {
        SCOPED_TRACE(text);
        NumberListSetup s = setup();
        s.endAtSemicolon = false;
        s.endAtNonInteger = true;
        ErrMsg err;
        const NumberListResult r = read({text}, s, err);
        ASSERT_OK(err);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.done);
        EXPECT_EQ(numbers(r), (V{1, 2}));
        const char next = text[static_cast<std::size_t>(r.end - 1)];
        EXPECT_TRUE(next == ';' || next == '=' || next == 'q' || next == ',') << r.end;
    }
}

TEST_F(NumberLists, RoomAndEndRulesAreChecked)
{
    // More numbers than the variable has components.
    NumberListSetup s = setup(3);
    s.check = true;
    s.name = "q";
    s.components = 3;
    ErrMsg err;
    NumberListResult r = read({"1 2 3 4 ;"}, s, err);
    EXPECT_TRUE(err.startsWith("E-Too many components specified"));
    EXPECT_TRUE(terminalHas(" You have specified at least 4 components of")) << terminalText();
    EXPECT_TRUE(terminalHas(" variable 'q' but this only has 3 components."));

    // A list too short for a possible list is the caller's.
    clearOutput();
    err = ErrMsg();
    r = read({"1 - 5 ;"}, setup(3), err);
    EXPECT_TRUE(err.startsWith("E-Parameter value problem"));
    EXPECT_TRUE(terminalHas("MMCOMP"));

    // Exactly one end rule.
    NumberListSetup both = setup();
    both.endAtNonInteger = true;
    err = ErrMsg();
    read({"1 ;"}, both, err);
    EXPECT_TRUE(err.startsWith("E-NTOT,ENDNI,ENDSCO problem"));
    EXPECT_TRUE(internalError());
}

// Positions are worked out in 64 bits: a range up to the largest integer
// asks for a position past every 32-bit number and is refused for room,
// never wrapped into a small one.
TEST_F(NumberLists, RangePositionsDoNotWrap)
{
    V list(10, 0);
    std::int32_t count = 2;
    bool increasing = true;
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    ListAppend a = prange(10, list, 5, 1, big, count, increasing);
    EXPECT_EQ(a.code, 3);
    EXPECT_EQ(a.value, std::int64_t{5} + 2 + big);
    EXPECT_EQ(count, 2);
    a = prange(10, list, 5, big - 2, big, count, increasing);
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(V(list.begin() + 7, list.end()), (V{big - 2, big - 1, big}));
    a = pone(10, list, 5, 1, count, increasing);
    EXPECT_EQ(a.code, 3);
    EXPECT_EQ(a.value, 11);
}

// A late mistake in a long word (the longest a statement reader passes is
// 256 characters) is explained, not an internal error.
TEST_F(NumberLists, LateMistakeInALongWordIsExplained)
{
    std::string text;
    for (std::int32_t k = 1; text.size() < 240; ++k) text += std::to_string(k) + ",";
    text += ",7;";
    ASSERT_LE(text.size(), 256U);
    ErrMsg err;
    const NumberListResult r = read({text}, setup(200), err);
    ASSERT_OK(err);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(terminalHas(" Expecting an integer."));
    EXPECT_FALSE(internalError());
}

// A variable and its numbers read from a stored statement, among the
// condensed variables of the toy model's pair (q's levels are held by the
// coefficient QLEV).
class StatementNumberLists : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
    }
};

TEST_F(StatementNumberLists, VariableAndItsNumbersFromAStatement)
{
    struct Case {
        std::string statement;
        std::string name;
        char kind;
        V numbers;
        std::string next;   // the word the caller reads next
    };
    const Case cases[] = {
        {"exogenous p 1 3 q ;", "p", 's', {1, 3}, "q"},
        {"exogenous p q ;", "p", 'a', {}, "q"},
        {"exogenous p 2-4,6 ;", "p", 's', {2, 3, 4, 6}, ";"},
        {"exogenous QLEV 1,3 ;", "QLEV", 's', {1, 3}, ";"},
        {"exogenous $cp1_e 2 $del_Comp ;", "$cp1_e", 's', {2}, "$del_Comp"},
        {"exogenous Q 3 ;", "Q", 's', {3}, ";"},
        // The list ends inside a word: the caller reads on from the word's
        // rest, not from the character before it.
        {"exogenous p 1-3,q ;", "p", 's', {1, 2, 3}, "q"},
        {"exogenous p 2,x ;", "p", 's', {2}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_OK(load({c.statement}));
        std::int32_t stmt = 0;
        ErrMsg err;
        command::cmgnck("exogenous", stmt, err);
        ASSERT_NE(stmt, 0);
        std::int32_t position = 11;
        V list(20, 0);
        NamedComponents result;
        cmgvcl(stmt, position, variableNames(), 20, "MMCOMP", list, result, err);
        ASSERT_OK(err);
        EXPECT_EQ(services::trimmedView(result.name), c.name);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(V(list.begin(), list.begin() + result.count), c.numbers);
        std::string word(20, ' ');
        std::int32_t end = 0;
        command::cmgnwc(word, stmt, position, 0, end, err);
        EXPECT_EQ(services::trimmedView(word), c.next);
    }
}

TEST_F(StatementNumberLists, StatementRefusals)
{
    struct Case {
        std::string statement;
        bool levels;
        std::string message;
        std::string line;
        std::string window = {};   // the statement and the "?" under the word shown
    };
    const Case cases[] = {
        {"exogenous zz ;", true, "E-Unknown variable", " 'zz' is not one of the variables (linear or levels).",
         "  exogenous zz ;\n            ?\n"},
        {"exogenous QLEV ;", false, "E-Unknown variable", " 'QLEV' is not one of the variables."},
        {"exogenous p 2 - 1 ;", true, "E- can not find components.", "is less than or equal to N."},
        {"exogenous q 1 2 3 1 ;", true, "E- can not find components.", " Number 1 is duplicated."},
        {"exogenous p 1-7 ;", true, "E-Too many components specified", " variable 'p' but this only has 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        services::zvsrec(0);
        clearOutput();
        ASSERT_OK(load({c.statement}));
        std::int32_t stmt = 0;
        ErrMsg err;
        command::cmgnck("exogenous", stmt, err);
        std::int32_t position = 11;
        V list(20, 0);
        NamedComponents result;
        cmgvcl(stmt, position, variableNames(c.levels), 6, "MMCOMP", list, result, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        if (!c.window.empty()) {
            EXPECT_TRUE(terminalHas(c.window)) << terminalText();
        }
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: CMGVCL)"));
    }
}

}  // namespace
}  // namespace closure
