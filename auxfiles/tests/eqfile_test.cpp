// The Equations file of a small matrix in both write types against golden
// bytes, read back; written once only; deleted after a failed write; kept
// with an empty row.  The model identity and variable headers round-trip.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/emptyrows.hpp"
#include "auxfiles/eqfile.hpp"
#include "auxfiles/modelid.hpp"
#include "auxfiles/setheaders.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace hat = harray::testing;

using auxfiles::testing::msg;

// Writes a small matrix as an Equations file and reads it back, in the write types "ha" and "4b".
// A test calls openNew and matrix, then either pqoreq, which sorts the matrix, reports empty rows
// and columns and writes the file, or wreq4, which writes the lists as they stand; rdeq4 or rdneq
// then reads the closed file. The open unit is kept in unit_, which goes back to 0 once the file
// is closed.
class EqFileTest : public auxfiles::testing::AuxRunTest {
protected:
    void SetUp() override
    {
        AuxRunTest::SetUp();
        clearOutput();
        setMatrixNamingServices({[](std::int32_t row, std::string& text, ErrMsg&) {
                                     services::assign(text, "E_x(" + std::to_string(row) + ")");
                                 },
                                 {}});
    }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT leaves its unit open; it is closed here. The unit
        // table is asked as well, since the code under test may have closed the file itself.
        if (unit_ != 0 && services::zvbas1().units[static_cast<std::size_t>(unit_ - 51)].file) hat::closeUnit(unit_);
        RunFixture::TearDown();
    }
    // A new file as the run opens it: XXWT and XXNB first.
    void openNew(const std::string& type)
    {
        path_ = tempPath("model-" + type + ".eq4");
        unit_ = hat::openUnit(path_, true, type == "ha");
        ASSERT_NE(unit_, 0);
        ErrMsg err;
        std::string t = type;
        harray::zvflwt("wr", unit_, t, err);
        std::int32_t four = 4;
        harray::zvflnb("wr", unit_, four, err);
        ASSERT_FALSE(err.isError());
        // pqoreq is given no write type as an argument, unlike wreq4, so the run's own setting has
        // to agree with the way the file was opened.
        services::zvbas1().programeqfilewritetype = type;
    }
    // A 3 x 3 matrix whose last column is empty, in no particular order.
    void matrix(std::vector<std::int32_t> rows)
    {
        value_ = {2.0f, 3.0f, 1.0f, 5.0f, 4.0f};
        row_ = std::move(rows);
        column_ = {1, 2, 1, 2, 1};
        m_.rows = 3;
        m_.columns = 3;
        m_.nonzeros = 5;
        // m_ refers to these vectors rather than holding copies: pqoreq sorts through it, and the
        // tests read the result in column_ and pointers_. The vectors are therefore filled first
        // and must keep their size while m_ is in use.
        m_.value = value_;
        m_.row = row_;
        m_.column = column_;
        m_.rowWork = rowWork_;
        m_.columnPointers = pointers_;
    }

    std::string path_;
    int unit_ = 0;
    std::vector<std::string> names_{services::padded("p", 15), services::padded("x", 15)};
    std::vector<std::int32_t> components_{2, 1};
    // Built from names_ and components_, so it has to be declared after them. The components, 2
    // and 1, add up to the 3 columns of the matrix.
    CondensedVariables vars_{2, names_, components_};
    ModelIdentity id_{"KORVANE ", 7, services::padded("Korvane test model", 60)};
    std::vector<float> value_;
    std::vector<std::int32_t> row_, column_, rowWork_ = std::vector<std::int32_t>(5), pointers_ = std::vector<std::int32_t>(5);
    EquationsMatrix m_;
};

