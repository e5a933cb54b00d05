// The transfer statement: arrays copied unchanged from one Header Array
// file of the run to another (a new file of the run, or the updated version
// of the source file) - one named header, all headers no statement reads
// (" % r") or all headers no statement writes to the target (" % w").
#pragma once

#include <string_view>

#include "harray/runtables_view.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Carries out one transfer statement of the statement file on
// statementUnit.  callerKind "pq": the statement's type record is read
// here; "hs": the caller has read it.  toNewFiles / toUpdatedFiles: whether
// transfers to those targets are made in this run; carryOut: whether
// transfer statements are carried out now; echo: progress lines.  The
// statement's records are read in every case.
void pqtrhd(std::string_view callerKind, int statementUnit, bool toNewFiles, bool toUpdatedFiles, bool carryOut,
            bool echo, DataUnits& units, RunTablesView& tables, ErrMsg& err);

// Copies the array at `header` (4 characters, or a 40-character entry of a
// header list) from the file on fromUnit to the end of the file on toUnit,
// with its long name and labelling.
void zvtrhd(std::string_view header, int fromUnit, int toUnit, ErrMsg& err);

}  // namespace harray
