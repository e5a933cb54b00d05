// The simulation toy's shipped Command file, as synthdb writes it from
// toy-sim's "command" keys, read by the start-up readers of a simulating
// program: every statement is taken, and it asks for what the example is
// (Euler 2-4-6 extrapolated, a closure and a shock, one subtotal, levels
// results).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpf1.hpp"
#include "command/genopts.hpp"
#include "command/methods.hpp"
#include "command/scans.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

class ToySimExample : public command::testing::CmfFixture {};

TEST_F(ToySimExample, CommandFileAsksForTheExample)
{
    enterTempDir();
    std::ifstream in(std::string(ZV_MANIFEST_DIR) + "/../../examples/toysim/toysim.cmf");
    ASSERT_TRUE(in);
    // The log line (synthdb's, as for every program) would start a log of
    // the run, which this reading has not: it is left out.
    services::testing::Lines lines;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("log file")) lines.push_back(line);
    ASSERT_EQ(lines.size(), 12u);
    ErrMsg err = load(lines);
    ASSERT_OK(err);
    services::zvscmf(1);
    services::assign(services::zvbas1().cmdfil, tempPath("run.cmf"));

    command::GeneralOptions options;
    command::pqopcf(options, "toysim identity", err);
    ASSERT_OK(err);
    EXPECT_EQ(options.levelsResults, 1);

    int closure = 0, shock = 0, dataShock = 0;
    command::pqclos(closure, shock, dataShock, err);
    ASSERT_OK(err);
    EXPECT_EQ(closure, 1);
    EXPECT_EQ(shock, 1);
    EXPECT_EQ(dataShock, 0);
    std::int32_t subtotals = 0;
    command::pqcsbt(1, 1, subtotals, services::pqdebg(), err);
    ASSERT_OK(err);
    EXPECT_EQ(subtotals, 1);

    command::RunOverrides overrides;
    command::MethodSettings method;
    command::AccuracySettings accuracy;
    std::int32_t recl = 0;
    command::pqondfMethods(1, 1, overrides, method, accuracy, recl, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmed(tables::hsinc1().method), "euler");
    const auto& mstsl = tables::hsinc5().mstsl;
    ASSERT_EQ(blocks::pqpf1()(7), 3);
    EXPECT_EQ((std::vector<std::int32_t>(mstsl.begin(), mstsl.begin() + 3)), (std::vector<std::int32_t>{2, 4, 6}));
    EXPECT_EQ(method.extrapolating, 1);
}

}  // namespace
