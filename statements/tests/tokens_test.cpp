// Token records: the encoding that lists written by the model compiler are
// read back with, the front end's room handling, and the item reader.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/parserstacks.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "statements/tokennav.hpp"
#include "statements/tokens.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::RunFixture;
using testing::E;
using testing::I;
using testing::M;
using testing::P;
using testing::TokenListBuilder;
using Texts = std::vector<std::string>;

// Round trips drive these checks: a token is written as four-character records with qbttk0 or
// qbttk, compared with the expected records, and read back with qbnxpt2. The item tests derive
// from the same fixture, build whole lists with TokenListBuilder and read them through qbnxt3,
// qbnxpt or qbtoix. Positions count from 1, and a caller moves on either by the record count the
// writer returns or by the next position the reader returns. Failures come back in an ErrMsg,
// which a test clears or replaces before it goes on to the next case.
class TokensTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    // Writes one token into a fresh array of 50 records.
    Texts write(std::string_view tktp, std::int32_t tkint, std::string_view text, std::int32_t& nrec,
                ErrMsg& err)
    {
        // The '#' fill makes an unwritten record recognisable. Only the first nrec records are
        // copied out, so a failed write that counts nothing gives an empty result.
        TokenRecords recs;
        EXPECT_TRUE(recs.allocate({50}, std::string(4, '#')));
        qbttk0(0, 50, "MMREC", recs, 1, tktp, tkint, text, nrec, false, err);
        Texts out;
        for (std::int32_t k = 1; k <= nrec; ++k) out.push_back(recs(k));
        return out;
    }
};

// One row of the encoding table: the token as written, its exact records, and the token expected
// from reading those records. The two texts can differ, since text comes back padded with blanks.
struct EncodingCase {
    const char* tktp;
    std::int32_t tkint;
    const char* text;
    Texts records;
    const char* readType;   // type as read back
    std::int32_t readInt;
    const char* readText;   // operator word (6) or assembled text
};

