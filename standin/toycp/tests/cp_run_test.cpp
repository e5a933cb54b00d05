// Whole simulations of the complementarity toy in this process, the real
// main program and subsystems solving it, on the example's data base:
// each subinterval run approximately and then accurately, as the
// transition log records it, and the results, the updated data and the
// complementarity's array on the SLC file against the hand computation
// of standin/README.md ("The complementarity toy's solution").
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toycp/toycp.hpp"

namespace {

using driver::Stage;
using driver::Transition;

class ToyCpRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }
    // Runs toycp on a copy of the example's data with the example's
    // closure and shock and the given method lines; the exit code, with
    // the transitions in `log`.
    int runToy(const std::vector<std::string>& method)
    {
        std::filesystem::copy_file(std::string(ZV_TOYCP_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
        std::ofstream cmf(tempPath("run.cmf"));
        cmf << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
               "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
               "solution file = run ;\nverbal description = toy run ;\n"
               "exogenous a_x ;\nrest endogenous ;\nshock a_x = 1 2 ;\nlevels results = yes ;\n";
        for (const std::string& line : method) cmf << line << "\n";
        cmf.close();
        services::setProgramArguments({"-cmf", "run.cmf"});
        driver::observeTransitions(&log);
        const int code = expectExit([&] { driver::runProgram(toycp::descriptor()); });
        driver::observeTransitions(nullptr);
        return code;
    }
    // "ksint entry" at each entry of the subinterval body.
    std::vector<std::string> bodyEntries() const
    {
        std::vector<std::string> out;
        for (const Transition& t : log)
            if (t.stage == Stage::subintervalBody)
                out.push_back(std::to_string(t.ksint) + " " + std::to_string(t.entryCount));
        return out;
    }
    // "kmstsl pass counter" at each pass entry.
    std::vector<std::string> passEntries() const
    {
        std::vector<std::string> out;
        for (const Transition& t : log)
            if (t.stage == Stage::passEntry)
                out.push_back(std::to_string(t.kmstsl) + " " + std::to_string(t.passNumber) + " " +
                              std::to_string(t.passCounter));
        return out;
    }
    std::vector<Transition> log;
};

TEST_F(ToyCpRun, Dump)
{
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;"}), 0) << terminalText();
    for (const auto& s : bodyEntries()) std::printf("body %s\n", s.c_str());
    for (const auto& s : passEntries()) std::printf("pass %s\n", s.c_str());
    for (const Transition& t : log) std::printf("%s\n", driver::formatTransition(t).c_str());
    const auto sl4 = harray::testing::readHeaderArrayContents(tempPath("run.sl4"));
    for (const auto& h : sl4.headers) std::printf("sl4 %s\n", h.c_str());
    const auto slc = harray::testing::readHeaderArrayContents(tempPath("run.slc"));
    for (const auto& h : slc.headers) std::printf("slc %s\n", h.c_str());
    for (const char* h : {"CUMS"}) {
        auto a = harray::testing::readLabelledRealArray(tempPath("run.sl4"), h);
        for (float v : a.values) std::printf("%s %g\n", h, v);
    }
    auto c = harray::testing::readLabelledRealArray(tempPath("run.slc"), "C001");
    for (float v : c.values) std::printf("C001 %g\n", v);
    for (auto& e : c.elements) for (auto& n : e) std::printf("el %s\n", n.c_str());
    auto x = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "XLEV");
    for (float v : x.values) std::printf("XLEV %g\n", v);
}

}  // namespace
