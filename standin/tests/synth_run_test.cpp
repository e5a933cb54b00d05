// synthdb and the example check started as processes: the tool's exit
// codes and messages, and the check of a shipped example seeing a change.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"
#include "standin/tests/support/synth_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using standin::testing::fileBytes;

const std::string kCore = std::string(ZV_MANIFEST_DIR) + "/toy-core";

using SynthRun = standin::testing::SynthFixture;

// The committed toy example passes its reproducibility check, and fails it
// once one value of its data file is changed.
TEST_F(SynthRun, ShippedExampleCheckSeesAChangedValue)
{
    const std::string copy = tempPath("example");
    fs::copy(ZV_TOY_EXAMPLE, copy);
    auto check = [&] {
        services::testing::ProcessStart p;
        p.program = ZV_CMAKE_COMMAND;
        p.args = {"-DSYNTHDB=" ZV_SYNTHDB, "-DPROGRAM=toycore", "-DVARIANT=micro", "-DMANIFEST=" + kCore,
                  "-DCOMMITTED=" + copy, "-DOUTPUT=" + tempPath("regenerated"), "-P", ZV_EXAMPLE_CHECK};
        p.directory = tempDir();
        return services::testing::runProcess(p);
    };
    const auto same = check();
    EXPECT_EQ(same.exitCode, 0) << same.output;

    // The last value of the data file sits just before the last record's closing length.
    std::string bytes = fileBytes(copy + "/basedata.har");
    ASSERT_GT(bytes.size(), 8u);
    float value = 0;
    std::memcpy(&value, bytes.data() + bytes.size() - 8, 4);
    value += 1.0f;
    std::memcpy(bytes.data() + bytes.size() - 8, &value, 4);
    std::ofstream(copy + "/basedata.har", std::ios::binary | std::ios::trunc) << bytes;
    const auto changed = check();
    EXPECT_NE(changed.exitCode, 0);
    EXPECT_NE(changed.output.find("basedata.har differs"), std::string::npos)
        << changed.output;
}

// The tool's exit codes: 2 for a wrong command line, 1 for a failure, with
// the message on the error stream.
TEST_F(SynthRun, ToolExitCodes)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* output;
    };
    const std::string out = tempPath("tool");
    fs::create_directories(out);
    const std::vector<Case> cases = {
        {{"--program", "toycore"}, 2, "usage: synthdb"},
        {{"--program", "toycore", "--manifest", kCore, "--variant", "micro", "--reg", "x", "--out", out}, 2, "usage"},
        {{"--program", "toy", "--manifest", kCore, "--variant", "micro", "--out", out}, 1,
         "E-Manifest is of program toycore, not toy"},
        {{"--program", "toycore", "--manifest", kCore, "--variant", "micro", "--reg", "1", "--out", out}, 1,
         "E-Sizes: REG needs at least 2 regions"},
        {{"--program", "toycore", "--manifest", kCore, "--variant", "micro", "--reg", "20", "--trd", "20", "--out", out,
          "--check"},
         0, "Size collision: REG=TRD (20)\nChecked 17 sets, 42 arrays, 17 identities (exactly)"},
    };
    for (const auto& c : cases) {
        services::testing::ProcessStart p;
        p.program = ZV_SYNTHDB;
        p.args = c.args;
        p.directory = tempDir();
        const auto r = services::testing::runProcess(p);
        EXPECT_EQ(r.exitCode, c.code) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
}

}  // namespace
