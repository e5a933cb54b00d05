/*
 * Answers requests for help on the basic options. zvibop turns the user's text into an option
 * code, or into a flag asking for all pages, and prompts until it has a word. zvbhop then walks
 * the page table, has buildPage lay out each chosen page under a heading from zvbhm, and prints
 * it. When all pages are shown, zvbbm pauses between them and lets the user stop.
 */
#include "command/basichelp.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "command/basicopts.hpp"
#include "command/prompts.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace command {

using services::assign;
using services::blanks;

namespace {

// Manual references on help pages: lines of at most 67 characters, the
// first set in by 11 blanks, a continuation by 12.
constexpr std::int32_t kRefMaxLine = 67;
constexpr std::int32_t kRefIndent = 11;
constexpr std::int32_t kRefContinuation = 12;

// Builds the page's lines 1 to page.lines.
void buildPage(const HelpPage& page, std::vector<std::string>& lines, ErrMsg& err)
{
    // The caller reuses one vector for all pages, so every line is blanked first; otherwise a
    // short page could show the tail of a longer one.
    lines.assign(kHelpPageLines, blanks(kHelpLineWidth));
    // The heading takes the first three lines, which is why the text starts at index 3.
    zvbhm(services::upperAscii(page.code), page.title, static_cast<int>(kHelpLineWidth),
          std::span<std::string>(lines.data(), 3), err);
    std::size_t next = 3;
    for (std::string_view text : page.text) assign(lines[next++], text);
    if (!page.topic.empty()) {
        std::int32_t len1 = 0;
        std::int32_t len2 = 0;
        // The reference may fill two lines, so a page with a topic needs room for its text plus
        // five lines within kHelpPageLines.
        manref::manrefr2l(page.topic, page.reference, kRefMaxLine, kRefIndent, lines[next], len1,
                          kRefContinuation, lines[next + 1], len2, err);
    }
}

}  // namespace

void zvibop(std::string& request, int maxCodeLength, std::string& code, int& isBasic, int& all,
            ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVIBOP"};
    // A request text too short to hold an answer is read into room of its own.
    std::string work = request.size() >= 70 ? request : services::padded(request, 70);
    // Repeats until the text holds a word; blank input just brings the prompt again.
    for (;;) {
        int found = 0;
        int first = 0;
        int last = 0;
        services::zvgnwl(work, 1, found, first, last, err);
        if (kTrace.failed(err)) return;
        if (found != 0) {
            // first and last are 1-based and inclusive: 3 and 5 give offset 2 and length 3.
            const std::string_view word =
                std::string_view(work).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
            if (word == "?") {
                // all is only ever set here, never cleared, so the caller must pass it in as 0.
                all = 1;
                assign(code, "");
            } else {
                // Longer words are cut to maxCodeLength; a negative length counts as 0, which
                // avoids a huge unsigned value.
                assign(code, word.substr(0, static_cast<std::size_t>(std::max(maxCodeLength, 0))));
            }
            break;
        }
        services::zvto("Please enter help option", err);
        if (!err.isError()) zvincs(work, err);
        if (err.isError()) {
            assign(request, work);
            kTrace.trace();
            return;
        }
    }
    assign(request, work);
    // Runs after "?" too, with a blank code.
    zvbop(code, isBasic, err);
}

void zvbhop(std::string_view code, int all, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVBHOP"};
    std::vector<std::string> lines;
    for (const HelpPage& page : kBasicHelpPages) {
        // For a single page, codes are compared without regard to trailing blanks. A code that
        // matches no page prints only the closing line.
        if (all == 0 && !services::equalTrimmed(code, page.code)) continue;
        buildPage(page, lines, err);
        if (!err.isError())
            services::zvtoac("t", 0, static_cast<std::int32_t>(kHelpPageLines), lines, 1, page.lines, err);
        if (kTrace.failed(err)) return;
        if (all == 0) break;
        // ASI's page runs straight on into the pages of the file settings.
        if (page.code == "asi") continue;
        int stop = 0;
        zvbbm(stop, err);
        if (kTrace.failed(err)) return;
        if (stop != 0) break;
    }
    services::zvto(R"(\n End of help - Returned to main menu\n)", err);
    if (err.isError()) kTrace.trace();
}

// Blanks the heading lines and writes a rule of '=' with the code and title set into the second
// one. With fewer than two lines it stops after the blanking.
void zvbhm(std::string_view code, std::string_view title, int width, std::span<std::string> heading,
           ErrMsg& /*err*/)
{
    for (std::string& line : heading) assign(line, "");
    if (heading.size() < 2) return;
    std::string& line = heading[1];
    // Writes column col (1-based) when the line has it.
    const auto put = [&line](std::int64_t col, char c) {
        if (col >= 1 && col <= static_cast<std::int64_t>(line.size())) line[static_cast<std::size_t>(col - 1)] = c;
    };
    for (std::int64_t col = 2; col <= width - 1; ++col) put(col, '=');

    const std::string label = " " + std::string(code) + "  " + std::string(title) + " ";
    const std::int64_t ct = static_cast<std::int64_t>(code.size() + title.size());
    std::int64_t start = 16;
    // The label is ct + 4 characters long, so from column 16 it ends at ct + 19. At width 80, a ct
    // of 60 ends at 79 and stays; a ct of 61 would reach 80, so the label moves to column 6 and
    // ends at 70.
    if (width <= ct + 19) {
        start = 6;
        // Clears the rule from the label onwards; put() drops columns beyond the line, so the
        // larger bound does no harm.
        for (std::int64_t col = start; col <= std::max<std::int64_t>(width, ct + 9); ++col) put(col, ' ');
    }
    for (std::size_t k = 0; k < label.size(); ++k) put(start + static_cast<std::int64_t>(k), label[k]);
}

// Each output step runs only if the one before succeeded, so a single check at the end covers them
// all. On an error stop keeps the caller's value.
void zvbbm(int& stop, ErrMsg& err)
{
    services::zvto(" ", err);
    if (!err.isError()) services::zvto1(" ======================================%s", std::string(39, '='), 0, err);
    if (!err.isError()) services::zvto(" ", err);
    if (!err.isError()) services::zvto(" Enter <Carriage Return> to continue HELP information, or", err);
    if (!err.isError()) services::zvto(" any other key to stop HELP information.", err);
    std::string answer = blanks(1);
    if (!err.isError()) zvincs(answer, err);
    if (err.isError()) {
        services::RoutineTrace{"ZVBBM"}.trace();
        return;
    }
    // A blank answer goes on to the next page; any other character stops.
    stop = answer[0] != ' ' ? 1 : 0;
}

}  // namespace command
