/*
 * Checks how counts of accurate figures become a score, then a "face" number, and then a verdict
 * on the run. faceScore and faceFromScore are tested alone as plain tables; pqface is tested with
 * the run state, because it prints to the terminal, reads the debug switches and records a late
 * verdict in accuracyTooLow. The same low counts may stop the run, mark it to fail at its end or
 * do nothing, depending on the moment of the call.
 */
#include "results/facenumbers.hpp"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlowacc.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;
using Counts = std::array<std::int32_t, 21>;

// A count by figures with `n` values at each of the given figures.
Counts counts(std::initializer_list<std::pair<int, std::int32_t>> at)
{
    // Figures that are not named stay at zero, so an empty list means that there is nothing to
    // judge. A figure is an index from 0 to 20.
    Counts c{};
    for (const auto& [f, n] : at) c[static_cast<std::size_t>(f)] = n;
    return c;
}

TEST(FaceNumbers, EveryScoreBoundaryGivesItsFace)
{
    struct Case {
        std::int32_t score, face;
    };
    // Both ends of each face's range are listed. The ranges narrow towards the top: face 1 covers
    // the eight scores 9 to 16, face 9 just 58 and 59, and face 10 only 60. A score outside 0 to
    // 60 gives -1.
    const Case cases[] = {{0, 0},  {8, 0},  {9, 1},  {16, 1}, {17, 2}, {24, 2}, {25, 3}, {32, 3},
                          {33, 4}, {39, 4}, {40, 5}, {45, 5}, {46, 6}, {50, 6}, {51, 7}, {54, 7},
                          {55, 8}, {57, 8}, {58, 9}, {59, 9}, {60, 10}, {61, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(results::faceFromScore(c.score), c.face) << c.score;
}

TEST(FaceNumbers, ScoreIsTenTimesTheMeanRoundedHalfAway)
{
    struct Case {
        Counts c;
        std::int32_t score;
    };
    // For one value at 3 figures and nine at 4 the mean is (3 + 36) / 10 = 3.9 and the score 39.
    // With one value at 1 and nineteen at 0, ten times the mean is exactly 0.5, which becomes 1.
    // When no value is counted the score is -1, which faceFromScore passes on as -1.
    const Case cases[] = {
        {counts({{6, 7}}), 60},
        {counts({{0, 4}}), 0},
        {counts({{3, 5}, {4, 5}}), 35},
        {counts({{3, 1}, {4, 9}}), 39},     // mean 3.9
        {counts({{4, 3}}), 40},
        {counts({{5, 1}, {6, 9}}), 59},     // mean 5.9
        {counts({{1, 1}, {0, 19}}), 1},     // mean 0.05: the half goes up
        {counts({}), -1},
        {counts({{7, 5}}), -1},             // beyond machf: not counted
    };
    // The second argument is the highest figure that takes part, here 6.
    for (const Case& c : cases) EXPECT_EQ(results::faceScore(c.c, 6), c.score);
}

class PqfaceTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Who may stop and who may finish, by when the call comes.  Low numbers
// stop the run at once only where the run may stop; where it may finish
// the low-accuracy switch is set for the verdict at the very end.
TEST_F(PqfaceTest, StopOrFinishFollowsTheMomentOfTheCall)
{
    enum class Outcome { none, stop, finish };
    struct Case {
        const char* when;
        char caseLetter;
        std::int32_t automatic, subinterval, subintervals;
        Counts data, variables;
        Outcome outcome;
        std::vector<std::string> lines;
    };
    // The mean 3 gives score 30, inside the range 25 to 32 of face 3. The next set has mean 3.5
    // and score 35, which is face 4 and already good enough to go on.
    const Counts low = counts({{3, 4}});      // face 3
    const Counts good = counts({{3, 5}, {4, 5}});   // face 4
    const Counts none = counts({});
    const std::string both1 = R"( Variable accuracy "face" number is 3 (out of 10).)";
    const std::string both2 = R"( Data accuracy "face" number is 4 (out of 10).)";
    // The counts stand in the order data, variables. At "endint" low accuracy on either side
    // counts, but the run stops only before the last subinterval and without automatic accuracy;
    // at the last one it is marked to finish. With automatic accuracy "endint" gives no verdict,
    // and it is the call at "end" that sets the switch. Low data without a count for the variables
    // is printed but not judged.
    const Case cases[] = {
        {"endint", 'b', 0, 2, 3, good, low, Outcome::stop, {both1, both2}},
        {"endint", 'b', 0, 3, 3, good, low, Outcome::finish, {both1, both2}},
        {"endint", 'b', 0, 3, 3, low, good, Outcome::finish, {}},
        {"endint", 'b', 1, 2, 3, good, low, Outcome::none, {both1, both2}},
        {"endint", 'b', 1, 3, 3, good, low, Outcome::none, {both1, both2}},
        {"endint", 'b', 0, 2, 3, good, good, Outcome::none, {}},
        {"endint", 'b', 0, 2, 3, low, none, Outcome::none, {R"( Data accuracy "face" number is 3 (out of 10).)"}},
        {"end", 'v', 0, 3, 3, none, low, Outcome::finish, {R"( Variable accuracy "face" number is 3 (out of 10).)"}},
        {"end", 'v', 1, 4, 4, none, low, Outcome::finish, {}},
        {"endint", 'b', 0, 2, 3, none, none, Outcome::none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + c.caseLetter + std::to_string(c.automatic) + std::to_string(c.subinterval));
        // Each row needs a run of its own, since accuracyTooLow must not carry over from a finish
        // row into a row that expects 0. The output is cleared so that the searches below see this
        // row's lines.
        startRun();
        clearOutput();
        results::FaceCall call{c.when, c.caseLetter, 3, c.automatic, c.subinterval, c.subintervals, 20, c.data,
                               c.variables};
        ErrMsg err;
        results::pqface(call, err);
        // An error in err means an immediate stop; a finish leaves err without one and shows in
        // the switch alone.
        EXPECT_EQ(err.isError(), c.outcome == Outcome::stop) << err.text();
        if (c.outcome == Outcome::stop) {
            EXPECT_TRUE(err.startsWith("E-Accuracy too low"));
            EXPECT_TRUE(terminalHas(" %% Stopping because accuracy is too low.")) << terminalText();
        }
        EXPECT_EQ(blocks::pqlowacc().accuracyTooLow, c.outcome == Outcome::finish ? 1 : 0);
        if (c.outcome == Outcome::finish) {
            EXPECT_TRUE(terminalHas("  to complete all files, but will then end with a fatal error.")) << terminalText();
        }
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        // Silence is demanded only where neither side has a count. Other rows without listed lines
        // may still print their face numbers.
        if (c.lines.empty() && c.variables == none && c.data == none) {
            EXPECT_EQ(terminalText(), "");
        }
    }
}

TEST_F(PqfaceTest, DebugSwitchesTurnStopsIntoFinishesOrSilence)
{
    const Counts low = counts({{2, 4}});
    // Subinterval 1 of 3 with face 2 on both sides and no automatic accuracy: by the table above
    // this call would stop the run.
    results::FaceCall call{"endint", 'b', 3, 0, 1, 3, 20, low, low};
    ErrMsg err;
    // Switch 171 turns the stop into a verdict at the end of the run, so err stays clear and
    // accuracyTooLow is set.
    services::pqdebg()(171) = 1;
    results::pqface(call, err);
    EXPECT_OK(err);
    EXPECT_EQ(blocks::pqlowacc().accuracyTooLow, 1);

    startRun();
    // Switch 191 drops the verdict altogether: there is neither an error nor a mark for the end of
    // the run.
    services::pqdebg()(191) = 1;
    results::pqface(call, err);
    EXPECT_OK(err);
    EXPECT_EQ(blocks::pqlowacc().accuracyTooLow, 0);
}

TEST_F(PqfaceTest, VeryEndEndsTheRunWithItsFatalError)
{
    for (int each = 0; each <= 1; ++each) {
        startRun();
        clearOutput();
        // Switch 171 changes the wording from the final subinterval to each subinterval, but the
        // error is the same. It is set in both passes, so the 0 is explicit as well.
        services::pqdebg()(171) = each;
        // No counts are given: a call at "veryend" reports a verdict reached earlier and does not
        // judge figures itself.
        results::FaceCall call;
        call.when = "veryend";
        call.nmstsl = 3;
        ErrMsg err;
        results::pqface(call, err);
        EXPECT_TRUE(err.startsWith("E-Accuracy too low"));
        const std::vector<std::string> lines = {
            " %% Stopping with a fatal error since accuracy",
            each != 0 ? "  was too low at the end of one subinterval." : "  was too low at the end of the final subinterval.",
            R"( Check the "face" numbers and the accuracy summaries)",
            each != 0 ? "  at the end of each subinterval." : "  at the end of the final subinterval.",
        };
        for (const std::string& line : lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    }
}

TEST_F(PqfaceTest, OnlyRunsOfThreeCalculationsAreJudged)
{
    const Counts low = counts({{0, 4}});
    for (const char* when : {"endint", "veryend", "end"}) {
        // With 2 in place of 3 calculations even face 0 has no effect, and "veryend", which
        // otherwise ends in an error, returns quietly.
        results::FaceCall call{when, 'b', 2, 0, 1, 3, 20, low, low};
        ErrMsg err;
        results::pqface(call, err);
        EXPECT_OK(err);
    }
    EXPECT_EQ(terminalText(), "");
}

TEST_F(PqfaceTest, WrongCallsAreInternalErrors)
{
    const Counts c = counts({{6, 1}});
    struct Case {
        const char* when;
        char caseLetter;
        std::int32_t bound;
        const char* message;
    };
    // The bound is the highest index of the count arrays. 20 fits their 21 entries, 21 goes beyond
    // them and 5 is too low, so it is checked from both sides.
    const Case cases[] = {
        {"endint", 'x', 20, "E-Unexpected CASE:x"},
        {"middle", 'b', 20, "E-Unexpected WhenCalled:middle"},
        {"endint", 'b', 21, "E-LMMFIG too small"},
        {"endint", 'b', 5, "E-MMFIG to small"},
    };
    for (const Case& k : cases) {
        results::FaceCall call{k.when, k.caseLetter, 3, 0, 1, 3, k.bound, c, c};
        ErrMsg err;
        results::pqface(call, err);
        EXPECT_TRUE(err.startsWith(k.message)) << err.text();
    }
}

}  // namespace
