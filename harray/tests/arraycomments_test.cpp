/*
 * Checks the exact text of comment blocks, creation histories and the preamble for GAMS files.
 * Text output goes to a temporary file that is closed and read back as lines; a history on a
 * Header Array file is read back through its XXHS header. The clock is fixed so that the date and
 * time in a history can be compared literally. The command file setting is shared state outside
 * the fixture, so each history test sets it before writing.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/arraycomments.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace harray {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Supplies two sets, COM and REG, whose element names are marked as not known, and the two ways of
// reading back what a routine wrote.
class ArrayComments : public testing::HaFixture {
protected:
    void SetUp() override
    {
        HaFixture::SetUp();
        setFixedClock(services::ClockReading{2026, 12, 17, 9, 5, 7, 0, true});
        ASSERT_TRUE(stnm.allocate({2}) && stelst.allocate({2}) && elad.allocate({2}) && stel.allocate({1}));
        stnm(1) = services::padded("COM", 12);
        stnm(2) = services::padded("REG", 12);
        stelst(1) = 'n';
        stelst(2) = 'n';
    }
    Lines textOf(const std::function<void(int)>& fn)
    {
        // The counter gives each call its own file, so a test may call this several times without
        // mixing outputs.
        const std::string path = tempPath("c" + std::to_string(++files_) + ".txt");
        const int unit = attachFile(path, services::FileStatus::New, services::FileAction::Write);
        fn(unit);
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        return readTextFile(path);
    }
    // The history lines written as XXHS, trimmed.
    Lines history()
    {
        // Reopened first, so the lines come from the file and not from anything the writer still
        // holds.
        reopen();
        std::vector<std::string> lines(kMaxHistoryLines, std::string(60, ' '));
        std::int32_t n = 0;
        std::int32_t w = 0;
        std::string longName(70, ' ');
        ErrMsg err;
        getcvn(unit_, "XXHS", lines, 60, 1, n, w, longName, err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        Lines out;
        for (std::int32_t k = 0; k < n; ++k) out.emplace_back(services::trimmedView(lines[static_cast<std::size_t>(k)]));
        return out;
    }
    services::FArray<std::string> stnm;
    services::FArray<char> stelst;
    services::FArray<std::int32_t> elad;
    services::FArray<std::string> stel;
    int files_ = 0;
};

TEST_F(ArrayComments, CommentBlocks)
{
    const SetNameTables tables{stnm, stelst, elad, stel};
    const Sizes7 sizes{3, 4, 1, 1, 1, 1, 1};
    const Sizes7 sets{1, 2, 0, 0, 0, 0, 0};
    const Sizes7 whole{};
    struct Case {
        std::string name;
        std::int32_t n;
        std::string description;
        Lines expected;
    };
    // The underline is one character longer than the text up to the closing parenthesis: "Values
    // of XYZ(COM,REG)" has 22 characters and gets 23 dashes. The last two cases set the limit for
    // brackets: 74 characters make a line of 4 + 74 + 1 = 79 and keep them, 75 are written bare.
    // The two blanks leading the 74 are dropped.
    const std::vector<Case> cases = {
        {"XYZ", 2, " ",
         {" ", " !", " ! Values of XYZ(COM,REG) - an array of size 3x4", " !" + std::string(23, '-'), " !"}},
        {"ABC", 0, "", {" ", " !", " ! Values of ABC  (a single number)", " !" + std::string(14, '-'), " !"}},
        // 78 characters with the size: it stays.
        {std::string(33, 'N'), 2, "",
         {" ", " !", " ! Values of " + std::string(33, 'N') + "(COM,REG) - an array of size 3x4",
          " !" + std::string(53, '-'), " !"}},
        // 79: the size moves to a line of its own; the underline keeps its length.
        {std::string(34, 'N'), 2, "",
         {" ", " !", " ! Values of " + std::string(34, 'N') + "(COM,REG)", " !" + std::string(54, '-'), " !",
          " ! This array is of size 3x4", " !"}},
        {"D", 2, "  " + std::string(74, 'd'),
         {" ", " !", " ! Values of D(COM,REG) - an array of size 3x4", " !" + std::string(21, '-'), " !",
          " ! [" + std::string(74, 'd') + "]", " !"}},
        {"D", 2, std::string(75, 'd'),
         {" ", " !", " ! Values of D(COM,REG) - an array of size 3x4", " !" + std::string(21, '-'), " !",
          " ! " + std::string(75, 'd'), " !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines got = textOf([&](int unit) {
            ErrMsg err;
            services::zvuni2("w132", unit, " ", err);
            pqhwct(unit, c.name, c.n, sizes, ',', c.description, sets, whole, tables, err);
            EXPECT_FALSE(err.isError()) << err.trimmed();
        });
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ArrayComments, HistoryOfASolutionFile)
{
    services::zvscmf(1);
    services::assign(services::zvbas1().cmdfil, "sim.cmf");
    // Three solutions with three step counts: the counts are joined by commas into "2,4,6-step".
    const std::vector<std::int32_t> steps{2, 4, 6};
    ErrMsg err;
    pqwhs(unit_, "sl4", "korvane (model.aux)", 3, 3, steps, "gragg", err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(history(), (Lines{"This Solution file was created", " at 09:05:07 on 17-DEC-2026 by the program",
                                "  korvane (model.aux).", "A 2,4,6-step simulation using Gragg's method.",
                                "Command file was \"sim.cmf\""}));
}

TEST_F(ArrayComments, HistoryLinesByKindMethodAndCommandFileName)
{
    struct Case {
        const char* kind;
        std::int32_t solutions;
        std::vector<std::int32_t> steps;
        const char* method;
        std::size_t cmfLength;
        Lines tail;   // the lines after the first three
    };
    // A single one-step solution is reported as Johansen's method although "euler" was passed.
    // Kinds "eq4" and "slc" get no method line, and their "xxxxx" raises no error. For the command
    // file, 18 characters before the name, 41 of name and a closing quote fill the 60 columns
    // exactly; a name of 42 moves to lines of its own, and 121 splits into 60, 60 and 1.
    const std::vector<Case> cases = {
        {"sl4", 1, {1}, "euler", 0, {"Simulation used Johansen's method."}},
        {"header", 1, {4}, "euler", 0, {"A 4-step simulation using Euler's method."}},
        {"sl4", 1, {4}, "midpt", 0, {"A 4-step simulation using the midpoint method."}},
        {"eq4", 1, {4}, "xxxxx", 0, {}},
        {"slc", 1, {4}, "xxxxx", 41, {"Command file was \"" + std::string(41, 'c') + "\""}},
        {"eq4", 1, {4}, "xxxxx", 42, {"Command file was:", std::string(42, 'c')}},
        {"eq4", 1, {4}, "xxxxx", 121,
         {"Command file was:", std::string(60, 'c'), std::string(60, 'c'), "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.cmfLength));
        services::zvscmf(c.cmfLength > 0 ? 1 : 0);
        services::assign(services::zvbas1().cmdfil, std::string(c.cmfLength, 'c'));
        // The file is closed and opened anew for each case, so that the history read back belongs
        // to this case alone.
        testing::closeUnit(unit_);
        unit_ = testing::openUnit(path_, true);
        ErrMsg err;
        pqwhs(unit_, c.kind, "prog", 3, c.solutions, c.steps, c.method, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        const Lines all = history();
        // Stops the test here if lines are missing, since the tail below starts at begin() + 3.
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(Lines(all.begin() + 3, all.end()), c.tail);
    }
    ErrMsg err;
    // An unknown method is an error for "sl4", unlike the "xxxxx" accepted above for kinds that
    // report no method. The error is cleared before the next call so that each expected message
    // stands alone.
    pqwhs(unit_, "sl4", "prog", 3, 1, std::vector<std::int32_t>{4}, "other", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected METHOD");
    err.clear();
    pqwhs(unit_, "abc", "prog", 3, 1, std::vector<std::int32_t>{4}, "euler", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected FTYPE: abc");
}

TEST_F(ArrayComments, HistoryAsCommentsAndTheGamsPreamble)
{
    // With the command file switched off, the expected text goes straight from the method line to
    // the preamble.
    services::zvscmf(0);
    const Lines got = textOf([&](int unit) {
        ErrMsg err;
        // Kind "text" writes the history as "!" comment lines into a text file, and the preamble
        // that follows declares "!" as the comment character.
        pqwhs(unit, "text", "prog", 3, 1, std::vector<std::int32_t>{1}, "euler", err);
        txtbgf("top", unit, err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
    });
    EXPECT_EQ(got, (Lines{" ", " ! This updated data file was created", " !  at 09:05:07 on 17-DEC-2026 by the program",
                          " !   prog.", " ! Simulation used Johansen's method.", " ", "*",
                          "* In what follows, any part of a line beginning with !", "* is treated as a comment.",
                          "* [This is the VARNOCK comment style.]", "*", "", "$offeolcom", "$eolcom !", ""}));
    ErrMsg err;
    // Any unit number will do here, as the call is expected to fail on its action word.
    txtbgf("end", 0, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
}

}  // namespace
}  // namespace harray
