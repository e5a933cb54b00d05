// The check of shocked results: tolerances of ratios and differences, the
// exogenous components that are not shocked, the first failure kept and all
// counted, the Newton variable never compared, the results overwritten at
// the end, the rescaled expectations through the multi-step entry, and the
// read-back that must not run past the values it has.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/shsolcheck1.hpp"
#include "blocks/shsolcheck2.hpp"
#include "closure/install.hpp"
#include "closure/shockcheck.hpp"
#include "closure/shockfile.hpp"
#include "closure/shockservices.hpp"
#include "harray/install.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using V = std::vector<std::int32_t>;
using F = std::vector<float>;

// The model's variables: 1 x (condensed, shocked), 2 bk (backsolved, 2
// components), 3 y (condensed, exogenous, not shocked), 4 $del_Newton
// (condensed, shocked by 0).  Results: x at 1, bk at 2 and 3, y at 4,
// $del_Newton at 5.
class ShockCheck : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        harray::install();
        closure::install();
        enterTempDir();
        tables::Hsinc1& m = tables::hsinc1();
        ASSERT_TRUE(m.vcnind.allocate({4}));
        ASSERT_TRUE(m.vcstnp.allocate({4}));
        ASSERT_TRUE(m.vcstn.allocate({1}));
        ASSERT_TRUE(m.vcnam.allocate({4}));
        m.vcnind.fill(0);
        m.vcstnp.fill(1);
        m.vcstn.fill(0);
        const char* const vn[] = {"x", "bk", "y", "$del_Newton"};
        for (int i = 1; i <= 4; ++i) m.vcnam(i) = padded(vn[i - 1], 15);
        m.numvc = 4;
        ASSERT_TRUE(endsol.allocate({5}));
        ASSERT_TRUE(mstsol.allocate({5, 1, 2}));
        results.endsol = &endsol;
        results.mstsol = &mstsol;
        tables.modelVariables = 4;
        tables.status = status;
        tables.ncp = ncp;
        tables.condensed = 3;
        tables.names = names;
        tables.kinds = kinds;
        tables.cvcncp = cvcncp;
        tables.exo = exo;
        tables.shocked = shocked;
        tables.shList = {};
        tables.listRoom = 4;
        tables.shockRoom = 4;
        tables.columns = 3;
        tables.resultColumns = 5;
        request.moment = "end";
    }
    void writeShocks(float x)
    {
        swk = attachFile(tempPath("s" + std::to_string(files++) + ".swk"), services::FileStatus::New,
                         services::FileAction::ReadWrite, services::FileForm::Unformatted);
        ASSERT_NE(swk, 0);
        totals = {x, 0.0f};
        ShockFileContent c;
        c.variables = 3;
        c.shock = totals;
        c.total = 2;
        c.exogenous = {exo, 0, {}};
        c.endogenous = {endo, 0, {}};
        c.shocked = {shocked, 0, {}};
        ErrMsg err;
        writeShockFile(swk, c, err);
        ASSERT_OK(err);
        request.swkUnit = swk;
    }
    // Runs the check at "end" with results for x and y.
    ErrMsg check(float shock, float xResult, float yResult = 0.0f, float newton = 7.0f)
    {
        writeShocks(shock);
        endsol.fill(-5.0f);
        endsol(1) = xResult;
        endsol(4) = yResult;
        endsol(5) = newton;
        ErrMsg err;
        pqcshs(request, tables, results, err);
        return err;
    }
    static void clearRecord()
    {
        blocks::shsolcheck1() = {};
        blocks::shsolcheck2() = {};
    }

    int swk = 0;
    int files = 0;
    F totals;
    std::vector<char> status{'c', 'b', 'c', 'c'};
    V ncp{1, 2, 1, 1};
    std::vector<std::string> names{padded("x", 15), padded("y", 15), padded("$del_Newton", 15)};
    std::vector<char> kinds{'p', 'c', 'c'};
    V cvcncp{1, 1, 1}, exo{1, 1, 1}, endo{0, 0, 0}, shocked{1, 0, 1};
    services::FArray<float> endsol, mstsol;
    ShockCheckTables tables;
    ShockCheckResults results;
    ShockCheckRequest request;
};

