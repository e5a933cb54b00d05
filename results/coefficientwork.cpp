/*
 * Moves coefficient values between memory and the work files of a run. pqrwcv writes or reads the
 * Update and Interval Work files and, for subinterval 1, reads the pre-simulation values from an
 * SLC file instead. dataWorkPositions gives each coefficient that needs it a first record in the
 * direct-access Data Work file, and pqwdwk later writes the values at those records, so it must
 * run after it and with the same sizes and record length. Values lie in the shared real and
 * integer memory, where a generated program ("pq") reaches them through the access layer and the
 * interpreter by start position.
 */
#include "results/coefficientwork.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "blocks/pqslc1.hpp"
#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/realwrite.hpp"
#include "harray/typedio.hpp"
#include "harray/realrecords.hpp"
#include "modelaccess/copy.hpp"
#include "results/coefficientfiles.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kPqwdwk{"PQWDWK"};

// The sizes of a coefficient: SSZ of its argument sets, 1 beyond them.
[[nodiscard]] harray::Sizes7 coefficientSizes(std::int32_t c)
{
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    harray::Sizes7 s = harray::kOnes7;
    // A negative set size is taken as 0, so countOf gets no negative factor. CSSTNP is the 1-based
    // start of the coefficient's argument sets in CSSTN.
    for (std::int32_t k = 0; k < std::min(m.csnind(c), 7); ++k)
        s[static_cast<std::size_t>(k)] = std::max(0, t.ssz(m.csstn(m.csstnp(c) + k)));
    return s;
}

[[nodiscard]] std::int64_t countOf(const harray::Sizes7& s)
{
    // Sizes 3 and 4 give 12 values; no arguments gives 1, and one empty set gives 0. The product
    // is kept in 64 bits so that callers can compare it with the 32-bit limit before narrowing it.
    std::int64_t n = 1;
    for (std::int32_t d : s) n *= d;
    return n;
}

}  // namespace

