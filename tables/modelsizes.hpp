// Sizes of the model's objects once its sets are worked out: the number of
// components of a coefficient or variable and the name of one component,
// the layout of the coefficient memories, the sizes of variables and
// equations with the rows and columns of the condensed system, the size
// checks of the linear system with the MODEL REPORT, and the variables
// that carry levels values.  They read and write the model tables
// (hsinc1), the run tables (hsinc5) and the memory tops of blocks pqtpri,
// pqtpsi and pqprei.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

using services::ErrMsg;

// Components of coefficient ("cs") or variable ("vc") `number`.  Every
// coefficient and every variable of status c, b or B goes through the
// guard pqtarsz; the others are sized in 64 bits and refused only when the
// final product passes the largest integer.
void pqcvsiz(std::string_view type, std::int32_t number, std::int32_t& size, ErrMsg& err);

// The name of one component of coefficient "cs", variable "va", variable
// with results "vb" or condensed variable "vc" `number`: by component
// number (0: the argument sets' names) or by the seven element positions.
// `name` keeps its size (callers pass 128), blank-filled; `length` is the
// length of the whole text.
void pqcvac(std::string_view type, std::int32_t number, bool byNumber, std::int32_t component,
            std::span<const std::int32_t, 7> positions, std::string_view separator, bool quote, std::string& name,
            std::int32_t& length, ErrMsg& err);

// Resets the coefficient layout at the start of the preliminary pass.
void pqbpre(ErrMsg& err);

// Double-precision totals of the coefficient memories laid out by pqapr1.
struct CoefficientTotals {
    double real = 0.0;
    double integer = 0.0;
    double realPostsim = 0.0;
    double integerPostsim = 0.0;
};

// Lays out the coefficients of the preliminary pass (`preliminary` on) or
// of the post-simulation part (off) in their memories.  The tops are
// worked out in 64 bits: a memory past the largest integer stops with the
// guard's message naming it (RCMEM, ICMEM, RCMEMPS, ICMEMPS).
void pqapr1(bool preliminary, CoefficientTotals& totals, ErrMsg& err);

// One size per object, from its argument count, its set numbers (one
// list, each object's run consecutive) and its mark (y sized, n size 0).
// `what` ("Variable", "Equation") names an object in a refusal.
void pqobsz(std::int32_t count, std::span<const std::int32_t> nind, std::span<const std::int32_t> setNumbers,
            std::span<const char> marks, std::string_view what, std::span<std::int32_t> sizes, ErrMsg& err);

// Sizes the variables (NCP) and equations (NEQ), counts the rows and
// columns of the condensed system and checks them against MMNROW and
// MMNCOL (hsinc5, set by the simulation-array allocators).
void pqpreq(ErrMsg& err);

// The sizes of the linear system, both as 32-bit integers and in double
// precision.
struct SystemSizes {
    std::int32_t rows = 0;
    double rowsDouble = 0.0;
    std::int32_t cols = 0;
    double colsDouble = 0.0;
    std::int32_t maxComponents = 0;
    double maxComponentsDouble = 0.0;
};

// Fixes VCDIM, checks the sizes of the linear system against the largest
// integer and prints the MODEL REPORT.  With `report` off: zeros, nothing
// tested or printed.
void pqapr2(bool report, SystemSizes& sizes, ErrMsg& err);

// A size for the MODEL REPORT in `text` (20 characters): below 10000 the
// number, then thousands, then millions, truncated.
void zvrpsize(float value, std::string& text, ErrMsg& err);

// VCLVC1 ('y' for a variable with results that has levels) and TLVAL.
void pqlevc(ErrMsg& err);

}  // namespace tables
