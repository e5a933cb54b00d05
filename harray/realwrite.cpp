/*
 * Writes one real array to a Header Array unit, record by record, choosing header version and
 * storage form on the way. put7ress and put7rpairs settle on full or sparse storage first, because
 * the header records state it; writeHead then writes header and labelling, and wr7rbss or
 * wr7rpairs the values. For a labelled array writeseteltinfo runs twice: once to measure what the
 * header must state, once to write in the version writer2ha7 returned. Errors travel in err, and a
 * failure part way can leave records already on the unit.
 */
#include "harray/realwrite.hpp"

#include <algorithm>
#include <vector>

#include "harray/arraytext.hpp"
#include "harray/core/records.hpp"
#include "harray/matrixrecords.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace harray {

using detail::RecOut;

namespace {

std::int32_t sig(std::string_view s)
{
    return static_cast<std::int32_t>(services::sigLen(s));
}

// The status letter of an argument (a text of 1 character).
char statusOf(const Labelling& lab, std::size_t i)
{
    return i < lab.stelst.size() && !lab.stelst[i].empty() ? lab.stelst[i][0] : ' ';
}

// Positions count from 1, as in elad. With 3 entries, position 3 gives table[2], while 0 and 4
// give an empty view instead of a read outside the table.
std::string_view entry(std::span<const std::string> table, std::int64_t pos1)
{
    return pos1 >= 1 && pos1 <= static_cast<std::int64_t>(table.size()) ? std::string_view(table[static_cast<std::size_t>(pos1 - 1)])
                                                                         : std::string_view();
}

}  // namespace

