// The Command file a run has read is its Command file for the whole run.
// toysim as a process, held by the fault seam right after its first run
// lock (the Command file read, no output made yet); its Command file is
// then saved over with another shock (written beside and renamed over it,
// as an editor saves), written over in place, or removed.  Let go, the run
// ends exit 0 with the outputs of a lone run of the text it read, its log
// echoes that text, and its Solution file's copy of the Command file
// (CMDF) is that text: a user who reads the Solution file to see or redo
// the simulation is told the shock its results are of.  And a Command file
// whose name holds a tab, given on the command line, is the file read.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using toysim::testing::toysimIn;
using services::testing::fileBytes;

const std::string kShockA = "shock a_y = 1 4 ;";   // the example's
const std::string kShockB = "shock a_y = 2 8 ;";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The run's outputs, by name, with their bytes, the times they tell of
// their making blanked out: two complete runs of the same Command file in
// the same folder differ in nothing else.
std::map<std::string, std::string> outputsIn(const fs::path& dir)
{
    static const std::regex stamp(R"([0-9][0-9]:[0-9][0-9]:[0-9][0-9] on [0-9][0-9]-[A-Z][A-Z][A-Z]-[0-9]{4})");
    std::map<std::string, std::string> out;
    for (const char* name : {"toysim.sl4", "toysim.slc", "basedata-upd.har", "toysim-term.txt"})
        out[name] = std::regex_replace(fileBytes(dir / name), stamp, "<the time of the run>");
    return out;
}

class ToyCommandFileReadOnce : public services::testing::RunFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ToyCommandFileReadOnce, GivesTheOutputsAndTheRecordOfTheTextItRead)
{
    const std::string change = GetParam();
    const fs::path dir = tempPath("run");
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
    const std::string read = fileBytes(dir / "toysim.cmf");
    std::string saved = read;
    ASSERT_NE(saved.find(kShockA), std::string::npos);
    saved.replace(saved.find(kShockA), kShockA.size(), kShockB);
    const auto lone = services::testing::runProcess(toysimIn(dir));
    ASSERT_EQ(lone.exitCode, 0) << lone.output;
    const std::map<std::string, std::string> complete = outputsIn(dir);

    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(toysimIn(dir), "lock:1:stop", tempPath("run.out"));
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run)) << fileBytes(tempPath("run.out"));
    if (change == "savedOver") {
        std::ofstream(dir / "toysim.cmf.new", std::ios::binary) << saved;
        fs::rename(dir / "toysim.cmf.new", dir / "toysim.cmf");
    } else if (change == "writtenOver") {
        std::ofstream(dir / "toysim.cmf", std::ios::binary | std::ios::trunc) << saved;
    } else {
        fs::remove(dir / "toysim.cmf");
    }
    ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
    const services::testing::ProcessEnd end = services::testing::waitProcess(run);

    ASSERT_EQ(end.exitCode, 0) << end.output;
    const std::string log = fileBytes(dir / "toysim.log");
    EXPECT_NE(log.find(kShockA), std::string::npos) << log;
    EXPECT_EQ(log.find(kShockB), std::string::npos) << log;
    const std::map<std::string, std::string> made = outputsIn(dir);
    for (const auto& [name, bytes] : complete)
        EXPECT_TRUE(made.at(name) == bytes) << name << " differs from a complete run's of the text the run read";
    startRun();   // the Solution file read through a unit of this process
    EXPECT_EQ(harray::testing::readStrings((dir / "toysim.sl4").string(), "CMDF"), linesOf(read));
}

// A Command file whose name holds a tab, given on the command line as one
// argument: the run reads it and names the files from its root after it.
class ToyCommandFileName : public services::testing::RunFixture {};

TEST_F(ToyCommandFileName, WithATabIsTheFileNamed)
{
    const fs::path dir = tempPath("run");
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
    fs::rename(dir / "toysim.cmf", dir / "my\tsim.cmf");
    services::testing::ProcessStart s = toysimIn(dir);
    s.args = {"-cmf", "my\tsim.cmf"};
    const auto run = services::testing::runProcess(s);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("unknown options"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir / "toysim.sl4"));
    EXPECT_TRUE(fs::exists(dir / "my\tsim.cmf.lock"));
}

INSTANTIATE_TEST_SUITE_P(toysim, ToyCommandFileReadOnce, ::testing::Values("savedOver", "writtenOver", "removed"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
