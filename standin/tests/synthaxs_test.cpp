// The long Statement file for measuring: the simulation toy with its first
// formula repeated, written and walked like any toy pair.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/axcheck.hpp"
#include "standin/axwrite.hpp"
#include "standin/manifest.hpp"
#include "standin/synthaxs.hpp"
#include "standin/tests/support/synth_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using namespace standin;

const std::string kSim = std::string(ZV_MANIFEST_DIR) + "/toy-sim";

// A run prepared for the tools, as synthdb's tests have it.
class LongStatements : public standin::testing::SynthFixture {};

// 2000 statements: the repeats lie between the first formula and the
// first-pass formula of STK, the equations and UPDATE statements keep their
// order at the top numbers, and the pair is written, read back and walked.
TEST_F(LongStatements, RepeatedFormulaGivesAPairOfThatManyStatements)
{
    const std::string dir = tempPath("toy-long");
    ErrMsg err;
    constexpr std::int32_t kCount = 2000;
    writeLongStatementManifest(kSim, dir, kCount, err);
    ASSERT_OK(err);
    Manifest m;
    loadManifest(dir, m, err);
    ASSERT_OK(err);
    EXPECT_EQ(m.model, "toy-long");
    std::vector<std::int32_t> formulas;
    for (const auto& s : m.statements)
        if (s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard) formulas.push_back(s.ig);
    ASSERT_EQ(formulas.size(), static_cast<std::size_t>(kCount - 10));
    EXPECT_EQ(formulas.front(), 5);
    EXPECT_EQ(formulas[kCount - 12], kCount - 7);
    EXPECT_EQ(formulas.back(), kCount - 6);   // STK's first-pass formula
    EXPECT_EQ(m.equations.front().ig, kCount - 4);
    EXPECT_EQ(m.equations.back().ig, kCount - 2);
    EXPECT_EQ(m.updates.back().ig, kCount);

    const std::string out = tempPath("pair");
    fs::create_directories(out);
    axwrite({"toysim", dir, out, ""}, err);
    ASSERT_OK(err);
    services::resetRunContext();
    startToolRun(err);
    ASSERT_OK(err);
    axcheck({"toysim", dir, out}, err);
    EXPECT_OK(err);
    // The record map: the token groups of every formula in "BCBC", then the
    // tags of the simulation phases.
    std::istringstream map(services::testing::fileBytes(out + "/toysim.axs.map"));
    std::string line;
    std::set<std::string> groups;
    std::vector<std::string> tags;
    while (std::getline(map, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() < 7) continue;
        if (f[2] == "BCBC" && f[5] == "tk") groups.insert(f[6]);
        if (f[5] == "tag") tags.push_back(f[6]);
    }
    const auto bcbcFormulas = static_cast<std::int32_t>(groups.size());
    EXPECT_EQ(bcbcFormulas, kCount - 10);
    EXPECT_EQ(tags, (std::vector<std::string>{"XSVN", "BENF", "HSEN", "BPNF", "BCBC", "BEQS", "BBSL", "BUPD", "BUDX"}));
}

TEST_F(LongStatements, RefusedWithoutWritingAnything)
{
    struct Case {
        std::string out;
        std::int64_t statements;
        std::string message;
    };
    const std::string existing = tempPath("toy-there");
    fs::create_directories(existing);
    for (const Case& c : {Case{tempPath("long"), 100, "E-The long manifest's folder is not named toy-..."},
                          Case{existing, 100, "E-The long manifest's folder exists"},
                          Case{tempPath("toy-few"), 11, "E-The base manifest has 12 statements, more than 11"}}) {
        SCOPED_TRACE(c.message);
        ErrMsg err;
        writeLongStatementManifest(kSim, c.out, c.statements, err);
        EXPECT_EQ(err.trimmed(), c.message);
        if (c.out != existing) {
            EXPECT_FALSE(fs::exists(c.out));
        }
    }
}

}  // namespace
