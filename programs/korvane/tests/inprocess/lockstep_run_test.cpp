// korvane's update drivers in lockstep with the simulating pair in a whole
// simulation in this process: every call of m00028 to m00030 (Euler in 2
// steps: the first step's updates with their update-mode writes not due,
// the last's with them due) reads exactly the records the pair's map gives
// its UPDATE statements, each statement's own (its token group, its
// update-mode writes and its range check) between its marks.  The data
// statements' tables the writes need are the pair's here, as the program
// reads them.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqun1.hpp"
#include "driver/genupdate.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/inprocess/inprocess_run.hpp"
#include "services/recordprobe.hpp"

namespace {

using driver::testing::MappedStatement;

// What one call of an update driver read.
struct UpdateCall {
    int driver = 0;
    bool writesDue = false;
    std::int32_t step = 0;
    std::vector<std::vector<std::int64_t>> statements;
    std::string error;
    bool continued = true;   // the continue flag after the call
};

std::vector<UpdateCall> gCalls;

class KorvaneUpdateLockstep : public korvane::testing::InProcessRun {
protected:
    // The update drivers wrapped so that each call is probed on the
    // Statement file's unit.
    static driver::NumberedDrivers probedDrivers()
    {
        driver::NumberedDrivers drivers = korvane::numberedDrivers();
        for (int n : {28, 29, 30}) {
            const auto inner = drivers.updates.at(n);
            drivers.updates[n] = [inner, n](driver::UpdateArguments& args, services::ErrMsg& err) {
                UpdateCall call;
                call.driver = n;
                call.writesDue = driver::lastPassWrites(args);
                call.step = args.step;
                const bool probing = services::startRecordProbe(blocks::pqun1()(blocks::un1::kAuxStatement));
                inner(args, err);
                if (probing) {
                    call.statements = driver::testing::probedStatements();
                    services::stopRecordProbe();
                }
                call.error = std::string(err.trimmed());
                call.continued = args.continueSubinterval != 0;
                gCalls.push_back(call);
            };
        }
        return drivers;
    }
};

// The map's UPDATE statements of one driver.
std::vector<MappedStatement> mappedUpdates(int driver)
{
    const std::string tag = "M000" + std::to_string(driver);
    std::vector<MappedStatement> out;
    for (const MappedStatement& s : driver::testing::readRecordMap(ZV_KORVANE_PAIR_MAP, "BUPD"))
        if (s.driver == tag) out.push_back(s);
    return out;
}

TEST_F(KorvaneUpdateLockstep, EveryUpdateDriverReadsExactlyItsStatementsRecordsInBothModes)
{
    gCalls.clear();
    korvane::testing::SimInput in;
    in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
    in.sim.method = korvane::testing::Method::euler;
    in.sim.steps = {2};
    EXPECT_EQ(run(probedDrivers(), in), 0) << terminalText();

    std::set<std::pair<int, bool>> seen;
    std::size_t statements = 0;
    for (const UpdateCall& c : gCalls) {
        SCOPED_TRACE("M000" + std::to_string(c.driver) + " step " + std::to_string(c.step) +
                     (c.writesDue ? ", writes due" : ", writes not due"));
        EXPECT_EQ(c.error, "");
        const std::vector<MappedStatement> map = mappedUpdates(c.driver);
        ASSERT_FALSE(map.empty());
        EXPECT_EQ(driver::testing::compareLockstep(map, c.statements), "");
        seen.insert({c.driver, c.writesDue});
        if (c.writesDue) statements += map.size();
    }
    // Each driver in both modes, and the 66 UPDATE statements of the
    // manifest once per step.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(statements, 66u);
}

// VST made negative before the first call of m00028 (Gragg in 2, 4 and 6
// steps with automatic accuracy): the range check after VST's write clears
// the continue flag once, m00028 stops after VST's statement having read
// exactly the records of its first two, the later drivers are not called
// in that step, and the subinterval redone (from the data as it began, VST
// no longer negative) reads every driver's records in lockstep again.
TEST_F(KorvaneUpdateLockstep, AFailedRangeCheckAfterVstStopsTheStepsUpdatesOnce)
{
    gCalls.clear();
    driver::NumberedDrivers drivers = probedDrivers();
    const auto m00028 = drivers.updates.at(28);
    static bool negated;
    negated = false;
    drivers.updates[28] = [m00028](driver::UpdateArguments& args, services::ErrMsg& err) {
        if (!negated) {
            auto& vst = korvane::storage().real(14);
            vst(1, 1) = -vst(1, 1) - 1.0f;
            negated = true;
        }
        m00028(args, err);
    };
    korvane::testing::SimInput in;
    in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
    in.sim.method = korvane::testing::Method::gragg;
    in.sim.steps = {2, 4, 6};
    in.sim.lines = {"automatic accuracy = yes ;"};
    EXPECT_EQ(run(drivers, in), 0) << terminalText();
    for (const char* line : {" %% Test that updated values of VST GE 0.0 fails since", "Redoing this subinterval."})
        EXPECT_TRUE(terminalHas(line)) << line;

    ASSERT_GE(gCalls.size(), 2u);
    const UpdateCall& failed = gCalls.front();
    EXPECT_EQ(failed.driver, 28);
    EXPECT_EQ(failed.error, "");
    EXPECT_FALSE(failed.continued);
    std::vector<MappedStatement> throughVst = mappedUpdates(28);
    ASSERT_GE(throughVst.size(), 2u);
    throughVst.resize(2);   // S01141 (VERNUM), then S01142 (VST) and its range check
    EXPECT_EQ(driver::testing::compareLockstep(throughVst, failed.statements), "");
    // The redone subinterval begins with m00028 again.
    EXPECT_EQ(gCalls[1].driver, 28);
    std::size_t due = 0;
    for (std::size_t k = 1; k < gCalls.size(); ++k) {
        const UpdateCall& c = gCalls[k];
        SCOPED_TRACE("call " + std::to_string(k) + ": M000" + std::to_string(c.driver) + " step " +
                     std::to_string(c.step));
        EXPECT_EQ(c.error, "");
        EXPECT_TRUE(c.continued);
        EXPECT_EQ(driver::testing::compareLockstep(mappedUpdates(c.driver), c.statements), "");
        if (c.writesDue) ++due;
    }
    // Each of the three solutions of the extrapolation ends with the
    // writes due in all three drivers.
    EXPECT_GE(due, 9u);
}

}  // namespace
