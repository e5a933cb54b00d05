// The transfer statement: arrays copied unchanged from one Header Array
// file of the run to another (a new file of the run, or the updated version
// of the source file) - one named header, all headers no statement reads
// (" % r") or all headers no statement writes to the target (" % w").
#pragma once

#include <string_view>

#include <cstdint>
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Carries out one transfer statement of the statement file on
// statementUnit.  callerKind "pq": the statement's type record is read
// here; "hs": the caller has read it.  toNewFiles / toUpdatedFiles: whether
// transfers to those targets are made in this run; carryOut: whether
// transfer statements are carried out now; echo: progress lines;
// readEntry / writeEntry: the actual name (1..9) in use for reading and
// for writing.  The statement's records are read in every case.  The
// files come from the run tables; the data-file channels are words 6 and
// 7 of block pqun1, the files on them the channel fields of hsinc5.
void pqtrhd(std::string_view callerKind, int statementUnit, bool toNewFiles, bool toUpdatedFiles, bool carryOut,
            bool echo, std::int32_t readEntry, std::int32_t writeEntry, ErrMsg& err);

// Copies the array at `header` (4 characters, or a 40-character entry of a
// header list) from the file on fromUnit to the end of the file on toUnit,
// with its long name and labelling.  The target's storage is the writer's
// choice.  An array stored sparse is never held whole: its pairs go to the
// target a record's worth at a time, so its declared size costs no memory;
// a source that fails any check fails before anything is written.
void zvtrhd(std::string_view header, int fromUnit, int toUnit, ErrMsg& err);

}  // namespace harray
