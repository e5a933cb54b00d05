// The storage of coded set expressions (module pqbas1): the number of codes
// and of singletons of each set's expression, the codes and the singleton
// names, and the evaluation stacks, with their allocators and enlargers.
//
// An allocator finds its array not yet allocated (a second call is the
// allocation failure, 5014).  An enlarger keeps the old entries (new
// entries of the per-set counts are 0), and changes the size word only once
// the new array exists; the array must be allocated and the new size
// larger than the current one (internal errors otherwise).
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace tables {

// Initial stack sizes: operands, element names, operators; 2, 2, 2 when
// small (debug switch 211).
inline constexpr std::int32_t kSetExpStackSize = 100;
inline constexpr std::int32_t kSetExpEltStackSize = 20000;
inline constexpr std::int32_t kSetExpOpStackSize = 100;

// Allocates NTermsSetExp, the count of codes of each set's expression, at n
// zeros.
void pqantermssetexp(std::int32_t n, services::ErrMsg& err);
// Allocates NumSetSingleton, the count of singletons of each set's expression,
// at n zeros.
void pqanumsetsingleton(std::int32_t n, services::ErrMsg& err);
// Allocates both counts, NTermsSetExp and NumSetSingleton, at n zeros.
void pqantermnsing(std::int32_t n, services::ErrMsg& err);
// Allocates the codes of the set expressions, SetExpArray, at n entries.
void pqasetexparray(std::int32_t n, services::ErrMsg& err);
// Allocates the singleton names, SetSingletonArray, at n entries.
void pqasetsingletonarray(std::int32_t n, services::ErrMsg& err);
// Allocates the seven evaluation stack arrays at their initial sizes, or at 2
// each when small is not 0.
void pqasetexpstack(std::int32_t small, services::ErrMsg& err);

// Enlarges NTermsSetExp to n entries.
void pqrantermssetexp(std::int32_t n, services::ErrMsg& err);
// Enlarges NumSetSingleton to n entries.
void pqranumsetsingleton(std::int32_t n, services::ErrMsg& err);
// Enlarges both counts, NTermsSetExp and NumSetSingleton, to n entries.
void pqrantermnsing(std::int32_t n, services::ErrMsg& err);
// Enlarges SetExpArray to n entries.
void pqrasetexparray(std::int32_t n, services::ErrMsg& err);
// Enlarges SetSingletonArray to n entries.
void pqrasetsingletonarray(std::int32_t n, services::ErrMsg& err);
// Enlarges the four operand stack arrays to n entries.
void pqrasetexpstack(std::int32_t n, services::ErrMsg& err);
// Enlarges the element-name stack to n entries.
void pqrasetexpeltstack(std::int32_t n, services::ErrMsg& err);
// Enlarges the two operator stack arrays to n entries.
void pqrasetexpopstack(std::int32_t n, services::ErrMsg& err);

// T(s) and U(s): the codes and singletons of the expressions of the sets
// before s, summed in 64 bits.
std::int64_t setExpCodesBefore(std::int32_t setno);
std::int64_t setExpSingletonsBefore(std::int32_t setno);

}  // namespace tables