TEST_F(EqFileTest, SmallMatrixInBothWriteTypes)
{
    for (const std::string type : {"ha", "4b"}) {
        services::resetRunContext();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("off", err);
        clearOutput();
        openNew(type);
        matrix({2, 1, 1, 3, 3});
        std::int32_t written = 0;
        pqoreq(unit_, vars_, m_, id_, written, err);
        ASSERT_FALSE(err.isError()) << err.text() << terminalText();
        EXPECT_EQ(written, 1);
        // Column order in place, pointers with the one after the last column.
        EXPECT_EQ(pointers_[0], 1);
        EXPECT_EQ(pointers_[1], 4);
        EXPECT_EQ(pointers_[2], 6);
        // Column 1 has entries 1 to 3, column 2 has 4 and 5, and column 3 has none: it starts at
        // 6, which is also the position after the last entry, 5 + 1.
        EXPECT_EQ(pointers_[3], 6);
        EXPECT_EQ(column_, (std::vector<std::int32_t>{1, 1, 1, 2, 2}));
        // An empty column is only reported and the call succeeds, whereas an empty row makes
        // pqoreq return an error.
        EXPECT_TRUE(terminalHas(" FOR INFORMATION ONLY")) << terminalText();
        EXPECT_TRUE(terminalHas("  3")) << terminalText();
        EXPECT_TRUE(terminalHas(" total number of nonzero entries is 5.")) << terminalText();
        hat::closeUnit(unit_);
        unit_ = 0;
        const auto got = hat::readFile(path_);
        const std::string golden = hat::goldenPath("eqfile_3x3_" + type + ".bin");
        // With this variable set, the golden file is replaced by the bytes just written, and the
        // comparison below then holds by itself. Set it only when the format is meant to change,
        // and look at the new file.
        if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) hat::writeFile(golden, got);
        EXPECT_EQ(got, hat::readFile(golden)) << type;

        unit_ = hat::openUnit(path_, false, type == "ha");
        std::vector<std::string> names(4, std::string(15, ' '));
        std::vector<std::int32_t> components(4), rowsRead(10), pointers(10);
        std::vector<float> values(10);
        EquationsRead read;
        rdeq4(unit_, names, components, 10, values, rowsRead, pointers, 1, 1, read, err);
        ASSERT_FALSE(err.isError()) << err.text() << terminalText();
        EXPECT_EQ(read.identity.version, 7);
        EXPECT_EQ(read.identity.model, "KORVANE ");
        EXPECT_EQ(read.variables, 2);
        EXPECT_EQ(read.rows, 3);
        EXPECT_EQ(read.columns, 3);
        EXPECT_EQ(read.nonzeros, 5);
        EXPECT_EQ((std::vector<std::int32_t>(pointers.begin(), pointers.begin() + 4)),
                  (std::vector<std::int32_t>{1, 4, 6, 6}));
        // pqoreq has sorted value_ in place, so this compares with the column order, not with the
        // order matrix set up.
        EXPECT_EQ((std::vector<float>(values.begin(), values.begin() + 5)),
                  (std::vector<float>(value_.begin(), value_.end())));
        EXPECT_EQ((std::vector<std::int32_t>(rowsRead.begin(), rowsRead.begin() + 5)), row_);
        hat::closeUnit(unit_);
        unit_ = 0;
    }
}

TEST_F(EqFileTest, ReaderStartPositionsAndRooms)
{
    openNew("ha");
    matrix({2, 1, 1, 3, 3});
    ErrMsg err;
    std::int32_t written = 0;
    pqoreq(unit_, vars_, m_, id_, written, err);
    ASSERT_FALSE(err.isError()) << err.text();
    hat::closeUnit(unit_);
    unit_ = 0;
    struct Case {
        std::string what;
        std::int32_t valueStart, pointerStart, roomRows;
        // roomRows is passed as a number, while the room for columns follows from the size of the
        // pointer list, pointerRoom, which includes the slot after the last column.
        std::size_t pointerRoom;
        std::string message;                  // blank: read succeeds
        std::vector<std::int32_t> pointers;   // from position 1 on
    };
    const std::vector<Case> cases = {
        // Nonzeros from position 3: every pointer read is raised by 2, the
        // one after the last column too (count + start).
        {"values from 3", 3, 1, 10, 10, "", {3, 6, 8, 8}},
        {"pointers from 2", 1, 2, 10, 10, "", {-9, 1, 4, 6, 6}},
        {"value start 0", 0, 1, 10, 10, "E--TYPE: 1", {}},
        {"pointer start 0", 1, 0, 10, 10, "E--TYPE: 1", {}},
        {"too few rows", 1, 1, 2, 10, "E-MMTOTE too small", {}},
        // Room for 2 columns and the pointer after them: 3 columns do not fit.
        {"too few columns", 1, 1, 10, 3, "E-MMTCOL too small", {}},
    };
    for (const auto& c : cases) {
        unit_ = hat::openUnit(path_, false);
        std::vector<std::string> names(4, std::string(15, ' '));
        // The filler -9 shows which slots the reader leaves alone: with pointers from 2, slot 1
        // keeps it and 1, 4, 6, 6 follow.
        std::vector<std::int32_t> components(4), rowsRead(10), pointers(c.pointerRoom, -9);
        std::vector<float> values(10);
        EquationsRead read;
        ErrMsg e;
        rdeq4(unit_, names, components, c.roomRows, values, rowsRead, pointers, c.valueStart, c.pointerStart, read, e);
        hat::closeUnit(unit_);
        unit_ = 0;
        if (!c.message.empty()) {
            EXPECT_EQ(msg(e).substr(0, c.message.size()), c.message) << c.what;
            continue;
        }
        ASSERT_FALSE(e.isError()) << c.what << e.text();
        EXPECT_EQ(std::vector<std::int32_t>(pointers.begin(), pointers.begin() + static_cast<std::ptrdiff_t>(c.pointers.size())),
                  c.pointers)
            << c.what;
        // Start positions count from 1. For values from 3, first is 2, so the first value is at
        // index 2 and the last of the five rows at index 6.
        const auto first = static_cast<std::size_t>(c.valueStart - 1);
        EXPECT_EQ(values[first], 1.0f) << c.what;
        EXPECT_EQ(rowsRead[first + 4], 3) << c.what;
    }
}

