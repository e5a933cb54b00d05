#include "harray/core/records.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/units.hpp"

namespace harray::detail {

using services::IoStatus;

services::RecordFile* fileOn(int unit)
{
    if (unit < services::kFirstUnit || unit > services::kLastUnit) return nullptr;
    return services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file.get();
}

RecOut& RecOut::i32(std::int32_t v)
{
    services::putInt32(buf_, v);
    return *this;
}

RecOut& RecOut::f32(float v)
{
    services::putFloat32(buf_, v);
    return *this;
}

RecOut& RecOut::text(std::string_view s, std::size_t width)
{
    const std::size_t n = s.size() < width ? s.size() : width;
    for (std::size_t k = 0; k < n; ++k) buf_.push_back(static_cast<std::byte>(s[k]));
    for (std::size_t k = n; k < width; ++k) buf_.push_back(std::byte{' '});
    return *this;
}

void toFileOrder(void* p, std::size_t n)
{
    if constexpr (!kFileOrder) {
        auto* b = static_cast<unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k, b += 4) {
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
        }
    } else {
        (void)p;
        (void)n;
    }
}

namespace {

void appendWords(std::vector<std::byte>& buf, const void* v, std::size_t n)
{
    const std::size_t at = buf.size();
    buf.resize(at + 4 * n);
    if (n == 0) return;
    std::memcpy(buf.data() + at, v, 4 * n);
    toFileOrder(buf.data() + at, n);
}

}  // namespace

RecOut& RecOut::i32s(const std::int32_t* v, std::size_t n)
{
    appendWords(buf_, v, n);
    return *this;
}

RecOut& RecOut::f32s(const float* v, std::size_t n)
{
    appendWords(buf_, v, n);
    return *this;
}

void RecIn::words(void* out, std::size_t n)
{
    if (left() / 4 < n) {
        short_ = true;
        pos_ = buf_.size();
        return;
    }
    if (n == 0) return;
    std::memcpy(out, buf_.data() + pos_, 4 * n);
    toFileOrder(out, n);
    pos_ += 4 * n;
}

void RecIn::i32s(std::int32_t* out, std::size_t n) { words(out, n); }

void RecIn::f32s(float* out, std::size_t n) { words(out, n); }

std::int32_t RecIn::i32()
{
    if (left() < 4) {
        short_ = true;
        pos_ = buf_.size();
        return 0;
    }
    const std::int32_t v = services::getInt32(buf_, pos_);
    pos_ += 4;
    return v;
}

float RecIn::f32()
{
    return std::bit_cast<float>(i32());
}

std::string RecIn::text(std::size_t n)
{
    if (left() < n) {
        short_ = true;
        pos_ = buf_.size();
        return std::string(n, ' ');
    }
    std::string s = services::getChars(buf_, pos_, n);
    pos_ += n;
    return s;
}

void RecIn::skip(std::size_t n)
{
    if (left() < n) {
        short_ = true;
        pos_ = buf_.size();
        return;
    }
    pos_ += n;
}

