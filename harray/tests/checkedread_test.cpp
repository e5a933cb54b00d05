// Checked reads by header: windows read directly or through the work
// vector, the size agreement, every error text of the checks, vector reads,
// slices and the mapped read of the generated read statements.
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "harray/checkedread.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_arrays.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"

namespace harray {
namespace {

using testing::FileBytes;
using testing::block;
using testing::kGuard;

// Holds the data the tests share: the values written to the file, and the long name and work
// vector the reads use. A test calls writeFile() first if it wants the standard set of headers.
class CheckedRead : public testing::HaReadFixture {
protected:
    // The values 1 to 12 tell their own position: in a 3x4 array stored column by column, element
    // (i, j) is i + 3 * (j - 1). Column 2, for example, is 4, 5, 6, which is what the slice test
    // expects.
    std::vector<float> v12 = [] {
        std::vector<float> v(12);
        std::iota(v.begin(), v.end(), 1.0f);
        return v;
    }();
    // Already as long as the 70-character long name of a header. Each read overwrites it, so a
    // test must look at it before the next read.
    std::string longName = std::string(70, ' ');
    std::vector<float> work = std::vector<float>(100, 0.0f);

    // RL "R314" of sizes 3x1x4, RL "FULL" 3x4, sparse "SPAR" 3x4, a 2I and
    // a 2R matrix, and a labelled "RE" array over COM x REG.
    void writeFile()
    {
        ErrMsg err;
        // This switch is global and decides how the next arrays are stored. It is off for the full
        // arrays, on for "SPAR", and off again before the labelled ones, so the order of these
        // lines matters.
        services::zvbas1().writesparseha = false;
        put7r(unit_, "R314", block(v12, {3, 1, 4, 1, 1, 1, 1}), "three by one by four", false, err);
        put7r(unit_, "FULL", block(v12, {3, 4, 1, 1, 1, 1, 1}), "three by four", false, err);
        services::zvbas1().writesparseha = true;
        // A single value in twelve, at index 4, which is element (2, 2) of the 3x4 array. The
        // zeros must come back although they are not among the stored pairs.
        std::vector<float> sp(12, 0.0f);
        sp[4] = 5;
        put7r(unit_, "SPAR", block(sp, {3, 4, 1, 1, 1, 1, 1}), "sparse", false, err);
        const std::vector<std::int32_t> ints{1, 2, 3, 4};
        putiv(unit_, "INTS", ints, 1, 2, 2, "integers", err);
        putrv(unit_, "MATR", v12, 1, 3, 4, "matrix", err);
        const std::vector<std::string> sets{"COM", "REG"};
        const std::vector<std::string> st{"k", "k"};
        const std::vector<std::int32_t> nums{0, 0};
        // Positions in stel, counted from 1, where each set's names begin: COM has the first three
        // and REG the next four, matching the sizes 3 and 4.
        const std::vector<std::int32_t> elad{1, 4};
        const std::vector<std::string> stel{"food", "mfg", "svcs", "usa", "eu", "row", "jpn"};
        Labelling lab = testing::labelled("VALUE", sets, st, nums, elad, stel);
        services::zvbas1().writesparseha = false;
        put7re(unit_, "LAB", block(v12, {3, 4, 1, 1, 1, 1, 1}), lab, "labelled", false, err);
        // Both arguments now range over REG, so each of its elements names a slice in either
        // dimension. The slice test needs this for its ambiguous request.
        const std::vector<std::string> sq{"REG", "REG"};
        const std::vector<std::int32_t> elad2{4, 4};
        lab.stname = sq;
        lab.elad = elad2;
        std::vector<float> m16(16, 1.0f);
        put7re(unit_, "SQR", block(m16, {4, 4, 1, 1, 1, 1, 1}), lab, "square", false, err);
        // One check covers all the writes above. ASSERT_OK returns from this function, so the file
        // is reopened for reading only when err is free of an error.
        ASSERT_OK(err);
        reopen();
    }
};

TEST_F(CheckedRead, WindowReadsDirectAndThroughTheWorkVector)
{
    writeFile();
    ErrMsg err;
    // Exact sizes: straight into the window at (2, 1) of a 5 x 4 array.
    std::vector<float> a(20, kGuard);
    // The three size lists are the array the caller has, the start of the window in it, and the
    // sizes of the window, which must agree with the file.
    fgtr7c(unit_, "FULL", a, {5, 4, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, {3, 4, 1, 1, 1, 1, 1}, 0, longName, work,
           1, err);
    ASSERT_OK(err) << terminalText();
    // The window starts at (2, 1), which is index 1, and ends at (4, 4), which is index 3 + 5 * 3
    // = 18. Index 0 lies in row 1, outside the window, and must keep the guard.
    EXPECT_EQ(a[1], 1.0f);
    EXPECT_EQ(a[18], 12.0f);
    EXPECT_EQ(a[0], kGuard);
    EXPECT_EQ(services::trimmed(longName), "three by four");

    // Sizes (3, 1, 4) asked as (3, 4): the same once the 1s are dropped.
    std::vector<float> b(12, kGuard);
    fgtr7c(unit_, "R314", b, {3, 4, 1, 1, 1, 1, 1}, kOnes7, {3, 4, 1, 1, 1, 1, 1}, 0, longName, work, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(b, v12);

    // Sparse through the work vector, and a 2R matrix into dimensions 1 and 2
    // of a window whose third start is not 1.
    std::vector<float> c(12, kGuard);
    // The file has 3x4 and the read asks for 3x1x4, so the inner 1 is ignored on this side too.
    // c[0] must change from the guard to 0: a sparse read has to write the zeros as well as the
    // stored value.
    fgtr7c(unit_, "SPAR", c, {3, 1, 4, 1, 1, 1, 1}, kOnes7, {3, 1, 4, 1, 1, 1, 1}, 0, longName, work, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(c[4], 5.0f);
    EXPECT_EQ(c[0], 0.0f);
    // Two layers of 3x4. Starting at 2 in the third dimension skips the first twelve values, so
    // the matrix must fill indexes 12 to 23 and leave the first layer alone.
    std::vector<float> d(24, kGuard);
    fgtr7c(unit_, "MATR", d, {3, 4, 2, 1, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1}, {3, 4, 1, 1, 1, 1, 1}, 0, longName, work,
           1, err);
    ASSERT_OK(err);
    EXPECT_EQ(std::vector<float>(d.begin() + 12, d.end()), v12);
    EXPECT_EQ(d[0], kGuard);
}

TEST_F(CheckedRead, SizeAgreement)
{
    // n is how many of the file's sizes count. same means equal once the 1s are dropped, and exact
    // means equal dimension by dimension.
    struct Case {
        Sizes7 expected;
        std::int32_t n;
        Sizes7 file;
        bool same;
        bool exact;
    };
    // In the first case the 9s lie past n and must not be compared. In the second, 3x4 and 3x1x4
    // are the same without being exact. In the third the total of 12 agrees, but the order of the
    // sizes doesn't, which is a mismatch. The last case keeps the 0 while dropping the 1 before
    // it.
    const std::vector<Case> cases{
        {{3, 4, 1, 1, 1, 1, 1}, 2, {3, 4, 9, 9, 9, 9, 9}, true, true},
        {{3, 4, 1, 1, 1, 1, 1}, 3, {3, 1, 4, 0, 0, 0, 0}, true, false},
        {{4, 3, 1, 1, 1, 1, 1}, 2, {3, 4, 0, 0, 0, 0, 0}, false, false},
        // A size of 0 agrees only with 0: an expected 1 never meets a file 0.
        {{1, 1, 1, 1, 1, 1, 1}, 1, {0, 0, 0, 0, 0, 0, 0}, false, false},
        {{0, 1, 1, 1, 1, 1, 1}, 1, {1, 0, 0, 0, 0, 0, 0}, false, false},
        {{3, 0, 1, 1, 1, 1, 1}, 3, {3, 1, 0, 0, 0, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        // zvchmd changes the file sizes, so it gets a copy.
        Sizes7 file = c.file;
        bool same = false;
        bool exact = false;
        ErrMsg err;
        zvchmd(c.expected, c.n, file, same, exact, err);
        EXPECT_OK(err);
        // The leading :: is needed because a plain testing here means harray::testing.
        EXPECT_EQ(same, c.same) << ::testing::PrintToString(c.expected);
        EXPECT_EQ(exact, c.exact);
        // Sizes past n come back as 1, whatever they held before, so the caller can use all seven.
        for (std::int32_t k = c.n; k < 7; ++k) EXPECT_EQ(file[static_cast<std::size_t>(k)], 1);
    }
    // The third case above had these same sizes and printed the same lines; clearing them proves
    // that the text comes from the call below.
    clearOutput();
    Sizes7 file{3, 4, 0, 0, 0, 0, 0};
    bool same = true;
    bool exact = true;
    ErrMsg err;
    zvchmd({4, 3, 1, 1, 1, 1, 1}, 2, file, same, exact, err);
    EXPECT_TRUE(terminalHas("  Expecting data of size 4x3 but found")) << terminalText();
    EXPECT_TRUE(terminalHas("      data of size 3x4 on the file.")) << terminalText();
}

// Every error text of the window read, with the exit code it leads to.
TEST_F(CheckedRead, WindowReadErrorTable)
{
    writeFile();
    // line is a text that must appear on the terminal, or nullptr when none is looked for, and
    // exit is the code the error leads to.
    struct Case {
        const char* header;
        Sizes7 dims;
        Sizes7 start;
        Sizes7 expected;
        std::int32_t workSize;
        const char* message;
        const char* line;
        int exit;
    };
    const Sizes7 s34{3, 4, 1, 1, 1, 1, 1};
    // "FULL " has five characters where a header has four. A start of 2 in a dimension of 3 leaves
    // two places for three rows, hence the memory error. "R314" asked as 3x4 isn't an exact match,
    // so its twelve values go through the work vector: 11 is too small and 12 is just enough.
    const std::vector<Case> cases{
        {"FULL ", s34, kOnes7, s34, 100, "E-UNEXPECTED HEADER LENGTH", nullptr, 4},
        {"NONE", s34, kOnes7, s34, 100, "E-HEADER NOT FOUND", "  There is no header 'NONE' on the file.", 1},
        {"INTS", s34, kOnes7, s34, 100, "E-Unexpected data type", "  Expected real data, found integer data", 1},
        {"FULL", s34, kOnes7, {4, 3, 1, 1, 1, 1, 1}, 100, "E-Unexpected amount of data",
         "  Amount of data at header 'FULL' is not as expected.", 1},
        {"SPAR", s34, kOnes7, {1, 1, 1, 1, 1, 1, 1}, 100, "E-Unexpected amount of data", nullptr, 1},
        {"FULL", s34, {2, 1, 1, 1, 1, 1, 1}, s34, 100, "E-INSUFFICIENT MEMORY TO READ DATA",
         "   ** Unable to read array with header 'FULL'.", 1},
        {"R314", s34, kOnes7, s34, 11, "E-DWORK too small", "  Must increase dimension of WORK array.", 1},
        {"R314", s34, kOnes7, s34, 12, "", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + c.message);
        // Global flag, reset so that one case can't influence the exit code of the next.
        services::zvbas1().zvinternalerroroccurred = false;
        clearOutput();
        // Array and work vector are made anew for each case, so the guard check below sees only
        // what this read did.
        std::vector<float> a(12, kGuard);
        std::vector<float> w(static_cast<std::size_t>(c.workSize), 0.0f);
        ErrMsg err;
        fgtr7c(unit_, c.header, a, c.dims, c.start, c.expected, 0, longName, w, 1, err);
        EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        EXPECT_EQ(exitCode(err), c.exit);
        if (c.line != nullptr) {
            EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        }
        // The checks come before any value is stored: after each of these errors the caller's
        // array must be untouched.
        if (err.isError()) {
            EXPECT_EQ(a, std::vector<float>(12, kGuard));
        }
    }
}

TEST_F(CheckedRead, ReportOnlyWhileHeaderEchoIsOn)
{
    writeFile();
    std::vector<float> a(12);
    ErrMsg err;
    // The report is asked for with the 1 after the window sizes, but that alone prints nothing
    // while the echo is off.
    fgtr7c(unit_, "FULL", a, {3, 4, 1, 1, 1, 1, 1}, kOnes7, {3, 4, 1, 1, 1, 1, 1}, 1, longName, work, 1, err);
    EXPECT_TRUE(terminal().empty()) << terminalText();
    services::zvseha("on", err);
    fgtr7c(unit_, "FULL", a, {3, 4, 1, 1, 1, 1, 1}, kOnes7, {3, 4, 1, 1, 1, 1, 1}, 1, longName, work, 1, err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas(" (Read real array, size 3x4, header \"FULL\".)")) << terminalText();
}

TEST_F(CheckedRead, VectorReads)
{
    writeFile();
    std::vector<float> v(20, kGuard);
    Sizes7 sizes{};
    ErrMsg err;
    // Position 3 counts from 1, so the twelve values must land at v[2] to v[13]. The sizes come
    // back filled up with 1s to seven.
    gtrvad(unit_, "MATR", v, "V", 3, sizes, 7, longName, 0, err);
    ASSERT_OK(err);
    EXPECT_EQ(sizes, (Sizes7{3, 4, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(std::equal(v12.begin(), v12.end(), v.begin() + 2));

    // Labelling through the two halves.
    SetLabels lab = SetLabels::make(7, 10);
    // Room for seven arguments and ten element names; "LAB" needs two and seven.
    grvade(unit_, "LAB", v, "V", 1, sizes, 7, longName, true, lab, 0, err);
    ASSERT_OK(err);
    EXPECT_EQ(lab.numArgs, 2);
    // The names of both sets lie one after the other: three of COM, then "usa" as the first of
    // REG, padded to 12 characters.
    EXPECT_EQ(lab.eltNames[3], "usa         ");

    std::vector<float> small(10, kGuard);
    // Only six places are left from position 5 on in a vector of 10, but twelve values were found.
    // The read is refused as a whole, and no part of it is stored.
    gtrvad(unit_, "FULL", small, "V", 5, sizes, 7, longName, 0, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient room allocated in memory");
    EXPECT_TRUE(terminalHas("  %% Found array of size 3x4x1x1x1x1x1 [ie, 12 values] at header \"FULL\".")) << terminalText();
    EXPECT_TRUE(terminalHas("      of size 10 starting from position 5.")) << terminalText();
    EXPECT_EQ(small, std::vector<float>(10, kGuard));
    // Clears the expected error, so that the type error is not mixed up with it.
    err.clear();
    gtrvad(unit_, "INTS", v, "V", 1, sizes, 7, longName, 0, err);
    EXPECT_EQ(err.trimmed(), "E--UNEXPECTED DATA TYPE");
}

TEST_F(CheckedRead, Slices)
{
    writeFile();
    std::vector<float> v(10, kGuard);
    Sizes7 sizes{};
    std::string message(80, ' ');
    std::int32_t found = 0;
    std::int32_t shortOfRoom = 0;
    std::int32_t arg = 0;
    ErrMsg err;
    // "EU" finds the stored "eu", so case doesn't matter. It is the second element of argument 2,
    // so the slice is column 2, the values 4, 5 and 6, and position 2 puts them at v[1] to v[3].
    gtrslc(unit_, "LAB ", "EU", arg, 0, v, "V", 2, sizes, longName, found, shortOfRoom, message, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(found, 1);
    EXPECT_EQ(arg, 2);
    EXPECT_EQ(sizes, (Sizes7{3, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(v.begin() + 1, v.begin() + 4), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(v[0], kGuard);

    // "eu" occurs in both arguments of "SQR", so the request is ambiguous. This is told through
    // found and message, while err stays free of an error and needs no clearing before the next
    // call.
    gtrslc(unit_, "SQR ", "eu", arg, 0, v, "V", 1, sizes, longName, found, shortOfRoom, message, err);
    EXPECT_OK(err);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(services::trimmed(message), " Found two slice elements in header.");
    gtrslc(unit_, "FULL", "eu", arg, 0, v, "V", 1, sizes, longName, found, shortOfRoom, message, err);
    EXPECT_EQ(services::trimmed(message), " Header must be of type 'RE' with full set and element labelling");
    gtrslc(unit_, "LAB ", "chn", arg, 0, v, "V", 1, sizes, longName, found, shortOfRoom, message, err);
    EXPECT_EQ(services::trimmed(message), " Slice element not found in header \"LAB \".");
    // The slice at "food" runs over the four regions and would need positions 8 to 11, but v has
    // ten. The element counts as found, the lack of room is told separately, and err stays free of
    // an error.
    gtrslc(unit_, "LAB ", "food", arg, 0, v, "V", 8, sizes, longName, found, shortOfRoom, message, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(shortOfRoom, 1);
    EXPECT_OK(err);
}

// A sparse labelled array is sliced from its pairs: every slice equals the
// one of the same array stored full, and a header declaring far more
// elements than the pairs fill (here over 2^32, past any room the reader
// could take) is sliced all the same.
TEST_F(CheckedRead, SlicesOfSparseArrays)
{
    const std::vector<std::string> sets{"COM", "REG"};
    const std::vector<std::string> st{"k", "k"};
    const std::vector<std::int32_t> nums{0, 0};
    const std::vector<std::int32_t> elad{1, 4};
    const std::vector<std::string> stel{"food", "mfg", "svcs", "usa", "eu", "row", "jpn"};
    Labelling lab = testing::labelled("VALUE", sets, st, nums, elad, stel);
    // The values sit at (2, 1), (3, 2), (1, 4) and (3, 4). Column 3 has none, so the slice at
    // "row" must come back as zeros with no pair to read it from.
    std::vector<float> a(12, 0.0f);
    a[1] = 2.5f;
    a[5] = -6.0f;
    a[9] = 10.0f;
    a[11] = 12.0f;
    ErrMsg err;
    // "FULL" is the reference the two sparse headers are compared with. "HUGE" is written like
    // "SPSE" at first and gets its large sizes below, by changing bytes of the finished file.
    services::zvbas1().writesparseha = false;
    put7re(unit_, "FULL", block(a, {3, 4, 1, 1, 1, 1, 1}), lab, "stored full", false, err);
    services::zvbas1().writesparseha = true;
    put7re(unit_, "SPSE", block(a, {3, 4, 1, 1, 1, 1, 1}), lab, "stored sparse", false, err);
    put7re(unit_, "HUGE", block(a, {3, 4, 1, 1, 1, 1, 1}), lab, "declared huge", false, err);
    ASSERT_OK(err);
    testing::Bytes bytes = finish();
    // The padded long name serves to find the header record in the bytes, so it must occur nowhere
    // earlier in the file.
    const std::string name = services::padded("declared huge", 70);
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    // The four characters before the long name tell how the array is stored; an 'S' there confirms
    // that it went out sparse.
    ASSERT_EQ(at[-4], 'S');
    // The sizes begin 74 bytes after the start of the long name, four bytes each with the lowest
    // byte first. The third and fourth must still be 1 and become 65536, so the header declares 3
    // x 4 x 65536 x 65536 elements while its pairs remain the same four.
    for (std::size_t k : {2u, 3u}) {
        const auto where = at + 74 + static_cast<std::ptrdiff_t>(4 * k);
        ASSERT_EQ(where[0], 1);
        where[0] = 0;
        where[1] = 0;
        where[2] = 1;   // 65536
    }
    // Qualified, because the fixture's own writeFile() would hide this function.
    testing::writeFile(path_, bytes);
    unit_ = testing::openUnit(path_, false);
    ASSERT_NE(unit_, 0);

    // Goes through the elements of both sets, so slices along either argument are compared: four
    // values for one of COM, three for one of REG.
    for (const std::string& element : stel) {
        SCOPED_TRACE(element);
        Sizes7 want{};
        Sizes7 got{};
        Sizes7 big{};
        // Six places with the slice put at position 2: even the longer slice of four leaves the
        // first and last place free, so comparing whole vectors also compares the guards around
        // it.
        std::vector<float> full(6, kGuard);
        std::vector<float> sparse(6, kGuard);
        std::vector<float> huge(6, kGuard);
        std::string message(80, ' ');
        std::int32_t found = 0;
        std::int32_t shortOfRoom = 0;
        std::int32_t arg = 0;
        gtrslc(unit_, "FULL", element, arg, 0, full, "V", 2, want, longName, found, shortOfRoom, message, err);
        ASSERT_OK(err) << terminalText();
        ASSERT_EQ(found, 1);
        // Kept aside, because the next call writes its own result into arg.
        const std::int32_t fullArg = arg;
        gtrslc(unit_, "SPSE", element, arg, 0, sparse, "V", 2, got, longName, found, shortOfRoom, message, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(found, 1);
        EXPECT_EQ(arg, fullArg);
        EXPECT_EQ(got, want);
        EXPECT_EQ(sparse, full);
        gtrslc(unit_, "HUGE", element, arg, 0, huge, "V", 2, big, longName, found, shortOfRoom, message, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(found, 1);
        EXPECT_EQ(arg, fullArg);
        // The two large dimensions must not show in the sizes of the slice, which equal those from
        // the full array.
        EXPECT_EQ(big, want);
        EXPECT_EQ(huge, full);
    }
}

TEST_F(CheckedRead, GeneratedReadStatementsReadThroughMaps)
{
    writeFile();
    SetLabels lab = SetLabels::make(7, 10);
    std::vector<float> a(12, kGuard);
    ErrMsg err;
    // The subset maps are empty, so each value goes to its own place and the array must equal what
    // was written.
    fgr7cess(unit_, "LAB ", a, {3, 4, 1, 1, 1, 1, 1}, kOnes7, {3, 4, 1, 1, 1, 1, 1}, SubsetMaps{}, 0, longName, true,
             lab, err);
    ASSERT_OK(err);
    EXPECT_EQ(a, v12);
    EXPECT_EQ(lab.coefName, "VALUE       ");
    // True because the dimensions of "LAB" are labelled as arguments of a coefficient.
    EXPECT_TRUE(lab.dimsAreArgs);

    // Sparse, announced when asked.
    services::zvbas1().echosparseheaderreadswrites = true;
    // Reads into the same array and labelling as before. a[0] held 1 and must become 0, and
    // dimsAreArgs must be reset to false, because "SPAR" has no labelling and the old one must not
    // survive.
    fgr7cess(unit_, "SPAR", a, {3, 4, 1, 1, 1, 1, 1}, kOnes7, {3, 4, 1, 1, 1, 1, 1}, SubsetMaps{}, 0, longName, true,
             lab, err);
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas("  [Reading sparse header \"SPAR\".]")) << terminalText();
    EXPECT_EQ(a[4], 5.0f);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_FALSE(lab.dimsAreArgs);
}

}  // namespace
}  // namespace harray
