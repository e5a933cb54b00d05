// A servant for the tests of the master's side: it takes the servant word
// "-servant<k>=<dir>" like the model programs, goes through the real
// servant routines, and then does what its "scenario=" word says:
//
//   normal      works "load=" milliseconds (default 0), testing its stop
//               file between slices, writes its output and Finished file;
//               with "after=<file>" it writes them only once that file
//               exists (another servant's Finished file: an order of
//               finishing that no load of the machine can change)
//   compute     does the fixed work of "work=" million steps (the
//               servants' benchmark), then its output and Finished file
//   early       Finished at once
//   outrange    works, then Master Stop "outrange" and Finished
//   stopfinish  Master Stop "outrange" and Finished at once
//   fatal       Master Stop with its error message, Finished, exit code 1
//   norunning   ends (exit code 3) before its Running file
//   crash       aborts after its Running file
//   killed      is killed (SIGKILL) after its Running file, as from outside
//   nofinish    ends (exit code 0) after its Running file, no Finished file
//   exit<n>     ends with exit code n after its Running file, neither Master
//               Stop nor Finished file (a servant whose writes all fail)
//   waitstop    works until told to stop, then Finished
//   stubborn    ignores the stop file and termination requests
//   echo        writes each of its words on a line of its log, then Finished
//   orphan      plays a master that dies: starts itself as the servant of
//               the same slot on "waitstop", waits for its Running file
//               and ends without stopping it
//
// Its log ("servant-log.ms0") names the slot and the scenario.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "blocks/mslave.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/servant_load.hpp"
#include "services/core/text.hpp"
#include "services/jobs.hpp"

using services::ErrMsg;

namespace {

std::string wordValue(const std::vector<std::string>& words, const std::string& key)
{
    for (const std::string& w : words) {
        if (w.rfind(key, 0) == 0) return w.substr(key.size());
    }
    return {};
}

// Work of a fixed load: slices of computation, the stop file tested
// between them.  True when it ran to its end.  Work until stopped ends
// only when told, or when the master has gone (which the stop test takes
// as a stop): never after a time, which a loaded machine could reach
// before the master tells it.
bool work(long milliseconds, bool untilStopped)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    volatile double sink = 0.0;
    for (;;) {
        bool stop = false;
        ErrMsg err;
        multistep::pqslst(stop, err);
        if (stop) return false;
        if (!untilStopped && Clock::now() >= end) return true;
        if (untilStopped) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            for (int i = 0; i < 200000; ++i) sink = sink + 1.0 / (1.0 + i);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    const std::string scenario = wordValue(words, "scenario=");
    int k = 0;
    std::string dir;
    for (const std::string& w : words) {
        if (w.rfind("-servant", 0) == 0 && w.size() > 10 && w[9] == '=') {
            k = w[8] - '0';
            dir = w.substr(10);
        }
    }
    if (k < 1 || k > 3 || scenario == "norunning") return 3;
    if (scenario == "orphan") {
        std::int64_t thread = 0, pid = 0;
        std::string reason;
        if (services::zvlaunchjob({argv[0], "-servant" + std::to_string(k) + "=" + dir, "scenario=waitstop"}, thread,
                                  pid, reason) != 0)
            return 4;
        // Its servant runs (or has ended without running): then this
        // master goes.
        const std::string running = dir + "/servant-running.ms0";
        std::int32_t status = 0;
        while (!std::ifstream(running) && services::zvisjobdone(0, pid, 0, status) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    const long load = std::atol(wordValue(words, "load=").c_str());

    ErrMsg err;
    multistep::becomeServant(k, dir, err);
    if (err.isError()) return 2;
    const auto& ms = blocks::mslave();
    {
        std::ofstream log(services::trimmed(ms.thisslavelogfile));
        log << "servant " << k << " scenario " << scenario << "\n";
        if (scenario == "echo") {
            for (const std::string& w : words) log << w << "\n";
        }
    }
    auto finish = [] {
        ErrMsg e;
        multistep::writeslavefinishedfile(e);
        return e.isError() ? 2 : 0;
    };
    if (scenario == "early" || scenario == "echo") return finish();
    if (scenario == "compute") {
        const double x = multistep::testing::servantLoad(std::atol(wordValue(words, "work=").c_str()));
        std::ofstream out(services::trimmed(ms.thisslaveoutputfile));
        out << "MSTS " << x << "\n";
        return finish();
    }
    if (scenario == "crash") std::abort();
    if (scenario == "killed") std::raise(SIGKILL);
    if (scenario == "nofinish") return 0;
    if (scenario.rfind("exit", 0) == 0) return std::atoi(scenario.c_str() + 4);
    if (scenario == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return 0;
    }
    if (scenario == "stopfinish") {
        multistep::pqcmsf("outrange", err, err);
        return finish();
    }
    if (scenario == "fatal") {
        err.set("E-Test servant met a fatal error");
        ErrMsg own;
        multistep::pqcmsf("fatal", err, own);
        ErrMsg finished = err;
        multistep::writeslavefinishedfile(finished);
        return 1;
    }
    const bool ranOut = work(load, scenario == "waitstop");
    if (scenario == "outrange" && ranOut) {
        multistep::pqcmsf("outrange", err, err);
        return finish();
    }
    if (ranOut && scenario == "normal") {
        const std::string after = wordValue(words, "after=");
        while (!after.empty() && !std::ifstream(after)) {
            bool stop = false;
            multistep::pqslst(stop, err);
            if (stop) return finish();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ofstream out(services::trimmed(ms.thisslaveoutputfile));
        out << "MSTS\n";
    }
    return finish();
}