namespace {

// What has been written to one unit since its file was last seen empty.
struct Written {
    struct Header {
        std::int64_t at = 0;
        std::string header;   // 40 characters
        bool confirmed = false;
    };
    std::uint64_t stamp = 0;
    // The position after the last record written here; -1: none yet.
    std::int64_t end = -1;
    // Every byte of the file up to `end` was written here.
    bool whole = false;
    std::vector<Header> headers;
};

struct WrittenTable {
    std::array<Written, services::kUnitCount> units;
};

WrittenTable& writtenTable()
{
    static WrittenTable table;
    return table;
}

[[maybe_unused]] const bool kWrittenRegistered = services::registerReset([] {
    for (Written& w : writtenTable().units) w = Written{};
});

Written* writtenOf(int unit)
{
    if (unit < services::kFirstUnit || unit > services::kLastUnit) return nullptr;
    return &writtenTable().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
}

// Before records are written at the file's position: the notes go on when
// the last write here left the file as it is now, and start afresh
// otherwise (whole only for a file still empty).
Written& beforeWrite(Written& w, const services::RecordFile& f)
{
    const bool goesOn = w.end >= 0 && w.end == f.position() && w.stamp == f.contentStamp() && f.position() == f.size();
    if (!goesOn) {
        w.headers.clear();
        w.whole = f.position() == 0 && f.size() == 0;
    }
    return w;
}

// A record written at `at` whose body begins with `head` (4 bytes, fewer
// when the body is shorter).
void noteRecord(Written& w, std::int64_t at, std::span<const std::byte> head)
{
    if (!w.whole) return;
    if (head.size() < 4) {
        // A walk cannot read a label there.
        w.whole = false;
        return;
    }
    for (std::size_t k = 0; k < 4; ++k)
        if (head[k] != std::byte{' '}) {
            try {
                std::string header(40, ' ');
                for (std::size_t j = 0; j < 4; ++j) header[j] = static_cast<char>(head[j]);
                w.headers.push_back({at, std::move(header), false});
            } catch (const std::bad_alloc&) {
                w.whole = false;
            }
            return;
        }
}

void afterWrite(Written& w, const services::RecordFile& f, bool ok)
{
    if (!ok) {
        w.whole = false;
        w.headers.clear();
        w.end = -1;
        return;
    }
    w.end = f.position();
    w.stamp = f.contentStamp();
}

std::span<const std::byte> headOf(std::span<const std::byte> front, std::span<const std::byte> rest)
{
    if (front.size() >= 4 || rest.empty()) return front.first(std::min<std::size_t>(front.size(), 4));
    return {};   // a label split between the pieces: not written by this layer
}

}  // namespace

void confirmHeaderWritten(int unit, std::int64_t at, std::string_view header40)
{
    Written* w = writtenOf(unit);
    if (w == nullptr || !w->whole || w->headers.empty() || w->headers.back().at != at) return;
    Written::Header& h = w->headers.back();
    services::assign(h.header, header40);
    h.confirmed = true;
}