// The name lengths are checked before the first record, so a header refused for its length leaves
// the unit untouched. version is set only once the last record is out; on failure it keeps the
// caller's value.
void writer2ha7(int unit, std::string_view header, std::string_view dataType, std::string_view storage,
                std::string_view longName, std::int32_t numDimToWrite, const Sizes7& sizes,
                std::int32_t numElementLists, std::int32_t numElementNames, std::int32_t longestSetName,
                std::int32_t longestElementName, std::int32_t coefNameLength, std::int32_t& version,
                ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WriteR2HA7"};
    if (numDimToWrite != 2 && numDimToWrite != 7) {
        kTrace.internal("E-Unexpected NumDimToWrite", err);
        return;
    }
    const std::int32_t lh = sig(header);
    const std::int32_t ll = sig(longName);
    std::string_view reason;
    // Version 1 holds at most 4 header characters, 70 of long name and 12 of a set or element
    // name. The message names only the first limit passed.
    if (lh > 4)
        reason = "header is too long";
    else if (ll > 70)
        reason = "long name is too long";
    else if (longestSetName > 12)
        reason = "one set name is too long";
    else if (longestElementName > 12)
        reason = "one set element name is too long";
    const char policy = services::zvbas1().writehav2char;
    int v = 1;
    // Policy 'n' refuses a header that needs version 2; any other policy lets it switch. With no
    // such need, 'a' still picks version 2, while 'y' and 'n' stay with version 1. Other lengths
    // being small, 'y' gives version 1 for a 4-character header and version 2 for one of 5, which
    // 'n' refuses.
    if (!reason.empty()) {
        if (policy == 'n') {
            detail::say(R"(\%\% Cannot write this header since %t.)", {}, reason);
            kTrace.fail("E-Cannot write version 2 header here", err);
            return;
        }
        v = 2;
    } else if (policy == 'a') {
        v = 2;
    } else if (policy != 'y' && policy != 'n') {
        kTrace.unexpected("value of WriteHAV2Char: ", std::string(1, policy), err);
        return;
    }
    // Names past the version 1 limits have already moved to version 2 or been refused, so these
    // tests catch version 2 cases: 41 header characters or 1025 of long name fail.
    if (lh > (v == 1 ? 4 : 40)) { kTrace.fail("E-Header too long", err); return; }
    if (ll > (v == 1 ? 70 : 1024)) { kTrace.fail("E-LongName too long", err); return; }
    if (services::isBlank(header.substr(0, std::min<std::size_t>(static_cast<std::size_t>(lh), 4)))) {
        kTrace.fail("E-First 4 characters in header are blank", err);
        return;
    }

    RecOut rec;
    auto put = [&]() {
        if (detail::writeRec(unit, rec, err)) return true;
        kTrace.trace();
        return false;
    };
    const services::RecordFile* file = detail::fileOn(unit);
    // Taken before the first record goes out, because writing moves the position and confirm needs
    // the place where this header starts.
    const std::int64_t headerAt = file != nullptr ? file->position() : -1;
    // The close of the new file lists its headers from what was written:
    // this header counts when a walk over the file would accept the
    // data-type records written here and report it.
    const auto confirm = [&](std::string_view shown) {
        const std::string dt = services::padded(dataType, 2);
        const std::string sm = services::padded(storage, 4);
        // A 1C array needs a second size of at least 1, whereas 2I and 2R allow 0. A combination
        // not accepted here is still written, but not confirmed.
        bool accepted = false;
        if (dt == "1C")
            accepted = sm == "FULL" && numDimToWrite == 2 && sizes[0] >= 0 && sizes[1] >= 1;
        else if (dt == "2I" || dt == "2R")
            accepted = sm == "FULL" && numDimToWrite == 2 && sizes[0] >= 0 && sizes[1] >= 0;
        else if (dt == "RL" || dt == "RE")
            accepted = sm == "FULL" || sm == "SPSE";
        if (accepted) detail::confirmHeaderWritten(unit, headerAt, services::padded(shown, 40));
    };
    rec.text(header, 4);
    if (!put()) return;
    const auto nd = static_cast<std::size_t>(numDimToWrite);
    if (v == 1) {
        rec.clear();
        rec.text("    ").text(dataType, 2).text(storage, 4).text(longName, 70).i32(numDimToWrite);
        for (std::size_t k = 0; k < nd; ++k) rec.i32(sizes[k]);
        if (!put()) return;
        confirm(services::padded(header, 4));
        version = 1;
        return;
    }
    rec.clear();
    // Same layout as the version 1 record, with type 02, one dimension and size 2 in place of the
    // real values. Those follow in a later record, as do the whole header and long name, which may
    // not fit the short fields.
    rec.text("    ").text("02").text(storage, 4).text(longName, 70).i32(1).i32(2);
    if (!put()) return;
    rec.clear();
    rec.text("    ").i32(5).i32(lh).i32(ll).i32(longestSetName).i32(longestElementName).i32(coefNameLength);
    if (!put()) return;
    rec.clear();
    rec.text("    ").i32(1).i32(2).i32(numElementLists).i32(numElementNames);
    if (!put()) return;
    rec.clear();
    rec.text("    ").i32(0).i32(1);
    if (!put()) return;
    rec.clear();
    rec.text("    ").text(header.substr(0, static_cast<std::size_t>(lh)));
    if (!put()) return;
    rec.clear();
    rec.text("    ").text(dataType, 2).text(storage, 4).i32(numDimToWrite);
    for (std::size_t k = 0; k < nd; ++k) rec.i32(sizes[k]);
    if (!put()) return;
    rec.clear();
    rec.text("    ").text(longName.substr(0, static_cast<std::size_t>(ll)), static_cast<std::size_t>(ll));
    if (!put()) return;
    std::int32_t width = 0;
    const std::string dt = services::padded(dataType, 2);
    if (dt == "2R" || dt == "RL" || dt == "RE" || dt == "2I")
        width = 4;
    else if (dt == "1C")
        width = 1;
    else {
        kTrace.unexpected("DataType: ", dt, err);
        return;
    }
    rec.clear();
    rec.text("    ").i32(width);
    if (!put()) return;
    // Confirmation waits for the last record, so a header cut short by a write error is not
    // confirmed.
    confirm(header.substr(0, static_cast<std::size_t>(lh)));
    version = 2;
}

// Only the two given sizes are written, as the dimension count is 2. The name lengths of 12 just
// meet the version 1 limit, so only the header, the long name or the policy can bring in version
// 2.
void writer2ham(int unit, std::string_view header, std::string_view dataType, std::string_view storage,
                std::string_view longName, std::int32_t size1, std::int32_t size2, std::int32_t& version,
                ErrMsg& err)
{
    const Sizes7 sizes{size1, size2, 1, 1, 1, 1, 1};
    writer2ha7(unit, header, dataType, storage, longName, 2, sizes, 0, 0, 12, 12, 12, version, err);
    if (err.isError()) services::RoutineTrace{"WriteR2HAM"}.trace();
}

