// A master's run for the servant tests: a fresh run in a private
// directory, this process the master of the slots asked for, the names
// formed from the Solution file "sim.sl4".
#pragma once

#include <string>
#include <vector>

#include "services/tests/support/run_fixture.hpp"

namespace multistep::testing {

class ServantFixture : public services::testing::RunFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes this run the master of the slots given (1..3) and forms the
    // names from the Solution file.
    void becomeMaster(const std::vector<int>& slots, const std::string& solutionFile = "sim.sl4");
    // The names of the entries of a directory, sorted.
    static std::vector<std::string> entries(const std::string& dir);
    static std::string firstLine(const std::string& path);
};

}  // namespace multistep::testing
