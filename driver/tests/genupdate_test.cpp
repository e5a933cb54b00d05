// The update frame: the statement context, the change and the method's
// rule into the update array, RWORK around the rule, the array checks, and
// the last-pass flag of the update-mode writes.
#include "driver/genupdate.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/recordprobe.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "results/install.hpp"
#include "results/rangetests.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/statementrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/statementfile.hpp"
#include "tables/tests/support/upperservices_double.hpp"
#include "tables/worktables.hpp"

namespace {

using driver::Divisions;
using driver::UpdateStatement;
using services::ErrMsg;
using services::RoutineTrace;

constexpr UpdateStatement kVst{"S01142", 174, 632, "VST", 1, 'p'};

class UpdateFrame : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel({shape}, {3});
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < 2; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("bupd.axs");
        ASSERT_TRUE(b.write(path));
        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
        args.passCount = 1;
        args.passes = 1;
        args.steps = 1;
    }
    void TearDown() override
    {
        services::stopRecordProbe();
        RunFixture::TearDown();
    }
    // The update of the shape's coefficient by 200 * (a/100 + b/100) with
    // a = 3 and b = 1 at every element.
    void run(ErrMsg& err)
    {
        driver::runUpdate(kVst, args, {shape, values, update},
                          [&](Divisions&, const RoutineTrace&, ErrMsg&) {
                              for (std::int64_t k = 0; k < driver::presentElements(shape); ++k)
                                  update.data()[k] = values.data()[k] * (3.0f / 100.0f + 1.0f / 100.0f);
                          },
                          err);
    }

    driver::CoefficientShape shape{1, driver::ElementType::real, 1, {driver::overSet(1)}};
    services::FArray<float> values, update;
    driver::UpdateArguments args;
    int unit = 0;
};

// With C = 200, a = 3 and b = 1 the change is 8; Euler's rule adds it to the
// current value.  RWORK is free again afterwards and the group read past.
TEST_F(UpdateFrame, ChangeThenRuleIntoTheUpdateArray)
{
    ASSERT_TRUE(values.allocate({3}, 200.0f));
    ASSERT_TRUE(update.allocate({3}, 0.0f));
    ASSERT_TRUE(services::startRecordProbe(unit));
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    EXPECT_EQ(update(1), 208.0f);
    EXPECT_EQ(update(3), 208.0f);
    EXPECT_EQ(values(1), 200.0f);
    EXPECT_FALSE(tables::zvrwk().rwork.allocated());
    const auto& e = statements::aritherror();
    EXPECT_EQ(services::trimmed(e.currentAction), "update of coefficient \"VST\"");
    EXPECT_EQ(services::trimmed(e.currentAction2), "at line 632 in the ZQD file");
    EXPECT_EQ(e.currentIGNO, 174);
    EXPECT_EQ(e.currentIGTP, "ud");
    // Outside a driver no statement is marked: the group's one record.
    EXPECT_EQ(driver::testing::probedStatements(), (std::vector<std::vector<std::int64_t>>{{-1, 0}}));
}

// A set of size 0: nothing is computed, RWORK has no elements and counts as
// allocated, so its release succeeds.
TEST_F(UpdateFrame, AnEmptyCoefficientEndsWithoutADeallocationError)
{
    driver::testing::setSize(1, 0);
    ASSERT_TRUE(values.allocate({0}));
    ASSERT_TRUE(update.allocate({0}));
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    EXPECT_FALSE(terminalHas("Deallocation")) << terminalText();
    EXPECT_FALSE(tables::zvrwk().rwork.allocated());
}

