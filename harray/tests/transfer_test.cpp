// The transfer statement: copying single arrays of every type, and the
// statement with named, unread, unwritten and updated targets.
#include <filesystem>

#include <gtest/gtest.h>

#include "blocks/cplog1.hpp"
#include "blocks/pqun1.hpp"
#include "harray/checkedread.hpp"
#include "harray/creation.hpp"
#include "harray/headerlist.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "harray/transfer.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;

// Both dims and size get n, so the block covers its whole array, and start keeps its default. The
// extents must multiply out to the number of values: {4, 5, 1, 1, 1, 1, 1} goes with 20 floats.
RealBlock block(const std::vector<float>& v, Sizes7 n)
{
    RealBlock b;
    b.array = v;
    b.dims = n;
    b.size = n;
    return b;
}

// The helpers prepare the two ends of a transfer: writeSource fills the fixture's file and reopens
// it, newTarget opens a second file for writing. Closing the unit that newTarget returns is left
// to the test.
class Transfer : public testing::HaReadFixture {
protected:
    // Source arrays of every type on the fixture's file.
    void writeSource(std::initializer_list<const char*> extraHeaders = {})
    {
        ErrMsg err;
        wrcref(unit_, "source", "header", err);
        const std::vector<std::int32_t> ints{1, 2, 3, 4, 5, 6};
        putiv(unit_, "INTS", ints, 1, 2, 3, "integers", err);
        const std::vector<std::string> strs{"alpha", "beta"};
        putcv(unit_, "STRS", strs, 8, 1, 2, 8, "strings", err);
        const std::vector<float> mat{1, 2, 3, 4};
        putrv(unit_, "MATR", mat, 1, 2, 2, "matrix", err);
        // One nonzero in 20 is few enough for sparse storage, so the copy has to cope with that
        // form as well. Arrays are stored by columns, which makes sp[7] row 4 of column 2: 3 + 4 *
        // 1 = 7.
        std::vector<float> sp(20, 0.0f);
        sp[7] = 3.5f;
        put7r(unit_, "SPAR", block(sp, {4, 5, 1, 1, 1, 1, 1}), "sparse", false, err);
        const std::vector<std::string> sets{"COM"};
        const std::vector<std::string> st{"k"};
        const std::vector<std::int32_t> nums{0};
        const std::vector<std::int32_t> elad{1};
        const std::vector<std::string> stel{"food", "mfg"};
        const Labelling lab = testing::labelled("PRICE", sets, st, nums, elad, stel);
        const std::vector<float> prices{1.5f, 2.5f};
        put7re(unit_, "PRIC", block(prices, {2, 1, 1, 1, 1, 1, 1}), lab, "prices", false, err);
        for (const char* h : extraHeaders) put7r(unit_, h, block(prices, {2, 1, 1, 1, 1, 1, 1}), "extra", false, err);
        ASSERT_OK(err);
        reopen();
    }
    int newTarget(const std::string& path)
    {
        // An EXPECT, since gtest's fatal assertions return without a value and so do not compile
        // in a function returning int.
        const int u = testing::openUnit(path, true);
        EXPECT_NE(u, 0);
        return u;
    }
};

