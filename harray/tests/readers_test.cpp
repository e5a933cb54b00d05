// Header search, record groups, split arrays and typed reads, on files
// assembled by hand from the record layouts where the layout matters.
#include <gtest/gtest.h>

#include "harray/headersearch.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/realwrite.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;

// Drives the search, skip and read routines over files that are either assembled record by record
// or written by the library's own writers. A test loads its file, calls a routine on unit_, then
// checks the error text and often the label of the record that comes next. The position of the
// unit is shared state: a search or read starts where the previous call stopped, and nextLabel
// itself uses up a record. The order of calls within a test therefore matters.
class Readers : public testing::HaFixture {
protected:
    // Puts hand-built bytes in the file and opens it for reading.
    void useBytes(const FileBytes& f, bool ha = true)
    {
        // The fixture's unit on this path is closed before the file is rewritten, and unit_ then
        // takes the number of the new opening.
        testing::closeUnit(unit_);
        testing::writeFile(path_, f.bytes());
        // Tests pass ha as false for files of bare record groups and leave it true for files that
        // hold array headers.
        unit_ = testing::openUnit(path_, false, ha);
        ASSERT_NE(unit_, 0);
    }
    // The first four characters of the next record.
    std::string nextLabel()
    {
        std::string buf(4, ' ');
        std::int32_t found = 0;
        ErrMsg err;
        std::vector<std::byte> b;
        // The record is taken straight from the unit table, where unit 51 has index 0, so the
        // routines under test play no part in checking the position.
        services::IoStatus st;
        (void)services::zvbas1().units[static_cast<std::size_t>(unit_ - 51)].file->readRecord(b, st);
        // A failed read and a record shorter than four bytes give the same text as the end of the
        // file.
        if (!st.ok() || b.size() < 4) return "<eof>";
        (void)found;
        (void)err;
        // The length is given because the bytes carry no terminator; a longer record is cut to its
        // first four characters.
        return std::string(reinterpret_cast<const char*>(b.data()), 4);
    }
    // Order and names matter to the searches: a version 1 array comes first, then two version 2
    // arrays whose headers both begin with "LONG", the last of them sparse.
    static FileBytes threeArrays()
    {
        FileBytes f;
        testing::addV1Header(f, "AAAA", "RL", "FULL", "first", {2, 1, 1, 1, 1, 1, 1});
        testing::addFullOneChunk(f, {2, 1, 1, 1, 1, 1, 1}, {1, 2});
        testing::addV2Header(f, "LONGHEADER12", "RL", "FULL", "second", {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0});
        testing::addFullOneChunk(f, {1, 1, 1, 1, 1, 1, 1}, {3});
        testing::addV2Header(f, "LONGOTHER", "RL", "SPSE", "third", {4, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0});
        testing::addSparse(f, {2}, {7});
        return f;
    }
};

