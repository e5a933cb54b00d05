// Module qbstack: the growable stacks on which the arithmetic-error report
// parses a failing statement's token records back into an expression.
//
// The module owns the storage and its sizes only.  Pushing, popping and the
// tops (the TP... fields) belong to the users, which read and write the
// arrays directly; no allocator reads or changes a top.  Each group of
// arrays that shares a size variable has one allocator:
//
//     qbavek(action, wanted, fallback, err)
//
// Action "p" allocates the group at the wanted size; "d" enlarges it keeping
// its first entries, trying the wanted size first and the fallback second.
// Any other action (also "D", "P" or blank) is the internal error
// "E-Unexpected ACTION".  The size variable holds the size last given (a
// value below 1 gives arrays without elements).  A failure leaves an "E-"
// message with the allocator's name in the trace; a success leaves the
// message exactly as passed.  Nothing frees the stacks before the run ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace statements {

using services::ErrMsg;
using services::FArray;

struct Qbstack {
    // qbavek: token records of the values on the value stack.
    std::int32_t MMVESK = 0;
    std::int32_t TPVESK = 0;
    FArray<std::string> VESK;          // 4-character token records

    // qbaoek: token records of the operators on the operator stack.
    std::int32_t MMOESK = 0;
    std::int32_t TPOESK = 0;
    FArray<std::string> OESK;          // 4-character token records

    // qbaopk: the operator stack.
    std::int32_t MMOPSK = 0;
    std::int32_t TPOPSK = 0;
    FArray<std::string> OPSK;          // 6-character operator words
    FArray<char> OPCHSK;               // companion, kept with the group only
    FArray<std::int32_t> OPINSK;       // companion, kept with the group only
    FArray<std::int32_t> OPDBSK;       // companion of twice the group's size
    FArray<std::int32_t> OELSK;        // records of each operator in OESK

    // qbavtk: attributes of the values on the value stack.
    std::int32_t MMVTSK = 0;
    std::int32_t TPVTSK = 0;
    FArray<char> VTSK;                 // type letter of each value
    FArray<std::int32_t> VELSK;        // records of each value in VESK
    FArray<std::int32_t> VTINSK;       // companion, kept with the group only
    FArray<char> ECSK;                 // expression-complexity letter
    FArray<std::string> EISK;          // 4-character code tested with ECSK

    // qbamok: modes of open aggregations, quantifiers and conditions.
    std::int32_t MMMOSK = 0;
    std::int32_t TPMOSK = 0;
    FArray<char> MOSK;

    // qbaink: the indices that a walk opens.
    std::int32_t MMINSK = 0;
    FArray<std::int32_t> STNISK;       // set over which each index ranges
    FArray<std::int32_t> INNISK;       // index number
    FArray<std::int32_t> INAUSK;       // companion, kept with the group only
    FArray<std::string> INNMSK;        // 12-character companion
    FArray<std::string> INSNSK;        // 12-character companion

    // Groups kept for completeness; nothing in the programs uses them.
    std::int32_t MXVESK = 0;
    FArray<std::string> XVESK;         // qbaxvk, 4-character token records
    std::int32_t MMVNSK = 0;
    FArray<std::int32_t> VNSK;         // qbavnk
    std::int32_t MMLBSK = 0;
    FArray<std::int32_t> XLBSK;        // qbalbk
    FArray<std::int32_t> XLBSKLGNO;    // qbalbk
    std::int32_t MMNCSK = 0;
    FArray<std::int32_t> NCSK;         // qbanck

    // Complexity letter that the two-operand step gives a division's result.
    char DivisionECSKChar = 's';
};

// The process-wide module (back to its start state on resetRunContext).
Qbstack& qbstack();

// The allocators of the stacks above, each allocating ("p") or enlarging
// ("d") its group.  `fallback` is read only when the second try of a "d"
// begins, after the size variable already holds the wanted size: a caller
// that passes the size variable itself as fallback retries the wanted size.

// Allocates or enlarges XVESK, kept for completeness.
void qbaxvk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges the operators' token records, OESK.
void qbaoek(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges VNSK, kept for completeness.
void qbavnk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges the values' token records, VESK.
void qbavek(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges XLBSK and XLBSKLGNO, kept for completeness.
void qbalbk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges the indices a walk opens, with their sets and names.
void qbaink(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges NCSK, kept for completeness.
void qbanck(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges the modes of open aggregations, quantifiers and
// conditions, MOSK.
void qbamok(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges the operator stack OPSK and its companions.
void qbaopk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates or enlarges the attributes of the values on the value stack, VTSK
// and its companions.
void qbavtk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);

}  // namespace statements
