// The toy manifest's head and tables are written and read back by the
// Auxiliary-file readers with every count equal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/modeltables.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"
#include "tables/runtables.hpp"
#include "tables/startup.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

class WriterTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("on", err);
        clearOutput();
    }
    // Writes the toy's pair (a damaged variant when named) as toy.axs, toy.axt.
    void writeToy(std::string_view variant = "", const std::string& model = "toy-basic")
    {
        ErrMsg err;
        loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + model, m_, err);
        ASSERT_OK(err);
        deriveAll(m_, d_, err);
        ASSERT_OK(err);
        int u = harray::testing::openUnit(tempPath("toy.axs"), true, false);
        RecordMap map;
        writeStatementHead(u, m_, d_, variant, map, err);
        if (!err.isError()) writeStatementRecords(u, m_, d_, map, err);
        harray::testing::closeUnit(u);
        ASSERT_OK(err);
        u = harray::testing::openUnit(tempPath("toy.axt"), true);
        writeTableFile(u, m_, d_, variant, err);
        harray::testing::closeUnit(u);
        ASSERT_OK(err);
    }
    Manifest m_;
    Derived d_;
};

TEST_F(WriterTest, ToyIsReadBackWithEqualCounts)
{
    writeToy();
    ErrMsg err;

    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
    auxfiles::AuxStatementHead head;
    bool approx = false;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    ASSERT_OK(err);
    EXPECT_EQ(head.numig, 5);
    EXPECT_EQ(head.csrigCount, 5);   // two reads, then SHARE := f(FLOW, POP)
    EXPECT_EQ(head.numfm, 1);
    EXPECT_EQ(head.numcs, 3);
    EXPECT_EQ(head.numst, 2);
    EXPECT_EQ(head.numfl, 2);
    EXPECT_EQ(head.numrd, 2);
    EXPECT_EQ(head.ncsstn, 3);
    EXPECT_TRUE(head.switchOn(1));
    EXPECT_EQ(head.creation, services::padded("at 10:00:00 on 20-MAY-2014", 40));
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    ASSERT_OK(err);
    std::string creation(40, ' ');
    std::int32_t nucs = -1;
    auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(creation, head.creation);
    EXPECT_EQ(nucs, 3);
    const auto& mt = tables::hsinc1();
    const auto& rt = tables::hsinc5();
    EXPECT_EQ(mt.rdcsn(1), 2);   // FLOW read first
    EXPECT_EQ(mt.rdcsn(2), 1);
    EXPECT_EQ((std::vector<std::int32_t>{mt.csstnp(1), mt.csstnp(2), mt.csstnp(3)}),
              (std::vector<std::int32_t>{1, 1, 3}));
    EXPECT_EQ(services::trimmed(mt.csnam(3)), "SHARE");
    EXPECT_EQ(services::trimmed(rt.stnm(2)), "MRG");
    auxfiles::pqrxt2(t, "pq", head, err);
    EXPECT_OK(err);
    // The release and compiler recorded are this library's.
    auxfiles::pqcgrn(t, err);
    EXPECT_OK(err) << terminalText();
    std::string tableCreation(40, ' ');
    auxfiles::pqcaxd("pq", head.creation, tableCreation, t, head.creation, err);
    EXPECT_OK(err) << terminalText();
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

// Each damaged pair is refused by the reader that checks what it damages.
TEST_F(WriterTest, DamagedVariantsAreRefused)
{
    struct Case {
        const char* variant;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"version61", "E-Incompatible Auxiliary files"},
        {"version63", "E-Incompatible Auxiliary files"},
        {"nobenf", "E-Header \"BENF\" not found"},
        {"creation-axt", "E-AX date problem"},
        {"creation-axs", "E-AX date problem"},
        {"90cd-n", "E-Older model code linked with newer libraries"},
        {"", "E-PG date problem"},   // the true pair, against another program's creation text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_TRUE(knownVariant(c.variant));
        writeToy(c.variant);
        const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
        const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
        auxfiles::AuxStatementHead head;
        bool approx = false;
        ErrMsg err;
        auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
        if (!err.isError()) {
            std::string tableCreation(40, ' ');
            auxfiles::pqcaxd("pq", head.creation, tableCreation, t, services::padded(m_.program.creation, 40), err);
        }
        if (!err.isError()) {
            std::string tableCreation(40, ' ');
            auxfiles::pqcaxd("pq", head.creation, tableCreation, t, "at 11:32:05 on 20-MAY-2014", err);
        }
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
        harray::testing::closeUnit(s);
        harray::testing::closeUnit(t);
    }
    EXPECT_FALSE(knownVariant("version64"));
}

// An argument count one too many is the loader's internal error.
TEST_F(WriterTest, ArgumentCountSlipIsRefusedByTheLoader)
{
    EXPECT_TRUE(knownVariant("cnin"));
    writeToy("cnin");
    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
    auxfiles::AuxStatementHead head;
    bool approx = false;
    ErrMsg err;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    ASSERT_OK(err);
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    ASSERT_OK(err);
    std::string creation(40, ' ');
    std::int32_t nucs = 0;
    auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    EXPECT_TRUE(err.startsWith("E-Argument counts do not add up on the Auxiliary Table file")) << err.trimmed();
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

// No coefficients and no files: the empty tables are written and read.
TEST_F(WriterTest, EmptyTablesAreReadBack)
{
    writeToy("", "toy-empty");
    EXPECT_EQ(m_.program.name, "toyempty");
    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
    auxfiles::AuxStatementHead head;
    bool approx = false;
    ErrMsg err;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    ASSERT_OK(err);
    EXPECT_EQ(head.numig, 1);
    EXPECT_EQ(head.csrigCount, 0);
    EXPECT_EQ(head.numcs, 0);
    EXPECT_EQ(head.numfl, 0);
    EXPECT_EQ(head.numst, 1);
    EXPECT_FALSE(head.switchOn(1));
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    ASSERT_OK(err);
    std::string creation(40, ' ');
    std::int32_t nucs = -1;
    auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nucs, 0);
    EXPECT_EQ(services::trimmed(tables::hsinc5().stnm(1)), "STG");
    auxfiles::pqrxt2(t, "pq", head, err);
    EXPECT_OK(err);
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace
