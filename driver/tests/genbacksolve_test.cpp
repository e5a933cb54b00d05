// The backsolve frame and driver: the statement context, the checks
// around the loops, the zero-divisor rule with its report after the loops,
// the progress lines, and the records read past.
#include "driver/genbacksolve.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "manref/install.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/recordprobe.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using driver::BacksolveStatement;
using driver::Divisions;
using services::ErrMsg;
using services::RoutineTrace;

constexpr BacksolveStatement kQgd{"S01120", "qgd", "ghhlddom", 413};
constexpr BacksolveStatement kPg{"S01122", "pg", "gcomprice", 411};

class BacksolveFrame : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel({{1, driver::ElementType::real, 1, {driver::overSet(1)}}}, {3});
        tables::hsinc1().echo1 = false;
        // Two statements of one record group each.
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < 2; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("bbsl.axs");
        ASSERT_TRUE(b.write(path));
        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
        ASSERT_TRUE(services::startRecordProbe(unit));
    }
    void TearDown() override
    {
        services::stopRecordProbe();
        RunFixture::TearDown();
    }
    // The record groups read, one list of offsets per statement.
    static std::vector<std::vector<std::int64_t>> read() { return driver::testing::probedStatements(); }

    int unit = 0;
};

TEST_F(BacksolveFrame, ContextNamesVariableAndEquationAndTheGroupIsReadPast)
{
    ErrMsg err;
    std::vector<float> out(3, 0.0f);
    driver::runBacksolve(kPg, unit,
                         [&](Divisions&, const RoutineTrace&, ErrMsg&) {
                             for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = 0.5f * (i + 1);
                         },
                         err);
    ASSERT_OK(err);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 1.0f, 1.5f}));
    const auto& e = statements::aritherror();
    EXPECT_EQ(services::trimmed(e.currentAction), "backsolve for variable \"pg\"");
    EXPECT_EQ(services::trimmed(e.currentAction2), " using equation \"gcomprice\"");
    EXPECT_EQ(e.currentAction.size(), 120u);
    EXPECT_EQ(e.currentIGNO, 411);
    EXPECT_EQ(e.currentIGTP, "bs");
    EXPECT_EQ(read(), (std::vector<std::vector<std::int64_t>>{{0}}));
}

// Every element is written, a zero divisor of either sign taking the
// quotient 1.0; the first of the call is recorded and reported after the
// loops, and the group is left for the report to read.
TEST_F(BacksolveFrame, ZeroDivisorGivesOneAndIsReportedAfterTheLoops)
{
    ErrMsg err;
    std::vector<float> out(3, 0.0f);
    const float divisor[] = {4.0f, -0.0f, 0.0f};
    driver::runBacksolve(kQgd, unit,
                         [&](Divisions& div, const RoutineTrace&, ErrMsg&) {
                             for (std::int32_t r = 1; r <= 3; ++r)
                                 out[static_cast<std::size_t>(r - 1)] = div.noZeroDivisor(
                                     -2.0f * r, divisor[r - 1], {{"i", 3, 1}, {"s", 1, r}, {"XX01", 3, 1}}, 1);
                         },
                         err);
    EXPECT_EQ(out, (std::vector<float>{-0.5f, 1.0f, 1.0f}));
    EXPECT_TRUE(err.isError());
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorDivNo, 1);
    EXPECT_EQ(a.errorRVal1, -4.0f);
    EXPECT_EQ(a.numActiveInd, 3);
    EXPECT_EQ(services::trimmed(a.errorIndName[1]), "s");
    EXPECT_EQ(a.errorIndVal[1], 2);
    EXPECT_EQ(a.errorIndSetNo[1], 1);
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S01120)")) << terminalText();
}

// A floating-point problem left from earlier work stops the backsolve
// before it computes; one its loops raise stops it after them.
TEST_F(BacksolveFrame, ProblemsBeforeAndWhileCalculatingStopIt)
{
    ErrMsg err;
    bool computed = false;
    manref::install();
    std::feraiseexcept(FE_OVERFLOW);
    driver::runBacksolve(kPg, unit, [&](Divisions&, const RoutineTrace&, ErrMsg&) { computed = true; }, err);
    EXPECT_TRUE(err.isError());
    EXPECT_FALSE(computed);
    EXPECT_TRUE(terminalHas(" before calculating backsolve for variable \"pg\"")) << terminalText();

    ErrMsg again;
    volatile float big = 3.0e38f;
    driver::runBacksolve(kPg, unit, [&](Divisions&, const RoutineTrace&, ErrMsg&) { big = big * 10.0f; }, again);
    EXPECT_TRUE(again.isError());
    // Fatal with the report switch set: the arithmetic error report.
    EXPECT_TRUE(terminalHas("Arithmetic error report")) << terminalText();
}

// The array check a routine makes: an array smaller than the present sets
// give its view is an internal error naming it, before anything is written.
TEST_F(BacksolveFrame, AnArraySmallerThanItsViewIsAnInternalError)
{
    services::FArray<float> small;
    ASSERT_TRUE(small.allocate({2}));
    ErrMsg err;
    driver::runBacksolve(kPg, unit,
                         [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
                             if (!driver::arrayFits(small, 3, "Variable 47", trace, e)) return;
                             small(3) = 1.0f;
                         },
                         err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Variable 47 smaller than its sets");
    EXPECT_TRUE(terminalHas("S01122")) << terminalText();
}

std::vector<std::string> g_called;
void first(int unit, ErrMsg& err)
{
    g_called.push_back("S01122");
    driver::runBacksolve(kPg, unit, [](Divisions&, const RoutineTrace&, ErrMsg&) {}, err);
}
void failing(int, ErrMsg& err)
{
    g_called.push_back("S01120");
    RoutineTrace{"S01120"}.fail("E-Some failure", err);
}
void never(int, ErrMsg&) { g_called.push_back("never"); }

// The driver announces each backsolve when progress lines are on and stops
// at the first error with its own tag on the trace.
TEST_F(BacksolveFrame, DriverAnnouncesEachAndStopsAtTheFirstError)
{
    g_called.clear();
    tables::hsinc1().echo1 = true;
    const driver::BacksolveRow rows[] = {{kPg, &first}, {kQgd, &failing}, {kPg, &never}};
    ErrMsg err;
    driver::runBacksolveDriver({"M00027", rows, {}}, err);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(g_called, (std::vector<std::string>{"S01122", "S01120"}));
    EXPECT_TRUE(terminalHas(" Backsolving for variable 'pg' using equation 'gcomprice'")) << terminalText();
    EXPECT_TRUE(terminalHas(" Backsolving for variable 'qgd' using equation 'ghhlddom'")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: M00027)")) << terminalText();
}

}  // namespace
