// The submatrix routine frame and the equation-driver engine on a toy
// variable and equation: the skip paths, the row sink's rules (zero rule,
// "x" rule, merging), one pqanz2 per row, the echo texts, and the checks
// that end a call with an internal error before the row store or the
// statement file could be damaged.
#include "driver/gensubmatrix.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <string>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "linear/tests/support/assembly.hpp"
#include "manref/install.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/recordprobe.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using driver::EquationRow;
using driver::SubmatrixCall;
using driver::SubmatrixRows;
using linear::NzRecord;
using services::ErrMsg;

// The computation of the routine under test: the trampoline below calls
// it, since a routine is a plain function.
std::function<void(SubmatrixCall&, SubmatrixRows&)> g_terms;
void underTest(SubmatrixCall& c, SubmatrixRows& out) { g_terms(c, out); }

// One row per element of set 1 (three rows); the variable's six components
// are the six columns of the assembly fixture (letters "nnsxsn").
void perRow(std::function<void(SubmatrixRows&, std::int32_t)> terms)
{
    g_terms = [terms](SubmatrixCall&, SubmatrixRows& out) {
        out.rows({1}, [&](std::int32_t r) { terms(out, r); });
    };
}

struct FrameCase {
    const char* name;
    // Switches and tables beyond the defaults.
    std::function<void(driver::EquationArguments&, linear::AssemblyContext&)> arrange;
    bool merging = false;
    std::vector<NzRecord> nonzeros{};     // in the order handed on
    std::string message{};                // the message's start, "" for none
    int recordsRead = 1;                  // the routine's group: read past or not
    std::vector<std::string> terminal{};  // lines the terminal must show
    std::vector<std::string> notOnTerminal{};
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class SubmatrixFrame : public linear::testing::AssemblyTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override
    {
        AssemblyTest::SetUp();
        driver::testing::installShapeModel({{1, driver::ElementType::real, 1, {driver::overSet(1)}}}, {3, 2});
        driver::testing::installVariables({}, 2);
        ErrMsg err;
        tables::alleq(2, err);
        tables::allmco1(6, err);
        ASSERT_OK(err);
        auto& h1 = tables::hsinc1();
        h1.ncp(1) = 6;
        h1.colbf(1) = 0;
        h1.smnd(1) = 'y';
        h1.neq(1) = 3;
        h1.rowbf(1) = 3;
        h1.fmrhsc = 0;
        h1.kzc = 0;
        h1.echo1 = false;
        tables::hsinc5b().mco = 6;
        args.equations = 1;
        ASSERT_TRUE(storage.real(1).allocate({3}, 1.0f));
        // The routine's group, then the next statement's.
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < 2; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("stmts.axs");
        ASSERT_TRUE(b.write(path));
        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    }
    void TearDown() override
    {
        services::stopRecordProbe();
        g_terms = nullptr;
        AssemblyTest::TearDown();
    }

    // Runs a driver of one equation and the routine under test.
    void run(bool merging, std::span<const driver::SubsetUse> subsets = {})
    {
        rows[0] = driver::equation("mktcltrd", 374, 1);
        rows[1] = merging ? driver::mergingRoutine(364, 1, "qo", &underTest, {1})
                          : driver::routine(364, 1, "qo", &underTest, {1});
        ASSERT_TRUE(services::startRecordProbe(unit));
        driver::runEquationDriver({"M00013", rows, subsets}, storage, cx, args, err);
    }

    static int recordsRead()
    {
        int n = 0;
        for (const auto& e : services::recordProbeEvents()) n += e.kind == services::ProbeEvent::Kind::record;
        return n;
    }

