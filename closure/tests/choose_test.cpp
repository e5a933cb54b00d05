// Choosing the components of one variable: all or listed components, the
// checks made before anything is marked, the subset rule, the reports, and
// the add mode of shock statements, on the condensed variables of the toy
// model's pair: p(COM,REG) in columns 1-6, q(REG) 7-9 (levels name QLEV),
// g 10, $cp1_e 11-13, $cp1_d 14-16, $cp1_lb 17-19, $del_Comp 20.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/sh0x.hpp"
#include "closure/choose.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

constexpr std::size_t kColumns = 20;

class Choose : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        ASSERT_EQ(components, (V{6, 3, 1, 3, 3, 3, 1}));
        services::zvsrec(1);
        map = std::string(kColumns, 'u');
        counts.assign(7, 0);
        clearOutput();
    }
    // A closure choice: final letter x or n, temporary letter t.
    ChoiceRequest closure(std::string_view name, char which, const V& numbers, char letter = 'x')
    {
        list = numbers;
        ChoiceRequest r;
        r.subsetState = "exogenous";
        r.description = letter == 'x' ? "exogenous" : "endogenous";
        r.resultMap = map;
        r.name = name;
        r.which = which;
        r.finalLetter = letter;
        r.tempLetter = 't';
        r.listCount = static_cast<std::int32_t>(numbers.size());
        r.list = list;
        r.chosenCounts = counts;
        return r;
    }
    ChoiceResult choose(const ChoiceRequest& r, ErrMsg& err)
    {
        ChoiceResult result;
        cai1v2(choice(), r, result, err);
        return result;
    }
    std::string map;
    V counts;
    V list;
};

TEST_F(Choose, AllComponents)
{
    ErrMsg err;
    ChoiceResult r = choose(closure("q", 'a', {}), err);
    ASSERT_OK(err);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.variable, condensed("q"));
    EXPECT_EQ(r.fresh, 3);
    EXPECT_EQ(map.substr(6, 3), "xxx");
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(terminal(), (Lines{"  (All components of 'q' chosen to be exogenous.)"}));

    // Again: all were exogenous already; the count stays.
    clearOutput();
    r = choose(closure("Q", 'a', {}), err);
    ASSERT_OK(err);
    EXPECT_EQ(r.notNew, 3);
    EXPECT_EQ(r.fresh, 0);
    EXPECT_EQ(counts[1], 3);
    EXPECT_TRUE(terminalHas(" (3 of these components were already exogenous.)")) << terminalText();
}

TEST_F(Choose, ListedComponents)
{
    ErrMsg err;
    ChoiceResult r = choose(closure("p", 's', {5, 2, 3}), err);
    ASSERT_OK(err);
    EXPECT_EQ(map.substr(0, 6), "uxxuxu");
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(r.fresh, 3);
    EXPECT_EQ(terminal(),
              (Lines{"  (The following components of 'p' have been chosen to be exogenous :", "  2-3, 5"}))
        << terminalText();

    // No numbers: nothing marked, the "Zero components" line.
    clearOutput();
    r = choose(closure("p", 's', {}), err);
    ASSERT_OK(err);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(terminal(), (Lines{"  (Zero components of 'p' have been chosen to be exogenous.)"}));

    // By its levels name (the coefficient holding q's levels); the
    // messages use its own.
    clearOutput();
    r = choose(closure("QLEV", 's', {1}, 'n'), err);
    ASSERT_OK(err);
    EXPECT_EQ(map.substr(0, 9), "uxxuxu" "nuu");
    EXPECT_TRUE(terminalHas("components of 'q' have been chosen to be endogenous")) << terminalText();
}

