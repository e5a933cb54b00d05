// A run never loses the results of an earlier run of the same name: toysim
// runs as a process on its shipped example in a folder that holds the files
// of an earlier complete run, and is refused, runs out of disk in its final
// writes, or is killed.  Afterwards every file of the folder under a final
// name is the earlier one byte for byte (the log apart, written in place),
// or, after a kill late in the run, as long as a complete one; no staged
// temporary and no work file is left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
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

using Folder = std::map<std::string, std::string>;  // file name -> bytes

std::string bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of the folder other than the runner's input and the log, which
// the run writes in place.
Folder folderOf(const std::string& dir)
{
    Folder f;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == ".stdin" || name == "toysim.log" || name == "run.out") continue;
        f[name] = bytesOf(e.path());
    }
    return f;
}

std::vector<std::string> names(const Folder& f)
{
    std::vector<std::string> n;
    for (const auto& [name, bytes] : f) n.push_back(name);
    return n;
}

class ToyStagedOutputs : public services::testing::RunFixture {
protected:
    // A folder with the example and the files of a complete run of it.
    void prepare(const std::string& dir, const std::vector<std::string>& extra = {})
    {
        dir_ = tempPath(dir);
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
            fs::copy_file(e.path(), fs::path(dir_) / e.path().filename(), fs::copy_options::overwrite_existing);
        example_ = lines(fs::path(dir_) / "toysim.cmf");
        example_.insert(example_.end(), extra.begin(), extra.end());
        writeCommandFile({}, {});
        const auto r = services::testing::runProcess(start());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        earlier_ = folderOf(dir_);
        ASSERT_TRUE(earlier_.count("toysim.sl4")) << r.output;
    }
    static std::vector<std::string> lines(const fs::path& p)
    {
        std::vector<std::string> out;
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The example's Command file without the lines beginning with one of
    // `drop`, with `add` after it.
    void writeCommandFile(const std::vector<std::string>& drop, const std::vector<std::string>& add)
    {
        std::ofstream out(fs::path(dir_) / "toysim.cmf", std::ios::binary | std::ios::trunc);
        for (const std::string& line : example_) {
            const bool dropped = std::any_of(drop.begin(), drop.end(),
                                             [&](const std::string& d) { return line.rfind(d, 0) == 0; });
            if (!dropped) out << line << "\n";
        }
        for (const std::string& line : add) out << line << "\n";
    }
    services::testing::ProcessStart start() const { return toysim::testing::toysimIn(dir_); }
    // Every earlier file as it was, and nothing else in the folder.
    void expectEarlierFilesKept(const Folder& inputsChanged = {}) const
    {
        Folder now = folderOf(dir_);
        for (const auto& [name, bytes] : inputsChanged) now[name] = earlier_.at(name);
        // A lock file, once made, stays (it only carries the lock): the
        // refused run may have made one for a name it was refused for.
        std::erase_if(now, [&](const auto& f) { return f.first.ends_with(".lock") && earlier_.count(f.first) == 0; });
        EXPECT_EQ(names(now), names(earlier_));
        for (const auto& [name, bytes] : earlier_)
            if (now.count(name)) {
                EXPECT_TRUE(now.at(name) == bytes) << name << " changed";
            }
    }
    std::string dir_;
    std::vector<std::string> example_;
    Folder earlier_;
};

struct Refusal {
    const char* name;
    std::vector<std::string> drop;
    std::vector<std::string> add;
    const char* message;
    bool nanInBase = false;  // the data base's VOM holds a NaN as its first value
};

// The example's data base with its VOM's first value made a NaN: the
// array's values are found by their bytes, which occur once in the file.
std::string baseWithNaN(const std::string& base)
{
    std::string bytes = bytesOf(base);
    const auto vom = harray::testing::readLabelledRealArray(base, "VOM_");
    std::string pattern(vom.values.size() * sizeof(float), '\0');
    std::memcpy(pattern.data(), vom.values.data(), pattern.size());
    const auto at = bytes.find(pattern);
    if (vom.values.empty() || at == std::string::npos || bytes.find(pattern, at + 1) != std::string::npos) return {};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(bytes.data() + at, &nan, sizeof nan);
    return bytes;
}

// Inputs refused after the run's files have been opened: exit 1 with the
// refusal's message, never an internal error, and the earlier run's files
// all there, unchanged.
TEST_F(ToyStagedOutputs, ARefusedRunLeavesTheEarlierResultsAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(prepare("refused"));
    const Refusal cases[] = {
        {"one exogenous too few", {"exogenous a_y"}, {}, "E-Environment not ok for using."},
        {"one exogenous too many", {"exogenous a_y"}, {"exogenous a_y p_y ;"}, "E-Environment not ok for using."},
        {"unknown variable", {"exogenous a_y"}, {"exogenous a_q ;"}, "(E-"},
        {"component out of range", {"shock a_y"}, {"shock a_y 3 = 1 ;"}, "(E-"},
        {"shock on an endogenous variable", {}, {"shock p_y = 1 2 ;"}, "(E-"},
        {"shock file missing", {"shock a_y"}, {"shock a_y = file nosuch.txt ;"}, "(E-"},
        {"shock file damaged", {"shock a_y"}, {"shock a_y = file damaged.txt ;"}, "(E-"},
        {"updated file named like an input", {"updated file BASEDATA"}, {"updated file BASEDATA = basedata.har ;"},
         "(E-"},
        {"a data base with a NaN", {}, {}, "(E-Value read is not a finite number)", true},
    };
    const fs::path base = fs::path(dir_) / "basedata.har";
    const std::string nanBase = baseWithNaN(base.string());
    ASSERT_FALSE(nanBase.empty());
    std::ofstream(fs::path(dir_) / "damaged.txt") << "2 ; 1.0 x ;\n";
    earlier_["damaged.txt"] = bytesOf(fs::path(dir_) / "damaged.txt");
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        writeCommandFile(c.drop, c.add);
        if (c.nanInBase) std::ofstream(base, std::ios::binary | std::ios::trunc) << nanBase;
        const auto r = services::testing::runProcess(start());
        if (c.nanInBase) std::ofstream(base, std::ios::binary | std::ios::trunc) << earlier_.at("basedata.har");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("A fatal error has occurred"), std::string::npos) << r.output;
        expectEarlierFilesKept({{"toysim.cmf", ""}});
    }
}

