// The extra statements of the Command file in one pass: the records the
// statement compiler wrote to the EXS file, carried out after the
// program's own drivers.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "driver/program.hpp"
#include "services/core/errmsg.hpp"
#include "sets/extrastatements.hpp"

namespace driver {

// What a pass hands to the extra statements.
struct ExtraPass {
    int exsUnit = 0;
    bool preliminary = false;             // pass 0: subsets get their mapping room here
    sets::ExtraStatementSettings settings;
    // Called after each statement with what it was: "st" and the set's
    // number, "wr" and the statement's number after a write, "??" and the
    // subset's number after a subset, "??" and -4 otherwise.  The loop
    // stops when it returns false (err says whether that is a failure).
    std::function<bool(std::string_view kind, std::int32_t number, Failure& failure, services::ErrMsg& err)>
        afterStatement;
};

// Rewinds the EXS file and carries out its statements up to "dn": "ss"
// (subset: in the preliminary pass its mapping room is reserved before it
// is read), "tr" (transfer), "3t" (read, write or display), "st" (set).
// The file ending before "dn" is the end-of-file report; any other record
// kind is the internal error "E-Unexpected ThisACTP on extra (EXS) file".
// The loop is the main program's own: it prints no trace line; a failure
// comes back in err with its kind, for the error exit.
void runExtraStatements(const ExtraPass& pass, Failure& failure, services::ErrMsg& err);

}  // namespace driver