TEST_F(Readers, SearchIgnoresCaseWrapsAndRewindsWhenAbsent)
{
    useBytes(threeArrays());
    ErrMsg err;
    std::int32_t found = 0;
    // The lower-case text must reach the third array, passing LONGHEADER12, which shares its first
    // four characters.
    ps4bfs(unit_, "longother", found, err);
    ASSERT_OK(err) << terminalText();
    ASSERT_EQ(found, 1);
    EXPECT_EQ(nextLabel(), "    ");   // the version marker record after the header record

    // From there the first array is found by the second pass.
    ps4bfsbs(unit_, "aaaa", found, err);
    ASSERT_EQ(found, 1);
    // ps4bfsbs stops in front of the header record, so the label itself is read next, whereas
    // ps4bfs stops behind it.
    EXPECT_EQ(nextLabel(), "AAAA");

    // A 12-character header matches its full header, not one sharing "LONG".
    ps4bfs(unit_, "LONGHEADER12", found, err);
    ASSERT_EQ(found, 1);
    // The text arguments are sized beforehand: 2 characters for the type, 4 for the storage and 70
    // for the line of text.
    std::string dt(2, ' ');
    std::string st(4, ' ');
    std::string ln(70, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    rdr2hav2(unit_, dt, st, 7, ndim, sizes, ln, "LONGHEADER12", 1, 1, v2, extra, err);
    ASSERT_OK(err);
    EXPECT_EQ(v2, 1);
    // The full header comes back padded to 40 characters, here 12 characters and 28 blanks.
    EXPECT_EQ(extra.fullHeader, services::padded("LONGHEADER12", 40));
    EXPECT_EQ(extra.recordsAfterHeaderLessOne, 7);
    EXPECT_EQ(services::trimmed(ln), "second");
    EXPECT_EQ(nextLabel(), "    ");   // stepped back: the marker record again

    // An absent header is an ordinary answer, found = 0 without an error, while the all-blank
    // header further down is an error.
    ps4bfs(unit_, "ABSENT", found, err);
    EXPECT_OK(err);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(nextLabel(), "AAAA");   // rewound

    ps4bfs(unit_, "    ", found, err);
    EXPECT_EQ(err.trimmed(), "E-INVALID HEADER: ALL BLANKS");
}

// ABCDE and ABCD agree in their first four characters, so a comparison cut to four would wrongly
// report a match.
TEST_F(Readers, FiveCharacterHeaderNeverMatchesVersion1)
{
    FileBytes f;
    testing::addV1Header(f, "ABCD", "RL", "FULL", " ", {1, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {1, 1, 1, 1, 1, 1, 1}, {1});
    useBytes(f);
    ErrMsg err;
    // Starts at 1 so that a search that leaves it untouched fails the test.
    std::int32_t found = 1;
    ps4bfs(unit_, "ABCDE", found, err);
    EXPECT_EQ(found, 0);
}

TEST_F(Readers, LongHeaderRefusedWhereNotAllowed)
{
    useBytes(threeArrays());
    ErrMsg err;
    std::int32_t found = 0;
    // The search itself accepts the long header; the refusal comes from rdr2ha, which has no
    // argument to hand the full header back, unlike rdr2hav2.
    ps4bfs(unit_, "LONGHEADER12", found, err);
    ASSERT_EQ(found, 1);
    std::string dt(2, ' ');
    std::string st(4, ' ');
    std::string ln(70, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    rdr2ha(unit_, dt, st, 7, ndim, sizes, ln, err);
    EXPECT_EQ(err.trimmed(), "E-Header too long for this software version");
    EXPECT_TRUE(terminalHas("Sorry. Header as long as \"LONGHEADER12\" not supported here."));
}

TEST_F(Readers, DataTypeChecks)
{
    struct Case {
        const char* type;
        const char* storage;
        std::int32_t s1;
        std::int32_t s2;
        const char* message;
    };
    // An empty message means the search must succeed. Sizes are judged by type: 2R may be 0 by 0,
    // and 1C may have a first size of 0 but not sizes 3 and 0. The types "01" and "03" are
    // answered with version messages instead of a data type message.
    const Case cases[] = {
        {"1C", "FULL", 0, 5, ""},
        {"1C", "FULL", 3, 0, "E--TYPE: 3  POSITION: 250"},
        {"2R", "FULL", 0, 0, ""},
        {"2R", "SPSE", 1, 1, "E-UNEXPECTED STORAGE METHOD"},
        {"ZZ", "FULL", 1, 1, "E-UNEXPECTED DATA TYPE: ZZ"},
        {"01", "FULL", 1, 1, "E-Unexpected HA version"},
        {"03", "FULL", 1, 1, "E-Too recent HA version"},
    };
    for (const Case& c : cases) {
        FileBytes f;
        // No data records follow the header, because the error is expected from the search alone.
        testing::addV1Header(f, "HDR", c.type, c.storage, " ", {c.s1, c.s2});
        useBytes(f);
        ErrMsg err;
        std::int32_t found = 0;
        ps4bfs(unit_, "HDR", found, err);
        EXPECT_EQ(err.trimmed(), c.message) << c.type << " " << c.storage;
    }
}

TEST_F(Readers, RecordGroups)
{
    FileBytes f;
    // The number after the blank label counts down to 1 at the last record of a group. 3, 2, 1 is
    // thus one group and the lone 1 a second; the BEQS group counts 2, 1 with no label in front.
    f.add(Body().text("BCBC"));
    f.add(Body().blanks4().i32(3).i32(11));
    f.add(Body().blanks4().i32(2).i32(12));
    f.add(Body().blanks4().i32(1).i32(13));
    f.add(Body().blanks4().i32(1));
    f.add(Body().text("BEQS"));
    f.add(Body().i32(2).i32(0));
    f.add(Body().i32(1).i32(0));
    useBytes(f, false);
    ErrMsg err;
    std::string buf(4, ' ');
    posfil(unit_, "BEQS", buf, err);
    ASSERT_OK(err);
    // posfil stops behind the BEQS record, so skipping one group passes both remaining records and
    // reaches the end.
    skar(unit_, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(nextLabel(), "<eof>");

    std::int32_t found = 0;
    psfils(unit_, "BCBC", buf, found, err);   // found by the second pass
    ASSERT_EQ(found, 1);
    // Two groups are 3 + 1 = 4 records, which leaves the unit at BEQS.
    skarb(unit_, 2, "    ", buf, err);
    ASSERT_OK(err);
    EXPECT_EQ(nextLabel(), "BEQS");

    // For a missing label psfils only sets found to 0, while posfil, called next, makes it an
    // error.
    psfils(unit_, "NONE", buf, found, err);
    EXPECT_EQ(found, 0);
    EXPECT_OK(err);
    posfil(unit_, "NONE", buf, err);
    EXPECT_EQ(err.trimmed(), "E-Header \"NONE\" not found");

    err.clear();
    // A request to skip 0 groups is refused, not treated as nothing to do.
    skarb(unit_, 0, "    ", buf, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 1  POSITION: 110");

    // Counts 3, 1: the middle record must hold 2.
    FileBytes bad;
    bad.add(Body().blanks4().i32(3));
    bad.add(Body().blanks4().i32(1));
    bad.add(Body().blanks4().i32(1));
    useBytes(bad, false);
    err.clear();
    skarb(unit_, 1, "    ", buf, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 2  POSITION: 130");

    err.clear();
    // Five steps back are more than this three-record file holds; stopping at its start is not an
    // error.
    zvbsp(unit_, 5, err);
    EXPECT_OK(err);
    EXPECT_EQ(nextLabel(), "    ");
}

TEST_F(Readers, SplitArraysRoundTripAndNeverOverrun)
{
    std::vector<std::int32_t> ints(7997);
    // Each value equals its index, so a lost or shifted element shows, and the -1 that fills back
    // occurs nowhere in the data.
    for (std::size_t k = 0; k < ints.size(); ++k) ints[k] = static_cast<std::int32_t>(k);
    ErrMsg err;
    // The reads below follow the order of these three writes: labelled integers, unlabelled
    // integers, labelled strings.
    wr1i1b(unit_, ints, 1, 7997, 8000, "    ", err);
    wr1i1(unit_, ints, 1, 7997, 8000, err);
    const std::vector<std::string> strs(2500, "abcdefghijkl");
    wr1c1b(unit_, strs, 12, 1, 2500, 30000, "    ", err);
    ASSERT_OK(err);
    reopen(false);
    std::vector<std::int32_t> back(7997, -1);
    std::int32_t total = 0;
    std::string buf(4, ' ');
    rd1i1b(unit_, back, 1, total, "    ", buf, err);
    ASSERT_OK(err);
    EXPECT_EQ(total, 7997);
    EXPECT_EQ(back, ints);
    std::int32_t rhmTotal = 0;
    // Gives the total without storing values, and must pass the whole array, since the strings are
    // read from where it stops.
    rhmd1(unit_, 0, rhmTotal, err);   // one unlabelled record, stepped over
    ASSERT_OK(err);
    EXPECT_EQ(rhmTotal, 7997);
    // Too little room: reported after the first record, nothing stored past the end.
    std::vector<std::string> small(10, "------------");
    std::vector<std::string> guarded(small);
    // The span covers 9 of the 10 strings, so small[9] is a guard that must keep its dashes, while
    // small[8], the last with room, is filled.
    r1c1bd(unit_, "MMNEL", std::span<std::string>(small.data(), 9), 12, 1, total, "    ", buf, err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");
    EXPECT_EQ(small[9], "------------");
    EXPECT_EQ(small[8], "abcdefghijkl");

    FileBytes f;
    // The record is labelled "LBL " but four blanks are requested below, and the read must end in
    // an error.
    f.add(Body().text("LBL ").i32(1).i32(1).i32(1).i32(5));
    useBytes(f, false);
    err.clear();
    rd1i1b(unit_, back, 1, total, "    ", buf, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 2  POSITION: 225");
}

TEST_F(Readers, TypedReads)
{
    const std::vector<std::string> s{"one", "two", "six", "ten", "end"};
    const std::vector<float> m{1, 2, 3, 4, 5, 6};
    ErrMsg err;
    putcv(unit_, "STRS", s, 3, 1, 5, 3, "strings", err);
    putrv(unit_, "MATR", m, 1, 3, 2, "matrix", err);
    putiv(unit_, "IMAT", std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}, 1, 3, 2, "imatrix", err);
    std::vector<float> v(4, 1.0f);
    put7r(unit_, "REAL", RealBlock{v, {4, 1, 1, 1, 1, 1, 1}, kOnes7, {4, 1, 1, 1, 1, 1, 1}}, " ", false, err);
    ASSERT_OK(err);
    reopen();

    std::vector<std::string> got(5, std::string(3, ' '));
    std::string ln(70, ' ');
    getcvc(unit_, "strs", got, 3, 1, 5, 3, ln, err);
    ASSERT_OK(err);
    EXPECT_EQ(got, s);
    std::vector<std::string> narrow(5, std::string(2, ' '));
    // The strings on file are 3 wide and the caller offers 2; this is an error, not a cut to fit.
    getcvc(unit_, "STRS", narrow, 2, 1, 5, 3, ln, err);
    EXPECT_EQ(err.trimmed(), "E-LENGTH ERROR IN SUBROUTINE GETCVC");
    err.clear();
    std::int32_t n = 0;
    std::int32_t w = 0;
    // Unlike getcvc, which is told the sizes, getcvn returns them from the file: 5 strings of
    // width 3.
    getcvn(unit_, "STRS", got, 3, 1, n, w, ln, err);
    ASSERT_OK(err);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(w, 3);

    std::vector<float> mat(10 * 10, 0.0f);
    // Places the 3 by 2 matrix with its first element at row 2, column 3 of the 10 by 10 array,
    // stored by columns. That element lands at index 2 * 10 + 1 = 21, and the last, at row 4,
    // column 4, at 3 * 10 + 3 = 33.
    getrsc(unit_, "MATR", mat, 10, 10, 2, 3, 3, 2, ln, err);
    ASSERT_OK(err);
    EXPECT_EQ(mat[(3 - 1) * 10 + 1], 1.0f);
    EXPECT_EQ(mat[(4 - 1) * 10 + 3], 6.0f);
    // 2 by 3 holds six values just as 3 by 2 does, so the shape must agree and not only the count.
    getrsc(unit_, "MATR", mat, 10, 10, 1, 1, 2, 3, ln, err);
    EXPECT_EQ(err.trimmed(), "E-SIZES DO NOT MATCH");
    err.clear();
    // Starting at row 9, three rows end at 9 + 3 - 1 = 11, beyond the 10 available; the message
    // names that need.
    getrsc(unit_, "MATR", mat, 10, 10, 9, 1, 3, 2, ln, err);
    EXPECT_EQ(err.trimmed(), "E-INSUFFICIENT MEMORY TO READ DATA");
    EXPECT_TRUE(terminalHas("matrix in (ii) to at least 11 rows and 2 columns."));

    err.clear();
    std::vector<std::int32_t> iv(6);
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    getivn(unit_, "REAL", iv, 1, rows, cols, ln, err);
    EXPECT_EQ(err.trimmed(), "E-Expected integer data, found real data");
    err.clear();
    std::vector<float> rv(6);
    // put7r stored this array as type RL, which getrvn refuses although its values are real.
    getrvn(unit_, "REAL", rv, 1, rows, cols, ln, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected data type: RL");
    err.clear();
    getivn(unit_, "IMAT", iv, 1, rows, cols, ln, err);
    ASSERT_OK(err);
    EXPECT_EQ(iv, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));

    std::string kind(1, ' ');
    std::int32_t ndim = 0;
    std::array<std::int32_t, 7> sizes{};
    std::int32_t total = 0;
    // With "?" no kind is demanded and the one found is returned. The total counts the 5 strings,
    // not their 15 characters.
    hahmd7(unit_, "STRS", 1, 1, 0, "?", kind, ndim, sizes, total, err);
    EXPECT_EQ(kind, "c");
    EXPECT_EQ(total, 5);
    EXPECT_EQ(nextLabel(), "STRS");   // returned to the header record
    // Asking for integers on a real matrix fails, yet the total of 3 * 2 = 6 is still delivered.
    hahmd7(unit_, "MATR", 1, 1, 1, "i", kind, ndim, sizes, total, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected data type");
    EXPECT_EQ(total, 6);

    err.clear();
    std::int32_t found = 0;
    // With 0 a missing header gives total -1 and no error; with 1, as in the next call, it is an
    // error.
    rhmdv2(unit_, "ha", "NONE", 0, found, total, err);
    EXPECT_OK(err);
    EXPECT_EQ(total, -1);
    rhmdv2(unit_, "ha", "NONE", 1, found, total, err);
    EXPECT_EQ(err.trimmed(), "E-Header not found");
}

TEST_F(Readers, MatrixReaderStaysInsideTooShortVector)
{
    FileBytes f;
    testing::addV1Header(f, "MATR", "2R", "FULL", " ", {2, 2});
    const std::vector<float> vals{1, 2, 3, 4};
    testing::addMatrixOneRecord(f, 2, 2, &vals, nullptr);
    useBytes(f);
    ErrMsg err;
    std::int32_t found = 0;
    // The order is fixed: the search stops behind the header record, rdr2ha reads the rest of the
    // header, and xr2r1b then meets the matrix records.
    ps4bfs(unit_, "MATR", found, err);
    std::string dt(2, ' ');
    std::string st(4, ' ');
    std::string ln(70, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    rdr2ha(unit_, dt, st, 7, ndim, sizes, ln, err);
    std::vector<float> out(4, -1.0f);
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::string buf(4, ' ');
    // The matrix needs 2 * 2 = 4 places and the span offers 3. out[3] lies just past it and must
    // keep -1, not receive the 4 from the file.
    xr2r1b(unit_, std::span<float>(out.data(), 3), 1, rows, cols, "    ", buf, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 3  POSITION: 310");
    EXPECT_EQ(out[3], -1.0f);
}

}  // namespace
}  // namespace harray
