// The coefficient and variable writer: pqwcvva writes a coefficient or a
// variable, or a chosen part of one, to a Header Array file ("har"), a text
// file ("txt"), the terminal ("ter"), the Display file ("dsp") or a
// caller's array ("arr-gaps": each value at its place in the full array;
// "arr-nogaps": one after another).  pqwcvv is its front end for whole
// objects and the four file destinations.
//
//     WriteRequest w;
//     w.csvctp = "cs"; w.number = csno; w.writeTo = "har"; w.outUnit = unit;
//     w.outHeader = "ABCD";
//     pqwcvva(w, err);
//
// Values come from model storage (caller kind "pq", through the lookups)
// or from the library's stores ("hs").  Failures: an internal error (the
// caller broke the contract: banner, exit code 4), a plain error (the trace
// with the message), or a callee's message passed on with the trace line
// "PQWCVVA".  Work arrays live only for the call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace modelaccess {

using services::ErrMsg;

// The part of an object to write: with useArgInfo, argument i is written
// over set argSetNo[i] (its declared set or a subset of it reached by a
// chain of subset statements among the first numSubsetsToSearch, leaving
// out post-simulation ones with skipPostSimSubsets), or at the one element
// argEltNo[i] (a position in the declared set) when that is not 0.
struct ArgSelection {
    std::int32_t useArgInfo = 0;
    std::array<std::int32_t, 7> argSetNo{};
    std::array<std::int32_t, 7> argEltNo{};
    std::int32_t skipPostSimSubsets = 0;
    std::int32_t numSubsetsToSearch = 0;
};

struct WriteRequest {
    std::string_view caller = "pq";       // "pq" model storage, "hs" the library's stores
    std::string_view csvctp = "cs";       // "cs" coefficient, "vc" variable
    std::int32_t number = 0;
    std::int32_t writeUpdatedValues = 0;  // the update array of an updated coefficient
    std::string_view writeTo = "har";
    int outUnit = 0;                      // har, txt, dsp
    std::string_view outHeader = " ";     // har: first 4 characters
    std::string_view longName = " ";      // blank: the default; "%none%": blank
    std::int32_t writeComment = 0;        // txt, ter: the comment heading
    std::int32_t integerAsReal = 0;
    std::int32_t dimOutArray = 1;         // array mode
    std::span<float> outArray;
    std::int32_t outArrayStartPos = 1;
    ArgSelection selection;
};

// Writes the coefficient or variable, or the part selected, to the
// destination the request names.
void pqwcvva(const WriteRequest& request, ErrMsg& err);

// The whole object to "har", "ter", "txt" or "dsp" (any other destination
// is an internal error).
void pqwcvv(std::string_view caller, std::string_view csvctp, std::int32_t number, std::string_view writeTo,
            int outUnit, std::string_view outHeader, std::string_view longName, std::int32_t writeComment,
            std::int32_t integerAsReal, ErrMsg& err);

}  // namespace modelaccess
