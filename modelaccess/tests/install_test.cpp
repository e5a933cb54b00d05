/*
 * Checks that install() puts the layer's real routines into the service tables through which lower
 * folders call them, and then calls several of them through those tables. The tables are shared,
 * so the fixture saves the entries before each test and puts them back afterwards; otherwise the
 * installed routines would stay in force for later tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "harray/typedio.hpp"
#include "modelaccess/install.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "statements/seams.hpp"
#include "tables/modelaccess.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

class InstallTest : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override
    {
        ModelKitFixture::SetUp();
        saved_ = tables::modelAccessServices();
        // From the statement services only the writer entry is saved, so a test that replaces
        // another entry there must restore that one itself.
        savedWriter_ = statements::statementServices().pqwcvv;
        storage.allocateAll();
        storage.numberAll();
    }
    void TearDown() override
    {
        tables::setModelAccessServices(saved_);
        statements::statementServices().pqwcvv = savedWriter_;
        ModelKitFixture::TearDown();
    }

private:
    tables::ModelAccessServices saved_;
    decltype(statements::StatementServices::pqwcvv) savedWriter_;
};

TEST_F(InstallTest, TheLowerFoldersReachTheRealRoutines)
{
    // The executor entry is the layer's own: a double put there before is
    // replaced, and the real executor finds no statement on a unit with no
    // file.
    tables::ModelAccessServices other;
    bool executorCalled = false;
    other.pqscrs = [&](std::string_view, int, bool&, std::int32_t&, ErrMsg&) { executorCalled = true; };
    tables::setModelAccessServices(other);
    modelaccess::install();

    ErrMsg err;
    bool wrote = false;
    std::int32_t written = 0;
    tables::modelAccessServices().pqscrs("pq", 0, wrote, written, err);
    EXPECT_FALSE(executorCalled);
    EXPECT_TRUE(err.isError());
    err.clear();

    tables::hsinc5().sspostsim(kit.bcSubset) = 'y';
    tables::hsinc1().cspostsim(kit.upd) = 'n';
    // One variable takes all three answers, which alternate y, n, y, so a lookup that wrote
    // nothing would be caught by the value left in it.
    char flag = ' ';
    tables::modelAccessServices().qbsssp(kit.bcSubset, flag, err);
    EXPECT_EQ(flag, 'y');
    tables::modelAccessServices().qbsstp(kit.s3, flag, err);
    EXPECT_EQ(flag, 'n');
    tables::modelAccessServices().qbscsp(kit.ps, flag, err);
    EXPECT_EQ(flag, 'y');
    ASSERT_OK(err);

    std::vector<std::int32_t> ints(3, 0);
    tables::modelAccessServices().ssctri(kit.map, {}, ints, err);
    ASSERT_OK(err);
    EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 3}));
    std::vector<float> reals(6, 0.0f);
    // This entry takes no update flag and no start positions; the values begin at the front of the
    // vector, and VB's sixth arrives at index 5.
    tables::modelAccessServices().pqcuvtv("pq", "vc", kit.vb, reals, {}, err);
    ASSERT_OK(err);
    EXPECT_EQ(reals[5], 6.0f);

    // The arithmetic-error report's writer: whole objects, integers as reals.
    const int unit = newHarFile("failures.har");
    statements::statementServices().pqwcvv("cs", kit.i3, unit, "0001", "Values of I3", err);
    ASSERT_OK(err);
    closeFile(unit);
    const int in = openHarFile(tempPath("failures.har"));
    std::int32_t total = 0;
    harray::hahmd1(in, "0001", total, err);
    ASSERT_OK(err);
    EXPECT_EQ(total, 18);
    closeFile(in);
}

}  // namespace
