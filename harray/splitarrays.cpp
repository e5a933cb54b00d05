/*
 * Writes and reads one-dimensional arrays as groups of records, with one template for each
 * direction and thin public routines that choose the element type, the label and the trace name.
 * Elements<T> is the only part that knows how a value is laid out in a record. writeSplit checks
 * its arguments, works out how many elements fit in a record and then writes the records in a
 * loop. readSplit checks its arguments, fills a SplitRecords with callbacks onto the array and
 * leaves the loop to detail::readSplitRecords. Errors travel in err, and a routine returns at the
 * first failed check.
 */
#include "harray/splitarrays.hpp"

#include <algorithm>
#include <type_traits>

#include "harray/core/records.hpp"
#include "harray/splitrecords.hpp"
#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace harray {

using detail::ReadStatus;
using detail::RecIn;
using detail::RecOut;

namespace {

// How one kind of element goes into and out of a record.
template <class T>
struct Elements;

// Fixed-size kinds hold no state, so the public routines pass {} for them. The byte count serves
// the reader, which compares it with what is left in a record before converting values.
template <>
struct Elements<std::int32_t> {
    std::size_t bytes() const { return 4; }
    void put(RecOut& r, const std::int32_t* v, std::size_t n) const { r.i32s(v, n); }
    void get(RecIn& r, std::int32_t& v) const { v = r.i32(); }
    void getN(RecIn& r, std::int32_t* v, std::size_t n) const { r.i32s(v, n); }
};

template <>
struct Elements<float> {
    std::size_t bytes() const { return 4; }
    void put(RecOut& r, const float* v, std::size_t n) const { r.f32s(v, n); }
    void get(RecIn& r, float& v) const { v = r.f32(); }
    void getN(RecIn& r, float* v, std::size_t n) const { r.f32s(v, n); }
};

// Strings need their declared length at run time, so this kind carries len; it has to be set
// through stringElements before use.
template <>
struct Elements<std::string> {
    std::size_t len = 1;
    std::size_t bytes() const { return len; }
    void put(RecOut& r, const std::string* v, std::size_t n) const
    {
        // The characters of separate strings do not lie side by side in memory, so each string is
        // put on its own.
        for (std::size_t k = 0; k < n; ++k) r.text(v[k], len);
    }
    void get(RecIn& r, std::string& v) const { v = r.text(len); }
    void getN(RecIn& r, std::string* v, std::size_t n) const
    {
        for (std::size_t k = 0; k < n; ++k) get(r, v[k]);
    }
};

// One-letter texts held as characters: written and read as strings of
// length 1, without a copy into strings.
template <>
struct Elements<char> {
    std::size_t bytes() const { return 1; }
    void put(RecOut& r, const char* v, std::size_t n) const { r.text(std::string_view(v, n)); }
    void get(RecIn& r, char& v) const { v = r.text(1)[0]; }
    void getN(RecIn& r, char* v, std::size_t n) const
    {
        const std::string t = r.text(n);
        std::copy(t.begin(), t.end(), v);
    }
};

// The size is capped at the largest 32-bit integer, because positions and counts are kept in
// 32-bit fields in the records and the interfaces.
template <class T>
std::int64_t declared(std::span<T> arr)
{
    return std::min<std::int64_t>(static_cast<std::int64_t>(arr.size()), detail::kMaxInt32);
}

// Every argument is checked before the first record is written, so a refused call leaves the file
// as it was. A write that fails later leaves the earlier records of the group in place.
template <class T>
void writeSplit(const services::RoutineTrace& trace, int unit, std::span<const T> arr, const Elements<T>& el,
                std::int32_t start, std::int32_t count, std::int32_t recordLimit, bool labelled,
                std::string_view label, ErrMsg& err)
{
    const std::int64_t decl = declared(arr);
    // With count 0 no element is touched, so start is not checked and an empty span is accepted.
    if (count > 0) {
        services::tstlei(1, start, "E 1 110", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(start, decl, "E 1 120", err);
        if (trace.checkFailed(err)) return;
    }
    services::tstlei(0, count, "E 1 130", err);
    if (trace.checkFailed(err)) return;
    if (count > 0) {
        // The sum is formed in 64 bits so that a large start and count cannot overflow. Start 3
        // with count 8 ends at element 10, which must not exceed the declared size.
        services::tstlei(static_cast<std::int64_t>(start) + count - 1, decl, "E 1 140", err);
        if (trace.checkFailed(err)) return;
    }
    // The limit counts words: three go to the integers ahead of the data and a fourth to the
    // label. A limit of 104 leaves 100 for elements when labelled and 101 when not.
    const std::int64_t room = static_cast<std::int64_t>(recordLimit) - (labelled ? 4 : 3);
    std::int64_t perRecord = room;
    // A string is charged one word for each of its characters, so 100 words hold 8 strings of
    // length 12. A negative room becomes -1, where plain division could have rounded it to 0.
    if constexpr (std::is_same_v<T, std::string>) perRecord = room >= 0 ? room / static_cast<std::int64_t>(el.len) : -1;
    // This must come before the division below, which needs perRecord to be at least 1.
    services::tstlei(1, perRecord, "E 1 150", err);
    if (trace.checkFailed(err)) return;

    // Rounds up to the number of records, which the first record must already state. For count 10
    // and 4 a record, 9 / 4 + 1 gives 3; the records then carry 3, 2, 1 and hold 4, 4 and 2
    // elements.
    std::int64_t left = (static_cast<std::int64_t>(count) - 1) / perRecord + 1;
    std::int64_t remaining = count;
    std::int64_t pos = start;   // 1-based
    RecOut rec;
    // The test stands at the end so that a count of 0 still writes one record, holding the counts
    // and no elements. The reader needs that record to learn that the total is 0.
    do {
        const std::int64_t m = std::min(perRecord, std::max<std::int64_t>(remaining, 0));
        rec.clear();
        if (labelled) rec.text(label);
        rec.i32(static_cast<std::int32_t>(left)).i32(count).i32(static_cast<std::int32_t>(m));
        if (m > 0) el.put(rec, arr.data() + (pos - 1), static_cast<std::size_t>(m));
        // err was handed to writeRec itself, so a failure adds only the trace here.
        if (!detail::writeRec(unit, rec, err)) { trace.trace(); return; }
        --left;
        remaining -= m;
        pos += m;
    } while (remaining > 0);
    // Cross-checks the number of records announced against the number written.
    services::tsteqi(left, 0, "E 4 210", err);
    if (err.isError()) trace.report(err);
}

// Chooses what happens when the group does not fit the array: Consistency fails the numbered check
// "E 3 240", while Parameter goes through parameterRoom, which passes on the name of the size
// parameter.
enum class RoomCheck { Consistency, Parameter };

// buffer may be null only when labelled is false. total is set once the first record's fields have
// been read, and stays as it was if the call fails before that.
template <class T>
void readSplit(const services::RoutineTrace& trace, int unit, std::span<T> arr, const Elements<T>& el, std::int32_t start,
               std::int32_t& total, bool labelled, std::string_view label, std::string* buffer,
               RoomCheck room, std::string_view paramName, ErrMsg& err)
{
    const std::int64_t decl = declared(arr);
    // The group's size is not yet known, so start must lie inside the array even if the group
    // proves empty. Unlike the writer, this refuses a span of size 0.
    services::tstlei(1, start, "E 1 110", err);
    if (trace.checkFailed(err)) return;
    services::tstlei(start, decl, "E 1 120", err);
    if (trace.checkFailed(err)) return;
    if (labelled) {
        // The label is read at the buffer's width, so a buffer of another length would shift every
        // field after it.
        services::tsteqi(static_cast<std::int64_t>(label.size()), static_cast<std::int64_t>(buffer->size()),
                         "E 1 130", err);
        if (trace.checkFailed(err)) return;
    }
    detail::SplitRecords how;
    if (labelled) {
        how.label = label;
        how.labelRead = buffer;
    }
    how.elementBytes = el.bytes();
    // Elements are stored before the counts and label of their record are checked. After a failed
    // check the array may therefore already hold values from the record that failed.
    how.placeBeforeChecks = true;
    how.room = [&](std::int64_t n, ErrMsg& e) {
        // Set ahead of the room check, so the caller learns the size of the group even when it
        // does not fit.
        total = static_cast<std::int32_t>(n);
        if (room == RoomCheck::Parameter) return detail::parameterRoom(trace, start, n, decl, paramName, e);
        services::tstlei(static_cast<std::int64_t>(start) + n - 1, decl, "E 3 240", e);
        return !trace.checkFailed(e);
    };
    how.start = start;
    // The first record is stored before how.room is called, so it is this capacity that keeps the
    // values inside the array.
    how.capacity = decl;
    // The record holds its values (the reader checked), so they are
    // converted in one sweep.
    how.take = [&](RecIn& rec, std::int64_t pos, std::int64_t fit, std::int64_t) {
        // pos is 1-based, and fit is already cut to the places left in the array, so it can be
        // smaller than the number of elements in the record.
        el.getN(rec, arr.data() + (pos - 1), static_cast<std::size_t>(fit));
    };
    // Needed for the call but not used afterwards, since how.room has put the same number into
    // total.
    std::int64_t n = 0;
    detail::readSplitRecords(trace, unit, how, n, err);
}

// Lengths below 1 become 1. A zero length would make writeSplit divide by zero, and an
// elementBytes of 0 would switch off the reader's test that the elements are all there.
Elements<std::string> stringElements(std::int32_t len)
{
    Elements<std::string> e;
    e.len = static_cast<std::size_t>(std::max(len, 1));
    return e;
}

}  // namespace

void wr1i1b(int unit, std::span<const std::int32_t> arr, std::int32_t start, std::int32_t count,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    writeSplit<std::int32_t>(services::RoutineTrace{"WR1I1B"}, unit, arr, {}, start, count, recordLimit, true, label, err);
}

void wr1r1b(int unit, std::span<const float> arr, std::int32_t start, std::int32_t count,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    writeSplit<float>(services::RoutineTrace{"WR1R1B"}, unit, arr, {}, start, count, recordLimit, true, label, err);
}

void wr1c1b(int unit, std::span<const std::string> arr, std::int32_t stringLength, std::int32_t start,
            std::int32_t count, std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    writeSplit<std::string>(services::RoutineTrace{"WR1C1B"}, unit, arr, stringElements(stringLength), start, count, recordLimit, true,
                            label, err);
}

// Without a label each record has room for one more integer than in wr1i1b at the same limit, so
// the two forms may split an array differently.
void wr1i1(int unit, std::span<const std::int32_t> arr, std::int32_t start, std::int32_t count,
           std::int32_t recordLimit, ErrMsg& err)
{
    writeSplit<std::int32_t>(services::RoutineTrace{"WR1I1"}, unit, arr, {}, start, count, recordLimit, false, {}, err);
}

void wr1r1(int unit, std::span<const float> arr, std::int32_t start, std::int32_t count,
           std::int32_t recordLimit, ErrMsg& err)
{
    writeSplit<float>(services::RoutineTrace{"WR1R1"}, unit, arr, {}, start, count, recordLimit, false, {}, err);
}

void wr1c1(int unit, std::span<const std::string> arr, std::int32_t stringLength, std::int32_t start,
           std::int32_t count, std::int32_t recordLimit, ErrMsg& err)
{
    writeSplit<std::string>(services::RoutineTrace{"WR1C1"}, unit, arr, stringElements(stringLength), start, count, recordLimit, false,
                            {}, err);
}

// Gives the same records as the string form with stringLength 1, because one word is charged per
// character in both.
void wr1c1(int unit, std::span<const char> arr, std::int32_t start, std::int32_t count, std::int32_t recordLimit,
           ErrMsg& err)
{
    writeSplit<char>(services::RoutineTrace{"WR1C1"}, unit, arr, {}, start, count, recordLimit, false, {}, err);
}

// buffer must arrive with the length of label; it is overwritten by the label of each record read,
// so after a mismatch it shows what the file held.
void rd1i1b(int unit, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& total,
            std::string_view label, std::string& buffer, ErrMsg& err)
{
    readSplit<std::int32_t>(services::RoutineTrace{"RD1I1B"}, unit, arr, {}, start, total, true, label, &buffer, RoomCheck::Consistency,
                            {}, err);
}

void rd1c1b(int unit, std::span<std::string> arr, std::int32_t stringLength, std::int32_t start,
            std::int32_t& total, std::string_view label, std::string& buffer, ErrMsg& err)
{
    readSplit<std::string>(services::RoutineTrace{"RD1C1B"}, unit, arr, stringElements(stringLength), start, total, true, label, &buffer,
                           RoomCheck::Consistency, {}, err);
}

void r1i1bd(int unit, std::string_view paramName, std::span<std::int32_t> arr, std::int32_t start,
            std::int32_t& total, std::string_view label, std::string& buffer, ErrMsg& err)
{
    readSplit<std::int32_t>(services::RoutineTrace{"R1I1BD"}, unit, arr, {}, start, total, true, label, &buffer, RoomCheck::Parameter,
                            paramName, err);
}

void r1r1bd(int unit, std::string_view paramName, std::span<float> arr, std::int32_t start,
            std::int32_t& total, std::string_view label, std::string& buffer, ErrMsg& err)
{
    readSplit<float>(services::RoutineTrace{"R1R1BD"}, unit, arr, {}, start, total, true, label, &buffer, RoomCheck::Parameter,
                     paramName, err);
}

void r1c1bd(int unit, std::string_view paramName, std::span<std::string> arr, std::int32_t stringLength,
            std::int32_t start, std::int32_t& total, std::string_view label, std::string& buffer,
            ErrMsg& err)
{
    readSplit<std::string>(services::RoutineTrace{"R1C1BD"}, unit, arr, stringElements(stringLength), start, total, true, label, &buffer,
                           RoomCheck::Parameter, paramName, err);
}

void rd1i1(int unit, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& total, ErrMsg& err)
{
    // The null buffer is never followed, because readSplit uses it only for labelled groups.
    readSplit<std::int32_t>(services::RoutineTrace{"RD1I1"}, unit, arr, {}, start, total, false, {}, nullptr, RoomCheck::Consistency,
                            {}, err);
}

void rd1r1(int unit, std::span<float> arr, std::int32_t start, std::int32_t& total, ErrMsg& err)
{
    readSplit<float>(services::RoutineTrace{"RD1R1"}, unit, arr, {}, start, total, false, {}, nullptr, RoomCheck::Consistency, {}, err);
}

void rd1c1(int unit, std::span<std::string> arr, std::int32_t stringLength, std::int32_t start,
           std::int32_t& total, ErrMsg& err)
{
    readSplit<std::string>(services::RoutineTrace{"RD1C1"}, unit, arr, stringElements(stringLength), start, total, false, {}, nullptr,
                           RoomCheck::Consistency, {}, err);
}

void rd1c1(int unit, std::span<char> arr, std::int32_t start, std::int32_t& total, ErrMsg& err)
{
    readSplit<char>(services::RoutineTrace{"RD1C1"}, unit, arr, {}, start, total, false, {}, nullptr, RoomCheck::Consistency, {}, err);
}

// Works in place. Replacing a blank by "_" in "AB C  " gives "AB_C  ", as the trailing blanks lie
// beyond the last non-blank.
void zvrcst(std::string& text, std::string_view oldChar, std::string_view newChar, ErrMsg& err)
{
    // An empty or longer argument is refused before text is touched.
    if (oldChar.size() != 1 || newChar.size() != 1) {
        services::RoutineTrace{"ZVRCST"}.fail("E-Expect InChar and OutChar to be single characters", err);
        return;
    }
    // The length is taken once, so characters that turn blank during the loop do not shorten it.
    const std::size_t n = services::sigLen(text);
    for (std::size_t k = 0; k < n; ++k)
        if (text[k] == oldChar[0]) text[k] = newChar[0];
}

}  // namespace harray
