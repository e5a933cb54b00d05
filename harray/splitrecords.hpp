// Reading the records of one array split over several records, and the
// reports of a read that failed.
//
// Each record of a split array holds (after an optional label) the number
// of records left (counting this one), the total number of elements, the
// number in this record, then those elements.  The walk checks the chain
// the same way for every reader: counts that fit ("E 1 210", "E 1 220"), the
// label ("E 2 225"), records left counting down ("E 2 230"), the same total
// in every record ("E 4 250") and the counts adding up to it ("E 4 260").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "harray/core/records.hpp"
#include "services/errors.hpp"

namespace harray::detail {

// How a failed read is reported: through the standard reports ("E-Read
// error", "E--END OF FILE DURING READ") or as the "**STOP" report of the
// readers that stop the run ("E--READ ERROR").
enum class ReadReport { Standard, Stop };

// Reports a failed read (or a record too short, status kShortRecord) and
// adds the routine's trace.
void readFailed(const services::RoutineTrace& trace, int unit, ReadStatus st, int code, ReadReport style,
                ErrMsg& err);
// Reads the next record; false (reported) when the read failed.
[[nodiscard]] bool readRecord(const services::RoutineTrace& trace, int unit, RecIn& rec, ReadReport style, ErrMsg& err);
// True (reported) when a field ran past the end of the record.
[[nodiscard]] bool shortRecord(const services::RoutineTrace& trace, int unit, const RecIn& rec, ReadReport style, ErrMsg& err);

struct SplitRecords {
    // The label each record begins with; empty for records without one.
    std::string_view label;
    // Where the label read is kept (the caller's buffer, its width the
    // label's); nullptr to compare without keeping it.
    std::string* labelRead = nullptr;
    // Bytes of one element: a record must hold as many as it counts.
    std::size_t elementBytes = 4;
    ReadReport style = ReadReport::Standard;
    // After the first record's counts passed: whether its total fits the
    // caller's room; false when it does not (the check reported it).
    std::function<bool(std::int64_t total, ErrMsg& err)> room;
    // The elements go to positions start, start+1 ... (1-based) of the
    // caller's array of `capacity` elements, and never beyond it.
    std::int64_t start = 1;
    std::int64_t capacity = 0;
    // Takes a record's `here` elements: the first `fit` of them go to
    // positions pos ... of the array, the rest have no place.
    std::function<void(RecIn& rec, std::int64_t pos, std::int64_t fit, std::int64_t here)> take;
    // The readers that read a record whole, as one read statement, place
    // what fits before its counts are checked (a record whose total does
    // not fit the room still fills it); the others place only the elements
    // of a record whose counts passed.
    bool placeBeforeChecks = false;
};

// The room check of a reader whose room is a size parameter the user can
// raise: positions start .. start+total-1 against the declared size, by
// incpar, which names the parameter; false (with the trace) when short.
[[nodiscard]] bool parameterRoom(const services::RoutineTrace& trace, std::int64_t start, std::int64_t total,
                   std::int64_t declared, std::string_view parameter, ErrMsg& err);

// Walks the records of one split array; total receives the total count.
// A failed read or check is reported through err, with the trace.
void readSplitRecords(const services::RoutineTrace& trace, int unit, const SplitRecords& how,
                      std::int64_t& total, ErrMsg& err);

}  // namespace harray::detail