// cfhtp 'u' means the Update Work file; 'b' means the Interval Work file from subinterval 2 on and
// the SLC file in subinterval 1. The same loop serves both directions: writing goes from memory to
// the file, reading from the file to memory. Reading the Update Work file uses it up, while the
// Interval Work file is left open.
void pqrwcv(const CoefficientMove& mv, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRWCV"};
    err.clear();
    if (mv.cfhtp != 'u' && mv.cfhtp != 'b') return kTrace.internal("E-Unexpected CFHTP", err);
    if (mv.act != 'w' && mv.act != 'r') return kTrace.internal("E-Unexpected ACT", err);
    // The first subinterval starts from the values on the SLC file, so there is no Interval Work
    // file to write for it.
    if (mv.act == 'w' && mv.cfhtp == 'b' && mv.subinterval == 1) return kTrace.internal("E-Should not be called here", err);
    tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc4& mem = tables::hsinc4();
    const bool generated = trimmedView(mv.caller) == "pq";
    const bool writing = mv.act == 'w';
    const bool interval = mv.cfhtp == 'b' && mv.subinterval > 1;
    if (mv.echo) {
        const char* line = writing ? (mv.cfhtp == 'u' ? R"(\n (Writing the Update Work file.))" : R"(\n (Writing the Interval Work file.))")
                                   : (mv.cfhtp == 'u' ? R"(\n (Reading the Update Work file.))"
                                                      : R"(\n (Reading the Interval Work file.))");
        // Reading from an SLC file prints no line here; it has its own below, which tells the
        // run's current file from an old one.
        if (mv.cfhtp == 'u' || interval) {
            zvto(line, err);
            if (kTrace.failed(err)) return;
        }
    }
    int unit = interval ? mv.intervalWorkUnit : mv.unit;
    const bool fromSlc = !writing && mv.cfhtp == 'b' && mv.subinterval == 1;
    // Tells whether the unit is the file this run is itself writing. Such a file has to be closed,
    // opened for reading and afterwards set up for writing again; an old SLC file only needs a
    // rewind.
    const bool ownSlc = fromSlc && unit == blocks::pqslc1().unit && blocks::pqslc1().unit != 0;
    std::string slcName = blanks(512);
    std::vector<std::string> cscl;
    HeaderEchoOff echoOff(err);
    if (kTrace.failed(err)) return;
    if (fromSlc) {
        if (ownSlc) {
            int status = 0;
            // The name has to be asked for while the unit is still connected, because the next
            // step closes the file and the opens after it need the name.
            if (!inquireUnitFileName(unit, slcName, status)) return kTrace.fail("E-Unable to re-open current SLC file", err);
            harray::clnwhf(unit, "keep", err);
            if (kTrace.failed(err)) return;
            // Opened again through the folder held, where the run made it
            // (its temporary, while it is staged), and only while the file
            // there is the one it made: a copy or a file renamed over it is
            // refused with the open's lines, never read for the run's own.
            int opened = 0;
            opflpn(unit, trimmedView(slcName), "old", "unformatted", opened, err);
            if (err.isError() || opened == 0) return kTrace.fail("E-Unable to re-open current SLC file", err);
            zvto(R"(\n (Reading pre-sim values from the current SLC file.))", err);
        } else {
            zvto(R"(\n (Reading pre-sim values from the old SLC file.))", err);
            if (!err.isError()) zvrew(unit, err);
        }
        if (kTrace.failed(err)) return;
        std::string longName = blanks(70);
        // The read order and read names are loaded from an old file only. The tables of the
        // present run are what its own SLC file was written from, so reading them back would
        // change nothing.
        if (!ownSlc) {
            std::vector<std::string> order, names;
            if (!tryAllocate(order, std::max(1, m.numrd), std::string(1, ' ')) ||
                !tryAllocate(names, std::max(1, m.numrd), blanks(70)))
                return kTrace.noMemory(err);
            harray::getcvc(unit, "RDTX", order, 1, 1, m.numrd, 1, longName, err);
            if (!err.isError()) harray::getcvc(unit, "RDLN", names, 70, 1, m.numrd, 70, longName, err);
            if (kTrace.failed(err)) return;
            for (std::int32_t r = 1; r <= m.numrd; ++r) {
                m.rdtxor(r) = order[static_cast<std::size_t>(r - 1)][0];
                m.rdlnm(r) = names[static_cast<std::size_t>(r - 1)];
            }
        }
        // Holds the CSCALC letters as they stood when the SLC file was written. They decide below
        // which coefficients have an array on it; the present table may differ from them.
        if (!tryAllocate(cscl, std::max(1, m.numcs), std::string(1, ' '))) return kTrace.noMemory(err);
        harray::getcvc(unit, "CSCL", cscl, 1, 1, m.numcs, 1, longName, err);
        if (kTrace.failed(err)) return;
    }
    if (writing && mv.cfhtp == 'u') {
        zvunit("new", unit, err);
        if (kTrace.failed(err)) return;
        int opened = 0;
        // The echo setting is saved, switched off for the open and put back before the result is
        // tested, so that a failed open does not leave it off.
        const std::string wasEcho(1, zvrun().flag(15));
        zvsefo(0);
        opflpn(unit, mv.name, "new", "unformatted", opened, err);
        zvsefo(wasEcho == "y" ? 1 : 0);
        if (err.isError() || opened == 0) {
            ErrMsg ignored;
            zvunit("end", unit, ignored);
            return kTrace.fail("E-Unable to open UW file", err);
        }
        // Both pointers are optional. They hand the new unit and the open flag back to the caller,
        // whose later reading call has to pass that unit in again.
        if (mv.updateWorkOpen != nullptr) *mv.updateWorkOpen = 1;
        if (mv.givenUnit != nullptr) *mv.givenUnit = unit;
    }
    zvrew(unit, err);
    if (kTrace.failed(err)) return;

    const auto moved = [&](std::int32_t c) {
        // Only non-integers with CSOW other than 0 are passed over here. An integer with such a
        // value goes through and meets the internal error in the main loop, because integers are
        // expected in memory.
        if (m.csow(c) != 0 && m.cstp(c) != 'i') return false;
        if (m.cspostsim(c) == 'y') return false;
        // `cscl` is filled only when reading from an SLC file. fromSlc is tested first so that the
        // empty list is not indexed in the other cases.
        return !(fromSlc && cscl[static_cast<std::size_t>(c - 1)][0] == 'n');
    };
    std::int64_t largest = 1;
    for (std::int32_t c = 1; c <= m.numcs; ++c)
        if (moved(c)) largest = std::max(largest, countOf(coefficientSizes(c)));
    // Must come before the casts below, which pass the count on as a 32-bit number.
    if (largest > INT32_MAX) return kTrace.noMemory(err);
    // A generated program brings one coefficient at a time to the front of this memory, so room
    // for the largest is enough, and it is made once before the loop. The interpreter's values
    // already live there, so nothing is grown for it.
    if (generated && mem.drcmem < largest) {
        tables::pqincp(static_cast<std::int32_t>(largest), mem.drcmem, "DRCMEM", err);
        if (kTrace.failed(err)) return;
    }
    if (generated && mem.dicmem < largest) {
        tables::pqincp(static_cast<std::int32_t>(largest), mem.dicmem, "DICMEM", err);
        if (kTrace.failed(err)) return;
    }
    // Taken after the growth above, since a span made earlier would still point to the old storage
    // if growing had moved it.
    const std::span<float> rc(mem.rcmem.data(), static_cast<std::size_t>(mem.rcmem.size()));
    const std::span<std::int32_t> ic(mem.icmem.data(), static_cast<std::size_t>(mem.icmem.size()));
    std::vector<float> scratch;
    for (std::int32_t c = 1; c <= m.numcs; ++c) {
        if (!moved(c)) continue;
        if (m.csow(c) != 0) return kTrace.internal("E-Integers should be in memory", err);
        std::string header;
        if (!numberHeader(c, header))
            return kTrace.fail("E-Coefficient " + std::string(trimmedView(m.csnam(c))) + " is number " +
                                   std::to_string(c) + ": no header above 9999",
                               err);
        const harray::Sizes7 sizes = coefficientSizes(c);
        const std::int64_t n = countOf(sizes);
        const bool integer = m.cstp(c) == 'i';
        const bool asReals = !integer || m.csnind(c) > 2;
        // The 1-based place of the first value: the front of the memory for a generated program,
        // the coefficient's own position for the interpreter. A start of 11 with 5 values needs 11
        // - 1 + 5 = 15 entries, and the test below refuses anything that would run past the end.
        const std::int64_t first = generated ? 1 : m.cswkst(c);
        if (first < 1 || first - 1 + n > static_cast<std::int64_t>(integer ? ic.size() : rc.size()))
            return kTrace.internal("E-RCMEM size error", err);
        // An integer coefficient moved as reals passes through a buffer of
        // its own, never through the real memory.
        if (integer && asReals && scratch.size() < static_cast<std::size_t>(n) && !tryAllocate(scratch, largest, 0.0f))
            return kTrace.noMemory(err);
        // A real coefficient gets a view straight into the real memory. An integer gets the
        // scratch buffer if it moves as reals and an empty view if it does not; `ints` below is
        // likewise empty for a real.
        const std::span<float> reals =
            integer ? std::span<float>(scratch).first(asReals ? static_cast<std::size_t>(n) : 0)
                    : rc.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(n));
        const std::span<std::int32_t> ints = ic.subspan(integer ? static_cast<std::size_t>(first - 1) : 0,
                                                        integer ? static_cast<std::size_t>(n) : 0);
        // A generated program takes its storage through the access layer;
        // the interpreter's memory is the storage.
        if (writing && generated) {
            modelaccess::ssctri(c, rc, ic, err);
            if (kTrace.failed(err)) return;
        }
        if (integer && asReals && writing)
            for (std::int64_t i = 0; i < n; ++i) reals[static_cast<std::size_t>(i)] = static_cast<float>(ints[static_cast<std::size_t>(i)]);
        // Dimensions are raised to at least 1 while `sizes` keeps the true counts, so an empty set
        // goes out as dimension 1 with size 0.
        harray::Sizes7 dims = sizes;
        for (std::int32_t& d : dims) d = std::max(d, 1);
        if (writing) {
            // The same asReals test picks the form for writing and for reading, so a work file is
            // read back in the form it was written in. It also matches the form pqwacv uses on the
            // SLC file.
            if (asReals)
                harray::put7r(unit, header, harray::RealBlock{reals, dims, harray::kOnes7, sizes}, padded(m.csnam(c), 70),
                              false, err);
            else
                harray::putim(unit, header, ints, dims[0], dims[1], sizes[0], sizes[1], padded(m.csnam(c), 70), err);
            if (kTrace.failed(err)) return;
            continue;
        }
        std::string longName = blanks(70);
        if (asReals) {
            harray::Sizes7 found = harray::kOnes7;
            harray::gtrvad(unit, header, reals, "RCMEM", 1, found, 7, longName, 0, err);
            if (kTrace.failed(err)) return;
            // The values are taken only if all seven sizes on the file equal those of the present
            // sets; otherwise they would land on the wrong elements.
            if (found != sizes) return kTrace.fail("E-Sizes not as expected", err);
            if (integer)
                for (std::int64_t i = 0; i < n; ++i)
                    ints[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(reals[static_cast<std::size_t>(i)]);
        } else {
            harray::getisc(unit, header, ints, dims[0], dims[1], 1, 1, sizes[0], sizes[1], longName, err);
            if (kTrace.failed(err)) return;
        }
        if (generated) {
            // The values have only reached the front of the work memory so far. This stores them
            // in the program's own storage, and it must happen before the next coefficient
            // overwrites them.
            modelaccess::ssritc(c, rc, ic, err);
            if (kTrace.failed(err)) return;
        }
    }
    // The Update Work file is read once, so it is deleted after that unless the debug switch keeps
    // it. The open flag is cleared last, when the close and the release of the unit have both
    // succeeded.
    if (!writing && mv.cfhtp == 'u') {
        clseq(unit, pqdebg()(kDebugKeepWorkFiles) != 0 ? "keep" : "delete", err);
        if (!err.isError()) zvunit("end", unit, err);
        if (kTrace.failed(err)) return;
        if (mv.updateWorkOpen != nullptr) *mv.updateWorkOpen = 0;
    }
    // The run still has arrays to add to its own SLC file. It is opened for writing on the same
    // unit and moved to its end, so that later writes come after the existing arrays.
    if (ownSlc) {
        clseq(unit, "keep", err);
        if (kTrace.failed(err)) return;
        int opened = 0;
        opflpn(unit, trimmedView(slcName), "wro", "unformatted", opened, err);
        if (err.isError() || opened == 0) return kTrace.fail("E-Unable to open current SLC file for repositioning", err);
        int positioned = 0;
        endseq(unit, "unformatted", positioned, err);
        if (err.isError() || positioned == 0) return kTrace.fail("E-Could not go to end of SLC file", err);
    }
}

