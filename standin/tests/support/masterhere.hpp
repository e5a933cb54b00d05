// A simulating program run as a master in the test process, its servants
// processes of the program's executable.  The protocol's waits are all the
// master's: here a master's second is 10 ms (the sleep hook; a servant's
// own waits take no time).  The fixture counts what the protocol's fixed
// pauses asked for, which the run alone decides, so that a test checks
// what they took in all; the polls that wait for servants at their work,
// as many as the machine's speed makes them, are not counted
// (multistep/tests/support/servant_pauses.hpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "driver/program.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/servant_pauses.hpp"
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
        services::setSleepHook(pauses_.hook());
        multistep::setServantLaunch({servant, servantWords});
        services::setProgramArguments(args);
        const int code = expectExit([&] { driver::runProgram(program); });
        multistep::setServantLaunch({});
        return code;
    }
    // What the protocol's fixed pauses took in all (4 seconds a servant
    // started: 40 ms here).
    std::chrono::milliseconds slept() const { return pauses_.fixedTime(); }
    // What they may take: a hundred of the master's seconds.  They do not
    // grow with the machine's load or a sanitizer's slowness.
    static constexpr std::chrono::milliseconds sleepBudget() { return kSecond * 100; }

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
    multistep::testing::ServantPauses pauses_{kSecond};
};

}  // namespace standin::testing
