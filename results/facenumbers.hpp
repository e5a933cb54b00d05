// Accuracy face numbers: the figures of agreement of the results and of the
// updated data, condensed into two numbers out of 10, and the decision
// whether the accuracy is too low to go on (stop now) or to accept (finish
// every file, then end with a fatal error at the very end of the run).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// The score D of a count by figures (elements 0 .. machf of `counts`):
// ten times the mean figures, the mean formed in single precision and
// rounded half away from zero; -1 when the counts sum to 0.
[[nodiscard]] std::int32_t faceScore(std::span<const std::int32_t> counts, std::int32_t machf);

// The face number (0 .. 10) of a score 0 .. 60; -1 for a score outside.
[[nodiscard]] std::int32_t faceFromScore(std::int32_t score);

// What one call is for.  `when` is "endint" (end of a subinterval), "end"
// (summary of the overall results) or "veryend" (end of a run whose
// accuracy was too low where it could finish); `caseLetter` 'b' gives both
// numbers, 'v' the variables' only.  The counts are indexed by figures
// from 0 and need at least machf + 1 elements.
struct FaceCall {
    std::string_view when{};
    char caseLetter = 'b';
    std::int32_t nmstsl = 1;              // multi-step calculations of the run
    std::int32_t automaticAccuracy = 0;   // block pqrcw1 word 1
    std::int32_t subinterval = 1;
    std::int32_t subintervals = 1;
    std::int32_t figureBound = 20;
    std::span<const std::int32_t> dataCounts{};
    std::span<const std::int32_t> variableCounts{};
};

// Prints the face numbers of a run of three multi-step calculations
// (nothing otherwise) and acts on too low an accuracy: "E-Accuracy too low"
// where the run may stop, or block pqlowacc set where it may finish.
void pqface(const FaceCall& call, ErrMsg& err);

}  // namespace results