bool writtenHeaders(int unit, std::vector<std::string>& headers)
{
    const Written* w = writtenOf(unit);
    const services::RecordFile* f = fileOn(unit);
    if (w == nullptr || f == nullptr || !w->whole || w->end != f->size() || w->stamp != f->contentStamp())
        return false;
    for (const Written::Header& h : w->headers)
        if (!h.confirmed) return false;
    try {
        headers.clear();
        headers.reserve(w->headers.size());
        for (const Written::Header& h : w->headers) headers.push_back(h.header);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void forgetWrittenHeaders(int unit)
{
    if (Written* w = writtenOf(unit)) *w = Written{};
}

bool writeRec(int unit, std::span<const std::byte> body, ErrMsg& err)
{
    services::RecordFile* f = fileOn(unit);
    IoStatus st;
    if (f == nullptr) {
        services::zvwerr(unit, kNoFileStatus, err);
        return false;
    }
    Written& w = beforeWrite(*writtenOf(unit), *f);
    const std::int64_t at = f->position();
    const bool ok = f->writeRecord(body, st);
    afterWrite(w, *f, ok);
    if (!ok) {
        services::zvwerr(unit, st.code != 0 ? st.code : -2, err);
        return false;
    }
    noteRecord(w, at, body.first(std::min<std::size_t>(body.size(), 4)));
    return true;
}

bool writeRec(int unit, const RecOut& rec, ErrMsg& err)
{
    return writeRec(unit, rec.body(), err);
}

bool writeRecValues(int unit, const RecOut& front, std::span<const float> values, ErrMsg& err)
{
    if constexpr (!kFileOrder) {
        RecOut whole;
        whole.reserve(front.size() + 4 * values.size());
        whole.text(std::string_view(reinterpret_cast<const char*>(front.body().data()), front.size()));
        whole.f32s(values.data(), values.size());
        return writeRec(unit, whole, err);
    }
    services::RecordFile* f = fileOn(unit);
    IoStatus st;
    if (f == nullptr) {
        services::zvwerr(unit, kNoFileStatus, err);
        return false;
    }
    Written& w = beforeWrite(*writtenOf(unit), *f);
    const std::int64_t at = f->position();
    const bool ok = f->writeRecord(front.body(), std::as_bytes(values), st);
    afterWrite(w, *f, ok);
    if (!ok) {
        services::zvwerr(unit, st.code != 0 ? st.code : -2, err);
        return false;
    }
    noteRecord(w, at, headOf(front.body(), std::as_bytes(values)));
    return true;
}

namespace {

// A batch is sent once its values pass this many bytes (the system takes
// them in a few calls, each of up to IOV_MAX pieces) or it holds this many
// records.
constexpr std::size_t kBatchBytes = 8u << 20;
constexpr std::size_t kBatchRecords = 1024;

}  // namespace

bool RecordBatch::add(const RecOut& front, std::span<const float> values, ErrMsg& err)
{
    if constexpr (!kFileOrder) return writeRecValues(unit_, front, values, err);
    const std::size_t fieldBytes = fields_.size();
    const std::size_t records = values_.size();
    try {
        fieldsAt_.push_back(fieldBytes);
        fields_.insert(fields_.end(), front.body().begin(), front.body().end());
        values_.push_back(values);
    } catch (const std::bad_alloc&) {
        // No room to gather: what is gathered goes, then this record alone.
        fields_.resize(fieldBytes);
        fieldsAt_.resize(records);
        values_.resize(records);
        return send(err) && writeRecValues(unit_, front, values, err);
    }
    bytes_ += front.size() + 4 * values.size() + 8;
    if (bytes_ >= kBatchBytes || values_.size() >= kBatchRecords) return send(err);
    return true;
}

bool RecordBatch::send(ErrMsg& err)
{
    if (values_.empty()) return true;
    services::RecordFile* f = fileOn(unit_);
    IoStatus st;
    bool ok = f != nullptr;
    if (ok) {
        std::vector<services::RecordFile::RecordPieces> records;
        const auto fieldsOf = [&](std::size_t k) {
            const std::size_t from = fieldsAt_[k];
            const std::size_t to = k + 1 < fieldsAt_.size() ? fieldsAt_[k + 1] : fields_.size();
            return std::span<const std::byte>(fields_.data() + from, to - from);
        };
        Written& w = beforeWrite(*writtenOf(unit_), *f);
        const std::int64_t at = f->position();
        try {
            records.reserve(values_.size());
            for (std::size_t k = 0; k < values_.size(); ++k) records.push_back({fieldsOf(k), std::as_bytes(values_[k])});
            ok = f->writeRecords(records, st);
        } catch (const std::bad_alloc&) {
            // Record by record then.
            records.clear();
            ok = true;
            for (std::size_t k = 0; k < values_.size() && ok; ++k)
                ok = f->writeRecord(fieldsOf(k), std::as_bytes(values_[k]), st);
        }
        afterWrite(w, *f, ok);
        if (ok) {
            std::int64_t p = at;
            for (std::size_t k = 0; k < values_.size(); ++k) {
                const std::span<const std::byte> fields = fieldsOf(k);
                noteRecord(w, p, headOf(fields, std::as_bytes(values_[k])));
                p += static_cast<std::int64_t>(fields.size() + 4 * values_[k].size() + 8);
            }
        }
    }
    fields_.clear();
    fieldsAt_.clear();
    values_.clear();
    bytes_ = 0;
    if (!ok) {
        services::zvwerr(unit_, f == nullptr ? kNoFileStatus : (st.code != 0 ? st.code : -2), err);
        return false;
    }
    return true;
}

namespace {
ReadStatus statusOf(const IoStatus& st, int& code)
{
    code = st.code;
    if (st.ok()) return ReadStatus::Ok;
    return st.code == services::kEndOfFile ? ReadStatus::EndOfFile : ReadStatus::Error;
}
}  // namespace

ReadStatus readRec(int unit, RecIn& rec, int& code)
{
    rec.restart();
    services::RecordFile* f = fileOn(unit);
    if (f == nullptr) {
        code = kNoFileStatus;
        rec.buffer().clear();
        return ReadStatus::Error;
    }
    IoStatus st;
    if (!f->readRecord(rec.buffer(), st)) rec.buffer().clear();
    return statusOf(st, code);
}

ReadStatus readPrefix(int unit, std::span<std::byte> dest, int& code)
{
    services::RecordFile* f = fileOn(unit);
    if (f == nullptr) {
        code = kNoFileStatus;
        return ReadStatus::Error;
    }
    IoStatus st;
    (void)f->readRecordPrefix(dest, st);
    return statusOf(st, code);
}

ReadStatus skipRec(int unit, int& code)
{
    services::RecordFile* f = fileOn(unit);
    if (f == nullptr) {
        code = kNoFileStatus;
        return ReadStatus::Error;
    }
    IoStatus st;
    (void)f->skipRecord(st);
    return statusOf(st, code);
}

ReadStatus peekRec(int unit, std::span<std::byte> dest, std::int64_t& length, int& code)
{
    services::RecordFile* f = fileOn(unit);
    if (f == nullptr) {
        code = kNoFileStatus;
        return ReadStatus::Error;
    }
    IoStatus st;
    (void)f->peekRecordHead(dest, length, st);
    return statusOf(st, code);
}

ReadStatus readRecValues(int unit, std::span<std::byte> front, std::span<float> values, bool& matched, int& code)
{
    return readRecValues(unit, front, values, matched, code, nullptr, nullptr);
}

ReadStatus readRecValues(int unit, std::span<std::byte> front, std::span<float> values, bool& matched, int& code,
                         services::RecordFile::CopyOut copy, void* context)
{
    matched = false;
    services::RecordFile* f = fileOn(unit);
    if (f == nullptr) {
        code = kNoFileStatus;
        return ReadStatus::Error;
    }
    if constexpr (!kFileOrder) copy = nullptr;
    IoStatus st;
    (void)f->readRecordExact(front, std::as_writable_bytes(values), matched, st, copy, context);
    if (st.ok() && matched) toFileOrder(values.data(), values.size());
    return statusOf(st, code);
}

std::size_t readForeseen(int unit, std::span<const services::RecordFile::Foreseen> records, std::size_t group)
{
    services::RecordFile* f = fileOn(unit);
    std::size_t kept = 0;
    IoStatus st;
    if (f == nullptr || !f->readForeseen(records, group, kept, st)) return 0;
    return kept;
}

void reportRead(int unit, ReadStatus st, int code, ErrMsg& err)
{
    // The record could not be held in memory: the file is not at fault,
    // and the user is told so in the allocator's words.
    if (st == ReadStatus::Error && code == ENOMEM) return services::zvaerr(services::kNoMemoryStatus, err);
    if (st == ReadStatus::EndOfFile)
        services::zveofe(unit, err);
    else
        services::zvrerr(unit, code, err);
}

void say(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
         std::string_view text2, std::int32_t int1, std::int32_t int2)
{
    // The output engine refuses an empty format part: a missing second part
    // is the part that prints nothing.
    ErrMsg local;
    services::zvto2(fmt1, fmt2.empty() ? std::string_view(R"(\x)") : fmt2, text1, text2, int1, int2, local);
}

std::string itoa64(std::int64_t v)
{
    return std::to_string(v);
}

void negativeSizes(const services::RoutineTrace& trace, int unit, std::string_view header, ErrMsg& err)
{
    say(R"(\n A size of the array on the file is negative.)");
    if (!header.empty()) say("  at header '%s'.", {}, header);
    if (unit != 0) services::zvtun(unit);
    trace.fail("E-Negative size of array on file", err);
}

}  // namespace harray::detail
