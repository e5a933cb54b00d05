#include "harray/headersearch.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "services/core/bytes.hpp"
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
    if (err.isError()) services::RoutineTrace{"IsDummyHAV2DTY"}.trace();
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
        services::RoutineTrace{"RDR2HAV2"}.report(err);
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
    if (err.isError()) services::RoutineTrace{"RDR2HA"}.trace();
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

namespace {

// ---- The header index -------------------------------------------------------
//
// A search walks the file from the position on, reading every record and
// the data-type records of every header it passes, and wraps round once.
// The index remembers what such walks found, so that a search jumps to the
// record the walk would stop at.  It is built as searches need it: a search
// for a header the index has not seen walks on until it finds it (so a file
// holding one large array is not walked past its first header), and one
// that starts beyond what the index has seen walks on to the end of the
// file, as the walk it stands for would, so that the searches after it (a
// program reading a file's arrays in order) find everything indexed.  It
// covers the bytes [0, scanned) of one state of one file's contents (its
// content stamp: writes that replace bytes start a new index, writes at the
// end only leave more to scan).
//
// The index answers only where the walk is certain to see what the index
// saw: every frame whole, every header's data-type records accepted by the
// checks of rdr2hav2, every record within a header's data-type records
// labelled with blanks (so that a walk starting inside them skips them as
// the walk from the header consumes them), and the position at a record
// start that the index has passed.  Anywhere else the sequential search runs
// and gives its own records, messages and positions.

constexpr std::size_t kKeyWidth = 40;
using Key = std::array<char, kKeyWidth>;

// The header as the search compares it: 40 characters, ASCII letters in
// upper case (the comparison ignores the case of letters only).
Key keyOf(std::string_view header40)
{
    Key k;
    for (std::size_t i = 0; i < kKeyWidth; ++i) {
        const char c = i < header40.size() ? header40[i] : ' ';
        k[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return k;
}

// Five words of the key, multiplied in and folded.
std::uint64_t hashOf(const Key& k)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < kKeyWidth; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, k.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h;
}

// Per header, the byte just after each of its header records, in file
// order.  A lookup among many headers is one hash and, mostly, one slot of
// one cache line: an open-addressed table whose slot holds the key, its
// hash and the first position; a header met again keeps its later
// positions in a list of its own.
class KeyTable {
public:
    void clear()
    {
        slots_.clear();
        more_.clear();
        used_ = 0;
    }

    // Adds a position (after every one already added for the key), with
    // a hint of where it stands among the record starts (-1: none).
    void add(const Key& key, std::int64_t after, std::int64_t hint)
    {
        if (2 * (used_ + 1) > slots_.size()) grow();
        const std::uint64_t h = hashOf(key);
        Slot& s = probe(key, h);
        if (s.first < 0) {
            s.key = key;
            s.hash = h;
            s.first = after;
            s.firstHint = hint <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(hint) : -1;
            ++used_;
            return;
        }
        if (s.more < 0) {
            s.more = static_cast<std::int32_t>(more_.size());
            more_.emplace_back();
        }
        more_[static_cast<std::size_t>(s.more)].push_back({after, hint});
    }

    // The first position of the key beyond p, -1 when none; hint as added.
    std::int64_t firstAfter(const Key& key, std::int64_t p, std::int64_t& hint) const
    {
        hint = -1;
        if (slots_.empty()) return -1;
        const Slot& s = const_cast<KeyTable*>(this)->probe(key, hashOf(key));
        if (s.first < 0) return -1;
        if (s.first > p) {
            hint = s.firstHint;
            return s.first;
        }
        if (s.more < 0) return -1;
        const auto& later = more_[static_cast<std::size_t>(s.more)];
        const auto at = std::upper_bound(later.begin(), later.end(), p,
                                         [](std::int64_t v, const Place& q) { return v < q.after; });
        if (at == later.end()) return -1;
        hint = at->hint;
        return at->after;
    }

private:
    struct Slot {
        Key key{};
        std::uint64_t hash = 0;
        std::int64_t first = -1;   // -1: an empty slot
        std::int32_t more = -1;
        std::int32_t firstHint = -1;
    };
    struct Place {
        std::int64_t after = 0;
        std::int64_t hint = -1;
    };

    Slot& probe(const Key& key, std::uint64_t h)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.first < 0 || (s.hash == h && s.key == key)) return s;
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
        for (const Slot& s : old)
            if (s.first >= 0) probe(s.key, s.hash) = s;
    }

