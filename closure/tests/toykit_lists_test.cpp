// Component numbers, component texts and component lists over the toy
// model's pair as a program reads it: the sizes, set numbers and element
// names come from the set statements and the variable table of the pair,
// not from tables written by hand.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/componentlist.hpp"
#include "closure/componenttext.hpp"
#include "closure/install.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/stores.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using services::whole;

class ToyKitLists : public testing::ToyKitFixture {
protected:
    // The argument sizes of variable v of the pair's variable table.
    V sizesOf(std::int32_t v) const
    {
        const auto& m = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        std::int32_t first = 1;
        for (std::int32_t w = 1; w < v; ++w) first += m.vcnind(w);
        V sizes;
        for (std::int32_t k = 0; k < m.vcnind(v); ++k) sizes.push_back(t5.ssz(m.vcstn(first + k)));
        return sizes;
    }
    std::int32_t variableNumber(const std::string& name) const
    {
        const auto& m = tables::hsinc1();
        for (std::int32_t v = 1; v <= head.numvc; ++v)
            if (services::trimmed(m.vcnam(v)) == name) return v;
        return 0;
    }
    ObjectTables variables() const
    {
        const auto& m = tables::hsinc1();
        return {head.numvc, whole(m.vcnam), whole(m.vcnind), whole(m.vcstn)};
    }
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }
};

// Component numbers to positions and back, and the component's text, on the
// variables of the pair: first argument fastest, the sizes those the set
// statements gave (COM 2, REG 3).
TEST_F(ToyKitLists, ComponentNumbersAndTexts)
{
    struct Case {
        const char* variable;
        std::int32_t component;
        V positions;
        const char* text;         // unquoted, separator ","
        const char* quoted;
    };
    const Case cases[] = {
        {"p", 1, {1, 1}, "p(food,usa)", R"(p("food","usa"))"},
        {"p", 2, {2, 1}, "p(mfg,usa)", R"(p("mfg","usa"))"},
        {"p", 3, {1, 2}, "p(food,eu)", R"(p("food","eu"))"},
        {"p", 6, {2, 3}, "p(mfg,row)", R"(p("mfg","row"))"},
        {"q", 3, {3}, "q(row)", R"(q("row"))"},
        {"b", 2, {2}, "b(eu)", R"(b("eu"))"},
        {"g", 1, {}, "g", "g"},                           // a scalar: no positions, the bare name
        {"$cp1_e", 1, {1}, "$cp1_e(usa)", R"($cp1_e("usa"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + std::to_string(c.component));
        const std::int32_t v = variableNumber(c.variable);
        ASSERT_GT(v, 0);
        const V sizes = sizesOf(v);
        const auto nargs = static_cast<std::int32_t>(sizes.size());
        ErrMsg err;
        V positions(sizes.size(), -1);
        zvcnta(c.component, nargs, sizes, positions, err);
        ASSERT_OK(err);
        EXPECT_EQ(positions, c.positions);
        if (nargs > 0) {
            EXPECT_EQ(zvparg('f', 10, nargs, sizes, positions, err), c.component);
            ASSERT_OK(err);
        }
        for (bool quote : {false, true}) {
            std::string text(60, ' ');
            std::int32_t length = 0;
            zvcta2(v, c.component, variables(), runSetTables(), ",", quote, text, length, err);
            ASSERT_OK(err);
            EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), quote ? c.quoted : c.text);
        }
    }
}

