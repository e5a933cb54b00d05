// A simulating program run as a master in the test process, its servants
// processes of the program's executable.  The protocol's waits are all the
// master's: here a master's second is 10 ms (the sleep hook; a servant's
// own waits take no time), and the fixture counts what the waits asked
// for, so that a test checks what they took in all.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/mainprogram.hpp"
#include "driver/program.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "multistep/servants.hpp"
#include "services/core/text.hpp"
#include "services/fsys.hpp"
#include "services/jobs.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/simrun.hpp"

namespace standin::testing {

// The headers of a run's files that tell how the run was started: the
// program, its folder, its command line and its Command file.  A serial
// run follows the servants' path by a word and the master runs in the
// test's process with a statement more, so these differ between them.
inline const std::set<std::string>& ownStartHeaders()
{
    static const std::set<std::string> headers{"PGNM", "WDIR", "CMDL", "CMDF"};
    return headers;
}

// The headers of two Header Array files that differ
// (harray::testing::differingHeaders) but for those above.
inline std::vector<std::string> differingContents(const std::string& a, const std::string& b)
{
    std::vector<std::string> out = harray::testing::differingHeaders(a, b);
    std::erase_if(out, [](const std::string& h) { return ownStartHeaders().count(services::trimmed(h)) != 0; });
    return out;
}

class MasterHere : public services::testing::RunFixture {
protected:
    // A master's second here.
    static constexpr std::chrono::milliseconds kSecond{10};

    // Runs `program` in `directory` with these words on its command line,
    // its servants started as `servant` with servantWords; the exit code.
    int runMasterHere(const std::string& directory, const std::vector<std::string>& args,
                      const driver::ProgramDescriptor& program, const std::string& servant,
                      const std::vector<std::string>& servantWords = {})
    {
        enterTempDir();
        std::filesystem::current_path(directory);
        services::setSleepHook([this](std::int32_t s) {
            asked_ += s;
            std::this_thread::sleep_for(kSecond * s);
        });
        multistep::setServantLaunch({servant, servantWords});
        services::setProgramArguments(args);
        const int code = expectExit([&] { driver::runProgram(program); });
        multistep::setServantLaunch({});
        return code;
    }
    // What the master's waits took in all.
    std::chrono::milliseconds slept() const { return kSecond * asked_; }
    // What they may take: under a second, but for the polls that wait on
    // servants doing their work, which the sanitizers slow 40 to 60 times
    // (the fixed waits of the protocol stay a small part of either).
    static constexpr std::chrono::milliseconds sleepBudget()
    {
#if defined(__SANITIZE_ADDRESS__)
        return std::chrono::seconds(30);
#else
        return std::chrono::seconds(1);
#endif
    }

    // runWithServants with the master `program` run here, its servants
    // processes of the input's program.
    ServantRuns runWithMasterHere(const std::string& serialDirectory, const std::string& masterDirectory,
                                  const SimInput& in, const driver::ProgramDescriptor& program)
    {
        return runWithServants(serialDirectory, masterDirectory, in,
                               [&](const SimRun& run, const std::vector<std::string>& args, std::string& output) {
                                   const int code = runMasterHere(run.directory, args, program, in.program.executable);
                                   output = terminalText();
                                   return code;
                               });
    }

private:
    std::int64_t asked_ = 0;
};

}  // namespace standin::testing
