// Variable and equation information headers in both write types, from a
// small model's tables.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/varinfo.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace hat = harray::testing;

using auxfiles::testing::msg;

// Fills the run tables with three variables, three equation blocks and three sets, small enough
// that each expected header can be worked out by hand. The tests share this model, and SetUp
// builds it anew for each of them, so a test may alter the tables freely.
class VarInfoTest : public auxfiles::testing::AuxRunTest {
protected:
    void SetUp() override
    {
        AuxRunTest::SetUp();
        ErrMsg err;
        // The sizes must agree with the counts set below: the variables have 1 + 2 + 1 = 4
        // arguments and the equation blocks 1 + 1 + 0 = 2.
        tables::allvc(3, err);
        tables::allvcs(4, err);
        tables::alleq(3, err);
        tables::alleqs(2, err);
        tables::allst("p", 3, err);
        ASSERT_FALSE(err.isError()) << err.text();
        auto& m = tables::hsinc1();
        auto& t = tables::hsinc5();
        m.numvc = 3;
        const char stat[] = {'c', 'o', 'b'};
        const std::int32_t nind[] = {1, 2, 1};
        for (int v = 1; v <= 3; ++v) {
            m.vcstat(v) = stat[v - 1];
            m.vcnind(v) = nind[v - 1];
            m.vclb(v) = services::padded("variable " + std::to_string(v), 80);
        }
        // Argument sets lie end to end in variable order, so v1 owns entry 1, v2 entries 2 and 3,
        // and v3 entry 4. Because v2 is unselected but has arguments, a collector that failed to
        // step over them would give v3 the wrong set.
        m.vcstn(1) = 2;   // v1
        m.vcstn(2) = 1;   // v2, not selected
        m.vcstn(3) = 2;
        m.vcstn(4) = 3;   // v3
        m.numeq = 3;
        const char estat[] = {'c', 'b', 'o'};
        const std::int32_t eind[] = {1, 1, 0};
        const std::int32_t neq[] = {4, 3, 0};
        for (int e = 1; e <= 3; ++e) {
            m.eqstat(e) = estat[e - 1];
            m.eqnind(e) = eind[e - 1];
            m.neq(e) = neq[e - 1];
            m.eqnam(e) = services::padded("E" + std::to_string(e), 20);
            m.eqlb(e) = services::padded("equation", 80);
        }
        // E1 ranges over set 3 and E2 over set 1; E3 has no quantifier and so no entry here.
        m.eqstn(1) = 3;
        m.eqstn(2) = 1;
        t.numst = 3;
        t.stpostsim(1) = 'n';
        t.stpostsim(2) = 'y';   // left out of the files: order number 0
        t.stpostsim(3) = 'n';
    }
    // Reads n integers of a header. The buffer keeps at least one element even for n = 0, and is
    // cut back to n before the comparison.
    std::vector<std::int32_t> ints(int unit, const std::string& header, std::int32_t n)
    {
        std::vector<std::int32_t> v(static_cast<std::size_t>(std::max(n, 1)));
        std::string longName(70, ' ');
        ErrMsg err;
        harray::getimc(unit, header, v, static_cast<std::int32_t>(v.size()), 1, n, 1, longName, err);
        EXPECT_FALSE(err.isError()) << header << err.text();
        v.resize(static_cast<std::size_t>(n));
        return v;
    }
};

TEST_F(VarInfoTest, HeadersOfAnEquationsAndASolutionFile)
{
    const std::string path = tempPath("info.eq4");
    int u = hat::openUnit(path, true);
    ErrMsg err;
    pqwcva("c", u, "ha", true, err);
    pqwcei(u, true, err);
    pqwcva("b", u, "ha", false, err);   // a second VCNA after the first: read the first
    ASSERT_FALSE(err.isError()) << err.text();
    hat::closeUnit(u);
    u = hat::openUnit(path, false);
    EXPECT_EQ(ints(u, "VCNA", 1), (std::vector<std::int32_t>{1}));
    // v1 ranges over set 2, which is left out of the files, so its order number is 0.
    EXPECT_EQ(ints(u, "VCAR", 1), (std::vector<std::int32_t>{0}));   // post-simulation set
    EXPECT_EQ(ints(u, "EQSZ", 1), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(ints(u, "EQAR", 1), (std::vector<std::int32_t>{2}));   // set 3 is the second kept
    std::vector<std::string> status(2, " ");
    std::string longName(70, ' ');
    // With action "c" no VCST is written, so this one comes from the "b" call: v1 is condensed, v3
    // backsolved, and v2 with status 'o' is absent.
    harray::getcvc(u, "VCST", status, 1, 1, 2, 1, longName, err);
    EXPECT_EQ(status, (std::vector<std::string>{"c", "b"}));
    hat::closeUnit(u);
}

TEST_F(VarInfoTest, GoldenBytesInBothWriteTypes)
{
    for (const std::string type : {"ha", "4b"}) {
        const std::string path = tempPath("golden-" + type + ".eq4");
        const int u = hat::openUnit(path, true, type == "ha");
        // pqwcei has no type argument and takes it from the run control, so it must be set to
        // match the type handed to pqwcva and wrvctp.
        services::zvbas1().programeqfilewritetype = type;
        ErrMsg err;
        pqwcva("c", u, type, true, err);
        pqwcei(u, true, err);
        const std::vector<std::string> types{"p"};
        wrvctp(u, type, 'c', 1, types, err);
        ASSERT_FALSE(err.isError()) << err.text();
        hat::closeUnit(u);
        const auto got = hat::readFile(path);
        const std::string golden = hat::goldenPath("variable_info_" + type + ".bin");
        // When the variable is set, even to nothing, the bytes just produced replace the stored
        // ones before the comparison, which then compares the output with itself.
        if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) hat::writeFile(golden, got);
        EXPECT_EQ(got, hat::readFile(golden)) << type;
    }
}

