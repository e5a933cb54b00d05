#include "tables/statementrecords.hpp"

#include <gtest/gtest.h>

#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using tables::RecordReadReport;

class StatementRecordsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    int openRecords(const tables::testing::StatementFileBuilder& b)
    {
        const std::string path = tempPath("records.axs");
        EXPECT_TRUE(b.write(path));
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
    }
};

TEST_F(StatementRecordsTest, SetRecordHasItsLayoutOnTheFile)
{
    tables::SetRecord r;
    r.n1 = 7;
    r.name = services::padded("REG", 12);
    r.szub0 = 3;
    r.type = 'n';
    r.szst = 'f';
    r.elst = 'r';
    r.elfn = 2;
    r.elhd = "H1  ";
    r.istem = services::padded("t", 6);
    r.iscomp = ' ';
    r.setcnd = 1;
    r.postsim = 'n';
    const auto body = tables::encodeRecord(r);
    // 4 + 4 + 12 + 4 + 1 + 1 + 1 + 4 + 4 + 5 * 4 + 6 + 1 + 4 + 4 + 4 + 1 bytes.
    ASSERT_EQ(body.size(), 75u);
    EXPECT_EQ(services::getInt32(body, 4), 7);
    EXPECT_EQ(services::getChars(body, 8, 12), services::padded("REG", 12));
    EXPECT_EQ(services::getInt32(body, 20), 3);
    EXPECT_EQ(static_cast<char>(body[24]), 'n');
    EXPECT_EQ(static_cast<char>(body[26]), 'r');
    EXPECT_EQ(services::getChars(body, 31, 4), "H1  ");
    EXPECT_EQ(services::getInt32(body, 70), 1);
    EXPECT_EQ(static_cast<char>(body[74]), 'n');
}

TEST_F(StatementRecordsTest, RecordsReadBackFromTheirFieldLists)
{
    tables::SetRecord set;
    set.n1 = 4;
    set.name = services::padded("COM", 12);
    set.iscomp = 'p';
    set.opset1 = 1;
    set.opset2 = 2;
    tables::ComplementRecord comp;
    comp.bigSet = 5;
    comp.outSet = 3;
    comp.nchain = 2;
    comp.chain = {4, 9};
    comp.smallName = services::padded("REST", 12);
    comp.bigName = services::padded("ALL", 12);
    tables::SubsetHeaderRecord head;
    head.ssno = 6;
    head.settp = 'n';
    head.smallSet = 8;
    head.kind = 'C';

    tables::testing::StatementFileBuilder b;
    b.type("st").add(set).type("ss").add(head).add(comp).type("dn");
    const int unit = openRecords(b);
    ASSERT_NE(unit, 0);

    ErrMsg err;
    tables::TypeRecord t;
    tables::SetRecord setIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
    EXPECT_EQ(t.type, "st");
    ASSERT_TRUE(tables::readStatementRecord(unit, setIn, RecordReadReport::Plain, err));
    EXPECT_EQ(setIn.n1, 4);
    EXPECT_EQ(setIn.iscomp, 'p');
    EXPECT_EQ(setIn.opset2, 2);
    ASSERT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
    EXPECT_EQ(t.type, "ss");
    tables::SubsetHeaderRecord headIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, headIn, RecordReadReport::Stop, err));
    EXPECT_EQ(headIn.ssno, 6);
    EXPECT_EQ(headIn.kind, 'C');
    tables::ComplementRecord compIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, compIn, RecordReadReport::Stop, err));
    EXPECT_EQ(compIn.chain, (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(compIn.bigName, services::padded("ALL", 12));
    ASSERT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
    EXPECT_EQ(t.type, "dn");
    EXPECT_TRUE(err.blank());
}

TEST_F(StatementRecordsTest, ShortRecordAndEndOfFileAreReadErrors)
{
    struct Case {
        RecordReadReport report;
        const char* shortMessage;
    };
    for (const Case& c : {Case{RecordReadReport::Plain, "E-Read error"}, Case{RecordReadReport::Stop, "E--READ ERROR"}}) {
        tables::testing::StatementFileBuilder b;
        b.raw({std::byte{' '}, std::byte{' '}});
        const int unit = openRecords(b);
        ASSERT_NE(unit, 0);
        ErrMsg err;
        tables::SetRecord r;
        EXPECT_FALSE(tables::readStatementRecord(unit, r, c.report, err));
        EXPECT_EQ(err.trimmed(), c.shortMessage);
        EXPECT_TRUE(terminalHas("**STOP since error during read from unit number"));
        err.clear();
        EXPECT_FALSE(tables::readStatementRecord(unit, r, c.report, err));
        EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
        services::IoStatus st;
        services::closeUnit(unit, true, st);
    }
}

TEST_F(StatementRecordsTest, ChainLongerThanTheRecordIsShortNotAHugeAllocation)
{
    tables::ComplementRecord in;
    std::vector<std::byte> bytes;
    services::putChars(bytes, "    ");
    services::putInt32(bytes, 1);
    services::putInt32(bytes, 2);
    services::putInt32(bytes, 2000000000);
    EXPECT_FALSE(tables::decodeRecord(bytes, in));
    EXPECT_TRUE(in.chain.empty());
}

}  // namespace
