// The one record layout of the E2K and EWK work files: one nonzero a
// record, its value (4-byte real), its row and its column (4-byte
// integers), in that order.  Every writer and reader of either file goes
// through these routines, so the two sides cannot disagree on the layout.
//
// Both files are temporary, written and read by the same run, but they are
// still read defensively: a record of another length is a read error, never
// a partial value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"

namespace linear {

struct NzRecord {
    float value = 0.0f;
    std::int32_t row = 0;
    std::int32_t column = 0;
};

inline constexpr std::size_t kNzRecordBytes = 12;

// The file on the unit for a run of writes or reads; nullptr when none is
// connected (the I/O code is then services::kNotConnected).
services::RecordFile* nzFile(int unit);

// Writes one record (buffered by the file).  False with the I/O code.
[[nodiscard]] bool writeNz(services::RecordFile& file, const NzRecord& rec, int& code);

enum class NzRead { Ok, EndOfFile, Error };

// Reads the next record.  A record of another length than the layout's is
// an error (code services::kBadRecordFrame) and is left unread.
NzRead readNz(services::RecordFile& file, NzRecord& rec, int& code);

// Writes one record to the unit, reporting a failure through zvwerr and
// the caller's trace.  For callers that write a few records; a long run of
// writes takes the file once with nzFile.
[[nodiscard]] bool putNz(int unit, const NzRecord& rec, const services::RoutineTrace& trace,
                         services::ErrMsg& err);

// Reads the next record from the unit; a failure is reported (zveofe at the
// end of the file, zvrerr otherwise) with the caller's trace.
[[nodiscard]] bool getNz(int unit, NzRecord& rec, const services::RoutineTrace& trace, services::ErrMsg& err);

// Reports a failed read of a nonzero record on the unit, for callers that
// read through nzFile.
void reportNzRead(int unit, NzRead status, int code, const services::RoutineTrace& trace, services::ErrMsg& err);

// Runs of records between the nonzero arrays of pqmnz and the file: the
// count entries whose values and columns start at valueStart and whose rows
// start at rowStart (both 1 for the working entries; the ends of the
// arrays for the kept copy of an MA28 left-hand side).  Failures are
// reported (zvwerr, zvrerr, zveofe) with the caller's trace.
[[nodiscard]] bool spillNz(int unit, std::int32_t count, std::int32_t valueStart, std::int32_t rowStart,
                           const services::RoutineTrace& trace, services::ErrMsg& err);
[[nodiscard]] bool fillNz(int unit, std::int32_t count, std::int32_t valueStart, std::int32_t rowStart,
                          const services::RoutineTrace& trace, services::ErrMsg& err);
[[nodiscard]] bool rewindNz(int unit, const services::RoutineTrace& trace, services::ErrMsg& err);

}  // namespace linear
