// The option table's rows whose path differs on a large model, on korvane's
// shipped example (Gragg 2-4-6 extrapolated) run as a process: the rows of
// the library's table of debug switches marked so, each against the same
// method's run without it, and the scaling of the equations against the
// unscaled run.  On both shipped examples (micro and spread) the rows that
// state a bound on a large model's results, each held to it, and the rows
// that fail a run on purpose, as the toys' table checks them
// (standin/toysim/tests/support/optiontable.hpp; debug option 43, which
// needs equal passes, is refused by Gragg's method).  The room shortage of
// debug option 109 makes the solver count a shortage out instead of growing
// its arrays: the pass is redone with larger arrays on the matrix as it was
// prepared, and the results are the run's without it.  Debug option 177
// times six decompositions and stops: the earlier run's results in the
// folder keep their names.  The scaled equations: the results move from the
// unscaled run's by less than the unscaled run's own extrapolation moves
// them from 2-4-6 to 4-6-8 steps, and the accuracy summary counts no result
// the worse for it.  By hand, with the rest of the table:
//
//     ctest --test-dir build -R OptionTable
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/debugswitches.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/optiontable.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::DebugEffect;
using services::DebugSwitch;

struct KorvaneRun {
    int exitCode = -1;
    std::string output, log;
    std::string folder;
};

class KorvaneOptionTable : public services::testing::RunFixture {
protected:
    // The example in `name` with `extra` in its Command file (a statement
    // with the same words before its "=" as one of the example's replaces
    // it).
    KorvaneRun run(const std::string& name, const std::vector<std::string>& extra)
    {
        KorvaneRun r;
        r.folder = tempPath(name);
        fs::remove_all(r.folder);
        const toysim::testing::ToyProcessRun done =
            toysim::testing::runToyProcess({ZV_KORVANE, ZV_KORVANE_EXAMPLE, "korvane"}, r.folder, extra);
        r.exitCode = done.exitCode;
        r.output = done.output;
        r.log = done.log;
        return r;
    }

    // The cumulative results of a run.
    std::vector<float> results(const KorvaneRun& r)
    {
        startRun();   // the Header Array readers of the test need a run's flags
        return harray::testing::readLabelledRealArray(r.folder + "/korvane.sl4", "CUMS").values;
    }

    // The largest difference of two runs' results, relative to the larger
    // of 1 and the value.
    double largestDifference(const KorvaneRun& a, const KorvaneRun& b)
    {
        const std::vector<float> x = results(a), y = results(b);
        if (x.empty() || x.size() != y.size()) return INFINITY;
        double most = 0.0;
        for (std::size_t k = 0; k < x.size(); ++k)
            most = std::max(most, std::fabs(static_cast<double>(x[k]) - y[k]) /
                                      std::max({1.0, std::fabs(static_cast<double>(x[k]))}));
        return most;
    }
};

// The results the accuracy summaries judge accurate to no figure.
int accurateToNoFigure(const std::string& log)
{
    const std::regex line(R"((\d+) results are judged accurate to 0 figures)");
    int n = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        n += std::stoi((*it)[1]);
    return n;
}

TEST_F(KorvaneOptionTable, LargeModelRowsEndAsTheirSwitchSays)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    const KorvaneRun without = run("without", {});
    ASSERT_EQ(without.exitCode, 0) << without.output;
    for (const DebugSwitch& s : services::kDebugSwitches) {
        if ((s.scope & services::kScopeLargeModel) == 0) continue;
        SCOPED_TRACE("debug options = " + std::to_string(s.number) + " ; (" + std::string(s.name) + ")");
        const std::string name = "o" + std::to_string(s.number);
        std::vector<std::string> line = {"debug options = " + std::to_string(s.number) + " ;"};
        if (s.effect == DebugEffect::stop) {
            // Room for the six decompositions, which may not grow it.
            line.push_back("start with MMNZ = 300000 ;");
            // In the folder of an earlier run, whose results it keeps.
            const std::vector<std::string> kept = {"korvane.sl4", "basedata-upd.har", "results.har"};
            fs::create_directories(tempPath(name));
            for (const std::string& f : kept) fs::copy_file(without.folder + "/" + f, tempPath(name + "/" + f));
            const toysim::testing::ToyProcessRun r =
                toysim::testing::runToyProcess({ZV_KORVANE, ZV_KORVANE_EXAMPLE, "korvane"}, tempPath(name), line);
            EXPECT_EQ(r.output.find("internal error"), std::string::npos);
            EXPECT_NE(r.output.find("(This run has no results"), std::string::npos) << r.output;
            for (const std::string& f : kept)
                EXPECT_EQ(services::testing::fileBytes(tempPath(name + "/" + f)),
                          services::testing::fileBytes(without.folder + "/" + f))
                    << f;
            continue;
        }
        const KorvaneRun r = run(name, line);
        ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
        EXPECT_EQ(r.output.find("internal error"), std::string::npos);
        // Single-precision solves on another pivot order.
        EXPECT_LT(largestDifference(without, r), toysim::testing::solveTolerance(s, false));
    }
}

TEST_F(KorvaneOptionTable, ScaledEquationsKeepTheResults)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    const std::vector<std::vector<std::string>> settings = {
        {}, {"subintervals = 2 ;"}, {"automatic accuracy = yes ;"}, {"IZ1 = no ;"}};
    int n = 0;
    for (const std::vector<std::string>& setting : settings) {
        const std::string name = setting.empty() ? "example" : setting.front();
        SCOPED_TRACE(name);
        const auto with = [&](std::vector<std::string> more) {
            more.insert(more.end(), setting.begin(), setting.end());
            return more;
        };
        const std::string folder = "s" + std::to_string(n++);
        const KorvaneRun plain = run(folder + "plain", with({}));
        const KorvaneRun longer = run(folder + "longer", with({"steps = 4 6 8 ;"}));
        const KorvaneRun scaled = run(folder + "scaled", with({"scale equations = yes ;"}));
        for (const KorvaneRun* r : {&plain, &longer, &scaled}) ASSERT_EQ(r->exitCode, 0) << r->output;
        const double extrapolation = largestDifference(plain, longer);
        const double scaling = largestDifference(plain, scaled);
        std::cout << "[ figures  ] " << name << ": 2-4-6 against 4-6-8 steps " << extrapolation
                  << ", scaled against unscaled " << scaling << "; accurate to 0 figures: "
                  << accurateToNoFigure(plain.log) << " unscaled, " << accurateToNoFigure(scaled.log) << " scaled\n";
        EXPECT_LE(scaling, extrapolation);
        EXPECT_LE(accurateToNoFigure(scaled.log), accurateToNoFigure(plain.log));
    }
}

class KorvaneOptionTableOnExamples : public services::testing::RunFixture,
                                     public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(KorvaneOptionTableOnExamples, BoundedAndFaultRowsEndAsTheirSwitchSays)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    using namespace toysim::testing;
    walkShard(ToyProgram{ZV_KORVANE, GetParam().second, "korvane"}, tempPath("table"),
              TableShard{"largemodel", "gragg", {}, largeModelRow, true});
}

INSTANTIATE_TEST_SUITE_P(Examples, KorvaneOptionTableOnExamples,
                         ::testing::Values(std::pair<std::string, std::string>{"micro", ZV_KORVANE_EXAMPLE},
                                           std::pair<std::string, std::string>{"spread", ZV_KORVANE_SPREAD_EXAMPLE}),
                         [](const auto& info) { return info.param.first; });

}  // namespace
