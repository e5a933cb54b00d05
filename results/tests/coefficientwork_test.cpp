#include "results/coefficientwork.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "modelaccess/tests/support/modelkit.hpp"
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
        const std::int32_t length = services::zvbnf1("mmrdr", err);
        services::zvunit("new", dwk_, err);
        services::OpenRequest request;
        request.path = tempPath("run.dwk");
        request.access = services::FileAccess::Direct;
        request.status = services::FileStatus::Replace;
        request.recl = 4 * length;
        services::IoStatus st;
        ASSERT_TRUE(services::openUnit(dwk_, request, st)) << st.message;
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
    for (int i = 0; i < 24; ++i) EXPECT_EQ(update[static_cast<std::size_t>(i)], static_cast<float>(i + 1) + 2.0f);

    const harray::Sizes7 upd{3, 2, 1, 1, 1, 1, 1};
    std::vector<float> v6(6, 0.0f), u6(6, 0.0f), w6(6, 0.0f);
    results::UpdateCall second{dwk_, 5, 2, 2, "gragg", upd, upd, v6, u6, w6};
    results::pquda(second, err);
    ASSERT_OK(err);
    EXPECT_EQ(u6, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DataWorkTest, InterpreterValuesComeFromTheCoefficientMemory)
{
    auto& mem = tables::hsinc4();
    const std::int32_t first = tables::hsinc1().cswkst(kit.upd);
    for (int i = 0; i < 6; ++i) mem.rcmem(first + i) = 10.0f + static_cast<float>(i);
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

    mem.drcmem = first + 3;
    results::pqwdwk(call, err);
    EXPECT_TRUE(err.startsWith("E-RCMEM size error")) << err.text();
}

}  // namespace