    driver::CoefficientStorage storage{{{1, driver::ElementType::real, 1, {driver::overSet(1)}}},
                                       driver::darnishProfile()};
    driver::EquationArguments args;
    std::array<EquationRow, 2> rows{};
    int unit = 0;
    ErrMsg err;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const FrameCase kFrameCases[] = {
    {"EntriesInLoopOrderEmptyRowsToo",
     [](auto&, auto&) { perRow([](SubmatrixRows& out, std::int32_t r) { if (r != 2) out.put(static_cast<float>(r), r); }); },
     false, {{1.0f, 4, 1}, {3.0f, 6, 3}}},
    {"ZeroDroppedNaNKept",
     [](auto&, auto&) { perRow([](SubmatrixRows& out, std::int32_t r) { out.put(r == 1 ? -0.0f : kNaN, 1); }); },
     false, {{kNaN, 5, 1}, {kNaN, 6, 1}}},
    {"KeepZerosKeepsThem",
     [](auto&, auto&) {
         tables::hsinc1().kzc = 1;
         perRow([](SubmatrixRows& out, std::int32_t r) { if (r == 1) out.put(0.0f, 2); });
     },
     false, {{0.0f, 4, 2}}},
    {"ConstantHasNoZeroTest",
     [](auto&, auto&) {
         perRow([](SubmatrixRows& out, std::int32_t r) {
             if (r != 1) return;
             out.putConst(0.0f, 2);
             EXPECT_EQ(out.entries(), 1);
         });
     },
     false, {}},
    // Under FMRHSC, column 4 ("x") is left out by the routine; the others
    // go to pqanz2, which sorts them by their letters.
    {"ColumnMarkedXLeftOutUnderFmrhsc",
     [](auto&, auto&) {
         tables::hsinc1().fmrhsc = 1;
         perRow([](SubmatrixRows& out, std::int32_t r) {
             if (r == 1) {
                 out.put(4.0f, 4);
                 out.put(1.0f, 1);
             }
         });
     },
     false, {{1.0f, 4, 1}}},
    {"ColumnMarkedXKeptWithoutFmrhsc",
     [](auto&, auto&) { perRow([](SubmatrixRows& out, std::int32_t r) { if (r == 1) out.put(4.0f, 4); }); },
     false, {{4.0f, 4, 4}}},
    // Merging: the later term adds into the entry of its component at the
    // first entry's place; a sum of zero stays in the row (KZC shows it).
    {"MergeAddsAtTheFirstPlace",
     [](auto&, auto&) {
         perRow([](SubmatrixRows& out, std::int32_t r) {
             if (r != 1) return;
             out.put(1.0f, 2);
             out.put(5.0f, 3);
             out.merge(2.0f, 2);
         });
     },
     true, {{3.0f, 4, 2}, {5.0f, 4, 3}}},
    {"MergedSumOfZeroStays",
     [](auto&, auto&) {
         perRow([](SubmatrixRows& out, std::int32_t r) {
             if (r != 1) return;
             out.put(2.0f, 2);
             out.merge(-2.0f, 2);
             out.put(1.0f, 3);
             EXPECT_EQ(out.entries(), 2);
             EXPECT_EQ(tables::hsinc5b().ent(1), 0.0f);
             EXPECT_EQ(tables::hsinc5b().ent(2), 1.0f);
         });
     },
     true, {{1.0f, 4, 3}}},
    {"MergeAfterADroppedFirstTermAppends",
     [](auto&, auto&) {
         perRow([](SubmatrixRows& out, std::int32_t r) {
             if (r != 1) return;
             out.put(0.0f, 2);
             out.put(5.0f, 3);
             out.merge(2.0f, 2);
         });
     },
     true, {{5.0f, 4, 3}, {2.0f, 4, 2}}},
    {"OneColumnInTwoRowsIsTwoEntries",
     [](auto&, auto&) {
         perRow([](SubmatrixRows& out, std::int32_t r) {
             if (r == 1) out.put(1.0f, 2);
             if (r == 2) out.merge(2.0f, 2);
         });
     },
     true, {{1.0f, 4, 2}, {2.0f, 5, 2}}},
    // The skips read the routine's group and nothing else.
    {"SkippedByItsVariable",
     [](auto&, auto&) {
         tables::hsinc1().smnd(1) = 'n';
         tables::hsinc1().echo1 = true;
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     false, {}, "", 1, {" Equation 'mktcltrd'"}, {"Submatrix for variable", "Number of nonzeros"}},
    {"SkippedByTheEquationsSwitch",
     [](driver::EquationArguments& args, auto&) {
         args.equations = 0;
         tables::hsinc1().echo1 = true;
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     false, {}, "", 1, {}, {"Submatrix for variable", "Equation 'mktcltrd'", "Number of nonzeros"}},
    {"EchoesEquationVariableAndCount",
     [](auto&, auto&) {
         tables::hsinc1().echo1 = true;
         perRow([](SubmatrixRows& out, std::int32_t r) { out.put(1.0f, r); });
     },
     false, {{1.0f, 4, 1}, {1.0f, 5, 2}, {1.0f, 6, 3}}, "", 1,
     {" Equation 'mktcltrd'", "    Submatrix for variable 'qo'", "    (Number of nonzeros is 3.)"}},
    {"EchoesTheSplitUnderFmrhsc",
     [](auto&, auto&) {
         tables::hsinc1().echo1 = true;
         tables::hsinc1().fmrhsc = 1;
         perRow([](SubmatrixRows& out, std::int32_t r) { out.put(1.0f, r); });
     },
     false, {{1.0f, 4, 1}, {1.0f, 5, 2}}, "", 1,
     {"    (There are 2 nonzeros on the LHS and 1 corresponding to shocks.)"}},
    {"EmptyRowSetEchoesNoNonzeros",
     [](auto&, auto&) {
         tables::hsinc1().echo1 = true;
         driver::testing::setSize(1, 0);
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     false, {}, "", 1, {"    (Number of nonzeros is 0.)"}},
    // A failing pqanz2 in row 2 ends the call: row 1 was handed on, the
    // group stays unread.
    {"FailingRowLeavesTheGroupUnread",
     [](auto&, linear::AssemblyContext& cx) {
         cx.ndewk = true;
         tables::hsinc1().fmrhsc = 1;
         perRow([](SubmatrixRows& out, std::int32_t r) { out.put(1.0f, r == 1 ? 3 : 1); });
     },
     false, {}, "E-Expect NDEWK false", 0, {"(ERROR RETURN FROM ROUTINE: PQANZ2)",
                                              "(ERROR RETURN FROM ROUTINE: S00364)",
                                              "(ERROR RETURN FROM ROUTINE: M00013)"}},
    // The row store's guards: internal errors naming routine and variable.
    {"ComponentBeyondNcp",
     [](auto&, auto&) { perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 7); }); },
     false, {}, "E-S00364 qo: component 7 outside NCP 6", 0},
    {"ComponentOfZero",
     [](auto&, auto&) { perRow([](SubmatrixRows& out, std::int32_t) { out.put(0.0f, 0); }); },
     false, {}, "E-S00364 qo: component 0 outside NCP 6", 0},
    {"ComponentBeyond32Bits",
     [](auto&, auto&) { perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, (std::int64_t{1} << 32) + 1); }); },
     false, {}, "E-S00364 qo: component 4294967297 outside NCP 6", 0},
    {"RowBatchOnePastMco",
     [](auto&, auto&) {
         tables::hsinc5b().mco = 2;
         perRow([](SubmatrixRows& out, std::int32_t) {
             for (std::int32_t c = 1; c <= 3; ++c) out.put(1.0f, c);
         });
     },
     false, {}, "E-S00364 qo: row 1 past MCO 2", 0},
    {"MergingRoutineWithMcoOneShortOfNcp",
     [](auto&, auto&) {
         tables::hsinc5b().mco = 5;
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     true, {}, "E-S00364 qo: MCO 5 below NCP 6", 0},
    {"RowBeyondItsEquation",
     [](auto&, auto&) {
         tables::hsinc1().neq(1) = 2;
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     false, {{1.0f, 4, 1}, {1.0f, 5, 1}}, "E-S00364 qo: row 3 outside its equation", 0},
    {"ColumnsBeyond32Bits",
     [](auto&, auto&) {
         tables::hsinc1().colbf(1) = std::numeric_limits<std::int32_t>::max() - 5;
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     false, {}, "E-S00364 qo: rows or columns beyond 32 bits", 0},
    {"ArraySmallerThanItsSets",
     [](auto&, auto&) {
         driver::testing::setSize(1, 4);
         tables::hsinc1().neq(1) = 4;
         perRow([](SubmatrixRows& out, std::int32_t) { out.put(1.0f, 1); });
     },
     false, {}, "E-S00364: coefficient 1 smaller than its sets", 0},
};

TEST_P(SubmatrixFrame, Case)
{
    const FrameCase& c = GetParam();
    c.arrange(args, cx);
    run(c.merging);
    if (c.message.empty()) {
        EXPECT_OK(err);
    } else {
        EXPECT_EQ(err.trimmed().substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(held(), c.nonzeros);
    EXPECT_EQ(recordsRead(), c.recordsRead);
    for (const auto& line : c.terminal) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    for (const auto& line : c.notOnTerminal) EXPECT_FALSE(terminalHas(line)) << line << "\n" << terminalText();
}

INSTANTIATE_TEST_SUITE_P(Frame, SubmatrixFrame, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The statement context and the texts of the checks, with their lengths.
TEST_F(SubmatrixFrame, ContextNamesVariableAndEquation)
{
    perRow([](SubmatrixRows&, std::int32_t) {});
    run(false);
    ASSERT_OK(err);
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.currentAction, driver::submatrixAction("qo"));
    EXPECT_EQ(services::trimmed(a.currentAction), "submatrix for variable \"qo\"");
    EXPECT_EQ(services::trimmed(a.currentAction2), " in equation \"mktcltrd\"");
    EXPECT_EQ(a.currentAction.size(), 120u);
    EXPECT_EQ(a.currentIGNO, 374);
    EXPECT_EQ(a.currentIGTP, "sm");
}

// A fatal floating-point problem left from before: the check before
// calculating reports it with the routine's texts and the group stays
// unread; as a warning the routine goes on and reads its group.
TEST_F(SubmatrixFrame, FatalProblemBeforeCalculatingStops)
{
    perRow([](SubmatrixRows& out, std::int32_t r) { out.put(1.0f, r); });
    std::feraiseexcept(FE_OVERFLOW);
    run(false);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(recordsRead(), 0);
    EXPECT_TRUE(terminalHas(" before calculating submatrix for variable \"qo\"")) << terminalText();
    EXPECT_TRUE(held().empty());
}

TEST_F(SubmatrixFrame, WarningBeforeCalculatingGoesOn)
{
    perRow([](SubmatrixRows& out, std::int32_t r) { out.put(1.0f, r); });
    services::zvbas1().arithmeticproblemfatal = false;
    manref::install();
    std::feraiseexcept(FE_OVERFLOW);
    run(false);
    EXPECT_EQ(err.text().substr(0, 2), "W-") << err.text() << terminalText();
    EXPECT_EQ(recordsRead(), 1);
    EXPECT_EQ(held().size(), 3u);
}

// A zero divisor gives the quotient 1, the rows all go on, and the first
// failure is reported after them (pqier reads the statement's records
// itself, so the routine does not read past them).
TEST_F(SubmatrixFrame, ZeroDivisorReportedAfterTheRows)
{
    perRow([](SubmatrixRows& out, std::int32_t r) {
        const float q = out.divide(6.0f, r == 1 ? 3.0f : (r == 2 ? -0.0f : 0.0f), {{"r", 1, r}}, 1);
        out.put(q, r);
    });
    run(false);
    EXPECT_EQ(held(), (std::vector<NzRecord>{{2.0f, 4, 1}, {1.0f, 5, 2}, {1.0f, 6, 3}}));
    const auto& a = statements::aritherror();
    EXPECT_EQ(a.errorDivNo, 1);
    EXPECT_EQ(a.numActiveInd, 1);
    EXPECT_EQ(a.errorIndVal[0], 2);
    EXPECT_EQ(a.errorRVal1, 6.0f);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S00364)")) << terminalText();
}

// The subsets a driver maps through are checked before its first
// submatrix: another small or big set is an internal error naming it.
TEST_F(SubmatrixFrame, SubsetOfAnotherShapeStopsTheDriver)
{
    ErrMsg e;
    tables::allss("p", 3, e);
    ASSERT_OK(e);
    tables::hsinc5().ssltsn(2) = 1;
    tables::hsinc5().ssbgsn(2) = 3;
    perRow([](SubmatrixRows& out, std::int32_t r) { out.put(1.0f, r); });
    const driver::SubsetUse written[] = {{2, 1, 3}, {2, 1, 2}};
    run(false, written);
    EXPECT_EQ(err.trimmed(), "E-Subset 2 maps 1 in 3, not 1 in 2");
    EXPECT_EQ(recordsRead(), 0);
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: M00013)")) << terminalText();
}

}  // namespace
