/*
 * Lists what a Header Array or labelled-record file holds, in two independent ways, so tests can
 * compare whole files with a table. listHeaderLayout goes through the harray routines and gives
 * each header's type, sizes and long name. listRecordGroups decodes the raw bytes itself, so it
 * also handles labelled groups. The PrintTo functions let GoogleTest show a mismatch in readable
 * form.
 */
#include "results/tests/support/headerlisting.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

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
        // A new error for each header keeps one failure from spoiling the entries after it.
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

void PrintTo(const RecordGroup& g, std::ostream* os)
{
    *os << "\"" << g.name << "\" " << g.form << " " << g.records;
}

// Walks records framed by their byte length before and after the body, so a 4-byte label takes 12
// bytes. Any broken frame gives an empty result, not a partial list.
Groups listRecordGroups(const std::string& path)
{
    const harray::testing::Bytes bytes = harray::testing::readFile(path);
    // Builds the number from the highest byte down, which reads it as little-endian on any host.
    const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | bytes[at + static_cast<std::size_t>(k)];
        return static_cast<std::int64_t>(v);
    };
    Groups out;
    std::size_t at = 0;
    bool firstOfGroup = false;
    while (at < bytes.size()) {
        if (at + 4 > bytes.size()) return {};
        const std::int64_t n = word(at);
        // The size test must come first: it ensures that the closing length lies inside the file
        // before word reads it.
        if (at + 8 + static_cast<std::size_t>(n) > bytes.size() || word(at + 4 + static_cast<std::size_t>(n)) != n)
            return {};
        const std::string_view body(reinterpret_cast<const char*>(bytes.data()) + at + 4, static_cast<std::size_t>(n));
        at += 8 + static_cast<std::size_t>(n);
        // A non-blank 4-byte body is a label and opens a group; it is not counted among the
        // group's records.
        if (n == 4 && body != "    ") {
            out.push_back({services::trimmed(std::string(body)), "4b", 0});
            firstOfGroup = true;
            continue;
        }
        if (out.empty()) out.push_back({"", "4b", 0});
        RecordGroup& g = out.back();
        // Only the first record after a label decides the form. A Header Array description has
        // four blanks, a two-character type, and then FULL or SPSE at offset 6; anything else
        // leaves the group as "4b".
        if (firstOfGroup && body.size() >= 10 && body.substr(0, 4) == "    " &&
            (body.substr(6, 4) == "FULL" || body.substr(6, 4) == "SPSE"))
            g.form = "ha";
        firstOfGroup = false;
        ++g.records;
    }
    return out;
}

}  // namespace results::testing