TEST_F(EqFileTest, WrittenOnceDeletedOnFailureKeptWithEmptyRow)
{
    openNew("ha");
    matrix({2, 1, 1, 1, 2});   // row 3 has no entry
    ErrMsg err;
    std::int32_t written = 0;
    pqoreq(unit_, vars_, m_, id_, written, err);
    // The empty row leads to an error only after the file has been written, so the call fails and
    // yet sets written to 1.
    EXPECT_EQ(msg(err), "E-One row is zero");
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(terminalHas("   E_x(3)")) << terminalText();
    EXPECT_TRUE(terminalHas(" the Equations file will be kept to assist you in")) << terminalText();
    hat::closeUnit(unit_);
    unit_ = 0;
    ASSERT_TRUE(std::filesystem::exists(path_));
    const auto before = hat::readFile(path_);

    // Written twice: refused, the file untouched.
    unit_ = hat::openUnit(path_, false);
    ErrMsg again;
    // written is still 1 from the first call, and with it pqoreq refuses before it tries to write
    // anything.
    pqoreq(unit_, vars_, m_, id_, written, again);
    EXPECT_EQ(msg(again), "E-Equations file written twice");
    hat::closeUnit(unit_);
    unit_ = 0;
    EXPECT_EQ(hat::readFile(path_), before);

    // A write that fails deletes the file.
    services::resetRunContext();
    services::zvinitRunControl("korvane", 1, err);
    clearOutput();
    unit_ = hat::openUnit(path_, false);   // open for reading only: every write fails
    matrix({2, 1, 1, 3, 3});
    ErrMsg failed;
    // Back to 0, or the call would be refused as a second write and never reach the failing one.
    written = 0;
    pqoreq(unit_, vars_, m_, id_, written, failed);
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(terminalHas(" (Equations file deleted.)")) << terminalText();
    EXPECT_FALSE(std::filesystem::exists(path_));
    // pqoreq has given up the file along with deleting it, so TearDown must have nothing to close.
    unit_ = 0;
}

// The records that follow a "4b" label record up to the next label
// record: a label record holds exactly its four characters.
int recordsAfterLabel(const hat::Bytes& bytes, const std::string& label)
{
    auto length = [&](std::size_t at) {
        // The length is put together from four bytes, lowest first: bytes 4, 0, 0, 0 give 4.
        return static_cast<std::size_t>(bytes[at]) | static_cast<std::size_t>(bytes[at + 1]) << 8 |
               static_cast<std::size_t>(bytes[at + 2]) << 16 | static_cast<std::size_t>(bytes[at + 3]) << 24;
    };
    // -1 means that the label has not been met, which is also the result when it is missing; 0
    // means that it was met with no records after it so far.
    int count = -1;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::size_t n = length(at);
        const std::string body(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
        // Each record has a length word of four bytes before and after its body, so a label takes
        // 4 + 4 + 4 = 12 bytes.
        at += n + 8;
        // Any four-byte body counts as a label, so the data records counted must have another
        // length. The first such body after the label ends the count.
        if (n == 4) {
            if (count >= 0) return count;
            if (body == label) count = 0;
        } else if (count >= 0) {
            ++count;
        }
    }
    return count;
}

