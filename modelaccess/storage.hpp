// The storage contract: how the library reaches a model program's storage.
//
// Each program installs its StorageProcedures at start-up (before zvstrt,
// beside the folders' installers): the three lookups over its own FArrays
// and its equation hook.  The layer's routines call the lookups through
// ssctp, ssutp and ssvtp below and never name a program.
//
//   ssctp(csno, slots, err)  the coefficient's array in the slot of its type
//                            and rank, the other 13 null.  Unknown number:
//                            "E-Unexpected CSNO", slots untouched.  An
//                            unallocated array comes back null, message blank.
//   ssutp(csno, slots, err)  the coefficient's update array (7 real slots),
//                            the others null; a coefficient without one:
//                            "E-Unexpected CSNO".
//   ssvtp(vcno, slots, err)  a variable's value array; the other six slots
//                            keep what the caller passed.  A variable
//                            without an array: "E-Unexpected VCNO".
//   zveqn1(row, text, len)   names a row of the condensed system; the data
//                            programs install zveqn1Empty (no equations),
//                            the simulating ones zveqn1Full, which reaches
//                            zveqn0 through the table of UpperServices.
//
// A procedure needed and not installed is an internal error naming it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "modelaccess/arrayref.hpp"
#include "services/core/errmsg.hpp"

namespace modelaccess {

using services::ErrMsg;

struct StorageProcedures {
    std::function<void(std::int32_t csno, CoefficientSlots& slots, ErrMsg& err)> ssctp;
    std::function<void(std::int32_t csno, RealSlots& slots, ErrMsg& err)> ssutp;
    std::function<void(std::int32_t vcno, RealSlots& slots, ErrMsg& err)> ssvtp;
    // text: its size is its declared length (callers pass 256 or 128).
    std::function<void(std::int32_t row, std::string& text, std::int32_t& length, ErrMsg& err)> zveqn1;
};

// Installs the program's procedures (a later call replaces them).  The
// table belongs to the program, not to one run: a run's reset keeps it.
void setStorageProcedures(StorageProcedures procedures);
const StorageProcedures& storageProcedures();

// The storage array of coefficient csno, through the program's lookup.
void ssctp(std::int32_t csno, CoefficientSlots& slots, ErrMsg& err);
// The update array of coefficient csno, through the program's lookup.
void ssutp(std::int32_t csno, RealSlots& slots, ErrMsg& err);
// The value array of variable vcno, through the program's lookup.
void ssvtp(std::int32_t vcno, RealSlots& slots, ErrMsg& err);
// The name of a row of the condensed system, through the program's
// procedure.
void zveqn1(std::int32_t row, std::string& text, std::int32_t& length, ErrMsg& err);

// ---- The equation hook ------------------------------------------------------

// What zveqn1 asks of zveqn0 (the closure folder's row naming, above this
// layer): the row, the three table switches and the status switch (only
// equations of status "c" take rows).  The tables themselves are the run's.
struct RowNameRequest {
    std::int32_t row = 0;
    bool useSets = true;
    bool useElements = true;
    bool useEquations = true;
    bool condensedOnly = true;
};

// The routines of folders above this layer that it calls; filled by their
// installers (the closure folder's fills zveqn0) or by a test's double.
struct UpperServices {
    std::function<void(const RowNameRequest& request, std::string& text, std::int32_t& length, ErrMsg& err)> zveqn0;
};

void setUpperServices(UpperServices services);
UpperServices& upperServices();

// zveqn1 of a program with equations: zveqn0 with every switch on; its
// message comes back unchanged with the trace line ZVEQN1.
void zveqn1Full(std::int32_t row, std::string& text, std::int32_t& length, ErrMsg& err);
// zveqn1 of a program without equations: returns at once, outputs untouched.
void zveqn1Empty(std::int32_t row, std::string& text, std::int32_t& length, ErrMsg& err);

}  // namespace modelaccess