    std::vector<Slot> slots_;
    std::vector<std::vector<Place>> more_;
    std::size_t used_ = 0;
};

struct HeaderIndex {
    std::uint64_t stamp = 0;
    std::int32_t isHA = -1;
    // Bytes walked; a record start (or the end of the file).
    std::int64_t scanned = 0;
    // The walk stopped at `scanned` on something only the sequential search
    // can report (a damaged frame, data-type records it refuses).
    bool irregular = false;
    // Every record start before `scanned`, ascending.
    std::vector<std::int64_t> starts;
    // Where the last indexed search left the file (a record start): a
    // search from there needs no look in `starts`; and where in `starts`
    // to look first for the next one, which mostly begins a few records
    // on (after the array found was read).
    std::int64_t lastTarget = -1;
    std::int64_t lastHint = -1;
    // Per header: the byte just after its header record, in file order.
    KeyTable byKey;
    bool anyHeader = false;

    void clear(std::uint64_t newStamp, std::int32_t ha)
    {
        stamp = newStamp;
        isHA = ha;
        scanned = 0;
        irregular = false;
        starts.clear();
        lastTarget = -1;
        lastHint = -1;
        byKey.clear();
        anyHeader = false;
    }
};

struct HeaderIndexes {
    std::array<std::unique_ptr<HeaderIndex>, services::kUnitCount> units;
};

HeaderIndexes& headerIndexes()
{
    static HeaderIndexes table;
    return table;
}

[[maybe_unused]] const bool kIndexesRegistered =
    services::registerReset([] { headerIndexes() = HeaderIndexes{}; });

// The Header Array mark of an allocated unit, as getzvishafile gives it;
// false when the unit is not allocated (the search then reports it).
[[nodiscard]] bool haMark(int unit, std::int32_t& mark)
{
    const auto& units = services::zvbas1().units;
    if (unit >= services::kFirstUnit && unit <= services::kLastUnit) {
        const services::UnitEntry& e = units[static_cast<std::size_t>(unit - services::kFirstUnit)];
        if (e.alloc == 1 && e.number == unit) {
            mark = e.haFile;
            return true;
        }
    }
    for (const services::UnitEntry& e : units) {
        if (e.alloc == 1 && e.number == unit) {
            mark = e.haFile;
            return true;
        }
    }
    return false;
}

// How one step of the walk ended.
enum class Step { Ok, End, Irregular, Stop };

// Reads the data-type records of the header whose header record ends at the
// position, as rdr2hav2 does for a search (no header given, up to 7
// dimensions, long headers allowed), without reporting: Ok when rdr2hav2
// would accept them, with the header the search compares (40 characters).
// End: the file ends within them; Irregular: rdr2hav2 would refuse them, or
// a record within them is not labelled with blanks; Stop: a failure of the
// system (no memory, a read error) that a later search may not meet.
class GroupReader {
public:
    explicit GroupReader(services::RecordFile& f) : f_(f) {}

    // Where each record read by the last read() starts.
    std::vector<std::int64_t> starts;

