// Record bodies of the binary files of this layer, built and taken apart
// field by field: 4-byte little-endian integers, IEEE binary32 reals and
// blank-padded texts, with no padding between fields.  The reading side never
// trusts a length from the file: every field is taken only when the record
// still holds it, and a field past the end marks the record as short, which
// the callers report as a read error (what the run time reports when a read
// asks for more than a record holds).
//
// Runs of integers and reals are encoded and decoded in bulk: one bounds
// check and one copy per run, the bytes swapped only on a big-endian host.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"

namespace harray::detail {

using services::ErrMsg;

// The file connected to a unit of the unit table, or nullptr.
services::RecordFile* fileOn(int unit);

// Status used when a unit has no file connected (the run time's "bad unit").
inline constexpr int kNoFileStatus = 9;

class RecOut {
public:
    RecOut() { buf_.reserve(64); }
    void clear() { buf_.clear(); }
    RecOut& i32(std::int32_t v);
    RecOut& f32(float v);
    // The text cut or blank-padded to width characters.
    RecOut& text(std::string_view s, std::size_t width);
    // The text at its own length.
    RecOut& text(std::string_view s) { return text(s, s.size()); }
    RecOut& i32s(const std::int32_t* v, std::size_t n);
    RecOut& f32s(const float* v, std::size_t n);
    void reserve(std::size_t n) { buf_.reserve(n); }
    std::span<const std::byte> body() const { return buf_; }
    std::size_t size() const { return buf_.size(); }

private:
    std::vector<std::byte> buf_;
};

class RecIn {
public:
    std::vector<std::byte>& buffer() { return buf_; }
    void restart() { pos_ = 0; short_ = false; }
    std::int32_t i32();
    float f32();
    // n characters; blanks when the record is short.
    std::string text(std::size_t n);
    // n values into out, or none (and the record marked short) when the
    // record holds fewer.
    void i32s(std::int32_t* out, std::size_t n);
    void f32s(float* out, std::size_t n);
    // Skips n bytes.
    void skip(std::size_t n);
    // Bytes not yet taken.
    std::size_t left() const { return pos_ <= buf_.size() ? buf_.size() - pos_ : 0; }
    // True once a field ran past the end of the record.
    [[nodiscard]] bool isShort() const { return short_; }
    std::size_t position() const { return pos_; }
    const std::byte* at() const { return buf_.data() + pos_; }

private:
    // `n` four-byte words into `out` in memory order; a record too short
    // for them marks the reader short and leaves `out` alone.
    void words(void* out, std::size_t n);

