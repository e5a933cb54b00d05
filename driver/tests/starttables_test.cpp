// The update-statement tables read at start-up from the Auxiliary Table
// file, for a model without update statements (NUMUD 0: the tables get one
// unused entry and no UDTP to UDCV headers are read) and for one with
// three, whose coefficient numbers share one pool.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "harray/typedio.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

class UpdateTables : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
    }
    // A Table file holding TPCR 0, PGCN with its 11th value `numud` and,
    // when there are update statements, their tables; left on the Table
    // file's unit, rewound.
    void tableFile(std::int32_t numud, const std::string& kinds, const std::vector<std::int32_t>& counts,
                   const std::vector<std::int32_t>& starts, const std::vector<std::int32_t>& pool)
    {
        const int unit = attachFile(tempPath("model.axt"), services::FileStatus::New, services::FileAction::ReadWrite,
                                    services::FileForm::Unformatted);
        services::ErrMsg err;
        const std::int32_t tpcr[] = {0};
        harray::putiv(unit, "TPCR", tpcr, 1, 1, 1, "ranges", err);
        std::vector<std::int32_t> pgcn(12, 0);
        pgcn[10] = numud;
        if (!err.isError()) harray::putiv(unit, "PGCN", pgcn, 1, 12, 1, "counts", err);
        if (numud > 0) {
            std::vector<std::string> k;
            for (char c : kinds) k.emplace_back(1, c);
            if (!err.isError()) harray::putcv(unit, "UDTP", k, 1, 1, numud, 1, "kinds", err);
            if (!err.isError()) harray::putiv(unit, "UDNC", counts, 1, numud, 1, "counts", err);
            if (!err.isError()) harray::putiv(unit, "UDCP", starts, 1, numud, 1, "starts", err);
            if (!err.isError())
                harray::putiv(unit, "UDCV", pool, 1, static_cast<std::int32_t>(pool.size()), 1, "pool", err);
        }
        if (!err.isError()) services::zvrew(unit, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        blocks::pqun1()(blocks::un1::kAuxTable) = unit;
    }
    void readTables()
    {
        Failure failure = Failure::callee;
        services::ErrMsg err;
        readRangeAndUpdateTables(failure, err);
        ASSERT_FALSE(err.isError()) << err.trimmed() << terminalText();
    }
};

TEST_F(UpdateTables, NoUpdateStatements)
{
    tableFile(0, "", {}, {}, {});
    ASSERT_NO_FATAL_FAILURE(readTables());
    const auto& m = tables::hsinc1();
    EXPECT_EQ(m.numud, 0);
    // The pool's allocator keeps the size it gave: one entry.
    EXPECT_EQ(m.dimudcvi, 1);
    EXPECT_EQ(m.udtp.size(), 1);
    EXPECT_EQ(m.udcvi.size(), 1);
}

TEST_F(UpdateTables, ThreeUpdateStatementsShareOnePool)
{
    // Statement 1 updates coefficients 4 and 1, statement 2 none,
    // statement 3 coefficient 2.
    tableFile(3, "pcx", {2, 0, 1}, {1, 3, 3}, {4, 1, 2});
    ASSERT_NO_FATAL_FAILURE(readTables());
    const auto& m = tables::hsinc1();
    EXPECT_EQ(m.numud, 3);
    EXPECT_EQ(m.dimudcvi, 3);
    EXPECT_EQ(std::string({m.udtp(1), m.udtp(2), m.udtp(3)}), "pcx");
    const std::int32_t counts[] = {2, 0, 1}, starts[] = {1, 3, 3};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.udncvi(i), counts[i - 1]);
        // UDLSCN is filled from UDNC too, as the Table file gives it.
        EXPECT_EQ(m.udlscn(i), counts[i - 1]);
        EXPECT_EQ(m.udcvip(i), starts[i - 1]);
    }
    EXPECT_EQ(std::vector<std::int32_t>({m.udcvi(1), m.udcvi(2), m.udcvi(3)}), (std::vector<std::int32_t>{4, 1, 2}));
}

}  // namespace
}  // namespace driver
