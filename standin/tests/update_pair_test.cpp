// Two UPDATE statements of one coefficient in one routine (as the model
// updating VFM has): on the simulating toy, the update of VOM split into
// two consecutive statements of one routine.  The validator takes the
// pair, and only as one routine's consecutive statements with the range
// check and the further writes on the later one; the statement file holds
// both token groups, then one update-mode write and the check; D15 lists
// both statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/validate.hpp"
#include "standin/writer.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

// toy-sim's first update (VOM, range-checked, one further write) as two
// statements: the earlier (statement 10, line 38) without the check and
// the write, the later as it was.
void splitVom(Manifest& m)
{
    UpdateRow first = m.updates[0];
    first.ig = 10;
    first.igLine = 38;
    first.rangeChecked = false;
    first.writes.clear();
    m.updates.insert(m.updates.begin(), first);
}

class UpdatePair : public services::testing::RunFixture {
protected:
    void load(void (*change)(Manifest&))
    {
        ErrMsg err;
        loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m_, err);
        ASSERT_OK(err);
        change(m_);
        deriveAll(m_, d_, err);
        ASSERT_OK(err);
    }
    Manifest m_;
    Derived d_;
};

TEST_F(UpdatePair, TwoStatementsOfOneCoefficientInOneRoutineValidate)
{
    ASSERT_NO_FATAL_FAILURE(load(&splitVom));
    ErrMsg err;
    validate(m_, d_, err);
    EXPECT_OK(err);
    EXPECT_TRUE(updateContinues(m_, 0));
    EXPECT_FALSE(updateContinues(m_, 1));
}

TEST_F(UpdatePair, OnlyConsecutiveStatementsOfOneRoutineWithTheCheckOnTheLast)
{
    struct Case {
        const char* what;
        void (*change)(Manifest&);
        const char* message;
    };
    const Case cases[] = {
        {"the pair in two routines",
         [](Manifest& m) {
             splitVom(m);
             m.updates[0].tag = "UP_VOM0";
         },
         "E-C18 toy-sim: VOM updated 2 times"},
        {"the pair apart",
         [](Manifest& m) {
             splitVom(m);
             std::swap(m.updates[1], m.updates[2]);
         },
         "E-C18 toy-sim: VOM updated 2 times"},
        {"the check on the earlier",
         [](Manifest& m) {
             splitVom(m);
             m.updates[0].rangeChecked = true;
         },
         "E-C18 toy-sim: VOM: check or writes before its last UPDATE"},
        {"a further write after the earlier",
         [](Manifest& m) {
             splitVom(m);
             m.updates[0].writes = m.updates[1].writes;
         },
         "E-C18 toy-sim: VOM: check or writes before its last UPDATE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(load(k.change));
        ErrMsg err;
        validate(m_, d_, err);
        EXPECT_EQ(services::trimmed(err.text()), k.message);
    }
}

// "BUPD": the token groups of statements 10 and 11, then the one
// update-mode write ("ud"), the further write ("uw") and the check ("cv")
// after the later; then STK's.  D15 counts three statements.
TEST_F(UpdatePair, TheStatementFileHoldsBothGroupsThenOneWrite)
{
    ASSERT_NO_FATAL_FAILURE(load(&splitVom));
    ErrMsg err;
    const int u = harray::testing::openUnit(tempPath("pair.axs"), true, false);
    RecordMap map;
    writeStatementHead(u, m_, d_, "", map, err);
    if (!err.isError()) writeStatementRecords(u, m_, d_, map, err);
    if (!err.isError()) writeSimulationPhases(u, m_, d_, map, err);
    ASSERT_OK(err);
    std::vector<std::string> seen;
    for (const MapEntry& e : map) {
        if (e.phase != "BUPD" || e.kind == "tag") continue;
        const std::string item = e.what + " " + e.kind;
        if (seen.empty() || seen.back() != item) seen.push_back(item);
    }
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0].substr(0, 3), "10 ");
    EXPECT_EQ(seen[1].substr(0, 3), "11 ");
    EXPECT_EQ(seen[0].substr(3), seen[1].substr(3));   // two token groups alike
    EXPECT_EQ(seen[2], "11 ud");
    EXPECT_EQ(seen[3], "11 uw");
    EXPECT_EQ(seen[4], "11 cv");
    for (const std::string& s : seen) EXPECT_FALSE(s == "10 ud" || s == "10 uw" || s == "10 cv") << s;
}

}  // namespace
