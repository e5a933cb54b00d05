/*
 * Wraps each servant test in a run of its own: set-up enters a temporary directory before
 * installing, and tear-down ends the servants before the base fixture's tear-down. Between them
 * becomeMaster fills the shared mslave block.
 */
#include "multistep/tests/support/servant_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "blocks/mslave.hpp"
#include "multistep/install.hpp"
#include "multistep/servants.hpp"

namespace multistep::testing {

void ServantFixture::SetUp()
{
    RunFixture::SetUp();
    startRun();
    enterTempDir();
    install();
}

void ServantFixture::TearDown()
{
    // Whatever a test left running is stopped and reaped here, as the
    // run's stop would.
    masterEndServants(false);
    setServantLaunch({});
    RunFixture::TearDown();
}

void ServantFixture::becomeMaster(const std::vector<int>& slots, const std::string& solutionFile)
{
    auto& ms = blocks::mslave();
    ms.ismaster = 1;
    ms.dokmstslbyslave = {0, 0, 0};
    // Slots count from 1 and the arrays from 0: {1, 3} gives the flags {1, 0, 1} and a count of 2;
    // a slot of 0 would index out of bounds.
    for (int k : slots) {
        ms.dokmstslbyslave[static_cast<std::size_t>(k - 1)] = 1;
        ms.slavekmstsl[static_cast<std::size_t>(k - 1)] = k;
    }
    ms.numberslaves = static_cast<std::int32_t>(slots.size());
    ms.maxnumberslaves = ms.numberslaves;
    services::ErrMsg err;
    masterslavefilenames(solutionFile, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
}

std::vector<std::string> ServantFixture::entries(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a directory that cannot be opened gives an empty list, not an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ServantFixture::firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    // A missing file leaves the line empty.
    std::getline(in, line);
    return line;
}

}  // namespace multistep::testing
