/*
 * Exercises the routines behind read and write statements: the search for the last write to a new
 * file, copies of array sections through index maps, mappings written as text, and coefficients
 * read from a file. The first three work on small tables and arrays built in the test. The
 * coefficient tests go through a real file: they write an array, reopen the file and read the
 * array back, so they depend on the writers as well as on the readers. Where one ErrMsg serves
 * several calls, it is cleared after each expected error before the next call.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/realwrite.hpp"
#include "harray/statementsupport.hpp"
#include "harray/typedio.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace harray {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class StatementSupport : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("TXTEST", 1, err);
        ASSERT_FALSE(err.isError());
    }
};

// The table wrfln has one entry for each "wr" statement, not one for each statement. In the second
// case 2 belongs to statement 1 and 1 to statement 3. An entry counts from 1 in fltyp, so 2 means
// "new" and 1 means "old", and the answer is statement 1.
TEST_F(StatementSupport, LastWriteToANewFile)
{
    struct Case {
        std::vector<std::string> igtp;
        std::vector<char> post;
        std::vector<std::int32_t> wrfln;
        std::int32_t modelCount;
        bool afterAll;
        const char* place;
        std::int32_t statement;
        bool noExtra;
    };
    const std::vector<std::string> fltyp = {"old", "new"};
    // With afterAll the answer is "eu" at one past the model's statements, 3 + 1 = 4. In the last
    // case the model has 2 statements, but statement 3 also writes a new file; this extra write
    // comes later, so it is the answer and noExtra is false.
    const std::vector<Case> cases = {
        {{"fo", "rd", "fo"}, {'n', 'n', 'n'}, {}, 3, false, "1 ", 0, true},                  // no write
        {{"wr", "fo", "wr"}, {'n', 'n', 'n'}, {2, 1}, 3, false, "wr", 1, true},               // second writes an old file
        {{"wr", "fo", "wr"}, {'n', 'n', 'n'}, {2, 1}, 3, true, "eu", 4, true},                // after all
        {{"wr", "fo", "wr"}, {'n', 'n', 'y'}, {2, 2}, 3, false, "wr", 1, true},               // post-simulation never
        {{"wr", "wr", "fo"}, {'n', 'n', 'n'}, {2, -1}, 3, false, "wr", 1, true},              // -1 never
        {{"wr", "fo", "wr", "wr"}, {'n', 'n', 'n', 'n'}, {2, 2, 1}, 2, true, "wr", 3, false},  // an extra statement
    };
    for (const Case& c : cases) {
        const WriteSearchTables t{c.igtp, c.post, c.wrfln, fltyp};
        std::string place;
        // No case expects -5, so the 0 of the first case has to be set by the call itself.
        std::int32_t statement = -5;
        bool noExtra = false;
        pqlssw(static_cast<std::int32_t>(c.igtp.size()), t, c.modelCount, c.afterAll, place, statement, noExtra);
        EXPECT_EQ(place, c.place);
        EXPECT_EQ(statement, c.statement);
        EXPECT_EQ(noExtra, c.noExtra);
    }
}

TEST_F(StatementSupport, SectionCopiesThroughIndexMaps)
{
    std::vector<float> array(10);
    // Each element holds its own position counted from 1, so a copied value tells where it was
    // taken from.
    for (std::size_t i = 0; i < array.size(); ++i) array[i] = static_cast<float>(i + 1);
    std::vector<float> vec(5, 0.0f);
    const Sizes7 dims{10, 1, 1, 1, 1, 1, 1};
    SectionMaps none;
    ErrMsg err;
    pqtrss('f', vec, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {1, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(std::vector<float>(vec.begin(), vec.begin() + 3), (std::vector<float>{1, 2, 3}));
    // A section of one element may start anywhere in the array: start 4 fetches the value 4.
    pqtrss('f', vec, "DWA", {1, 1, 1, 1, 1, 1, 1}, dims, array, {4, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(vec[0], 4.0f);
    // A section of 3 elements from 2 would end at 4, well within 10, and is refused all the same:
    // here a start other than 1 goes with an extent of 1.
    pqtrss('f', vec, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {2, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(err.trimmed(), "E-BS,N problem");
    err.clear();
    // Here the section would end at 9 + 3 - 1 = 11, past the 10 elements. It gets the message that
    // also names the bound, although its start is not 1 either.
    pqtrss('f', vec, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {9, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(err.trimmed(), "E-BS,N,BD problem");
    err.clear();
    pqtrss('x', vec, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {1, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(err.trimmed(), "E-ACT problem");
    err.clear();
    // Six elements fit in the array of 10 but not in vec, which holds 5.
    pqtrss('f', vec, "?", {6, 1, 1, 1, 1, 1, 1}, dims, array, {1, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(err.trimmed(), "E-DSVECT problem");
    err.clear();

    // A subset map (positions 3, 5, 9 of the big set) and an offset block (+6).
    const std::vector<std::int32_t> ssmp = {3, 5, 9};
    const std::vector<std::int32_t> ssios = {6};
    const std::vector<std::int32_t> chain = {0};
    // The 1 for the first dimension sends its index through ssmp, so 1, 2, 3 become 3, 5, 9. The
    // zeros leave the other dimensions unmapped.
    SectionMaps mapped{ssmp, {1, 0, 0, 0, 0, 0, 0}, chain, ssios};
    pqtrss('f', vec, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {1, 1, 1, 1, 1, 1, 1}, mapped, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(std::vector<float>(vec.begin(), vec.begin() + 3), (std::vector<float>{3, 5, 9}));
    const std::vector<std::int32_t> chain2 = {1};
    // The -1 selects the offset block instead of the subset map: index i goes to i + 6. Copied to
    // the array, the three values land on positions 7, 8 and 9, and position 10 keeps its 10.
    SectionMaps block{ssmp, {-1, 0, 0, 0, 0, 0, 0}, chain2, ssios};
    std::vector<float> in = {-1, -2, -3};
    pqtrss('t', in, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {1, 1, 1, 1, 1, 1, 1}, block, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(std::vector<float>(array.begin() + 6, array.end()), (std::vector<float>{-1, -2, -3, 10}));
    // A map that leads past the array is refused, nothing copied.
    const std::vector<std::int32_t> far = {8};
    // Offset 8 sends 1, 2, 3 to 9, 10 and 11. Only the last is outside the array, and that is
    // enough to refuse the copy.
    SectionMaps past{ssmp, {-1, 0, 0, 0, 0, 0, 0}, chain2, far};
    pqtrss('t', in, "DWA", {3, 1, 1, 1, 1, 1, 1}, dims, array, {1, 1, 1, 1, 1, 1, 1}, past, err);
    EXPECT_EQ(err.trimmed(), "E-Mapped index outside the array");

    std::vector<std::int32_t> ia = {1, 2, 3, 4, 5, 6};
    std::vector<std::int32_t> iv(6, 0);
    err.clear();
    // The integer copy is checked on a whole 2 x 3 array, which must arrive in the same storage
    // order.
    pqtiss('f', iv, "DIWA", {2, 3, 1, 1, 1, 1, 1}, {2, 3, 1, 1, 1, 1, 1}, ia, {1, 1, 1, 1, 1, 1, 1}, none, err);
    EXPECT_EQ(iv, ia);
}

TEST_F(StatementSupport, MappingsAsText)
{
    services::FArray<std::string> stnm;
    services::FArray<char> stelst;
    services::FArray<std::int32_t> elad;
    services::FArray<std::string> stel;
    services::FArray<std::int32_t> ssz;
    ASSERT_TRUE(stnm.allocate({3}) && stelst.allocate({3}) && elad.allocate({3}) && stel.allocate({5}) &&
                ssz.allocate({3}));
    stnm(1) = services::padded("COM", 12);
    stnm(2) = services::padded("AGG", 12);
    stnm(3) = services::padded("NUM", 12);
    // An entry of elad is the position in stel of a set's first element name, and ssz tells how
    // many follow. AGG therefore takes positions 4 and 5, and the 0 of NUM means that its elements
    // have no names.
    elad(1) = 1;   // food, cars, rice
    elad(2) = 4;   // agri, manu
    elad(3) = 0;   // no names
    ssz(1) = 3;
    ssz(2) = 2;
    ssz(3) = 2;
    const char* names[] = {"food", "cars", "rice", "agri", "manu"};
    for (int i = 0; i < 5; ++i) stel(i + 1) = services::padded(names[i], 12);
    const SetNameTables tables{stnm, stelst, elad, stel};
    // Read from COM to AGG, this maps food to agri, cars to manu and rice to agri. In the other
    // mapping both 3 and 0 lie outside 1 to 2.
    const std::vector<std::int32_t> good = {1, 2, 1};
    const std::vector<std::int32_t> bad = {1, 3, 0};

    Lines produced;
    // Writes one mapping to a text file and adds a heading with the form and the error, then the
    // file's lines, to produced. The file is replaced on each run, so no lines of the run before
    // are left in it.
    auto run = [&](char form, std::span<const std::int32_t> v, std::int32_t codomain) {
        const std::string path = tempPath("m.txt");
        const int unit = attachFile(path, services::FileStatus::Replace, services::FileAction::Write);
        int u = unit;
        ErrMsg err;
        services::zvuni2("w132", u, " ", err);
        wrmptx(form, unit, "AGGCOM", v, 0, 1, codomain, ssz, tables, err);
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        produced.push_back(std::string("==== ") + form + " " + err.trimmed());
        for (const std::string& l : readTextFile(path)) produced.push_back(l);
        return std::string(err.trimmed());
    };
    run('i', good, 2);
    run('i', bad, 2);
    run('i', good, 3);
    run('c', good, 2);
    // Writing by name needs a valid element for every value, so the mapping is refused. The error
    // names element 2, the first bad one, and not element 3 with its 0.
    EXPECT_EQ(run('c', bad, 2), "E-Mapping AGGCOM: element 2 maps to 3, not in 1 to 2");
    EXPECT_EQ(produced.back(), "==== c E-Mapping AGGCOM: element 2 maps to 3, not in 1 to 2");   // nothing written
    // The values fit NUM, which has 2 elements, but without element names there is nothing to
    // write in this form. The same mapping is also run in form 'i', which needs no names.
    EXPECT_EQ(run('c', good, 3), "E-Unexpected CODESK for WRTP c");
    const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/mappings.golden";
    // With the variable set, the golden file is replaced by this run's lines before the
    // comparison, which then compares them with themselves. A change in the output shows only in a
    // run without it.
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) writeTextFile(golden, produced);
    EXPECT_EQ(produced, readTextFile(golden));
}

class CoefficientRead : public testing::HaReadFixture {};

TEST_F(CoefficientRead, NoCheckOnReadWithNnnn)
{
    std::vector<float> v(12);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
    RealBlock b;
    b.array = v;
    b.dims = {3, 4, 1, 1, 1, 1, 1};
    b.size = b.dims;
    ErrMsg err;
    put7r(unit_, "FULL", b, "three by four", false, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    reopen();
    // The array on the file holds 1 to 12, so a -1 left after the read would mark an element that
    // was not filled.
    std::vector<float> a(12, -1.0f);
    std::string longName(70, ' ');
    const std::vector<std::int32_t> sets = {1, 2};
    const std::vector<std::int32_t> fixed = {0, 0};
    pqgr7c(unit_, "FULL", a, b.dims, kOnes7, b.dims, SubsetMaps{}, 0, longName, "nnnn", "X", 2, sets, fixed, 10, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_EQ(a, v);
}

// A value on the file that is not a finite number stops the read with the
// file, the header and the element named; in full storage and in sparse
// storage, where only the nonzero values are stored.
TEST_F(CoefficientRead, AValueThatIsNotAFiniteNumberIsRefusedWithItsPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* header;
        float fill;
        // This is the offset in storage, from 0, with the first dimension running fastest over 3 x
        // 4. Offset 7 is 1 + 3 * 2, hence X(2,3), and offset 11 is 2 + 3 * 3, hence X(3,4).
        std::size_t at;
        float bad;
        const char* element;
        const char* shown;
    } cases[] = {
        {"FULL", 1.0f, 7, nan, "X(2,3)", "NaN"},
        {"SPRS", 0.0f, 11, inf, "X(3,4)", "Infinity"},
        {"NEGI", 2.0f, 0, -inf, "X(1,1)", "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        clearOutput();
        std::vector<float> v(12, c.fill);
        v[c.at] = c.bad;
        RealBlock b;
        b.array = v;
        b.dims = {3, 4, 1, 1, 1, 1, 1};
        b.size = b.dims;
        ErrMsg err;
        put7r(unit_, c.header, b, "three by four", false, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        reopen();
        std::vector<float> a(12, -1.0f);
        std::string longName(70, ' ');
        const std::vector<std::int32_t> sets = {1, 2};
        const std::vector<std::int32_t> fixed = {0, 0};
        pqgr7c(unit_, c.header, a, b.dims, kOnes7, b.dims, SubsetMaps{}, 0, longName, "nnnn", "X", 2, sets, fixed, 10,
               err);
        EXPECT_EQ(err.trimmed(), "E-Value read is not a finite number");
        EXPECT_TRUE(terminalHas(std::string("%% The value of ") + c.element + " read from header '" + c.header + "'"))
            << terminalText();
        EXPECT_TRUE(terminalHas(std::string("is ") + c.shown + ", which is not a finite number.")) << terminalText();
        EXPECT_TRUE(terminalHas(path_)) << terminalText();
        testing::closeUnit(unit_);
        // The file is opened as a new one, so each case writes and reads a file holding its own
        // array alone.
        unit_ = testing::openUnit(path_, true);
    }
}

// A coefficient over an empty set has no elements: its read takes the
// array's one empty block and places nothing, whatever the declared
// extents of 1 of its dimensions say.
TEST_F(CoefficientRead, ACoefficientOverAnEmptySetReadsNothingAndSucceeds)
{
    RealBlock b;
    b.dims = {0, 4, 1, 1, 1, 1, 1};
    b.size = b.dims;
    ErrMsg err;
    put7r(unit_, "EMPT", b, "nothing", false, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    reopen();
    std::string longName(70, ' ');
    const std::vector<std::int32_t> sets = {1, 2};
    const std::vector<std::int32_t> fixed = {0, 0};
    // The declared first extent is 1 where the size in use is 0. Counted by the declared extents
    // there would be 4 elements to place, and the span passed to the read has room for none.
    const Sizes7 declared = {1, 4, 1, 1, 1, 1, 1};
    pqgr7c(unit_, "EMPT", std::span<float>(), declared, kOnes7, b.dims, SubsetMaps{}, 0, longName, "nnnn", "X", 2,
           sets, fixed, 10, err);
    EXPECT_FALSE(err.isError()) << err.trimmed() << "\n" << terminalText();

    // An array on the file with elements where the model has none is
    // still refused.
    testing::closeUnit(unit_);
    unit_ = testing::openUnit(path_, true);
    std::vector<float> v(8, 1.0f);
    RealBlock full;
    full.array = v;
    full.dims = {2, 4, 1, 1, 1, 1, 1};
    full.size = full.dims;
    put7r(unit_, "EMPT", full, "two by four", false, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    reopen();
    // The arguments are those of the read that succeeded; only the file differs. It now holds 2 x
    // 4 = 8 values where the model's size 0 x 4 allows none.
    pqgr7c(unit_, "EMPT", std::span<float>(), declared, kOnes7, b.dims, SubsetMaps{}, 0, longName, "nnnn", "X", 2,
           sets, fixed, 10, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected amount of data");
}

// An integer coefficient over an empty set: written and read back as a
// matrix without values, from and into storage of one element (the
// transfer buffer's least size) while its declared extents are 1 x 4.
TEST_F(CoefficientRead, AnIntegerCoefficientOverAnEmptySetIsWrittenAndReadAsNothing)
{
    std::vector<std::int32_t> one(1, 7);
    ErrMsg err;
    // The first pair 1, 4 gives the declared extents and the last pair 0, 4 the extents in use.
    // Going by the declared ones would take 4 elements from storage that has one.
    putis(unit_, "IEMP", one, 1, 4, 1, 1, 0, 4, "nothing", err);
    ASSERT_FALSE(err.isError()) << err.trimmed() << "\n" << terminalText();
    reopen();
    std::string longName(70, ' ');
    getisc(unit_, "IEMP", one, 1, 4, 1, 1, 0, 4, longName, err);
    EXPECT_FALSE(err.isError()) << err.trimmed() << "\n" << terminalText();
    // The 7 put there before the write is still in place, so the read has stored nothing, not even
    // a zero.
    EXPECT_EQ(one[0], 7);
}

}  // namespace
}  // namespace harray