// The first letter of a record gives the type and its case matters: F is "ln" while f is "fn". An
// integer has two characters beside the letter when it continues, with '*' closing the record, and
// up to four in the second: 12345 gives "C12*" and "345 ". Three characters still fit in one
// record, as in "C999". Operators of up to three characters follow an O, and longer words keep
// three letters after an X, from which the reader restores the full word.
TEST_F(TokensTest, EncodingTableWritesAndReadsBack)
{
    const std::vector<EncodingCase> cases = {
        {"rv", 12, "", {"C12 "}, "rv", 12, ""},
        {"rv", 999, "", {"C999"}, "rv", 999, ""},
        {"rv", 1000, "", {"C10*", "00  "}, "rv", 1000, ""},
        {"rv", 12345, "", {"C12*", "345 "}, "rv", 12345, ""},
        {"rv", -99999, "", {"C-9*", "9999"}, "rv", -99999, ""},
        {"rv", 999999, "", {"C99*", "9999"}, "rv", 999999, ""},
        {"st", 0, "", {"S0  "}, "st", 0, ""},
        {"ar", 7, "", {"A7  "}, "ar", 7, ""},
        {"ex", 8, "", {"e8  "}, "ex", 8, ""},
        {"df", 9, "", {"d9  "}, "df", 9, ""},
        {"ln", 4, "", {"F4  "}, "ln", 4, ""},
        {"rc", 0, "1.5", {"R1.5"}, "rc", 0, "1.5"},
        {"fn", 0, "LOGE", {"fLOG", "*E  "}, "fn", 0, "LOGE  "},
        {"hd", 0, "", {"H   "}, "hd", 0, "   "},
        {"op", 0, "+", {"O+  "}, "op", 0, "+     "},
        {"op", 0, ":=", {"O:= "}, "op", 0, ":=    "},
        {"op", 0, "RSUM", {"XRSU"}, "op", 0, "RSUM  "},
        {"op", 0, "BREAD ", {"XBRE"}, "op", 0, "BREAD "},
        {"op", 0, "EFM", {"OEFM"}, "op", 0, "EFM   "},
        {"$p", 0, "ignored", {"p   "}, "$p", 0, "   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tktp) + " " + std::to_string(c.tkint) + " " + c.text);
        ErrMsg err;
        std::int32_t nrec = 0;
        EXPECT_EQ(write(c.tktp, c.tkint, c.text, nrec, err), c.records);
        EXPECT_FALSE(err.isError()) << err.text();

        // The read uses a new array of exactly the expected size, built from the table and not
        // from the writer's output, so reader and writer are checked independently.
        TokenRecords recs;
        ASSERT_TRUE(recs.allocate({static_cast<std::int64_t>(c.records.size())}));
        for (std::size_t k = 0; k < c.records.size(); ++k) recs(static_cast<std::int64_t>(k + 1)) = c.records[k];
        Token t;
        const auto n = static_cast<std::int32_t>(c.records.size());
        qbnxpt2(0, recs, 1, n, t, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(t.tktp, c.readType);
        EXPECT_EQ(t.tkint, c.readInt);
        EXPECT_EQ(t.next, 1 + n);
        if (std::string(c.tktp) == "op") {
            // An empty readText on a type other than "op" means that no text is compared.
            // Operators are compared in tkcha, the fixed six-character word, and other text in the
            // first length characters of tkcha2.
            EXPECT_EQ(t.tkcha, c.readText);
        } else if (*c.readText) {
            EXPECT_EQ(t.tkcha2.substr(0, static_cast<std::size_t>(t.length)), c.readText);
        }
        // The length of an "rv" token is 1 even when its number takes two records, so it must not
        // be used to advance; next does that.
        if (std::string(c.tktp) == "rv") {
            EXPECT_EQ(t.length, 1);
        }
    }
}

// Text carries three characters in each record, and a continuation starts with '*'. So "abc" fits
// in one record, while the fourth character of "2.50" needs a second one that is filled up with
// blanks and reads back as six characters. The 128 characters of the longest text take 42 full
// records and one more for the last two, 43 in all.
TEST_F(TokensTest, TextOfFourCharactersComesBackAsSix)
{
    ErrMsg err;
    std::int32_t nrec = 0;
    EXPECT_EQ(write("rc", 0, "2.50", nrec, err), (Texts{"R2.5", "*0  "}));
    EXPECT_EQ(write("rc", 0, "abc", nrec, err), (Texts{"Rabc"}));
    const std::string longest(128, 'z');
    EXPECT_EQ(write("lg", 0, longest, nrec, err).size(), 43u);
    EXPECT_FALSE(err.isError());
}

// The number and text cases lie one step past a limit: 999999 and 128 characters are accepted
// elsewhere in these tests, and -99999 is the lowest number that fits the six characters of two
// records. The empty result also shows that a refused write reports no records.
TEST_F(TokensTest, WriterFailures)
{
    struct Case {
        const char* tktp;
        std::int32_t tkint;
        std::string text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"rv", 1000000, "", "E-TKINT too large"},
        {"rv", -100000, "", "E-TKINT too large"},
        {"zz", 1, "", "E-Unexpected TKTP"},
        {"rc", 0, std::string(129, '1'), "E-TKCHA2 too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ErrMsg err;
        std::int32_t nrec = 0;
        const Texts out = write(c.tktp, c.tkint, c.text, nrec, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(out.empty());
    }
}

// With room for 4 records, starts 0 and 6 are refused outright, while 5 passes the start check and
// fails the room check.
TEST_F(TokensTest, StartPositionAndRoomChecks)
{
    TokenRecords recs;
    ASSERT_TRUE(recs.allocate({4}, std::string(4, '#')));
    std::int32_t nrec = 0;
    ErrMsg err;
    qbttk0(0, 4, "MMREC", recs, 0, "rv", 1, "", nrec, false, err);
    EXPECT_TRUE(err.startsWith("E-Impossible starting position"));
    err.clear();
    qbttk0(0, 4, "MMREC", recs, 6, "rv", 1, "", nrec, false, err);
    EXPECT_TRUE(err.startsWith("E-Impossible starting position"));
    // One past the room is a start the room check then refuses.
    err.clear();
    qbttk0(0, 4, "MMREC", recs, 5, "rv", 1, "", nrec, false, err);
    EXPECT_TRUE(err.startsWith("E-Parameter value problem")) << err.text();
    EXPECT_TRUE(terminalHas("MMREC"));
    // The front end refuses before writing anything.
    err.clear();
    // The output is cleared so that the terminal checks below match this call and not the ones
    // before it.
    clearOutput();
    // The number 1234 takes two records, so starting at 4 it would end at 5, one past the room.
    // Record 4 must keep its fill, because a half-written token could not be read.
    qbttk(0, 4, "MMREC", recs, 4, "rv", 1234, "", nrec, err);
    EXPECT_TRUE(err.startsWith("E-Not enough room in REC [declared in PQPE3T?]")) << err.text();
    EXPECT_TRUE(terminalHas(" QBTTK. STPOS=4, NREC0=2, DNAME=MMREC"));
    EXPECT_TRUE(terminalHas(" But DIM=4"));
    EXPECT_EQ(recs(4), "####");
}

// The three values cover one record, two records and a sign: 5 and -5 take one each and 5000 takes
// two. A count that differed from the write would give a caller the wrong room or the wrong next
// position.
TEST_F(TokensTest, CountOnlyWritesNothingAndCountsAsTheWrite)
{
    for (std::int32_t v : {5, 5000, -5}) {
        TokenRecords recs;
        ASSERT_TRUE(recs.allocate({4}, std::string(4, '#')));
        std::int32_t counted = 0, written = 0;
        ErrMsg err;
        qbttk0(0, 4, "MMREC", recs, 1, "vv", v, "", counted, true, err);
        EXPECT_EQ(recs(1), "####");
        qbttk0(0, 4, "MMREC", recs, 1, "vv", v, "", written, false, err);
        EXPECT_EQ(counted, written);
        EXPECT_FALSE(err.isError());
    }
}

// The room name "MMVESK" sends the records to the value stack, which is why the array passed along
// is never allocated. Three one-record values fill positions 1 to 3, and 4567 then needs 4 and 5.
// Growing must carry the earlier records over.
TEST_F(TokensTest, ValueStackGrowsAndKeepsItsRecords)
{
    ErrMsg err;
    qbavek("p", 3, 3, err);
    ASSERT_FALSE(err.isError());
    Qbstack& q = qbstack();
    TokenRecords unused;
    std::int32_t nrec = 0, pos = 1;
    for (std::int32_t c : {1, 2, 3}) {
        qbttk(0, q.MMVESK, "MMVESK", unused, pos, "rv", c, "", nrec, err);
        pos += nrec;
    }
    qbttk(0, q.MMVESK, "MMVESK", unused, pos, "rv", 4567, "", nrec, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(q.MMVESK, 10);   // twice the 5 records needed
    EXPECT_EQ(q.VESK(1), "C1  ");
    EXPECT_EQ(q.VESK(3), "C3  ");
    EXPECT_EQ(q.VESK(4), "C45*");
    EXPECT_EQ(q.VESK(5), "67  ");
}

// The room name alone decides this outcome: the token needs one record and four are free, yet the
// call fails.
TEST_F(TokensTest, OtherRoomNameReachesThePlaceholder)
{
    TokenRecords recs;
    ASSERT_TRUE(recs.allocate({4}));
    std::int32_t nrec = 0;
    ErrMsg err;
    qbttk(0, 4, "MMXYZ", recs, 1, "rv", 1, "", nrec, err);
    EXPECT_TRUE(err.startsWith("E-Routine should not be called"));
    EXPECT_TRUE(terminalHas(" Subroutine 'QBTTK9' should not be called in this setting."));
}

// An X record must hold a known abbreviation, and a J record must be followed by an offset record,
// whether another token or the end of the list comes instead. The limit is maxpos and not the
// array size: "C12*" fails with maxpos 1 although its second record is present.
TEST_F(TokensTest, ReaderFailures)
{
    struct Case {
        Texts records;
        std::int32_t maxpos;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"XQQQ"}, 1, "E-Unexpected operator:QQQ"},
        {{"Z12 "}, 1, "E-Unexpected next token: \"Z12 \""},
        {{"J3  ", "I1  "}, 2, "E-Expected offset"},
        {{"J3  "}, 1, "E-Expected offset"},
        {{"C12*", "345 "}, 1, "E-MAXPOS too small"},
        {{"C1  "}, 0, "E-MAXPOS too small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TokenRecords recs;
        ASSERT_TRUE(recs.allocate({static_cast<std::int64_t>(c.records.size())}));
        for (std::size_t k = 0; k < c.records.size(); ++k) recs(static_cast<std::int64_t>(k + 1)) = c.records[k];
        Token t;
        ErrMsg err;
        qbnxpt2(0, recs, 1, c.maxpos, t, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
    }
}

// The writer shortens a long word without checking that the reader knows it, so the failure only
// shows on reading, and the message can name just the three letters that were kept.
TEST_F(TokensTest, UnknownLongWordIsWrittenButNotRead)
{
    ErrMsg err;
    std::int32_t nrec = 0;
    const Texts out = write("op", 0, "ZZZZ", nrec, err);
    EXPECT_EQ(out, (Texts{"XZZZ"}));
    TokenRecords recs;
    ASSERT_TRUE(recs.allocate({1}, out[0]));
    Token t;
    qbnxpt2(0, recs, 1, 1, t, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected operator:ZZZ"));
}

// The size the caller gives tkcha2 is the room for text. Six characters hold two records, so the
// third finds no room at all. Five characters hold "123" and part of "456", and the part that fits
// is kept.
TEST_F(TokensTest, TextFieldLimits)
{
    TokenListBuilder b;
    b.rc("123456789");   // three records
    Token t;
    t.tkcha2 = std::string(6, ' ');
    ErrMsg err;
    qbnxpt2(0, b.records(), 1, b.size(), t, err);
    EXPECT_TRUE(err.startsWith("E-No room for continuation")) << err.text();
    t.tkcha2 = std::string(5, ' ');
    err.clear();
    qbnxpt2(0, b.records(), 1, 2, t, err);
    EXPECT_TRUE(err.startsWith("E-CHAR not long enough")) << err.text();
    EXPECT_EQ(t.tkcha2, "12345");
}

// The writer needs two tokens, "jn" and "os", for an index with an offset. The reader joins them
// into one "in" token, so next is 3, past both records.
TEST_F(TokensTest, IndexWithOffsetReadsAsIndex)
{
    TokenListBuilder b;
    b.token("jn", 3).token("os", -1);
    EXPECT_EQ(b.texts(), (Texts{"J3  ", "o-1 "}));
    Token t;
    ErrMsg err;
    qbnxpt2(0, b.records(), 1, b.size(), t, err);
    EXPECT_EQ(t.tktp, "in");
    EXPECT_EQ(t.tkint, 3);
    EXPECT_EQ(t.offset, -1);
    EXPECT_EQ(t.next, 3);
}

// A nonzero unit sends the records to a direct access file whose record length is that of a token
// record. The array stays unallocated and the room is given as 0. The number takes records 1 and 2
// and the name 3 and 4, so the second read ends at 5, where pos stands.
TEST_F(TokensTest, DirectAccessFileHoldsTheSameRecords)
{
    services::OpenRequest request;
    request.path = tempPath("tokens.bin");
    request.access = services::FileAccess::Direct;
    request.status = services::FileStatus::Replace;
    request.recl = 4;
    services::IoStatus st;
    const int unit = 78;
    ASSERT_TRUE(services::openUnit(unit, request, st)) << st.message;
    TokenRecords none;
    ErrMsg err;
    std::int32_t nrec = 0, pos = 1;
    qbttk0(unit, 0, "MMREC", none, pos, "rv", 12345, "", nrec, true, err);
    EXPECT_EQ(nrec, 0);   // counting needs the array store
    qbttk(unit, 0, "MMREC", none, pos, "rv", 12345, "", nrec, err);
    pos += nrec;
    qbttk(unit, 0, "MMREC", none, pos, "fn", 0, "LOGE", nrec, err);
    pos += nrec;
    ASSERT_FALSE(err.isError()) << err.text();
    Token t;
    qbnxpt2(unit, none, 1, pos - 1, t, err);
    EXPECT_EQ(t.tkint, 12345);
    qbnxpt2(unit, none, t.next, pos - 1, t, err);
    EXPECT_EQ(t.tkcha2.substr(0, static_cast<std::size_t>(t.length)), "LOGE  ");
    EXPECT_EQ(t.next, pos);
    EXPECT_FALSE(err.isError()) << err.text();
}

// ---- Items -------------------------------------------------------------------

class ItemsTest : public TokensTest {
protected:
    // Coefficients 1, 2 and 3 take 2, 1 and 3 arguments. The failure cases use coefficient 2
    // because its single argument keeps the lists short.
    std::vector<std::int32_t> csnind{2, 1, 3};
    std::vector<std::int32_t> vcnind{1};
    // Set 1 has known elements and set 3 fixed ones; set 2 has the state 'u', which neither caller
    // accepts.
    std::vector<char> stelst{'k', 'u', 'f'};
    std::vector<std::int32_t> ssz{3, 4, 5};
    std::vector<std::string> stnm{"COM         ", "REG         ", "IND         "};
    // Room for four mappings, so a fifth in one item is refused.
    std::int32_t mapInts[4]{}, mapOffs[4]{};
    // The tables are views of the fixture's own vectors, so a change to a vector's size must come
    // before this call.
    ItemTables tables() const { return {csnind, vcnind, 3, stelst, ssz, stnm}; }
    MappingRoom maps() { return {mapInts, mapOffs, "MMMAP"}; }

    // Mappings land in mapInts and mapOffs and not in the returned item, so the next read
    // overwrites them.
    Item read(const TokenListBuilder& b, std::int32_t pos, ErrMsg& err, TokenCaller caller = TokenCaller::Pqhs)
    {
        Item item;
        qbnxt3(caller, 0, b.records(), pos, b.size(), item, maps(), tables(), err);
        return item;
    }
};

// Mapping 4 with offset -1 stands before index 2, and element 3 is the last one of set 1. Reading
// on from next finds the "+", which shows that the set token belongs to the argument.
TEST_F(ItemsTest, CoefficientWithArgumentsMappingsAndElements)
{
    TokenListBuilder b;
    b.cs(1, {M(4, I(2), -1), E(3, 1)}).op("+");
    ErrMsg err;
    const Item it = read(b, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(it.tktp, "rv");
    EXPECT_EQ(it.nargs, 2);
    EXPECT_EQ(it.argKind[0], 'i');
    EXPECT_EQ(it.argInt[0], 2);
    EXPECT_EQ(it.argMappings[0], 1);
    EXPECT_EQ(it.totalMappings, 1);
    EXPECT_EQ(mapInts[0], 4);
    EXPECT_EQ(mapOffs[0], -1);
    EXPECT_EQ(it.argKind[1], 'e');
    EXPECT_EQ(it.argSet[1], 1);
    Token t;
    qbnxpt(0, b.records(), it.next, b.size(), t, err);
    EXPECT_EQ(t.tkcha, "+     ");
}

// A coefficient number of -2 is itself the argument count, so csnind is not consulted.
TEST_F(ItemsTest, NegativeCoefficientNumberGivesTheArgumentCount)
{
    TokenListBuilder b;
    b.cs(-2, {I(1), P(2, 3)});
    ErrMsg err;
    const Item it = read(b, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(it.nargs, 2);
    EXPECT_EQ(it.argKind[1], '*');
    EXPECT_EQ(it.argOffset[1], 3);
    EXPECT_EQ(it.next, b.size() + 1);
}

TEST_F(ItemsTest, StandaloneIndexIsOneArgumentItem)
{
    TokenListBuilder b;
    b.token("in", 5).op(")");
    ErrMsg err;
    const Item it = read(b, 1, err);
    EXPECT_EQ(it.tktp, "ie");
    EXPECT_EQ(it.nargs, 1);
    EXPECT_EQ(it.argInt[0], 5);
    EXPECT_EQ(it.next, 2);
}

// The condition is reported but not consumed: the sum takes records 1 to 3, and next stays at 4,
// on BCOND.
TEST_F(ItemsTest, SumWithConditionAndBiceFolding)
{
    TokenListBuilder b;
    b.sum(1, 2, "ISUM").op("BCOND");
    ErrMsg err;
    Item it = read(b, 1, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(it.tkcha, "RSUM  ");
    EXPECT_EQ(it.index, 1);
    EXPECT_EQ(it.set, 2);
    EXPECT_EQ(it.condition, 1);
    EXPECT_EQ(it.next, 4);

    TokenListBuilder c;
    c.op("BICE").op("BCOND");
    it = read(c, 1, err);
    EXPECT_EQ(it.tkcha, "BCE   ");
    EXPECT_EQ(it.condition, 1);
    EXPECT_EQ(it.next, 2);

    // The token after the set is an index pointer, so the flag is 0. The look ahead does not
    // refuse the pointer, though as an item of its own this caller could not read it.
    TokenListBuilder d;
    d.sum(2, 1, "ALL").token("i*", 1);
    it = read(d, 1, err);
    EXPECT_EQ(it.condition, 0);
}

// The same lone pointer is an ordinary token for one caller and an error for the other.
TEST_F(ItemsTest, IndexPointerAcceptedAsArgumentNotAlone)
{
    TokenListBuilder b;
    b.token("i*", 2);
    ErrMsg err;
    read(b, 1, err, TokenCaller::Quendil);
    EXPECT_FALSE(err.isError());
    read(b, 1, err, TokenCaller::Pqhs);
    EXPECT_TRUE(err.startsWith("E-Index pointers not expected here"));
}

TEST_F(ItemsTest, ItemFailures)
{
    struct Case {
        TokenListBuilder list;
        TokenCaller caller;
        const char* message;
    };
    std::vector<Case> cases;
    // The returned reference is good only until the next push_back, which may move the vector, so
    // each list is filled in the same statement that adds it.
    auto add = [&](TokenCaller caller, const char* message) -> TokenListBuilder& {
        cases.push_back({TokenListBuilder{}, caller, message});
        return cases.back().list;
    };
    add(TokenCaller::Pqhs, "E-Unexpected TKTP1: rv").cs(2).cs(1);
    add(TokenCaller::Pqhs, "E-Expect set following element").cs(2).token("el", 1).token("in", 1);
    add(TokenCaller::Pqhs, "E-ELSTN out of range").cs(2).token("el", 1).token("st", 4);
    add(TokenCaller::Pqhs, "E-STELST not known").cs(2, {E(1, 2)});
    add(TokenCaller::Quendil, "E-STELST not fixed").cs(2, {E(1, 1)});
    add(TokenCaller::Pqhs, "E-IEINT(INDREC) out of range").cs(2, {E(4, 1)});
    add(TokenCaller::Pqhs, "E-Expect set for $POS").token("$p").token("in", 1).token("in", 2);
    add(TokenCaller::Pqhs, "E-Index expected").op("RSUM").token("st", 1);
    add(TokenCaller::Pqhs, "E-Set expected").op("RSUM").token("in", 1).token("in", 1);
    add(TokenCaller::Pqhs, "E-Parameter value problem")
        .cs(2, {M(1, M(2, M(3, M(4, M(5, I(1))))))});
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        ErrMsg err;
        read(c.list, 1, err, c.caller);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
    }
    // The terminal text of the whole loop is searched here, after the last case has run.
    EXPECT_TRUE(terminalHas(" Set 'REG' does not have known elements."));
    EXPECT_TRUE(terminalHas(" Set 'COM' does not have fixed elements."));
    EXPECT_TRUE(terminalHas(" Element number 4 is out of range for set 'COM'."));
}

// Two passes share one table: "rv" marks entries 3 and 1, and "mp" adds entry 2 without clearing
// them. With a limit of 2, coefficient 3 is refused.
TEST_F(ItemsTest, MarkingTableOfUsedCoefficients)
{
    TokenListBuilder b;
    b.op("BFM").cs(3, {I(1), I(2), I(3)}).op(":=").cs(1, {I(1), I(2)}).op("*").token("mp", 2);
    std::vector<char> used(3, 'n');
    ErrMsg err;
    qbtoix(0, b.records(), 1, b.size(), "rv", 'y', 3, used, err);
    qbtoix(0, b.records(), 1, b.size(), "mp", 'y', 3, used, err);
    EXPECT_EQ(std::string(used.begin(), used.end()), "yyy");
    qbtoix(0, b.records(), 1, b.size(), "rv", 'y', 2, used, err);
    EXPECT_TRUE(err.startsWith("E-TKINT out of range"));
    err.clear();
    // The walk reads before it tests the position, so a start past the end is an error and not an
    // empty pass.
    qbtoix(0, b.records(), b.size() + 1, b.size(), "rv", 'y', 3, used, err);
    EXPECT_TRUE(err.startsWith("E-MAXPOS too small"));
}

}  // namespace
}  // namespace statements
