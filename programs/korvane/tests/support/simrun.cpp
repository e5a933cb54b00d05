/*
 * Prepares folders for whole runs of korvane, starts it there as a process and reads back what the
 * run leaves. A test copies the example into a folder, may rewrite statements of its Command file,
 * runs it, and can compare the outputs by name once their times are blanked. The rewriting works
 * on the korvane.cmf on disk, so it has to follow the copy, which overwrites that file. The last
 * functions serve the shared simulation runner instead: one builds its input, another checks the
 * run it returns.
 */
#include "programs/korvane/tests/support/simrun.hpp"

#include <fstream>
#include <regex>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"

namespace korvane::testing {

const SimProgram& korvaneProgram()
{
    // Built on the first call and kept until the process ends, so the reference stays valid for
    // its callers.
    static const SimProgram program{"korvane", ZV_KORVANE_MANIFEST, ZV_KORVANE};
    return program;
}

services::testing::ProcessStart korvaneIn(const std::filesystem::path& dir, const std::string& cmf,
                                          const std::vector<std::string>& words)
{
    // Nothing is started here; the caller runs the description. With words {"a", "b"} the
    // arguments become -cmf, cmf, a, b.
    services::testing::ProcessStart start;
    start.program = korvaneProgram().executable;
    start.args = {"-cmf", cmf};
    start.args.insert(start.args.end(), words.begin(), words.end());
    start.directory = dir.string();
    return start;
}

services::testing::ProcessResult runKorvaneIn(const std::filesystem::path& dir)
{
    return services::testing::runProcess(korvaneIn(dir));
}

void copyExample(const std::filesystem::path& dir, const std::string& shock, const std::string& tail)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    // Subfolders are left out. Copying again into the same folder restores the shipped files over
    // earlier edits.
    for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    std::ifstream in(dir / "korvane.cmf");
    std::string text;
    for (std::string line; std::getline(in, line);)
        text += (!shock.empty() && line.starts_with("shock ") ? shock : line) + "\n";
    // Closed first because the next statement truncates this same file. Every line was given a
    // newline, so tail starts on a line of its own.
    in.close();
    std::ofstream(dir / "korvane.cmf") << text << tail;
}

void replaceStatements(const std::filesystem::path& dir,
                       const std::vector<std::pair<std::string, std::string>>& statements, const std::string& to)
{
    // Read whole before it is written: `to` may be the file read.
    std::ifstream in(dir / "korvane.cmf");
    std::string text;
    // Pairs are tried in order, and a line already replaced is still tested against the later
    // pairs. A start that no line begins with changes nothing and is not reported.
    for (std::string line; std::getline(in, line);) {
        for (const auto& [start, with] : statements) {
            if (line.starts_with(start + " =")) line = with;
        }
        text += line + "\n";
    }
    in.close();
    std::ofstream(dir / to, std::ios::binary | std::ios::trunc) << text;
}

// The folder's korvane.cmf under the name "<root>.cmf", with every file it
// makes named from `root` (its log `log` when given).
void writeRenamedCommandFile(const std::filesystem::path& dir, const std::string& root, const std::string& log)
{
    replaceStatements(dir,
                      {{"log file", "log file = " + (log.empty() ? root + ".log" : log) + " ;"},
                       {"file RESULTS", "file RESULTS = " + root + "-results.har ;"},
                       {"solution file", "solution file = " + root + " ;"},
                       {"updated file BASEDATA", "updated file BASEDATA = " + root + "-upd.har ;"},
                       {"updated terminal data", "updated terminal data = " + root + "-term.txt ;"}},
                      root + ".cmf");
}

std::map<std::string, std::string> outputsIn(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> out;
    for (const char* name :
         {"results.har", "basedata-upd.har", "korvane-term.txt", "korvane.sl4", "korvane.slc", "korvane.dis"})
        out[name] = services::testing::fileBytes(dir / name);
    return out;
}

std::string timeless(const std::string& bytes)
{
    static const std::regex stamp(R"([0-9][0-9]:[0-9][0-9]:[0-9][0-9] on [0-9][0-9]-[A-Z][A-Z][A-Z]-[0-9]{4})");
    return std::regex_replace(bytes, stamp, "<the time of the run>");
}

// The map is taken by value, so the caller's copy keeps its times.
std::map<std::string, std::string> timeless(std::map<std::string, std::string> files)
{
    for (auto& [name, bytes] : files) bytes = timeless(bytes);
    return files;
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(korvaneProgram()); }

SimInput exampleOnTenRegions(const CommandKeys& keys)
{
    SimInput in;
    in.synthdbArgs = {"--reg", "10", "--trd", "14"};
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    in.sim.method = Method::gragg;
    // These step counts are the ones expectTheExampleRunEnded looks for in the log, so change both
    // together. Subtotals are left for the caller to set from its keys.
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