// With write false the four out parameters are the result. With write true everything is measured
// again before writing, so both calls need the same sizes and labelling; otherwise the counts
// would differ from those in the header records written between them.
void writeseteltinfo(int unit, std::string_view header, std::int32_t version, const Sizes7& sizes,
                     const Labelling& lab, bool write, std::int32_t& numElementLists,
                     std::int32_t& numElementNames, std::int32_t& longestSetName,
                     std::int32_t& longestElementName, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WriteSetEltInfo"};
    const std::int32_t acdim = lab.acdim;
    if (acdim > 7 || acdim < 0) { kTrace.internal("E-Unexpected ACDIM", err); return; }
    // A size above 1 past the last argument would belong to no argument. With acdim 2, sizes 3, 4,
    // 1, 1, 1, 1, 1 pass, but a third size of 2 fails.
    if (lab.argCountIsDims)
        for (int k = acdim; k < 7; ++k)
            if (sizes[static_cast<std::size_t>(k)] > 1) {
                kTrace.internal("E-ACDIM,ARDIM problem", err);
                return;
            }
    const auto n = static_cast<std::size_t>(acdim);
    // The loops below index the per-argument tables directly, so each table must cover acdim
    // entries before they start.
    if (lab.setInfo && (lab.stname.size() < n || lab.stelst.size() < n || lab.eltNumbers.size() < n ||
                        lab.elad.size() < n || static_cast<std::int64_t>(lab.stel.size()) < lab.mmel)) {
        kTrace.internal("E-Unexpected ACDIM", err);
        return;
    }
    // Names longer than 40 characters are refused before anything is
    // written, as a long header is: the readers take at most 40.
    constexpr std::int32_t kLongestName = 40;
    if (sig(lab.coefName) > kLongestName) {
        detail::say(R"(\n \%\% Coefficient name "%t" at header "%t" is longer than 40 characters.)", {},
                    lab.coefName, header);
        return kTrace.fail("E-Coefficient name too long", err);
    }
    if (lab.setInfo)
        for (std::size_t i = 0; i < n; ++i)
            if (sig(lab.stname[i]) > kLongestName) {
                detail::say(R"(\n \%\% Set name "%t" at header "%t" is longer than 40 characters.)", {},
                            lab.stname[i], header);
                return kTrace.fail("E-Set name too long", err);
            }
    numElementLists = 0;
    numElementNames = 0;
    longestSetName = 1;
    longestElementName = 1;

    std::vector<bool> getsList(n, false);
    std::vector<std::string> fixedNames;
    auto badElad = [&](std::size_t i) {
        detail::say(R"(I=%i, ELAD(I)=%i, HEADER="%t", STNAME(I)="%t")", {}, header, lab.stname[i],
                    static_cast<std::int32_t>(i + 1), lab.elad[i]);
        detail::say("MMEL=%i", {}, {}, {}, lab.mmel);
        kTrace.internal("E-Unexpected ELAD", err);
    };
    auto name40 = [&](std::int64_t pos1) { return services::padded(entry(lab.stel, pos1).substr(0, 40), 40); };

    if (lab.setInfo) {
        for (std::size_t i = 0; i < n; ++i) {
            const char st = statusOf(lab, i);
            const std::int64_t sizeI = sizes[i];
            if (st == 'k' || st == 'u') {
                // The elements lie at elad to elad + size - 1. With size 3 and mmel 7, elad 5 ends
                // at 7 and passes, while elad 6 ends at 8 and fails. The 64-bit sum cannot
                // overflow, and a size of 0 needs no position.
                if (st == 'k' && sizeI > 0 &&
                    (lab.elad[i] < 1 || static_cast<std::int64_t>(lab.elad[i]) + sizeI - 1 > lab.mmel)) {
                    badElad(i);
                    return;
                }
                // A set shared by several 'k' arguments gets one list. For arguments over REG, COM
                // and REG, the third is compared with the first in size and elements; two lists
                // are then counted, and REG's elements only once.
                bool repeats = false;
                for (std::size_t j = 0; j < i && !repeats; ++j) {
                    if (!services::equalTrimmedNoCase(lab.stname[j], lab.stname[i])) continue;
                    if (sizes[j] != sizes[i]) {
                        detail::say(R"(\n \%\% Two arguments corresponding to set "%t" have)",
                                    R"(\n    different sizes, namely %i and %i.\n%t)", lab.stname[i],
                                    "    That is not allowed.", sizes[j], sizes[i]);
                        kTrace.fail("E-Size mismatch for arguments over same set", err);
                        return;
                    }
                    // A 'u' argument has to agree in size but has no elements to compare. It gets
                    // no list itself, and a later 'k' argument over the same set still gets one.
                    if (st == 'k' && statusOf(lab, j) == 'k') {
                        for (std::int64_t t = 0; t < sizeI; ++t) {
                            if (!services::equalTrimmedNoCase(name40(lab.elad[j] + t), name40(lab.elad[i] + t))) {
                                detail::say(R"(\n \%\% Sets corresponding to arguments number %i and %i)",
                                            R"(\n   are both called "%t". But the sets over which these\n%t)",
                                            lab.stname[i], "   arguments range have different elements.",
                                            static_cast<std::int32_t>(j + 1), static_cast<std::int32_t>(i + 1));
                                kTrace.fail("E-Set has different elements in 2 places", err);
                                return;
                            }
                        }
                        repeats = true;
                    }
                }
                if (st == 'k' && !repeats) {
                    getsList[i] = true;
                    ++numElementLists;
                    longestSetName = std::max(longestSetName, sig(lab.stname[i]));
                    numElementNames += sizes[i];
                    for (std::int64_t t = 0; t < sizeI; ++t)
                        longestElementName = std::max(longestElementName, sig(name40(lab.elad[i] + t)));
                }
            } else if (st == 'e') {
                // An 'e' argument adds a single name, which goes into the labelling record itself
                // and not into an element list.
                ++numElementNames;
                if (lab.elad[i] < 1 || lab.elad[i] > lab.mmel) {
                    badElad(i);
                    return;
                }
                fixedNames.push_back(name40(lab.elad[i]));
                longestElementName = std::max(longestElementName, sig(fixedNames.back()));
            } else {
                kTrace.unexpected("STELST ", std::string(1, st), err);
                return;
            }
        }
    }
    if (!write) return;

    // Version 2 fields are as wide as the longest name measured, which the header records also
    // state: with a longest element name of 7, each fixed name takes 7 characters. The minimum of
    // 1 set above keeps a width from being 0.
    const std::size_t setWidth = version == 1 ? 12 : static_cast<std::size_t>(longestSetName);
    const std::size_t eltWidth = version == 1 ? 12 : static_cast<std::size_t>(longestElementName);
    RecOut rec;
    rec.text("    ").i32(numElementLists).i32(lab.argCountIsDims ? 1 : 0).i32(acdim);
    if (version == 1)
        rec.text(lab.coefName, 12);
    else
        rec.text(lab.coefName, static_cast<std::size_t>(sig(lab.coefName)));
    rec.i32(lab.setInfo ? 1 : 0);
    // Without set information the tables may be shorter than acdim. Missing entries become empty
    // names, blank statuses and zeros, so that every argument still has its fields in the record.
    for (std::size_t i = 0; i < n; ++i) rec.text(i < lab.stname.size() ? std::string_view(lab.stname[i]) : "", setWidth);
    for (std::size_t i = 0; i < n; ++i) rec.text(std::string(1, statusOf(lab, i)), 1);
    for (std::size_t i = 0; i < n; ++i) rec.i32(i < lab.eltNumbers.size() ? lab.eltNumbers[i] : 0);
    rec.i32(static_cast<std::int32_t>(fixedNames.size()));
    for (const std::string& e : fixedNames) rec.text(e, eltWidth);
    if (!detail::writeRec(unit, rec, err)) { kTrace.trace(); return; }

    if (!lab.setInfo || acdim == 0) return;
    const std::size_t tableWidth = version == 1 ? 12 : 40;
    std::vector<std::string> table;
    // A negative mmel counts as an empty table, and a failed allocation becomes an ordinary error
    // in err.
    if (!services::tryAllocate(table, std::max<std::int64_t>(lab.mmel, 0))) {
        kTrace.noMemory(err);
        return;
    }
    for (std::int64_t p = 1; p <= lab.mmel; ++p)
        table[static_cast<std::size_t>(p - 1)] = services::padded(entry(lab.stel, p), tableWidth);
    const std::int32_t limit = services::zvbnf1("mmrlch", err);
    if (kTrace.failed(err)) return;
    std::int32_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!getsList[i]) continue;
        xmpwcb(unit, table, static_cast<std::int32_t>(tableWidth), lab.elad[i], sizes[i],
               static_cast<std::int32_t>(eltWidth), limit, "    ", err);
        if (kTrace.failed(err)) return;
        ++written;
    }
    // The labelling record has already stated the number of lists, so the number written must
    // equal it.
    services::tsteqi(written, numElementLists, "E 1 160", err);
    if (err.isError()) kTrace.report(err);
}

