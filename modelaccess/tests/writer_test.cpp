/*
 * Checks pqwcvva, and its front end pqwcvv, by writing the kit's coefficients and variables to
 * Header Array files, text, the terminal, the Display file and arrays. The storage is numbered in
 * storage order before each test, so an expected value can be worked out from its indices. A test
 * builds a WriteRequest, may narrow it with select(), makes the call, and then reads the result
 * back or looks at the error text and the terminal lines. Some tests alter the run tables first,
 * which the fixture builds anew for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/pqdspi.hpp"
#include "harray/checkedread.hpp"
#include "harray/labelread.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/writer.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "services/stop.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/golden.hpp"

namespace {

using harray::Sizes7;
using modelaccess::WriteRequest;
using services::ErrMsg;

// Numbers the storage and supplies the request, selection and read-back helpers that the tests
// share.
class WriterTest : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override
    {
        ModelKitFixture::SetUp();
        // Numbering reaches allocated arrays only, so allocation comes first. Afterwards R3(i, j,
        // c) holds i + 3 (j - 1) + 6 (c - 1), and UPD(i, j) holds i + 3 (j - 1).
        storage.allocateAll();
        storage.numberAll();
    }

    WriteRequest request(const char* kind, std::int32_t number, const char* to, int unit = 0)
    {
        WriteRequest w;
        w.csvctp = kind;
        w.number = number;
        w.writeTo = to;
        w.outUnit = unit;
        w.outHeader = "HEAD";
        // Subset chains are looked for among this many subset statements, so the default request
        // covers the whole table.
        w.selection.numSubsetsToSearch = tables::hsinc5().numss;
        return w;
    }
    // The lists go in argument order. An element of 0 keeps the whole of its set and a positive
    // one fixes the argument; arguments beyond the lists keep the request's defaults.
    void select(WriteRequest& w, std::initializer_list<std::int32_t> sets, std::initializer_list<std::int32_t> elts)
    {
        w.selection.useArgInfo = 1;
        std::copy(sets.begin(), sets.end(), w.selection.argSetNo.begin());
        std::copy(elts.begin(), elts.end(), w.selection.argEltNo.begin());
    }

    // Writes to a new Header Array file and reads the array back with its
    // labelling.
    struct ReadBack {
        std::vector<float> values;
        std::string longName;
        harray::SetLabels lab = harray::SetLabels::make(7, 40);
    };
    // The request is taken by value because its unit is replaced here. The file is closed after
    // writing and opened again for reading, so the values compared come from the file.
    ReadBack writeAndRead(WriteRequest w, const Sizes7& sizes, ErrMsg& err)
    {
        const int unit = newHarFile("out.har");
        w.outUnit = unit;
        modelaccess::pqwcvva(w, err);
        closeFile(unit);
        ReadBack r;
        // After a refused write there is nothing to read. The values stay empty, so callers check
        // err before they index them.
        if (err.isError()) return r;
        const int in = openHarFile(tempPath("out.har"));
        std::int64_t n = 1;
        for (const std::int32_t s : sizes) n *= s;
        // numberAll() gives no negative values, so a -9 left in the result marks an element that
        // the read did not fill.
        r.values.assign(static_cast<std::size_t>(n), -9.0f);
        r.longName = std::string(70, ' ');
        std::vector<float> work(1);
        harray::fgr7ce(in, "HEAD", r.values, sizes, harray::kOnes7, sizes, 0, r.longName, true, r.lab, work, 1, err);
        closeFile(in);
        return r;
    }
};

// The first case breaks two rules at once, a bad number and a bad caller, and expects the message
// for the number, which fixes the order of those checks. The other cases each aim at one refusal.
TEST_F(WriterTest, EntryChecksInOrder)
{
    auto& m = tables::hsinc1();
    struct Case {
        const char* name;
        WriteRequest w;
        const char* message;
        // Whether the fatal error banner is expected too. Only the two unknown destinations go
        // without it.
        bool banner;
    };
    // Changes a copy of a request, so that a case can be written as one expression inside the
    // table.
    auto with = [&](WriteRequest w, auto change) {
        change(w);
        return w;
    };
    const Case cases[] = {
        {"cs 0, bad caller not looked at", with(request("cs", 0, "har"), [](WriteRequest& w) { w.caller = "zz"; }),
         "E - csno out of range", true},
        {"cs NUMCS+1", request("cs", m.numcs + 1, "har"), "E - csno out of range", true},
        {"vc 0", request("vc", 0, "har"), "E - vcno out of range", true},
        {"kind", request("xx", 1, "har"), "E - bad csvctp (cs/vc)", true},
        {"caller", with(request("cs", 1, "har"), [](WriteRequest& w) { w.caller = "PQ"; }),
         "E - caller should be pq or hs", true},
        {"unknown destination", request("cs", 1, "xyz"), "E-Invalid WriteTo value:xyz", false},
        {"destination in capitals", request("cs", 1, "TXT"), "E-Invalid WriteTo value:TXT", false},
        {"nogaps without arguments", request("cs", kit.r3, "arr-nogaps"),
         "E-Expect UseArgInfo true in arr-nogaps case", true},
        {"updated variable", with(request("vc", kit.vc, "har"), [](WriteRequest& w) { w.writeUpdatedValues = 1; }),
         "E-Invalid call with WriteUpdatedValues true", true},
        {"updated post-simulation", with(request("cs", kit.ps, "dsp"), [](WriteRequest& w) { w.writeUpdatedValues = 1; }),
         "E-Invalid call with WriteUpdatedValues true", true},
        {"arguments to txt", with(request("cs", kit.upd, "txt"), [&](WriteRequest& w) { select(w, {kit.s3, kit.s2}, {0, 0}); }),
         "E-Set/Elt arguments not allowed when WriteTo=txt", true},
        {"element without set", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) { select(w, {0, kit.s2}, {1, 0}); }),
         "E-Invalid input ArgSet/EltNo information", true},
        {"set below 1", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) { select(w, {kit.s3, -1}, {0, 0}); }),
         "E-Invalid input ArgSetNo information", true},
        // The caller's promises, now tested: they were read unchecked.
        {"element above the set size", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) { select(w, {kit.s3, kit.s2}, {4, 0}); }),
         "E-Invalid input ArgSet/EltNo information", true},
        {"set above NUMST", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) { select(w, {kit.s3, 99}, {0, 0}); }),
         "E-Invalid input ArgSetNo information", true},
        {"subsets to search above NUMSS", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) {
             select(w, {kit.s3, kit.s2}, {0, 0});
             // The kit has two subset statements, so 3 is one more than can be searched. The sets
             // and elements chosen are valid, which leaves the count as the only cause.
             w.selection.numSubsetsToSearch = 3;
         }),
         "E-Invalid input ArgSetNo information", true},
        {"not a subset", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) { select(w, {kit.a, kit.s2}, {0, 0}); }),
         "E-Not a subset", true},
        {"integer to an array", with(request("cs", kit.i2, "arr-gaps"), [](WriteRequest&) {}),
         "E-Integer coefficient to an array destination", true},
        {"integer of 3 arguments to har", request("cs", kit.i3, "har"), "E-Unable to write in PQWCVVA", true},
        {"integer of 3 arguments to ter", request("cs", kit.i3, "ter"), "E-Unable to write in PQWCVVA", true},
        {"hs without CSWKST", with(request("cs", kit.upd, "har"), [&](WriteRequest& w) {
             w.caller = "hs";
             // Updated values are asked for, yet the missing CSWKST still refuses the call. The
             // table entry itself is cleared in the loop below.
             w.writeUpdatedValues = 1;
         }),
         "E-Unable to write in PQWCVVA", true},
        {"variable status s", request("vc", kit.vs, "har"), "E-Unable to write in PQWCVVA", true},
        {"variable status B", request("vc", kit.vB, "har"), "E-Unable to write in PQWCVVA", true},
    };
    for (const Case& c : cases) {
        clearOutput();
        const std::int32_t keep = m.cswkst(kit.upd);
        // The case is found by its name, so renaming it in the table means changing this string as
        // well. The entry is cleared just before the call and put back right after it, because
        // other cases use UPD too.
        if (std::string(c.name) == "hs without CSWKST") m.cswkst(kit.upd) = 0;
        ErrMsg err;
        modelaccess::pqwcvva(c.w, err);
        m.cswkst(kit.upd) = keep;
        EXPECT_EQ(err.trimmed(), c.message) << c.name;
        EXPECT_EQ(terminalHas("A fatal error has occurred"), c.banner) << c.name;
        // This line is expected with or without the banner.
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQWCVVA)")) << c.name;
    }
}

TEST_F(WriterTest, LinesOfTheUnableToWriteExit)
{
    ErrMsg err;
    modelaccess::pqwcvva(request("vc", kit.vs, "har"), err);
    // VS is the fourth variable of the kit, hence number 4. Either spacing after the name is
    // accepted.
    EXPECT_TRUE(terminalHas(" Variable VS              number 4 is not in condensed model") ||
                terminalHas(" Variable VS number 4 is not in condensed model"))
        << terminalText();
    // The text stops before the closing quote, so the check does not depend on how the name is
    // padded.
    EXPECT_TRUE(terminalHas(R"( Unable to write variable "VS)")) << terminalText();
    EXPECT_TRUE(terminalHas("CSVCNO=4 in PQWCVV"));

    clearOutput();
    err = ErrMsg();
    modelaccess::pqwcvva(request("cs", kit.i3, "txt", 0), err);
    EXPECT_TRUE(terminalHas(" Can only write integer coefficients upto 2 dimensions")) << terminalText();
    EXPECT_TRUE(terminalHas("this coefficient has 3")) << terminalText();
    EXPECT_TRUE(terminalHas(R"( Unable to write coefficient "I3)"));

    clearOutput();
    err = ErrMsg();
    tables::hsinc1().vcwkst(kit.vc) = 0;   // refused whatever the caller kind
    modelaccess::pqwcvva(request("vc", kit.vc, "har"), err);
    EXPECT_EQ(err.trimmed(), "E-Unable to write in PQWCVVA");
    EXPECT_TRUE(terminalHas(" VCWKST not set up"));

    clearOutput();
    err = ErrMsg();
    // An integer coefficient with CSOW 1 gets a message of its own instead of the general one.
    // Neither this change nor the VCWKST one is undone, as the next test starts from a new model.
    tables::hsinc1().csow(kit.i2) = 1;
    modelaccess::pqwcvva(request("cs", kit.i2, "har"), err);
    EXPECT_EQ(err.trimmed(), "E-Integers should be in memory");
}

// The array destinations are known to pqwcvva but refused here, and capitals do not match. The
// message and the return line name PQWCVV, which shows that the call was stopped in the front end.
TEST_F(WriterTest, FrontEndAcceptsOnlyTheFourFileDestinations)
{
    for (const char* to : {"HAR", "arr-gaps", "arr-nogaps"}) {
        clearOutput();
        ErrMsg err;
        modelaccess::pqwcvv("pq", "cs", kit.r3, to, 0, "HEAD", " ", 0, 0, err);
        EXPECT_EQ(err.trimmed(), std::string("E-Invalid WriteTo value for PQWCVV: ") + to);
        EXPECT_TRUE(terminalHas("A fatal error has occurred"));
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQWCVV)"));
    }
    // Passing the error of a refused call on to zvstop ends the program with code 4.
    EXPECT_EQ(expectExit([] {
                  ErrMsg e;
                  modelaccess::pqwcvv("pq", "cs", 1, "hAr", 0, "HEAD", " ", 0, 0, e);
                  services::zvstop(e);
              }),
              4);
}

TEST_F(WriterTest, RealCoefficientToHeaderArrayWithItsLabelling)
{
    // Taken before the write and compared after it, to show that the write claimed no coefficient
    // memory.
    const std::int32_t before = tables::hsinc4().drcmem;
    ErrMsg err;
    ReadBack r = writeAndRead(request("cs", kit.r3, "har"), {3, 2, 4, 1, 1, 1, 1}, err);
    ASSERT_OK(err) << terminalText();
    // 3 x 2 x 4 gives 24 values. They come back in storage order, so position k holds k + 1.
    for (int k = 0; k < 24; ++k) EXPECT_EQ(r.values[k], static_cast<float>(k + 1));
    EXPECT_EQ(r.lab.coefName, "R3          ");
    EXPECT_TRUE(r.lab.setInfo);
    EXPECT_EQ(r.lab.setNames[0].substr(0, 2), "S3");
    EXPECT_EQ(r.lab.setNames[1].substr(0, 2), "S2");
    EXPECT_EQ(r.lab.setNames[2].substr(0, 2), "C ");
    // Index 1 is S2, the kit's set whose element names are unknown.
    EXPECT_EQ(r.lab.status[1], "u");
    EXPECT_EQ(r.longName, services::padded("R3", 70));
    // Straight from storage: the coefficient memory is not used.
    EXPECT_EQ(tables::hsinc4().drcmem, before);

    // Over an empty set: an array without values.
    const int unit = newHarFile("empty.har");
    modelaccess::pqwcvv("pq", "cs", kit.empty, "har", unit, "EMPT", " ", 0, 0, err);
    ASSERT_OK(err);
    closeFile(unit);
    const int in = openHarFile(tempPath("empty.har"));
    std::string kind(2, ' ');
    // The total starts at -1, so the 0 expected below must have been read from the file: 3 x 0
    // elements.
    std::int32_t ndim = 0, total = -1;
    std::array<std::int32_t, 7> sizes{};
    harray::hahmd7(in, "EMPT", 1, 0, 0, "  ", kind, ndim, sizes, total, err);
    ASSERT_OK(err);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(sizes[0], 3);
    EXPECT_EQ(sizes[1], 0);
    closeFile(in);
}

TEST_F(WriterTest, PartsThroughSubsetChainsAndFixedElements)
{
    // R3(s3 element 2, S2, B): B reaches C by one subset statement.
    WriteRequest w = request("cs", kit.r3, "har");
    // B stands where R3 is declared over C, so its elements have to be turned into elements of C.
    // With S3 fixed at element 2 the part has 1 x 2 x 3 values.
    select(w, {kit.s3, kit.s2, kit.b}, {2, 0, 0});
    ErrMsg err;
    ReadBack r = writeAndRead(w, {1, 2, 3, 1, 1, 1, 1}, err);
    ASSERT_OK(err) << terminalText();
    // R3(2, j, c) = 2 + 3 (j - 1) + 6 (c - 1); B holds C's elements 2 to 4.
    const std::vector<float> want = {2 + 0 + 6, 2 + 3 + 6, 2 + 0 + 12, 2 + 3 + 12, 2 + 0 + 18, 2 + 3 + 18};
    // The first value is R3(2, 1, 2), because B's first element t1 is the second of C: 2 + 0 + 6 =
    // 8. The whole list is 8, 11, 14, 17, 20, 23.
    EXPECT_EQ(r.values, want);
    EXPECT_EQ(r.lab.status[0], "e");
    EXPECT_EQ(r.lab.setNames[2].substr(0, 2), "B ");

    // The same part with B intertemporal: the chain counts negative and
    // shifts by the subset's offset, the mapping is not used.
    tables::hsinc5().sttp(kit.b) = 'i';
    tables::hsinc5().ssios(kit.bcSubset) = 1;
    // Entries 3 to 5 map B into C. With them zero, the right values can come only from the offset:
    // element 1 of B plus 1 is element 2 of C.
    for (int k = 3; k <= 5; ++k) tables::hsinc6().ssmp(k) = 0;
    ReadBack shifted = writeAndRead(w, {1, 2, 3, 1, 1, 1, 1}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(shifted.values, want);
    // The type and the mapping go back to what they were, because the chain from A below passes
    // through B to C and needs entries 2, 3, 4 again.
    tables::hsinc5().sttp(kit.b) = 'n';
    for (int k = 3; k <= 5; ++k) tables::hsinc6().ssmp(k) = k - 1;

    // A reaches C through two statements; copied without gaps.
    WriteRequest a = request("cs", kit.r3, "arr-nogaps");
    select(a, {kit.s3, kit.s2, kit.a}, {0, 2, 0});
    std::vector<float> out(12, 0.0f);
    a.outArray = out;
    a.dimOutArray = 12;
    // Positions count from 1, so the six values fill out[2] to out[7]. The zeros around them show
    // that nothing else was touched.
    a.outArrayStartPos = 3;
    modelaccess::pqwcvva(a, err);
    ASSERT_OK(err);
    // R3(i, 2, c) for c = 3, 4 (A is t2, t3 of C).
    const std::vector<float> packed = {0, 0, 16, 17, 18, 22, 23, 24, 0, 0, 0, 0};
    EXPECT_EQ(out, packed);
}

// Each destination is tried with exactly enough room and with one place less.
TEST_F(WriterTest, ArrayDestinationsNeedRoomForWhatTheyCopy)
{
    struct Case {
        const char* to;
        bool fixed;
        std::int32_t dim;
        bool fits;
    };
    // Copying starts at position 5. All six values of UPD end at 5 + 6 - 1 = 10; with S3 fixed at
    // element 3 only two are packed, ending at 5 + 2 - 1 = 6.
    const Case cases[] = {{"arr-gaps", false, 10, true},  {"arr-gaps", false, 9, false},
                          {"arr-nogaps", true, 6, true},  {"arr-nogaps", true, 5, false}};
    for (const Case& c : cases) {
        clearOutput();
        std::vector<float> out(static_cast<std::size_t>(c.dim), -1.0f);
        WriteRequest w = request("cs", kit.upd, c.to);
        if (c.fixed) select(w, {kit.s3, kit.s2}, {3, 0});
        w.outArray = out;
        w.dimOutArray = c.dim;
        w.outArrayStartPos = 5;
        ErrMsg err;
        modelaccess::pqwcvva(w, err);
        if (c.fits) {
            EXPECT_OK(err) << c.to << c.dim;
            // The first value copied is UPD(3, 1) = 3 for the fixed part and UPD(1, 1) = 1 for the
            // whole array.
            EXPECT_EQ(out[4], c.fixed ? 3.0f : 1.0f);
        } else {
            EXPECT_EQ(err.trimmed(), "E-DimOutArray is too small") << c.to << c.dim;
            EXPECT_TRUE(terminalHas("DimOutArray=" + std::to_string(c.dim) + " and OutArrayStartPos=5"));
            // The room is checked before copying starts, so a refused call leaves the array as it
            // was.
            EXPECT_EQ(out, std::vector<float>(static_cast<std::size_t>(c.dim), -1.0f));
        }
    }
}

TEST_F(WriterTest, IntegerCoefficientsAsMatricesOrAsReals)
{
    // Two arguments: a "2I" matrix of SSZ rows by SSZ columns.
    const int unit = newHarFile("ints.har");
    ErrMsg err;
    modelaccess::pqwcvv("pq", "cs", kit.i2, "har", unit, "INT2", " ", 0, 0, err);
    ASSERT_OK(err);
    // As reals: three arguments through the real writer.
    modelaccess::pqwcvv("pq", "cs", kit.i3, "har", unit, "INT3", " ", 0, 1, err);
    ASSERT_OK(err);
    closeFile(unit);
    const int in = openHarFile(tempPath("ints.har"));
    std::string kind(2, ' ');
    std::int32_t ndim = 0, total = 0;
    std::array<std::int32_t, 7> sizes{};
    harray::hahmd7(in, "INT2", 1, 0, 0, "  ", kind, ndim, sizes, total, err);
    ASSERT_OK(err);
    EXPECT_EQ(kind[0], 'i');
    EXPECT_EQ(sizes[0], 3);
    EXPECT_EQ(sizes[1], 2);
    std::vector<std::int32_t> mat(6);
    std::string longName(70, ' ');
    harray::getimc(in, "INT2", mat, 3, 2, 3, 2, longName, err);
    ASSERT_OK(err);
    // The matrix is held column by column: 1, 2, 3 is the first column, the values of I2 for
    // element 1 of S2.
    EXPECT_EQ(mat, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    harray::hahmd7(in, "INT3", 1, 0, 0, "  ", kind, ndim, sizes, total, err);
    ASSERT_OK(err);
    EXPECT_EQ(kind[0], 'r');
    // 3 x 2 x 3 elements.
    EXPECT_EQ(total, 18);
    closeFile(in);
}

// Before: an integer part was written from the matrix's first rows,
// whatever was chosen: X(..., element 3) held element 1's values.
TEST_F(WriterTest, IntegerPartsMustBeTheLeadingRowsAndColumns)
{
    ErrMsg err;
    WriteRequest lead = request("cs", kit.i2, "har", newHarFile("lead.har"));
    // Element 1 of S3 is the first row, so the part begins where the matrix begins and can be
    // written.
    select(lead, {kit.s3, kit.s2}, {1, 0});
    modelaccess::pqwcvva(lead, err);
    EXPECT_OK(err);
    closeFile(lead.outUnit);

    WriteRequest third = request("cs", kit.i2, "har", newHarFile("third.har"));
    select(third, {kit.s3, kit.s2}, {3, 0});
    modelaccess::pqwcvva(third, err);
    // Closed before the checks, so that the unit is released although the write was refused.
    closeFile(third.outUnit);
    EXPECT_EQ(err.trimmed(), "E-Integer part not leading");
    EXPECT_TRUE(terminalHas(R"( Can only write the leading rows and columns of integer coefficient "I2".)"));
    // This refusal comes without the banner, unlike most of the entry checks.
    EXPECT_FALSE(terminalHas("A fatal error"));
}

TEST_F(WriterTest, LongNames)
{
    auto& m = tables::hsinc1();
    m.vclb(kit.vc) = services::padded("Output by region", 80);
    m.vclb(kit.vb) = services::blanks(80);
    m.vcnam(kit.vb) = services::padded("VBLONGNAME123", 15);
    struct Case {
        const char* kind;
        std::int32_t number;
        std::string given;
        std::string expected;
    };
    const std::string label68(68, 'L');
    m.vclb(kit.vc + 0) = services::padded("Output by region", 80);
    // A blank or empty name gives the coefficient's own name, or for a variable the name with its
    // label between # marks. "%none%" asks for a blank long name, with trailing blanks ignored but
    // capitals taken as ordinary text. Longer text is cut at 70 characters, and a blank label
    // still leaves both marks.
    const Case cases[] = {
        {"cs", kit.upd, " ", "UPD"},
        {"cs", kit.upd, "", "UPD"},
        {"cs", kit.upd, "%none%", ""},
        {"cs", kit.upd, "%none%   ", ""},
        {"cs", kit.upd, "%NONE%", "%NONE%"},
        {"cs", kit.upd, "Updated values", "Updated values"},
        {"cs", kit.upd, std::string(75, 'x'), std::string(70, 'x')},
        {"vc", kit.vc, " ", "VC #Output by region#"},
        {"vc", kit.vb, " ", "VBLONGNAME123 ##"},
    };
    for (const Case& c : cases) {
        WriteRequest w = request(c.kind, c.number, "har");
        w.longName = c.given;
        ErrMsg err;
        // VC has one argument; UPD and VB, the others in the table, are both over (S3, S2).
        const Sizes7 sizes = std::string(c.kind) == "vc" && c.number == kit.vc ? Sizes7{3, 1, 1, 1, 1, 1, 1}
                                                                              : Sizes7{3, 2, 1, 1, 1, 1, 1};
        ReadBack r = writeAndRead(w, sizes, err);
        ASSERT_OK(err) << c.given << terminalText();
        EXPECT_EQ(r.longName, services::padded(c.expected, 70)) << "given '" << c.given << "'";
    }
    // A label reaching the end: the closing mark takes position 70.
    m.vcnam(kit.vc) = services::padded("V", 15);
    m.vclb(kit.vc) = services::padded(label68, 80);
    ErrMsg err;
    ReadBack r = writeAndRead(request("vc", kit.vc, "har"), {3, 1, 1, 1, 1, 1, 1}, err);
    ASSERT_OK(err);
    // "V #" takes 3 places and the closing mark 1, which leaves 66 of the 70 for the label, so the
    // last two of its 68 characters are dropped.
    EXPECT_EQ(r.longName, "V #" + label68.substr(0, 66) + "#");
    EXPECT_EQ(r.lab.coefName, "V           ");
}

TEST_F(WriterTest, TextAndTerminal)
{
    const int unit = openTextUnit("values.txt", 200);
    ErrMsg err;
    modelaccess::pqwcvv("pq", "cs", kit.upd, "txt", unit, " ", " ", 1, 0, err);
    ASSERT_OK(err);
    modelaccess::pqwcvv("pq", "cs", kit.scalar, "txt", unit, " ", " ", 1, 0, err);
    ASSERT_OK(err);
    modelaccess::pqwcvv("pq", "cs", kit.i2, "txt", unit, " ", " ", 1, 0, err);
    ASSERT_OK(err);
    const services::testing::Lines lines = unitLines(unit);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    // Values are written row by row, so the line for r3 holds elements 3 and 6 of the storage
    // order. The real and the integer form differ in the heading as well as in the layout of the
    // numbers.
    for (const char* line : {" ! Values of UPD(S3,S2) - an array of size 3x2\n", " 3 2  real row_order;\n",
                             "   3.0000000       6.0000000     !%1=r3\n", " ! Values of SCAL  (a single number)\n",
                             " 3 2  integer row_order;\n", "               3           6  !%1=r3\n"})
        EXPECT_NE(all.find(line), std::string::npos) << line << all;
    // Writing to the text file must leave the terminal empty; this has to be checked before the
    // "ter" call below.
    EXPECT_TRUE(terminal().empty());

    // "ter" ignores the unit, even an open one.
    const std::size_t before = unitLines(unit).size();
    modelaccess::pqwcvv("pq", "cs", kit.upd, "ter", unit, " ", " ", 1, 0, err);
    ASSERT_OK(err);
    EXPECT_EQ(unitLines(unit).size(), before);
    EXPECT_TRUE(terminalHas(" ! Values of UPD")) << terminalText();
}

// The "dsp" destination writes the whole object to the Display file with
// the run's display settings: a real coefficient of three arguments, an
// integer one of three (any number of arguments), and one over an empty
// set.  The decimals are clamped and kept; the page state goes on from
// display to display.
TEST_F(WriterTest, DisplaysGoToTheDisplayFile)
{
    const int unit = openTextUnit("display.txt", 200);
    auto& settings = blocks::pqdspi();
    settings(3) = 12;
    settings(4) = 1;
    settings(5) = 15;
    ErrMsg err;
    modelaccess::pqwcvv("pq", "cs", kit.r3, "dsp", unit, " ", " ", 0, 0, err);
    ASSERT_OK(err);
    // 12 decimals are cut to 10, and the cut value stays in the settings for later displays. The
    // next line therefore sets 2 itself.
    EXPECT_EQ(settings(3), 10);
    settings(3) = 2;
    modelaccess::pqwcvv("pq", "cs", kit.i3, "dsp", unit, " ", " ", 0, 0, err);
    ASSERT_OK(err);
    modelaccess::pqwcvv("hs", "cs", kit.empty, "dsp", unit, " ", " ", 0, 0, err);
    ASSERT_OK(err);
    const auto lines = unitLines(unit);
    EXPECT_EQ(settings(4), 3);   // the last page shown, "Page 3 of this Display file"
    EXPECT_GT(settings(5), 2);
    const std::string shown = tables::testing::joinLines(lines);
    EXPECT_EQ(shown, tables::testing::golden("writer_display.golden", shown));

    // Settings out of range stop before anything is written.
    settings(1) = 69;
    modelaccess::pqwcvv("pq", "cs", kit.r3, "dsp", unit, " ", " ", 0, 0, err);
    EXPECT_EQ(err.trimmed(), "E-DSPWID or DSPLPG not as expected");
    EXPECT_EQ(unitLines(unit).size(), lines.size());
}

TEST_F(WriterTest, CallerHsWritesFromTheLibraryStores)
{
    auto& m = tables::hsinc1();
    // Each store gets its own range: 100 to 105 in RCMEM and 200 to 205 in UCMEM, while the
    // storage still holds 1 to 6. The value that comes back tells which of the three was read.
    for (int k = 0; k < 6; ++k) {
        tables::hsinc4().rcmem.flat(m.cswkst(kit.upd) + k) = 100.0f + static_cast<float>(k);
        tables::hsinc7().ucmem.flat(m.ucwkst(kit.upd) + k) = 200.0f + static_cast<float>(k);
    }
    WriteRequest w = request("cs", kit.upd, "arr-gaps");
    w.caller = "hs";
    std::vector<float> out(6);
    w.outArray = out;
    w.dimOutArray = 6;
    ErrMsg err;
    modelaccess::pqwcvva(w, err);
    ASSERT_OK(err);
    EXPECT_EQ(out[5], 105.0f);
    // The same request with only this flag changed moves the source from RCMEM to UCMEM.
    w.writeUpdatedValues = 1;
    modelaccess::pqwcvva(w, err);
    ASSERT_OK(err);
    EXPECT_EQ(out[5], 205.0f);

    // Storage without allocation: reported, never read through.
    storage.releaseCoefficient(kit.upd);
    // A new request is needed because w still names the caller "hs", which takes its values from
    // the library stores.
    WriteRequest pq = request("cs", kit.upd, "arr-gaps");
    pq.outArray = out;
    pq.dimOutArray = 6;
    modelaccess::pqwcvva(pq, err);
    EXPECT_EQ(err.trimmed(), "E-Model storage not allocated");
}

TEST_F(WriterTest, WorkArrayFailuresEndInTheMemoryError)
{
    // Both files are opened outside the function given to the sweep, so it contains only the two
    // writer calls.
    const int unit = openTextUnit("sweep.txt", 200);
    const int har = newHarFile("sweep.har");
    const auto made = services::testing::sweepAllocationFailures([] {}, [&] {
        ErrMsg err;
        modelaccess::pqwcvv("pq", "cs", kit.i2, "txt", unit, " ", " ", 0, 0, err);
        // Returns the first failure at once, so that the second call cannot hide it.
        if (err.isError()) return err;
        modelaccess::pqwcvv("pq", "cs", kit.i3, "har", har, "I3AR", " ", 0, 1, err);   // converted to reals
        return err;
    });
    EXPECT_GE(made, 2);
}

}  // namespace
