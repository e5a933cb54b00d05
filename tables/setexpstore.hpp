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

void pqantermssetexp(std::int32_t n, services::ErrMsg& err);       // NTermsSetExp, n zeros
void pqanumsetsingleton(std::int32_t n, services::ErrMsg& err);    // NumSetSingleton, n zeros
void pqantermnsing(std::int32_t n, services::ErrMsg& err);         // both
void pqasetexparray(std::int32_t n, services::ErrMsg& err);        // SetExpArray
void pqasetsingletonarray(std::int32_t n, services::ErrMsg& err);  // SetSingletonArray
void pqasetexpstack(std::int32_t small, services::ErrMsg& err);    // the seven stack arrays

void pqrantermssetexp(std::int32_t n, services::ErrMsg& err);
void pqranumsetsingleton(std::int32_t n, services::ErrMsg& err);
void pqrantermnsing(std::int32_t n, services::ErrMsg& err);
void pqrasetexparray(std::int32_t n, services::ErrMsg& err);
void pqrasetsingletonarray(std::int32_t n, services::ErrMsg& err);
void pqrasetexpstack(std::int32_t n, services::ErrMsg& err);       // the four operand arrays
void pqrasetexpeltstack(std::int32_t n, services::ErrMsg& err);    // the element-name stack
void pqrasetexpopstack(std::int32_t n, services::ErrMsg& err);     // the two operator arrays

// T(s) and U(s): the codes and singletons of the expressions of the sets
// before s, summed in 64 bits.
std::int64_t setExpCodesBefore(std::int32_t setno);
std::int64_t setExpSingletonsBefore(std::int32_t setno);

}  // namespace tables
