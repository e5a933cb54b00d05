/*
 * Moves coefficient values out of memory to work files and checks that they return unchanged. The
 * first fixture writes the data work file with pqwdwk and reads it through pquda, the update rule
 * that uses the stored values, so both sides must agree on each coefficient's position. The second
 * uses pqrwcv in both directions for the Update Work file, and for reading back from the SLC file.
 * Storage is overwritten between writing and reading, so that old values left in memory cannot
 * pass for values read.
 */
#include "results/coefficientwork.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqslc1.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "results/coefficientfiles.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "results/tests/support/resultsfixture.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fsys.hpp"
#include "results/updates.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;

class DataWorkTest : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override
    {
        ModelKitFixture::SetUp();
        storage.allocateAll();
        storage.numberAll();
        ErrMsg err;
        dwk_ = results::testing::openDataWorkFile(tempPath("run.dwk"), services::zvbnf1("mmrdr", err));
        ASSERT_NE(dwk_, 0);
        // These positions are repeated in the UpdateCall of each test; a different number there
        // would read another coefficient's values.
        tables::hsinc1().dwkpos(kit.r3) = 1;
        tables::hsinc1().dwkpos(kit.upd) = 5;
    }
    int dwk_ = 0;
};

// The values stored after a pass are the y that the midpoint rule of the
// next pass reads: y + 2d.
TEST_F(DataWorkTest, StoredValuesAreReadBackByTheUpdateRule)
{
    results::DataWorkCall call;
    call.dataWorkUnit = dwk_;
    ErrMsg err;
    results::pqwdwk(call, err);
    ASSERT_OK(err) << terminalText();

    const harray::Sizes7 r3{3, 2, 4, 1, 1, 1, 1};
    std::vector<float> values(24, 0.0f), update(24, 1.0f), work(24, 0.0f);
    results::UpdateCall u{dwk_, 1, 2, 2, "midpt", r3, r3, values, update, work};
    results::pquda(u, err);
    ASSERT_OK(err) << terminalText();
    // The stored y are 1 to 24 and every change d is 1, so the first result is 1 + 2 = 3 and the
    // last 24 + 2 = 26.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(update[static_cast<std::size_t>(i)], static_cast<float>(i + 1) + 2.0f);

    const harray::Sizes7 upd{3, 2, 1, 1, 1, 1, 1};
    std::vector<float> v6(6, 0.0f), u6(6, 0.0f), w6(6, 0.0f);
    // The changes are all 0 here, so the result is the stored y itself, read from UPD's own
    // position.
    results::UpdateCall second{dwk_, 5, 2, 2, "gragg", upd, upd, v6, u6, w6};
    results::pquda(second, err);
    ASSERT_OK(err);
    EXPECT_EQ(u6, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DataWorkTest, InterpreterValuesComeFromTheCoefficientMemory)
{
    auto& mem = tables::hsinc4();
    const std::int32_t first = tables::hsinc1().cswkst(kit.upd);
    // For caller "hs" the values come from RCMEM, starting at the coefficient's CSWKST entry.
    // Numbers from 10 up cannot be confused with the 1 to 6 held in the model storage.
    for (int i = 0; i < 6; ++i) mem.rcmem(first + i) = 10.0f + static_cast<float>(i);
    // Only UPD keeps a nonzero position, and only its values have been put in RCMEM.
    tables::hsinc1().dwkpos(kit.r3) = 0;
    results::DataWorkCall call;
    call.caller = "hs";
    call.dataWorkUnit = dwk_;
    ErrMsg err;
    results::pqwdwk(call, err);
    ASSERT_OK(err) << terminalText();
    const harray::Sizes7 upd{3, 2, 1, 1, 1, 1, 1};
    std::vector<float> v6(6, 0.0f), u6(6, 0.0f), w6(6, 0.0f);
    results::UpdateCall u{dwk_, 5, 2, 2, "gragg", upd, upd, v6, u6, w6};
    results::pquda(u, err);
    ASSERT_OK(err);
    EXPECT_EQ(u6, (std::vector<float>{10, 11, 12, 13, 14, 15}));

    // UPD's six values run up to first + 5, beyond the size now declared, so the writer must
    // refuse them.
    mem.drcmem = first + 3;
    results::pqwdwk(call, err);
    EXPECT_TRUE(err.startsWith("E-RCMEM size error")) << err.text();
}

}  // namespace

