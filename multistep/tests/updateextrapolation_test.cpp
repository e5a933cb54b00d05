#include "multistep/updateextrapolation.hpp"

#include <cfenv>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqrcw1.hpp"
#include "closure/install.hpp"
#include "blocks/pqrcw2.hpp"
#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/realwrite.hpp"
#include "harray/typedio.hpp"
#include "results/rangetests.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using services::padded;
using services::trimmed;

// One array of the "BUDX" group.
struct Item {
    std::string coef;
    std::string header;
    std::int32_t readno = 0;
    char inread = 'y';
    bool updated = true;
    char type = 'r';
    bool rangeChecked = false;
};

// A model of one data file: V(COM) updated and read from file 1, P(COM)
// read and not updated, I(COM) an integer, and F(COM) set by a
// FORMULA(INITIAL), so held by the extra-data file (entry 2).  The
// per-calculation solutions are dyadic and follow x = L + c / steps, so
// every extrapolation is exact in float: V extrapolates to (1, 4).
class UpdateExtrapolationTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        closure::install();   // the range test names failing components
        std::feclearexcept(FE_ALL_EXCEPT);   // a flag left by an earlier test is reported at the call's start
        model_.emplace();
        com_ = model_->set("COM", {"c1", "c2"});
        model_->coefficient("V", {com_});
        model_->coefficient("P", {com_});
        model_->coefficient("I", {com_}, 'i');
        model_->coefficient("F", {com_});
        ErrMsg err;
        tables::allrd(4, err);
        tables::allfl(3, err);
        ASSERT_OK(err);
        auto& t1 = tables::hsinc1();
        t1.numrd = 3;
        t1.rdlnm(1) = padded("V from the data", 70);
        t1.rdlnm(2) = padded("P from the data", 70);
        t1.rdlnm(3) = padded("I from the data", 70);
        for (int r = 1; r <= 3; ++r) t1.rdtxor(r) = 'r';
        t1.method = padded("euler", 6);
        t1.machf = 6;
        auto& t5 = tables::hsinc5();
        t5.numfl = 1;
        for (int f = 1; f <= 2; ++f) {
            t5.fludst(f) = 'y';
            t5.fllnam(f) = padded(f == 1 ? "BASEDATA" : "", 20);
            for (int v = 1; v <= 9; ++v) {
                t5.afn(f, v) = padded(tempPath("f" + std::to_string(f) + "v" + std::to_string(v)), 512);
                t5.afs(f, v) = 'n';
            }
        }
        for (int& u : units_) {
            services::zvunit("new", u, err);
            ASSERT_OK(err);
        }
        blocks::pqrcw1().automaticAccuracy = 0;
        blocks::pqrcw2().updatedValues = 'w';
    }

    std::string name(int f, int v) const { return trimmed(tables::hsinc5().afn(f, v)); }

    // The Statement file: the group of file 1 with `items`, then the
    // extra-data file's group with F.
    void writeGroup(const std::vector<Item>& items, char efact = 'k', char form = 'h')
    {
        tables::testing::StatementFileBuilder b;
        b.raw(bytes("BUDX"));
        b.type("st");
        b.type("sf").add(tables::UpdateFileRecord{blanks(4), 1, 1, form});
        for (const Item& it : items) {
            if (it.rangeChecked) b.type("cv").add(tables::UpdateRangeRecord{blanks(4), "GE", padded("0.0", 20)});
            addWrite(b, it);
        }
        b.type("ef").add(tables::UpdateFileEndRecord{blanks(4), efact});
        b.type("sf").add(tables::UpdateFileRecord{blanks(4), 0, 0, 'h'});
        addWrite(b, Item{"F", "FFFF", 0, 'n'});
        b.type("ef").add(tables::UpdateFileEndRecord{blanks(4), 'd'});
        b.type("dn");
        for (const auto& r : extra_) b.raw(r);
        ASSERT_TRUE(b.write(tempPath("model.axs")));
    }

    static std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
    static std::vector<std::byte> bytes(const std::string& s)
    {
        std::vector<std::byte> out;
        for (char c : s) out.push_back(static_cast<std::byte>(c));
        return out;
    }
    tables::WriteObjectRecord objectOf(const Item& it) const
    {
        tables::WriteObjectRecord w;
        w.objectKind = 's';
        w.nargs = 1;
        w.sets = {com_};
        w.file = it.inread == 'n' ? 0 : 1;
        w.header = it.header;
        w.longNameLength = static_cast<std::int32_t>(it.coef.size()) + 5;
        w.objectType = it.type;
        w.name = padded(it.coef, 15);
        w.readFlag = it.inread;
        w.readNumber = it.readno;
        w.csiufm = it.updated ? 'y' : 'n';
        return w;
    }
    void addWrite(tables::testing::StatementFileBuilder& b, const Item& it) const
    {
        b.type("wr").add(objectOf(it));
        tables::LongNameRecord ln;
        ln.length = 70;
        ln.text = padded(it.coef + " long", 70);
        b.add(ln);
    }

    // Per-calculation file k (1..n) of logical file f, with V, P, I or F.
    void writeVersions(int n, const std::vector<float>& v1 = {1.0f, 4.0f}, const std::vector<float>& c = {1.0f, -2.0f},
                       const std::function<void(int unit, int k, ErrMsg& err)>& more = {})
    {
        const std::int32_t steps[3] = {1, 2, 4};
        for (int f = 1; f <= 2; ++f)
            for (int k = 1; k <= n; ++k) {
                std::vector<float> v(2);
                for (int j = 0; j < 2; ++j) v[j] = v1[j] + c[j] / static_cast<float>(steps[k - 1]);
                ErrMsg err;
                const int u = units_[0];
                int ok = 0;
                std::filesystem::remove(name(f, k + 4));
                services::opflpn(u, name(f, k + 4), "new", "header", ok, err);
                ASSERT_OK(err);
                harray::Sizes7 s{2, 1, 1, 1, 1, 1, 1};
                const harray::RealBlock block{v, s, harray::kOnes7, s};
                if (f == 1) {
                    harray::put7r(u, "VVVV", block, padded("V on file", 70), false, err);
                    const std::vector<float> p{7.0f, 8.0f};
                    harray::put7r(u, "PPPP", harray::RealBlock{p, s, harray::kOnes7, s}, padded("P", 70), false, err);
                    const std::vector<std::int32_t> i{3, 5};
                    harray::putim(u, "IIII", i, 2, 1, 2, 1, padded("I", 70), err);
                    if (more) more(u, k, err);
                } else {
                    harray::put7r(u, "FFFF", block, padded("F on file", 70), false, err);
                }
                ASSERT_OK(err);
                services::clseq(u, "keep", err);
                ASSERT_OK(err);
            }
        // The final file as the run's first update files made it.
        std::filesystem::remove(name(1, 2));
        ErrMsg err;
        int ok = 0;
        services::opflpn(units_[0], name(1, 2), "new", "header", ok, err);
        services::clseq(units_[0], "keep", err);
        ASSERT_OK(err);
    }

    multistep::UpdateExtrapolationCall call(int n, int subinterval = 1, int subintervals = 1)
    {
        multistep::UpdateExtrapolationCall c;
        c.statementUnit = statementUnit();
        c.updateUnits = {units_[0], units_[1], units_[2]};
        c.outputUnit = units_[3];
        c.calculations = n;
        c.steps = {1, 2, 4};
        if (n == 2) c.steps = {1, 2, 0};
        c.subinterval = subinterval;
        c.subintervals = subintervals;
        c.creationText = "test program";
        fiName_ = tempPath("run.ud0");
        c.formulaInitialName = fiName_;
        return c;
    }
    int statementUnit()
    {
        if (statement_ == 0)
            statement_ = attachFile(tempPath("model.axs"), services::FileStatus::Old, services::FileAction::Read,
                                    services::FileForm::Unformatted);
        return statement_;
    }

    ErrMsg run(const multistep::UpdateExtrapolationCall& c)
    {
        ErrMsg err;
        multistep::pqudex(c, 18, 20, codes_, figures_, contsi_, rtsiok_, err);
        return err;
    }

    // Values at a header of a Header Array file.
    std::vector<float> values(const std::string& path, const std::string& header)
    {
        ErrMsg err;
        int u = 0, ok = 0;
        services::zvunit("new", u, err);
        services::opflpn(u, path, "old", "header", ok, err);
        std::vector<float> v(2, -99.0f);
        harray::Sizes7 s = harray::kOnes7;
        std::string ln = blanks(70);
        harray::gtrvad(u, header, v, "V", 1, s, 7, ln, 0, err);
        EXPECT_OK(err);
        services::clseq(u, "keep", err);
        services::zvunit("end", u, err);
        return v;
    }
    std::vector<std::string> headers(const std::string& path)
    {
        ErrMsg err;
        int u = 0, ok = 0;
        services::zvunit("new", u, err);
        services::opflpn(u, path, "old", "header", ok, err);
        std::vector<std::string> all, out;
        harray::listHeaders(u, all, err);
        EXPECT_OK(err);
        services::clseq(u, "keep", err);
        services::zvunit("end", u, err);
        for (const auto& h : all)
            if (h.compare(0, 2, "XX") != 0) out.push_back(trimmed(h));
        return out;
    }
    std::string statuses(int f) const
    {
        std::string s;
        for (int v = 5; v <= 9; ++v) s += tables::hsinc5().afs(f, v);
        return s;
    }

    std::optional<tables::testing::SmallModel> model_;
    std::int32_t com_ = 0;
    int units_[4]{};
    int statement_ = 0;
    std::string fiName_;
    std::vector<std::vector<std::byte>> extra_;
    multistep::CodeCounts codes_{};
    multistep::FigureCounts figures_{};
    std::int32_t contsi_ = 1;
    bool rtsiok_ = true;
};