// A run saving an LU file, refused once the file is open for the solver
// (the LU file is opened with the closure, before the shocks are read): the
// earlier run's LU file stays as it was and the new one's temporary goes.
// Refused before the open, nothing of the LU file is made.  A complete run
// then replaces it whole.
TEST_F(ToyStagedOutputs, ARefusedRunSavingAnLuFileKeepsTheEarlierOne)
{
    ASSERT_NO_FATAL_FAILURE(prepare("lusaved", {"save LU file tslu ;"}));
    ASSERT_TRUE(earlier_.count("tslu.lu4"));
    struct LuRefusal {
        Refusal refusal;
        bool luOpened;
    };
    const LuRefusal cases[] = {
        {{"one exogenous too few", {"exogenous a_y"}, {}, "E-Environment not ok for using."}, false},
        {{"shock on an endogenous variable", {}, {"shock p_y = 1 2 ;"}, "(E-"}, true},
        {{"shock file missing", {"shock a_y"}, {"shock a_y = file nosuch.txt ;"}, "(E-Shock file not opened)"}, true},
    };
    for (const LuRefusal& c : cases) {
        SCOPED_TRACE(c.refusal.name);
        writeCommandFile(c.refusal.drop, c.refusal.add);
        const auto r = services::testing::runProcess(start());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.refusal.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("(Incomplete new LU file has been deleted.)") != std::string::npos, c.luOpened)
            << r.output;
        expectEarlierFilesKept({{"toysim.cmf", ""}});
    }
    writeCommandFile({}, {});
    const auto r = services::testing::runProcess(start());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Folder now = folderOf(dir_);
    EXPECT_EQ(names(now), names(earlier_));
    EXPECT_EQ(now.at("tslu.lu4").size(), earlier_.at("tslu.lu4").size());
}

