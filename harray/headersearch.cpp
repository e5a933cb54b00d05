#include "harray/headersearch.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace harray {

using detail::ReadStatus;
using detail::RecIn;

void inithaextrainfo(HAExtraInfo& info, ErrMsg& /*err*/)
{
    info = HAExtraInfo{};
}

void ishav1dtype(std::string_view dataType, std::int32_t& isV1, ErrMsg& /*err*/)
{
    isV1 = 0;
    for (const char* known : {"2R", "2I", "1C", "RL", "RE"})
        if (services::equalTrimmed(dataType, known)) isV1 = 1;
}

void isdummyhav2dtype(std::string_view dataType, std::int32_t& isMarker, std::int32_t& version, ErrMsg& err)
{
    isMarker = 0;
    version = -1099;
    if (dataType.size() != 2) return;
    bool d1 = false;
    bool d2 = false;
    services::zvisdg(dataType[0], d1);
    services::zvisdg(dataType[1], d2);
    if (!d1 || !d2) return;
    isMarker = 1;
    services::zvchti(dataType, version, err);
    if (err.isError()) services::peret("IsDummyHAV2DTY");
}

namespace {

// The 4 characters that start a record, into the shared label buffer.
void noteLabel(RecIn& rec)
{
    rec.restart();
    services::zvbas1().tfilpb = rec.text(4);
    rec.restart();
}

}  // namespace

