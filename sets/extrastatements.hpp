// One extra statement of a pass (a set, subset, transfer, or read, write
// or display statement of the extra-statement file), once its action code
// has been read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace sets {

// What the transfer statements of this pass do, and the low-memory switch
// of the run (under which extra statements cannot be carried out).
struct ExtraStatementSettings {
    bool lowMemory = false;
    bool transferToNewFiles = true;
    bool transferToUpdatedFiles = true;
    bool carryOutTransfers = true;
    bool echo = true;
    std::int32_t readEntry = 1;     // the actual names of the files transferred
    std::int32_t writeEntry = 1;
};

// Carries out the statement of action actp ("st", "ss", "tr", "3t") whose
// data records follow on exsUnit.  Caller "pq" may hand only "ss" and "tr".
// actionDone (2 characters): actp, or for "3t" "wr" when it wrote and "??"
// when not; number: the set, subset or write number.
void pqdeac(std::string_view caller, int exsUnit, std::string_view actp, const ExtraStatementSettings& settings,
            std::string& actionDone, std::int32_t& number, services::ErrMsg& err);

}  // namespace sets