TEST_F(ShockCheck, TolerancesOfRatiosAndDifferences)
{
    struct Case {
        float shock, xResult, yResult;
        bool fails;
        const char* line2;
        const char* kind;
    };
    const Case cases[] = {
        {1.0f, 1.009f, 0.0f, false, "", ""},
        {1.0f, 1.011f, 0.0f, true, " x (which is a shocked component).", " [Error reported is a ratio.]"},
        {-1.0f, -0.995f, 0.0f, false, "", ""},
        {0.0001f, 0.00025f, 0.0f, false, "", ""},
        {0.0001f, 0.0004f, 0.0f, true, " x (which is a shocked component).", " [Error reported is a difference.]"},
        {1.0f, 1.0f, 1E-30f, true, " y which is exogenous and not shocked.", " [Error reported is a difference.]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shock << " " << c.xResult << " " << c.yResult);
        clearRecord();
        clearOutput();
        ASSERT_OK(check(c.shock, c.xResult, c.yResult));
        EXPECT_EQ(blocks::shsolcheck1().recorded, c.fails ? 1 : 0);
        EXPECT_EQ(blocks::shsolcheck1().failures, c.fails ? 1 : 0);
        if (!c.fails) continue;
        const auto& lines = blocks::shsolcheck2().lines;
        EXPECT_EQ(services::trimmedView(lines[0]), " %%  There was a problem accumulating the results for");
        EXPECT_EQ(services::trimmedView(lines[1]), c.line2);
        EXPECT_EQ(services::trimmedView(lines[2]), " This happened in subinterval number 1.");
        EXPECT_EQ(services::trimmedView(lines[3]), c.kind);
        EXPECT_TRUE(terminalHas(" [Information only. Found 1 new fatal errors in routine PQCSHS."));
    }
    // A ratio failure of about 0.011.
    clearRecord();
    ASSERT_OK(check(1.0f, 1.011f));
    EXPECT_NEAR(blocks::shsolcheck1().size, 0.011f, 1e-5f);
}

TEST_F(ShockCheck, FirstFailureKeptAllCountedAndResultsOverwritten)
{
    clearRecord();
    ASSERT_OK(check(1.0f, 1.5f, 0.5f, 99.0f));
    EXPECT_EQ(blocks::shsolcheck1().failures, 2);
    EXPECT_EQ(services::trimmedView(blocks::shsolcheck2().lines[1]), " x (which is a shocked component).");
    // At "end" every shocked component's result is its exact shock, the
    // Newton variable's included (never compared); y and the backsolved
    // variable keep theirs.
    EXPECT_EQ(endsol(1), 1.0f);
    EXPECT_EQ(endsol(5), 0.0f);
    EXPECT_EQ(endsol(4), 0.5f);
    EXPECT_EQ(endsol(2), -5.0f);

    // A variable with no exogenous components now is left alone.
    exo[0] = 0;
    clearRecord();
    ASSERT_OK(check(1.0f, 3.0f));
    EXPECT_EQ(blocks::shsolcheck1().failures, 0);
    EXPECT_EQ(endsol(1), 3.0f);
}

TEST_F(ShockCheck, SubintervalsCompareWithRescaledShocks)
{
    // The multi-step entry rescales the totals; its double follows the
    // contract (read "SHOC", then a percentage shock 100 x B / (100 + x A)).
    double seenA = -1.0, seenB = -1.0;
    ShockServices s;
    s.pqcpsi = [&](int unit, std::int32_t nvar, std::span<const std::int32_t> counts, std::span<const char> k,
                   std::span<float> values, std::int32_t& count, double a, double b, ErrMsg& err) {
        seenA = a;
        seenB = b;
        std::string buffer(4, ' ');
        services::zvrew(unit, err);
        harray::posfil(unit, "SHOC", buffer, err);
        harray::r1r1bd(unit, "MMSHK", values, 1, count, "    ", buffer, err);
        std::int64_t p = 0;
        for (std::int32_t v = 0; v < nvar; ++v) {
            for (std::int32_t j = 0; j < counts[static_cast<std::size_t>(v)]; ++j, ++p) {
                const double x = values[static_cast<std::size_t>(p)];
                if (k[static_cast<std::size_t>(v)] == 'p') values[static_cast<std::size_t>(p)] = static_cast<float>(100.0 * x * b / (100.0 + x * a));
                if (k[static_cast<std::size_t>(v)] == 'c') values[static_cast<std::size_t>(p)] = static_cast<float>(x * b);
            }
        }
    };
    setShockServices(s);
    request.moment = "endint";
    request.done = 0.25;
    request.length = 0.25;
    clearRecord();
    // Half of a 10 per cent shock: 100 x 10 x 0.5 / 100 = 5.
    ASSERT_OK(check(10.0f, 5.0f));
    EXPECT_EQ(seenA, 0.0);
    EXPECT_EQ(seenB, 0.5);
    EXPECT_EQ(blocks::shsolcheck1().failures, 0);
    EXPECT_EQ(endsol(1), 5.0f);   // not the end: nothing overwritten

    // The last subinterval compares with the totals, without the entry.
    request.done = 0.75;
    seenA = -1.0;
    ASSERT_OK(check(10.0f, 10.0f));
    EXPECT_EQ(seenA, -1.0);
    EXPECT_EQ(blocks::shsolcheck1().failures, 0);

    // An entry that returns fewer values than the shocked list holds is
    // refused before its missing value is used.
    s.pqcpsi = [](int, std::int32_t, std::span<const std::int32_t>, std::span<const char>, std::span<float> values,
                  std::int32_t& count, double, double, ErrMsg&) {
        values[0] = 10.0f;
        count = 1;
    };
    setShockServices(s);
    request.done = 0.25;
    ErrMsg err = check(10.0f, 5.0f);
    EXPECT_EQ(err.trimmed(), "E-SHKPOS/UseTShock problem");
    setShockServices({});

    // Without the entry installed the run stops with an internal error.
    err = check(10.0f, 5.0f);
    EXPECT_EQ(err.trimmed(), "E-Multi-step control routine not installed");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

TEST_F(ShockCheck, EndOfACalculationAndUnexpectedMoments)
{
    request.moment = "endmstsl";
    request.calculation = 2;
    request.done = 0.0;
    request.length = 1.0;
    // Partition by the entry: the identity here.
    ShockServices s;
    s.pqcpsi = [](int unit, std::int32_t, std::span<const std::int32_t>, std::span<const char>, std::span<float> values,
                  std::int32_t& count, double, double, ErrMsg& err) {
        std::string buffer(4, ' ');
        services::zvrew(unit, err);
        harray::posfil(unit, "SHOC", buffer, err);
        harray::r1r1bd(unit, "MMSHK", values, 1, count, "    ", buffer, err);
    };
    setShockServices(s);
    clearRecord();
    writeShocks(1.0f);
    mstsol.fill(0.0f);
    mstsol(1, 1, 2) = 2.0f;
    ErrMsg err;
    pqcshs(request, tables, results, err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::shsolcheck1().failures, 1);
    const auto& lines = blocks::shsolcheck2().lines;
    EXPECT_EQ(services::trimmedView(lines[2]), " This happened in subinterval number 1");
    EXPECT_EQ(services::trimmedView(lines[3]), "    at the end of multi-step solution number 2.");
    EXPECT_EQ(services::trimmedView(lines[4]), " [Error reported is a ratio.]");
    setShockServices({});

    request.moment = "later";
    pqcshs(request, tables, results, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected WhenCalled:later");
}

TEST_F(ShockCheck, EveryAllocationFailureIsTheMemoryError)
{
    services::testing::AllocationSweep how;
    how.messages = {"E-Insufficient memory", "E-Read error"};
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            clearRecord();
            writeShocks(1.0f);
            endsol.fill(1.0f);
            endsol(4) = 0.0f;
        },
        [&] {
            ErrMsg err;
            pqcshs(request, tables, results, err);
            return err;
        },
        how);
    EXPECT_GT(made, 7);
}

}  // namespace
}  // namespace closure