TEST_F(EqFileTest, NonzerosSplitIntoRecordsOf7996Values)
{
    // 7996 values just fill one record; the 7997th needs a second, for the values and for the row
    // numbers alike.
    for (const std::int32_t n : {7996, 7997}) {
        openNew("4b");
        std::vector<float> values(static_cast<std::size_t>(n), 1.5f);
        // All entries lie in row 1 of the one column. wreq4 neither merges nor refuses such
        // repeats, so the number of entries can be chosen freely, and the pointers are 1 and n +
        // 1.
        std::vector<std::int32_t> rows(static_cast<std::size_t>(n), 1), pointers{1, n + 1};
        std::vector<std::string> names{services::padded("p", 15)};
        std::vector<std::int32_t> components{1};
        EquationsMatrix m;
        m.rows = 1;
        m.columns = 1;
        m.nonzeros = n;
        m.value = values;
        m.row = rows;
        m.columnPointers = pointers;
        ErrMsg err;
        wreq4(unit_, "4b", id_, CondensedVariables{1, names, components}, m, err);
        ASSERT_FALSE(err.isError()) << err.text();
        hat::closeUnit(unit_);
        unit_ = 0;
        const auto bytes = hat::readFile(path_);
        const int expected = n == 7996 ? 1 : 2;
        EXPECT_EQ(recordsAfterLabel(bytes, "NONZ"), expected) << n;
        EXPECT_EQ(recordsAfterLabel(bytes, "RPOS"), expected) << n;
        EXPECT_EQ(recordsAfterLabel(bytes, "CPTR"), 1) << n;
    }
}

TEST_F(EqFileTest, ReaderRefusesBadRowsAndPointers)
{
    struct Case {
        std::string what;
        std::vector<std::int32_t> rows;
        std::vector<std::int32_t> pointers;
        std::string printed;
    };
    // Rows must lie between 1 and 3, the first pointer must be 1, and no pointer may exceed the
    // next. In the last case the message names pointer 2, since its 4 is above the 3 that follows.
    const std::vector<Case> cases = {
        {"row 0", {1, 0, 3, 1, 3}, {1, 4, 6}, " When I = 2 IRN(I) = 0"},
        {"row 4 of 3", {1, 2, 3, 4, 3}, {1, 4, 6}, " When I = 4 IRN(I) = 4"},
        {"first pointer 2", {1, 2, 3, 1, 3}, {2, 4, 6}, " When I = 1 COLPTR(I) = 2"},
        {"decreasing pointers", {1, 2, 3, 1, 3}, {1, 4, 3}, " When I = 2 COLPTR(I) = 4"},
    };
    for (const auto& c : cases) {
        services::resetRunContext();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("off", err);
        clearOutput();
        openNew("ha");
        // The headers as wreq4 writes them, with the damage.
        matrix(c.rows);
        // This copy has to outlive the wreq4 call, since m_ only refers to it. The resize adds
        // zeros after the pointers of the three columns.
        std::vector<std::int32_t> p = c.pointers;
        p.resize(5);
        m_.columnPointers = p;
        // wreq4 is called directly because it writes the lists untouched; pqoreq would sort the
        // entries and work out the pointers afresh, and the damaged pointers would be lost.
        wreq4(unit_, "ha", id_, vars_, m_, err);
        ASSERT_FALSE(err.isError());
        hat::closeUnit(unit_);
        unit_ = hat::openUnit(path_, false);
        std::vector<std::string> names(4, std::string(15, ' '));
        std::vector<std::int32_t> components(4), rowsRead(10), pointers(10);
        std::vector<float> values(10);
        EquationsRead read;
        rdeq4(unit_, names, components, 10, values, rowsRead, pointers, 1, 1, read, err);
        EXPECT_EQ(msg(err), "E--TYPE: 2") << c.what;
        EXPECT_TRUE(terminalHas(c.printed)) << c.what << "\n" << terminalText();
        hat::closeUnit(unit_);
        unit_ = 0;
    }
}

