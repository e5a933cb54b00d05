// Program tests: darnish started as processes in one folder, the way users
// start several runs at once or stop one half-way, and what is left under
// the results file's name: a run's whole results, or the file that was
// there before, never a part of one.  Also a data base in the other record
// framing, which must run like the usual one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/darnish/tests/support/darnish_run.hpp"
#include "services/convert.hpp"
#include "services/core/errmsg.hpp"

namespace {

namespace fs = std::filesystem;
using darnish::testing::fileBytes;

// darnish started in dir on the Command file, its terminal output going to
// <dir>/<cmf>.out; the process id (0 when it could not be started).
pid_t startDarnish(const std::string& dir, const std::string& cmf)
{
    const std::string out = dir + "/" + cmf + ".out";
    const std::string program = ZV_DARNISH;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(o, 2) < 0) _exit(127);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(program.c_str(), program.c_str(), "-cmf", cmf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_GT(pid, 0) << "cannot start darnish";
    return pid < 0 ? 0 : pid;
}

// The exit code, or minus the signal that ended the process.
int finish(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

// A copy of the folder's darnish.cmf with the results file and the log
// named anew.
void writeCommandFile(const std::string& dir, const std::string& cmf, const std::string& results, const std::string& log)
{
    std::ifstream in(dir + "/darnish.cmf");
    std::ofstream out(dir + "/" + cmf);
    std::string line;
    while (std::getline(in, line)) {
        line = std::regex_replace(line, std::regex(R"(^file RESULTS = .*;)"), "file RESULTS = " + results + " ;");
        line = std::regex_replace(line, std::regex(R"(^log file = .*;)"), "log file = " + log + " ;");
        out << line << '\n';
    }
    ASSERT_TRUE(out.good());
}

// What a results file holds: its headers in order and the values of its
// real arrays (its creation record, dated, left out).
struct Results {
    bool readable = false;
    std::vector<std::string> headers;
    std::vector<std::vector<float>> values;
    bool operator==(const Results&) const = default;
};

Results resultsOf(const std::string& path)
{
    Results r;
    const auto contents = harray::testing::readHeaderArrayContents(path);
    r.readable = contents.readable;
    r.headers = contents.headers;
    for (const auto& h : contents.headers) {
        const auto a = harray::testing::readLabelledRealArray(path, h);
        r.values.push_back(a.readable ? a.values : std::vector<float>{});
    }
    return r;
}

// Whether the folder holds a file whose name begins with the stem.
bool hasFileBeginning(const std::string& dir, const std::string& stem)
{
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(stem, 0) == 0) return true;
    return false;
}

class DarnishResultsFile : public darnish::testing::DarnishRunTest {
protected:
    // synthdb's micro data base in a fresh folder and the results of one
    // run of it, as a reference.
    void prepare(const std::string& name)
    {
        dir_ = darnish::testing::freshRunDir(name);
        darnish::testing::writeDataBase(dir_, "micro");
        const auto r = darnish::testing::runDarnish(dir_, {"-cmf", "darnish.cmf"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        reference_ = resultsOf(dir_ + "/results.har");
        ASSERT_TRUE(reference_.readable);
        ASSERT_GT(reference_.headers.size(), 10u);
    }
    std::string dir_;
    Results reference_;
};

// Two runs started together in one folder, forty times over, on two
// Command files that name different results files and then one and the
// same: every run ends with exit code 0 and its results are whole.
TEST_F(DarnishResultsFile, TwoRunsAtOnceInOneFolderBothComplete)
{
    prepare("concurrent");
    writeCommandFile(dir_, "a.cmf", "ra.har", "a.log");
    writeCommandFile(dir_, "b.cmf", "rb.har", "b.log");
    writeCommandFile(dir_, "c.cmf", "rc.har", "c.log");
    writeCommandFile(dir_, "d.cmf", "rc.har", "d.log");
    for (const bool sameName : {false, true}) {
        SCOPED_TRACE(sameName ? "one results file" : "two results files");
        const std::string first = sameName ? "c" : "a";
        const std::string second = sameName ? "d" : "b";
        for (int pair = 1; pair <= 40; ++pair) {
            SCOPED_TRACE("pair " + std::to_string(pair));
            for (const char* f : {"ra.har", "rb.har", "rc.har"}) fs::remove(dir_ + "/" + f);
            const pid_t p1 = startDarnish(dir_, first + ".cmf");
            const pid_t p2 = startDarnish(dir_, second + ".cmf");
            ASSERT_TRUE(p1 != 0 && p2 != 0);
            const int c1 = finish(p1);
            const int c2 = finish(p2);
            EXPECT_EQ(c1, 0) << fileBytes(dir_ + "/" + first + ".cmf.out");
            EXPECT_EQ(c2, 0) << fileBytes(dir_ + "/" + second + ".cmf.out");
            for (const std::string& f : sameName ? std::vector<std::string>{"rc.har"}
                                                 : std::vector<std::string>{"ra.har", "rb.har"})
                EXPECT_TRUE(resultsOf(dir_ + "/" + f) == reference_) << f;
            // The run's own temporaries are never reported as a user's
            // file deleted.
            for (const std::string& log : {first, second}) {
                const std::string text = fileBytes(dir_ + "/" + log + ".log");
                EXPECT_EQ(text.find("zvxx"), std::string::npos) << text;
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_FALSE(hasFileBeginning(dir_, "zvxx"));
    EXPECT_FALSE(hasFileBeginning(dir_, "rc.har.zvnew"));
}

// A run stopped by kill -9 at several points, and a run that stops on an
// error: the results file of the earlier run is as it was, byte for byte.
TEST_F(DarnishResultsFile, AStoppedRunLeavesTheEarlierResults)
{
    prepare("stopped");
    const std::string results = dir_ + "/results.har";
    std::string earlier = fileBytes(results);
    const std::string log = dir_ + "/darnish.log";
    // The points: at once, once the new results file is begun, once the
    // statements are being carried out, once the new file holds more than
    // its creation record, and once it holds half the earlier one's bytes.
    auto temporarySize = [&]() -> std::uintmax_t {
        // The run renames the temporary when it ends: a name just listed
        // may be gone when its size is asked.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec))
            if (e.path().filename().string().rfind("results.har.zvnew", 0) == 0) {
                const std::uintmax_t size = e.file_size(ec);
                return ec ? 0 : size;
            }
        return 0;
    };
    const std::vector<std::pair<std::string, std::function<bool()>>> points = {
        {"at once", [] { return true; }},
        {"file begun", [&] { return hasFileBeginning(dir_, "results.har.zvnew"); }},
        {"statements", [&] { return fileBytes(log).find("Beginning the reads, formulas") != std::string::npos; }},
        {"some arrays", [&] { return temporarySize() > 2000; }},
        {"half", [&] { return temporarySize() > earlier.size() / 2; }},
    };
    for (const auto& [what, reached] : points) {
        SCOPED_TRACE(what);
        fs::remove(log);
        const pid_t pid = startDarnish(dir_, "darnish.cmf");
        ASSERT_NE(pid, 0);
        // Until the point or the run's end, however long either takes.
        int code = 1;
        while (!reached()) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (code == 1) {
            ::kill(pid, SIGKILL);
            code = finish(pid);
        }
        if (code == -SIGKILL) {
            // Killed before the finished file was renamed into place: the
            // earlier results stand; killed just after it: the run's own
            // whole results, which differ from them only in their time.
            const std::string now = fileBytes(results);
            const bool renamed = !fs::exists(fs::path(dir_) / "results.har.zvnew") && now.size() == earlier.size();
            EXPECT_TRUE(now == earlier || renamed) << "results.har changed";
        } else {
            // The run ended before the point was seen: its results are whole.
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(resultsOf(results) == reference_);
            earlier = fileBytes(results);
        }
    }

    // What a killed run could not clean up is its temporary alone.
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind("results.har.", 0) == 0) fs::remove(e.path());

    // An error in the statements: a value of the data base that is not a
    // number stops the first read of it, after the results file is open.
    darnish::testing::writeDataBase(dir_, "nan", false);
    const auto r = darnish::testing::runDarnish(dir_, {"-cmf", "darnish.cmf"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Beginning the reads, formulas"), std::string::npos) << r.output;
    EXPECT_TRUE(fileBytes(results) == earlier) << "results.har changed";
    EXPECT_NE(r.output.find("(Incomplete new file 'results.har' has been deleted.)"), std::string::npos) << r.output;
    EXPECT_FALSE(hasFileBeginning(dir_, "results.har."));

    // Without an earlier file, a failed run leaves none.
    fs::remove(results);
    const auto again = darnish::testing::runDarnish(dir_, {"-cmf", "darnish.cmf"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE(fs::exists(results));
}

// The same data base in the record framing of the other compiler runs as
// the usual one and gives the same results; the converted copies go.
TEST_F(DarnishResultsFile, ADataBaseInTheOtherFramingGivesTheSameResults)
{
    prepare("framing");
    for (const char* file : {"sets.har", "basedata.har"}) {
        const std::string path = dir_ + "/" + file;
        const std::string copy = path + ".fd";
        std::ofstream(copy).close();
        services::ErrMsg err;
        bool finished = false;
        bool matched = false;
        services::zvtclf("fuj", path, "lah", copy, true, finished, matched, err);
        ASSERT_FALSE(err.isError()) << err.text();
        ASSERT_TRUE(finished && matched) << file;
        ASSERT_NE(fileBytes(copy), fileBytes(path));
        fs::rename(copy, path);
    }
    fs::remove(dir_ + "/results.har");
    const auto r = darnish::testing::runDarnish(dir_, {"-cmf", "darnish.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(resultsOf(dir_ + "/results.har") == reference_);
}

}  // namespace
