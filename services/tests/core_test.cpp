/*
 * Checks the low-level helpers: fixed-width text, the 70-character message, one-based arrays, byte
 * buffers and overflow-checked products. The tests build their own objects and hand nothing to
 * each other. Expected values are written out as literals, so a change in padding, byte order or
 * index order shows up directly.
 */
#include <gtest/gtest.h>

#include "services/core/bytes.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace services {
namespace {

TEST(ErrMsg, SetCutsAndPadsTo70)
{
    ErrMsg e;
    EXPECT_TRUE(e.blank());
    e.set("E-Short");
    EXPECT_EQ(e.text().size(), 70u);
    EXPECT_EQ(e.trimmed(), "E-Short");
    EXPECT_TRUE(e.isError());
    e.set(std::string(80, 'x'));
    EXPECT_EQ(e.trimmed(), std::string(70, 'x'));
    e.set("W-Careful");
    // EXPECT_OK accepts a warning: a "W-" message is not an error.
    EXPECT_OK(e);
    EXPECT_TRUE(e.isWarning());
    EXPECT_TRUE(e == "W-Careful");
}

TEST(Text, SignificantLengthAndAssignment)
{
    EXPECT_EQ(sigLen(""), 0u);
    // Blank but non-empty text keeps a length of 1; only empty text gives 0.
    EXPECT_EQ(sigLen("   "), 1u);
    EXPECT_EQ(sigLen("ab  "), 2u);
    EXPECT_EQ(sigLen(" a b"), 4u);
    EXPECT_EQ(trimmedView("   "), " ");
    EXPECT_EQ(trimmedView(""), "");
    std::string six = blanks(6);
    assign(six, "ABCDEFGH");
    EXPECT_EQ(six, "ABCDEF");
    assign(six, "AB");
    EXPECT_EQ(six, "AB    ");
    EXPECT_TRUE(equalTrimmed("abc  ", "abc"));
    EXPECT_FALSE(equalTrimmed("abc", "ABC"));
    EXPECT_TRUE(equalTrimmedNoCase("abc  ", "ABC"));
    // Only ASCII letters have a case.
    EXPECT_EQ(upperAscii("a\xe9z1"), "A\xe9Z1");
}

// Unlike sigLen, a blank name has no length at all: callers test for 0.
TEST(Text, StrippedLengthOfBlankTextIsZero)
{
    const struct {
        std::string_view text;
        std::string_view stripped;
    } cases[] = {{"", ""}, {"   ", ""}, {"ab  ", "ab"}, {" a b", " a b"}, {"a\t ", "a\t"}};
    for (const auto& c : cases) {
        EXPECT_EQ(stripTrailing(c.text), c.stripped) << '"' << c.text << '"';
        EXPECT_EQ(nblen(c.text), c.stripped.size()) << '"' << c.text << '"';
    }
}

TEST(FArray, OneBasedColumnMajor)
{
    FArray<int> a;
    ASSERT_TRUE(a.allocate({3, 4}));
    EXPECT_EQ(a.size(), 12);
    a(2, 1) = 7;
    a(1, 2) = 9;
    EXPECT_EQ(a.data()[1], 7);
    // The first index runs fastest: (1, 2) lies at 0 + 1 * 3 = 3, and (3, 4) at 2 + 3 * 3 = 11.
    EXPECT_EQ(a.data()[3], 9);
    EXPECT_EQ(a.offset(3, 4), 11);
    EXPECT_EQ(a.extent(3), 1);
}

TEST(FArray, AllocationFailureIsReportedNotThrown)
{
    FArray<float> a;
    {
        // The inner block ends the forced failure, so the same array can be allocated afterwards.
        FailAllocations fail(1);
        EXPECT_FALSE(a.allocate({10}));
    }
    EXPECT_TRUE(a.allocate({10}));
    EXPECT_FALSE(a.allocate({INT64_MAX, 4}));   // element count overflows
    EXPECT_FALSE(a.allocate({-1}));
}

TEST(Bytes, LittleEndianFields)
{
    std::vector<std::byte> b;
    putInt32(b, 0x01020304);
    putFloat32(b, 1.0f);
    putChars(b, "AB");
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(b[0], std::byte{4});
    EXPECT_EQ(getInt32(b, 0), 0x01020304);
    EXPECT_EQ(getFloat32(b, 4), 1.0f);
    // 1.0f is 0x3F800000; stored low byte first from offset 4, its top byte lands at 7.
    EXPECT_EQ(b[7], std::byte{0x3F});
    EXPECT_EQ(getChars(b, 8, 2), "AB");
}

TEST(Memory, CheckedProduct)
{
    std::int64_t p = 0;
    EXPECT_TRUE(checkedProduct({3, 4, 5}, p));
    EXPECT_EQ(p, 60);
    EXPECT_FALSE(checkedProduct({INT64_MAX, 2}, p));
    // A negative factor is refused even though the product would fit.
    EXPECT_FALSE(checkedProduct({-1}, p));
}

}  // namespace
}  // namespace services
