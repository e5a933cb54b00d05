/*
 * Reads a record group back, checking each record against the ones before it, and reports failures
 * in the style the caller chose. readSplitRecords drives the loop and knows nothing of the element
 * type: storing values and judging the room are left to the callbacks in SplitRecords. Read
 * failures and short records both end in readFailed, so they share one form of report.
 */
#include "harray/splitrecords.hpp"

#include <algorithm>
#include <cerrno>

#include "services/arrayutil.hpp"
#include "services/recfile.hpp"

namespace harray::detail {

void readFailed(const services::RoutineTrace& trace, int unit, ReadStatus st, int code, ReadReport style,
                ErrMsg& err)
{
    // Running out of memory is reported the standard way whatever the style.
    if (style == ReadReport::Standard || (st == ReadStatus::Error && code == ENOMEM)) {
        reportRead(unit, st, code, err);
    } else if (st == ReadStatus::EndOfFile) {
        say(R"(\n  **STOP since end of file reached during)", R"(\n    a read statement from unit number %i.)", {},
            {}, unit);
        err.set("E--END OF FILE DURING READ");
    } else {
        say(R"(\n  **STOP since error during read from unit number %i.)", R"(\n     (IOSTAT value is %i.))", {}, {},
            unit, code);
        err.set("E--READ ERROR");
    }
    trace.report(err);
}

bool readRecord(const services::RoutineTrace& trace, int unit, RecIn& rec, ReadReport style, ErrMsg& err)
{
    int code = 0;
    const ReadStatus st = readRec(unit, rec, code);
    if (st == ReadStatus::Ok) return true;
    readFailed(trace, unit, st, code, style, err);
    return false;
}

bool shortRecord(const services::RoutineTrace& trace, int unit, const RecIn& rec, ReadReport style, ErrMsg& err)
{
    if (!rec.isShort()) return false;
    readFailed(trace, unit, ReadStatus::Error, services::kShortRecord, style, err);
    return true;
}

bool parameterRoom(const services::RoutineTrace& trace, std::int64_t start, std::int64_t total,
                   std::int64_t declared, std::string_view parameter, ErrMsg& err)
{
    // start + total - 1 is the last position needed: start 5 and total 20 need 24. It is formed in
    // 64 bits and capped before being narrowed, so it cannot wrap.
    const std::int64_t need = start + total - 1;
    services::incpar(static_cast<std::int32_t>(std::min(need, kMaxInt32)), static_cast<std::int32_t>(declared),
                     parameter, err);
    return !trace.failed(err);
}

void readSplitRecords(const services::RoutineTrace& trace, int unit, const SplitRecords& how,
                      std::int64_t& total, ErrMsg& err)
{
    const bool labelled = how.labelRead != nullptr || !how.label.empty();
    const std::size_t labelWidth = how.labelRead != nullptr ? how.labelRead->size() : how.label.size();
    RecIn rec;
    std::int64_t next = 1;
    std::int64_t sum = 0;
    std::int64_t previousLeft = 0;
    // The elements of a record go to the caller only when the record holds
    // as many as it counts.
    const auto place = [&](std::int64_t here) {
        if (!how.take || here <= 0) return true;
        if (how.elementBytes > 0 && static_cast<std::int64_t>(rec.left() / how.elementBytes) < here) {
            readFailed(trace, unit, ReadStatus::Error, services::kShortRecord, how.style, err);
            return false;
        }
        const std::int64_t pos = how.start + next - 1;
        // With capacity 10, pos 9 and 4 elements here, fit is 2; past the capacity it is 0. take
        // receives both numbers.
        const std::int64_t fit = pos <= how.capacity ? std::min(here, how.capacity - pos + 1) : 0;
        how.take(rec, pos, fit, here);
        return true;
    };
    for (bool first = true;; first = false) {
        if (!readRecord(trace, unit, rec, how.style, err)) return;
        std::string label;
        if (labelled) {
            label = rec.text(labelWidth);
            if (how.labelRead != nullptr) *how.labelRead = label;
        }
        const std::int64_t left = rec.i32();
        const std::int64_t recordTotal = rec.i32();
        const std::int64_t here = rec.i32();
        // Must precede any use of the three counts, which mean nothing if the record ended before
        // them.
        if (shortRecord(trace, unit, rec, how.style, err)) return;
        if (how.placeBeforeChecks && !place(here)) return;

        services::tstlei(0, here, "E 1 210", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(here, recordTotal, "E 1 220", err);
        if (trace.checkFailed(err)) return;
        if (labelled) {
            services::tsteqc(label, how.label, "E 2 225", err);
            if (trace.checkFailed(err)) return;
        }
        if (first) {
            total = recordTotal;
            // Asked once, on the first record, since later records must repeat the same total.
            if (how.room && !how.room(recordTotal, err)) return;
        } else {
            // The count of records left must fall by exactly one each time, which catches a lost
            // or repeated record.
            services::tsteqi(left, previousLeft - 1, "E 2 230", err);
            if (trace.checkFailed(err)) return;
        }
        services::tsteqi(recordTotal, total, "E 4 250", err);
        if (trace.checkFailed(err)) return;

        if (!how.placeBeforeChecks && !place(here)) return;
        sum += here;
        next += here;
        previousLeft = left;
        // The last record carries 1, and anything lower also ends the group. Only then can the sum
        // be compared: records of 4, 4 and 2 must match a total of 10.
        if (left > 1) continue;
        services::tsteqi(sum, total, "E 4 260", err);
        if (err.isError()) trace.report(err);
        return;
    }
}

}  // namespace harray::detail