    Step read(std::string_view four, std::string& header40)
    {
        starts.clear();
        std::string dataType;
        std::string storage;
        std::int32_t ndim = 0;
        std::array<std::int32_t, 7> sizes{};
        Step s = next();
        if (s != Step::Ok) return s;
        skip(4);
        dataType = text(2);
        storage = text(4);
        skip(70);
        typeFields(ndim, sizes);
        if (short_) return Step::Irregular;
        header40 = services::padded(four, kKeyWidth);

        const bool v1 = dataType == "2R" || dataType == "2I" || dataType == "1C" || dataType == "RL" ||
                        dataType == "RE";
        if (!v1) {
            const bool digits = dataType[0] >= '0' && dataType[0] <= '9' && dataType[1] >= '0' && dataType[1] <= '9';
            if (!digits) return Step::Irregular;
            if (dataType != "02") return Step::Irregular;
            if ((s = next()) != Step::Ok) return s;
            skip(4);
            const std::int32_t nLengths = i32();
            std::array<std::int32_t, 5> lengths{};
            for (std::int32_t k = 0; k < std::min(nLengths, 5); ++k) lengths[static_cast<std::size_t>(k)] = i32();
            if (short_ || nLengths <= 4 || lengths[0] > kMaxLenHeadHAFile || lengths[1] > kMaxLenLongNameHAFile)
                return Step::Irregular;
            if ((s = next()) != Step::Ok) return s;
            skip(4);
            const std::int32_t know = i32();
            const std::int32_t nCounts = i32();
            if (short_ || know == 0 || nCounts <= 1) return Step::Irregular;
            for (std::int32_t k = 0; k < std::min(nCounts, 5); ++k) i32();
            if (short_) return Step::Irregular;
            if ((s = next()) != Step::Ok) return s;
            skip(4);
            const std::int32_t extensions = i32();
            i32();
            if (short_) return Step::Irregular;
            for (std::int32_t k = 0; k < extensions; ++k)
                if ((s = next(true)) != Step::Ok) return s;
            if ((s = next()) != Step::Ok) return s;
            skip(4);
            std::string full = services::blanks(kKeyWidth);
            if (lengths[0] > 0) services::assign(full, text(static_cast<std::size_t>(lengths[0])));
            if (short_) return Step::Irregular;
            header40 = full;
            if ((s = next()) != Step::Ok) return s;
            skip(4);
            dataType = text(2);
            storage = text(4);
            typeFields(ndim, sizes);
            if ((s = short_ ? Step::Irregular : next()) != Step::Ok) return s;
            skip(4);
            if (lengths[1] > 0) skip(static_cast<std::size_t>(lengths[1]));
            if ((s = short_ ? Step::Irregular : next()) != Step::Ok) return s;
            skip(4);
            i32();
            if (short_) return Step::Irregular;
        }
        // The checks of rdr2hav2, which also look at the label of the last
        // record read (blank: every record here was checked for that).
        if (ndim < 1 || ndim > 7) return Step::Irregular;
        if (dataType == "1C") {
            if (storage != "FULL" || ndim != 2 || sizes[0] < 0 || sizes[1] < 1) return Step::Irregular;
        } else if (dataType == "2I" || dataType == "2R") {
            if (storage != "FULL" || ndim != 2 || sizes[0] < 0 || sizes[1] < 0) return Step::Irregular;
        } else if (dataType == "RL" || dataType == "RE") {
            if (storage != "FULL" && storage != "SPSE") return Step::Irregular;
        } else {
            return Step::Irregular;
        }
        return Step::Ok;
    }

private:
    // The next record, whole unless only its label matters (extension
    // records, which may be of any length).
    Step next(bool labelOnly = false)
    {
        starts.push_back(f_.position());
        services::IoStatus st;
        std::int64_t length = 0;
        if (!f_.peekRecordLength(length, st)) return failed(st);
        if (length < 4) return Step::Irregular;
        pos_ = 0;
        short_ = false;
        if (labelOnly || length > static_cast<std::int64_t>(kMaxGroupRecord)) {
            if (!labelOnly) return Step::Irregular;
            std::array<std::byte, 4> label{};
            if (!f_.readRecordPrefix(label, st)) return failed(st);
            for (std::byte b : label)
                if (b != std::byte{' '}) return Step::Irregular;
            return Step::Ok;
        }
        if (buf_.capacity() < kMaxGroupRecord) {
            try {
                buf_.reserve(kMaxGroupRecord);
            } catch (const std::bad_alloc&) {
                return Step::Stop;
            }
        }
        if (!f_.readRecord(buf_, st)) return failed(st);
        for (std::size_t k = 0; k < 4; ++k)
            if (buf_[k] != std::byte{' '}) return Step::Irregular;
        return Step::Ok;
    }

    static Step failed(const services::IoStatus& st)
    {
        if (st.code == services::kEndOfFile) return Step::End;
        if (st.code == services::kBadRecordFrame) return Step::Irregular;
        return Step::Stop;
    }

