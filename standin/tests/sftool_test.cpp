// The simple-submatrix derivation: index maps (Step A) against the records
// the toy simulation states by hand, the sign search (Step C) on a small
// equation with a rows file, conflicts, and the reviews the tool keeps.
#include "standin/sftool.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/validate.hpp"

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using standin::Manifest;
using standin::RowsFileEntry;
using standin::SfDerivation;

const std::string kManifests = ZV_MANIFEST_DIR;

std::string slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SfTool, IndexMapsOfTheToyAsItsRecordsState)
{
    Manifest m;
    ErrMsg err;
    standin::loadManifest(kManifests + "/toy-sim", m, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    for (const standin::SimpleRow& f : m.simple) {
        const SfDerivation d = standin::deriveSimple(m, m.submatrices[static_cast<std::size_t>(f.subm - 1)], standin::SfExtras{});
        SCOPED_TRACE(f.subm);
        EXPECT_EQ(d.record.state, "auto");
        EXPECT_EQ(d.record.rowSets, f.rowSets);
        EXPECT_EQ(d.record.innerSets, f.innerSets);
        EXPECT_EQ(d.record.variablePositions, f.variablePositions);
        EXPECT_EQ(d.record.coefficientPositions, f.coefficientPositions);
        EXPECT_EQ(d.record.kind, f.kind);
    }
}

// A model of its own: REG (1, 3 regions), COM (2, 2 goods), GRP (3, within
// COM); variables over them; one equation over (COM, REG) with a routine
// and simple submatrices, and one of simple submatrices only.
class SfFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) /
               ("sftool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) / "toy-sf";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& f : fs::directory_iterator(kManifests + "/toy-sim"))
            fs::copy_file(f.path(), dir_ / f.path().filename());
        // Variables: 1 q over (COM, REG) Q, 2 p over (COM) P, 3 v over (COM, REG) V, 4 t over (COM, REG) N,
        // 5 w over (COM, REG, REG) Q.
        write("variables.tsv", "vcno\tname\targs\tstatus\tchange\tclass\tlabel\tsrc\n"
                               "1\tq\t1,2\tc\tp\tQ\tq\tgiven\n2\tp\t1\tc\tp\tP\tp\tgiven\n"
                               "3\tv\t1,2\tc\tp\tV\tv\tgiven\n4\tt\t1,2\tc\tp\tN\tt\tgiven\n"
                               "5\tw\t1,2,2\tc\tp\tQ\tw\tgiven\n");
        write("equations.tsv", "eqno\tname\targs\tstatus\tig\tbacksolved\tdefines\tlabel\tsrc\n"
                               "1\tE_a\t1,2\tc\t8\t\t\ta\tgiven\n2\tE_b\t1,2\tc\t9\t\t3\tb\tgiven\n");
        write("beqs.tsv", "driver\tsubm\tequation\tvariable\tform\ttag\tarrays\tentries\tsrc\n"
                          "EQDRV\t1\t1\t1\troutine\tR1\t2\trows r in set 2, c in set 1; term : (c, r) = SHR(c, r)\tgiven\n"
                          "EQDRV\t2\t1\t2\tsimple\t\t\t\tgiven\n"
                          "EQDRV\t3\t1\t2\tsimple\t\t3\t\tgiven\n"
                          "EQDRV\t4\t2\t3\tsimple\t\t\t\tgiven\n"
                          "EQDRV\t5\t2\t1\tsimple\t\t\t\tgiven\n"
                          "EQDRV\t6\t2\t2\tsimple\t\t\t\tgiven\n"
                          "EQDRV\t7\t2\t4\tsimple\t\t\t\tgiven\n");
        fs::remove(dir_ / "sf.tsv");
    }
    void TearDown() override { fs::remove_all(dir_.parent_path()); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    fs::path dir_;
};

