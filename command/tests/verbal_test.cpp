/*
 * Checks the text, the line counts and the messages that the verbal description readers leave
 * behind, for descriptions from a Command file and for typed ones. A test loads statements or
 * queues typed lines, sets whether a Command file supplies the inputs, runs xqvdcf or vbdsc, and
 * then looks at the shared verbal_description() store and the captured terminal text. Since that
 * store and the run control settings are global, tests that go through several cases call SetUp
 * again before each new one.
 */
#include <array>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/tests/support/cmf_fixture.hpp"
#include "command/verbal.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

namespace command {

using namespace blocks;

namespace {

using services::ErrMsg;
using services::testing::Lines;

// Kept at namespace scope because MethodSummary::steps is a span: it must still point at live
// numbers after gragg246() has returned.
const std::array<std::int32_t, 3> kSteps{2, 4, 6};

// The name carries a trailing blank on purpose; the expected lines read "gragg." because vbdsce
// drops it.
MethodSummary gragg246()
{
    MethodSummary s;
    s.method = "gragg ";
    s.nmstsl = 3;
    s.steps = kSteps;
    s.subintervals = 1;
    return s;
}

// Takes only the first numdes lines, as the store may have spare blank ones after them. Trailing
// blanks go but leading ones stay, which the "  **end" and " ]" checks depend on.
std::vector<std::string> descLines()
{
    std::vector<std::string> out;
    const VerbalDescription& vd = verbal_description();
    for (std::int32_t k = 0; k < vd.numdes; ++k) out.push_back(services::trimmed(vd.desc[static_cast<std::size_t>(k)]));
    return out;
}

class Verbal : public testing::CmfFixture {
protected:
    // The file name has to be in place before xqvdcf runs, since vbdsce reads it from there.
    // Output is cleared after loading, so terminal checks see just what xqvdcf wrote. The error is
    // returned unchecked because some tests expect one.
    ErrMsg fromCommandFile(const Lines& lines, const std::string& cmfName = "sim.cmf")
    {
        ErrMsg err = load(lines);
        EXPECT_OK(err);
        services::zvscmf(1);
        services::assign(services::zvbas1().cmdfil, cmfName);
        clearOutput();
        xqvdcf(gragg246(), err);
        return err;
    }
};

TEST_F(Verbal, FromTheCommandFile)
{
    ASSERT_FALSE(
        fromCommandFile({"verbal description =", "Tariff cut of 10 per cent.", "Second line ;", "method = euler ;"})
            .isError());
    EXPECT_EQ(descLines(), (std::vector<std::string>{"Tariff cut of 10 per cent.", "Second line",
                                                     "[Solution method is gragg. Steps = 2,4,6.]",
                                                     "[CMF file: sim.cmf]"}));
    // Two text lines plus the three spare ones that xqvdcf asks for; the short file name leaves
    // one of them unused, so numdes is 4.
    EXPECT_EQ(verbal_description().mmdesc, 5);
    EXPECT_TRUE(terminalHas(" VERBAL DESCRIPTION IS AS FOLLOWS:"));
    EXPECT_TRUE(terminalHas("Tariff cut of 10 per cent."));
}

TEST_F(Verbal, CommandFileNameOnlyWhenThereIsRoomForAllOfIt)
{
    // Two lines are left after the method line: a name of up to 146
    // characters fits in them.
    for (const int length : {146, 147}) {
        SCOPED_TRACE(length);
        SetUp();
        const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'n') + ".cmf";
        ASSERT_OK(fromCommandFile({"verbal description =", "first ;"}, name));
        EXPECT_EQ(verbal_description().mmdesc, 4);
        // With 79 characters a line, 146 gives (146 + 11) / 79 + 1 = 2 lines, which just fit after
        // the text and method lines. 147 gives 158 / 79 + 1 = 3, so no part of the name is stored.
        EXPECT_EQ(verbal_description().numdes, length == 146 ? 4 : 2);
        if (length == 146) {
            // The opening "[CMF file: " takes 11 of the 79 columns, which leaves 68 for the name.
            EXPECT_EQ(descLines()[2], "[CMF file: " + std::string(68, 'n'));
        }
    }
}

// The method line as the description readers append it.
TEST_F(Verbal, MethodLines)
{
    const std::array<std::int32_t, 3> s246{2, 4, 6};
    const std::array<std::int32_t, 2> s35{3, 5};
    const std::array<std::int32_t, 1> s2{2};
    struct Case {
        const char* method;
        std::int32_t nmstsl;
        std::span<const std::int32_t> steps;
        std::int32_t subintervals;
        int automatic;
        const char* line;
    };
    // The Johansen rows show that steps, subintervals and automatic accuracy are all left out for
    // that method, whatever its case or trailing blanks. "johansen2" is a different name and lists
    // its steps.
    const std::vector<Case> cases = {
        {"Johansen", 1, s2, 1, 0, "[Solution method is Johansen.]"},
        {"johansen  ", 1, s2, 3, 1, "[Solution method is johansen.]"},
        {"johansen2", 1, s2, 1, 0, "[Solution method is johansen2. Steps = 2.]"},
        {"euler", 3, s246, 1, 0, "[Solution method is euler. Steps = 2,4,6.]"},
        {"gragg", 2, s35, 1, 1, "[Solution method is gragg. Steps = 3,5. Automatic accuracy.]"},
        {"midpoint", 1, s2, 4, 0, "[Solution method is midpoint. Steps = 2. 4 subintervals.]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        ASSERT_OK(load({"verbal description = a ;"}));
        // Without a Command file supplying the inputs no name lines follow, so the method line is
        // the second and last.
        services::zvscmf(0);
        MethodSummary m;
        m.method = c.method;
        m.nmstsl = c.nmstsl;
        m.steps = c.steps;
        m.subintervals = c.subintervals;
        m.automaticAccuracy = c.automatic;
        ErrMsg err;
        xqvdcf(m, err);
        ASSERT_OK(err);
        ASSERT_EQ(descLines().size(), 2u);
        EXPECT_EQ(descLines()[1], c.line);
    }
}

// A Command-file name whose "[CMF file: " form and "]" exactly fill a line
// takes one line; one character more takes a second.
TEST_F(Verbal, CommandFileNameFillingALine)
{
    // At 67 the text is 78 characters and "]" takes column 79. At 68 the text fills the line by
    // itself, and (68 + 11) / 79 + 1 = 2 lines are used.
    for (const int length : {67, 68}) {
        SCOPED_TRACE(length);
        SetUp();
        const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'n') + ".cmf";
        ASSERT_OK(fromCommandFile({"verbal description =", "first ;"}, name));
        if (length == 67) {
            ASSERT_EQ(verbal_description().numdes, 3);
            EXPECT_EQ(descLines()[2], "[CMF file: " + name + "]");
            EXPECT_EQ(descLines()[2].size(), 79u);
        } else {
            ASSERT_EQ(verbal_description().numdes, 4);
            EXPECT_EQ(descLines()[2], "[CMF file: " + name);
            EXPECT_EQ(descLines()[3], " ]");   // after the one blank that counts as a blank line's text
        }
    }
}

TEST_F(Verbal, LinesAreCutAt79Characters)
{
    // The store as the reader leaves it for a description of one long line.
    const std::string statement = "verbal description =" + std::string(90, 'w') + ";";
    ErrMsg err;
    zvalcm("p", 1, static_cast<std::int32_t>(statement.size()), err);
    ASSERT_OK(err);
    Zvcm& z = zvcm();
    z.ncm = 1;
    z.setCmst(1, 1);
    zvcsca(statement, 0, err);
    z.cmen(1) = static_cast<std::int32_t>(statement.size());
    services::zvscmf(0);
    xqvdcf(gragg246(), err);
    ASSERT_OK(err);
    EXPECT_EQ(descLines().front(), std::string(79, 'w'));
    // The 11 characters past column 79 are dropped, not carried to a new line: one text line and
    // the method line remain.
    EXPECT_EQ(verbal_description().numdes, 2);
}

TEST_F(Verbal, MissingAndRepeated)
{
    EXPECT_EQ(fromCommandFile({"method = euler ;"}).trimmed(), "E-no verbal description");
    EXPECT_TRUE(terminalHas(" Verbal description missing."));
    SetUp();
    // Loading accepts two such statements; it is xqvdcf that finds the second one.
    EXPECT_EQ(fromCommandFile({"verbal description = a ;", "verbal description = b ;"}).trimmed(),
              "E-Repeated verbal description");
}

TEST_F(Verbal, TypedAtTheTerminal)
{
    services::zvscmf(0);
    typeLines({"first", "second", "**End"});
    ErrMsg err;
    MethodSummary s = gragg246();
    s.subintervals = 4;
    vbdsc(s, err);
    ASSERT_OK(err);
    EXPECT_EQ(descLines(), (std::vector<std::string>{"first", "second",
                                                     "[Solution method is gragg. Steps = 2,4,6. 4 subintervals.]"}));
    EXPECT_EQ(verbal_description().mmdesc, 3);

    // Leading blanks keep "  **end" from ending the input, so it is stored as text, while trailing
    // blanks do not matter. The summary still has 4 subintervals, but automatic accuracy takes
    // precedence in the method line.
    SetUp();
    services::zvscmf(0);
    services::zvsfpr(0);
    typeLines({"  **end", "**end   "});
    s.automaticAccuracy = 1;
    vbdsc(s, err);
    ASSERT_OK(err);
    EXPECT_EQ(descLines(), (std::vector<std::string>{"  **end", "[Solution method is gragg. Steps = 2,4,6. Automatic accuracy.]"}));
    EXPECT_TRUE(terminalHas(" (Type '**end' to end it.)"));
}

TEST_F(Verbal, TypedDescriptionWithoutMemory)
{
    services::zvscmf(0);
    typeLines({"first", "**end"});
    ErrMsg err;
    services::FailAllocations fail(1);
    vbdsc(gragg246(), err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas(" (STAT is 5014.)"));
}

}  // namespace
}  // namespace command
