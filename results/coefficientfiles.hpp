// The coefficient-value files: SLC (pre-simulation values, completed after
// the simulation), UDC (updated values), AVC (averages of the two) and CVL
// (the values of a run that does no simulation, laid out as the SLC file).
// Each holds a description of the model's sets, subsets, reads and
// coefficients, then one array per coefficient under a header made from
// its number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// The coefficient's number as four digits ("0001" .. "9999"); false for a
// number outside 1 .. 9999, which has no such header.
[[nodiscard]] bool numberHeader(std::int32_t number, std::string& header);

// The header of an updated value in the SLC file's post-simulation pass 1:
// a letter chosen by number / 1000 ("U" .. "[" for 0 .. 6, "A" .. "Q" for
// 7 .. 23, "T" for 24) and the number's last three digits; false beyond
// 24999 (and for numbers below 1).
[[nodiscard]] bool letteredHeader(std::int32_t number, std::string& header);

// How a coefficient array's long name reads.
enum class CoefficientNameForm { plain, updated, postsim };

// The name part (trailing blanks removed), one blank and the 80-character
// label, cut to 70: "ABC value of output", "[Updated] ABC value of output",
// "ABC [Postsim] value of output".
[[nodiscard]] std::string coefficientLongName(std::string_view name, std::string_view label, CoefficientNameForm form);

// What one call of pqwacv writes.
struct CoefficientFileCall {
    std::string_view caller = "pq";
    std::string_view stssact = "all";    // "all", "notstss", "juststss", "none"
    std::string_view acttp = "slc";      // "slc", "udc", "avc", "udctmp"
    int udcUnit = 0;
    std::string_view udcName{};          // full name of the UDC file
    int avcUnit = 0;
    std::int32_t calculation = 1;        // multi-step calculation (names the "udctmp" file)
    std::int32_t nucs = 0;               // the model's own coefficients
    bool echo = false;                   // echo1: progress lines
    bool firstPass = false;              // the first pass of the run
    std::int32_t numcp = 0;              // complementarities
    bool wrcvl = false;                  // the CVL file is produced
    bool systemInitiated = true;         // write system-initiated coefficients too
    bool dopostsimpass1 = false;         // the run makes post-simulation passes 1 ...
    bool dopostsimpass3 = false;         // ... and 3
};

// Writes the description part and the per-coefficient arrays of one of the
// four files and finishes it when its last pass has come.  A coefficient
// numbered above the headers its file can give is refused, naming it,
// before anything is written.
void pqwacv(const CoefficientFileCall& call, ErrMsg& err);

// The AVC file's arrays from the finished SLC and UDC files: real
// coefficients half the sum of their two values (summed in double
// precision); integer coefficients copied from the SLC file as they stand
// there (as reals when they have more than two arguments).
void pqwavc(std::string_view udcName, int avcUnit, std::string_view slcName, std::int32_t nucs, ErrMsg& err);

}  // namespace results
