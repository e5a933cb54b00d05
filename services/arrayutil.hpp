// Small operations on arrays shared by the Header Array layer and the model
// tables: block copies of arrays of up to seven dimensions with every bound
// tested, the linear position of an element, sorting reals with a companion
// index, ranking, the sum of an integer vector and the check that a size
// parameter is large enough.
//
// Arrays are column-major (first index fastest) and 1-based; a 7-dimensional
// array is described by its seven sizes (1 for dimensions it does not have).
// The array arguments are spans over the caller's storage: nothing is ever
// read or written outside them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

using Dims7 = std::array<std::int64_t, 7>;

// Copies the block with starts s(k) and counts c(k) from source to the same
// positions of target (both arrays of the given sizes); elements outside the
// block are left alone.  Checks, in order: each start at least 1 ("E 1 110"
// .. "E 1 170" for dimensions 1 .. 7), each count at least 0 ("E 1 210" ..),
// each last index s + c - 1 at most the size ("E 1 310" ..); then that both
// arrays hold all the elements their sizes describe ("E 1 410" source,
// "E 1 420" target).
void zveqai(const Dims7& sizes, std::span<const std::int32_t> source,
            std::span<std::int32_t> target, const Dims7& starts, const Dims7& counts,
            ErrMsg& err);
void zveqar(const Dims7& sizes, std::span<const float> source, std::span<float> target,
            const Dims7& starts, const Dims7& counts, ErrMsg& err);

// The whole array: starts 1, counts equal to the sizes.
void zveqi7(const Dims7& sizes, std::span<const std::int32_t> source,
            std::span<std::int32_t> target, ErrMsg& err);
void zveqr7(const Dims7& sizes, std::span<const float> source, std::span<float> target,
            ErrMsg& err);

// Linear (1-based, column-major) position of the element with the given
// indices in an array of n dimensions (0 .. 10) with the given sizes; the
// size of dimension n itself is never used and no index is tested against
// its size.  Any other n: "E-NOT YET IMPLEMENTED".  A position beyond 64-bit
// integers: "E-Position too large".  0 on failure.
std::int64_t qbdfor(int n, const std::array<std::int64_t, 10>& indices,
                    const std::array<std::int64_t, 10>& sizes, ErrMsg& err);

// Sorts values(1 .. n) into ascending order, or descending when the flag is
// not 0; index(k) becomes the position, before the sort, of the value now at
// position k.  The order of equal values follows the sort's own exchanges
// (it is not stable, and callers see it).  n is cut to the sizes of the two
// spans; n below 1 sorts nothing.  Never fails.
void zvqsort(std::int32_t n, int descending, std::span<float> values, std::span<std::int32_t> index);

// Copies values(1 .. n) to sorted and sorts the copy with zvqsort.
void zvrank(std::int32_t n, int descending, std::span<const float> values, std::span<float> sorted,
            std::span<std::int32_t> index);

// The sum of values(1 .. n), in 64 bits so that it cannot wrap.  n below 0
// fails the check "E 1 110"; n past the array fails "E 1 120".  The first
// argument (the declared length) is not used: the span knows its length.
void inttot(std::int32_t arrayLength, std::int32_t n, std::span<const std::int32_t> values,
            std::int64_t& total, ErrMsg& err);

// Accepts current >= required; otherwise prints the parameter's name, its
// value and the minimum and fails with "E-Parameter value problem" (an
// internal error).
void incpar(std::int32_t required, std::int32_t current, std::string_view name, ErrMsg& err);

}  // namespace services
