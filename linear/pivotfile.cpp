#include "linear/pivotfile.hpp"

#include "blocks/pqpf1.hpp"
#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "services/fileclose.hpp"

namespace linear::pwk {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// A run whose record-size words were never set still writes records of a
// usable length.
constexpr std::int32_t kDefaultLimit = 8000;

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
    return !harray::reportShort(unit, rec, trace, err);
}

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
    services::tsteqi(total, nz, "E 1 642", err);
    if (trace.checkFailed(err)) return false;
    harray::rd1i1b(unit, colptr, 1, total, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(total, n, "E 1 643", err);
    return !trace.checkFailed(err);
}

bool writeMa48Body(int unit, const Ma48Out& out, const RoutineTrace& trace, ErrMsg& err)
{
    if (!writeTag(unit, kMa48, trace, err)) return false;
    if (!ints(unit, out.rows, indexRecordLimit(), trace, err)) return false;
    if (!ints(unit, out.jcn, indexRecordLimit(), trace, err)) return false;
    if (!writeTag(unit, out.decomposition == 1 ? "IKP1" : "IKP2", trace, err)) return false;
    if (!ints(unit, out.keep, indexRecordLimit(), trace, err)) return false;
    if (!out.factors.empty()) {
        if (!reals(unit, out.factors, trace, err)) return false;
        if (!out.rscal.empty() && (!reals(unit, out.rscal, trace, err) || !reals(unit, out.cscal, trace, err)))
            return false;
    }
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
        if (out.withCopy) {
            if (!counted(unit, static_cast<std::int32_t>(out.copyValues.size()), trace, err) ||
                !reals(unit, out.copyValues, trace, err) || !ints(unit, out.copyCols, otherRecordLimit(), trace, err) ||
                !ints(unit, out.copyRows, otherRecordLimit(), trace, err))
                return false;
        }
    }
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
    harray::r1i1bd(unit, "MMNZ1", icn, 1, idisp2, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    std::int32_t total = 0;
    harray::r1i1bd(unit, "DKEEP1", ikeep, 1, total, kLabel, buffer, err);
    if (trace.failed(err)) return false;
    services::tsteqi(total, 5 * static_cast<std::int64_t>(n), "E 2 220", err);
    return !trace.checkFailed(err);
}

}  // namespace linear::pwk
