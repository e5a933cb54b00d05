/*
 * Runs the program as a child process in a folder of the test's and gathers what it left there.
 * runToyProcess is the plain path: it copies the example, edits the Command file, waits for the
 * end and reads the log. runHeldAtWork and runWithDroppedLink can stop the child partway, change
 * things around it, and wake it with SIGCONT before they collect its end. The other functions
 * prepare such starts or read the output and files.
 */
#include "standin/toysim/tests/support/toyprocess.hpp"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"

namespace toysim::testing {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a run that wrote no log shows an empty
// one.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ToyProcessRun runToyProcess(const ToyProgram& toy, const std::string& directory, const std::vector<std::string>& extra,
                            bool replace, const std::vector<std::string>& words, const std::string& input)
{
    fs::create_directories(directory);
    // Example files are written over, but whatever else an earlier run left in the folder stays.
    for (const auto& e : fs::directory_iterator(toy.example))
        fs::copy_file(e.path(), fs::path(directory) / e.path().filename(), fs::copy_options::overwrite_existing);
    const std::string cmf = (fs::path(directory) / (toy.name + ".cmf")).string();
    std::vector<std::string> lines;
    if (!replace) {
        std::ifstream in(cmf);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // A statement of the example with the same words before its "=" is
    // replaced, any other added.
    const auto key = [](const std::string& line) {
        // Keys are compared to the letter, spaces included: "steps = 3 ;" replaces "steps = 1 ;",
        // but "steps=3 ;" is added beside it. A line without "=" has an empty key and is always
        // added.
        const std::size_t eq = line.find('=');
        return eq == std::string::npos ? std::string() : line.substr(0, eq);
    };
    for (const std::string& line : extra) {
        // lines grows as extra is taken in, so of two extra lines with the same key the later one
        // stands, also when replace is set.
        const auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return !key(line).empty() && key(l) == key(line);
        });
        if (same != lines.end()) *same = line;
        else lines.push_back(line);
    }
    std::ofstream out(cmf, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    // Closed here so that the whole text is in the file before the child opens it.
    out.close();
    services::testing::ProcessStart start;
    start.program = toy.program;
    start.args = {"-cmf", toy.name + ".cmf"};
    start.args.insert(start.args.end(), words.begin(), words.end());
    start.directory = directory;
    start.input = input;
    const auto result = services::testing::runProcess(start);
    return {result.exitCode, result.output, contents((fs::path(directory) / (toy.name + ".log")).string())};
}

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    // piece must not be empty, since the search would then never move on. "aa" is found twice in
    // "aaaa".
    for (std::size_t at = 0; (at = text.find(piece, at)) != std::string::npos; at += piece.size()) ++n;
    return n;
}

std::vector<std::string> undatedLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.find(" created at ") == std::string::npos && line.find("!  at ") == std::string::npos)
            lines.push_back(line);
    return lines;
}

services::testing::ProcessEnd runHeldAtWork(const services::testing::ProcessStart& start, const std::string& workFile,
                                            const std::string& outputPath, const std::function<void()>& whileHeld)
{
    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(start, "listed:" + workFile + ":stop", outputPath);
    if (!services::testing::waitUntilStoppedItself(run)) {
        ADD_FAILURE() << "the run ended before it made " << workFile;
        return services::testing::waitProcess(run);
    }
    whileHeld();
    EXPECT_EQ(::kill(run.pid, SIGCONT), 0);
    return services::testing::waitProcess(run);
}

DroppedLinkRun runWithDroppedLink(const std::string& module, const services::testing::ProcessStart& start,
                                  const DroppedLink& how, const std::set<std::string>& before,
                                  const std::string& outputPath)
{
    DroppedLinkRun r;
    // The variables are set in this process for the child to inherit, and unset right after the
    // start so that later children do not load the module. Values they had before are not put
    // back.
    services::testing::RunningProcess run;
    {
        ::setenv("LD_PRELOAD", preloadedAhead(module).c_str(), 1);
        ::setenv("ZV_TEST_DROPPED_LINK", how.drop, 1);
        if (*how.hold != '\0') ::setenv("ZV_IO_FAULT", how.hold, 1);
        run = services::testing::startProcess(start, outputPath);
        ::unsetenv("ZV_IO_FAULT");
        ::unsetenv("ZV_TEST_DROPPED_LINK");
        ::unsetenv("LD_PRELOAD");
    }
    if (*how.hold != '\0') {
        EXPECT_TRUE(services::testing::waitUntilStoppedItself(run)) << how.hold;
        // Matches "signal+journals" too. A stopped process acts on SIGUSR1, and on the SIGTERM
        // below, only once SIGCONT wakes it, so the user's files are in place before either takes
        // effect.
        if (std::strncmp(how.drop, "signal", 6) == 0) {
            EXPECT_EQ(::kill(run.pid, SIGUSR1), 0);
        }
        for (const auto& e : fs::directory_iterator(start.directory)) {
            const std::string name = e.path().filename().string();
            if (before.count(name) == 0 && !name.ends_with(".lock") && !name.ends_with(".jnl")) r.made.push_back(name);
        }
        // A folder is listed in no set order; sorting fixes which names are chosen below. Of a, b
        // and c, the files a and c are replaced.
        std::sort(r.made.begin(), r.made.end());
        EXPECT_FALSE(r.made.empty());
        for (std::size_t i = 0; how.put && i < r.made.size(); i += 2) {
            const fs::path p = fs::path(start.directory) / r.made[i];
            const std::string text = "USER FILE " + r.made[i];
            // Removed first so that the text goes into a new file, not into one the run may hold
            // open.
            fs::remove(p);
            std::ofstream(p, std::ios::binary) << text;
            r.users[p] = text;
        }
        if (how.signalled) {
            EXPECT_EQ(::kill(run.pid, SIGTERM), 0);
        }
        EXPECT_EQ(::kill(run.pid, SIGCONT), 0);
    }
    r.end = services::testing::waitProcess(run);
    return r;
}

void expectLeftAsUntold(const std::set<fs::path>& left, const std::string& output)
{
    for (const fs::path& p : left) {
        const std::string leaf = p.filename().string();
        EXPECT_TRUE(fs::exists(p)) << leaf << " is gone\n" << output;
        // One single line must carry all three pieces; the quotes keep a name from matching inside
        // a longer one.
        bool told = false;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            told = told || (line.find("'" + leaf + "'") != std::string::npos &&
                            line.find("cannot tell whether") != std::string::npos &&
                            line.find("(Input/output error)") != std::string::npos);
        EXPECT_TRUE(told) << leaf << " is not named as a file the run cannot tell\n" << output;
    }
}

std::string preloadedAhead(const std::string& module)
{
    if (!services::testing::kAddressSanitizer) return module;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // The fields before the path hold no slash, so the first slash begins it. When no line
        // names the runtime, the module is returned alone.
        const std::size_t at = line.find('/');
        if (at != std::string::npos && line.find("libasan.so", at) != std::string::npos)
            return line.substr(at) + ":" + module;
    }
    return module;
}

services::testing::ProcessStart toysimIn(const std::filesystem::path& dir, const std::string& cmf)
{
    services::testing::ProcessStart s;
    s.program = ZV_TOYSIM;
    s.args = {"-cmf", cmf};
    s.directory = dir.string();
    return s;
}

}  // namespace toysim::testing
