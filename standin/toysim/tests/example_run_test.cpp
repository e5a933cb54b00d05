// The shipped example as users run it: toysim started as a process in a
// fresh copy of examples/toysim with its own Command file (Euler 2-4-6
// extrapolated, one subtotal, levels results): exit code 0, the log's
// start and completion lines, the Solution file's headers in order, CUMS
// and the subtotal column against the hand computation, the updated data,
// the SLC file, no work file left and the inputs unchanged byte for byte.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/reference.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using toysim::Toy;
using namespace toysim::testing;

constexpr double kTolerance = 2e-5;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ToyExample : public services::testing::RunFixture {};

TEST_F(ToyExample, RunsAsTheScriptRunsItAndItsResultsAreTheHandComputedOnes)
{
    std::set<std::string> inputs;
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) {
        fs::copy_file(e.path(), tempPath(e.path().filename().string()));
        inputs.insert(e.path().filename().string());
    }
    const services::testing::ProcessStart start = toysimIn(tempDir());
    const auto run = services::testing::runProcess(start);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::string log = contents(tempPath("toysim.log"));
    for (const char* line : {"Beginning the preliminary pass", "(The program has completed without error.)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // The Solution file: its run headers, closure and shocks before the
    // results, the levels after them.
    const auto sl4 = harray::testing::readHeaderArrayContents(tempPath("toysim.sl4"));
    ASSERT_TRUE(sl4.readable) << run.output;
    std::vector<std::string> order;
    for (const char* h : {"XXWT", "VARS", "SHCK", "SHOC", "001S", "CUMS", "LEVB", "LEVA"}) {
        EXPECT_TRUE(sl4.has(h)) << h;
        order.push_back(h);
    }
    std::vector<std::string> found;
    for (const std::string& h : sl4.headers)
        if (std::find(order.begin(), order.end(), h) != order.end()) found.push_back(h);
    EXPECT_EQ(found, order);

    Simulation s{Method::euler, {2, 4, 6}};
    s.subtotalFirst = true;
    const ToyResults expected = reference(Toy::sim, exampleData(), s);
    std::vector<double> cumulative = expected.column(), subtotal = expected.subtotal;
    cumulative.resize(cumulative.size() - kCom);   // a_y is exogenous
    subtotal.resize(subtotal.size() - kCom);
    const auto cums = harray::testing::readLabelledRealArray(tempPath("toysim.sl4"), "CUMS");
    const auto sub = harray::testing::readLabelledRealArray(tempPath("toysim.sl4"), "001S");
    ASSERT_EQ(cums.values.size(), cumulative.size());
    ASSERT_EQ(sub.values.size(), subtotal.size());
    for (std::size_t i = 0; i < cumulative.size(); ++i) {
        EXPECT_NEAR(cums.values[i], cumulative[i], kTolerance * std::max(1.0, std::abs(cumulative[i]))) << i;
        EXPECT_NEAR(sub.values[i], subtotal[i], kTolerance * std::max(1.0, std::abs(subtotal[i]))) << i;
    }

    // The updated data and the SLC file's pre-simulation values.
    const auto vom = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "VOM_");
    ASSERT_EQ(vom.values.size(), 6u);
    const auto slc = harray::testing::readHeaderArrayContents(tempPath("toysim.slc"));
    EXPECT_TRUE(slc.readable);
    for (int r = 0; r < kReg; ++r)
        for (int c = 0; c < kCom; ++c) {
            const double v = expected.updated.vom[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            EXPECT_NEAR(vom({c + 1, r + 1}), v, kTolerance * v) << c << "," << r;
        }

    // No work file is left, and every input is as it was shipped.
    for (const auto& e : fs::directory_iterator(tempDir())) {
        const std::string name = e.path().filename().string();
        if (inputs.count(name)) {
            EXPECT_EQ(contents(e.path().string()), contents(std::string(ZV_TOYSIM_EXAMPLE) + "/" + name)) << name;
            continue;
        }
        // The Command file asks for the updated terminal data (STK's) too.
        const std::set<std::string> results = {"toysim.log",       "toysim.log.lock", "toysim.sl4",      "toysim.sl4.lock", "toysim.cmf.lock", "basedata-upd.lock", "toysim-term.lock",
                                               "toysim.slc",       "basedata-upd.har", "toysim-term.txt"};
        EXPECT_TRUE(results.count(name) || name.starts_with(".")) << "left behind: " << name;
    }
}

// A second run in the same folder opens the log of the first afresh and
// says so on one line, the name as the Command file gives it.
TEST_F(ToyExample, ASecondRunTellsOfTheLogItReplacesOnOneLine)
{
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
        fs::copy_file(e.path(), tempPath(e.path().filename().string()));
    const services::testing::ProcessStart start = toysimIn(tempDir());
    ASSERT_EQ(services::testing::runProcess(start).exitCode, 0);
    const auto second = services::testing::runProcess(start);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("\n   (Existing file 'toysim.log' has been deleted.)\n"), std::string::npos)
        << second.output;
}

// A symbolic link at each name the run makes in place (its work files and
// its log), whether what it leads to exists or not: each link goes with
// its line, the run ends as one without them does, and nothing is written
// or made through a link.
TEST_F(ToyExample, ALinkAtANameTheRunMakesInPlaceGoesWhateverItLeadsTo)
{
    const auto copy = [&](const std::string& name) {
        const std::string dir = tempPath(name);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
            fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
        return dir;
    };
    const services::testing::ProcessStart start = toysimIn(copy("probe"));
    const std::set<std::string> names = services::testing::namesMadeInPlace(start, ".", tempPath("probe.out"));
    SCOPED_TRACE(::testing::PrintToString(names));
    const std::string outside = tempPath("outside");
    fs::create_directories(outside);
    services::testing::expectLinksAtNamesMadeInPlaceGo(start, names, [&](const std::string& kind) { return copy("links-" + kind); },
                                                       outside);
}

}  // namespace