// One past p's last component prints the numbers it failed on and is an
// internal error; component 0 fails on the range of the first argument.
TEST_F(ToyKitLists, ComponentNumbersOutsideP)
{
    const V sizes = sizesOf(variableNumber("p"));
    ASSERT_EQ(sizes, (V{2, 3}));
    struct Case {
        std::int32_t component;
        const char* message;
        Lines shown;
    };
    const Case cases[] = {
        {7, "E-CMPNO too big", {" CMPNO=7, NARG=2, N1=3.0000000, SETSZ(NARG)=3.0000000"}},
        {0, "E-Argument out of range", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        startRun();
        clearOutput();
        ErrMsg err;
        V positions(2, 0);
        zvcnta(c.component, 2, sizes, positions, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(internalError());
        for (const std::string& line : c.shown) {
            ASSERT_FALSE(terminal().empty());
            EXPECT_EQ(terminal()[0], line);
        }
        if (c.shown.empty()) {
            EXPECT_FALSE(terminalHas("CMPNO=")) << terminalText();
        }
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVCNTA)")) << terminalText();
    }
}

// A list of the kit's condensed variables to the closure map and back: the
// counts and entries survive, each variable's entries come back in
// increasing order, and the other letter gives the complement's counts.
TEST_F(ToyKitLists, ListMapListRoundTrips)
{
    ErrMsg err;
    prepare(err);
    ASSERT_OK(err);
    ASSERT_EQ(components, (V{6, 3, 1, 3, 3, 3, 1}));
    const auto nvar = static_cast<std::int32_t>(components.size());
    const std::int64_t total = 20;
    struct Case {
        V counts;
        V list;
        std::string map;
        V back;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, {}, std::string(20, 'n'), {}},
        {{6, 3, 1, 3, 3, 3, 1}, {}, std::string(20, 'x'), {}},
        // p partly, q wholly, the complementarity's expression partly, unordered.
        {{3, 3, 0, 2, 0, 0, 1}, {6, 1, 4, 3, 1}, "xnnxnx" "xxx" "n" "xnx" "nnn" "nnn" "x", {1, 4, 6, 1, 3}},
        // one component each of the variables of 3.
        {{0, 1, 1, 1, 1, 1, 0}, {2, 3, 1, 2}, "nnnnnn" "nxn" "x" "nnx" "xnn" "nxn" "n", {2, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        std::string map(static_cast<std::size_t>(total), '?');
        ssltc('x', 'n', c.counts, c.list, components, total, nvar, map, 1, err);
        ASSERT_OK(err);
        EXPECT_EQ(map, c.map);
        for (char letter : {'x', 'n'}) {
            V expected = c.counts;
            if (letter == 'n')
                for (std::size_t v = 0; v < expected.size(); ++v) expected[v] = components[v] - c.counts[v];
            V list(20, 0);
            std::int32_t length = -1;
            ssctl(letter, 1, map, nvar, components, 0, expected, "MMLIST", 0, list, length, err);
            ASSERT_OK(err) << letter;
            if (letter == 'x') {
                EXPECT_EQ(V(list.begin(), list.begin() + length), c.back);
            }
        }
    }
}

// Complements on the kit's component counts: the empty list's is the full
// one (no entries), the full list's is the empty one, and a partial list's
// complement puts the other components of each variable in order.
TEST_F(ToyKitLists, Complements)
{
    ErrMsg err;
    prepare(err);
    ASSERT_OK(err);
    const auto nvar = static_cast<std::int32_t>(components.size());
    struct Case {
        V counts;
        V list;
        V countsOut;
        V listOut;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, {}, {6, 3, 1, 3, 3, 3, 1}, {}},
        {{6, 3, 1, 3, 3, 3, 1}, {}, {0, 0, 0, 0, 0, 0, 0}, {}},
        {{3, 3, 0, 2, 0, 0, 1}, {6, 1, 4, 3, 1}, {3, 0, 1, 1, 3, 3, 0}, {2, 3, 5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.counts));
        V countsOut(7, -1), listOut(20, -1), work(6, 0);
        std::int32_t length = -1;
        opptr(nvar, components, c.counts, c.list, countsOut, length, listOut, work, err);
        ASSERT_OK(err);
        EXPECT_EQ(countsOut, c.countsOut);
        EXPECT_EQ(V(listOut.begin(), listOut.begin() + length), c.listOut);
    }
    // An entry past the variable's components is refused before any mark.
    startRun();
    V countsOut(7, -1), listOut(20, -1), work(6, 0);
    std::int32_t length = -1;
    opptr(nvar, components, V{0, 1, 0, 0, 0, 0, 0}, V{4}, countsOut, length, listOut, work, err);
    EXPECT_TRUE(err.startsWith("E-addition check failed")) << err.text();
}

// The arithmetic-problem report names the component through the installed
// namer, from the pair's variable table and element names.
TEST_F(ToyKitLists, ArithmeticReportNamesTheComponent)
{
    install();
    const std::int32_t p = variableNumber("p");
    ASSERT_GT(p, 0);
    std::string name = services::blanks(64);
    ErrMsg err;
    runVariableNamer()(p, 6, name, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmedView(name), R"(p("mfg","row"))");
    int found = 0;
    clearOutput();
    services::zvbas1().intarithproblem = true;
    services::zvapsc(0, variableNumber("q"), 2, "value", " ", runVariableNamer(), found, err);
    services::zvbas1().intarithproblem = false;
    EXPECT_TRUE(terminalHas(R"(q("eu"))")) << terminalText();
}

}  // namespace
}  // namespace closure
