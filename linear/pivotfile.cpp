/*
 * Writes and reads the pivot and LU data of the work file as tagged groups of records. The write
 * routines emit a group body and usually end it with the tag that opens the next group, so the
 * bodies must be written in sequence. The read routines rewind, find their tag and then read the
 * records in exactly the order they were written. Counts are compared with the expected sizes
 * after reading, and a mismatch ends the read with false. Factors of the first pass go straight
 * into the nonzero arrays of pqmnz and the scaling and pivot arrays of hsinc5.
 */
#include "linear/pivotfile.hpp"

#include "blocks/pqpf1.hpp"
#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "linear/pqmnz.hpp"
#include "services/fileclose.hpp"
#include "tables/runtables.hpp"

namespace linear::pwk {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// A run whose record-size words were never set still writes records of a
// usable length.
constexpr std::int32_t kDefaultLimit = 8000;

// Values of 4 or less, negative ones included, count as unset: 4 gives 8000 while 5 is used as it
// stands.
std::int32_t limitOf(int word)
{
    const std::int32_t v = blocks::pqpf1()(word);
    return v > 4 ? v : kDefaultLimit;
}

[[nodiscard]] bool ints(int unit, std::span<const std::int32_t> v, std::int32_t limit, const RoutineTrace& trace,
                        ErrMsg& err)
{
    harray::wr1i1b(unit, v, 1, static_cast<std::int32_t>(v.size()), limit, kLabel, err);
    return !trace.failed(err);
}

[[nodiscard]] bool reals(int unit, std::span<const float> v, const RoutineTrace& trace, ErrMsg& err)
{
    harray::wr1r1b(unit, v, 1, static_cast<std::int32_t>(v.size()), otherRecordLimit(), kLabel, err);
    return !trace.failed(err);
}

// The record is a 4-character label followed by one integer. Readers must skip those 4 characters
// before they take the value, as readMa28 and readCounted do.
[[nodiscard]] bool counted(int unit, std::int32_t value, const RoutineTrace& trace, ErrMsg& err)
{
    harray::detail::RecOut rec;
    rec.text(kLabel, 4).i32(value);
    if (harray::detail::writeRec(unit, rec, err)) return true;
    trace.report(err);
    return false;
}

}  // namespace

std::int32_t indexRecordLimit() { return limitOf(8); }
std::int32_t otherRecordLimit() { return limitOf(9); }

bool writeTag(int unit, std::string_view tag, const RoutineTrace& trace, ErrMsg& err)
{
    harray::detail::RecOut rec;
    rec.text(tag, 4);
    if (harray::detail::writeRec(unit, rec, err)) return true;
    trace.report(err);
    return false;
}

// Searching from the start makes the result independent of where the unit stood before. Afterwards
// the next record read is the one behind the tag, which the readers here count on.
bool rewindTo(int unit, std::string_view tag, const RoutineTrace& trace, ErrMsg& err)
{
    services::zvrew(unit, err);
    if (trace.failed(err)) return false;
    std::string buffer(4, ' ');
    harray::posfil(unit, tag, buffer, err);
    return !trace.failed(err);
}

bool readTag(int unit, std::string& tag, const RoutineTrace& trace, ErrMsg& err)
{
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, trace, err)) return false;
    tag = rec.text(4);
    // A record too short to hold 4 characters is reported here, so tag may be set although the
    // result is false.
    return !harray::reportShort(unit, rec, trace, err);
}

// The tag lhsath itself is not written here; it must already be on the file, since readLh looks
// for it. The closing tag announces the pivots that belong to this left-hand side.
bool writeLhBody(int unit, std::string_view lhsath, std::span<const std::int32_t> rows,
                 std::span<const std::int32_t> colptr, const RoutineTrace& trace, ErrMsg& err)
{
    if (!ints(unit, rows, indexRecordLimit(), trace, err) || !ints(unit, colptr, indexRecordLimit(), trace, err))
        return false;
    return writeTag(unit, lhsath == kLh1 ? kPiv1 : kPiv2, trace, err);
}

