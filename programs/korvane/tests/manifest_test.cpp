// korvane's simulation tables in the program against its manifest: the
// driver groups are the drivers of the manifest's phases in order, the
// backsolve table is bbsl.tsv's with each backsolve's variable, equation
// and statement number as equations.tsv and variables.tsv give them, and
// the pair korvane reads holds the 66 update statements of bupd.tsv
// (NUMUD), each of the kind its row gives.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "driver/tests/support/genmanifest.hpp"
#include "programs/korvane/backsolves.hpp"
#include "programs/korvane/program.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/manifest.hpp"
#include "tables/runtables.hpp"

namespace {

// The data rows of a manifest table, their fields.
std::vector<std::vector<std::string>> tableRows(const std::string& file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(std::string(ZV_KORVANE_MANIFEST) + "/" + file);
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        rows.push_back(korvane::testing::tabFields(line));
    }
    return rows;
}

TEST(KorvaneSimulationTables, DriverGroupsAreThePhasesDrivers)
{
    EXPECT_EQ(driver::testing::compareDriverGroups(korvane::shapedGroups().groups(), ZV_KORVANE_MANIFEST), "");
    EXPECT_TRUE(korvane::shapedGroups().misplaced().empty());
}

TEST(KorvaneSimulationTables, BacksolvesAreThoseOfTheManifest)
{
    const auto bbsl = tableRows("bbsl.tsv");
    const auto& rows = korvane::m00027Table().rows;
    ASSERT_EQ(bbsl.size(), 24u);
    ASSERT_EQ(rows.size(), bbsl.size());
    const auto names = korvane::testing::simulationColumn("variables.tsv", "vcno", "name");
    // The backsolve equations by name: statement number and variable.
    std::map<std::string, std::pair<std::string, std::string>> equations;
    for (const auto& f : tableRows("equations.tsv"))
        if (f.size() > 5 && f[3] == "b") equations[f[1]] = {f[4], f[5]};
    EXPECT_EQ(equations.size(), 24u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const driver::BacksolveStatement& s = rows[k].statement;
        SCOPED_TRACE(std::string(s.tag));
        EXPECT_EQ(bbsl[k][0], "M00027");
        EXPECT_EQ(bbsl[k][1], s.tag);
        const auto it = equations.find(std::string(s.equation));
        ASSERT_NE(it, equations.end()) << s.equation << " is no backsolve equation of equations.tsv";
        EXPECT_EQ(it->second.first, std::to_string(s.ig));
        const auto v = names.find(std::stoi(it->second.second));
        ASSERT_NE(v, names.end());
        EXPECT_EQ(v->second, s.variable);
    }
}

// The two clauses of the change-type rule a reading of the manifest can
// check, for every variable: a variable named "del_..." is an ordinary
// change ("c"), and so is every variable that an update of kind "c" reads
// (the update adds its result to the coefficient, so a multi-step run must
// add its steps' results too).  The third clause, the ordinary change of
// a value an equation defines, shows only in results: the change-type
// runs find it (changetypes_run_test.cpp).  x141_taxbuget and
// x144_o_powerotp were typed percentage changes: the second is read by
// SH_OTP's change update, the first is 100 times the change of VFM - VFMT.
TEST(KorvaneSimulationTables, OrdinaryChangesAreTypedAsChanges)
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(ZV_KORVANE_MANIFEST, m, err);
    ASSERT_OK(err);
    std::map<std::int32_t, std::string> readByChangeUpdates;
    for (const auto& u : m.updates)
        if (u.kind == 'c')
            for (const std::int32_t v : u.variables) readByChangeUpdates[v] += (readByChangeUpdates[v].empty() ? "" : ",") + u.tag;
    std::vector<std::string> wrong;
    int named = 0;
    for (const auto& v : m.variables) {
        const bool del = v.name.rfind("del_", 0) == 0;
        const auto u = readByChangeUpdates.find(v.vcno);
        named += del ? 1 : 0;
        if ((del || u != readByChangeUpdates.end()) && v.change != 'c')
            wrong.push_back(v.name + (del ? " (named del_)" : "") +
                            (u != readByChangeUpdates.end() ? " (read by " + u->second + ")" : ""));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // Ten del_ names; the change updates read x144 and nine of them.
    EXPECT_EQ(named, 10);
    EXPECT_EQ(readByChangeUpdates.size(), 10u);
    EXPECT_EQ(readByChangeUpdates.count(144), 1u);
}

class KorvanePairCounts : public services::testing::RunFixture {};

// NUMUD as the main program reads it from the Table file of korvane's
// pair (the eleventh count of PGCN), with the kinds of UDTP.
TEST_F(KorvanePairCounts, TheUpdateStatementsAreBupdsSixtySix)
{
    startRun();
    enterTempDir();
    std::string output;
    ASSERT_TRUE(korvane::testing::writeSimulatingPair(ZV_KORVANE_MANIFEST, tempPath("pair"), tempDir(), output))
        << output;
    blocks::pqun1()(blocks::un1::kAuxTable) = attachFile(tempPath("pair/korvane.axt"), services::FileStatus::Old,
                                                         services::FileAction::Read, services::FileForm::Unformatted);
    driver::Failure failure = driver::Failure::callee;
    services::ErrMsg err;
    driver::readRangeAndUpdateTables(failure, err);
    ASSERT_FALSE(err.isError()) << err.trimmed() << terminalText();
    const auto& m = tables::hsinc1();
    const auto bupd = tableRows("bupd.tsv");
    ASSERT_EQ(bupd.size(), 66u);
    EXPECT_EQ(m.numud, 66);
    ASSERT_GE(m.udtp.size(), 66);
    for (std::int32_t i = 1; i <= 66 && i <= m.numud; ++i)
        EXPECT_EQ(std::string(1, m.udtp(i)), bupd[static_cast<std::size_t>(i - 1)][5]) << "update " << i;
}

}  // namespace
