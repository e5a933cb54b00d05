// pqscrs: read statements from a Header Array file, a text data file, the
// terminal or the terminal-value file, and the storing of values typed at
// the terminal so that they are asked only once.
#include <cstdio>

#include "blocks/pqprei.hpp"
#include "blocks/rdti.hpp"
#include "harray/checkedread.hpp"
#include "harray/headersearch.hpp"
#include "harray/realwrite.hpp"
#include "harray/textarrays.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/pqscrs_statement.hpp"
#include "services/arrayutil.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/worktables.hpp"

namespace modelaccess::pqscrs_detail {

namespace {

// The header and long name under which values typed at the terminal for
// read number readno are kept on the terminal-value file.
std::string terminalHeader(std::int32_t readno)
{
    // Read number 7 gives "0007". The callers turn away numbers above 9999 before they come here,
    // which keeps the header to four characters.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(readno));
    return buf;
}

std::string terminalLongName(std::int32_t readno)
{
    return services::padded("Read number " + terminalHeader(readno) + " from terminal", 70);
}

// Without subset mapping the values go straight to their places in the transfer buffer, laid out
// by the declared extents. With mapping they are first read densely into the work array, since the
// wanted positions need not be adjacent, and are then spread over the buffer.
[[nodiscard]] bool realTextRead(const Statement& st, const PqscrsArgs& a, int unit, ErrMsg& err)
{
    const auto names = setNames();
    harray::RealTextTransfer t;
    t.storage = st.subsetMapped() ? 'v' : 'a';
    t.knownSizes = 1;
    t.ndims = st.narg;
    t.array = realBuffer();
    t.dims = st.declared;
    t.start = st.first;
    t.vector = realWork();
    t.vectorSetting = "DWA";
    t.sizes = st.count;
    t.layout = st.obj.textOrder;
    textSettings(st, a, 0, names, t);
    if (!textTransfer("r", unit, t, err)) return false;
    // The spreading must wait until the transfer has succeeded; before that the work array does
    // not hold this statement's values.
    if (st.subsetMapped()) {
        harray::pqtrss('t', realWork(), "DWA", st.count, st.declared, realBuffer(), st.first, sectionMaps(st), err);
        if (kPqscrs.failed(err)) return false;
    }
    return true;
}

// Follows the same two routes as the real read, but for at most two dimensions: only the first two
// counts are used, and carryOutRead rejects more arguments before calling.
[[nodiscard]] bool intTextRead(const Statement& st, const PqscrsArgs& a, int unit, ErrMsg& err)
{
    const auto names = setNames();
    harray::IntTextTransfer t;
    t.layout = st.obj.textOrder;
    t.ndims = st.narg;
    if (st.subsetMapped()) {
        // The cast makes the product 64-bit: 50000 by 50000 is 2500000000, which no longer fits in
        // 32 bits. A failure here ends the read before the work array is used.
        services::incpar(static_cast<std::int64_t>(st.count[0]) * st.count[1], tables::zviwk().diwork, "DIWA", err);
        if (kPqscrs.failed(err)) return false;
        t.array = intWork();
        // A zero count would give an array extent of 0, so the extents are raised to 1, while
        // size1 and size2 below still carry the true counts.
        t.dim1 = std::max(st.count[0], 1);
        t.dim2 = std::max(st.count[1], 1);
    } else {
        t.array = intBuffer();
        t.dim1 = st.declared[0];
        t.dim2 = st.declared[1];
        t.start1 = st.first[0];
        t.start2 = st.first[1];
    }
    t.size1 = st.count[0];
    t.size2 = st.count[1];
    textSettings(st, a, 0, names, t);
    if (!textTransfer("r", unit, t, err)) return false;
    if (st.subsetMapped()) {
        harray::pqtiss('t', intWork(), "DIWA", st.count, st.declared, intBuffer(), st.first, sectionMaps(st), err);
        if (kPqscrs.failed(err)) return false;
    }
    return true;
}

[[nodiscard]] bool intHeaderArrayRead(const Statement& st, int unit, const std::string& header, std::string& longName,
                        ErrMsg& err)
{
    // A data file with another type at the header is the user's to mend.
    if (!harray::dataArrayIs(unit, header, "2I", kPqscrs, err)) return false;
    // Without mapping getisc places the section in the buffer itself, given the declared extents,
    // starts and counts. The mapped route below has to compare sizes on its own, because getivn is
    // not told what sizes to expect.
    if (!st.subsetMapped()) {
        harray::getisc(unit, header, intBuffer(), st.declared[0], st.declared[1], st.first[0], st.first[1],
                       st.count[0], st.count[1], longName, err);
        return !kPqscrs.failed(err);
    }
    std::string kind;
    std::int32_t ndim = 0;
    std::array<std::int32_t, 7> sizes{};
    std::int32_t total = 0;
    harray::hahmd7(unit, header, 1, 1, 1, "i", kind, ndim, sizes, total, err);
    if (kPqscrs.failed(err)) return false;
    // The unused dimensions stay at 1, so a 3 by 4 selection is compared as 3, 4, 1, 1, 1, 1, 1.
    harray::Sizes7 expected = harray::kOnes7;
    expected[0] = st.count[0];
    expected[1] = st.count[1];
    harray::Sizes7 onFile = sizes;
    bool same = false;
    bool exact = false;
    harray::zvchmd(expected, 2, onFile, same, exact, err);
    if (kPqscrs.failed(err)) return false;
    if (!same) return kPqscrs.failFalse("E-Size mismatch", err);
    services::incpar(static_cast<std::int64_t>(st.count[0]) * st.count[1], tables::zviwk().diwork, "DIWA", err);
    if (kPqscrs.failed(err)) return false;
    // rows and cols only receive what getivn returns; the sizes were already matched against the
    // statement's counts above, and the spreading below works from those counts.
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    harray::getivn(unit, header, intWork(), 1, rows, cols, longName, err);
    if (kPqscrs.failed(err)) return false;
    harray::pqtiss('t', intWork(), "DIWA", st.count, st.declared, intBuffer(), st.first, sectionMaps(st), err);
    return !kPqscrs.failed(err);
}

// Values typed at the terminal in the preliminary pass, kept on the
// terminal-value file for pass 1.
[[nodiscard]] bool storeTerminalValues(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    // Both tests come before anything is written: the unit is taken from the same block as the
    // open flag, and the four-digit header has no room for numbers above 9999.
    if (blocks::rdti().open == 0) return kPqscrs.internal("E-Terminal-value file not open", err), false;
    if (st.obj.readNumber > 9999) return kPqscrs.internal("E-READNO out of range", err), false;
    const int unit = blocks::rdti().unit;
    const std::string header = terminalHeader(st.obj.readNumber);
    const std::string longName = terminalLongName(st.obj.readNumber);
    const bool echo = tables::hsinc1().echo1;
    if (st.cstp() == 'r') {
        harray::RealBlock block;
        // Mapped values lie scattered in the buffer, so they are gathered into the work array
        // first and written from there as a dense block starting at 1. Unmapped values are written
        // in place, as a section of the declared array.
        if (st.subsetMapped()) {
            harray::pqtrss('f', realWork(), "DWA", st.count, st.declared, realBuffer(), st.first, sectionMaps(st),
                           err);
            if (kPqscrs.failed(err)) return false;
            block.array = realWork();
            block.dims = st.count;
            for (auto& d : block.dims) d = std::max(d, 1);
        } else {
            block.array = realBuffer();
            block.dims = st.declared;
            block.start = st.first;
        }
        block.size = st.count;
        (void)a;
        harray::put7r(unit, header, block, longName, echo, err);
        return !kPqscrs.failed(err);
    }
    // Integers follow the same two routes, with the extents again raised to at least 1 for an
    // empty selection.
    if (st.subsetMapped()) {
        harray::pqtiss('f', intWork(), "DIWA", st.count, st.declared, intBuffer(), st.first, sectionMaps(st), err);
        if (kPqscrs.failed(err)) return false;
        harray::putim(unit, header, intWork(), std::max(st.count[0], 1), std::max(st.count[1], 1), st.count[0],
                      st.count[1], longName, err);
    } else {
        harray::putis(unit, header, intBuffer(), st.declared[0], st.declared[1], st.first[0], st.first[1],
                      st.count[0], st.count[1], longName, err);
    }
    return !kPqscrs.failed(err);
}

}  // namespace

// The result and `done` say different things: false means a failure held in err, while true with
// `done` still false means the header was absent and nothing was read. A caller must therefore
// test `done` before it uses the values.
bool carryOutRead(const Statement& st, const PqscrsArgs& a, bool& done, ErrMsg& err)
{
    done = false;
    auto& t1 = tables::hsinc1();
    std::string header = st.header;
    int unit = st.headerArray ? a.readUnit : st.textUnit;
    bool headerArray = st.headerArray;
    // A terminal read answered from the terminal-value file becomes an ordinary Header Array read:
    // unit, header and kind are replaced in local copies, the statement stays as it was, and the
    // code below needs no special case.
    if (st.fromTerminalValues) {
        if (blocks::rdti().open == 0) return kPqscrs.internal("E-Terminal-value file not open", err), false;
        if (st.obj.readNumber > 9999) return kPqscrs.internal("E-READNO out of range", err), false;
        unit = blocks::rdti().unit;
        header = terminalHeader(st.obj.readNumber);
        headerArray = true;
        services::zvrew(unit, err);
        if (kPqscrs.failed(err)) return false;
    }
    // With headerExists 'y' a missing header is no error: it is looked up first, a message is
    // shown only when echo is on, and the call returns true. For other settings no lookup is made
    // here and the read itself meets the missing header.
    if (headerArray && st.obj.headerExists == 'y' && (st.cstp() == 'r' || st.cstp() == 'i')) {
        std::int32_t found = 0;
        harray::ps4bfsbs(unit, header, found, err);
        if (kPqscrs.failed(err)) return false;
        if (found == 0) {
            if (t1.echo1 &&
                !kPqscrs.print1(R"(  [Header "%t" does not exist so nothing read.])", header, 0, err))
                return false;
            return true;
        }
    }

    std::string longName = services::blanks(70);
    if (st.cstp() == 'r') {
        if (headerArray) {
            std::span<float> target = realBuffer();
            harray::Sizes7 dims = st.declared;
            // With noCopy the values are read directly into model storage, so target and extents
            // are both replaced; otherwise they go to the transfer buffer.
            if (st.noCopy && !realStorage(st, target, dims, err)) return false;
            // Room for the element names the labelling may bring, needed
            // only when the labelling is checked.
            std::int64_t room = 1;
            // The room is the sum of the counts, not their product, as names are needed per index
            // and not per value: counts 3, 4, 1, 1, 1, 1, 1 give 12. Without a check it stays 1.
            if (st.checkLetters != "nnnn") {
                room = 0;
                for (int i = 0; i < 7; ++i) room += st.count[static_cast<std::size_t>(i)];
            }
            harray::pqgr7c(unit, header, target, dims, st.first, st.count, readMaps(st), t1.echo1 ? 1 : 0, longName,
                           st.checkLetters, st.name12, st.narg, st.ranging, st.fixed,
                           static_cast<std::int32_t>(std::max<std::int64_t>(room, 1)), err);
            if (kPqscrs.failed(err)) return false;
        } else if (!realTextRead(st, a, unit, err)) {
            return false;
        }
    } else if (st.cstp() == 'i') {
        if (st.narg > 2) return kPqscrs.internal("E-Int coeffs read must have dim at most 2 here", err), false;
        if (headerArray) {
            if (!intHeaderArrayRead(st, unit, header, longName, err)) return false;
        } else if (!intTextRead(st, a, unit, err)) {
            return false;
        }
    } else {
        return kPqscrs.internal("E-Unexpected CSTP", err), false;
    }

    // The read table keeps where the values came from.
    const std::int32_t readno = st.obj.readNumber;
    // A Header Array read records the long name, a text read the first letter of its order, 'r',
    // 'c' or 's', which is enough to tell the three accepted orders apart. An unexpected order is
    // reported before the table is changed.
    if (headerArray) {
        t1.rdlnm(readno) = services::padded(longName, 70);
    } else {
        const std::string& order = st.obj.textOrder;
        if (order != "row" && order != "col" && order != "sso")
            return kPqscrs.internal("E-Unexpected TXOO", err), false;
        t1.rdtxor(readno) = order[0];
    }
    // Storing works from the buffers just filled, so it has to follow the read. `done` is set last
    // and stays false when storing fails.
    if (st.storeTerminalValues && !storeTerminalValues(st, a, err)) return false;
    done = true;
    return true;
}

}  // namespace modelaccess::pqscrs_detail
