// The condensed-variable table and the text files that describe a model's
// condensation, sets, variables and closure: the Condensation Information
// file (equations and variables by size with their status), and the
// Set/Variable and Closure Information files (sets with their elements,
// result variables with their argument sets and, in the second, which
// components are exogenous; subsets; the other variables).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// Action 'c' collects the variables of status c, 'b' those of status c or b,
// in table order, names cut or padded to the output's width; their number
// must be `expected` ("E 1 100").
void pqcvc(char action, std::int32_t numvc, std::span<const std::string> names, std::span<const std::int32_t> ncp,
           std::span<const char> status, std::int32_t expected, std::span<std::string> namesOut,
           std::span<std::int32_t> ncpOut, ErrMsg& err);

// A table of objects for the Condensation Information file: names, the size
// they are sorted by, the size printed (for variables worked out from their
// sets), and status letters.
struct SizedObjects {
    std::int32_t count = 0;
    std::span<const std::string> names;
    std::span<const std::int32_t> sortSizes;
    std::span<const std::int32_t> printedSizes;
    std::span<const char> status;
};

// Writes the Condensation Information file `file` and closes it.
void pqcnsi(std::string_view file, const SizedObjects& variables, const SizedObjects& equations, ErrMsg& err);

// The tables of the Set/Variable and Closure Information files.
struct InfoSets {
    std::int32_t count = 0;                       // NUMST
    std::span<const std::string> names;           // STNM, 12
    std::span<const std::int32_t> sizes;          // SSZ
    std::span<const char> states;                 // STELST
    std::span<const std::int32_t> offsets;        // ELAD
    std::span<const std::string> labels;          // STLB, 80
    std::span<const std::string> elements;        // STEL, 12
    std::int32_t subsets = 0;                     // NUMSS
    std::span<const std::int32_t> small;          // SSLTSN
    std::span<const std::int32_t> big;            // SSBGSN
};

struct InfoVariables {
    std::int32_t count = 0;                       // NUMVC
    std::span<const std::string> names;           // VCNAM, 15
    std::span<const std::int32_t> components;     // NCP
    std::span<const char> status;                 // VCSTAT
    std::span<const std::int32_t> argCounts;      // VCNIND
    std::span<const std::string> labels;          // VCLB, 80
    std::span<const std::int32_t> argSets;        // VCSTN
    std::span<const char> types;                  // BVCTP of the result variables
};

// The closure of the condensed variables, for the Closure Information file.
struct InfoClosure {
    std::span<const std::int32_t> exo;            // EXCMP, in condensed-variable order
    std::span<const std::int32_t> exList;         // EXLST
};

// Writes a Set/Variable ("svi") or Closure ("cli") Information file up to
// "#SUBSETS" on a new unit (width 132) and leaves it open on `unit`.
void pqwcli(std::string_view kind, std::string_view file, int& unit, const InfoSets& sets,
            const InfoVariables& variables, const InfoClosure& closure, ErrMsg& err);

// Appends the "#NCVARIABLES" section: the variables neither condensed nor
// backsolved.
void vncsvi(std::string_view kind, int unit, const InfoVariables& variables, ErrMsg& err);

}  // namespace closure
