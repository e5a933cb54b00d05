#include "harray/transfer.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqun1.hpp"
#include "harray/core/records.hpp"
#include "harray/headerlist.hpp"
#include "harray/headersearch.hpp"
#include "harray/labelread.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/realread.hpp"
#include "harray/realwrite.hpp"
#include "harray/statementfiles.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace harray {

using detail::ReadStatus;
using I64 = std::int64_t;

namespace {

constexpr services::RoutineTrace kPqtrhd{"PQTRHD"};
constexpr services::RoutineTrace kZvtrhd{"ZVTRHD"};
constexpr std::string_view kLabel = "    ";
constexpr std::int32_t kMaxStringLength = 1024;
// The actual name of a file's final updated version.
constexpr std::int32_t kUpdatedVersion = 2;

// A letter or text of the file table; blank outside it.
char letterOf(const services::FArray<char>& column, std::int32_t file)
{
    return file >= 1 && file <= column.size() ? column(file) : ' ';
}

std::string textOf(const services::FArray<std::string>& column, std::int32_t file)
{
    return file >= 1 && file <= column.size() ? column(file) : std::string(" ");
}

// Headers are compared over 40 characters without regard to case.
std::string key40(std::string_view header)
{
    return services::upperAscii(services::padded(header, 40));
}

// Attaches actual name `entry` of `file` to a data-file channel after
// checking that it has one; the channel's pair and the write form are
// those of the file table.
void attach(int unit, std::int32_t& fileOnUnit, std::int32_t& versionOnUnit, char formOnUnit, char mode,
            std::int32_t file, std::int32_t entry, ErrMsg& err)
{
    pqcfn(file, entry, err);
    if (err.isError()) return;
    const tables::Hsinc5& t = tables::hsinc5();
    pqcofl(t.afn(file, entry), unit, fileOnUnit, versionOnUnit, formOnUnit, mode, letterOf(t.flfm, file), file,
           entry, 0, err);
}

// Keys of the headers of one statement table (its first `count` entries)
// that belong to `file`.
[[nodiscard]] bool collect(const services::FArray<std::string>& header, const services::FArray<std::int32_t>& fileOf,
             std::int32_t count, std::int32_t file, std::unordered_set<std::string>& keys)
{
    const std::int64_t n = std::min<std::int64_t>({count, header.size(), fileOf.size()});
    try {
        for (std::int64_t k = 1; k <= n; ++k)
            if (fileOf(k) == file && !services::isBlank(header(k))) keys.insert(key40(header(k)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The source of a sparse copy: the unit, and where the array's sparse count
// record starts, to read the pairs again from there.
struct SparseSource {
    int unit = 0;
    Sizes7 sizes = kOnes7;
    services::RecordFile* file = nullptr;
    I64 start = 0;

    // Reads the pairs once more, giving them to `each`.
    [[nodiscard]] bool again(const PairSink& each, ErrMsg& err) const
    {
        services::IoStatus st;
        if (file == nullptr || !file->seek(start, st)) {
            detail::reportRead(unit, detail::ReadStatus::Error, file != nullptr ? st.code : detail::kNoFileStatus, err);
            return false;
        }
        I64 total = 0;
        return rd7rseach(unit, sizes, each, total, err);
    }
};

// The copy of pairs in strictly ascending order: the target's records are
// written while the pairs are read again, a record's worth at a time.
void streamPairs(const SparseSource& source, int toUnit, std::string_view header, I64 kept, const Labelling& lab,
                 std::string_view longName, ErrMsg& err)
{
    std::vector<std::int32_t> positions;
    std::vector<float> values;
    if (!services::tryAllocate(positions, kMaxPairsPerRecord) || !services::tryAllocate(values, kMaxPairsPerRecord)) {
        kZvtrhd.noMemory(err);
        return;
    }
    const PairFeed feed = [&](const PairSink& sink, ErrMsg& e) {
        return source.again(
            [&](std::span<const std::int32_t> pos, std::span<const float> val, ErrMsg& e2) {
                std::size_t n = 0;
                for (std::size_t k = 0; k < pos.size(); ++k) {
                    if (val[k] == 0.0f) continue;
                    positions[n] = pos[k];
                    values[n++] = val[k];
                }
                return sink(std::span(positions).first(n), std::span(values).first(n), e2);
            },
            e);
    };
    put7rpairs(toUnit, header, source.sizes, static_cast<std::int32_t>(kept), lab, longName, feed, err);
    if (err.isError()) kZvtrhd.trace();
}

// A pair held in memory.
struct Pair {
    std::int32_t position;
    float value;
};

// The copy of pairs out of order or repeated, which no writer gives but
// every reader accepts (the last value of a position winning): they are
// held, their number bounded by the file, and put in order first.
void holdPairs(const SparseSource& source, int toUnit, std::string_view header, I64 total, const Labelling& lab,
               std::string_view longName, ErrMsg& err)
{
    std::vector<Pair> pairs;
    if (!services::tryAllocate(pairs, total)) {
        kZvtrhd.noMemory(err);
        return;
    }
    pairs.clear();
    const bool read = source.again(
        [&](std::span<const std::int32_t> pos, std::span<const float> val, ErrMsg&) {
            // Within the room taken: no allocation here.
            for (std::size_t k = 0; k < pos.size() && pairs.size() < pairs.capacity(); ++k)
                pairs.push_back({pos[k], val[k]});
            return true;
        },
        err);
    if (kZvtrhd.failed(err) || !read) return;
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.position < b.position; });
    std::size_t n = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (k + 1 < pairs.size() && pairs[k + 1].position == pairs[k].position) continue;
        if (pairs[k].value != 0.0f) pairs[n++] = pairs[k];
    }
    std::vector<std::int32_t> positions;
    std::vector<float> values;
    if (!services::tryAllocate(positions, static_cast<I64>(n)) || !services::tryAllocate(values, static_cast<I64>(n))) {
        kZvtrhd.noMemory(err);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        positions[k] = pairs[k].position;
        values[k] = pairs[k].value;
    }
    const PairFeed feed = [&](const PairSink& sink, ErrMsg& e) { return sink(positions, values, e); };
    put7rpairs(toUnit, header, source.sizes, static_cast<std::int32_t>(n), lab, longName, feed, err);
    if (err.isError()) kZvtrhd.trace();
}

// Copies a sparse array from the source, standing at its sparse count
// record, to the target without ever holding the array, whose declared
// size may be far beyond its pairs.  A first reading checks every record
// (a damaged source fails before anything is written) and counts the
// values the target keeps, those not equal to zero; the pairs are then
// read again as they are written.
void copySparse(std::string_view header, int fromUnit, int toUnit, const Sizes7& sizes, const Labelling& lab,
                std::string_view longName, ErrMsg& err)
{
    SparseSource source;
    source.unit = fromUnit;
    source.sizes = sizes;
    source.file = detail::fileOn(fromUnit);
    source.start = source.file != nullptr ? source.file->position() : 0;
    I64 kept = 0;
    I64 last = 0;
    bool ordered = true;
    I64 total = 0;
    const bool read = rd7rseach(
        fromUnit, sizes,
        [&](std::span<const std::int32_t> pos, std::span<const float> val, ErrMsg&) {
            for (std::size_t k = 0; k < pos.size(); ++k) {
                ordered = ordered && pos[k] > last;
                last = pos[k];
                kept += val[k] == 0.0f ? 0 : 1;
            }
            return true;
        },
        total, err);
    if (kZvtrhd.failed(err) || !read) return;
    // Reading and writing one unit at once would mix the two.
    if (ordered && fromUnit != toUnit)
        streamPairs(source, toUnit, header, kept, lab, longName, err);
    else
        holdPairs(source, toUnit, header, total, lab, longName, err);
}

}  // namespace

void zvtrhd(std::string_view header, int fromUnit, int toUnit, ErrMsg& err)
{
    std::int32_t found = 0;
    ps4bfs(fromUnit, header, found, err);
    if (kZvtrhd.failed(err)) return;
    if (found == 0) {
        detail::say(R"(\n \%\% while searching unit number %i,)", R"( unable to find header "%s".\n)", header, {},
                    fromUnit);
        const std::string shown = header.size() <= 4 ? std::string(header) : services::trimmed(header);
        kZvtrhd.fail("E-header \"" + shown + "\" not found", err);
        return;
    }
    std::string dataType(2, ' ');
    std::string storage(4, ' ');
    std::string longName = services::blanks(70);
    Sizes7 sizes = kOnes7;
    std::int32_t ndim = 0;
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    rdr2hav2(fromUnit, dataType, storage, 7, ndim, sizes, longName, header, 0, 0, v2, extra, err);
    if (kZvtrhd.failed(err)) return;
    std::string buffer(4, ' ');

    if (dataType == "2I" || dataType == "2R") {
        const std::int32_t rows = sizes[0];
        const std::int32_t cols = sizes[1];
        // Every value takes 4 bytes on file.
        if (!detail::fitsInFile(kZvtrhd.name, fromUnit, header, {rows, cols}, 4, "values", err)) return;
        const I64 count = static_cast<I64>(rows) * cols + 1;
        std::int32_t r = 0;
        std::int32_t c = 0;
        if (dataType == "2I") {
            std::vector<std::int32_t> work;
            if (!services::tryAllocate(work, count)) { kZvtrhd.noMemory(err); return; }
            xr2i1b(fromUnit, work, 1, r, c, kLabel, buffer, err);
            if (kZvtrhd.failed(err)) return;
            services::tsteqi(r, rows, "E 3 110", err);
            if (kZvtrhd.checkFailed(err)) return;
            services::tsteqi(c, cols, "E 3 120", err);
            if (kZvtrhd.checkFailed(err)) return;
            putiv(toUnit, header, work, 1, rows, cols, longName, err);
        } else {
            std::vector<float> work;
            if (!services::tryAllocate(work, count)) { kZvtrhd.noMemory(err); return; }
            xr2r1b(fromUnit, work, 1, r, c, kLabel, buffer, err);
            if (kZvtrhd.failed(err)) return;
            services::tsteqi(r, rows, "E 3 310", err);
            if (kZvtrhd.checkFailed(err)) return;
            services::tsteqi(c, cols, "E 3 320", err);
            if (kZvtrhd.checkFailed(err)) return;
            putrv(toUnit, header, work, 1, rows, cols, longName, err);
        }
        if (err.isError()) kZvtrhd.trace();
        return;
    }
    if (dataType == "1C") {
        const std::int32_t n = sizes[0];
        const std::int32_t w = sizes[1];
        if (w > kMaxStringLength) {
            detail::say(R"(\n \%\% This routine cannot handle strings of length %i.)",
                        R"(\n  [Maximum length is %i at present.])", {}, {}, w, kMaxStringLength);
            kZvtrhd.internal("E-Cannot handle strings of length " + std::to_string(w), err);
            return;
        }
        // Every string takes its length on file; the work strings are held
        // at that length too, so the copy takes no more memory than the file.
        if (!detail::fitsInFile(kZvtrhd.name, fromUnit, header, {n, std::max(w, 1)}, 1, "characters", err)) return;
        const std::int32_t held = std::max(w, 1);
        std::vector<std::string> work;
        if (!services::tryAllocate(work, static_cast<I64>(n) + 1, services::blanks(static_cast<std::size_t>(held)))) {
            kZvtrhd.noMemory(err);
            return;
        }
        std::int32_t got = 0;
        xmrcbd(fromUnit, work, held, "MMCWORK", 1, w, got, kLabel, buffer, err);
        if (kZvtrhd.failed(err)) return;
        services::tsteqi(got, n, "E 3 520", err);
        if (kZvtrhd.checkFailed(err)) return;
        putcv(toUnit, header, work, held, 1, n, w, longName, err);
        if (err.isError()) kZvtrhd.trace();
        return;
    }
    if (dataType != "RE" && dataType != "RL") {
        kZvtrhd.internal("E-unexpectedDTYPE", err);
        return;
    }
    // Sizes from the file: negative ones are refused, and full storage holds
    // 4 bytes a value on file, so a damaged file cannot ask for more memory
    // than its own size.  (Sparse storage holds only its nonzero values.)
    const auto s64 = [&](std::size_t k) { return static_cast<I64>(sizes[k]); };
    if (!detail::fitsInFile(kZvtrhd.name, fromUnit, header, {s64(0), s64(1), s64(2), s64(3), s64(4), s64(5), s64(6)},
                            storage == "FULL" ? 4 : 0, "values", err))
        return;
    const bool sparse = storage == "SPSE";
    if (!sparse && storage != "FULL") {
        kZvtrhd.internal("E-Invalid STMETH: " + storage, err);
        return;
    }
    I64 count = 0;
    if (!detail::sizeProduct(sizes, count)) {
        if (!sparse) {
            kZvtrhd.noMemory(err);
            return;
        }
        // No writer can give an array positions beyond 32 bits.
        detail::say(R"(\n The array at header "%t" has more elements)", R"(\n    than an array on file may hold.)",
                    header);
        kZvtrhd.fail("E-Array size exceeds the largest integer", err);
        return;
    }

    // The labelling keeps every name at 40 characters so that a copy loses
    // nothing, whatever header version the target gets.
    SetLabels lab = SetLabels::make(7, 1, 40, "MMEL");
    Labelling out;
    if (dataType == "RE") {
        rdhset(fromUnit, sizes, 1, extra, lab, err);
        if (kZvtrhd.failed(err)) return;
        if (!detail::fitsInFile(kZvtrhd.name, fromUnit, header, {lab.totalNames}, extra.elementNameLength, "names",
                                err))
            return;
        if (!services::tryAllocate(lab.eltNames, static_cast<I64>(std::max(lab.totalNames, 0)) + 1,
                                   services::blanks(40))) {
            kZvtrhd.noMemory(err);
            return;
        }
        rdhseb(fromUnit, sizes, 1, extra, lab, err);
        if (kZvtrhd.failed(err)) return;
        const auto a = static_cast<std::size_t>(lab.numArgs);
        out.labelling = true;
        out.argCountIsDims = lab.dimsAreArgs;
        out.acdim = lab.numArgs;
        out.coefName = lab.coefName;
        out.setInfo = lab.setInfo;
        out.stname = std::span<const std::string>(lab.setNames.data(), a);
        out.stelst = std::span<const std::string>(lab.status.data(), a);
        out.eltNumbers = std::span<const std::int32_t>(lab.eltNumbers.data(), a);
        out.elad = std::span<const std::int32_t>(lab.eltStart.data(), a);
        out.mmel = static_cast<std::int32_t>(lab.eltNames.size());
        out.stel = lab.eltNames;
    }
    if (sparse) {
        if (services::zvbas1().echosparseheaderreadswrites)
            detail::say(R"( [Reading sparse header "%t".])", {}, header);
        copySparse(header, fromUnit, toUnit, sizes, out, longName, err);
        return;
    }
    std::vector<float> work;
    if (!services::tryAllocate(work, count + 1)) { kZvtrhd.noMemory(err); return; }
    Sizes7 read = kOnes7;
    rd7rb1(fromUnit, kLabel, work, 1, read, err);
    if (kZvtrhd.failed(err)) return;

    RealBlock block;
    block.array = work;
    for (std::size_t k = 0; k < 7; ++k) block.dims[k] = std::max(sizes[k], 1);
    block.size = sizes;
    if (dataType == "RL")
        put7r(toUnit, header, block, longName, false, err);
    else
        put7re(toUnit, header, block, out, longName, false, err);
    if (err.isError()) kZvtrhd.trace();
}

void pqtrhd(std::string_view callerKind, int statementUnit, bool toNewFiles, bool toUpdatedFiles, bool carryOut,
            bool echo, std::int32_t readEntry, std::int32_t writeEntry, ErrMsg& err)
{
    const bool pq = callerKind == "pq";
    if (!pq && callerKind != "hs") {
        kPqtrhd.internal("E-Unexpected CALLER", err);
        return;
    }
    // The records are read through the one definition their writer uses.
    auto read = [&](auto& record) {
        if (tables::readStatementRecord(statementUnit, record, tables::RecordReadReport::Plain, err)) return true;
        kPqtrhd.report(err);
        return false;
    };
    if (pq) {
        tables::TypeRecord type;
        if (!read(type)) return;
        if (type.type != "tr") {
            kPqtrhd.internal("E-Expected TR", err);
            return;
        }
    }
    tables::TransferRecord transfer;
    if (!read(transfer)) return;
    const std::string header = transfer.header;
    const std::int32_t from = transfer.fromFile;
    const std::int32_t to = transfer.toFile;
    const std::string ifExists(1, transfer.ifHeaderExists);
    tables::Hsinc5& files = tables::hsinc5();
    const tables::Hsinc1& model = tables::hsinc1();
    const std::int32_t fileCount = files.mmnfl;
    if (from < 1 || from > fileCount) {
        kPqtrhd.internal("E-FLN1 problem", err);
        return;
    }
    if ((to < 1 && to != -from) || to > fileCount) {
        kPqtrhd.internal("E-FLN2 problem", err);
        return;
    }
    const bool updated = to < 0;
    if (!carryOut || !(updated ? toUpdatedFiles : toNewFiles)) return;
    // The approximate run of a complementarity model leaves the transfers
    // to the accurate run that follows it.
    if (blocks::cplog1().keepIntermediate != 0 && blocks::cplog7().noAccurateRun == 0) return;

    if (letterOf(files.flfm, from) != 'h') {
        kPqtrhd.internal("E-FLFM(FLN1) problem", err);
        return;
    }
    if (!updated) {
        if (letterOf(files.flfm, to) != 'h') {
            kPqtrhd.internal("E-FLFM(FLN2) problem", err);
            return;
        }
        if (!services::equalTrimmed(textOf(files.fltyp, to), "new")) {
            kPqtrhd.internal("E-FLTYP(FLN2) problem", err);
            return;
        }
    }
    if (!services::equalTrimmed(textOf(files.fltyp, from), "old")) {
        kPqtrhd.internal("E-FLTYP(FLN1) problem", err);
        return;
    }

    const bool unread = header == " % r";
    const bool unwritten = header == " % w";
    const std::string source = services::trimmed(textOf(files.fllnam, from));
    if (echo) {
        ErrMsg out;
        if (!updated) {
            const std::string target = services::trimmed(textOf(files.fllnam, to));
            if (unread)
                services::zvto2("Transferring unread from file '%t' to file '%t'", R"(\x)", source, target, 0, 0, out);
            else if (unwritten)
                services::zvto2("Transferring unwritten from file '%t' to file '%t'", R"(\x)", source, target, 0, 0, out);
            else if (services::isBlank(header)) {
                kPqtrhd.internal("E-TRHEAD is blank", err);
                return;
            } else
                services::zvtog("t", 0, R"(Transferring "%t" from file '%t' to file '%t')", R"(\x)", R"(\x)", header, source,
                                target, 0, 0, 0.0f, 0.0f, out);
        } else if (unread) {
            services::zvto1("Transferring unread from file '%t' to updated file", source, 0, out);
        } else {
            services::zvto2(R"(Transferring "%t" from file '%t' to updated file)", R"(\x)", header, source, 0, 0, out);
        }
    }

    // Source on the read unit.
    const int readUnit = blocks::pqun1()(6);
    const int writeUnit = blocks::pqun1()(7);
    if (files.lfnord != from) {
        attach(readUnit, files.lfnord, files.rdfsno, ' ', 'r', from, readEntry, err);
        if (kPqtrhd.failed(err)) return;
    }
    // Target: the source's updated version on a unit of its own, or the
    // target file on the write unit.  The updated version is the run's
    // final one (actual name 2): the start of the run made it empty, the
    // transfers go first and the final update appends to it, whatever the
    // method, so its name is a staged one and the file takes that name
    // with the run's other outputs.  The intermediate versions (names 3
    // to 9) are work files, written and deleted by the updates.
    int target = writeUnit;
    if (updated) {
        pqcfn(from, kUpdatedVersion, err);
        if (kPqtrhd.failed(err)) return;
        target = 0;
        services::zvunit("new", target, err);
        if (kPqtrhd.failed(err)) return;
        int opened = 0;
        services::opflpn(target, files.afn(from, kUpdatedVersion), "wro", "HEADER", opened, err);
        int positioned = 0;
        if (!err.isError() && opened != 0) services::endseq(target, "header", positioned, err);
        if (err.isError() || opened == 0 || positioned == 0) {
            if (!err.isError())
                kPqtrhd.fail(opened == 0 ? "E-Could not open updated file" : "E-ENDSEQ failed", err);
            else
                kPqtrhd.trace();
            ErrMsg ignored;
            if (opened != 0) services::clseq(target, "keep", ignored);
            services::zvunit("end", target, ignored);
            return;
        }
    } else if (files.lfnowr != to) {
        attach(writeUnit, files.lfnowr, files.wrfsno, files.lffowr, 'w', to, writeEntry, err);
        if (kPqtrhd.failed(err)) return;
        files.lffowr = letterOf(files.flfm, to);
    }

    auto countTransfer = [&]() {
        if (updated && from <= files.flntru.size()) ++files.flntru(from);
    };
    auto copyAll = [&]() {
        const bool oneHeader = updated ? !unread : !(unread || unwritten);
        if (oneHeader) {
            if (ifExists == "y") {
                std::int32_t found = 0;
                ps4bfsbs(readUnit, header, found, err);
                if (err.isError()) return;
                if (found == 0) {
                    if (echo) detail::say(R"([Header "%t" does not exist. Nothing to transfer.])", {}, header);
                    return;
                }
            }
            zvtrhd(header, readUnit, target, err);
            if (!err.isError()) countTransfer();
            return;
        }
        std::vector<std::string> headers;
        listHeaders(readUnit, headers, err);
        if (err.isError()) return;
        std::unordered_set<std::string> read;
        std::unordered_set<std::string> written;
        // The headers another statement puts on the target are left out,
        // the updated file's as a new file's: a header transferred there by
        // name would otherwise come twice.  (Nothing writes to the updated
        // file but the transfers and the update, whose headers are read.)
        const bool ok =
            (!(unread || updated) || (collect(model.rdhd, model.rdfln, model.numrd, from, read) &&
                                      collect(files.stelhd, files.stelfn, files.numst, from, read) &&
                                      collect(files.ssenhd, files.ssenfn, files.numss, from, read))) &&
            (updated || collect(files.wrhd, files.wrfln, files.numwr, to, written)) &&
            collect(files.trhd, files.trfln2, files.numtr, to, written);
        if (!ok) {
            kPqtrhd.noMemory(err);
            return;
        }
        for (const std::string& h : headers) {
            const std::string key = key40(h);
            if (key.starts_with("XX")) continue;
            if ((unread || updated) && read.contains(key)) continue;
            if (written.contains(key)) continue;
            zvtrhd(h, readUnit, target, err);
            if (err.isError()) return;
            countTransfer();
        }
    };
    copyAll();
    if (err.isError()) {
        kPqtrhd.trace();
        if (updated) {
            ErrMsg ignored;
            services::clseq(target, "keep", ignored);
            services::zvunit("end", target, ignored);
        }
        return;
    }

    if (updated) {
        clnwhf(target, "keep", err);
        if (kPqtrhd.failed(err)) return;
        services::zvunit("end", target, err);
        if (err.isError()) kPqtrhd.trace();
        return;
    }
    clnwhf(writeUnit, "keep", err);
    if (kPqtrhd.failed(err)) return;
    files.lfnowr = 0;
    attach(writeUnit, files.lfnowr, files.wrfsno, files.lffowr, 'w', to, writeEntry, err);
    if (kPqtrhd.failed(err)) return;
    files.lffowr = letterOf(files.flfm, to);
}

}  // namespace harray