namespace {

// The largest count of nonzero values whose share of s (computed in single
// precision) stays within the limit; counting beyond it cannot change the
// choice of full storage.  -1 (count everything) where no such bound helps.
std::int64_t sparseCountLimit(float s, float limit)
{
    // The negated comparisons also turn away NaN. From 2^31 elements on, storage is full whatever
    // the count, so no bound is worked out.
    if (!(s > 0.0f) || !(limit >= 0.0f) || !(s < 2147483648.0f)) return -1;
    const auto share = [&](std::int64_t c) { return static_cast<float>(c) / s; };
    // The product is only a first guess. With s 1000 and limit 0.4 it gives 400; share(400) is
    // within the limit and share(401) is not, so 400 is returned.
    auto c = static_cast<std::int64_t>(static_cast<double>(limit) * static_cast<double>(s));
    // Large counts are rounded on conversion to float: 16777217 and 16777216 give the same share,
    // so the true edge can lie beyond the guess. The clamp keeps the search within 0 to 2^31.
    c = std::clamp<std::int64_t>(c, 0, std::int64_t{1} << 31);
    // The single-precision share moves in steps: settle on the exact edge.
    while (c > 0 && share(c) > limit) --c;
    while (c < (std::int64_t{1} << 31) && share(c + 1) <= limit) ++c;
    return share(c) <= limit ? c : -1;
}

// The elements of an array of these sizes, counted in single precision as
// the share of nonzero values that decides its storage is.
float elementsAsSetting(const Sizes7& sizes)
{
    // Sizes 10, 20, 5 and four ones give 1000, and a zero size gives 0. A product such as 2000 x
    // 2000 x 2000 would overflow 32-bit integers, but here it gives 8e9, which storedSparse
    // rejects as too large.
    float s = 1.0f;
    for (std::int32_t v : sizes) s = s * static_cast<float>(v);
    return s;
}

// Whether an array of s elements (elementsAsSetting) with `count` nonzero
// values is stored sparse, sparse writing being on.
[[nodiscard]] bool storedSparse(float s, std::int64_t count)
{
    // An array without elements is stored full, and the division below never sees a zero.
    if (s == 0.0f) return false;
    // Keep this division the same as in sparseCountLimit, or its bound no longer marks the turning
    // point. With s 1000 and a fraction of 0.4, 400 nonzero values are stored sparse and 401 full.
    const float share = static_cast<float>(count) / s;
    return share <= services::zvbas1().sparsehamaxfraction && s < 2147483648.0f;
}

// The header records and, for "RE", the labelling, for the storage chosen;
// then the announcement of a sparse write.  False (with the trace) on
// failure.
[[nodiscard]] bool writeHead(int unit, std::string_view header, const Sizes7& sizes, bool sparse, const Labelling& lab,
               std::string_view longName, const services::RoutineTrace& trace, ErrMsg& err)
{
    const std::string dataType = lab.labelling ? "RE" : "RL";
    std::int32_t lists = 0;
    std::int32_t names = 0;
    std::int32_t longestSet = 1;
    std::int32_t longestElt = 1;
    if (lab.labelling) {
        // The version has no effect while nothing is written. This call also rejects bad labelling
        // before any record reaches the unit.
        writeseteltinfo(unit, header, 1, sizes, lab, false, lists, names, longestSet, longestElt, err);
        if (trace.failed(err)) return false;
    }
    const std::int32_t coefLen = sig(lab.coefName);
    std::int32_t version = 1;
    // version may come back as 2, for example when a name of 13 characters was measured, and the
    // labelling record must then use the version 2 widths.
    writer2ha7(unit, header, dataType, sparse ? "SPSE" : "FULL", longName, 7, sizes, lists, names, longestSet,
               longestElt, coefLen, version, err);
    if (trace.failed(err)) return false;
    if (lab.labelling) {
        writeseteltinfo(unit, header, version, sizes, lab, true, lists, names, longestSet, longestElt, err);
        if (trace.failed(err)) return false;
    }
    if (sparse && services::zvbas1().echosparseheaderreadswrites) {
        services::zvto1(R"( [Writing sparse header "%t".])", header, 0, err);
        if (trace.failed(err)) return false;
    }
    return true;
}

}  // namespace