const std::vector<Item> kItems = {{"V", "VVVV", 1}, {"P", "PPPP", 2, 'y', false}, {"I", "IIII", 3, 'y', false, 'i'}};

// Two and three calculations extrapolate V exactly; P is copied from the
// first calculation.  Three grade and count every value (two here, both
// agreeing to all figures), two count nothing.
TEST_F(UpdateExtrapolationTest, ExtrapolatesAndCountsByFigures)
{
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        statement_ = 0;
        writeGroup(kItems);
        writeVersions(n);
        const ErrMsg err = run(call(n));
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(values(name(1, 2), "VVVV"), (std::vector<float>{1.0f, 4.0f}));
        EXPECT_EQ(values(name(1, 2), "PPPP"), (std::vector<float>{7.0f, 8.0f}));
        EXPECT_EQ(headers(name(1, 2)), (std::vector<std::string>{"VVVV", "PPPP", "IIII"}));
        // F, never read, goes nowhere without a formula-initial file.
        EXPECT_FALSE(std::filesystem::exists(name(2, 2)));
        EXPECT_FALSE(std::filesystem::exists(fiName_));
        std::int32_t counted = 0;
        for (std::int32_t c : figures_) counted += c;
        EXPECT_EQ(counted, n == 3 ? 2 : 0);
        if (n == 3) {
            EXPECT_EQ(figures_[6], 2);
        }
        EXPECT_TRUE(rtsiok_);
        EXPECT_EQ(terminalHas(" NEXT SUMMARY IS FOR UPDATED DATA FROM LOGICAL FILE BASEDATA"), n == 3);
        clearOutput();
    }
}