TEST_F(VarInfoTest, LabelledRecordsAndRefusals)
{
    const std::string path = tempPath("info.sl4");
    int u = hat::openUnit(path, true, false);
    ErrMsg err;
    pqwcva("b", u, "4b", false, err);
    ASSERT_FALSE(err.isError()) << err.text();
    hat::closeUnit(u);
    const auto bytes = hat::readFile(path);
    // "VCNA", then one labelled record: blanks, 1 record, 2 values, 2 here, 1, 1.
    const hat::Bytes vcna{4, 0, 0, 0, 'V', 'C', 'N', 'A', 4, 0, 0, 0, 24, 0, 0, 0, ' ', ' ', ' ', ' ', 1, 0, 0, 0,
                          2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 24, 0, 0, 0};
    // Must stop the test on a short file, since the next line forms an iterator vcna.size() bytes
    // in.
    ASSERT_GE(bytes.size(), vcna.size());
    EXPECT_EQ(hat::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(vcna.size())), vcna);

    // A block that is neither condensed nor backsolved must have size 0. E3 now has 2 equations
    // and is refused, while E2, backsolved with 3, is accepted.
    tables::hsinc1().eqstat(3) = 'x';
    tables::hsinc1().neq(3) = 2;
    u = hat::openUnit(tempPath("bad.eq4"), true);
    ErrMsg bad;
    pqwcei(u, false, bad);
    EXPECT_EQ(msg(bad), "E-Expected EQSZ = 0");
    ErrMsg action;
    pqwcva("x", u, "ha", false, action);
    EXPECT_EQ(msg(action), "E-Unexpected ACTION");
    ErrMsg which;
    // The letter is checked in type "ha" alone; the same 'z' with "4b" would pass this check.
    wrvctp(u, "ha", 'z', 0, {}, which);
    EXPECT_EQ(msg(which), "E-Unexpected WhichVar:z");
    hat::closeUnit(u);
}

TEST_F(VarInfoTest, EveryCollectionArrayThatCannotBeHadIsReported)
{
    // Each collector's work arrays, failed one at a time in both write
    // types: the lack of memory is reported, never a file written short.
    for (const std::string type : {"ha", "4b"}) {
        const std::string path = tempPath("sweep-" + type + ".eq4");
        // Shared by reference between the lambdas: open sets it and closed uses it, so each
        // attempt works on its own freshly opened unit.
        int u = 0;
        auto open = [&] {
            services::zvbas1().programeqfilewritetype = type;
            u = hat::openUnit(path, true, type == "ha");
        };
        // Closes the unit whether or not the collector failed, then hands its error back to the
        // sweep.
        auto closed = [&](ErrMsg err) {
            hat::closeUnit(u);
            return err;
        };
        // A result above 1 is required, so that the sweep cannot pass by having met no more than a
        // single allocation.
        EXPECT_GT(services::testing::sweepAllocationFailures(open,
                                                             [&] {
                                                                 ErrMsg err;
                                                                 pqwcva("c", u, type, true, err);
                                                                 return closed(err);
                                                             }),
                  1)
            << type;
        EXPECT_GT(services::testing::sweepAllocationFailures(open,
                                                             [&] {
                                                                 ErrMsg err;
                                                                 pqwcei(u, true, err);
                                                                 return closed(err);
                                                             }),
                  1)
            << type;
    }
}

}  // namespace
