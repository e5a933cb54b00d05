#include "harray/arraytext.hpp"

#include <algorithm>

#include "harray/core/records.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"

namespace harray {

void zvcxsz(std::int32_t ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
            ErrMsg& err)
{
    std::string s;
    if (ndim <= 0) s = "1";
    for (std::int32_t k = 0; k < ndim && k < static_cast<std::int32_t>(sizes.size()); ++k) {
        if (k > 0) s += 'x';
        s += std::to_string(sizes[static_cast<std::size_t>(k)]);
    }
    if (s.size() > text.size()) {
        services::RoutineTrace{"ZVCXSZ"}.internal("E-CHAR is not long enough (case 1)", err);
        return;
    }
    services::assign(text, s);
    used = static_cast<std::int32_t>(s.size());
}

void zvcxsz2(std::int32_t& ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
             ErrMsg& err)
{
    if (ndim < 0) {
        ndim = 0;
        for (std::size_t k = 0; k < sizes.size() && k < 7; ++k)
            if (sizes[k] == 0 || sizes[k] > 1) ndim = static_cast<std::int32_t>(k) + 1;
    }
    zvcxsz(ndim, sizes, text, used, err);
    if (err.isError()) services::peret("ZVCXSZ2");
}

void rprwhs(std::string_view action, std::string_view type, std::int32_t ndim, std::span<const std::int32_t> sizes,
            std::int32_t nameHeader, std::string_view header, std::int32_t lineWidth, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"RPRWHS"};
    std::string echo(5, ' ');
    services::zveha(echo, err);
    if (kTrace.failed(err)) return;
    if (services::equalTrimmed(echo, "off")) return;
    std::string line;
    if (action == "r")
        line = "(Read ";
    else if (action == "w")
        line = "(Written ";
    if (type == "r")
        line += "real array, size ";
    else if (type == "i")
        line += "integer array, size ";
    else
        line.clear();
    if (line.empty() || (action != "r" && action != "w")) {
        kTrace.internal("E-ACT or TYPE incorrect", err);
        return;
    }
    std::string sizeText(200, ' ');
    std::int32_t used = 0;
    std::int32_t nd = std::min(ndim, 7);
    zvcxsz2(nd, sizes, sizeText, used, err);
    if (kTrace.failed(err)) return;
    line += sizeText.substr(0, static_cast<std::size_t>(used));
    if (nameHeader != 0) {
        line += ", header \"";
        line += services::trimmedView(header);
        line += "\"";
    }
    line += ".)";
    if (static_cast<std::int32_t>(line.size()) > lineWidth) {
        kTrace.internal("E-LINWID too small", err);
        return;
    }
    services::zvto1("%t", line, 0, err);
    if (err.isError()) kTrace.trace();
}

void zvcdt(std::string_view expected, std::string_view found, std::int32_t& equal, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVCDT"};
    auto word = [](std::string_view k) -> std::string_view {
        if (k == "r") return "real";
        if (k == "i") return "integer";
        if (k == "c") return "character";
        return {};
    };
    if (word(expected).empty()) { kTrace.internal("E-Unexpected EXTP", err); return; }
    if (word(found).empty()) { kTrace.internal("E-Unexpected NEWTP", err); return; }
    if (expected == found) {
        equal = 1;
        return;
    }
    equal = 0;
    services::zvto2(R"( \nExpected %t data but found %t data on the file.)", R"(\x)", word(expected), word(found), 0,
                    0, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace harray