// Subintervals 1, 2 and 3 write the intermediate versions 8, 9 and 8,
// the last one the final file.
TEST_F(UpdateExtrapolationTest, VersionsAlternateThenTheFinalFile)
{
    writeGroup(kItems);
    const int expected[] = {8, 9, 8, 2};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        statement_ = 0;
        writeVersions(2);
        for (int f : {1, 2})
            for (int v : {8, 9}) std::filesystem::remove(name(f, v));
        if (k < 4) std::filesystem::remove(name(1, 2));   // made empty by writeVersions
        const ErrMsg err = run(call(2, k, 4));
        ASSERT_OK(err) << terminalText();
        for (int v : {2, 8, 9}) EXPECT_EQ(std::filesystem::exists(name(1, v)), v == expected[k - 1]) << v;
        EXPECT_EQ(values(name(1, expected[k - 1]), "VVVV"), (std::vector<float>{1.0f, 4.0f}));
        if (expected[k - 1] != 2) {
            EXPECT_EQ(tables::hsinc5().afs(1, expected[k - 1]), 'k');
        }
    }
}

// The "SUP" setting: all kept, the last kept, none kept (unless the file's
// own EFACT keeps them).  The extra-data file's versions, skipped at the
// last subinterval without a formula-initial file, are closed by the same
// rule instead of being left open.
TEST_F(UpdateExtrapolationTest, PerCalculationFilesKeptOrDeleted)
{
    struct Case {
        char sup, efact;
        std::string file1, file2;
    };
    const Case cases[] = {
        {'a', 'd', "kkknn", "kkknn"},
        {'l', 'd', "ddknn", "ddknn"},
        {'n', 'd', "dddnn", "dddnn"},
        {'n', 'k', "kkknn", "dddnn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.sup) + c.efact);
        statement_ = 0;
        for (int f = 1; f <= 2; ++f)
            for (int v = 1; v <= 9; ++v) tables::hsinc5().afs(f, v) = 'n';
        writeGroup(kItems, c.efact);
        writeVersions(3);
        auto k = call(3);
        k.keepUpdated = c.sup;
        const ErrMsg err = run(k);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(statuses(1), c.file1);
        EXPECT_EQ(statuses(2), c.file2);
        for (int v = 5; v <= 7; ++v) EXPECT_EQ(std::filesystem::exists(name(1, v)), c.file1[v - 5] == 'k') << v;
    }
}

// The formula-initial file holds the coefficients never read, and only
// them, with their extrapolated values; its summary and the one for all
// updated data follow the file's.
TEST_F(UpdateExtrapolationTest, FormulaInitialFileHoldsOnlyTheCoefficientsNeverRead)
{
    writeGroup(kItems);
    writeVersions(3);
    auto c = call(3);
    c.formulaInitialWanted = true;
    const ErrMsg err = run(c);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(headers(fiName_), (std::vector<std::string>{"FFFF"}));
    EXPECT_EQ(values(fiName_, "FFFF"), (std::vector<float>{1.0f, 4.0f}));
    EXPECT_TRUE(terminalHas(" NEXT SUMMARY IS FOR UPDATED FORMULA INITIAL DATA FILE"));
    EXPECT_TRUE(terminalHas(" NEXT SUMMARY IS FOR ALL UPDATED DATA"));
    EXPECT_EQ(figures_[6], 4);
}

// One calculation at a subinterval that is not the last: the Header Array
// file is skipped and nothing is opened, so the extra-data file's "wr" of a
// coefficient never read is only read, not read from a unit never opened.
TEST_F(UpdateExtrapolationTest, SkippedFileWithUnitsNotOpenOnlyReadsItsRecords)
{
    writeGroup(kItems);
    const ErrMsg err = run(call(1, 1, 2));
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(statuses(1), "nnnnn");
    EXPECT_EQ(statuses(2), "nnnnn");
}

TEST_F(UpdateExtrapolationTest, UpdatedIntegerIsRefused)
{
    writeGroup({{"I", "IIII", 3, 'y', true, 'i'}});
    writeVersions(2);
    const ErrMsg err = run(call(2));
    EXPECT_EQ(trimmed(err.text()), "E-Cannot update integers");
}

// V(c2) extrapolates to -4, outside "GE 0": under automatic accuracy the
// call completes with its files and asks for the subinterval again;
// without it the two lines and the error.
TEST_F(UpdateExtrapolationTest, RangeFailureOfExtrapolatedValues)
{
    for (int automatic : {1, 0}) {
        SCOPED_TRACE(automatic);
        statement_ = 0;
        writeGroup({{"V", "VVVV", 1, 'y', true, 'r', true}});
        writeVersions(2, {1.0f, -4.0f}, {1.0f, 2.0f});
        blocks::pqrcw1().automaticAccuracy = automatic;
        blocks::pqrcw2().updatedValues = 'e';
        contsi_ = 1;
        ErrMsg err;
        results::pqirwa(err);
        err = run(call(2));
        if (automatic != 0) {
            ASSERT_OK(err) << terminalText();
            EXPECT_FALSE(rtsiok_);
            EXPECT_EQ(values(name(1, 2), "VVVV"), (std::vector<float>{1.0f, -4.0f}));
        } else {
            EXPECT_EQ(trimmed(err.text()), "E-Extrap value out of range") << terminalText();
            EXPECT_TRUE(terminalHas("  not in the required range.")) << terminalText();
        }
        clearOutput();
    }
}

// Every size and index taken from the group is checked as it is read.
TEST_F(UpdateExtrapolationTest, DamagedRecordsAreInternalErrorsNamingTheField)
{
    struct Case {
        const char* what;
        void (*damage)(tables::WriteObjectRecord&);
        std::string message;
    };
    const Case cases[] = {
        {"NIND", [](tables::WriteObjectRecord& w) { w.nargs = 8; w.sets.assign(8, 1); }, "E-Unexpected NIND"},
        {"set", [](tables::WriteObjectRecord& w) { w.sets = {99}; }, "E-Unexpected set number"},
        {"FLNO", [](tables::WriteObjectRecord& w) { w.file = -2; }, "E-Unexpected FLNO"},
        {"READNO", [](tables::WriteObjectRecord& w) { w.readNumber = 99; }, "E-READNO out of range"},
        {"L", [](tables::WriteObjectRecord& w) { w.longNameLength = 71; }, "E-Unexpected long-name length"},
        {"kind", [](tables::WriteObjectRecord& w) { w.objectKind = 'x'; }, "E-Unexpected ACTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        statement_ = 0;
        tables::testing::StatementFileBuilder b;
        b.raw(bytes("BUDX"));
        b.type("sf").add(tables::UpdateFileRecord{blanks(4), 1, 1, 'h'});
        tables::WriteObjectRecord w = objectOf(kItems[0]);
        c.damage(w);
        b.type("wr").add(w);
        tables::LongNameRecord ln;
        ln.length = 70;
        ln.text = blanks(70);
        b.add(ln);
        b.type("dn");
        ASSERT_TRUE(b.write(tempPath("model.axs")));
        const ErrMsg err = run(call(1));
        EXPECT_EQ(trimmed(err.text()), c.message) << terminalText();
        clearOutput();
    }
    // File numbers of "sf", fixed elements and the map count.
    struct Index {
        const char* what;
        tables::UpdateFileRecord sf;
        char kind;
        std::vector<std::int32_t> ieint;
        std::int32_t maps;
        std::string message;
    };
    const Index more[] = {
        {"RDFN", {blanks(4), 5, 1, 'h'}, 's', {}, 0, "E-Unexpected RDFN"},
        {"WRFN", {blanks(4), 1, -1, 'h'}, 's', {}, 0, "E-Unexpected WRFN"},
        {"IEINT", {blanks(4), 1, 1, 'h'}, 'c', {-1}, 0, "E-Unexpected IEINT"},
        {"M", {blanks(4), 1, 1, 'h'}, 'S', {0}, -1, "E-Unexpected map count"},
    };
    for (const Index& c : more) {
        SCOPED_TRACE(c.what);
        statement_ = 0;
        tables::testing::StatementFileBuilder b;
        b.raw(bytes("BUDX"));
        b.type("sf").add(c.sf);
        tables::WriteObjectRecord w = objectOf(kItems[0]);
        w.objectKind = c.kind;
        b.type("wr").add(w);
        tables::LongNameRecord ln;
        ln.length = 70;
        ln.text = blanks(70);
        b.add(ln);
        if (c.kind != 's') {
            tables::UpdateIndexRecord index;
            index.maps = c.kind == 'S';
            index.nind = 1;
            index.ieint = c.ieint;
            index.subsets = {com_};
            index.nssmap = {0};
            index.totalMaps = c.maps;
            b.add(index);
        }
        b.type("dn");
        ASSERT_TRUE(b.write(tempPath("model.axs")));
        const ErrMsg err = run(call(1));
        EXPECT_EQ(trimmed(err.text()), c.message) << terminalText();
        clearOutput();
    }
}

// The interpreting program's "3t" must be followed by a write; a "cv" by
// the "wr" it tests.
TEST_F(UpdateExtrapolationTest, ActionOrder)
{
    struct Case {
        std::string caller;
        std::vector<std::string> actions;
        std::string message;
    };
    const Case cases[] = {
        {"hs", {"3t", "st"}, "E-Expect wr but found st"},
        {"pq", {"3t"}, "E-Unexpected ACTP:3t"},
        {"pq", {"zz"}, "E-Unexpected ACTP:zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        statement_ = 0;
        tables::testing::StatementFileBuilder b;
        b.raw(bytes("BUDX"));
        for (const auto& a : c.actions) b.type(a);
        b.type("dn");
        ASSERT_TRUE(b.write(tempPath("model.axs")));
        auto k = call(1);
        k.caller = c.caller;
        const ErrMsg err = run(k);
        EXPECT_EQ(trimmed(err.text()), c.message);
        clearOutput();
    }
    statement_ = 0;
    tables::testing::StatementFileBuilder b;
    b.raw(bytes("BUDX"));
    b.type("cv").add(tables::UpdateRangeRecord{blanks(4), "GE", padded("0", 20)});
    b.type("dn");
    ASSERT_TRUE(b.write(tempPath("model.axs")));
    EXPECT_EQ(trimmed(run(call(1)).text()), "E-Expect write after cv");
}

}  // namespace

namespace {

// One calculation and a text data file: the final file is written in the
// text order of each array's read statement.
TEST_F(UpdateExtrapolationTest, TextFileInTheReadStatementsLayout)
{
    struct Case {
        char order;
        std::string expected;   // the "how much data" line and the values (one vector: col and row agree)
    };
    const Case cases[] = {{'c', " 2  real ;\n \n \n !         1              2\n   2.0000000       2.0000000"},
                          {'r', " 2  real ;\n \n \n !         1              2\n   2.0000000       2.0000000"},
                          {'s', " 2, real spreadsheet;\n \n   2.0000000    ,\n   2.0000000    ,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        statement_ = 0;
        tables::hsinc1().rdtxor(1) = c.order;
        writeGroup({{"V", "VVVV", 1, 'y', true}}, 'k', 't');
        writeVersions(1);
        std::filesystem::remove(name(1, 2));
        const ErrMsg err = run(call(1));
        ASSERT_OK(err) << terminalText();
        const auto lines = readTextFile(name(1, 2));
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        EXPECT_EQ(tables::hsinc5().afs(1, 2), 'k');
        EXPECT_EQ(tables::hsinc5().afs(1, 5), 'k');
    }
}

}  // namespace

namespace {

// Headers copied from the first calculation's file ("sn", "el"), a set
// mapping held as element names ("wm"), and an array with an argument
// fixed to one element (kind "c"), in the interpreting program's form
// ("3t" before each write).
TEST_F(UpdateExtrapolationTest, CopiedHeadersMappingsAndFixedArguments)
{
    const std::int32_t reg = model_->set("REG", {"r1", "r2", "r3"});
    model_->coefficient("W", {com_, reg});
    model_->coefficient("M", {com_}, 'i');
    writeVersions(2, {1.0f, 4.0f}, {1.0f, -2.0f}, [](int u, int k, ErrMsg& err) {
        const std::vector<std::int32_t> sizes{2, 1};
        harray::putiv(u, "SNNN", sizes, 1, 2, 1, padded("sizes", 70), err);
        const std::vector<std::string> names{padded("c1", 12), padded("c2", 12)};
        harray::putcv(u, "ELNM", names, 12, 1, 2, 12, padded("names", 70), err);
        const std::vector<std::string> map{padded("r3", 12), padded("r1", 12)};
        harray::putcv(u, "MAPP", map, 12, 1, 2, 12, padded("map", 70), err);
        // W(COM, "r2"): x = L + c / steps over the two commodities.
        const std::vector<float> w{1.0f + 1.0f / static_cast<float>(k), 4.0f - 2.0f / static_cast<float>(k)};
        harray::Sizes7 s{2, 1, 1, 1, 1, 1, 1};
        harray::put7r(u, "WWWW", harray::RealBlock{w, s, harray::kOnes7, s}, padded("W", 70), false, err);
    });
    tables::testing::StatementFileBuilder b;
    b.raw(bytes("BUDX"));
    b.type("sf").add(tables::UpdateFileRecord{blanks(4), 1, 1, 'h'});
    b.type("sn").add(tables::UpdateCopyRecord{blanks(4), com_, "SNNN"});
    b.type("el").add(tables::UpdateCopyRecord{blanks(4), com_, "ELNM"});
    b.type("3t");
    // The mapping record, then the write's own records (no "wr" between).
    b.type("wm").add(tables::UpdateMappingRecord{blanks(4), 'c'});
    b.add(objectOf(Item{"M", "MAPP", 3, 'y', false, 'i'}));
    tables::LongNameRecord mapName;
    mapName.length = 70;
    mapName.text = padded("M long", 70);
    b.add(mapName);
    b.type("3t");
    tables::WriteObjectRecord w = objectOf(Item{"W", "WWWW", 1});
    w.objectKind = 'c';
    w.nargs = 2;
    w.sets = {com_, reg};
    b.type("wr").add(w);
    tables::LongNameRecord ln;
    ln.length = 70;
    ln.text = padded("W long", 70);
    b.add(ln);
    tables::UpdateIndexRecord index;
    index.nind = 2;
    index.ieint = {0, 2};
    b.add(index);
    b.type("ef").add(tables::UpdateFileEndRecord{blanks(4), 'd'});
    b.type("dn");
    ASSERT_TRUE(b.write(tempPath("model.axs")));
    auto c = call(2);
    c.caller = "hs";
    const ErrMsg err = run(c);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(headers(name(1, 2)), (std::vector<std::string>{"SNNN", "ELNM", "MAPP", "WWWW"}));
    EXPECT_EQ(values(name(1, 2), "WWWW"), (std::vector<float>{1.0f, 4.0f}));
}

}  // namespace
