// Memory sharing: the five groups of simulation arrays that have a work
// file each (multi-step solutions, solution arrays, convergence
// statistics, accuracy texts, and the simulation work arrays with the
// levels).  A group is moved out (written to its file, then freed or
// shrunk to a placeholder) while it is not needed and brought back in
// (allocated at full size and read back) before its next use.  A move out
// rewinds its file and writes the whole group from the start, a move in
// rewinds and reads from the start, so each file holds only the latest
// copy.  Every array goes as one unlabelled chunked vector in records of
// at most the record limit less 3 values.
//
// The operations that test their group's use switch (module pqmemwf)
// themselves: pqwdmstsol, pqarmstsol, pqarsol1, pqwdsimwk, pqarsimwk,
// pqwmvk, pqrmvk, pqwfga, pqrfga.  pqwdsol1, pqwdmv, pqarmv and pqarfga
// free or reallocate whatever the switch says: call them only while it is
// set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace sets {

using services::ErrMsg;

// Multi-step solutions MSTSOL: for each result column, for each
// calculation, count values.  `debug` prints the whole array.
void pqwdmstsol(std::int32_t count, bool debug, ErrMsg& err);
void pqarmstsol(bool read, std::int32_t& count, bool debug, ErrMsg& err);
// MSTSOL(1..TBCOL, column, calculation) into work (at least TBCOL
// entries); from the work file, the earlier vectors are stepped over by
// their record lengths.
void readpartmstsol(std::int32_t column, std::int32_t calculation, std::span<float> work, ErrMsg& err);

// Solution arrays: FULSOL, CPMSOL, and LSTSOL's columns for "gragg" and
// "midpt".
void pqwdsol1(std::int32_t count, std::string_view method, ErrMsg& err);
void pqarsol1(bool read, std::int32_t& count, std::string_view method, ErrMsg& err);

// Convergence statistics, TNUMMV values each.
void pqwmvk(ErrMsg& err);
void pqwdmv(ErrMsg& err);
void pqrmvk(ErrMsg& err);
void pqarmv(bool read, ErrMsg& err);

// Accuracy texts VNFGA, TVNFGA of them.
void pqwfga(ErrMsg& err);
void pqrfga(ErrMsg& err);
void pqarfga(bool read, ErrMsg& err);

// Simulation work arrays: the levels (when TLVAL > 0), ENDSOL, PNDSOL and
// the column arrays, `ncol` values each.  Without `write` the group is
// only dropped.
void pqwdsimwk(std::int32_t ncol, bool write, ErrMsg& err);
void pqarsimwk(std::int32_t ncol, ErrMsg& err);

}  // namespace sets