    [[nodiscard]] bool have(std::size_t n)
    {
        if (!short_ && buf_.size() - pos_ >= n) return true;
        short_ = true;
        return false;
    }
    void skip(std::size_t n)
    {
        if (have(n)) pos_ += n;
    }
    std::int32_t i32()
    {
        if (!have(4)) return 0;
        const std::int32_t v = services::getInt32(buf_, pos_);
        pos_ += 4;
        return v;
    }
    std::string text(std::size_t n)
    {
        if (!have(n)) return std::string(n, ' ');
        std::string t(reinterpret_cast<const char*>(buf_.data() + pos_), n);
        pos_ += n;
        return t;
    }
    void typeFields(std::int32_t& ndim, std::array<std::int32_t, 7>& sizes)
    {
        ndim = i32();
        const std::size_t n = std::min<std::size_t>(7, static_cast<std::size_t>(std::max(ndim, 0)));
        for (std::size_t k = 0; k < n; ++k) sizes[k] = i32();
    }

    // The data-type records are short; a longer one is left to the
    // sequential search.
    static constexpr std::size_t kMaxGroupRecord = 4096;

    services::RecordFile& f_;
    std::vector<std::byte> buf_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

// Whether p is one of the ascending record starts: looked for from the
// entry at hint on when that lies at or before p (a few records on, as a
// rule), else among them all.
[[nodiscard]] bool passedStart(const std::vector<std::int64_t>& starts, std::int64_t p, std::int64_t hint)
{
    const auto n = starts.size();
    if (hint < 0 || static_cast<std::size_t>(hint) >= n || starts[static_cast<std::size_t>(hint)] > p)
        return std::binary_search(starts.begin(), starts.end(), p);
    auto lo = static_cast<std::size_t>(hint);
    std::size_t step = 1;
    while (lo + step < n && starts[lo + step] <= p) {
        lo += step;
        step *= 2;
    }
    const auto end = static_cast<std::ptrdiff_t>(std::min(n, lo + step + 1));
    return std::binary_search(starts.begin() + static_cast<std::ptrdiff_t>(lo), starts.begin() + end, p);
}

// Walks on from index.scanned, adding what it finds, until a header equal
// to `wanted` has been added (its entry is the last one added) or the walk
// can go no further.  The file position is the walk's own; the caller puts
// it back.
Step extendIndex(services::RecordFile& f, HeaderIndex& index, const Key* wanted, std::int64_t& matchAfter)
{
    services::IoStatus st;
    if (!f.seek(index.scanned, st)) return Step::Stop;
    GroupReader group(f);
    std::string header40;
    for (;;) {
        const std::int64_t at = f.position();
        std::array<std::byte, 4> first{};
        if (!f.readRecordPrefix(first, st)) {
            if (st.code == services::kEndOfFile) return Step::End;
            if (st.code == services::kBadRecordFrame || st.code == services::kShortRecord) {
                index.irregular = true;
                return Step::Irregular;
            }
            return Step::Stop;
        }
        const bool blank = std::all_of(first.begin(), first.end(), [](std::byte b) { return b == std::byte{' '}; });
        const std::int64_t after = f.position();
        if (blank) {
            index.starts.push_back(at);
            index.scanned = after;
            continue;
        }
        const std::string_view four(reinterpret_cast<const char*>(first.data()), 4);
        header40 = services::padded(four, kKeyWidth);
        if (index.isHA != 0) {
            const Step s = group.read(four, header40);
            if (s == Step::Irregular) index.irregular = true;
            // The file ends within the data-type records: they may yet be
            // written, so the walk stops before the header for now.
            if (s != Step::Ok) return s;
        }
        // A walk may begin at any record of the group.  The record after
        // the header record is the next start added.
        const auto afterHint = static_cast<std::int64_t>(index.starts.size()) + 1;
        index.starts.push_back(at);
        if (index.isHA != 0) index.starts.insert(index.starts.end(), group.starts.begin(), group.starts.end());
        index.scanned = f.position();
        const Key key = keyOf(header40);
        index.byKey.add(key, after, afterHint);
        index.anyHeader = true;
        if (wanted != nullptr && key == *wanted) {
            matchAfter = after;
            return Step::Ok;
        }
    }
}

// Walks on as extendIndex does, keeping the file's position and the run
// time's text of the last failed file operation as they were.
Step extendQuietly(services::RecordFile& f, HeaderIndex& index, const Key* wanted, std::int64_t& matchAfter)
{
    const std::int64_t from = f.position();
    static std::string saved;   // kept, so that its room is too
    saved = services::zvbas1().iomsgstring;
    const Step s = extendIndex(f, index, wanted, matchAfter);
    services::zvbas1().iomsgstring = saved;
    services::IoStatus st;
    if (!f.seek(from, st)) return Step::Stop;
    return s;
}

// The indexed search: true when it has given the answer (found, the file
// position, the label buffer as the walk leaves them); false when the
// sequential search must run, nothing having changed.
[[nodiscard]] bool indexedSearch(int unit, std::string_view header, std::int32_t& found)
{
    services::RecordFile* f = detail::fileOn(unit);
    if (f == nullptr || !f->isOpen() || f->access() != services::FileAccess::Sequential ||
        f->form() != services::FileForm::Unformatted || f->action() == services::FileAction::Write)
        return false;
    std::int32_t isHA = 0;
    if (!haMark(unit, isHA)) return false;

    auto& slot = headerIndexes().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    try {
        if (!slot) slot = std::make_unique<HeaderIndex>();
        HeaderIndex& index = *slot;
        if (index.stamp != f->contentStamp() || index.isHA != isHA) index.clear(f->contentStamp(), isHA);
        const std::int64_t from = f->position();
        const Key key = keyOf(header);
        std::int64_t ignored = 0;

        // The walk begins at the position: the index must have passed it.
        while (from > index.scanned && !index.irregular)
            if (extendQuietly(*f, index, nullptr, ignored) != Step::Ok) break;
        if (from != index.scanned && from != index.lastTarget && !passedStart(index.starts, from, index.lastHint))
            return false;

        // Each header is held by the byte after its header record, which
        // lies beyond the position exactly when the header record starts at
        // or after it.
        std::int64_t hint = -1;
        const auto firstAfter = [&](std::int64_t p) { return index.byKey.firstAfter(key, p, hint); };
        // First pass: from the position to the end of the file.
        std::int64_t target = firstAfter(from);
        if (target < 0 && !(index.scanned == f->size() && !index.irregular)) {
            if (index.irregular) return false;
            const Step s = extendQuietly(*f, index, &key, target);
            if (s != Step::Ok && !(s == Step::End && index.scanned == f->size())) return false;
            if (s != Step::Ok) target = -1;
        }
        // Second pass: the whole file from the top.
        const bool wholeFile = target < 0;
        if (wholeFile) target = firstAfter(-1);

        services::IoStatus st;
        if (target < 0 ? !f->rewind(st) : !f->seek(target, st)) return false;
        index.lastTarget = target;
        index.lastHint = target < 0 ? -1 : hint;
        found = target < 0 ? 0 : 1;
        // rdr2hav2 leaves the blank label of the last data-type record it
        // read: those of the header found, or after a whole pass those of
        // the file's last header.
        if (isHA != 0 && (!wholeFile || target >= 0 || index.anyHeader)) services::zvbas1().tfilpb = "    ";
        // A walk that reached the end of the file left that as the last
        // failed file operation.
        if (wholeFile)
            services::assign(services::zvbas1().iomsgstring, services::ioStatusOf(services::kEndOfFile).message);
        return true;
    } catch (const std::bad_alloc&) {
        slot.reset();
        return false;
    }
}

}  // namespace

void ps4bfsWalk(int unit, std::string_view header, std::int32_t& found, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PS4BFS"};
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

void ps4bfs(int unit, std::string_view header, std::int32_t& found, ErrMsg& err)
{
    if (services::isBlank(header)) {
        services::RoutineTrace{"PS4BFS"}.internal("E-INVALID HEADER: ALL BLANKS", err);
        return;
    }
    found = 0;
    // The key is the header padded or cut to 40 characters.
    if (indexedSearch(unit, header, found)) return;
    ps4bfsWalk(unit, header, found, err);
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
