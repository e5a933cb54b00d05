/*
 * Checks, byte by byte, the records that describe sets, subsets and transfers in an unformatted
 * file. The fixture fills the shared set tables and opens the file; a test adjusts the tables,
 * calls the writing functions and compares a dump of the file with the expected lines. Each item
 * appears as a short tag record such as "st", "ss" or "tr" followed by its data, in the order of
 * the calls. Refused items must leave the file empty.
 */
#include "statements/tests/support/recorddump.hpp"
#include "statements/exsrecords.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/nssbfi.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;

Lines dump(const std::string& path) { return testing::dumpRecords(path, {}); }

class ExsRecords : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        tables::allst("p", 8, err);
        tables::allss("p", 8, err);
        tables::alltr(4, err);
        ASSERT_TRUE(err.blank()) << err.text();
        auto& t = tables::hsinc5();
        // Every set starts out ordinary ('n') with fixed elements ('f') and its own size bound,
        // 10, 20, 30 and so on, so that a mixed-up set number shows in the dump. Tests change only
        // what they need.
        for (std::int32_t i = 1; i <= t.mmnst; ++i) {
            t.stnm(i) = services::padded("S" + std::to_string(i), 12);
            t.sttp(i) = 'n';
            t.stelst(i) = 'f';
            t.szub(i) = 10 * i;
        }
        path_ = tempPath("run.exs");
        unit_ = attachFile(path_, services::FileStatus::New, services::FileAction::Write,
                           services::FileForm::Unformatted);
        ASSERT_NE(unit_, 0);
    }
    // Closes the unit before reading the file back, so call it once, after the last write of a
    // test.
    Lines written()
    {
        services::IoStatus st;
        (void)services::closeUnit(unit_, true, st);
        return dump(path_);
    }
    // Declares set small as part of set big under subset number q. numss only grows, so the
    // numbers can be given in any order.
    void subset(std::int32_t q, std::int32_t small, std::int32_t big)
    {
        auto& t = tables::hsinc5();
        t.numss = std::max(t.numss, q);
        t.ssltsn(q) = small;
        t.ssbgsn(q) = big;
    }

    std::string path_;
    int unit_ = 0;
};

// Integers are four bytes with the lowest first, and the dump shows unprintable bytes as \xHH.
const std::string I1 = R"(\x01\x00\x00\x00)";
const std::string I0 = R"(\x00\x00\x00\x00)";

TEST_F(ExsRecords, SetRecordsAndTheirDefinitionCodes)
{
    ErrMsg err;
    SetStatementFacts plain;
    qbcdst(unit_, 1, 'n', plain, err);
    SetStatementFacts equal;
    equal.szst = '?';
    equal.iscn = equal.iecn = -130;
    equal.isin = equal.iein = 1;
    qbcdst(unit_, 2, 'y', equal, err);
    // Has to come before qbcdst: the complement below is accepted only for a set in state 'u', as
    // the next test shows.
    tables::hsinc5().stelst(3) = 'u';
    SetStatementFacts comp;
    comp.szst = 'e';
    comp.iscn = comp.iecn = -100;
    comp.isin = 1;
    comp.iein = 2;
    qbcdst(unit_, 3, 'n', comp, err);
    qbcddn(unit_, err);
    ASSERT_TRUE(err.blank()) << err.text();
    const std::string T10 = R"(\x0A\x00\x00\x00)";
    const std::string T20 = R"(\x14\x00\x00\x00)";
    const std::string T30 = R"(\x1E\x00\x00\x00)";
    const std::string M1 = R"(\xFF\xFF\xFF\xFF)";
    const std::string I2 = R"(\x02\x00\x00\x00)";
    const std::string I3 = R"(\x03\x00\x00\x00)";
    // -130 is FFFFFF7E in hexadecimal. Its lowest byte, 7E, is the printable character ~, so the
    // dump shows that instead of an escape; -100 ends in 9C and stays escaped.
    const std::string C130 = "~" + std::string(R"(\xFF\xFF\xFF)");
    const std::string C100 = R"(\x9C\xFF\xFF\xFF)";
    // The three letters after the size bound are sttp, szst and stelst. The definition code near
    // the end is blank for the plain set, "=" for the second, where the numbers 1 and 1 are
    // repeated after it, and "e" for the complement, with zeros after it.
    EXPECT_EQ(written(), (Lines{
        "    st",
        "    " + I1 + "S1          " + T10 + "nff" + I0 + "    " + I0 + I0 + I0 + M1 + M1 + "      " + " " + I0 + I0 +
            I0 + "n",
        "    st",
        "    " + I2 + "S2          " + T20 + "n?f" + I0 + "    " + I1 + I1 + I0 + C130 + C130 + "      " + "=" + I1 +
            I1 + I0 + "y",
        "    st",
        "    " + I3 + "S3          " + T30 + "neu" + I0 + "    " + I1 + I2 + I0 + C100 + C100 + "      " + "e" + I0 +
            I0 + I0 + "n",
        "    dn",
    }));
}

