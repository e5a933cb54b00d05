// The Environment file: one closure of one model (its identity, its
// condensed variables with their numbers of components, the exogenous and
// endogenous component lists), written in either write type ("ha": every
// item a Header Array header; "4b": labelled records after a creation
// record).  An LU file begins with the same headers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The closure and the model it belongs to, as written.
struct StoredClosure {
    std::string_view model;                       // 8
    std::int32_t version = 0;
    std::string_view identifier;                  // 60
    std::int32_t count = 0;                       // NUMCVC
    std::span<const std::string> names;           // 15
    std::span<const std::int32_t> components;
    std::span<const std::int32_t> exo;
    std::span<const std::int32_t> endo;
    std::int32_t exLength = 0;
    std::span<const std::int32_t> exList;
    std::int32_t endLength = 0;
    std::span<const std::int32_t> endList;
};

// Headers "MODL" to "ORNL" on an open file, in the run's Environment write
// type (zvbas1).
void wren4(int unit, const StoredClosure& closure, ErrMsg& err);

// An Environment (lu false) or LU (lu true) file's closure part whole: the
// creation record when the run's Environment write type is "4b", "XXWT",
// "XXVN" (version 1),
// then wren4.
void writeEnvironment(int unit, bool lu, std::string_view creationText,
                      const StoredClosure& closure, ErrMsg& err);

// The closure read back; the sizes of the spans are the rooms (NUMCVC for
// the variables, MMLIST for the lists).
struct ReadClosure {
    std::string model = std::string(8, ' ');
    std::int32_t version = 0;
    std::string identifier = std::string(60, ' ');
    std::int32_t count = 0;                       // variables on the file
    std::span<std::string> names;                 // OVNAME
    std::span<std::int32_t> components;           // ONCOMP
    std::span<std::int32_t> exo;                  // EXCMP
    std::span<std::int32_t> endo;                 // ENDCMP
    std::int32_t exLength = 0;
    std::span<std::int32_t> exList;
    std::int32_t endLength = 0;
    std::span<std::int32_t> endList;
};

// Reads the closure of an Environment file (or of an LU or Solution file
// whose variables are no more than the condensed system's).  mmcomp is the
// largest variable the run can hold.  With print, the old model's identity
// is shown.  A list out of order leaves only the warning
// "W-Components not in increasing order".
void rden4(int unit, std::int32_t mmcomp, bool print, ReadClosure& closure, ErrMsg& err);

// The closure of the condensed variables of a Solution file written "ha"
// whose variable table ("VARS") also holds backsolved variables.  Mode 1
// only counts its condensed variables (`condensed`); mode 0 reads the
// closure into `closure` (its spans' sizes are the rooms), the endogenous
// list being the exogenous list's complement (`work` holds at least the
// largest variable).  Every entry of the file's tables is checked against
// the room before it is used.
void rdensl(int unit, int mode, std::int32_t& condensed, std::int32_t mmcomp, std::span<std::int32_t> work,
            bool print, ReadClosure& closure, ErrMsg& err);

}  // namespace closure