TEST_F(EqFileTest, ModelIdentityAndVariablesRoundTrip)
{
    for (const std::string type : {"ha", "4b"}) {
        const std::string path = tempPath("id-" + type + ".sl4");
        unit_ = hat::openUnit(path, true, type == "ha");
        ErrMsg err;
        wmodel(unit_, type, "KORVANE ", 7, services::padded("identifier", 60), err);
        wmodel(unit_, "xx", "IGNORED ", 1, "", err);   // nothing written
        wrvars(unit_, type, 'b', names_, 2, components_, err);
        ASSERT_FALSE(err.isError()) << err.text();
        hat::closeUnit(unit_);
        unit_ = hat::openUnit(path, false, type == "ha");
        std::string model(8, ' '), identifier(60, ' ');
        std::int32_t version = 0;
        rmodel(unit_, true, type, model, version, identifier, err);
        EXPECT_EQ(model, "KORVANE ");
        EXPECT_EQ(version, 7);
        EXPECT_EQ(services::trimmed(identifier), "identifier");
        std::vector<std::string> names(3, std::string(15, ' '));
        std::vector<std::int32_t> components(3);
        std::int32_t largest = 0, nvar = 0;
        rdvars(unit_, true, type, "NUMCVC", largest, nvar, names, components, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(nvar, 2);
        EXPECT_EQ(largest, 2);
        EXPECT_EQ(names[1], names_[1]);
        hat::closeUnit(unit_);
        unit_ = 0;
    }
    // Goldens of the identity and variable items in both write types.
    for (const std::string type : {"ha", "4b"}) {
        const std::string path = tempPath("golden-" + type + ".sl4");
        unit_ = hat::openUnit(path, true, type == "ha");
        ErrMsg err;
        wmodel(unit_, type, "KORVANE ", 7, services::padded("identifier", 60), err);
        wrvars(unit_, type, 'b', names_, 2, components_, err);
        hat::closeUnit(unit_);
        unit_ = 0;
        const auto got = hat::readFile(path);
        const std::string golden = hat::goldenPath("model_identity_" + type + ".bin");
        if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) hat::writeFile(golden, got);
        EXPECT_EQ(got, hat::readFile(golden)) << type;
    }
    // The version is stored as a left-justified text; the long name names
    // the variables written.
    const std::string path = tempPath("id.sl4");
    unit_ = hat::openUnit(path, true);
    ErrMsg err;
    wmodel(unit_, "ha", "KORVANE ", 7, "", err);
    wrvars(unit_, "ha", '?', names_, 2, components_, err);
    hat::closeUnit(unit_);
    unit_ = hat::openUnit(path, false);
    std::vector<std::string> strings(3, std::string(60, ' '));
    std::string longName(70, ' ');
    harray::getcvc(unit_, "MODL", strings, 60, 1, 3, 60, longName, err);
    EXPECT_EQ(strings[1], "7" + std::string(59, ' '));
    std::vector<std::string> names(2, std::string(15, ' '));
    harray::getcvc(unit_, "VARS", names, 15, 1, 2, 15, longName, err);
    EXPECT_EQ(longName, services::padded("Names of the variables", 70));
    ErrMsg bad;
    // The file is open for reading here, and yet the message concerns the letter: it is checked
    // before anything is written.
    wrvars(unit_, "ha", 'x', names_, 2, components_, bad);
    EXPECT_EQ(msg(bad), "E-Unexpected WhichVar:x");
    clearOutput();
    ErrMsg shown;
    tmodel(0, "KORVANE ", 7, services::padded("identifier", 60), shown);
    EXPECT_TRUE(terminalHas(" THE UNDERLYING MODEL IS 'KORVANE'.")) << terminalText();
    EXPECT_TRUE(terminalHas("  VERSION NUMBER IS 7")) << terminalText();
}

