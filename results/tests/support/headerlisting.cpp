#include "results/tests/support/headerlisting.hpp"

#include <algorithm>
#include <array>

#include "harray/headerlist.hpp"
#include "harray/headersearch.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/text.hpp"

namespace results::testing {

void PrintTo(const HeaderLayout& h, std::ostream* os)
{
    *os << h.name << " " << h.type << " (";
    for (std::size_t i = 0; i < h.sizes.size(); ++i) *os << (i > 0 ? "," : "") << h.sizes[i];
    *os << ") \"" << h.longName << "\"";
}

Layout listHeaderLayout(const std::string& path)
{
    Layout out;
    const int unit = harray::testing::openUnit(path, false);
    if (unit == 0) return out;
    services::ErrMsg err;
    std::vector<std::string> headers;
    harray::listHeaders(unit, headers, err);
    for (const std::string& h : err.isError() ? std::vector<std::string>{} : headers) {
        HeaderLayout entry;
        entry.name = services::trimmed(h);
        services::ErrMsg e;
        std::int32_t found = 0;
        harray::ps4bfs(unit, entry.name, found, e);
        std::string type(2, ' ');
        std::string storage(4, ' ');
        std::string longName = services::blanks(70);
        std::array<std::int32_t, 7> sizes{};
        std::int32_t ndim = 0;
        if (found == 1 && !e.isError()) harray::rdr2ha(unit, type, storage, 7, ndim, sizes, longName, e);
        if (found != 1 || e.isError()) {
            entry.type = "??";
        } else {
            entry.type = type;
            entry.longName = services::trimmed(longName);
            entry.sizes.assign(sizes.begin(), sizes.begin() + std::clamp(ndim, 0, 7));
        }
        out.push_back(entry);
    }
    harray::testing::closeUnit(unit);
    return out;
}

}  // namespace results::testing