// Arrays allocated at other set sizes would be addressed past their end.
TEST_F(UpdateFrame, ArraysSmallerThanTheirSetsAreInternalErrors)
{
    struct Case {
        std::int64_t values, update;
        const char* message;
    };
    const Case cases[] = {
        {2, 3, "E-Coefficient 1 smaller than its sets"},
        {3, 2, "E-Update array 1 smaller than its sets"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(values.allocate({c.values}, 200.0f));
        ASSERT_TRUE(update.allocate({c.update}, 0.0f));
        ErrMsg err;
        run(err);
        EXPECT_EQ(services::trimmed(err.text()), c.message);
        EXPECT_FALSE(tables::zvrwk().rwork.allocated());
    }
    EXPECT_TRUE(terminalHas("S01142")) << terminalText();
}

// The last-pass flag: the last pass of a calculation, unless the
// approximate run of a complementarity simulation is on; with an accurate
// run to follow, exactly when the step ends the subinterval, whatever the
// pass.
TEST(LastPassWrites, TruthTable)
{
    struct Case {
        std::int32_t pass, passes, approximate, accurate;
        double doneAtEnd;
        bool due;
    };
    const Case cases[] = {
        {1, 2, 0, 0, 0.0, false}, {2, 2, 0, 0, 0.0, true},  {2, 2, 1, 0, 1.0, false},
        {1, 2, 1, 0, 1.0, false}, {1, 2, 1, 1, 1.0, true},  {2, 2, 1, 1, 0.5, false},
        {2, 2, 0, 1, 0.5, true},  {1, 3, 1, 1, 0.999, false},
    };
    for (const Case& c : cases) {
        blocks::cplog1().keepIntermediate = c.approximate;
        blocks::cplog7().noAccurateRun = c.accurate;
        blocks::cpdbl2().doneAtEnd = c.doneAtEnd;
        driver::UpdateArguments a;
        a.passCount = c.pass;
        a.passes = c.passes;
        EXPECT_EQ(driver::lastPassWrites(a), c.due)
            << c.pass << "/" << c.passes << " approximate " << c.approximate << " accurate " << c.accurate;
    }
    blocks::cplog1() = {};
    blocks::cplog7() = {};
    blocks::cpdbl2() = {};
}

// ---- The driver --------------------------------------------------------------

// The update drivers' statements on the file: per update its token group,
// its update-mode write (read past: the writes are not due), and after the
// first one the range check of its updated values (C1 >= 0).
class UpdateDriver : public UpdateFrame {
protected:
    void SetUp() override
    {
        UpdateFrame::SetUp();
        ErrMsg err;
        tables::hsinc5().mmnfl = 2;
        tables::hsinc1().mmnrd = 1;
        tables::hsinc5().mmnig = 200;
        ASSERT_TRUE(tables::hsinc5().doig.allocate({200}, 'y'));
        results::install();
        results::pqirwa(err);
        ASSERT_OK(err);
        blocks::pqrcw2().updatedValues = 'b';
        blocks::pqrcw1().automaticAccuracy = 1;   // a failed check redoes the subinterval
        ASSERT_TRUE(values.allocate({3}, 200.0f));
        ASSERT_TRUE(update.allocate({3}, 0.0f));
        tables::testing::StatementFileBuilder b;
        for (int k = 0; k < 2; ++k) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
            tables::WriteKindRecord head;
            head.kind = "wr";
            head.statement = 174 + k;
            b.add(head);
            tables::WriteObjectRecord o;
            o.object = 1;
            o.nargs = 1;
            o.sets = {1};
            o.file = 1;
            o.file2 = 1;
            o.fileForm = 'h';
            o.header = "C001";
            o.longNameLength = 0;
            o.name = services::padded("C1", 15);
            o.updateMode = 1;
            o.readNumber = 1;
            o.textOrder = "row";
            b.add(o);
            tables::LongNameRecord name;
            name.length = 0;
            b.add(name);
            if (k == 0) {
                tables::RangeRestrictionRecord r;
                r.when = 'u';
                r.relation = "GE";
                r.bound = services::padded("0.0", 20);
                r.coefficient = 1;
                r.nargs = 1;
                r.sets = {1};
                r.name = services::padded("C1", 12);
                b.type("cv").add(r);
            }
        }
        const std::string path = tempPath("updates.axs");
        ASSERT_TRUE(b.write(path));
        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
        storage = std::make_unique<driver::UpdateStorage>(std::vector<driver::CoefficientShape>{shape},
                                                          driver::StorageProfile{});
        g_fixture = this;
    }
    void TearDown() override
    {
        statements::statementServices().pqcuv = nullptr;
        blocks::pqrcw1() = {};
        blocks::pqrcw2() = {};
        g_fixture = nullptr;
        UpdateFrame::TearDown();
    }

    // The first update: the change `change` at every element.
    static void first(const driver::UpdateArguments& a, ErrMsg& err)
    {
        UpdateDriver& f = *g_fixture;
        f.calls.push_back(1);
        driver::runUpdate(kVst, a, {f.shape, f.values, f.update},
                          [&](Divisions&, const RoutineTrace&, ErrMsg&) {
                              for (float& x : f.update) x = f.change;
                          },
                          err);
        // The range check reads the storage's array: the same values.
        f.storage->array(1) = f.update;
    }
    static void second(const driver::UpdateArguments& a, ErrMsg& err)
    {
        UpdateDriver& f = *g_fixture;
        f.calls.push_back(2);
        driver::runUpdate({"S01143", 175, 716, "C1", 1, 'p'}, a, {f.shape, f.values, f.update},
                          [](Divisions&, const RoutineTrace&, ErrMsg&) {}, err);
    }
    static driver::UpdateStorage& updates() { return *g_fixture->storage; }
    static bool never(const driver::UpdateArguments&) { return false; }

    void run(ErrMsg& err)
    {
        const driver::UpdateRow rows[] = {{kVst, &first, 0, 1}, {{"S01143", 175, 716, "C1", 1, 'p'}, &second}};
        driver::runUpdateDriver({"M00028", rows, &updates, &never, {}}, args, err);
    }

    static UpdateDriver* g_fixture;
    tables::testing::UpperServicesDouble upper;   // what the failed check reaches
    std::unique_ptr<driver::UpdateStorage> storage;
    std::vector<int> calls;
    float change = 8.0f;
};
UpdateDriver* UpdateDriver::g_fixture = nullptr;

TEST_F(UpdateDriver, UpdatesInOrderWithTheirWritesAndCheck)
{
    ErrMsg err;
    run(err);
    ASSERT_OK(err);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(args.continueSubinterval, 1);
}

// Updated values out of range under automatic accuracy: the check clears
// the continue flag and the driver returns at once, without an error and
// without the updates after it.
TEST_F(UpdateDriver, ACheckThatClearsTheContinueFlagEndsTheDriverAtOnce)
{
    change = -500.0f;
    ErrMsg err;
    run(err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(args.continueSubinterval, 0);
}

}  // namespace