TEST_F(Transfer, CopiesEveryTypeWithLongNameAndLabelling)
{
    writeSource();
    const std::string target = tempPath("target.har");
    const int to = newTarget(target);
    ErrMsg err;
    for (const char* h : {"INTS", "STRS", "MATR", "SPAR", "PRIC"}) {
        zvtrhd(h, unit_, to, err);
        ASSERT_OK(err) << h << terminalText();
    }
    // The target is closed and opened again for reading, so the checks see what reached the file
    // and not the state of the writing unit.
    testing::closeUnit(to);
    const int in = testing::openUnit(target, false);
    std::vector<std::int32_t> ints(6);
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::string longName(70, ' ');
    getivn(in, "INTS", ints, 1, rows, cols, longName, err);
    EXPECT_EQ(ints, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(services::trimmed(longName), "integers");
    std::vector<std::string> strs(2, std::string(8, ' '));
    getcvc(in, "STRS", strs, 8, 1, 2, 8, longName, err);
    // Strings come back at their stored width of 8, so "beta" carries four trailing blanks.
    EXPECT_EQ(strs[1], "beta    ");
    std::vector<float> sp(20);
    std::vector<float> work(40);
    fgtr7c(in, "SPAR", sp, {4, 5, 1, 1, 1, 1, 1}, kOnes7, {4, 5, 1, 1, 1, 1, 1}, 0, longName, work, 1, err);
    EXPECT_EQ(sp[7], 3.5f);
    SetLabels lab = SetLabels::make(7, 5);
    std::vector<float> prices(2);
    fgr7ce(in, "PRIC", prices, {2, 1, 1, 1, 1, 1, 1}, kOnes7, {2, 1, 1, 1, 1, 1, 1}, 0, longName, true, lab, work,
           1, err);
    ASSERT_OK(err);
    EXPECT_EQ(prices, (std::vector<float>{1.5f, 2.5f}));
    // Coefficient and element names are 12 characters wide on the file; the padding is part of
    // what is compared.
    EXPECT_EQ(lab.coefName, "PRICE       ");
    EXPECT_EQ(lab.eltNames[1], "mfg         ");
    testing::closeUnit(in);

    // A direct call treats an absent header as an error. The search fails first, so one unit can
    // stand for both ends.
    zvtrhd("NONE", unit_, unit_, err);
    EXPECT_EQ(err.trimmed(), "E-header \"NONE\" not found");
    EXPECT_TRUE(terminalHas("  %% while searching unit number " + std::to_string(unit_) + ",")) << terminalText();
}

// One string of 1025 characters, one more than the limit. The file is assembled record by record,
// and the header's second extent is the string length that the message quotes.
TEST_F(Transfer, StringsLongerThan1024AreRefused)
{
    FileBytes f;
    testing::addV1Header(f, "LONG", "1C", "FULL", " ", {1, 1025});
    testing::addStrings(f, {"x"}, 1025, 1);
    useBytes(f);
    ErrMsg err;
    zvtrhd("LONG", unit_, unit_, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot handle strings of length 1025");
    EXPECT_TRUE(terminalHas("   [Maximum length is 1024 at present.]")) << terminalText();
}

// The run's tables for two files: 1 the source (old), 2 the target (new);
// one read statement reads INTS from the source, one write statement
// writes MATR to the target.
void loadTables(const std::string& source, const std::string& target, const std::string& updated)
{
    // The tables must be allocated for their counts before any entry is set: two files, one read,
    // one write. Entries are numbered from 1.
    ErrMsg err;
    tables::allfl(2, err);
    tables::allrd(1, err);
    tables::allwr(1, err);
    ASSERT_TRUE(err.blank());
    auto& t = tables::hsinc5();
    t.numfl = 2;
    services::assign(t.fllnam(1), "IN");
    services::assign(t.fllnam(2), "OUT");
    services::assign(t.afn(1, 1), source);
    // The final updated version; an intermediate one (name 3) is a work
    // file of the updates, which a transfer never writes.
    services::assign(t.afn(1, 2), updated);
    services::assign(t.afn(1, 3), updated + ".ud3");
    services::assign(t.afn(2, 1), target);
    t.flfm(1) = 'h';
    t.flfm(2) = 'h';
    services::assign(t.fltyp(1), "old");
    services::assign(t.fltyp(2), "new");
    auto& m = tables::hsinc1();
    // Registering INTS as read and MATR as written is what later keeps both out of the "unread"
    // transfer.
    m.numrd = 1;
    services::assign(m.rdhd(1), "INTS");
    m.rdfln(1) = 1;
    t.numwr = 1;
    services::assign(t.wrhd(1), "MATR");
    t.wrfln(1) = 2;
}

TEST_F(Transfer, StatementsToNamedAndUpdatedFiles)
{
    writeSource({"XXZZ"});
    // From here the source is reached through its path in the tables, so the fixture's own unit is
    // given up and zeroed.
    testing::closeUnit(unit_);
    unit_ = 0;
    const std::string target = tempPath("outfile.har");
    const std::string updated = tempPath("upd.har");
    // Both targets exist before the first statement runs and already hold the file information
    // from wrcref, which is why XXCR, XXCD and XXCP head the final lists.
    for (const std::string& p : {target, updated}) {
        const int u = newTarget(p);
        ErrMsg err;
        wrcref(u, "new file", "header", err);
        testing::closeUnit(u);
    }
    loadTables(path_, target, updated);

    // Statement records: unread to OUT, then one header to the updated IN,
    // then an absent header with if-exists "y".
    const std::string stmts = tempPath("stmts.bin");
    FileBytes s;
    // Five records serve the four pqtrhd calls below, in order. The unread statement takes two of
    // them, " % r" and "tr"; a named one takes a single record with header, source file, target
    // file and if-exists letter. A target of -1 beside source 1 means the updated version of file
    // 1.
    s.add(Body().blanks4().text(" % r").i32(1).i32(2).text("n"));
    s.add(Body().blanks4().text("tr"));
    s.add(Body().blanks4().text("STRS").i32(1).i32(-1).text("n"));
    s.add(Body().blanks4().text("NONE").i32(1).i32(2).text("y"));
    s.add(Body().blanks4().text("NONE").i32(1).i32(2).text("y"));
    testing::writeFile(stmts, s.bytes());
    const int su = testing::openUnit(stmts, false, false);

    ErrMsg err;
    int readUnit = 0;
    int writeUnit = 0;
    services::zvunit("new", readUnit, err);
    services::zvunit("new", writeUnit, err);
    // pqtrhd works through these two slots: 6 holds the unit for reading, 7 the unit for writing.
    // Both are closed by hand at the end.
    blocks::pqun1()(6) = readUnit;
    blocks::pqun1()(7) = writeUnit;
    auto& t = tables::hsinc5();
    pqtrhd("hs", su, true, true, true, true, 1, 1, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas(" Transferring unread from file 'IN' to file 'OUT'")) << terminalText();
    // The transfer is entered in the tables like an ordinary read and write: file 1 was last read,
    // file 2 last written, and their states become 'r' and 'w'.
    EXPECT_EQ(t.lfnord, 1);
    EXPECT_EQ(t.rdfsno, 1);
    EXPECT_EQ(t.lfnowr, 2);
    EXPECT_EQ(t.lffowr, 'h');
    EXPECT_EQ(t.afs(1, 1), 'r');
    EXPECT_EQ(t.afs(2, 1), 'w');

    pqtrhd("pq", su, true, true, true, true, 1, 1, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas(" Transferring \"STRS\" from file 'IN' to updated file")) << terminalText();
    EXPECT_EQ(t.flntru(1), 1);

    // The approximate run of a complementarity model leaves transfers to
    // the accurate run: the records are read, nothing is copied.
    blocks::cplog1().keepIntermediate = 1;
    // Earlier calls have already printed "Transferring"; without clearing, the EXPECT_FALSE below
    // would find that old text.
    clearOutput();
    pqtrhd("hs", su, true, true, true, true, 1, 1, err);
    ASSERT_OK(err);
    EXPECT_FALSE(terminalHas("Transferring"));
    // Back to 0, or the next call would also skip its transfer. The skipped call used up the first
    // NONE record, so the next one reads the second.
    blocks::cplog1().keepIntermediate = 0;

    pqtrhd("hs", su, true, true, true, true, 1, 1, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas(" [Header \"NONE\" does not exist. Nothing to transfer.]")) << terminalText();

    // OUT got the unread headers except the one written to it and the file
    // information; the updated file got STRS.
    services::clseq(writeUnit, "keep", err);
    services::clseq(readUnit, "keep", err);
    auto headersOf = [&](const std::string& p) {
        const int u = testing::openUnit(p, false);
        std::vector<std::string> list;
        listHeaders(u, list, err);
        testing::closeUnit(u);
        std::vector<std::string> out;
        for (const auto& h : list) out.push_back(services::trimmed(h));
        return out;
    };
    // Of the source's headers, INTS drops out as read, MATR as written to OUT, and XXZZ with the
    // other XX headers as file information. STRS, SPAR and PRIC remain, in source order.
    EXPECT_EQ(headersOf(target), (std::vector<std::string>{"XXCR", "XXCD", "XXCP", "STRS", "SPAR", "PRIC"}));
    EXPECT_EQ(headersOf(updated), (std::vector<std::string>{"XXCR", "XXCD", "XXCP", "STRS"}));
}

// File numbers must lie within the two files of the tables. Source 0 is below the range and target
// 3 above it; target -2 is refused with source 1, where -1 was accepted. The two target paths are
// never created, yet the message is still about the field.
TEST_F(Transfer, BadStatementFields)
{
    writeSource();
    loadTables(path_, tempPath("none.har"), tempPath("none2.har"));
    struct Case {
        std::int32_t from;
        std::int32_t to;
        const char* message;
    };
    for (const Case& c : {Case{0, 2, "E-FLN1 problem"}, Case{1, -2, "E-FLN2 problem"}, Case{1, 3, "E-FLN2 problem"}}) {
        const std::string stmts = tempPath("bad.bin");
        FileBytes s;
        s.add(Body().blanks4().text("INTS").i32(c.from).i32(c.to).text("n"));
        testing::writeFile(stmts, s.bytes());
        const int su = testing::openUnit(stmts, false, false);
        ErrMsg err;
        pqtrhd("hs", su, true, true, true, false, 1, 1, err);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_EQ(exitCode(err), 4);
        // Closed on each pass, because the next case writes its record to the same path.
        testing::closeUnit(su);
    }
}

}  // namespace
}  // namespace harray
