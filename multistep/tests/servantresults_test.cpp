// A servant's results travel from its MSTSOL part to the master's part of
// the same calculation, and only those rows and columns.
#include "multistep/servantresults.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "blocks/mslave.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/servant_fixture.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace multistep {
namespace {

class ServantResults : public testing::ServantFixture {
protected:
    // MSTSOL starts as 4 by 3 by 3 cells of -1, larger than the 3 by 2 block that the round trip
    // carries.
    void SetUp() override
    {
        ServantFixture::SetUp();
        auto& h = tables::hsinc5();
        h.dim1Mstsol = 4;
        h.mbncol = 4;
        h.mmsbt = 2;
        h.nsubto = 1;
        h.tbcol = 3;
        h.dmstsl = 3;
        ASSERT_TRUE(h.mstsol.allocate({4, 3, 3}, -1.0f));
    }
};

TEST_F(ServantResults, RoundTrip)
{
    // One process plays both sides: as master it makes sim-ms3, then as servant 3 it enters that
    // directory.
    becomeMaster({3});
    ErrMsg err;
    masterPrepareServantDirectories(err);
    ASSERT_OK(err);
    becomeServant(3, "sim-ms3", err);
    ASSERT_OK(err);
    auto& m = tables::hsinc5().mstsol;
    // Each cell gets its own value, such as 21.5 for row 2, column 1, so swapped rows or columns
    // would be noticed.
    for (int i = 1; i <= 3; ++i)
        for (int c = 1; c <= 2; ++c) m(i, c, 3) = static_cast<float>(10 * i + c) + 0.5f;
    pqwslo(err);
    ASSERT_OK(err);
    // Clearing the array first means that values found afterwards can only have come from the
    // file.
    ASSERT_TRUE(m.allocate({4, 3, 3}, 0.0f));
    pqrslo(3, err);
    ASSERT_OK(err);
    // The loops run on to row 4 and column 3, which must still hold 0.
    for (int i = 1; i <= 4; ++i) {
        for (int c = 1; c <= 3; ++c) {
            const float want = i <= 3 && c <= 2 ? static_cast<float>(10 * i + c) + 0.5f : 0.0f;
            EXPECT_EQ(m(i, c, 3), want) << i << "," << c;
            EXPECT_EQ(m(i, c, 1), 0.0f);
        }
    }
    pqrslo(2, err);
    EXPECT_EQ(err.trimmed(), "E-Unable to open Slave Output file");
}

TEST_F(ServantResults, SizesBeyondTheArrayAreRefused)
{
    // 5 exceeds the first dimension of 4. No output file exists here, so getting the size message
    // shows that sizes are checked before the file is opened.
    tables::hsinc5().tbcol = 5;
    becomeMaster({3});
    ErrMsg err;
    pqrslo(3, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected size of MSTSOL");
}

}  // namespace
}  // namespace multistep
