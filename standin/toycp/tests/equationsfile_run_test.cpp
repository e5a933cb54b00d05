// The Equations file of a complementarity run: toycp started as a process
// on its shipped example with "equations file = ceq ;".  The approximate
// run's first pass writes the file; the accurate run's first pass, which
// starts the subinterval again, writes it no more (it once stopped the run
// as an internal error, "the file written twice"), and the run's results
// are those of the run without the file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

using namespace toysim::testing;

const ToyProgram kToycp{ZV_TOYCP, ZV_TOYCP_EXAMPLE, "toycp"};

class ToyCpEquationsFile : public services::testing::RunFixture {};

TEST_F(ToyCpEquationsFile, IsWrittenOnceAndChangesNoResult)
{
    for (const char* steps : {"steps = 2 ;", "steps = 2 4 6 ;"}) {
        SCOPED_TRACE(steps);
        const std::string plain = tempPath(std::string("plain ") + steps), with = tempPath(std::string("with ") + steps);
        const ToyProcessRun a = runToyProcess(kToycp, plain, {steps});
        ASSERT_EQ(a.exitCode, 0) << a.output;
        const ToyProcessRun b = runToyProcess(kToycp, with, {steps, "equations file = ceq ;"});
        ASSERT_EQ(b.exitCode, 0) << b.output;
        EXPECT_EQ(occurrences(b.log, "(Writing the Equations file.)"), 1u) << b.log;
        EXPECT_NE(b.log.find("(Equations file is 'ceq.eq4'.)"), std::string::npos);
        EXPECT_GT(std::filesystem::file_size(with + "/ceq.eq4"), 0u);
        for (const char* file : {"toycp.sl4", "toycp.slc", "basedata-upd.har"}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(differingHeaders(plain + "/" + file, with + "/" + file), std::vector<std::string>{});
        }
    }
}

}  // namespace
