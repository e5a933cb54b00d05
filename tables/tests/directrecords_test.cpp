/*
 * Checks reading and writing numbered records of a direct access file, and the table through which
 * model access routines are called. The record test opens a real file in the temporary directory
 * and goes through qbptrc and qbgtrc, errors included. The other test calls the table first with
 * nothing installed and then with a recording double in place.
 */
#include "tables/directrecords.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/modelaccess.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace {

using services::ErrMsg;

class DirectRecordsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    int openDirect(int recl)
    {
        services::OpenRequest request;
        request.path = tempPath("el.bin");
        request.access = services::FileAccess::Direct;
        // Replace makes the test start from an empty file, so the highest record is the one the
        // test writes itself.
        request.status = services::FileStatus::Replace;
        request.recl = recl;
        services::IoStatus st;
        EXPECT_TRUE(services::openUnit(kUnit, request, st)) << st.message;
        return kUnit;
    }
    static constexpr int kUnit = 77;
};

TEST_F(DirectRecordsTest, RecordsByNumber)
{
    // The record length of 12 matches the texts below, which are padded with blanks to exactly
    // that length.
    const int unit = openDirect(12);
    ErrMsg err;
    // Record 3 is written before record 1 to show that the number, not the order of writing,
    // decides the place.
    tables::qbptrc(unit, 3, "third       ", err);
    tables::qbptrc(unit, 1, "first       ", err);
    ASSERT_TRUE(err.blank());
    std::string text(12, '?');
    tables::qbgtrc(unit, 3, text, err);
    EXPECT_EQ(text, "third       ");
    tables::qbgtrc(unit, 1, text, err);
    EXPECT_EQ(text, "first       ");
    std::string token(4, '?');   // a shorter text reads the start of the record
    tables::qbgtrc(unit, 1, token, err);
    EXPECT_EQ(token, "firs");
    EXPECT_TRUE(err.blank());

    tables::qbgtrc(unit, 9, text, err);   // beyond the end
    EXPECT_EQ(err.trimmed(), "E-Read error");
    EXPECT_TRUE(terminalHas("[Attempting to read record number 9 of direct access file.]")) << terminalText();
    EXPECT_TRUE(terminalHas("QBGTRC"));

    // The message of the failed read is cleared so that the next check sees only what the write
    // reports.
    err.clear();
    // Record numbers start at 1, so 0 must be refused on writing.
    tables::qbptrc(unit, 0, "bad", err);
    EXPECT_EQ(err.trimmed(), "E-WRITE ERROR");
    EXPECT_TRUE(terminalHas("[Attempting to write record number 0 of direct access file.]"));
    services::IoStatus st;
    (void)services::closeUnit(unit, false, st);
}

TEST_F(DirectRecordsTest, ModelAccessThroughItsTable)
{
    ErrMsg err;
    char flag = '?';
    tables::modelAccessServices().qbsssp(3, flag, err);
    EXPECT_EQ(err.trimmed(), "E-Model access routine not installed");
    EXPECT_TRUE(terminalHas("QBSSSP"));

    err.clear();
    // Constructing the double is enough to route the table's calls to it; no separate install call
    // is made.
    tables::testing::ModelAccessDouble access;
    access.postsimFlags[3] = 'y';
    access.intValues[4] = {1, 0, 1};
    tables::modelAccessServices().qbsssp(3, flag, err);
    EXPECT_EQ(flag, 'y');
    std::vector<std::int32_t> ints(3, -1);
    tables::modelAccessServices().ssctri(4, {}, ints, err);
    EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 0, 1}));
    bool wrote = true;
    std::int32_t written = 7;
    tables::modelAccessServices().pqscrs("hs", 60, wrote, written, err);
    tables::modelAccessServices().pqcuvtv("hs", "vc", 2, {}, {}, err);
    EXPECT_TRUE(err.blank());
    // The four calls are qbsssp, ssctri, pqscrs and pqcuvtv; the failed call made before the
    // double existed is not among them.
    ASSERT_EQ(access.calls.size(), 4u);
    EXPECT_EQ(access.calls[0].routine, "qbsssp");
    // The double joins the two kind arguments of pqcuvtv with a slash.
    EXPECT_EQ(access.calls[3].kind, "hs/vc");
    EXPECT_EQ(access.calls[3].number, 2);
}

}  // namespace
