// The debug-only paths and the reports of the one-pass solve: the lines
// each debug option prints, the memory and elapsed-time reports, and the
// condensed-variable tables copied at every pass.
#include "linear/pqsim.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/emptyrows.hpp"
#include "blocks/pq48or.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqsin1.hpp"
#include "linear/codes.hpp"
#include "linear/tests/support/passes.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using testing::rhsFor;
using testing::Triplets;

// Order 6: a cycle over rows 1..3 (a block that is not triangular) and a
// triangular tail that depends on it.
Triplets cycleAndTail()
{
    Triplets t;
    t.m = t.n = 6;
    for (std::int32_t i = 1; i <= 6; ++i) t.add(i, i, 3.0f + static_cast<float>(i));
    t.add(2, 1, 1.0f);
    t.add(3, 2, 1.5f);
    t.add(1, 3, 0.7f);
    t.add(4, 1, 0.4f);
    t.add(5, 4, 0.6f);
    t.add(6, 5, 0.3f);
    return t;
}

class PqsimDebugTest : public testing::PassFixture {
protected:
    services::ErrMsg pass(const Triplets& t, PqsimArgs& a)
    {
        const std::vector<float> b = rhsFor(t.n, 11 + static_cast<std::uint64_t>(a.pass));
        services::ErrMsg err = runPass(t, b, a);
        if (!err.isError()) {
            EXPECT_LT(mismatch(oracle(t, b), solution()), 1e-4);
        }
        return err;
    }
    // A file of the name option 177 once used, in the working directory.
    void usersFile()
    {
        enterTempDir();
        writeTextFile(tempPath("LHSTrUnit"), {"a user's file"});
    }
    // That file as it was, and no copy of the left-hand side left behind.
    void expectUsersFileAndNoCopy()
    {
        EXPECT_EQ(readTextFile(tempPath("LHSTrUnit")), (services::testing::Lines{"a user's file"}));
        for (const auto& entry : std::filesystem::directory_iterator(tempDir()))
            EXPECT_NE(entry.path().extension(), ".lhs") << entry.path();
    }
};

