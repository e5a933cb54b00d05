#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/pagetext.hpp"

namespace harray {
namespace {

TEST(PageText, SubstitutionsAndDirectives)
{
    const std::vector<std::string> repl = {"12", "Display of X  "};
    const std::vector<std::int32_t> lengths = {2, 12};
    struct Case {
        std::string line;
        std::int32_t width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Page %1", 40, "Page 12"},
        {"100% sure, %x, %3 and %", 40, "100% sure, %x, %3 and %"},
        {"%C(TITLE%C)", 21, std::string(8, ' ') + "TITLE"},
        {"left%R(X%R)", 20, "left" + std::string(14, ' ') + "X"},
        {"%L(abc%L)def", 20, "abcdef"},
        {"%C(A%C)%C(B%C)", 11, std::string(5, ' ') + "B"},   // each centre starts from an empty field
        // "%L(" wins although "%C(" stands earlier; the centre stays text.
        {"%C(x %L(y%L)", 20, "%C(x y"},
        {"%L(%L)rest", 20, "rest"},                          // empty content: six characters dropped
        {"%L()%Lrest", 20, "%L()%Lrest"},                    // no closing: text
        {"a %R(no close", 20, "a %R(no close"},
        {"%C(%2%C)", 30, std::string(9, ' ') + "Display of X"},
        // A right directive lowers the limit: later text cannot overwrite it.
        {"%R(END%R)" + std::string(30, 'z'), 20, std::string(16, 'z') + "END"},
        {std::string(50, 'w'), 20, std::string(19, 'w')},   // at most width - 1
    };
    for (const Case& c : cases) EXPECT_EQ(pageLine(c.line, repl, lengths, c.width), c.expected) << c.line;
}

}  // namespace
}  // namespace harray