// One bad number changes nothing, not even the good numbers before it.
TEST_F(Choose, RefusalsChangeNothing)
{
    struct Case {
        std::string name;
        char which;
        V numbers;
        Lines lines;
    };
    const Case cases[] = {
        {"p", 's', {2, 9}, {"  ", "  Component number 9 chosen is out of range.", "  Variable 'p' only has 6 components.",
                             "  (No change made to components of 'p'.)"}},
        {"p", 's', {0}, {"  ", "  Component number 0 chosen is out of range.", "  Variable 'p' only has 6 components.",
                         "  (No change made to components of 'p'.)"}},
        {"q", 's', {1, 2, 3, 1},
         {"  ", "  The number of components nominated (4) is out of range.", "  Variable 'q' only has 3 components.",
          "  (No change made to components of 'q'.)"}},
        {"qq", 'a', {}, {"  'qq' is not one of the variables."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int recovery : {1, 0}) {
            services::zvsrec(recovery);
            clearOutput();
            ErrMsg err;
            const ChoiceResult r = choose(closure(c.name, c.which, c.numbers), err);
            EXPECT_FALSE(r.done);
            EXPECT_EQ(map, std::string(kColumns, 'u'));
            EXPECT_EQ(counts, V(7, 0));
            if (recovery == 1) {
                ASSERT_OK(err);
                EXPECT_EQ(terminal(), c.lines);
            } else {
                EXPECT_TRUE(err.startsWith("E-Unexpected input in non-recovery mode"));
            }
        }
    }
}

// The subset rule of shock and status statements: only components carrying
// the subset letter (exogenous) may be chosen.
TEST_F(Choose, OnlyComponentsInTheSubset)
{
    // The closure: q's first and third components exogenous, $cp1_d none.
    std::string closureMap(kColumns, 'n');
    closureMap[6] = 'x';
    closureMap[8] = 'x';
    const V exogenous{0, 2, 0, 0, 0, 0, 0};
    const auto shock = [&](std::string_view name, char which, const V& numbers) {
        ChoiceRequest r = closure(name, which, numbers, 'y');
        r.description = "shocked";
        r.tempLetter = '?';
        r.useSubset = true;
        r.subsetMap = closureMap;
        r.subsetLetter = 'x';
        r.subsetCounts = exogenous;
        return r;
    };
    map = std::string(kColumns, 'n');
    ErrMsg err;
    ChoiceResult r = choose(shock("q", 'a', {}), err);
    ASSERT_OK(err);
    EXPECT_EQ(map.substr(6, 3), "yny");
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(terminal(),
              (Lines{"  (The following components of 'q' have been chosen to be shocked :", "  1, 3"}));

    // A listed component that is not exogenous, named by its elements.
    clearOutput();
    r = choose(shock("q", 's', {2}), err);
    ASSERT_OK(err);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(terminal(), (Lines{"  ", "  q(\"eu\") [this is component number 2] is not exogenous",
                                 "   and so it cannot be chosen to be shocked.",
                                 "  (No change made to components of 'q'.)"}))
        << terminalText();

    // A variable with no exogenous component: refused, unless the run
    // accepts that for shocks.
    clearOutput();
    r = choose(shock("$cp1_d", 'a', {}), err);
    ASSERT_OK(err);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(terminalHas(" No components of '$cp1_d' are exogenous.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Hence none can be chosen to be shocked."));
    blocks::sh0x().noneExogenousOk = 1;
    clearOutput();
    r = choose(shock("$cp1_d", 'a', {}), err);
    ASSERT_OK(err);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(terminal(), (Lines{"  (Zero components of '$cp1_d' have been chosen to be shocked.)"}));
    // "summed over" never refuses.
    blocks::sh0x().noneExogenousOk = 0;
    ChoiceRequest summed = shock("$cp1_d", 'a', {});
    summed.description = "summed over";
    r = choose(summed, err);
    ASSERT_OK(err);
    EXPECT_TRUE(r.done);
}

// Add mode: newly shocked components end "N", those shocked before "A" or
// "T"; a target over an additional shock counts as already shocked.
TEST_F(Choose, AddMode)
{
    std::string closureMap(kColumns, 'x');
    const V exogenous{6, 3, 1, 3, 3, 3, 1};
    struct Case {
        char letter;
        V numbers;
        std::string marks;   // p's six components after the call
        std::int32_t count;  // p's shocked count after the call (3 before)
        std::int32_t notNew;
        std::string line;
    };
    // p starts shocked "y", additional "a", target "t", then not shocked.
    const Case cases[] = {
        // A target over an additional shock counts as already shocked.
        {'t', {1, 2, 4}, "TTtNnn", 4, 1, "have been chosen to be \"tshocked\" :"},
        // An additional shock over a target does not; over "a" it does.
        {'a', {2, 3, 5}, "yAAnNn", 4, 1, "have been chosen to be \"ashocked\" :"},
        {'t', {3}, "yaTnnn", 3, 1, " (1 of these components were already \"tshocked\".)"},
        {'a', {1, 2, 3, 4, 5, 6}, "AAANNN", 6, 1, " (All components of 'p' chosen to be \"ashocked\".)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + std::to_string(c.numbers.size()));
        clearOutput();
        map = std::string(kColumns, 'n');
        map[0] = 'y';
        map[1] = 'a';
        map[2] = 't';
        counts = V{3, 0, 0, 0, 0, 0, 0};
        ChoiceRequest r = closure("p", 's', c.numbers, c.letter);
        r.description = "shocked";
        r.tempLetter = '?';
        r.useSubset = true;
        r.subsetMap = closureMap;
        r.subsetCounts = exogenous;
        ErrMsg err;
        const ChoiceResult result = choose(r, err);
        ASSERT_OK(err);
        EXPECT_EQ(map.substr(0, 6), c.marks);
        EXPECT_EQ(counts[0], c.count);
        EXPECT_EQ(result.notNew, c.notNew);
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
    }
}

TEST_F(Choose, InternalErrors)
{
    ErrMsg err;
    ChoiceRequest r = closure("p", 'z', {});
    choose(r, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected WHICH"));
    startRun();
    err = ErrMsg();
    r = closure("p", 'a', {});
    r.width = 81;
    choose(r, err);
    EXPECT_TRUE(err.startsWith("E-LINE not long enough"));
}

}  // namespace
}  // namespace closure
