/*
 * Builds an output line from a template by scanning it left to right, and writes such lines to a
 * unit. pageLine gives compose a blank field, and compose copies plain text, puts in numbered
 * replacements and calls itself for the body of a layout directive. Each body gets a field of its
 * own, which merge places in the field around it. Markers that can't be carried out stay as
 * ordinary text.
 */
#include "harray/pagetext.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace harray {
namespace {

constexpr std::size_t kFieldWidth = 200;
constexpr int kMaxFields = 4;

// Starts as all blanks, so gaps around centred or right-aligned text need no padding. fill <=
// limit <= kFieldWidth must hold, as it keeps writes inside text.
struct Field {
    std::string text = std::string(kFieldWidth, ' ');
    std::size_t fill = 0;
    std::size_t limit = 0;

    // Appends text up to the limit; characters beyond it are dropped.
    void copy(std::string_view s)
    {
        for (char c : s) {
            if (fill >= limit) return;
            text[fill++] = c;
        }
    }
};

class Composer {
public:
    Composer(std::span<const std::string> repl, std::span<const std::int32_t> lengths, std::size_t width)
        : repl_(repl), lengths_(lengths), width_(width)
    {
    }

    void compose(std::string_view seg, Field& f, int level)
    {
        std::size_t pos = 0;
        while (pos < seg.size()) {
            const std::string_view rest = seg.substr(pos);
            // The first directive kind found wins, wherever the others stand.
            std::size_t at = std::string_view::npos;
            char kind = ' ';
            for (char k : {'L', 'C', 'R'}) {
                at = rest.find(std::string{'%', k, '('});
                if (at != std::string_view::npos) {
                    kind = k;
                    break;
                }
            }
            if (at != std::string_view::npos) {
                // The line itself is level 1, so directives nest three deep; a fourth opener is
                // kept as text.
                if (level == kMaxFields) {
                    f.copy(rest.substr(0, at + 3));
                    pos += at + 3;
                    continue;
                }
                // An opener and its closer take six characters, so with fewer left nothing can
                // close.
                if (rest.size() - at < 6) {
                    copyRest(f, rest, level);
                    return;
                }
                // The first closer of the same kind ends the body, so a directive can't contain
                // one of its own kind.
                const std::size_t close = rest.find(std::string{'%', kind, ')'}, at + 3);
                if (close == std::string_view::npos) {
                    f.copy(rest.substr(0, at + 3));
                    pos += at + 3;
                    continue;
                }
                f.copy(rest.substr(0, at));
                if (close > at + 3) {
                    Field inner;
                    inner.limit = width_;
                    compose(rest.substr(at + 3, close - at - 3), inner, level + 1);
                    merge(kind, inner, f);
                }
                pos += close + 3;
                continue;
            }
            const std::size_t pc = rest.find('%');
            if (pc == std::string_view::npos) {
                copyRest(f, rest, level);
                return;
            }
            // The number runs to the next blank or the segment's end and must be digits
            // throughout: "%2 of" uses replacement 2, "%2." keeps its percent sign as text.
            std::size_t end = rest.find(' ', pc + 1);
            if (end == std::string_view::npos) end = rest.size();
            std::int32_t n = 0;
            const std::string_view digits = rest.substr(pc + 1, end - pc - 1);
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            const bool number = !digits.empty() && r.ec == std::errc{} && r.ptr == digits.data() + digits.size();
            if (!number || n < 1 || static_cast<std::size_t>(n) > repl_.size()) {
                f.copy(rest.substr(0, pc + 1));
                pos += pc + 1;
                continue;
            }
            f.copy(rest.substr(0, pc));
            const std::string& text = repl_[static_cast<std::size_t>(n - 1)];
            // A replacement without a length is used whole, and a negative length counts as 0.
            const std::size_t len = static_cast<std::size_t>(n - 1) < lengths_.size()
                                        ? static_cast<std::size_t>(std::max(lengths_[static_cast<std::size_t>(n - 1)], 0))
                                        : text.size();
            f.copy(std::string_view(text).substr(0, std::min(len, text.size())));
            // Stops at the blank after the number, so that blank is still copied. The replacement
            // itself isn't scanned for directives.
            pos += end;
        }
    }

private:
    // The rest of a segment; at the end of the whole line only up to its
    // last non-blank character.
    void copyRest(Field& f, std::string_view rest, int level)
    {
        // Nested bodies keep their trailing blanks, which count towards their size when merge
        // places them.
        if (level == 1) {
            const std::size_t last = rest.find_last_not_of(' ');
            rest = last == std::string_view::npos ? std::string_view{} : rest.substr(0, last + 1);
        }
        f.copy(rest);
    }

    void merge(char kind, const Field& inner, Field& outer) const
    {
        const std::string_view s(inner.text.data(), inner.fill);
        if (kind == 'L') {
            outer.copy(s);
            return;
        }
        if (kind == 'C') {
            // Centred on the full width, not the limit: 10 characters in a width of 80 start at
            // offset 35. fill doesn't move, so following text continues from the text before the
            // directive.
            const std::int64_t start = std::max<std::int64_t>(
                0, (static_cast<std::int64_t>(width_) - static_cast<std::int64_t>(s.size())) / 2);
            for (std::size_t i = 0; i < s.size(); ++i) {
                const std::size_t at = static_cast<std::size_t>(start) + i;
                if (at >= outer.limit) break;
                outer.text[at] = s[i];
            }
            return;
        }
        // Right: ends at the limit, starts after the text there is, and the
        // limit comes down to just before it.
        const std::size_t start = std::max(outer.fill, outer.limit >= s.size() ? outer.limit - s.size() : 0);
        for (std::size_t i = 0; i < s.size() && start + i < outer.limit; ++i) outer.text[start + i] = s[i];
        // With limit 79, 10 characters take offsets 69 to 78 and the limit becomes 69, so a second
        // right directive ends at 68.
        outer.limit = start;
    }

    std::span<const std::string> repl_;
    std::span<const std::int32_t> lengths_;
    std::size_t width_;
};

}  // namespace

std::string pageLine(std::string_view line, std::span<const std::string> replacements,
                     std::span<const std::int32_t> lengths, std::int32_t width)
{
    // A width below 1 becomes 1, which gives an empty line; one above 200 becomes 200, the
    // buffer's size.
    const std::size_t w = static_cast<std::size_t>(std::clamp<std::int32_t>(width, 1, kFieldWidth));
    // The line is written up to width - 1 characters: text placed beyond
    // would be lost, a right directive's whole text among it.
    Field top;
    top.limit = w - 1;
    Composer(replacements, lengths, w).compose(line, top, 1);
    // Cuts by width rather than by fill, because centred and right-aligned text can lie beyond
    // fill.
    std::string out = top.text.substr(0, std::min(w - 1, kFieldWidth));
    out.resize(services::sigLen(out));
    return out;
}

void wrparl(int unit, std::span<const std::string> block, std::int32_t first, std::int32_t last,
            std::span<const std::string> replacements, std::span<const std::int32_t> lengths, std::int32_t width,
            ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WRPARL"};
    // Out-of-range bounds are narrowed to the block; with first above last nothing is written.
    for (std::int32_t k = std::max(first, 1); k <= last && static_cast<std::size_t>(k) <= block.size(); ++k) {
        const std::string line = pageLine(block[static_cast<std::size_t>(k - 1)], replacements, lengths, width);
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", line.empty() ? std::string_view(" ") : line, " ", " ", 0,
                        0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace harray
