// The first driver's own routines: the five set sizes, the two assertions
// on them (holding, failing in stop and warn mode, a NaN) and the set
// formula of ENDWS_COMM with its slots, each reading past its one record
// group when it does not fail; the set formula without a slot in the store
// is an internal error naming the subset.
#include "programs/tessaly/firstdriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/tessaly/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;

class TessalyFirstDriver : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // Sets 2, 5, 6, 7 and 8 of sizes 3, 1, 4, 4 and 7 (3 + 4 = 7, 3 + 1 = 4).
        std::vector<std::int32_t> sizes(31, 2);
        sizes[1] = 3;
        sizes[4] = 1;
        sizes[5] = 4;
        sizes[6] = 4;
        sizes[7] = 7;
        driver::testing::installShapeModel(tessaly::shapeTable(), sizes);
        ErrMsg err;
        for (std::int32_t c = 1; c <= 7; ++c)
            tessaly::storage().ssal1c(c, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
        ASSERT_OK(err);
        // The statement table: the assertions' lines and their entries.
        auto& t5 = tables::hsinc5();
        ASSERT_TRUE(t5.iglno.allocate({40}, 0));
        ASSERT_TRUE(t5.ncsrig.allocate({40}, 0));
        ASSERT_TRUE(t5.csrig.allocate({8}, 0));
        t5.iglno(32) = 207;
        t5.iglno(37) = 218;
        t5.ncsrig(32) = 4;
        t5.ncsrig(37) = 4;
        const std::int32_t entries[] = {-100, 2, 3, 4, -100, 2, 5, 6};
        for (std::int32_t k = 1; k <= 8; ++k) t5.csrig(k) = entries[k - 1];
        auto& b = blocks::pqbas1();
        b.mxassfailpos = 20;
        b.mxaswn = 5;
        services::assign(b.zqdfilename, "tessaly.zqd");
        statements::statementServices().pqwcvv = [this](std::string_view kind, std::int32_t number, int,
                                                        std::string_view header, std::string_view, ErrMsg&) {
            written.push_back(std::string(kind) + std::to_string(number) + "@" + std::string(header));
        };
    }
    void TearDown() override
    {
        statements::statementServices() = {};
        RunFixture::TearDown();
    }
    // A Statement file of `groups` one-record groups on the Auxiliary
    // Statement unit.
    int open(int groups)
    {
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < groups; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("stmts.axs");
        EXPECT_TRUE(b.write(path));
        const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                                    services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
        return unit;
    }
    static float value(std::int32_t csno) { return tessaly::storage().real(csno)(1); }
    std::vector<std::string> written;
};

TEST_F(TessalyFirstDriver, SizeFormulasCountTheirSets)
{
    const int unit = open(6);
    ErrMsg err;
    tables::hsinc5().ssz(7) = 0;   // an empty set counts 0
    tessaly::storage().real(6)(1) = 9.0f;
    for (auto* f : {&tessaly::s00001, &tessaly::s00002, &tessaly::s00003, &tessaly::s00005, &tessaly::s00006}) f(unit, 'y', err);
    ASSERT_OK(err);
    EXPECT_EQ(value(2), 3.0f);
    EXPECT_EQ(value(3), 4.0f);
    EXPECT_EQ(value(4), 7.0f);
    EXPECT_EQ(value(5), 1.0f);
    EXPECT_EQ(value(6), 0.0f);
    EXPECT_EQ(services::trimmed(statements::aritherror().currentAction), "formula for coefficient \"SIZE_PROD\"");
    // "n" leaves the value and reads past the last group.
    tables::hsinc5().ssz(2) = 5;
    tessaly::s00001(unit, 'n', err);
    ASSERT_OK(err);
    EXPECT_EQ(value(2), 3.0f);
    EXPECT_TRUE(driver::testing::atEndOfFile(unit));
}

// SIZE_TRAD + SIZE_ENDW against SIZE_DEMD, exactly in single precision.
TEST_F(TessalyFirstDriver, AssertionHoldsOnlyOnExactEquality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float trad, endw, demd;
        bool holds;
    };
    const Case cases[] = {
        {3.0f, 4.0f, 7.0f, true},    {-0.0f, 0.0f, 0.0f, true},      {3.0f, 4.0f, 8.0f, false},
        {nan, 4.0f, 7.0f, false},    {3.0f, 4.0f, nan, false},       {16777216.0f, 1.0f, 16777216.0f, true},
    };
    blocks::pqbas1().doasch = 'w';
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trad << " " << c.endw << " " << c.demd);
        clearOutput();
        const int unit = open(1);
        tessaly::storage().real(2)(1) = c.trad;
        tessaly::storage().real(3)(1) = c.endw;
        tessaly::storage().real(4)(1) = c.demd;
        ErrMsg err;
        tessaly::s00004(unit, 'y', err);
        ASSERT_OK(err);
        EXPECT_EQ(terminalHas(" %% The assertion at line number 207 does not hold"), !c.holds) << terminalText();
        EXPECT_TRUE(driver::testing::atEndOfFile(unit));
        EXPECT_EQ(statements::aritherror().currentIGTP, "as");
    }
}

