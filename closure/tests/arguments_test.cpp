// Argument lists: reading them (whole, in parts, from a statement), the
// explanations of refused words, and the components they select, through
// subsets mapped out of order and intertemporal subsets, over the sets and
// condensed variables of the toy model's pair as a program reads them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/arguments.hpp"
#include "closure/tests/support/toykit.hpp"
#include "command/cmfaccess.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

// Gives each test the prepared toy model and an emptied terminal, so that the terminal lines a
// test compares come from its own calls.
class Arguments : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so without this
        // test prepare would run on a kit that was not set up.
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        clearOutput();
    }
    // Looks a set up by its trimmed, case-sensitive name. Set numbers start at 1, which leaves 0
    // free to mean that no set has the name.
    static std::int32_t setNumber(const std::string& name)
    {
        const auto& t5 = tables::hsinc5();
        for (std::int32_t s = 1; s <= t5.numst; ++s)
            if (services::trimmedView(t5.stnm(s)) == name) return s;
        return 0;
    }
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }
    // An argument that is a set has a blank element, which comes out of trimmedView as one blank;
    // the expected lists therefore show " " for it and not an empty string.
    static std::vector<std::string> elementsOf(const ArgumentList& a)
    {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < a.nargs; ++i)
            out.emplace_back(services::trimmedView(a.elements[static_cast<std::size_t>(i)]));
        return out;
    }
};