// Each row: the options set, the solver, the room of the nonzero arrays
// (as a multiple of the entries), and lines that must (and must not) be
// printed by a first pass.
TEST_F(PqsimDebugTest, LinesOfTheDebugOptionsAndReports)
{
    struct Case {
        const char* name;
        std::vector<int> options;
        bool cpu;
        bool use48;
        std::int32_t room;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
        bool original = false;   // the published MA48, which asks the driver to enlarge
    };
    const Triplets t = cycleAndTail();
    const std::int32_t plenty = 20 * t.ne() + 100;
    const std::vector<Case> cases = {
        {"150", {150}, false, true, plenty,
         {"Beginning check on diag entries", "Ended check on diag entries"}, {"Diagonal entry not found"}},
        {"2", {2}, false, true, plenty,
         {"[Information about diagonal and off-diagonal blocks.] ----", " The largest diagonal block has 3 rows.",
          " Entries before the LU decomposition: 12.", "[End of info about diagonal and off-diagonal blocks.] ----"},
         {}},
        {"170", {170}, false, true, plenty,
         {"DEBG(170). 7 (TOTROW+1) COLPTR values follow:",
          "LHSNZ=12, TOTROW=6. Nonzeros in LHS follow in order EQCOEF,EQROW."},
         {}},
        {"113 MA28", {113}, false, false, plenty, {" Compressions in MA28: IRNCP = 0, ICNCP = 0."}, {}},
        {"113 is MA28's", {113}, false, true, plenty, {}, {"Compressions in MA28"}},
        {"CPU MA48", {}, true, true, plenty,
         {"  [CPU time for MA48A is ", "  Elapsed time for MA48A is:", "  [CPU time for MA48B is ",
          "  Elapsed time for MA48B is:", " [CPU time for LU decomposition is ", " Elapsed time for LU decomposition is:"},
         {}},
        {"113 MA48AG", {113}, false, true, plenty, {" [There were 0 compressions in MA48AG.]"}, {}},
        {"113 and 115", {113, 115}, false, true, plenty, {" [0 compressions in MA48AG were suppressed by DEBG(115).]"},
         {"There were"}},
        {"113 MA48A", {113}, false, true, plenty, {" [There were 0 compressions in MA48A.]"}, {}, true},
        {"154", {154}, false, true, plenty, {" [Calling MA48AG.]"}, {}},
        {"CPU MA28", {}, true, false, plenty,
         {" [CPU time for MA28A is ", "Elapsed time for MA28A is:", " [CPU time for LU decomposition is ",
          " Elapsed time for LU decomposition is:"},
         {}},
        {"no CPU", {}, false, true, plenty, {}, {"Elapsed time", "CPU time"}},
        {"95 with an enlargement", {95}, false, true, 2 * t.ne() + 1,
         {" (Redoing simulation with MMNZ allocation number 1.)", "before reallocation of MMNZ,MMNZ1",
          "after reallocation of MMNZ,MMNZ1", " [This includes "},
         {}, true},
        {"MA48B grows the arrays itself", {95}, false, true, 2 * t.ne() + 1, {" [This includes "},
         {"reallocation of MMNZ,MMNZ1"}},
        {"no growth, no memory report", {95}, false, true, plenty, {}, {" [This includes ", "reallocation of MMNZ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        clearOutput();
        startPasses(t.n, c.room, c.use48);
        for (int k : c.options) services::pqdebg()(k) = 1;
        blocks::pq48or().useOriginal = c.original ? 1 : 0;
        blocks::pqpf1()(11) = c.cpu ? 1 : 0;
        PqsimArgs a = args(1);
        a.use48 = c.use48;
        ASSERT_OK(pass(t, a));
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        for (const std::string& line : c.absent) EXPECT_FALSE(terminalHas(line)) << line;
    }
}

// Option 110 names the equation and the variable of every pivot; a row
// without a name is an unknown equation block.
TEST_F(PqsimDebugTest, Option110NamesEveryPivot)
{
    const Triplets t = cycleAndTail();
    for (bool named : {true, false}) {
        SCOPED_TRACE(named);
        freshRun();
        clearOutput();
        startPasses(t.n, 20 * t.ne() + 100);
        if (named)
            auxfiles::setMatrixNamingServices(
                {[](std::int32_t r, std::string& text, services::ErrMsg&) { text = "eq" + std::to_string(r); },
                 [](std::int32_t c, std::string& text, services::ErrMsg&) { text = "var" + std::to_string(c); }});
        else
            auxfiles::setMatrixNamingServices({});
        services::pqdebg()(kDebugPivotNames) = 1;
        PqsimArgs a = args(1);
        const services::ErrMsg err = pass(t, a);
        if (named) {
            ASSERT_OK(err);
            // The tail is triangular: row 6 meets column 6 at its pivot.
            EXPECT_TRUE(terminalHas("Eq: eq6, Var: var6")) << terminalText();
            EXPECT_TRUE(terminalHas("Block 1, pivot number 1. Eq: "));
        } else {
            EXPECT_EQ(err.trimmed(), "E-Unknown equation block");
        }
    }
    auxfiles::setMatrixNamingServices({});
}

// Option 46 declares the matrix numerically singular after the fresh
// analysis of step 2 of a subinterval's first try, and only there.
TEST_F(PqsimDebugTest, Option46StopsAtStepTwoOfTheFirstTry)
{
    const Triplets t = cycleAndTail();
    struct Case {
        std::int32_t step, subtry;
        bool stops;
    };
    for (const Case& c : {Case{2, 1, true}, Case{1, 1, false}, Case{2, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.step) + "/" + std::to_string(c.subtry));
        freshRun();
        startPasses(t.n, 20 * t.ne() + 100, true, false);   // every pass analysed afresh
        services::pqdebg()(kDebugFailSingular) = 1;
        blocks::pqsin1().singular = 0;
        PqsimArgs a = args(c.step);   // the step of a one-subinterval run is its pass
        a.subtry = c.subtry;
        const services::ErrMsg err = pass(t, a);
        if (c.stops) {
            EXPECT_EQ(err.trimmed(), "E-LHS numerically singular - DEBG(46)");
            EXPECT_EQ(blocks::pqsin1().singular, 1);
        } else {
            EXPECT_OK(err);
            EXPECT_EQ(blocks::pqsin1().singular, 0);
        }
    }
}

// The condensed variables' argument sets are copied at every pass; more
// of them than CVCSTN holds stops the pass before any factorisation.
TEST_F(PqsimDebugTest, CondensedTablesAreCopiedAndTheirRoomChecked)
{
    const Triplets t = cycleAndTail();
    struct Case {
        std::int32_t room;   // DCVCSN
        bool fits;
    };
    for (const Case& c : {Case{3, true}, Case{2, false}}) {
        SCOPED_TRACE(c.room);
        freshRun();
        clearOutput();
        startPasses(t.n, 20 * t.ne() + 100);
        tables::Hsinc1& h = tables::hsinc1();
        // Variables: c (2 arguments), b (1), c (1).
        h.numvc = 3;
        ASSERT_TRUE(h.vcstat.allocate({3}, 'c'));
        h.vcstat(2) = 'b';
        ASSERT_TRUE(h.vcnind.allocate({4}, 0));
        h.vcnind(1) = 2;
        h.vcnind(2) = 1;
        h.vcnind(3) = 1;
        ASSERT_TRUE(h.vcstn.allocate({4}, 0));
        for (std::int32_t k = 1; k <= 4; ++k) h.vcstn(k) = 10 + k;
        ASSERT_TRUE(h.cvcnin.allocate({2}, 0));
        ASSERT_TRUE(h.cvcstn.allocate({c.room}, 0));
        PqsimArgs a = args(1);
        const services::ErrMsg err = pass(t, a);
        if (c.fits) {
            ASSERT_OK(err);
            EXPECT_EQ(h.cvcnin(1), 2);
            EXPECT_EQ(h.cvcnin(2), 1);
            EXPECT_EQ((std::vector<std::int32_t>{h.cvcstn(1), h.cvcstn(2), h.cvcstn(3)}),
                      (std::vector<std::int32_t>{11, 12, 14}));
        } else {
            EXPECT_EQ(err.trimmed(), "E-DCVCSN error");
            EXPECT_FALSE(terminalHas(" (Calculating the LU decomposition.)"));
        }
    }
}

// Option 177 decomposes the left-hand side six ways and stops the run;
// arrays too small for a decomposition end it with its error instead.  Its
// copy of the matrix goes to a name reserved for the run, printed, and is
// gone afterwards: a file of the old fixed name is left as it was.
TEST_F(PqsimDebugTest, Option177KeepsItsCopyOnAReservedName)
{
    const Triplets t = cycleAndTail();
    struct Case {
        std::int32_t room;
        const char* error;   // nullptr: the run stops after the six
    };
    for (const Case& c : {Case{20 * t.ne() + 100, nullptr},
                          Case{2 * t.ne() + 1, "E-Need to redo testing since MMNZ not large enough"}}) {
        SCOPED_TRACE(c.room);
        freshRun();
        usersFile();
        startPasses(t.n, c.room);
        services::pqdebg()(kDebugTimeLuAlternatives) = 1;
        PqsimArgs a = args(1);
        a.transpose = true;
        EXPECT_EQ(pass(t, a).trimmed(), "E-LUDecomposeTranspose must not be true when DEBG(177) is set");
        a.transpose = false;
        clearOutput();
        bool stopped = false;
        try {
            const services::ErrMsg err = pass(t, a);
            if (c.error == nullptr) ADD_FAILURE() << "not stopped: " << err.trimmed();
            else EXPECT_EQ(err.trimmed(), c.error);
        } catch (const services::ProcessExit& e) {
            stopped = true;
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(stopped, c.error == nullptr);
        std::vector<std::string> lines = {" [DEBG(177). Copy of the LHS on 'zv",
                                          " Test MA48 with and without Markowitz so 6 solves in all.",
                                          " ---> LU decomposing LHS using MA48"};
        if (c.error == nullptr)
            lines.insert(lines.end(), {" ---> LU decomposing transpose of LHS using MA48",
                                       " ---> LU decomposing LHS using MA28", " ---> LU decomposing transpose of LHS using MA28",
                                       " ---> LU decomposing LHS using MA48 and Markowitz pivots",
                                       " ---> LU decomposing transpose of LHS using MA48 and Markowitz pivots",
                                       " MA28, transpose: CPU time "});
        for (const std::string& line : lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        expectUsersFileAndNoCopy();
    }
}

// The model tables of the whole-submatrix tests: two equation blocks of 3
// rows ("top", "low"; a block of status other than 'c' between them, which
// has no rows) and two condensed variables of 3 columns ("xa", "xb", model
// variables 2 and 1).  Each equation holds both variables, once each; its
// occurrences list variable 1, then 2, each with one argument over set 1
// (3 elements).  allIndices: the ALL indices of every equation (0 or 1,
// over set 1); index: the argument's index number in each occurrence.
void wholeSubmatrixModel(std::int32_t allIndices, std::int32_t index)
{
    tables::Hsinc1& t1 = tables::hsinc1();
    tables::Hsinc5& t5 = tables::hsinc5();
    t1.numeq = 3;
    t1.numcvc = 2;
    t1.numvc = 2;
    ASSERT_TRUE(t1.eqstat.allocate({3}) && t1.neq.allocate({3}) && t1.eqnam.allocate({3}) &&
                t1.eqnind.allocate({3}) && t1.eqstnp.allocate({3}) && t1.eqstn.allocate({3}) &&
                t1.eqnsubmat.allocate({3}) && t1.eqoccinfo.allocate({18}) && t1.endcmp.allocate({2}) &&
                t1.cvcncp.allocate({2}) && t1.cvcnam.allocate({2}) && t1.vcnam.allocate({2}) &&
                t1.vcnind.allocate({2}) && t1.vcstnp.allocate({2}) && t1.vcstn.allocate({2}) &&
                t1.vcoccinfo.allocate({6}) && t1.vcoccsinfo.allocate({6}) && t5.ssz.allocate({1}));
    const std::tuple<char, std::int32_t, const char*> blocks[] = {{'c', 3, "top"}, {'x', 4, "other"}, {'c', 3, "low"}};
    for (std::int32_t e = 1; e <= 3; ++e) {
        std::tie(t1.eqstat(e), t1.neq(e), t1.eqnam(e)) = blocks[e - 1];
        t1.eqnind(e) = allIndices;
        t1.eqstnp(e) = e;
        t1.eqstn(e) = 1;
        t1.eqnsubmat(e) = 2;
        for (std::int32_t v = 1; v <= 2; ++v) {
            const std::int32_t at = 6 * (e - 1) + 3 * (v - 1), arg = 2 * (e - 1) + v;
            t1.eqoccinfo(at + 1) = v;
            t1.eqoccinfo(at + 2) = 1;
            t1.eqoccinfo(at + 3) = arg;
            t1.vcoccinfo(arg) = index;
            t1.vcoccsinfo(arg) = 1;
        }
    }
    for (std::int32_t v = 1; v <= 2; ++v) {
        t1.endcmp(v) = t1.cvcncp(v) = 3;
        t1.vcnind(v) = 1;
        t1.vcstnp(v) = v;
        t1.vcstn(v) = 1;
    }
    t1.cvcnam(1) = t1.vcnam(2) = "xa";
    t1.cvcnam(2) = t1.vcnam(1) = "xb";
    t5.ssz(1) = 3;
}

// Option 149 with keep adding: a new entry brings the whole submatrix of
// its equation block and variable into the union, as zeros, each entry
// once however many new entries share the submatrix.  An equation without
// ALL indices is no special case: the full submatrix goes in.  With one
// ALL index that is the variable's argument (SpecialCase1), the submatrix
// is the diagonal of the pair, and only its missing entries go in.
TEST_F(PqsimDebugTest, Option149AddsTheWholeSubmatrixOfANewEntry)
{
    const Triplets t = cycleAndTail();
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> news;
        bool transpose;
        std::int32_t allIndices;
        std::int32_t added;   // zeros beyond the new entries
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{{1, 5}}, false, 0, 8,
         {"[New submatrix is of size 3 by 3.]", "[Eq: top. Var: xb.]", "[NEQALL=0 so not SpecialCase.]",
          "NumberNewEntries2=8"}},
        // Rows 4..6 of "low" by the columns 1..3 of "xa": (4, 1) is there
        // already, and the second new entry's pair adds nothing more.
        {{{5, 2}, {6, 3}}, false, 0, 6, {"[Eq: low. Var: xa.]", "NumberNewEntries2=6"}},
        // Decomposing the transpose, the rows are the variables' columns:
        // (2, 6) is row 6 of "xb" in column 2 of "top", and the submatrix
        // is rows 4..6 by columns 1..3 of the transpose.
        {{{2, 6}}, true, 0, 8, {"[Eq: top. Var: xb.]", "NumberNewEntries2=8"}},
        // top(i) holds xb(i): the diagonal (1, 4), (2, 5), (3, 6), none of
        // them there before.
        {{{1, 5}}, false, 1, 3,
         {"[Eq: top. Var: xb.]", " [SpecialCase1. New submatrix entry zero in row=1, col=4.]",
          " [SpecialCase1. New submatrix entry zero in row=3, col=6.]", "NumberNewEntries2=3"}},
        // low(i) holds xa(i): (4, 1) is there, (5, 2) is the new entry and
        // (6, 3) the one to add.
        {{{5, 2}}, false, 1, 1,
         {"[Eq: low. Var: xa.]", " [SpecialCase1. New submatrix entry zero in row=6, col=3.]", "NumberNewEntries2=1"}},
        // Transposed: row 6 of the transpose is xb(3), column 2 top(2);
        // the diagonal of the pair is (4, 1), (5, 2), (6, 3) there, none
        // of them in the transpose before.
        {{{2, 6}}, true, 1, 3,
         {" [SpecialCase1. New submatrix entry zero in row=4, col=1.]",
          " [SpecialCase1. New submatrix entry zero in row=6, col=3.]", "NumberNewEntries2=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back() + (c.allIndices == 0 ? " full" : " special"));
        freshRun();
        clearOutput();
        startPasses(t.n, 40 * t.ne() + 100);
        wholeSubmatrixModel(c.allIndices, 1);
        services::pqdebg()(kDebugWholeSubmatrices) = 1;
        PqsimArgs a = args(1);
        a.keepAdding = "yes";
        a.modify = "no   ";
        a.transpose = c.transpose;
        ASSERT_OK(pass(t, a));
        Triplets more = t;
        for (const auto& [r, col] : c.news) more.add(r, col, 0.25f);
        clearOutput();
        a.pass = 2;
        ASSERT_OK(pass(more, a));
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
        EXPECT_TRUE(record().freshAnalysis);
        EXPECT_EQ(record().lhsnz, more.ne() + c.added);
    }
}

// Why a submatrix is no special case, and an equation that does not hold
// the variable of a new entry.
TEST_F(PqsimDebugTest, Option149SaysWhyNotTheSpecialCase)
{
    const Triplets t = cycleAndTail();
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* line;   // nullptr: the error below
    };
    tables::Hsinc1& t1 = tables::hsinc1();
    const Case cases[] = {
        // The new entry (1, 5) is top(1) on xb(2): the first occurrence
        // of equation 1, model variable 1, its argument the first of the
        // lists.
        {"two occurrences", [&] { t1.eqoccinfo(2) = 2; }, "[NOCC=2 so not SpecialCase.]"},
        {"another set", [&] { t1.vcoccsinfo(1) = 2; }, "[Set AllArgsOk false due to arg number 1, so not SpecialCase.]"},
        {"a sum's index", [&] { t1.vcoccinfo(1) = 2; }, "[No EQALLs found in variable so not SpecialCase.]"},
        {"eight indices", [&] { t1.eqnind(1) = 8; }, "[One of NEQALL and NVARG more than 7, so not SpecialCase.]"},
        {"not in the equation", [&] { t1.eqoccinfo(1) = 9; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        clearOutput();
        startPasses(t.n, 40 * t.ne() + 100);
        wholeSubmatrixModel(1, 1);
        c.change();
        services::pqdebg()(kDebugWholeSubmatrices) = 1;
        PqsimArgs a = args(1);
        a.keepAdding = "yes";
        a.modify = "no   ";
        ASSERT_OK(pass(t, a));
        Triplets more = t;
        more.add(1, 5, 0.25f);
        clearOutput();
        a.pass = 2;
        const services::ErrMsg err = pass(more, a);
        if (c.line == nullptr) {
            EXPECT_EQ(err.trimmed(), "E-Did not find submatrix");
            continue;
        }
        ASSERT_OK(err);
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        // Not the special case: the full submatrix.
        EXPECT_TRUE(terminalHas("NumberNewEntries2=8")) << terminalText();
    }
}

// Option 135 pauses before the right-hand sides are formed, once in the
// pass and once in the routine forming them, and before the analysis; each
// pause takes a typed line and the pass then solves as usual.
TEST_F(PqsimDebugTest, Option135PausesBeforeTheRightHandSidesAndTheAnalysis)
{
    const Triplets t = cycleAndTail();
    startPasses(t.n, 20 * t.ne() + 100);
    services::pqdebg()(kDebugPauseBeforeCalls) = 1;
    typeLines({"", "", ""});
    PqsimArgs a = args(1);
    ASSERT_OK(pass(t, a));
    const services::testing::Lines& lines = terminal();
    const auto at = [&](const std::string& piece) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(piece) != std::string::npos; });
    };
    const auto first = at("About to call PQSIM1. C/R to continue");
    const auto second = at("Calling PQSIM1. C/R to continue");
    ASSERT_NE(first, lines.end()) << terminalText();
    ASSERT_NE(second, lines.end()) << terminalText();
    EXPECT_LT(first, second);
    const auto third = at("About to call MA48AG. C/R to continue");
    ASSERT_NE(third, lines.end()) << terminalText();
    EXPECT_LT(second, third);
    EXPECT_LT(third, at(" [Calling MA48AG.]"));
}

}  // namespace
}  // namespace linear
