#include "command/opthelp.hpp"

#include <algorithm>

#include "command/basichelp.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"

namespace command {

using namespace services;

namespace {

constexpr std::int32_t kRefMaxLine = 67;
constexpr std::int32_t kRefIndent = 11;
constexpr std::int32_t kRefContinuation = 12;

[[nodiscard]] bool pageHas(const OptionHelpPage& page, std::string_view code)
{
    return std::any_of(page.codes.begin(), page.codes.end(),
                       [&](std::string_view c) { return !c.empty() && equalTrimmed(code, c); });
}

[[nodiscard]] bool printPage(const OptionHelpPage& page, ErrMsg& err)
{
    std::array<std::string, kHelpPageLines> lines;
    buildHelpPage(page, lines, err);
    if (!err.isError()) zvtoac("t", 0, static_cast<std::int32_t>(kHelpPageLines), lines, 1, page.lines, err);
    return !err.isError();
}

}  // namespace

void buildHelpPage(const OptionHelpPage& page, std::array<std::string, 24>& lines, ErrMsg& err)
{
    for (auto& l : lines) l = blanks(kHelpLineWidth);
    zvbhm(page.heading, page.title, static_cast<int>(kHelpLineWidth), std::span<std::string>(lines.data(), 3), err);
    if (err.isError()) return;
    std::size_t next = 3;
    for (const HelpLine& line : page.body) {
        if (next >= lines.size()) break;
        if (line.topic.empty()) {
            assign(lines[next], blanks(kHelpTextIndent) + std::string(line.text));
            ++next;
            continue;
        }
        if (next + 1 >= lines.size()) break;
        std::int32_t len1 = 0, len2 = 0;
        manref::manrefr2l(line.topic, line.oldReference, kRefMaxLine, kRefIndent, lines[next], len1, kRefContinuation,
                          lines[next + 1], len2, err);
        if (err.isError()) return;
        next += 2;
    }
}

void pqhop(std::string_view /*caller*/, std::string& request, int maxCodeLength, std::string& code, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQHOP"};
    int isBasic = 0;
    int all = 0;
    zvibop(request, maxCodeLength, code, isBasic, all, err);
    if (kTrace.failed(err)) return;
    if (isBasic != 0) {
        zvbhop(code, 0, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    if (all == 0) {
        const bool known = std::any_of(kOptionHelpCodes.begin(), kOptionHelpCodes.end(),
                                       [&](std::string_view c) { return equalTrimmed(code, c); });
        if (!known) {
            zvto1(" Either '%t' is not an option or help is not available yet.", code, 0, err);
            if (err.isError()) kTrace.trace();
            return;
        }
        if (equalTrimmed(code, "nsc") || equalTrimmed(code, "nse")) {
            zvto(R"(\n \%\% The options NSC and NSE are no longer available.)", err);
            if (!err.isError()) manref::manreftt("zkd3.14.4", " [See section 14.4 of ZKD-3.]", err);
            if (kTrace.failed(err)) return;
            kTrace.fail("E-Options NSC/NSE no longer available", err);
            return;
        }
    }
    for (const OptionHelpPage& page : kOptionHelpPages) {
        if (all == 0 && !pageHas(page, code)) continue;
        if (!printPage(page, err)) {
            kTrace.trace();
            return;
        }
        if (all == 0) return;
        int stop = 0;
        zvbbm(stop, err);
        if (kTrace.failed(err)) return;
        if (stop != 0) return;
    }
    if (all != 0) {
        zvbhop(blanks(3), 1, err);
        if (err.isError()) kTrace.trace();
    }
}

void pqhxo1(std::string& request, int maxCodeLength, std::string& code, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQHXO1"};
    int isBasic = 0;
    int all = 0;
    zvibop(request, maxCodeLength, code, isBasic, all, err);
    if (kTrace.failed(err)) return;
    if (all == 0) {
        const bool known = std::any_of(kDisplayHelpPages.begin(), kDisplayHelpPages.end(),
                                       [&](const OptionHelpPage& p) { return pageHas(p, code); });
        if (!known) {
            zvto1(" Either '%t' is not an option or help is not available yet.", code, 0, err);
            if (err.isError()) kTrace.trace();
            return;
        }
    }
    for (const OptionHelpPage& page : kDisplayHelpPages) {
        if (all == 0 && !pageHas(page, code)) continue;
        if (!printPage(page, err)) {
            kTrace.trace();
            return;
        }
        if (all == 0) return;
        int stop = 0;
        zvbbm(stop, err);
        if (kTrace.failed(err)) return;
        if (stop != 0) return;
    }
}

}  // namespace command