void rdr2hav2(int unit, std::string& dataType, std::string& storage, std::int32_t maxDims, std::int32_t& ndim,
              std::span<std::int32_t> sizes, std::string& longName, std::string_view header,
              std::int32_t longHeadersAllowed, std::int32_t stepBack, std::int32_t& version2, HAExtraInfo& extra,
              ErrMsg& err)
{
    const bool headerGiven = !services::isBlank(header);
    auto finish = [&]() {
        if (headerGiven) {
            std::string line = "Error when header is: ";
            line += header;
            services::zvtowe("t", 0, "x", line);
        }
        services::peretm("RDR2HAV2", err);
    };
    auto fail = [&](std::string_view msg, bool banner) {
        err.set(msg);
        if (banner) services::zvpger(0);
        finish();
    };
    auto checked = [&]() {
        if (!err.isError()) return false;
        finish();
        return true;
    };

    if (dataType.size() != 2) { fail("E-UNEXPECTED DATA TYPE LENGTH", false); return; }
    if (storage.size() != 4) { fail("E-UNEXPECTED STORAGE METHOD LENGTH", false); return; }

    RecIn rec;
    auto readNext = [&]() {
        int code = 0;
        const ReadStatus st = detail::readRec(unit, rec, code);
        if (st != ReadStatus::Ok) {
            detail::reportRead(unit, st, code, err);
            finish();
            return false;
        }
        noteLabel(rec);
        return true;
    };
    auto shortRecord = [&]() {
        if (!rec.isShort()) return false;
        services::zvrerr(unit, services::kShortRecord, err);
        finish();
        return true;
    };
    const std::size_t room = std::min<std::size_t>(sizes.size(), static_cast<std::size_t>(std::max(maxDims, 0)));
    auto readTypeFields = [&]() {
        ndim = rec.i32();
        const std::size_t n = std::min<std::size_t>(room, static_cast<std::size_t>(std::max(ndim, 0)));
        for (std::size_t k = 0; k < n; ++k) sizes[k] = rec.i32();
    };

    // The record after the header record: version-1 type record or version marker.
    int records = 1;
    if (!readNext()) return;
    rec.skip(4);
    dataType = rec.text(2);
    storage = rec.text(4);
    std::string longName70 = rec.text(70);
    readTypeFields();
    if (shortRecord()) return;

    inithaextrainfo(extra, err);
    extra.recordsAfterHeaderLessOne = 0;
    version2 = 0;

    std::int32_t isV1 = 0;
    ishav1dtype(dataType, isV1, err);
    if (isV1 == 1) {
        services::assign(longName, longName70);
    } else {
        std::int32_t marker = 0;
        std::int32_t version = 0;
        isdummyhav2dtype(dataType, marker, version, err);
        if (checked()) return;
        if (marker == 1) {
            if (version <= 1) { fail("E-Unexpected HA version", true); return; }
            if (version >= 3) { fail("E-Too recent HA version", false); return; }

            // Length record.
            if (!readNext()) return;
            rec.skip(4);
            const std::int32_t nLengths = rec.i32();
            std::array<std::int32_t, 5> lengths{};
            for (std::int32_t k = 0; k < std::min(nLengths, 5); ++k) lengths[static_cast<std::size_t>(k)] = rec.i32();
            if (shortRecord()) return;
            ++records;
            if (nLengths <= 4) { fail("E-NINT too small [1]", true); return; }
            if (lengths[0] > kMaxLenHeadHAFile) { fail("E-MaxLenHeadHAFile is too small", true); return; }
            if (lengths[1] > kMaxLenLongNameHAFile) { fail("E-MaxLenLongNameHAFile is too small", true); return; }

            // Counts record.
            if (!readNext()) return;
            rec.skip(4);
            const std::int32_t know = rec.i32();
            const std::int32_t nCounts = rec.i32();
            std::array<std::int32_t, 5> counts{};
            for (std::int32_t k = 0; k < std::min(nCounts, 5); ++k) counts[static_cast<std::size_t>(k)] = rec.i32();
            if (shortRecord()) return;
            ++records;
            if (know == 0) { fail("E-Expect KnowNumSetAndElt to be true", true); return; }
            if (nCounts <= 1) { fail("E-NINT too small [2]", true); return; }

            // Extension count record and the extension records it names.
            if (!readNext()) return;
            rec.skip(4);
            const std::int32_t extensions = rec.i32();
            rec.i32();
            if (shortRecord()) return;
            ++records;
            for (std::int32_t k = 0; k < extensions; ++k) {
                if (!readNext()) return;
                ++records;
            }

            // Full header record.
            if (!readNext()) return;
            rec.skip(4);
            std::string full = services::blanks(40);
            if (lengths[0] > 0) services::assign(full, rec.text(static_cast<std::size_t>(lengths[0])));
            if (shortRecord()) return;
            ++records;
            if (longHeadersAllowed == 0 && services::sigLen(full) > 4) {
                detail::say(R"(\n \%\% Sorry. Header as long as "%t" not supported here.\n%t)",
                            R"(\n    which supports Version %i header arrays.)", full,
                            "  You need a more recent version of this software", 2, 0);
                fail("E-Header too long for this software version", false);
                return;
            }
            if (headerGiven) {
                bool equal = false;
                services::iccheq(services::padded(header, 40), full, equal, err);
                if (checked()) return;
                if (!equal) { fail("E-ThisHeader/ActualHeader problem", true); return; }
            }

            // Type record.
            if (!readNext()) return;
            rec.skip(4);
            dataType = rec.text(2);
            storage = rec.text(4);
            readTypeFields();
            if (shortRecord()) return;
            ++records;

            // Full long-name record.
            if (!readNext()) return;
            rec.skip(4);
            std::string fullLong = services::blanks(static_cast<std::size_t>(kMaxLenLongNameHAFile));
            if (lengths[1] > 0) services::assign(fullLong, rec.text(static_cast<std::size_t>(lengths[1])));
            if (shortRecord()) return;
            ++records;
            services::assign(longName, fullLong);

            // Value width record.
            if (!readNext()) return;
            rec.skip(4);
            const std::int32_t width = rec.i32();
            if (shortRecord()) return;
            ++records;

            extra.headerLength = lengths[0];
            extra.longNameLength = lengths[1];
            extra.setNameLength = lengths[2];
            extra.elementNameLength = lengths[3];
            extra.coefNameLength = lengths[4];
            extra.version = 2;
            extra.fullHeader = full;
            extra.valueWidth = width;
            extra.recordsAfterHeaderLessOne = std::max(extensions, 0) + 7;
            extra.knowNumSetAndElt = know != 0;
            extra.numElementLists = counts[0];
            extra.numElementNames = counts[1];
            version2 = 1;
        }
    }

    // Checks of what was read.
    auto size = [&](std::size_t k) { return k < room ? sizes[k] : 0; };
    services::tstlei(1, ndim, "E 3 105", err);
    if (checked()) return;
    services::tstlei(ndim, maxDims, "E 3 110", err);
    if (checked()) return;
    services::tsteqc(services::zvbas1().tfilpb, "    ", "E 3 120", err);
    if (checked()) return;
    if (dataType == "1C") {
        if (storage != "FULL") { fail("E-UNEXPECTED STORAGE METHOD", false); return; }
        services::tsteqi(ndim, 2, "E 3 230", err);
        if (checked()) return;
        services::tstlei(0, size(0), "E 3 240", err);
        if (checked()) return;
        services::tstlei(1, size(1), "E 3 250", err);
        if (checked()) return;
    } else if (dataType == "2I" || dataType == "2R") {
        if (storage != "FULL") { fail("E-UNEXPECTED STORAGE METHOD", false); return; }
        services::tsteqi(ndim, 2, "E 3 330", err);
        if (checked()) return;
        services::tstlei(0, size(0), "E 3 340", err);
        if (checked()) return;
        services::tstlei(0, size(1), "E 3 350", err);
        if (checked()) return;
    } else if (dataType == "RL" || dataType == "RE") {
        if (storage != "FULL" && storage != "SPSE") { fail("E-UNEXPECTED STORAGE METHOD", false); return; }
    } else {
        fail(std::string("E-UNEXPECTED DATA TYPE: ") + dataType, false);
        return;
    }

    if (stepBack != 0) {
        zvbsp(unit, records, err);
        if (checked()) return;
    }
}

