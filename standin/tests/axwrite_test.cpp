// axwrite writes its outputs under temporary names and renames them only
// when all are complete: a failed run leaves nothing that looks complete.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/identities.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/axwrite.hpp"

namespace {

using services::ErrMsg;
using services::testing::Lines;
using namespace standin;

class AxwriteTest : public services::testing::RunFixture {
protected:
    std::vector<std::string> outFiles()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out()))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::string out()
    {
        const std::string dir = tempPath("out");
        std::filesystem::create_directories(dir);
        return dir;
    }
    AxwriteOptions toy()
    {
        return {"toy", std::string(ZV_MANIFEST_DIR) + "/toy-basic", out(), ""};
    }
};

TEST_F(AxwriteTest, WritesTheReportOnly)
{
    ErrMsg err;
    axwrite(toy(), err);
    ASSERT_OK(err);
    EXPECT_EQ(outFiles(), (std::vector<std::string>{"toy-basic.manifest-report.txt"}));
    const Lines report = readTextFile(out() + "/toy-basic.manifest-report.txt");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "Manifest report of model toy-basic (program toy)");
    EXPECT_NE(std::find(report.begin(), report.end(), "  sets.tsv line 3 REG: invented:I3"), report.end());
}

TEST_F(AxwriteTest, FailedRunsLeaveNoFile)
{
    {
        AxwriteOptions o = toy();
        o.program = "korvane";
        ErrMsg err;
        axwrite(o, err);
        EXPECT_TRUE(err.startsWith("E-Manifest is of program toy, not korvane")) << err.trimmed();
        EXPECT_TRUE(outFiles().empty());
    }
    for (const char* v : {"version64", "version61"}) {
        AxwriteOptions o = toy();
        o.variant = v;
        ErrMsg err;
        axwrite(o, err);
        EXPECT_TRUE(err.startsWith(std::string(v) == "version64" ? "E-Unknown variant version64"
                                                                 : "E-No pair is written yet"))
            << err.trimmed();
        EXPECT_TRUE(outFiles().empty());
    }
    {
        // The final name is taken by a folder: the rename fails and the
        // temporary file goes.
        std::filesystem::create_directories(out() + "/toy-basic.manifest-report.txt/x");
        ErrMsg err;
        axwrite(toy(), err);
        EXPECT_TRUE(err.startsWith("E-Cannot rename into")) << err.trimmed();
        EXPECT_EQ(outFiles(), (std::vector<std::string>{"toy-basic.manifest-report.txt"}));
        EXPECT_TRUE(std::filesystem::is_directory(out() + "/toy-basic.manifest-report.txt"));
    }
    {
        AxwriteOptions o = toy();
        o.out = tempPath("missing");
        ErrMsg err;
        axwrite(o, err);
        EXPECT_TRUE(err.startsWith("E-No output folder")) << err.trimmed();
        EXPECT_FALSE(std::filesystem::exists(o.out));
    }
}

// A manifest of one of the four programs must carry its compiled identity.
TEST_F(AxwriteTest, IdentityMustEqualTheCompiledOne)
{
    const auto* id = blocks::findProgramIdentity("tessaly");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->identity.size(), 70u);
    EXPECT_EQ(id->creation.size(), 40u);
    for (const auto& p : blocks::kProgramIdentities) {
        EXPECT_EQ(p.identity.size(), 70u);
        EXPECT_EQ(p.creation.size(), 40u);
        EXPECT_TRUE(p.identity.starts_with("<" + std::string(p.name) + " 20-MAY-2014 (a QUENDIL-generated program)>"));
    }
    Manifest m;
    m.model = "tessaly";
    m.program.name = "tessaly";
    m.program.identity = "<tessaly 20-MAY-2014 (a QUENDIL-generated program)>";
    m.program.creation = "at 11:35:22 on 20-MAY-2014";
    ErrMsg err;
    checkIdentity(m, err);
    EXPECT_OK(err);
    m.program.creation = "at 11:35:23 on 20-MAY-2014";
    checkIdentity(m, err);
    EXPECT_TRUE(err.startsWith("E-program.tsv of tessaly differs from its compiled identity")) << err.trimmed();
    err.clear();
    m.program.name = "unknown";
    checkIdentity(m, err);
    EXPECT_TRUE(err.startsWith("E-Program unknown has no compiled identity")) << err.trimmed();
}

}  // namespace