    std::vector<std::byte> buf_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

// Writes one record to the unit; a failure is reported by zvwerr.
[[nodiscard]] bool writeRec(int unit, const RecOut& rec, ErrMsg& err);
[[nodiscard]] bool writeRec(int unit, std::span<const std::byte> body, ErrMsg& err);
// One record of the fields in front followed by the values, which go to
// the file from where they lie (no copy on a little-endian host).
[[nodiscard]] bool writeRecValues(int unit, const RecOut& front, std::span<const float> values, ErrMsg& err);

// Value records gathered for one write: each record's fields are kept
// here, its values stay where they lie in the caller's memory, which must
// not change before send().  Many large records then reach the file in one
// call, none of them copied through the file's write buffer.  A failure is
// reported by zvwerr, as writeRec reports it.
class RecordBatch {
public:
    explicit RecordBatch(int unit) : unit_(unit) {}
    // Adds a record (the batch is sent once it holds enough).
    [[nodiscard]] bool add(const RecOut& front, std::span<const float> values, ErrMsg& err);
    // Writes the records gathered.
    [[nodiscard]] bool send(ErrMsg& err);

private:
    int unit_;
    std::vector<std::byte> fields_;
    // Where each record's fields start in fields_ (the next one's start,
    // or the end, closes them).
    std::vector<std::size_t> fieldsAt_;
    std::vector<std::span<const float>> values_;
    std::size_t bytes_ = 0;
};

// The headers written to a unit, kept as they are written so that the
// close of a new file need not read it back.  Every record written through
// this layer is seen: one beginning with a non-blank label is a header
// record, which the writer of the header's data-type records confirms with
// the header a walk over the file reports for it (its first 4 characters,
// or the whole version-2 header, blank-padded to 40).
//
// The header record at byte `at` is followed by data-type records that a
// walk over the file accepts; header40 is what it reports.
void confirmHeaderWritten(int unit, std::int64_t at, std::string_view header40);
// The headers of the file on the unit in file order (40 characters each),
// when every byte of the file was written through this layer since it was
// empty and every header record was confirmed; false otherwise (the file
// must then be walked).
[[nodiscard]] bool writtenHeaders(int unit, std::vector<std::string>& headers);
// Forgets what was noted for the unit.
void forgetWrittenHeaders(int unit);

// True when the bytes of a run of values on the file are those of the
// values in memory, so that they can be copied as they are.
inline constexpr bool kFileOrder = std::endian::native == std::endian::little;
// Reverses the bytes of each of n 4-byte values (a no-op on a
// little-endian host).
void toFileOrder(void* p, std::size_t n);

enum class ReadStatus { Ok, EndOfFile, Error };

// Reads the next whole record.  On failure nothing is reported: the status
// and code tell why (code for the read-error reports).
ReadStatus readRec(int unit, RecIn& rec, int& code);
// Reads the first dest.size() bytes of the next record and skips the rest.
ReadStatus readPrefix(int unit, std::span<std::byte> dest, int& code);
// Steps over the next record without reading it.
ReadStatus skipRec(int unit, int& code);
// The length and the first dest.size() bytes of the next record (fewer when
// it is shorter), without moving and without checking its length after the
// body; for deciding how to read it.
ReadStatus peekRec(int unit, std::span<std::byte> dest, std::int64_t& length, int& code);
// Reads the next record into front and values when it is exactly that long
// (matched true; the values in memory order), else leaves it unread.
ReadStatus readRecValues(int unit, std::span<std::byte> front, std::span<float> values, bool& matched, int& code);
// The same, with the values copied by copy when the record comes through
// the file's read buffer (on a little-endian host only, where the bytes
// are the values).
ReadStatus readRecValues(int unit, std::span<std::byte> front, std::span<float> values, bool& matched, int& code,
                         services::RecordFile::CopyOut copy, void* context);

// Records read as foreseen (RecordFile::readForeseen), in groups: how many
// of the leading ones were as foreseen and are read (0 when none, or when
// the unit cannot read them so); nothing is reported.
std::size_t readForeseen(int unit, std::span<const services::RecordFile::Foreseen> records, std::size_t group);

// Reports a read failure through the standard reports (zvrerr or zveofe).
void reportRead(int unit, ReadStatus st, int code, ErrMsg& err);

inline constexpr std::int64_t kMaxInt32 = 2147483647;

// The product of seven sizes read from a file, through the one size
// product: false when a size is negative or the product passes the bound.
[[nodiscard]] inline bool sizeProduct(std::span<const std::int32_t, 7> s, std::int64_t& product, std::int64_t bound = kMaxInt32)
{
    return services::checkedProduct({s[0], s[1], s[2], s[3], s[4], s[5], s[6]}, product, bound);
}

// Bytes from the file's position to its end: all that data still to be read
// can take (0 when the unit has no file).
inline std::int64_t bytesLeft(int unit)
{
    const services::RecordFile* f = fileOn(unit);
    if (f == nullptr) return 0;
    const std::int64_t left = f->size() - f->position();
    return left > 0 ? left : 0;
}

// A damaged file must not make a reader take memory for data it does not
// hold: the items counted by the product of the sizes, each needing at least
// `width` bytes on file, must fit in what is left of the file.  Otherwise
// says so (noun names the items) and fails with a damaged-file message;
// a negative size fails likewise.  Width 0 (items that need not be on file,
// such as the zeros of sparse storage) checks the signs only.
[[nodiscard]] bool fitsInFile(std::string_view name, int unit, std::string_view header, std::initializer_list<std::int64_t> sizes,
                std::int64_t width, std::string_view noun, ErrMsg& err);

// Prints through the output engine without touching the caller's message: a
// failure to print must not hide the error being reported.
void say(std::string_view fmt1, std::string_view fmt2 = {}, std::string_view text1 = {},
         std::string_view text2 = {}, std::int32_t int1 = 0, std::int32_t int2 = 0);

// Integer to decimal text.
std::string itoa64(std::int64_t v);

// A size of the array on the file is negative: the file is damaged, which
// is its user's to mend, never the program's.  The report names the header
// (when given) and the file on unit (when not 0); trace fails with
// "E-Negative size of array on file".
void negativeSizes(const services::RoutineTrace& trace, int unit, std::string_view header, ErrMsg& err);

}  // namespace harray::detail
