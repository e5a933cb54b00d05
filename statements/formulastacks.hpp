// Module qbhsim: the formula stacks.  The function-name stack FNSK (with its
// companion FNNASK) is what the arithmetic-error report uses: it allocates
// the pair with "p" at 10000 entries, keeps the top TPFSK itself, and
// enlarges the pair with "d" before a push that would pass MMFSK.  The other
// six groups keep their allocators and nothing else uses them.
//
// The allocators follow the protocol of the parser stacks (see
// parserstacks.hpp): "p" allocates, "d" enlarges keeping the entries up to
// the old size, the wanted size first and the fallback second; any other
// action is "E-Unexpected ACTION".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace statements {

using services::ErrMsg;
using services::FArray;

struct Qbhsim {
    // qbafsk: function names of the functions being walked.
    std::int32_t MMFSK = 0;
    std::int32_t TPFSK = 0;
    FArray<std::string> FNSK;          // 12-character names
    FArray<std::int32_t> FNNASK;

    // qbafxk
    std::int32_t MMFXSK = 0;
    std::int32_t TPFXSK = 0;
    FArray<char> FNVTSK;
    FArray<std::int32_t> FNRSSK;
    FArray<std::int32_t> FNLNSK;

    // qbagsk
    std::int32_t MMHSSK = 0;
    std::int32_t TPHSSK = 0;
    FArray<char> HSVTSK;
    FArray<std::int32_t> HSRSSK;
    FArray<std::int32_t> HSLNSK;

    // Code arrays: qbagic, qbagrc, qbagin, qbagop.
    std::int32_t MMHSIC = 0;
    std::int32_t HSNIC = 0;
    FArray<std::string> HSIC;          // 20-character texts
    std::int32_t MMHSRC = 0;
    std::int32_t HSNRC = 0;
    FArray<std::string> HSRC;          // 20-character texts
    std::int32_t MMHSIN = 0;
    std::int32_t HSNINT = 0;
    FArray<std::int32_t> HSINT;
    std::int32_t MMHSOP = 0;
    std::int32_t HSNOP = 0;
    FArray<std::string> HSOP;          // 2-character texts

    // Size limits of statement stacks; nothing sets or reads them here.
    std::int32_t MXHSIC = 0;
    std::int32_t MXHSIN = 0;
    std::int32_t MXHSIS = 0;
    std::int32_t MXHSLG = 0;
    std::int32_t MXHSNS = 0;
    std::int32_t MXHSOP = 0;
    std::int32_t MXHSRC = 0;
    std::int32_t MXHSRS = 0;
};

// The process-wide module (back to its start state on resetRunContext).
Qbhsim& qbhsim();

// Allocates ("p") or enlarges ("d") the function-name stack FNSK and FNNASK.
void qbafsk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates ("p") or enlarges ("d") the stack group FNVTSK, FNRSSK and FNLNSK.
void qbafxk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates ("p") or enlarges ("d") the stack group HSVTSK, HSRSSK and HSLNSK.
void qbagsk(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates ("p") or enlarges ("d") the code array HSIC.
void qbagic(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates ("p") or enlarges ("d") the code array HSRC.
void qbagrc(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates ("p") or enlarges ("d") the code array HSINT.
void qbagin(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);
// Allocates ("p") or enlarges ("d") the code array HSOP.
void qbagop(std::string_view action, std::int32_t wanted, const std::int32_t& fallback, ErrMsg& err);

}  // namespace statements