namespace {

class CoefficientMoveTest : public results::testing::CoefficientFilesFixture {
protected:
    // These helpers return copies, so values taken before a move survive the later overwriting of
    // storage.
    std::vector<float> r3() { return {storage.real(kit.r3).begin(), storage.real(kit.r3).end()}; }
    std::vector<std::int32_t> i3() { return {storage.integer(kit.i3).begin(), storage.integer(kit.i3).end()}; }
};

// Out to the Update Work file and back: every value as it was, the
// integer coefficient of three arguments too; the file is gone after the
// read.
TEST_F(CoefficientMoveTest, UpdateWorkFileRoundTrip)
{
    const std::vector<float> before = r3();
    const std::vector<std::int32_t> ints = i3();
    std::int32_t open = 0;
    const std::string name = tempPath("run.uwk");
    // The writer is given a name and unit 0 and chooses the unit itself; it reports back only
    // through the open flag.
    results::CoefficientMove out{"pq", 'w', 'u', 0, name, 1, 0, false, &open};
    ErrMsg err;
    results::pqrwcv(out, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(open, 1);
    storage.real(kit.r3).fill(0.0f);
    storage.integer(kit.i3).fill(0);
    // The reader is handed the unit the writer took.
    int uw = 0;
    for (int u = 51; u <= 50 + static_cast<int>(services::zvbas1().units.size()); ++u) {
        // The name comes back in a fixed-length blank-padded buffer, hence the trimming before the
        // comparison.
        std::string path = services::blanks(512);
        int status = 0;
        if (services::inquireUnitFileName(u, path, status) && services::trimmed(path) == name) uw = u;
    }
    ASSERT_NE(uw, 0);
    results::CoefficientMove back{"pq", 'r', 'u', uw, name, 1, 0, false, &open};
    results::pqrwcv(back, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(r3(), before);
    EXPECT_EQ(i3(), ints);
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(std::filesystem::exists(name));
}

// Pre-simulation values from this run's SLC file: a coefficient the file
// lacks keeps its storage; afterwards the file stands at its end, so that
// a header written next follows every header already there.
TEST_F(CoefficientMoveTest, SlcReadBackSkipsWhatTheFileLacksAndKeepsItsEnd)
{
    // R3 is switched off before the SLC file is written, which is what makes the file lack it; UPD
    // stays on and serves as the contrast.
    tables::hsinc1().cscalc(kit.r3) = 'n';
    ErrMsg err;
    (void)writeFirstPassSlc("run.slc", err);
    ASSERT_OK(err) << terminalText();
    storage.real(kit.r3).fill(-1.0f);
    storage.real(kit.upd).fill(-1.0f);
    results::CoefficientMove back{"pq", 'r', 'b', blocks::pqslc1().unit, "", 1, 0, false, nullptr};
    results::pqrwcv(back, err);
    ASSERT_OK(err) << terminalText();
    // R3 still shows the -1 filler, while UPD has its first numbered value, 1.0, back from the
    // file.
    EXPECT_EQ(r3(), std::vector<float>(24, -1.0f));
    EXPECT_EQ(storage.real(kit.upd)(1, 1), 1.0f);
    EXPECT_TRUE(terminalHas(" (Reading pre-sim values from the current SLC file.)")) << terminalText();

    const std::int32_t one[1] = {1};
    harray::putim(blocks::pqslc1().unit, "XTRA", one, 1, 1, 1, 1, services::padded("appended", 70), err);
    ASSERT_OK(err);
    closeFile(blocks::pqslc1().unit);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.slc"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.back().name, "XTRA");
    // 0008 was the last header before the read, so finding it directly ahead of XTRA shows that
    // nothing was overwritten or lost.
    EXPECT_EQ(layout[layout.size() - 2].name, "0008");
}

TEST_F(CoefficientMoveTest, WrongCallsAreInternalErrors)
{
    ErrMsg err;
    results::pqrwcv({"pq", 'x', 'u'}, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected ACT")) << err.text();
    results::pqrwcv({"pq", 'w', 'x'}, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected CFHTP")) << err.text();
    // Both letters are valid in themselves, 'w' with 'u' and 'b' with 'r'; it is the pair that is
    // refused.
    results::pqrwcv({"pq", 'w', 'b', 0, "", 1}, err);
    EXPECT_TRUE(err.startsWith("E-Should not be called here")) << err.text();
}

}  // namespace
