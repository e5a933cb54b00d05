#include "harray/core/records.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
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

void RecIn::i32s(std::int32_t* out, std::size_t n)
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

void RecIn::f32s(float* out, std::size_t n)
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

bool writeRec(int unit, std::span<const std::byte> body, ErrMsg& err)
{
    services::RecordFile* f = fileOn(unit);
    IoStatus st;
    if (f == nullptr) {
        services::zvwerr(unit, kNoFileStatus, err);
        return false;
    }
    if (!f->writeRecord(body, st)) {
        services::zvwerr(unit, st.code != 0 ? st.code : -2, err);
        return false;
    }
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
    if (!f->writeRecord(front.body(), std::as_bytes(values), st)) {
        services::zvwerr(unit, st.code != 0 ? st.code : -2, err);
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
    matched = false;
    services::RecordFile* f = fileOn(unit);
    if (f == nullptr) {
        code = kNoFileStatus;
        return ReadStatus::Error;
    }
    IoStatus st;
    (void)f->readRecordExact(front, std::as_writable_bytes(values), matched, st);
    if (st.ok() && matched) toFileOrder(values.data(), values.size());
    return statusOf(st, code);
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
