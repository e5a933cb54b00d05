/*
 * Prepares the inputs of whole simulation runs and judges what they leave behind. A run's input is
 * put together from the program's manifest closure and a shock statement written as text; after
 * the run, the log, the input files, the work files and the market slack are checked, with the
 * slack's tolerance scaled by the investment total summed from the base data.
 */
#include "programs/tessaly/tests/support/simrun.hpp"

#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"

namespace tessaly::testing {

const SimProgram& tessalyProgram()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const SimProgram program{"tessaly", ZV_TESSALY_MANIFEST, ZV_TESSALY};
    return program;
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(tessalyProgram()); }

std::string policyShock(double percent)
{
    std::ostringstream text;
    // Nine significant digits at most, without trailing zeros: -5.0 is written as "uniform -5 ;".
    text << std::setprecision(9) << "shock x102_dpriceimp(TRD,\"reg01\") = uniform " << percent << " ;";
    return text.str();
}

SimInput policyRun(const std::string& variant, double percent, Method method, const std::vector<int>& steps)
{
    SimInput in;
    in.variant = variant;
    in.closure = manifestCommandKeys().closure;
    in.shocks = policyShock(percent);
    in.sim.method = method;
    in.sim.steps = steps;
    return in;
}

double globalInvestment(const std::string& basedata)
{
    const auto save = harray::testing::readLabelledRealArray(basedata, "H008");
    // An unreadable header is recorded as a failure but does not stop the function, which still
    // returns the sum of whatever values there are.
    EXPECT_TRUE(save.readable) << basedata;
    double total = 0;
    for (const float x : save.values) total += x;
    return total;
}

std::vector<std::string> failuresBesideUpdatedParameters(const std::string& checkOutput)
{
    std::set<std::string> updated;
    std::ifstream in(std::string(ZV_TESSALY_MANIFEST) + "/coefficients.tsv");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
        // The second column holds the name and the sixth the update mark; rows with fewer than six
        // columns are passed over. If the file cannot be opened the set stays empty and every
        // failure is reported.
        if (fields.size() > 5 && fields[5] == "y") updated.insert(fields[1]);
    }
    std::vector<std::string> out;
    std::istringstream lines(checkOutput);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Fails: ")) continue;
        // The name runs from after the seven characters of "Fails: " to the next colon: "Fails:
        // DPARSUM: a parameter outside [" gives DPARSUM.
        const std::string name = line.substr(7, line.find(':', 7) - 7);
        // A line is dropped only when it is a range failure and its name is marked as updated; any
        // other failure of the same parameter is kept.
        if (line.find(": a parameter outside [") == std::string::npos || updated.count(name) == 0) out.push_back(line);
    }
    return out;
}

void expectTheExampleRunEnded(const SimRun& run)
{
    EXPECT_EQ(run.missingInLog({"(Extrapolating from 2, 4 and 6-step solutions.)", "Beginning the extrapolation.",
                                "(Beginning the update after the extrapolation.)",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    const double globinv = globalInvestment(run.path("basedata.har"));
    // The tolerance below is a fraction of this total, so a zero or negative total must end the
    // check first.
    ASSERT_GT(globinv, 0.0);
    standin::testing::expectSlackZero(run, "x132_walras", 1e-5 * globinv);
}

}  // namespace tessaly::testing
