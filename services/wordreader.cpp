/*
 * Cuts one word out of a line per call and returns its 1-based first and last positions. After the
 * gap, a separator is tried first, then a quoted word, then a plain one; a caller walks the line
 * by starting again at last + 1.
 */
#include "services/wordreader.hpp"

#include <string>

#include "services/errors.hpp"
#include "services/output.hpp"

namespace services {

void zvgnw3(std::string_view line, int start, int useSeparators, std::string_view separators, int quotes,
            int& found, int& first, int& last, ErrMsg& err)
{
    found = 0;
    const int n = static_cast<int>(line.size());
    const auto at = [&line](int pos) { return line[static_cast<std::size_t>(pos - 1)]; };
    const auto isGap = [&](char c) { return c == ' ' || c == '\t'; };
    const auto isSeparator = [&](char c) {
        return useSeparators != 0 && separators.find(c) != std::string_view::npos;
    };
    if (start < 1) start = 1;
    int i = start;
    while (i <= n && isGap(at(i))) ++i;
    if (i > n) return;

    if (isSeparator(at(i))) {
        found = 1;
        first = last = i;
        return;
    }
    if (quotes != 0 && at(i) == '"') {
        // As a 0-based index, i is already the character after the opening quote. In: say "a b"
        // the quote is at 5, find returns 8, and last becomes 9.
        const std::size_t close = i < n ? line.find('"', static_cast<std::size_t>(i)) : std::string_view::npos;
        if (close == std::string_view::npos) {
            std::string marker(static_cast<std::size_t>(i + 1), ' ');
            marker[static_cast<std::size_t>(i)] = '?';
            zvto1(R"(\n%t)", line, 0, err);
            if (!err.isError()) zvto1(R"(\n%t)", marker, 0, err);
            if (!err.isError()) zvto1(R"(\n \%\% No matching quote for quote in position %i.)", " ", i, err);
            if (err.isError()) RoutineTrace{"ZVGNW3"}.trace();
            return;
        }
        found = 1;
        first = i;
        last = static_cast<int>(close) + 1;
        return;
    }
    // The character at i already belongs to the word, so the loop only looks ahead. A quote inside
    // a plain word is ordinary text.
    int j = i;
    while (j + 1 <= n && !isGap(at(j + 1)) && !isSeparator(at(j + 1))) ++j;
    found = 1;
    first = i;
    last = j;
}

}  // namespace services
