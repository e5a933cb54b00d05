// The check walk: replays a failing statement's token records through an
// operator-precedence evaluation in the order the generated code evaluates
// them, counts the reductions of the failing kind and stops at the one the
// generated code reported.  The operands of that operation are then the
// top values of the value stack, each a run of token records on VESK.
//
// The statement's records stand on VESK at positions `first` to `last`;
// the values are built from `outputStart` + 1 on.  An output start at or
// after the last record keeps the values clear of records not yet read,
// whatever brackets the statement carries.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

// The kinds of failing operation, in the order of the reported numbers.
enum class ArithErrorType { Divz, Power, Sqrt, Loge, Log10, Logn, Clogn };

struct WalkRequest {
    std::string_view kind;          // "fm", "ud", "bs", "sm"
    std::int32_t first = 1;
    std::int32_t last = 0;
    std::int32_t outputStart = 0;
    ArithErrorType errorType = ArithErrorType::Divz;
    // ErrorDivNo, ErrorPowerNo, ErrorSqrtNo, ErrorLogeNo, ErrorLog10No,
    // ErrorLogNormalNo, ErrorCumLogNormalNo.
    std::array<std::int32_t, 7> reported{};
};

struct WalkResult {
    std::int32_t found = 0;
    std::int32_t top = 0;           // TPVESK at the failing operation
    std::int32_t firstLength = 0;   // records of the first operand (0 for a function)
    std::int32_t secondLength = 0;  // records of the second operand or the argument
};

// Replays the failing statement's records until the reported operation and
// returns where its operands stand on VESK.
void qbrwov2(const WalkRequest& request, WalkResult& result, ErrMsg& err);

// Allocates a stack group at `room`, its contents lost: "p" the first
// time, "d" when it is already allocated (the allocators refuse a second
// "p").  Stops at once when `err` already holds an error.
void freshStack(void (*allocator)(std::string_view, std::int32_t, const std::int32_t&, ErrMsg&), bool allocated,
                std::int32_t room, ErrMsg& err);

// Precedence of an operator word (smaller binds tighter), -1000 on failure.
std::int32_t qbprec(std::string_view word, ErrMsg& err);

// The steps, on the stacks of module qbstack.

// Applies a two-operand operator to the top two values, joining their
// records into one value.
void qbrwob(std::string_view op, std::int32_t zeroDivisor, std::int32_t& stop, ErrMsg& err);
// Applies a one-operand operator to the top value.
void qbrwou(std::string_view op, ErrMsg& err);
// Takes the next token of a function call, from its name to the end of
// its argument.
void qbrwof(std::int32_t& state, std::string_view tktp, std::string_view tkop, std::string_view name, ErrMsg& err);
// Closes the construct whose end operator's records stand on VESK from
// `start` to `next` - 1.
void qbrwoe(std::string_view top, std::string_view end, std::int32_t start, std::int32_t next,
            std::int32_t& bodyStart, ErrMsg& err);

}  // namespace statements