TEST_F(ExsRecords, ComplementOfASetWithUnknownElementsNeedsThatState)
{
    ErrMsg err;
    SetStatementFacts comp;
    comp.iscn = comp.iecn = -100;
    qbcdst(unit_, 3, 'n', comp, err);   // set 3 has fixed elements
    EXPECT_EQ(err.trimmed(), "E-Expected simple KU set complement");
    EXPECT_TRUE(written().empty());
}

TEST_F(ExsRecords, SubsetRecordsOfEveryForm)
{
    tables::testing::ModelAccessDouble access;
    auto& t = tables::hsinc5();
    // Sets 1 < 2 < 3 declared before the statement; 4 is 3 less 1.
    subset(1, 1, 2);
    subset(2, 2, 3);
    t.stelst(4) = 'u';
    subset(3, 4, 3);
    // Only subsets 1 and 2 count as declared before the statement. They form the chain from set 1
    // through 2 to 3, which shows that set 1 lies within 3 and can be taken from it.
    nssbfi().subsetsBefore = 2;
    // Intertemporal 6 within 7.
    t.sttp(6) = t.sttp(7) = 'i';
    t.stelst(6) = t.stelst(7) = 'i';
    subset(4, 6, 7);
    // By numbers: 5 within 3.
    subset(5, 5, 3);

    ErrMsg err;
    // The default facts serve both subset 1 and subset 4; the set types in the tables make the
    // difference.
    SubsetStatementFacts byElements;
    qbcdss(unit_, 1, 'n', byElements, err);
    SubsetStatementFacts byNumbers;
    byNumbers.kind = 'n';
    byNumbers.elementFile = 2;
    byNumbers.elementHeader = "NUMS";
    qbcdss(unit_, 5, 'y', byNumbers, err);
    SubsetStatementFacts complement;
    complement.kind = 'C';
    // Here isin is the larger set, 3, and iein the one taken away, 1.
    complement.iscn = complement.iecn = -100;
    complement.isin = 3;
    complement.iein = 1;
    qbcdss(unit_, 3, 'n', complement, err);
    qbcdss(unit_, 4, 'n', byElements, err);
    ASSERT_TRUE(err.blank()) << err.text();
    const std::string I2 = R"(\x02\x00\x00\x00)";
    const std::string I3 = R"(\x03\x00\x00\x00)";
    const std::string I4 = R"(\x04\x00\x00\x00)";
    const std::string I5 = R"(\x05\x00\x00\x00)";
    const std::string I6 = R"(\x06\x00\x00\x00)";
    const std::string I7 = R"(\x07\x00\x00\x00)";
    // Records follow the calls, 1, 5, 3, 4, not the subset numbers. A subset by elements carries
    // file number 0 and a blank header, one by numbers carries 2 and NUMS. For the intertemporal
    // pair the head still says "e", while the data record says "i" and has no file fields.
    EXPECT_EQ(written(), (Lines{
        "    ss",
        "    " + I1 + "n" + I1 + "e",
        "    " + I1 + I1 + I2 + "e" + I0 + "    " + "S1          S2          n",
        "    ss",
        "    " + I5 + "n" + I5 + "n",
        "    " + I5 + I5 + I3 + "n" + I2 + "NUMS" + "S5          S3          y",
        "    ss",
        "    " + I3 + "n" + I4 + "C",
        // Set 1 leads up to 3 through two declared subsets.
        "    " + I3 + I1 + I2 + I1 + I2 + "S4          S3          n",
        "    ss",
        "    " + I4 + "i" + I6 + "e",
        "    " + I4 + I6 + I7 + "i" + "S6          S7          n",
    }));
}

TEST_F(ExsRecords, SubsetBetweenAnIntertemporalAndAnOrdinarySetIsRefusedWhole)
{
    // Set 1 stays ordinary, so the pair is mixed. The types are compared before anything is
    // written.
    tables::hsinc5().sttp(2) = 'i';
    subset(1, 1, 2);
    ErrMsg err;
    qbcdss(unit_, 1, 'n', SubsetStatementFacts{}, err);
    EXPECT_EQ(err.trimmed(), "E-Subset between intertemporal and other set");
    EXPECT_TRUE(written().empty());   // not even the head record
}

TEST_F(ExsRecords, TransferRecords)
{
    auto& t = tables::hsinc5();
    // The header is four characters and is written as it stands, with its percent sign and leading
    // blank, or the trailing blanks of "ab  ". The second number may be negative: -3 appears as FD
    // FF FF FF.
    t.trhd(1) = " % r";
    t.trfln1(1) = 3;
    t.trfln2(1) = -3;
    t.trifheaderexists(1) = 'n';
    t.trhd(2) = "ab  ";
    t.trfln1(2) = 1;
    t.trfln2(2) = 2;
    t.trifheaderexists(2) = 'y';
    ErrMsg err;
    qbcdtr(unit_, 1, err);
    qbcdtr(unit_, 2, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(written(), (Lines{
        "    tr",
        "     % r" + std::string(R"(\x03\x00\x00\x00\xFD\xFF\xFF\xFF)") + "n",
        "    tr",
        "    ab  " + I1 + std::string(R"(\x02\x00\x00\x00)") + "y",
    }));
}

}  // namespace
}  // namespace statements
