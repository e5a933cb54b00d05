#include "harray/tests/support/ha_contents.hpp"

#include "harray/headerlist.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"

namespace harray::testing {

HeaderArrayContents readHeaderArrayContents(const std::string& path)
{
    HeaderArrayContents out;
    const int unit = openUnit(path, false);
    if (unit == 0) return out;
    services::ErrMsg err;
    std::vector<std::string> headers;
    listHeaders(unit, headers, err);
    out.readable = !err.isError();
    for (const std::string& h : out.readable ? headers : std::vector<std::string>{}) {
        std::string type(2, ' ');
        std::string longName = services::blanks(70);
        std::int32_t size1 = 0;
        std::int32_t size2 = 0;
        bool found = false;
        const std::string header = services::trimmed(h);
        out.headers.push_back(header);
        // Arrays of other kinds are listed without a size.
        services::ErrMsg sizeErr;
        fndarr(unit, header, type, size1, size2, longName, found, sizeErr);
        if (found && !sizeErr.isError()) out.size1[header] = size1;
    }
    closeUnit(unit);
    return out;
}

}  // namespace harray::testing
