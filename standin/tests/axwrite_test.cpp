// axwrite writes its outputs under temporary names and renames them only
// when all are complete: a failed run leaves nothing that looks complete.
#include <algorithm>
#include <filesystem>
#include <fstream>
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
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        startToolRun(err);
        ASSERT_OK(err);
    }
    std::vector<std::string> outFiles()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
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

TEST_F(AxwriteTest, WritesThePairItsMapAndTheReport)
{
    ErrMsg err;
    axwrite(toy(), err);
    ASSERT_OK(err);
    EXPECT_EQ(outFiles(), (std::vector<std::string>{"toy-basic.manifest-report.txt", "toy.axs", "toy.axs.map",
                                                    "toy.axt"}));
    const Lines report = readTextFile(out() + "/toy-basic.manifest-report.txt");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "Manifest report of model toy-basic (program toy)");
    EXPECT_NE(std::find(report.begin(), report.end(), "  sets.tsv line 3 REG: invented:I3"), report.end());
    // The map ends with the formula's token group, one record (1 left),
    // and its last record ends where the file ends.
    const Lines map = readTextFile(out() + "/toy.axs.map");
    ASSERT_GE(map.size(), 2u);
    EXPECT_EQ(map[0], "offset\tlength\tphase\tdriver\tordinal\tkind\twhat\tleft");
    EXPECT_EQ(map[1], "0\t4\thead\t\t0\ttag\tXSVN\t0");
    const std::string& last = map.back();
    EXPECT_NE(last.find("\tTOYDRV\t6\ttk\t5\t1"), std::string::npos) << last;
    const auto offset = std::stoll(last.substr(0, last.find('\t')));
    const auto length = std::stoll(last.substr(last.find('\t') + 1));
    EXPECT_EQ(static_cast<std::uintmax_t>(offset + length + 8), std::filesystem::file_size(out() + "/toy.axs"));
}

// A damaged pair goes to the folder named, under names of its own, with
// its map and without a report.
TEST_F(AxwriteTest, VariantsAreWrittenUnderTheirOwnNames)
{
    for (const char* v : {"version61", "version63", "nobenf", "creation-axt", "creation-axs", "90cd-n", "cnin"}) {
        AxwriteOptions o = toy();
        o.variant = v;
        ErrMsg err;
        axwrite(o, err);
        ASSERT_OK(err) << v;
        const std::string base = std::string("toy-") + v;
        EXPECT_TRUE(std::filesystem::exists(out() + "/" + base + ".axs")) << v;
        EXPECT_TRUE(std::filesystem::exists(out() + "/" + base + ".axt")) << v;
        EXPECT_TRUE(std::filesystem::exists(out() + "/" + base + ".axs.map")) << v;
    }
    EXPECT_EQ(outFiles().size(), 21u);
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
    {
        AxwriteOptions o = toy();
        o.variant = "version64";
        ErrMsg err;
        axwrite(o, err);
        EXPECT_TRUE(err.startsWith("E-Unknown variant version64")) << err.trimmed();
        EXPECT_TRUE(outFiles().empty());
    }
    {
        // The report's final name is taken by a folder: its rename fails
        // after the pair and the map have been renamed, and they go again.
        std::filesystem::create_directories(out() + "/toy-basic.manifest-report.txt/x");
        ErrMsg err;
        axwrite(toy(), err);
        EXPECT_TRUE(err.startsWith("E-Cannot rename into")) << err.trimmed();
        EXPECT_EQ(outFiles(), (std::vector<std::string>{"toy-basic.manifest-report.txt"}));
        EXPECT_TRUE(std::filesystem::is_directory(out() + "/toy-basic.manifest-report.txt"));
        std::filesystem::remove_all(out() + "/toy-basic.manifest-report.txt");
    }
}

// A missing output folder is made, its missing parent with it; a file
// where the folder should be is refused and left as it is.
TEST_F(AxwriteTest, MissingOutputFolderIsMadeAndAFileInItsPlaceRefused)
{
    {
        AxwriteOptions o = toy();
        o.out = tempPath("missing") + "/below";
        std::filesystem::remove_all(tempPath("missing"));
        ErrMsg err;
        axwrite(o, err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_TRUE(std::filesystem::is_regular_file(o.out + "/toy.axs"));
        EXPECT_TRUE(std::filesystem::is_regular_file(o.out + "/toy.axt"));
        std::filesystem::remove_all(tempPath("missing"));
    }
    {
        AxwriteOptions o = toy();
        o.out = tempPath("a-file");
        { std::ofstream(o.out) << "x"; }
        ErrMsg err;
        axwrite(o, err);
        EXPECT_TRUE(err.startsWith("E-No output folder")) << err.trimmed();
        EXPECT_TRUE(std::filesystem::is_regular_file(o.out));
        std::filesystem::remove(o.out);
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
