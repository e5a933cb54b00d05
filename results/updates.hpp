// Per-step updates of the data: the files that receive each step's updated
// data, the rule of the solution method that turns the change an update
// statement computed into the coefficient's new value, and the line length
// each data file's text version needs for reads in spreadsheet order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// One coefficient's update as the generated update routine hands it over.
// Arrays are in full storage of the declared sizes (first index fastest);
// only the elements within the extents change.
struct UpdateCall {
    int dataWorkUnit = 0;             // the Data Work file (direct access)
    std::int32_t record = 0;          // the coefficient's DWKPOS entry
    std::int32_t pass = 1;            // this pass of the multi-step calculation
    std::int32_t steps = 1;           // steps of the calculation
    std::string_view method{};       // "gragg", "midpt"; any other word is Euler
    harray::Sizes7 declared = harray::kOnes7;
    harray::Sizes7 extents = harray::kOnes7;
    std::span<const float> values{}; // x, the current values
    std::span<float> update{};       // in: the change d; out: the new value
    std::span<float> work{};         // receives y, the values before the previous step
    std::int32_t readSwitch = 1;      // the generated code passes 1
    char kind = 'c';                  // 'p' percentage-change product, 'c' change
};

// The new values of one coefficient, by the rule of the method: Euler and
// the first pass x + d; a midpoint step y + 2d; the extra pass of Gragg's
// method (y + x + d) / 2, summed in that order.  The arrays must hold the
// declared sizes (internal error otherwise).
void pquda(const UpdateCall& call, ErrMsg& err);

// The text line length of each data file read in spreadsheet order: the
// longest line of its reads (values a line), then 16 characters a value and
// one more.  rdtxor, rdfln and rddrls are the read table (NUMRD entries);
// flrls has NUMFL entries, 0 for a file no such read reads.
void pqrlut(std::span<const char> rdtxor, std::span<const std::int32_t> rdfln, std::span<const std::int32_t> rddrls,
            std::span<std::int32_t> flrls, ErrMsg& err);

// The update files of one pass.  `slot` is the version: 2 the final
// updated file (4 + the calculation when the run extrapolates), 3 and 4
// the intermediate versions after odd and even passes.  Flags A, B and C
// are the model's program flags (tenth, eleventh and thirteenth of
// "BPNF").
struct UpdateFilesCall {
    int unit = 0;                         // the update channel
    std::int32_t slot = 2;
    std::string_view identity{};          // the program identity text of the creation records
    bool flagA = false, flagB = false, flagC = false;
    bool formulaInitial = false;          // the updated formula-initial file is wanted
    std::int32_t solutions = 1;           // multi-step calculations, for the history
    std::span<const std::int32_t> steps{};
    std::string_view method{};
};

// Creates the pass's update files, or opens the existing final updated
// files at their end (in a complementarity approximate run with no
// accurate run after it, after their first FLNTRU data arrays, so that
// what the update statements write replaces the rest), with creation
// records and history on the final version.
void pqocuf(const UpdateFilesCall& call, ErrMsg& err);

// Skips one whole header array from the file's position and returns its
// header (blank at the end of the file); the file stands before the next
// header.
void skip1ha(int unit, std::string& header, ErrMsg& err);

}  // namespace results
