/*
 * Moves nonzeros between memory and the work files as fixed 12-byte records. writeNz and readNz
 * handle one record on an open file and hand back a code without reporting it. The unit-based
 * routines look the file up and turn a failure into an error message plus the caller's trace.
 * spillNz and fillNz do this for runs of entries in the arrays of pqmnz, and rewindNz must come
 * between writing a run and reading it back from the start.
 */
#include "linear/nzfile.hpp"

#include <bit>
#include <cstring>
#include <span>

#include "linear/pqmnz.hpp"
#include "services/core/bytes.hpp"
#include "services/errors.hpp"

namespace linear {

namespace {

// Lays the words out low byte first whatever the machine's own order: row 258 becomes the bytes 2,
// 1, 0, 0. The value starts at byte 0, the row at 4 and the column at 8, and readNz must use the
// same offsets.
void encode(const NzRecord& rec, std::array<std::byte, kNzRecordBytes>& body)
{
    const std::uint32_t words[3] = {std::bit_cast<std::uint32_t>(rec.value), static_cast<std::uint32_t>(rec.row),
                                    static_cast<std::uint32_t>(rec.column)};
    for (std::size_t w = 0; w < 3; ++w)
        for (std::size_t b = 0; b < 4; ++b)
            body[4 * w + b] = static_cast<std::byte>((words[w] >> (8 * b)) & 0xffu);
}

}  // namespace

services::RecordFile* nzFile(int unit) { return services::unitFile(unit); }

bool writeNz(services::RecordFile& file, const NzRecord& rec, int& code)
{
    std::array<std::byte, kNzRecordBytes> body;
    encode(rec, body);
    services::IoStatus st;
    if (file.writeRecord(body, st)) return true;
    // A failed write without a code of its own gets -2, so the caller does not see 0 for a
    // failure.
    code = st.code != 0 ? st.code : -2;
    return false;
}

NzRead readNz(services::RecordFile& file, NzRecord& rec, int& code)
{
    std::array<std::byte, kNzRecordBytes> body;
    bool matched = false;
    services::IoStatus st;
    if (!file.readRecordExact(body, {}, matched, st)) {
        code = st.code;
        return st.endOfFile() ? NzRead::EndOfFile : NzRead::Error;
    }
    // The read itself worked but the record is not 12 bytes long; rec keeps its old contents.
    if (!matched) {
        code = services::kBadRecordFrame;
        return NzRead::Error;
    }
    const std::span<const std::byte> in(body);
    rec.value = services::getFloat32(in, 0);
    rec.row = services::getInt32(in, 4);
    rec.column = services::getInt32(in, 8);
    return NzRead::Ok;
}

bool putNz(int unit, const NzRecord& rec, const services::RoutineTrace& trace, services::ErrMsg& err)
{
    services::RecordFile* f = nzFile(unit);
    // Stays at this value when the unit has no file, so the report below names the right cause;
    // writeNz replaces it on a real write failure.
    int code = services::kNotConnected;
    if (f != nullptr && writeNz(*f, rec, code)) return true;
    services::zvwerr(unit, code, err);
    trace.trace();
    return false;
}

void reportNzRead(int unit, NzRead status, int code, const services::RoutineTrace& trace, services::ErrMsg& err)
{
    if (status == NzRead::EndOfFile)
        services::zveofe(unit, err);
    else
        services::zvrerr(unit, code, err);
    trace.trace();
}

bool getNz(int unit, NzRecord& rec, const services::RoutineTrace& trace, services::ErrMsg& err)
{
    services::RecordFile* f = nzFile(unit);
    if (f == nullptr) {
        reportNzRead(unit, NzRead::Error, services::kNotConnected, trace, err);
        return false;
    }
    int code = 0;
    const NzRead st = readNz(*f, rec, code);
    if (st == NzRead::Ok) return true;
    reportNzRead(unit, st, code, trace, err);
    return false;
}

bool spillNz(int unit, std::int32_t count, std::int32_t valueStart, std::int32_t rowStart,
             const services::RoutineTrace& trace, services::ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    services::RecordFile* f = nzFile(unit);
    int code = services::kNotConnected;
    // The file is tested inside the loop, so a count of 0 succeeds even without a connected file.
    // fillNz tests it first and fails in that case.
    for (std::int32_t k = 0; k < count; ++k)
        if (f == nullptr ||
            !writeNz(*f, NzRecord{m.eqcoef(valueStart + k), m.eqrow(rowStart + k), m.eqcol(valueStart + k)}, code)) {
            services::zvwerr(unit, code, err);
            trace.trace();
            return false;
        }
    return true;
}

bool rewindNz(int unit, const services::RoutineTrace& trace, services::ErrMsg& err)
{
    services::RecordFile* f = nzFile(unit);
    services::IoStatus st;
    if (f != nullptr && f->rewind(st)) return true;
    services::zvrerr(unit, f == nullptr ? services::kNotConnected : st.code, err);
    trace.trace();
    return false;
}

bool fillNz(int unit, std::int32_t count, std::int32_t valueStart, std::int32_t rowStart,
            const services::RoutineTrace& trace, services::ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    services::RecordFile* f = nzFile(unit);
    if (f == nullptr) {
        reportNzRead(unit, NzRead::Error, services::kNotConnected, trace, err);
        return false;
    }
    NzRecord r;
    int code = 0;
    // A failure part way leaves the entries before k already overwritten, so the arrays must not
    // be used after a false return.
    for (std::int32_t k = 0; k < count; ++k) {
        const NzRead st = readNz(*f, r, code);
        if (st != NzRead::Ok) {
            reportNzRead(unit, st, code, trace, err);
            return false;
        }
        m.eqcoef(valueStart + k) = r.value;
        m.eqrow(rowStart + k) = r.row;
        m.eqcol(valueStart + k) = r.column;
    }
    return true;
}

}  // namespace linear
