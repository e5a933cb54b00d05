/*
 * Writes and reads a choice of components held as one count per variable plus a packed list for
 * the partly chosen ones. wrptr checks sizes and then writes counts before list; rptrd reads them
 * in that order, in either file form. After reading, rptrd checks the counts against the component
 * numbers and walks counts and list together, so that a list that is too short, too long or out of
 * range ends in an error. A list that is merely out of order is kept and reported as a warning.
 */
#include "auxfiles/pointerlists.hpp"

#include <string>

#include "auxfiles/labelrecords.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

// The name is padded to four characters before the last one is replaced, so short names work as
// well: "AB" gives "AB L" and "CMND" gives "CMNL".
std::string listHeader(std::string_view header)
{
    std::string h(header.substr(0, std::min<std::size_t>(4, header.size())));
    h.resize(4, ' ');
    h[3] = 'L';
    return h;
}

// Cuts or pads with blanks to exactly n characters.
std::string fitted(std::string_view s, std::size_t n)
{
    std::string t(s.substr(0, std::min(s.size(), n)));
    t.resize(n, ' ');
    return t;
}

}  // namespace

void wrptr(int unit, std::string_view header, std::string_view writeType, std::string_view longName,
           std::int32_t v, std::span<const std::int32_t> p, std::int32_t l, std::span<const std::int32_t> c,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRPTR"};
    // The type and the sizes are checked before the first write, so a refused argument leaves
    // nothing on the file. At least one variable is required, while the list may be empty.
    const std::string_view type = services::trimmedView(writeType);
    if (type != "ha" && type != "4b") return kTrace.unexpected("WriteType:", writeType, err);
    services::tstlei(l, static_cast<std::int64_t>(c.size()), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, v, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(v, static_cast<std::int64_t>(p.size()), "E 1 130", err);
    if (kTrace.checkFailed(err)) return;

    if (type == "4b") {
        const std::int32_t limit = services::zvbnf1("mmrli", err);
        if (kTrace.failed(err)) return;
        writeHeaderRecord(unit, header, err);
        if (kTrace.failed(err)) return;
        // Both vectors follow a single header record and carry a blank label, so only their order
        // tells them apart: counts first, then the list.
        harray::wr1i1b(unit, p, 1, v, limit, "    ", err);
        if (kTrace.failed(err)) return;
        harray::wr1i1b(unit, c, 1, l, limit, "    ", err);
        if (kTrace.failed(err)) return;
        return;
    }
    harray::putiv(unit, header, p, 1, v, 1, longName, err);
    if (kTrace.failed(err)) return;
    const std::string lh = listHeader(header);
    // A header that already ends in "L", such as "ABCL", would give the list the same name as the
    // counts, and a reader could not tell the two arrays apart.
    if (lh == fitted(header, 4)) return kTrace.internal("E-Headers must not agree", err);
    harray::putiv(unit, lh, c, 1, l, 1, fitted("LIST for " + std::string(longName), 70), err);
    if (kTrace.failed(err)) return;
}

// The spans n and p must each hold at least v entries. On success l is the length of the list
// found on the file.
void rptrd(int unit, std::string_view header, std::string_view readType, std::int32_t v,
           std::span<const std::int32_t> n, std::span<std::int32_t> p, std::int32_t& l, std::span<std::int32_t> c,
           std::string_view sizeName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RPTRD"};
    services::tstlei(1, v, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    const std::string_view type = services::trimmedView(readType);
    std::string buffer = services::blanks(4);
    if (type == "ha") {
        std::string longName = services::blanks(70);
        harray::getimc(unit, header, p, v, 1, v, 1, longName, err);
        if (kTrace.failed(err)) return;
        std::int32_t rows = 0, cols = 0;
        harray::getivn(unit, listHeader(header), c, 1, rows, cols, longName, err);
        if (kTrace.failed(err)) return;
        // The list must be a single column; an empty list passes whatever its number of columns.
        if (cols != 1 && rows > 0) return kTrace.internal("E-Expect NCREAD=1", err);
        l = rows;
    } else if (type == "4b") {
        // One buffer passes from the header search through both reads, so the three calls must
        // keep this order. It has to be blank again after the second vector.
        harray::posfil(unit, header, buffer, err);
        if (kTrace.failed(err)) return;
        std::int32_t total = 0;
        harray::rd1i1b(unit, p, 1, total, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        services::tsteqi(total, v, "E 2 150", err);
        if (kTrace.checkFailed(err)) return;
        harray::r1i1bd(unit, sizeName, c, 1, l, "    ", buffer, err);
        if (kTrace.failed(err)) return;
        if (buffer != "    ") return kTrace.internal("E-FILPB/TFILPB problem", err);
    } else {
        return kTrace.unexpected("ReadType:", readType, err);
    }
    services::tstlei(l, static_cast<std::int64_t>(c.size()), "E 3 160", err);
    if (kTrace.checkFailed(err)) return;
    // Each count must lie between 0 and the variable's number of components. This is settled for
    // the whole table before the counts are used to step through the list.
    for (std::int32_t i = 0; i < v; ++i) {
        services::tstlei(0, p[static_cast<std::size_t>(i)], "E 2 210", err);
        if (kTrace.checkFailed(err)) return;
        services::tstlei(p[static_cast<std::size_t>(i)], n[static_cast<std::size_t>(i)], "E 2 220", err);
        if (kTrace.checkFailed(err)) return;
    }
    bool disordered = false;
    std::int64_t pos = 0;
    for (std::int32_t i = 0; i < v; ++i) {
        const std::int32_t count = p[static_cast<std::size_t>(i)];
        const std::int32_t size = n[static_cast<std::size_t>(i)];
        // Variables with none or all of their components chosen have no entries in the list. With
        // sizes 3, 4, 2 and counts 0, 2, 2 only the second variable has entries, so the list
        // length must be 2.
        if (count <= 0 || count >= size) continue;
        services::tstlei(pos + count, l, "E 4 230", err);
        if (kTrace.checkFailed(err)) return;
        for (std::int32_t j = 1; j <= count; ++j) {
            const std::int32_t e = c[static_cast<std::size_t>(pos + j - 1)];
            services::tstlei(1, e, "E 2 230", err);
            if (kTrace.checkFailed(err)) return;
            services::tstlei(e, size, "E 2 240", err);
            if (kTrace.checkFailed(err)) return;
            if (j == 1) continue;
            // The comparison stays within one variable, since the numbers start again with the
            // next one. Equal neighbours such as 3, 3 are reported as well, and each offending
            // pair adds one to the warning count.
            const std::int32_t before = c[static_cast<std::size_t>(pos + j - 2)];
            if (before < e) continue;
            disordered = true;
            services::zvto1(R"(\n \%\%WARNING IN %t)", "RPTRD", 0, err);
            if (!err.isError()) services::zvto1(" Components in list for variable number  %i", " ", i + 1, err);
            if (!err.isError()) services::zvto(" are not in strictly increasing order.", err);
            if (!err.isError()) services::zvto1(" When J= %i", " ", j, err);
            if (!err.isError()) services::zvto2i(R"( N3= %i and N4= %i\n)", R"(\x)", before, e, err);
            if (kTrace.failed(err)) return;
            services::zvwrnAdd(1);
        }
        pos += count;
    }
    // Entries left over after the last variable mean that counts and list do not belong together.
    services::tsteqi(pos, l, "E 4 240", err);
    if (kTrace.checkFailed(err)) return;
    // Set after the last check, so the warning appears only for a list that is otherwise
    // consistent.
    if (disordered) err.set("W-Components not in increasing order");
}

}  // namespace auxfiles