TEST_F(EqFileTest, LevelsStringsAndRoomAdvice)
{
    auto& m = tables::hsinc1();
    ErrMsg err;
    tables::allvc(3, err);
    tables::allcs(2, err);
    ASSERT_FALSE(err.isError()) << err.text();
    m.numvc = 3;
    m.vcnam(1) = services::padded("p", 15);
    m.vcnam(2) = services::padded("x", 15);
    m.vcnam(3) = services::padded("q", 15);
    m.csnam(1) = services::padded("LEVP", 12);
    m.csdif(1) = 1;
    m.vclev(1) = 1;   // its own levels coefficient
    m.vclev(2) = 0;   // linear
    m.vclev(3) = -1;  // ORIG_LEV
    m.vclevc(3) = services::padded("100", 16);
    std::vector<std::string> strings;
    std::int32_t length = 0;
    vcleStrings(std::vector<std::int32_t>{1, 3}, strings, length, err);
    ASSERT_FALSE(err.isError()) << err.text();
    // The width is 4 for the tag, 15 for the name, 1 blank and 4 for the longest last part, LEVP;
    // 100 is filled up to the same width.
    EXPECT_EQ(length, 24);
    EXPECT_EQ(strings, (std::vector<std::string>{" lv p               LEVP", " ol q               100 "}));
    m.vclev(2) = -2;
    // Variable 2 is not asked for here, yet its value -2 gives the error: the levels of variables
    // outside the list are checked too.
    vcleStrings(std::vector<std::int32_t>{1}, strings, length, err);
    EXPECT_EQ(msg(err), "E-Unexpected VCLEV value");

    ErrMsg room;
    // A need equal to the room is enough; only the 250 below exceeds the 100 there is.
    qbinz("eq", "main", 100, "MMNZ", 100, room);
    EXPECT_FALSE(room.isError());
    qbinz("eq", "main", 100, "MMNZ", 250, room);
    EXPECT_EQ(msg(room), "E-Must increase MMNZ");
    EXPECT_TRUE(terminalHas("  declared in the main program you are now running from")) << terminalText();
    EXPECT_TRUE(terminalHas("    its present value of 100 to at least 250."));
    ErrMsg order;
    // The first number is MMNZ1, which may not be below the second: 10 is less than 20.
    pqtzz1(10, 20, order);
    EXPECT_EQ(msg(order), "E-MMNZ1 less than MMNZ");
}

TEST_F(EqFileTest, SizesOfAnExistingFile)
{
    for (const std::string type : {"ha", "4b"}) {
        services::resetRunContext();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("off", err);
        openNew(type);
        matrix({2, 1, 1, 3, 3});
        std::int32_t written = 0;
        // Sets, equations: headers the sizes reader counts, then the matrix.
        tables::allst("p", 1, err);
        auto& t = tables::hsinc5();
        t.numst = 1;
        t.stnm(1) = services::padded("REG", 12);
        t.ssz(1) = 3;
        t.stelst(1) = 'u';
        t.sttp(1) = 'n';
        t.stpostsim(1) = 'n';
        // The set items go into the file before the matrix, on the unit openNew prepared, so the
        // reader has to find its sizes among other items.
        wrsts(unit_, type, true, true, err);
        wrstel(unit_, type, true, true, true, err);
        ASSERT_FALSE(err.isError()) << err.text();
        pqoreq(unit_, vars_, m_, id_, written, err);
        ASSERT_FALSE(err.isError()) << err.text();
        hat::closeUnit(unit_);
        unit_ = hat::openUnit(path_, false, type == "ha");
        EquationsFileSizes z;
        ErrMsg e;
        rdneq(unit_, 0, "", z, e);
        if (type == "ha") {
            // VCAR and EQNM are required on a Header Array file.
            EXPECT_EQ(msg(e), "E-Header not found") << type;
        } else {
            ASSERT_FALSE(e.isError()) << e.text();
            EXPECT_EQ(z.variables, 2);
            EXPECT_EQ(z.components, 3);
            EXPECT_EQ(z.rows, 3);
            EXPECT_EQ(z.nonzeros, 5);
            // One pointer for each column: the one after the last column is not in the file, and
            // rdeq4 supplies it from the number of entries.
            EXPECT_EQ(z.pointers, 3);
            // The test writes no item for these two, and for "4b" the reader takes their absence
            // as 0 and false.
            EXPECT_EQ(z.eqnmValues, 0);
            EXPECT_FALSE(z.eqlb);
        }
        // Every allocation that fails on the way is reported, never taken
        // for an empty file; the work arrays' own failures are "E-Insufficient
        // memory".
        if (type == "4b") {
            bool ownFailure = false;
            // Each pass lets one allocation more succeed before one fails, so the failure moves
            // through the whole read. A pass without an error has run out of allocations to hit;
            // 40 is only an upper bound.
            for (std::int64_t skip = 0; skip < 40; ++skip) {
                services::FailAllocations fail(1, skip);
                EquationsFileSizes y;
                ErrMsg f;
                rdneqsl(unit_, 1, type, y, f);
                if (!f.isError()) break;   // no allocation left to fail
                ownFailure = ownFailure || msg(f) == "E-Insufficient memory";
            }
            // Without this check the loop would be satisfied by failures met elsewhere and never
            // show that the work arrays report theirs.
            EXPECT_TRUE(ownFailure);
        }
        hat::closeUnit(unit_);
        unit_ = 0;
    }
}

}  // namespace