// Lays the coefficients marked 'y' in CSIUFM one after another, counting records from 1. If the
// first takes 3 records and the second 2, they start at records 1 and 4 and the next free one is
// 6.
void dataWorkPositions(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQDWKP"};
    tables::Hsinc1& m = tables::hsinc1();
    const std::int32_t recordLength = zvbnf1("mmrdr", err);
    if (kTrace.failed(err)) return;
    std::int64_t next = 1;
    for (std::int32_t c = 1; c <= m.numcs && c <= m.dwkpos.size(); ++c) {
        // Zero means that the coefficient is not on the Data Work file; pqwdwk skips it on that
        // value.
        m.dwkpos(c) = 0;
        if (c > m.csiufm.size() || m.csiufm(c) != 'y') continue;
        const std::int64_t records = harray::wr7rmDirectRecords(coefficientSizes(c), recordLength);
        // A count below 1 would give two coefficients the same start, and `next` is checked while
        // still in 64 bits, before it is narrowed to the table's type.
        if (records < 1 || next > INT32_MAX) return kTrace.internal("E-Data Work position out of range", err);
        m.dwkpos(c) = static_cast<std::int32_t>(next);
        next += records;
    }
}

// Copies each coefficient that has a record position to the direct-access file. Without docbc the
// values come from the SLC or Interval Work file; with it they come from memory, or from the
// coefficient work file where CSOW is not 0.
void pqwdwk(const DataWorkCall& call, ErrMsg& err)
{
    err.clear();
    const tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc4& mem = tables::hsinc4();
    const bool generated = trimmedView(call.caller) == "pq";
    if (call.echo) {
        zvto(R"(\n (Writing the Data Work file.))", err);
        if (kPqwdwk.failed(err)) return;
    }
    const int source = call.subinterval == 1 ? call.slcUnit : call.intervalWorkUnit;
    if (!call.docbc) {
        zvrew(source, err);
        if (kPqwdwk.failed(err)) return;
    }
    // Has to be the same record length that dataWorkPositions counted with, or the arrays would
    // overlap or miss their positions.
    const std::int32_t recordLength = zvbnf1("mmrdr", err);
    if (kPqwdwk.failed(err)) return;

    // The buffer of the file reads, and RCMEM for a generated program,
    // made large enough for the largest coefficient at once.
    std::int64_t largest = 1;
    for (std::int32_t c = 1; c <= m.numcs; ++c)
        if (m.dwkpos(c) > 0) largest = std::max(largest, countOf(coefficientSizes(c)));
    if (largest > INT32_MAX) return kPqwdwk.noMemory(err);
    std::vector<float> buffer;
    const bool fromFile = !call.docbc;
    if (fromFile && !tryAllocate(buffer, largest, 0.0f)) return kPqwdwk.noMemory(err);
    if (!fromFile && generated && mem.drcmem < largest) {
        tables::pqincp(static_cast<std::int32_t>(largest), mem.drcmem, "DRCMEM", err);
        if (kPqwdwk.failed(err)) return;
    }
    HeaderEchoOff echoOff(err);
    if (kPqwdwk.failed(err)) return;
    for (std::int32_t c = 1; c <= m.numcs; ++c) {
        const std::int32_t record = m.dwkpos(c);
        if (record <= 0) continue;
        const harray::Sizes7 sizes = coefficientSizes(c);
        const std::int64_t n = countOf(sizes);
        std::span<const float> values;
        std::string header;
        if (fromFile || m.csow(c) != 0) {
            if (!numberHeader(c, header))
                return kPqwdwk.fail("E-Coefficient " + std::string(trimmedView(m.csnam(c))) + " is number " +
                                        std::to_string(c) + ": no header above 9999",
                                    err);
            // When values come mostly from memory the buffer was not made above, so it is
            // allocated at the first coefficient that has to be read from a file. It gets the
            // largest size at once and then serves the later ones.
            if (buffer.empty() && !tryAllocate(buffer, largest, 0.0f)) return kPqwdwk.noMemory(err);
            harray::Sizes7 found = harray::kOnes7;
            std::string longName = blanks(70);
            harray::gtrvad(fromFile ? source : call.coefficientWorkUnit, header, buffer, "RWORK", 1, found, 7,
                           longName, 0, err);
            if (kPqwdwk.failed(err)) return;
            values = std::span<const float>(buffer).first(static_cast<std::size_t>(n));
        } else if (generated) {
            // The access layer puts the coefficient at the front of RCMEM, so the view starts
            // there and is good only until the next coefficient is fetched.
            modelaccess::ssctri(c, std::span<float>(mem.rcmem.data(), static_cast<std::size_t>(mem.rcmem.size())),
                                std::span<std::int32_t>(mem.icmem.data(), static_cast<std::size_t>(mem.icmem.size())),
                                err);
            if (kPqwdwk.failed(err)) return;
            values = std::span<const float>(mem.rcmem.data(), static_cast<std::size_t>(n));
        } else {
            const std::int64_t first = m.cswkst(c);
            // The range is held against both the recorded size and the actual length of the
            // memory, so the view cannot run past either one.
            if (first < 1 || first - 1 + n > mem.drcmem || first - 1 + n > mem.rcmem.size())
                return kPqwdwk.internal("E-RCMEM size error", err);
            values = std::span<const float>(mem.rcmem.data() + (first - 1), static_cast<std::size_t>(n));
        }
        // `record` is the first record of this array. The writes are addressed directly, so their
        // order does not matter, but each array has to stay within the records counted for it.
        harray::wr7rm(call.dataWorkUnit, "dir", " ", record, harray::RealBlock{values, sizes, harray::kOnes7, sizes},
                      recordLength, err);
        if (kPqwdwk.failed(err)) return;
    }
    // The SLC file of this run stays open for writing at its end: a write
    // after the reads above would otherwise cut it where they stopped.
    if (fromFile && call.subinterval == 1) {
        int positioned = 0;
        endseq(call.slcUnit, "unformatted", positioned, err);
        if (err.isError() || positioned == 0) return kPqwdwk.fail("E-Could not go to end of SLC file", err);
    }
}

}  // namespace results