// A copy request returns early and writes no header. Otherwise the block may be passed to wr7rbss
// twice, to count and then to write, because the header comes before the data and must name the
// storage.
void put7ress(int unit, std::string_view header, const CopyRequest& copy, const RealBlock& block,
              const SubsetMaps& maps, const Labelling& lab, std::string_view longName, bool report, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PUT7RESS"};
    std::int32_t count = 0;
    if (copy.copy) {
        // The flag is cleared on a local copy, so the caller's request stays as it was.
        CopyRequest only = copy;
        only.copyTo7DimArray = false;
        wr7rbss(unit, "seq", block, only, maps, false, false, count, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    const CopyRequest none;
    bool sparse = false;
    const auto& bas = services::zvbas1();
    if (bas.writesparseha) {
        const float s = elementsAsSetting(block.size);
        wr7rbss(unit, "seq", block, none, maps, true, false, count, err, sparseCountLimit(s, bas.sparsehamaxfraction));
        if (kTrace.failed(err)) return;
        sparse = storedSparse(s, count);
    }
    if (!writeHead(unit, header, block.size, sparse, lab, longName, kTrace, err)) return;
    // The sparse flag must be the one given to writeHead, or the data would not match the storage
    // named in the header.
    wr7rbss(unit, "seq", block, none, maps, false, sparse, count, err);
    if (kTrace.failed(err)) return;
    if (report) {
        rprwhs("w", "r", 7, block.size, 1, header, 78, err);
        if (err.isError()) kTrace.trace();
    }
}

// The caller supplies the count, so there is no counting pass. It must be exact, since it decides
// the storage before the feed is used.
void put7rpairs(int unit, std::string_view header, const Sizes7& sizes, std::int32_t count, const Labelling& lab,
                std::string_view longName, const PairFeed& feed, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PUT7RPAIRS"};
    const bool sparse = services::zvbas1().writesparseha && storedSparse(elementsAsSetting(sizes), count);
    if (!writeHead(unit, header, sizes, sparse, lab, longName, kTrace, err)) return;
    wr7rpairs(unit, sizes, sparse, count, feed, err);
    if (err.isError()) kTrace.trace();
}

void put7re(int unit, std::string_view header, const RealBlock& block, const Labelling& lab,
            std::string_view longName, bool report, ErrMsg& err)
{
    put7ress(unit, header, CopyRequest{}, block, SubsetMaps{}, lab, longName, report, err);
    if (err.isError()) services::RoutineTrace{"PUT7RE"}.trace();
}

void put7r(int unit, std::string_view header, const RealBlock& block, std::string_view longName, bool report,
           ErrMsg& err)
{
    // The spans in Labelling own nothing, so the single entries they view are statics that outlive
    // the call. labelling stays false, which gives type RL and skips writeseteltinfo.
    static const std::string kSet = services::blanks(12);
    static const std::string kStatus = " ";
    static const std::int32_t kZero = 0;
    static const std::int32_t kOne = 1;
    Labelling lab;
    lab.stname = std::span<const std::string>(&kSet, 1);
    lab.stelst = std::span<const std::string>(&kStatus, 1);
    lab.eltNumbers = std::span<const std::int32_t>(&kZero, 1);
    lab.elad = std::span<const std::int32_t>(&kOne, 1);
    lab.stel = std::span<const std::string>(&kSet, 1);
    put7re(unit, header, block, lab, longName, report, err);
    if (err.isError()) services::RoutineTrace{"PUT7R "}.trace();
}

}  // namespace harray
