// Text data files read through the Command-file services' own line reader:
// what the text drivers write, labels and comments included, reads back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/textarrays.hpp"
#include "services/core/text.hpp"
#include "services/numtext.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"

namespace command {
namespace {

using services::ErrMsg;

// After the base SetUp and install(), the output is cleared, so terminal text attached to a failed
// check holds nothing written while setting up.
class TextData : public testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        install();
        clearOutput();
    }
};

TEST_F(TextData, LabelledLayoutsReadBackThroughTheLineReader)
{
    services::FArray<std::string> stnm;
    services::FArray<char> stelst;
    services::FArray<std::int32_t> elad;
    services::FArray<std::string> stel;
    ASSERT_TRUE(stnm.allocate({2}) && stelst.allocate({2}) && elad.allocate({2}) && stel.allocate({9}));
    stnm(1) = services::padded("REG", 12);
    stnm(2) = services::padded("COM", 12);
    stelst(1) = 'k';
    stelst(2) = 'k';
    // Both sets share the nine names in stel, and elad says where each begins: REG has e1 to e3
    // and COM has e4 to e9. That gives the 3 by 6 shape and the 18 values used below.
    elad(1) = 1;
    elad(2) = 4;
    for (int i = 1; i <= 9; ++i) stel(i) = services::padded("e" + std::to_string(i), 12);
    const harray::SetNameTables tables{stnm, stelst, elad, stel};
    // The values run from -7 to 14.25 in steps of 1.25. All are exact in a float and need at most
    // two decimals, so the text form can be checked for equality instead of closeness.
    std::vector<float> values(18);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 1.25f - 7.0f;
    for (const char* layout : {"row", "col", "sso"}) {
        SCOPED_TRACE(layout);
        const std::string path = tempPath(std::string(layout) + ".txt");
        int unit = attachFile(path, services::FileStatus::Replace, services::FileAction::Write);
        ErrMsg err;
        services::zvuni2("w132", unit, " ", err);
        harray::RealTextTransfer w;
        w.vector = values;
        w.ndims = 2;
        w.sizes = {3, 6, 1, 1, 1, 1, 1};
        w.layout = layout;
        w.info.haveInfo = 1;
        w.info.sets = {1, 2, 0, 0, 0, 0, 0};
        w.info.tables = &tables;
        std::int32_t done = 0;
        harray::rwr7tx("w", unit, w, done, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);

        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read);
        // None of the written values is zero, so an element the reader left unfilled would show up
        // in the comparison.
        std::vector<float> back(18, 0.0f);
        harray::RealTextTransfer r;
        r.vector = back;
        // The reader gets the sizes but neither sets nor name tables, so it has to pass over the
        // labels in the file unaided.
        r.knownSizes = 1;
        r.ndims = 2;
        r.sizes = w.sizes;
        harray::rwr7tx("r", unit, r, done, err);
        ASSERT_FALSE(err.isError()) << err.trimmed() << terminalText();
        ASSERT_EQ(done, 1) << terminalText();
        EXPECT_EQ(back, values);
        (void)services::closeUnit(unit, true, st);
    }
}

}  // namespace
}  // namespace command
