// A refused run in a folder that holds an earlier complete run of
// korvane's shipped example: with the first closure line one exogenous
// short the run stops with "E-Environment not ok for using." after its
// files were opened, and leaves every earlier file as it was (the updated
// data were emptied, and the Solution, SLC and terminal data files
// deleted), with no temporary and no work file beside them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The folder's files but the log (written in place), the Command file and
// the runner's input.
std::map<std::string, std::string> filesOf(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == "korvane.log" || name == "korvane.cmf" || name == ".stdin") continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class KorvaneStagedOutputs : public services::testing::RunFixture {};

TEST_F(KorvaneStagedOutputs, ARefusedClosureLeavesTheEarlierRunsFiles)
{
    const std::string dir = tempPath("refused");
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
        fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
    services::testing::ProcessStart start;
    start.program = korvane::testing::korvaneProgram().executable;
    start.args = {"-cmf", "korvane.cmf"};
    start.directory = dir;
    const auto first = services::testing::runProcess(start);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto earlier = filesOf(dir);
    for (const char* made : {"korvane.sl4", "korvane.slc", "korvane-term.txt", "basedata-upd.har", "results.har"})
        ASSERT_TRUE(earlier.count(made)) << made;

    const fs::path cmf = fs::path(dir) / "korvane.cmf";
    std::vector<std::string> lines;
    {
        std::ifstream in(cmf);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::ofstream out(cmf, std::ios::trunc);
    for (const std::string& line : lines)
        out << (line == "exogenous pop qo(FAC,REG) x058_pwldex ;" ? "exogenous pop qo(FAC,REG) ;" : line) << "\n";
    out.close();
    const auto refused = services::testing::runProcess(start);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("E-Environment not ok for using."), std::string::npos) << refused.output;
    const auto now = filesOf(dir);
    ASSERT_EQ(now.size(), earlier.size());
    for (const auto& [name, bytes] : earlier) {
        ASSERT_TRUE(now.count(name)) << name;
        EXPECT_TRUE(now.at(name) == bytes) << name << " changed";
    }
}

}  // namespace