// A disk that fills in the run's final writes: with two dozen subtotals
// the Solution file outgrows the log, and no file may grow past the middle
// of the two.  Exit 1 with the write error named; every final name keeps
// the earlier run's file, the files the run completed before are kept
// whole under the failed run's names and listed, and no temporary or work
// file is left.
TEST_F(ToyStagedOutputs, AFullDiskInTheFinalWritesLeavesTheEarlierSolution)
{
    std::vector<std::string> subtotals;
    for (int k = 1; k <= 24; ++k)
        subtotals.push_back("subtotal a_y " + std::to_string(k % 2 + 1) + " = part " + std::to_string(k) + " ;");
    ASSERT_NO_FATAL_FAILURE(prepare("fulldisk", subtotals));
    const auto log = fs::file_size(fs::path(dir_) / "toysim.log");
    const auto solution = earlier_.at("toysim.sl4").size();
    ASSERT_LT(log + 4000, solution);
    services::testing::ProcessStart s = start();
    s.maxFileBytes = static_cast<long long>((log + solution) / 2);
    const auto r = services::testing::runProcess(s);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("(E-WRITE ERROR)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("File is: toysim.sl4"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("A fatal error has occurred"), std::string::npos) << r.output;
    const Folder now = folderOf(dir_);
    auto expected = names(earlier_);
    for (const char* kept : {"basedata-upd.har", "toysim-term.txt", "toysim.slc"}) {
        expected.insert(expected.end(), std::string(kept) + ".failed");
        EXPECT_NE(r.output.find(std::string("(This failed run's new file '") + kept + "' is kept as '" + kept + ".failed'.)"),
                  std::string::npos) << r.output;
    }
    auto shown = names(now);
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    for (const auto& [name, bytes] : earlier_) {
        if (!now.count(name) || name == "toysim.cmf") continue;
        EXPECT_TRUE(now.at(name) == bytes) << name;
    }
}

struct Moment {
    const char* name;
    // True once the folder shows the moment.
    std::function<bool(const std::string& dir)> reached;
    bool late;  // the files the run has completed may have taken their names
};

std::uintmax_t stagedSize(const std::string& dir, const std::string& stem)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(stem + ".zvnew", 0) == 0) {
            std::error_code ec;
            const auto size = fs::file_size(e.path(), ec);
            return ec ? 0 : size;
        }
    }
    return 0;
}

// SIGKILL at moments the folder shows: every file under a final name is
// the earlier one, or one as long as a complete run's (the updated data
// take their names before the Solution file's last writes); at the first
// temporary every one is the earlier one.  The Solution file is never
// seen half-written under its name.
TEST_F(ToyStagedOutputs, AKilledRunLeavesEachFileEarlierOrComplete)
{
    ASSERT_NO_FATAL_FAILURE(prepare("killed"));
    const std::uintmax_t solution = earlier_.at("toysim.sl4").size();
    const Moment moments[] = {
        {"first staged temporary",
         [](const std::string& dir) {
             for (const auto& e : fs::directory_iterator(dir))
                 if (e.path().filename().string().find(".zvnew") != std::string::npos) return true;
             return false;
         },
         false},
        {"Solution file a quarter written",
         [&](const std::string& dir) { return stagedSize(dir, "toysim.sl4") >= solution / 4; }, true},
        {"Solution file three quarters written",
         [&](const std::string& dir) { return stagedSize(dir, "toysim.sl4") >= solution * 3 / 4; }, true},
        {"after the log's last line",
         [](const std::string& dir) {
             return bytesOf(fs::path(dir) / "toysim.log").find("(The program has completed without error.)") !=
                    std::string::npos;
         },
         true},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        // The log of the earlier run goes first, so that the last moment
        // sees this run's.
        fs::remove(fs::path(dir_) / "toysim.log");
        services::testing::RunningProcess run =
            services::testing::startProcess(start(), (fs::path(dir_) / "run.out").string());
        ASSERT_GT(run.pid, 0);
        bool ended = false;
        while (!m.reached(dir_)) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                ended = true;
                break;
            }
        }
        // The first temporary comes long before the run's end.
        if (!m.late) {
            EXPECT_FALSE(ended) << "the run ended before the moment";
        }
        if (!ended) ::kill(run.pid, SIGKILL);
        if (ended) run.pid = -1;
        (void)services::testing::waitProcess(run);
        const Folder now = folderOf(dir_);
        for (const auto& [name, bytes] : now) {
            // A killed run's temporaries and work files are left (the next
            // run removes them); the outputs' final names are the earlier
            // run's.
            if (!earlier_.count(name)) continue;
            const bool earlierOne = bytes == earlier_.at(name);
            const bool complete = bytes.size() == earlier_.at(name).size();
            EXPECT_TRUE(earlierOne || complete) << name << ": " << bytes.size() << " bytes";
            if (!m.late) {
                EXPECT_TRUE(earlierOne) << name << " replaced before the run's end";
            }
        }
        for (const auto& [name, bytes] : earlier_) EXPECT_TRUE(now.count(name)) << name << " lost";
        // What the killed run left goes before the next case.
        for (const auto& [name, bytes] : now)
            if (!earlier_.count(name)) fs::remove(fs::path(dir_) / name);
    }
}

}  // namespace
