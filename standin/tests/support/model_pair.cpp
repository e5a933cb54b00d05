/*
 * Writes a model's auxiliary pair from its manifest and reads it back for tests, either into the
 * program's global tables or as decoded statement records. The fixture's SetUp must run first,
 * since it produces the files in out_ that both of its loaders read. Errors travel in an ErrMsg
 * that each stage tests before going on, and the fixture turns them into test failures. The
 * remaining functions compare the written files with golden ones and tally statements by kind from
 * the tables already loaded.
 */
#include "standin/tests/support/model_pair.hpp"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "auxfiles/modeltables.hpp"
#include "harray/recordgroups.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/axwrite.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/startup.hpp"

namespace standin::testing {

void loadPairTables(const std::string& dir, const std::string& program, auxfiles::AuxStatementHead& head,
                    std::int32_t& nucs, services::ErrMsg& err)
{
    const int s = harray::testing::openUnit(dir + "/" + program + ".axs", false, false);
    const int t = harray::testing::openUnit(dir + "/" + program + ".axt", false);
    bool approx = false;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    // The tables are sized from the counts pqraxs has just put in head, so this has to come
    // between reading the head and the two reads of the .axt file. After an error the later stages
    // are skipped, but both units are still closed.
    if (!err.isError()) tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    std::string creation(40, ' ');
    if (!err.isError()) auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    if (!err.isError()) auxfiles::pqrxt2(t, "pq", head, err);
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

bool readStatementRecords(const std::string& dir, const std::string& program, StatementRecords& out,
                          services::ErrMsg& err)
{
    const int s = harray::testing::openUnit(dir + "/" + program + ".axs", false, false);
    std::string label(4, ' ');
    // The map rows kept below are paired with the file's records purely by order, starting from
    // this position.
    harray::posfil(s, "BCBC", label, err);
    bool ok = !err.isError();
    std::ifstream map(dir + "/" + program + ".axs.map");
    std::string statement;  // driver and ordinal of the record before
    int nth = 0;            // records of that statement so far
    for (std::string line; ok && std::getline(map, line);) {
        std::vector<std::string> f;
        std::stringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        // Splitting drops an empty last field, so the size test also guards the indexing of f.
        // Rows skipped here consume no record.
        if (f.size() < 8 || f[2] != "BCBC" || f[5] == "tag") continue;
        const std::string key = f[3] + "/" + f[4];
        // Keys a/1, a/1, a/2 give nth 1, 2, 1: only the second record of a statement is decoded.
        nth = key == statement ? nth + 1 : 1;
        statement = key;
        std::vector<std::byte> body;
        // Read even when the record is not wanted, because skipping it would shift every later row
        // onto the wrong body.
        ok = tables::readStatementBody(s, body, tables::RecordReadReport::Plain, err);
        if (!ok || nth != 2) continue;
        if (f[5] == "st") {
            tables::SetRecord rec;
            ok = tables::decodeRecord(body, rec);
            out.sets[rec.n1] = rec;
        } else if (f[5] == "ss") {
            tables::SubsetRecord rec;
            ok = tables::decodeRecord(body, rec);
            out.subsets[rec.ssno] = rec;
        } else if (f[5] == "wr") {
            tables::WriteObjectRecord rec;
            ok = tables::decodeRecord(body, rec);
            // The two vectors grow together, so one index gives an object and its file.
            out.writtenCoefficients.push_back(rec.object);
            out.writtenFiles.push_back(rec.file);
        }
    }
    harray::testing::closeUnit(s);
    return ok;
}

std::string filesDifferingFromGolden(const std::string& dir, const std::string& golden, const std::string& program)
{
    using services::testing::fileBytes;
    std::string differing;
    for (const std::string suffix : {".axs", ".axt", ".axs.map", ".manifest-report.txt"}) {
        const std::string name = program + suffix;
        // A missing golden file counts as a difference and is never opened.
        if (!std::filesystem::exists(golden + "/" + name) || fileBytes(dir + "/" + name) != fileBytes(golden + "/" + name))
            differing += (differing.empty() ? "" : " ") + name;
    }
    return differing;
}

std::map<std::string, std::int32_t> statementKinds(std::int32_t numig)
{
    std::map<std::string, std::int32_t> kinds;
    for (std::int32_t ig = 1; ig <= numig; ++ig) ++kinds[tables::hsinc5().igtp(ig)];
    return kinds;
}

void ModelPairTest::SetUp()
{
    RunFixture::SetUp();
    services::ErrMsg err;
    standin::startToolRun(err);
    ASSERT_OK(err);
    out_ = tempPath("out");
    std::filesystem::create_directories(out_);
    standin::axwrite({program_, manifest_, out_, ""}, err);
    ASSERT_OK(err) << terminalText();
    // axwrite has read the pair back into the tables: start afresh, as a
    // program would.
    services::resetRunContext();
    standin::startToolRun(err);
    ASSERT_OK(err);
}

void ModelPairTest::loadTables(auxfiles::AuxStatementHead& head, std::int32_t& nucs)
{
    services::ErrMsg err;
    loadPairTables(out_, program_, head, nucs, err);
    ASSERT_OK(err) << terminalText();
}

// A failed assertion returns from this helper only; the calling test carries on.
void ModelPairTest::loadStatementRecords(StatementRecords& r)
{
    services::ErrMsg err;
    ASSERT_TRUE(readStatementRecords(out_, program_, r, err)) << err.text();
}

}  // namespace standin::testing