TEST_F(Arguments, ListsThatAreRead)
{
    struct Case {
        std::vector<std::string> parts;
        // One entry per argument: the set's number, or 0 where the argument is an element.
        V sets;
        std::vector<std::string> elements;
    };
    // Twelve characters between the quotes is the longest element accepted; the thirteen-letter
    // one in RefusedWordsAreExplained is refused.
    const std::string twelve = "\"abcdefghijkl\"";
    const std::int32_t REG = setNumber("REG"), COM = setNumber("COM");
    // A set that was not found would give 0, the same value that marks an element argument, and
    // the expected lists would lose their meaning.
    ASSERT_GT(REG, 0);
    ASSERT_GT(COM, 0);
    const Case cases[] = {
        {{"(COM,\"usa\")"}, {COM, 0}, {" ", "usa"}},
        {{"(com,reg)"}, {COM, REG}, {" ", " "}},
        {{"(COM,", "REG)"}, {COM, REG}, {" ", " "}},   // in two parts
        {{"(", "COM", ",", "\"eu\"", ")"}, {COM, 0}, {" ", "eu"}},
        {{"(" + twelve + ")"}, {0}, {"abcdefghijkl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts.front());
        ArgumentList a;
        ErrMsg err;
        // A list in one piece is passed as 'w'. One in several pieces goes in as 's' for the first
        // and 'c' for the rest, with a carrying the state between the calls: "(COM," is 's' and
        // "REG)" is 'c'.
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            clas(c.parts.size() == 1 ? 'w' : (i == 0 ? 's' : 'c'), c.parts[i], setList(), true, 7, false, a, err);
        ASSERT_OK(err);
        EXPECT_TRUE(a.closed && a.valid && a.goOn);
        EXPECT_EQ(V(a.sets.begin(), a.sets.begin() + a.nargs), c.sets);
        EXPECT_EQ(elementsOf(a), c.elements);
        EXPECT_EQ(terminalText(), "");
    }
}

TEST_F(Arguments, RefusedWordsAreExplained)
{
    struct Case {
        std::string text;
        bool elementsAllowed;
        // Column of the "?" mark, counted from 1 in text. It stands under the start of the refused
        // word, or one past the end when the text stops too early: "(COM" has 4 characters and
        // gives 5. The eighth REG starts at 2 + 7 * 4 = 30.
        std::size_t at;
        std::string explanation;
        bool goOn;
        // Stays true for wrong punctuation or an early end, and is false where a set or element is
        // itself refused.
        bool valid;
    };
    // After a refusal that lets the reading go on, the next word is read in
    // the same state: the ")" after a refused element is then no set name.
    const Case cases[] = {
        {"(COM,\"usa\")", false, 6, "Element names not allowed here", false, false},
        {"(\"abcdefghijklm\")", true, 2, "Element names are restricted to 12 characters.", false, false},
        {"(COM REG)", true, 6, "Expected ',' or ')'.", false, true},
        {"(XYZ,REG)", true, 2, "Unknown set name 'XYZ'.", false, false},
        {"(\"usa)", true, 2, "Element name must begin and end with \" and contain no spaces.", false, false},
        {"COM)", true, 1, "Expecting '('.", false, true},
        {"(COM,)", true, 6, "Expecting a set name", false, true},
        {"(REG,REG,REG,REG,REG,REG,REG,REG)", true, 30, "Too many arguments. At most 7 are allowed.", false, false},
        {"(COM,", true, 6, "Expecting set/element followed by ')' to end arguments", false, true},
        {"(COM,", false, 6, "Expecting set followed by ')' to end arguments", false, true},
        {"(COM", true, 5, "Expecting ')' to end arguments", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearOutput();
        ArgumentList a;
        ErrMsg err;
        clas('w', c.text, setList(), c.elementsAllowed, 7, false, a, err);
        ASSERT_OK(err);
        EXPECT_EQ(a.goOn, c.goOn);
        EXPECT_EQ(a.valid, c.valid);
        // At least three lines and not exactly three, because reading may continue after a refusal
        // and explain a second word.
        ASSERT_GE(terminal().size(), 3U) << terminalText();
        EXPECT_EQ(terminal()[0], " " + c.text);
        // Both lines start with one extra blank, so at - 1 further blanks put the mark under the
        // right character.
        EXPECT_EQ(terminal()[1], " " + std::string(c.at - 1, ' ') + "?");
        EXPECT_EQ(terminal()[2], " " + c.explanation);
    }
    // After an unknown set the "," that follows is read again as a set.
    clearOutput();
    ArgumentList a;
    ErrMsg err;
    clas('w', "(XYZ,REG)", setList(), true, 7, false, a, err);
    EXPECT_FALSE(a.closed);
    // Two refusals of three lines each. The second mark follows one leading blank and four more,
    // which is column 5, the "," of "(XYZ,REG)".
    ASSERT_EQ(terminal().size(), 6U);
    EXPECT_EQ(terminal()[4], "     ?");
    EXPECT_EQ(terminal()[5], " Expecting a set name");
}

TEST_F(Arguments, ListFromAStatement)
{
    ASSERT_OK(load({"exogenous p(COM, \"eu\") q ;", "exogenous p(COM,\"eu\") ;", "endogenous p (COM) ;"}));
    // The search restarts from stmt 0 on each pass and still moves on to the second exogenous
    // statement, as the word expected after the list shows: "q" for the first, ";" for the second.
    for (const std::string next : {"q", ";"}) {
        std::int32_t stmt = 0;
        ErrMsg err;
        command::cmgnck("exogenous", stmt, err);
        // Column 11 is the variable name p, since "exogenous " fills columns 1 to 10; the argument
        // list opens just after it.
        std::int32_t position = 11;
        ArgumentList a;
        cmgas(stmt, position, setList(), true, 7, a, err);
        ASSERT_OK(err);
        EXPECT_EQ(a.nargs, 2);
        EXPECT_EQ(elementsOf(a), (std::vector<std::string>{" ", "eu"}));
        std::string word(10, ' ');
        std::int32_t end = 0;
        // Reading on from position proves that cmgas moved it past the closing ")".
        command::cmgnwc(word, stmt, position, 0, end, err);
        EXPECT_EQ(services::trimmedView(word), next);
    }
    // Elements where they are not allowed.
    ASSERT_OK(load({"exogenous p(COM,\"eu\") ;"}));
    std::int32_t stmt = 0;
    ErrMsg err;
    command::cmgnck("exogenous", stmt, err);
    std::int32_t position = 11;
    ArgumentList a;
    cmgas(stmt, position, setList(), false, 7, a, err);
    // Read from a statement, a refused list becomes an error as well as an explanation; clas alone
    // leaves err clear for the same refusal.
    EXPECT_TRUE(err.startsWith("E-Error reading set arguments"));
    EXPECT_TRUE(terminalHas("Element names not allowed here"));
}

TEST_F(Arguments, ComponentsSelected)
{
    struct Case {
        std::string name;
        std::string list;
        // Components are numbered with the first argument running fastest. For p over COM (2) and
        // REG (3), component (c,r) is c + 2 * (r - 1): "eu" is r = 2 and gives 3 and 4, "mfg" is c
        // = 2 and gives 2, 4, 6. REGX maps to 3 then 1, so (COM,REGX) gives 5, 6, 1, 2.
        V components;
        // False when the numbers are not in ascending order, as happens when a subset's map runs
        // backwards.
        bool increasing;
    };
    // The kit has no variable over its intertemporal set or its set of
    // unknown names: two variables k(TIME) and z(IND) over the kit's sets
    // stand in for them.
    const std::vector<std::string> extraNames{services::padded("k", 15), services::padded("z", 15)};
    // One argument for each of the two variables, so the set list below has one entry for each.
    const V extraArgCounts{1, 1};
    const V extraArgSets{setNumber("TIME"), setNumber("IND")};
    const NamedVariables extra{{2, extraNames, extraArgCounts, extraArgSets}, false, {}};
    const Case cases[] = {
        {"p", "(COM,\"eu\")", {3, 4}, true},
        {"p", "(\"mfg\",REG)", {2, 4, 6}, true},
        {"QLEV", "(REG)", {1, 2, 3}, true},   // q by its levels name
        {"q", "(REG)", {1, 2, 3}, true},
        {"q", "(REGX)", {3, 1}, false},        // the subset's order, through its map
        {"k", "(TFWD)", {2, 3, 4}, true},      // intertemporal: by the offset
        {"p", "(COM,REGX)", {5, 6, 1, 2}, false},
        {"z", "(IND)", {1, 2, 3, 4}, true},
        {"$cp1_d", "(\"row\")", {3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.list);
        ArgumentList a;
        ErrMsg err;
        clas('w', c.list, setList(), true, 7, false, a, err);
        ASSERT_OK(err);
        // The call passes an offset of 2, so the components start at list[2]; found.count does not
        // include the two entries skipped.
        V list(12, 0);
        ComponentsFound found;
        const bool standIn = c.name == "k" || c.name == "z";
        clcmpa(c.name, a, runSetTables(), runSubsetTables(), standIn ? extra : named(), 10, "MMCOMP", 2, list, found,
               err);
        ASSERT_OK(err);
        EXPECT_TRUE(found.accepted);
        EXPECT_EQ(V(list.begin() + 2, list.begin() + 2 + found.count), c.components);
        EXPECT_EQ(found.increasing, c.increasing);
    }
}

TEST_F(Arguments, ArgumentListsRefused)
{
    struct Case {
        std::string name;
        std::string list;
        Lines lines;
    };
    const Case cases[] = {
        {"pp", "(COM)", {"  ", "  Unknown variable 'pp'."}},
        {"QLEV", "(COM,REG)", {"  ", "  Expected 1 arguments for variable 'QLEV', but found 2."}},
        {"q", "(\"food\")",
         {"  ", "  Argument number 1 of variable 'q' is '\"food\"'.", "  ",
          "   This is not an element of the required set 'REG'."}},
        {"p", "(COM,TIME)",
         {"  ", "  Argument number 2 of variable 'p' is 'TIME'.", "   This is not a subset of the required set 'REG'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.list);
        ArgumentList a;
        ErrMsg err;
        clas('w', c.list, setList(), true, 7, false, a, err);
        ASSERT_OK(err);
        V list(12, 0);
        ComponentsFound found;
        // The same refusal is tried in both modes: with recovery on it is explained and err stays
        // clear, with recovery off it ends in an error.
        for (int recovery : {1, 0}) {
            services::zvsrec(recovery);
            clearOutput();
            err = ErrMsg();
            clcmpa(c.name, a, runSetTables(), runSubsetTables(), named(), 10, "MMCOMP", 0, list, found, err);
            EXPECT_FALSE(found.accepted);
            if (recovery == 1) {
                ASSERT_OK(err);
                EXPECT_EQ(terminal(), c.lines);
            } else {
                EXPECT_TRUE(err.startsWith("E-Unexpected input in non-recovery mode")) << err.text();
            }
        }
    }
    // Levels names not allowed.
    ArgumentList a;
    ErrMsg err;
    clas('w', "(REG)", setList(), true, 7, false, a, err);
    V list(12, 0);
    ComponentsFound found;
    // The loop above ended with recovery off, and that setting outlives it; left so, the refused
    // levels name would end in an error.
    services::zvsrec(1);
    clcmpa("QLEV", a, runSetTables(), runSubsetTables(), named(false), 10, "MMCOMP", 0, list, found, err);
    ASSERT_OK(err);
    EXPECT_FALSE(found.accepted);
    // This list selects 2 * 3 = 6 components of p, more than the room of 4 passed next. Lack of
    // room is an error even with recovery on, and the message names the parameter handed in.
    clas('w', "(COM,REG)", setList(), true, 7, false, a, err);
    // Too little room.
    clcmpa("p", a, runSetTables(), runSubsetTables(), named(), 4, "MMCOMP", 0, list, found, err);
    EXPECT_TRUE(err.startsWith("E-Parameter value problem")) << err.text();
    EXPECT_TRUE(terminalHas("MMCOMP"));
    // An element with its set after ":" (the colon form) names no
    // components: it is found in the variable's set, then refused.
    err = ErrMsg();
    clas('w', "(\"eu\":REG)", setList(), true, 7, true, a, err);
    ASSERT_OK(err);
    // A negative entry marks the colon form, where a plain element gives 0 and a set its positive
    // number. Without it the next call would test something else.
    ASSERT_LT(a.sets[0], 0);
    clcmpa("q", a, runSetTables(), runSubsetTables(), named(), 10, "MMCOMP", 0, list, found, err);
    // Recovery is still on here, so this refusal is an error in either mode and not an explained
    // one.
    EXPECT_TRUE(err.startsWith("E-Unexpected ARG value")) << err.text();
    EXPECT_FALSE(found.accepted);
}

}  // namespace
}  // namespace closure
