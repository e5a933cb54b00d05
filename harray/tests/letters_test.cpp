// One-letter texts held as characters go on a file exactly as strings of
// length 1 do, and come back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harray/splitarrays.hpp"
#include "harray/tests/support/ha_fixture.hpp"

namespace {

using services::ErrMsg;

// Writes the same 9000 letters twice to one unit, first as characters and then as strings of width
// 1, and requires the two halves of the file to match byte for byte. The unit is then opened again
// for reading, and the letters are read back as characters, once with enough room and once
// without.
class LettersTest : public harray::testing::HaFixture {};

TEST_F(LettersTest, SameBytesAsStringsOfLengthOneAndBack)
{
    std::vector<char> letters(9000);
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        letters[i] = static_cast<char>('a' + i % 26);
        strings.emplace_back(1, letters[i]);
    }
    ErrMsg err;
    harray::wr1c1(unit_, std::span<const char>(letters), 1, 9000, 8000, err);
    harray::wr1c1(unit_, strings, 1, 1, 9000, 8000, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const harray::testing::Bytes bytes = finish();
    // With an odd count the halving below would round down and leave the last byte uncompared.
    ASSERT_EQ(bytes.size() % 2, 0u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2),
                           bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));

    unit_ = harray::testing::openUnit(path_, false, false);
    ASSERT_NE(unit_, 0);
    // Blanks are not among the letters a to z, so an element the reader skipped would show up.
    std::vector<char> back(9000, ' ');
    std::int32_t total = 0;
    harray::rd1c1(unit_, std::span<char>(back), 1, total, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(total, 9000);
    EXPECT_EQ(back, letters);
    std::vector<char> small(10);
    harray::rd1c1(unit_, std::span<char>(small), 1, total, err);   // no room: the consistency check
    EXPECT_TRUE(err.isError());
}

}  // namespace
