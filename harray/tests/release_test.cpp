/*
 * Writes the release array twice to one file, once before relinf is called and once after it, then
 * reopens the file and reads the two arrays back in the order of writing.
 */
#include <array>

#include <gtest/gtest.h>

#include "harray/release.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "harray/typedio.hpp"
#include "services/startup.hpp"

namespace harray {
namespace {

using testing::HaFixture;

TEST_F(HaFixture, ReleaseIntegersBeforeAndAfterTheReleaseIsKnown)
{
    services::ErrMsg err;
    zvwpri(unit_, err);   // the release text has not been asked for yet
    ASSERT_TRUE(err.blank()) << err.trimmed();
    std::string release = services::blanks(40);
    services::relinf(release, err);
    zvwpri(unit_, err);
    reopen();

    // Both arrays carry the header XXPR, so order alone tells them apart: -1 comes from the write
    // before relinf, 110000 from the one after it.
    for (const std::int32_t expected : {-1, 110000}) {
        std::array<std::int32_t, 2> values{};
        std::int32_t rows = 0;
        std::int32_t cols = 0;
        std::string longName = services::blanks(70);
        getivn(unit_, "XXPR", values, 1, rows, cols, longName, err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(values[0], 1);   // program version still unset: 1
        EXPECT_EQ(values[1], expected);
        EXPECT_EQ(services::trimmed(longName), "Program and VARNOCK Release version integers");
    }
}

}  // namespace
}  // namespace harray
