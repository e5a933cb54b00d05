#include "programs/korvane/tests/support/simrun.hpp"

#include <fstream>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvane::testing {

const SimProgram& korvaneProgram()
{
    static const SimProgram program{"korvane", ZV_KORVANE_MANIFEST, ZV_KORVANE};
    return program;
}

services::testing::ProcessResult runKorvaneIn(const std::filesystem::path& dir)
{
    services::testing::ProcessStart start;
    start.program = korvaneProgram().executable;
    start.args = {"-cmf", "korvane.cmf"};
    start.directory = dir.string();
    return services::testing::runProcess(start);
}

void copyExample(const std::filesystem::path& dir, const std::string& shock, const std::string& tail)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    std::ifstream in(dir / "korvane.cmf");
    std::string text;
    for (std::string line; std::getline(in, line);)
        text += (!shock.empty() && line.starts_with("shock ") ? shock : line) + "\n";
    in.close();
    std::ofstream(dir / "korvane.cmf") << text << tail;
}

// The folder's korvane.cmf under the name "<root>.cmf", with every file it
// makes named from `root` (its log `log` when given).
void writeRenamedCommandFile(const std::filesystem::path& dir, const std::string& root, const std::string& log)
{
    const std::pair<std::string, std::string> renamed[] = {
        {"log file", "log file = " + (log.empty() ? root + ".log" : log) + " ;"},
        {"file RESULTS", "file RESULTS = " + root + "-results.har ;"},
        {"solution file", "solution file = " + root + " ;"},
        {"updated file BASEDATA", "updated file BASEDATA = " + root + "-upd.har ;"},
        {"updated terminal data", "updated terminal data = " + root + "-term.txt ;"}};
    std::ifstream in(dir / "korvane.cmf");
    std::ofstream out(dir / (root + ".cmf"), std::ios::binary | std::ios::trunc);
    for (std::string line; std::getline(in, line);) {
        for (const auto& [start, with] : renamed) {
            if (line.starts_with(start + " =")) line = with;
        }
        out << line << "\n";
    }
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(korvaneProgram()); }

SimInput exampleOnTenRegions(const CommandKeys& keys)
{
    SimInput in;
    in.synthdbArgs = {"--reg", "10", "--trd", "14"};
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    in.sim.method = Method::gragg;
    in.sim.steps = {2, 4, 6};
    return in;
}

void expectTheExampleRunEnded(const SimRun& run)
{
    EXPECT_EQ(run.missingInLog({"(Extrapolating from 2, 4 and 6-step solutions.)", "Beginning the extrapolation.",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    standin::testing::expectSlackZero(run, "x120_walras", 1e-4);
}

}  // namespace korvane::testing