bool readLh(int unit, std::string_view lhsath, std::span<std::int32_t> rows, std::int32_t nz,
            std::span<std::int32_t> colptr, std::int32_t n, const RoutineTrace& trace, ErrMsg& err)
{
    if (!rewindTo(unit, lhsath, trace, err)) return false;
    std::string buffer(4, ' ');
    std::int32_t total = 0;
    harray::rd1i1b(unit, rows, 1, total, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    // The counts are compared after the arrays have been filled, so on false rows and colptr may
    // hold data that does not fit the current matrix.
    services::tsteqi(total, nz, "E 1 642", err);
    if (trace.checkFailed(err)) return false;
    harray::rd1i1b(unit, colptr, 1, total, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(total, n, "E 1 643", err);
    return !trace.checkFailed(err);
}

// The record order is the contract with readFirstPassFactors: tag, rows, columns, IKP1, keep,
// factors, scaling. A change here needs the same change there.
bool writeMa48Body(int unit, const Ma48Out& out, const RoutineTrace& trace, ErrMsg& err)
{
    if (!writeTag(unit, kMa48, trace, err)) return false;
    if (!ints(unit, out.rows, indexRecordLimit(), trace, err)) return false;
    if (!ints(unit, out.jcn, indexRecordLimit(), trace, err)) return false;
    if (!writeTag(unit, out.decomposition == 1 ? "IKP1" : "IKP2", trace, err)) return false;
    if (!ints(unit, out.keep, indexRecordLimit(), trace, err)) return false;
    // Scaling is nested inside the factors: without factors no scaling vectors are written, even
    // if they are supplied. A non-empty rscal decides for both vectors.
    if (!out.factors.empty()) {
        if (!reals(unit, out.factors, trace, err)) return false;
        if (!out.rscal.empty() && (!reals(unit, out.rscal, trace, err) || !reals(unit, out.cscal, trace, err)))
            return false;
    }
    // After the first decomposition the tag for the second left-hand side follows, ready for
    // writeLhBody. The second decomposition adds no closing tag.
    return out.decomposition != 1 || writeTag(unit, kLh2, trace, err);
}

bool writeMa28Body(int unit, const Ma28Out& out, const RoutineTrace& trace, ErrMsg& err)
{
    if (!writeTag(unit, kMa28, trace, err) || !counted(unit, out.idisp1, trace, err)) return false;
    if (!ints(unit, out.icn, otherRecordLimit(), trace, err) || !ints(unit, out.ikeep, otherRecordLimit(), trace, err))
        return false;
    if (!out.factors.empty()) {
        if (!reals(unit, out.factors, trace, err)) return false;
        if (!out.rscal.empty() && (!reals(unit, out.rscal, trace, err) || !reals(unit, out.cscal, trace, err)))
            return false;
        // The length goes first because the reader needs it to work out where the copy starts in
        // memory. Values, columns and rows follow, in the order readFirstPassFactors expects.
        if (out.withCopy) {
            if (!counted(unit, static_cast<std::int32_t>(out.copyValues.size()), trace, err) ||
                !reals(unit, out.copyValues, trace, err) || !ints(unit, out.copyCols, otherRecordLimit(), trace, err) ||
                !ints(unit, out.copyRows, otherRecordLimit(), trace, err))
                return false;
        }
    }
    // Unlike the MA48 body, this one leads directly to the second pivots, with no second left-hand
    // side between them.
    return out.decomposition != 1 || writeTag(unit, kPiv2, trace, err);
}

bool readMa28(int unit, std::string_view header, std::int32_t n, std::span<std::int32_t> icn,
              std::span<std::int32_t> ikeep, std::int32_t& idisp1, std::int32_t& idisp2, const RoutineTrace& trace,
              ErrMsg& err)
{
    if (!rewindTo(unit, header, trace, err)) return false;
    std::string tag;
    if (!readTag(unit, tag, trace, err)) return false;
    if (tag != kMa28) {
        trace.internal("E-THEAD should be MA28", err);
        return false;
    }
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, trace, err)) return false;
    rec.skip(4);
    idisp1 = rec.i32();
    if (harray::reportShort(unit, rec, trace, err)) return false;
    std::string buffer(4, ' ');
    // idisp2 is not stored as a value of its own: it is the number of icn entries read.
    harray::r1i1bd(unit, "MMNZ1", icn, 1, idisp2, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    std::int32_t total = 0;
    harray::r1i1bd(unit, "DKEEP1", ikeep, 1, total, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    // ikeep holds five integers for each row, so n = 10 requires 50; the product is formed in 64
    // bits.
    services::tsteqi(total, 5 * static_cast<std::int64_t>(n), "E 2 220", err);
    return !trace.checkFailed(err);
}

// Overwrites the working entries in pqmnz, so their former contents must no longer be needed.
// scaled and copy have to agree with what was written, because the file is read in sequence and
// carries no mark for a left-out part.
bool readFirstPassFactors(int unit, bool use48, std::int32_t n, bool scaled, bool copy, FactorsRead& r,
                          const RoutineTrace& trace, ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h = tables::hsinc5();
    if (!rewindTo(unit, kPiv1, trace, err)) return false;
    std::string tag;
    if (!readTag(unit, tag, trace, err)) return false;
    if (tag != (use48 ? kMa48 : kMa28)) {
        trace.internal(use48 ? "E-THEAD should be MA48" : "E-THEAD should be MA28", err);
        return false;
    }
    std::string buffer(4, ' ');
    const std::span<std::int32_t> keep(h.ikeep1.data(), static_cast<std::size_t>(h.ikeep1.size()));
    std::int32_t count = 0;
    auto readCounted = [&](std::int32_t& value) {
        harray::InRecord rec;
        if (!harray::readNextRecord(unit, rec, trace, err)) return false;
        rec.skip(4);
        value = rec.i32();
        return !harray::reportShort(unit, rec, trace, err);
    };
    if (use48) {
        harray::r1i1bd(unit, "MMNZ48", {z.eqrow.data(), static_cast<std::size_t>(z.mmnz48)}, 1, r.factorCount, kLabel,
                       buffer, err);
        if (trace.failed(err)) return false;
        harray::r1i1bd(unit, "MMNZ2", {z.eqcol.data(), static_cast<std::size_t>(z.mmnz2)}, 1, count, kLabel, buffer, err);
        if (trace.failed(err)) return false;
        if (!readTag(unit, tag, trace, err)) return false;
        if (tag != "IKP1") {
            trace.internal("E-Expect IKP1 here", err);
            return false;
        }
        harray::r1i1bd(unit, "DKEEP1", keep, 1, count, kLabel, buffer, err);
        if (trace.failed(err)) return false;
        // Must come before the next test, which reads keep at index 6n + 4 and so needs at least
        // 6n + 5 entries to have been read.
        if (count < 6 * n + 5) {
            trace.internal("E-N1 problem", err);
            return false;
        }
        // The expected length depends on a value inside the array itself. With n = 10 and keep[64]
        // = 4 it is 60 + 2 + 12 = 74.
        services::tsteqi(count, 6LL * n + 2 + 3LL * keep[static_cast<std::size_t>(6 * n + 4)], "E 1 844", err);
        if (trace.checkFailed(err)) return false;
    } else {
        if (!readCounted(r.idisp1)) return false;
        // For MA28 the number of column indices serves as the factor count; for MA48 it was the
        // number of row indices. The values read below must match it in both cases.
        harray::r1i1bd(unit, "MMNZ2", {z.eqcol.data(), static_cast<std::size_t>(z.mmnz2)}, 1, r.factorCount, kLabel,
                       buffer, err);
        if (trace.failed(err)) return false;
        harray::r1i1bd(unit, "DKEEP1", keep, 1, count, kLabel, buffer, err);
        if (trace.failed(err)) return false;
        if (count != 5 * n) {
            trace.internal("E-N1 problem", err);
            return false;
        }
    }
    harray::r1r1bd(unit, "MMNZ1", {z.eqcoef.data(), static_cast<std::size_t>(z.mmnz1)}, 1, count, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(count, r.factorCount, use48 ? "E 1 8431" : "E 1 8432", err);
    if (trace.checkFailed(err)) return false;
    if (scaled) {
        // Row scaling comes before column scaling, as written, and each vector must have exactly n
        // entries.
        for (services::FArray<float>* v : {&h.rscal, &h.cscal}) {
            harray::r1r1bd(unit, "DSCAL", {v->data(), static_cast<std::size_t>(v->size())}, 1, count, kLabel, buffer, err);
            if (trace.failed(err)) return false;
            services::tsteqi(count, n, "E 1 8432", err);
            if (trace.checkFailed(err)) return false;
        }
    }
    if (!trace.print(" (Read LU decomposition from PWK file.)", err)) return false;
    // Only an MA28 body can carry a copy of the left-hand side, so copy has no effect with MA48.
    if (use48 || !copy) return true;
    if (!readCounted(r.copyLength)) return false;
    const std::int64_t length = r.copyLength;
    // Factors at the front and the copy at the end must fit together in each array. The sum is
    // taken in 64 bits, so a damaged length cannot wrap round and pass; a negative one is refused
    // first.
    if (length < 0 || r.factorCount + length > z.mmnz1 || r.factorCount + length > z.mmnz ||
        r.factorCount + length > z.mmnz2) {
        trace.internal("E-Problem reading in LHS", err);
        return false;
    }
    // The copy is placed against the end of the arrays. With mmnz1 = 100 and a length of 30 it
    // starts at 71 and fills 71 to 100. Rows get a start of their own because mmnz can differ from
    // mmnz1.
    r.lhscst = z.mmnz1 + 1 - r.copyLength;
    r.lhsrst = z.mmnz + 1 - r.copyLength;
    const auto len = static_cast<std::size_t>(r.copyLength);
    // The starts count from 1, so 1 is taken off for the pointer. The span is exactly the length
    // of the copy, which keeps it apart from the factors in front.
    harray::r1r1bd(unit, "MMNZ1", {z.eqcoef.data() + r.lhscst - 1, len}, 1, count, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(count, r.copyLength, "E 1 8433", err);
    if (trace.checkFailed(err)) return false;
    harray::r1i1bd(unit, "MMNZ2", {z.eqcol.data() + r.lhscst - 1, len}, 1, count, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(count, r.copyLength, "E 1 8434", err);
    if (trace.checkFailed(err)) return false;
    harray::r1i1bd(unit, "MMNZ", {z.eqrow.data() + r.lhsrst - 1, len}, 1, count, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(count, r.copyLength, "E 1 8435", err);
    if (trace.checkFailed(err)) return false;
    return trace.print(" (Read LHS from PWK file.)", err);
}

}  // namespace linear::pwk