// Stop mode: the report, the values of SIZE_TRAD, SIZE_CGDS and SIZE_PROD,
// "E-Assertion does not hold" and the trace, the records left unread;
// warn mode reads past them and counts the warning.
TEST_F(TessalyFirstDriver, FailedAssertionStopsOrWarns)
{
    tessaly::storage().real(2)(1) = 3.0f;
    tessaly::storage().real(5)(1) = 1.0f;
    tessaly::storage().real(6)(1) = 5.0f;
    {
        blocks::pqbas1().doasch = 'y';
        const int unit = open(1);
        ErrMsg err;
        tessaly::s00007(unit, 'y', err);
        EXPECT_EQ(err.trimmed(), "E-Assertion does not hold");
        EXPECT_TRUE(terminalHas(" Assertion at line number 218 does not hold. ZQD file is")) << terminalText();
        EXPECT_EQ(written, (std::vector<std::string>{"cs2@0001", "cs5@0002", "cs6@0003"}));
        const std::string text = terminalText();
        EXPECT_LT(text.find("ROUTINE: PQASF2"), text.find("ROUTINE: S00007")) << text;
        EXPECT_FALSE(driver::testing::atEndOfFile(unit));
    }
    {
        blocks::pqbas1().doasch = 'w';
        const int unit = open(1);
        ErrMsg err;
        tessaly::s00007(unit, 'y', err);
        ASSERT_OK(err);
        EXPECT_EQ(blocks::pqbas1().naswn, 1);
        EXPECT_EQ(written.size(), 6u);
        EXPECT_TRUE(driver::testing::atEndOfFile(unit));
    }
}

class TessalySetFormula : public TessalyFirstDriver {
protected:
    void SetUp() override
    {
        TessalyFirstDriver::SetUp();
        ErrMsg err;
        tables::allss("p", 19, err);
        tables::allssm("p", 2, err);
        ASSERT_OK(err);
        for (std::int32_t k = 1; k <= 19; ++k) tables::hsinc5().ssmpst(k) = 0;
        blocks::pqtpsi().nssmp = 2;
        blocks::pqtpsi().advanceByActualSize = 1;
        const std::int32_t flags[] = {3, 0, -1, 5};
        for (std::int32_t j = 1; j <= 4; ++j) tessaly::storage().integer(7)(j) = flags[j - 1];
    }
    static std::vector<std::int32_t> marks()
    {
        std::vector<std::int32_t> m;
        const std::int32_t start = tables::hsinc5().ssmpst(10);
        for (std::int32_t j = 0; j < 4; ++j) m.push_back(tables::hsinc6().ssmp(start + j));
        return m;
    }
};

// c00007 = (3, 0, -1, 5): elements 1 and 4 of set 6 are members.
TEST_F(TessalySetFormula, MarksThePositiveFlagsInSlotsItReserves)
{
    blocks::pqprei().inPreliminaryPass = 1;
    const int unit = open(2);
    ErrMsg err;
    tessaly::s00008(unit, 'y', err);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hsinc5().ssmpst(10), 3);
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{1, 0, 0, 1}));
    EXPECT_EQ(statements::aritherror().currentIGTP, "st");
    // A later pass marks again where the slots are, reserving nothing.
    blocks::pqprei().inPreliminaryPass = 0;
    tessaly::storage().integer(7)(2) = 2;
    tessaly::s00008(unit, 'y', err);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hsinc5().ssmpst(10), 3);
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{1, 1, 0, 1}));
    EXPECT_TRUE(driver::testing::atEndOfFile(unit));
}

// Asked to mark without a slot (none reserved, or a store too short for
// set 6): an internal error naming S00008 and subset 10, the store kept.
TEST_F(TessalySetFormula, MarkingWithoutItsSlotsIsAnInternalError)
{
    blocks::pqprei().inPreliminaryPass = 0;
    for (const std::int32_t start : {0, 2}) {
        SCOPED_TRACE(start);
        clearOutput();
        tables::hsinc5().ssmpst(10) = start;
        const int unit = open(1);
        ErrMsg err;
        tessaly::s00008(unit, 'y', err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected slots of subset 10");
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S00008)")) << terminalText();
        EXPECT_EQ(tables::hsinc6().ssmp(1), 0);
        EXPECT_FALSE(driver::testing::atEndOfFile(unit));
    }
    // Skipped, it marks nothing and only reads past its records.
    const int unit = open(1);
    ErrMsg err;
    tessaly::s00008(unit, 'n', err);
    ASSERT_OK(err);
    EXPECT_TRUE(driver::testing::atEndOfFile(unit));
}

}  // namespace