TEST_F(SfFixture, DerivesMapsSignsAndConflicts)
{
    // Rows of E_a's routine on a base: q's entries 1.0 per row (x_Q: +1).
    write("rows.tsv", "base\tequation\tsubm\trow\tvariable\tcomponent\tvalue\n"
                      "micro\t1\t1\t1\t1\t1\t0x1p+0\nmicro\t1\t1\t2\t1\t2\t0x1p+0\n");
    standin::SfToolOptions opt;
    opt.manifest = dir_.string();
    opt.rows = (dir_ / "rows.tsv").string();
    opt.out = (dir_ / "sf.out.tsv").string();
    opt.report = (dir_ / "sf.report.txt").string();
    ErrMsg err;
    standin::runSfTool(opt, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    const std::string sf = slurp(opt.out), report = slurp(opt.report);
    // E_a: p (P) over COM takes the row index of COM; with the factor SHR
    // over (COM, REG) the factor takes the row's REG, which p does not
    // take: a conflict until a review says what the record forms.
    EXPECT_NE(sf.find("2\t+\tct\t1.0\t2,1\t\t2\t\tauto"), std::string::npos) << sf;
    EXPECT_NE(sf.find("3\t+\tcf\t\t2,1\t\t2\t2,1\tconflict"), std::string::npos) << sf;
    // E_b, simple only: v defines it (+1); q (Q) and p (P) follow from
    // homogeneity: v - q - p = 0 in x_P and x_Q; t (N) is a tie settled by
    // role.
    EXPECT_NE(sf.find("4\t+\tct\t1.0\t2,1\t\t2,1\t\tauto"), std::string::npos) << sf;
    EXPECT_NE(sf.find("5\t-\tct"), std::string::npos) << sf;
    EXPECT_NE(sf.find("6\t-\tct"), std::string::npos) << sf;
    EXPECT_NE(sf.find("7\t-\tct"), std::string::npos) << sf;
    EXPECT_NE(report.find("sign + by defines"), std::string::npos) << report;
    EXPECT_NE(report.find("sign - by role"), std::string::npos) << report;
    EXPECT_NE(report.find("K1 (rows file):\n  pass"), std::string::npos) << report;

    // A review is kept as it stands, and a difference from the derivation
    // is reported; the derivation runs again on the other records.
    std::string reviewed = sf;
    const std::string from = "5\t-\tct\t1.0\t2,1\t\t2,1\t\tauto\t";
    const auto at = reviewed.find(from);
    ASSERT_NE(at, std::string::npos) << sf;
    reviewed.replace(at, from.size(), "5\t+\tct\t1.0\t2,1\t\t2,1\t\treviewed\tchecked by hand");
    write("sf.tsv", reviewed);
    standin::runSfTool(opt, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    EXPECT_NE(slurp(opt.out).find("5\t+\tct\t1.0\t2,1\t\t2,1\t\treviewed\tchecked by hand"), std::string::npos);
    EXPECT_NE(slurp(opt.report).find("5: the review differs from the derivation"), std::string::npos);
}

TEST_F(SfFixture, TheWriterTakesReviewedRecordsWithTheirNotesOnly)
{
    standin::SfToolOptions opt;
    opt.manifest = dir_.string();
    opt.out = (dir_ / "sf.tsv").string();
    ErrMsg err;
    standin::runSfTool(opt, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    const std::string derived = slurp(opt.out);
    auto validate = [&](const std::string& sf) {
        write("sf.tsv", sf);
        Manifest m;
        ErrMsg e;
        standin::loadManifest(dir_.string(), m, e);
        EXPECT_FALSE(e.isError()) << e.trimmed();
        standin::Derived d;
        standin::deriveAll(m, d, e);
        if (!e.isError()) standin::validate(m, d, e);
        return e.isError() ? e.trimmed() : std::string();
    };
    // The derivation leaves submatrix 3 a conflict: refused.
    EXPECT_NE(validate(derived).find("sf of submatrix 3 is a conflict"), std::string::npos);
    // Reviewed without a note: refused; with one: taken.
    const std::string from = "\tconflict\t";
    std::string sf = derived;
    const auto at = sf.find(from);
    ASSERT_NE(at, std::string::npos);
    const auto end = sf.find('\t', at + from.size());
    sf.replace(at, end - at, "\treviewed\t");
    EXPECT_NE(validate(sf).find("an unused factor index, no note"), std::string::npos) << validate(sf);
    sf = derived;
    sf.replace(at, end - at, "\treviewed\tSHR's REG is the row's own region: one entry per row, no sum");
    EXPECT_EQ(validate(sf), "");
}

TEST_F(SfFixture, RowsFileFaultsNameTheLine)
{
    std::vector<RowsFileEntry> rows;
    ErrMsg err;
    write("rows.tsv", "base\tequation\tsubm\trow\tvariable\tcomponent\tvalue\nmicro\t1\t1\t1\t1\t1\t1.5x\n");
    standin::readRowsFile((dir_ / "rows.tsv").string(), rows, err);
    ASSERT_TRUE(err.isError());
    EXPECT_NE(err.trimmed().find("line 2"), std::string::npos) << err.trimmed();
    err = ErrMsg{};
    write("rows.tsv", "base\tequation\tsubm\trow\tvariable\tvalue\n");
    standin::readRowsFile((dir_ / "rows.tsv").string(), rows, err);
    EXPECT_TRUE(err.isError());
    err = ErrMsg{};
    write("rows.tsv", "base\tequation\tsubm\trow\tvariable\tcomponent\tvalue\nmicro\t1\t1\t1\t1\t1\t-0x1.8p-1\n");
    standin::readRowsFile((dir_ / "rows.tsv").string(), rows, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].value, -0.75f);
}

}  // namespace