void rdr2ha(int unit, std::string& dataType, std::string& storage, std::int32_t maxDims, std::int32_t& ndim,
            std::span<std::int32_t> sizes, std::string& longName, ErrMsg& err)
{
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    rdr2hav2(unit, dataType, storage, maxDims, ndim, sizes, longName, " ", 0, 0, v2, extra, err);
    if (err.isError()) services::peret("RDR2HA");
}

void getnextheaderon4bfile(int unit, std::int32_t longHeadersAllowed, std::int32_t& headerFound,
                           std::string& header, std::int32_t& recordsToStepBack, std::int32_t& atEnd,
                           ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"GetNextHeaderOn4BFile"};
    header.assign(header.size(), ' ');
    headerFound = 0;
    recordsToStepBack = 0;
    atEnd = 0;
    std::int32_t isHA = 0;
    services::getzvishafile(unit, isHA, err);
    if (kTrace.failed(err)) return;

    std::array<std::byte, 4> first{};
    for (;;) {
        int code = 0;
        const ReadStatus st = detail::readPrefix(unit, first, code);
        if (st == ReadStatus::EndOfFile) {
            atEnd = 1;
            return;
        }
        if (st == ReadStatus::Error) {
            services::zvrerr(unit, code, err);
            kTrace.report(err);
            return;
        }
        if (first[0] != std::byte{' '} || first[1] != std::byte{' '} || first[2] != std::byte{' '} ||
            first[3] != std::byte{' '})
            break;
    }
    std::string four(4, ' ');
    for (std::size_t k = 0; k < 4; ++k) four[k] = static_cast<char>(first[k]);
    services::assign(header, four);
    headerFound = 1;
    if (isHA == 0) return;

    std::string dataType(2, ' ');
    std::string storage(4, ' ');
    std::string longName = services::blanks(static_cast<std::size_t>(kMaxLenLongNameHAFile));
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    rdr2hav2(unit, dataType, storage, 7, ndim, sizes, longName, " ", longHeadersAllowed, 0, v2, extra, err);
    if (kTrace.failed(err)) return;
    recordsToStepBack = 1;
    if (v2 == 1) {
        services::assign(header, extra.fullHeader);
        recordsToStepBack = extra.recordsAfterHeaderLessOne + 1;
    }
}

void ps4bfs(int unit, std::string_view header, std::int32_t& found, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PS4BFS"};
    if (services::isBlank(header)) {
        kTrace.internal("E-INVALID HEADER: ALL BLANKS", err);
        return;
    }
    found = 0;
    const std::string wanted = services::padded(header, 40);
    std::string got = services::blanks(40);
    for (int pass = 1; pass <= 2; ++pass) {
        for (;;) {
            std::int32_t headerFound = 0;
            std::int32_t back = 0;
            std::int32_t atEnd = 0;
            getnextheaderon4bfile(unit, 1, headerFound, got, back, atEnd, err);
            if (kTrace.failed(err)) return;
            if (atEnd == 1) break;
            bool equal = false;
            services::iccheq(wanted, got, equal, err);
            if (kTrace.failed(err)) return;
            if (equal) {
                zvbsp(unit, back, err);
                if (kTrace.failed(err)) return;
                found = 1;
                return;
            }
        }
        services::zvrew(unit, err);
        if (kTrace.failed(err)) return;
    }
}

void ps4bfsbs(int unit, std::string_view header, std::int32_t& found, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PS4BFSBS"};
    ps4bfs(unit, header, found, err);
    if (kTrace.failed(err)) return;
    if (found == 1) {
        zvbsp(unit, 1, err);
        if (err.isError()) kTrace.trace();
    }
}

}  // namespace harray
