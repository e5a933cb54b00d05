// The Equations file: the matrix of the whole condensed system with the
// model identity and the condensed variables, written once in a run and
// read back by later runs instead of building the matrix again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// The condensed variables: names (15 characters) and numbers of components.
struct CondensedVariables {
    std::int32_t count = 0;
    std::span<const std::string> names;
    std::span<const std::int32_t> components;
};

// The model identity as the model tables hold it.
struct ModelIdentity {
    std::string model;        // 8 characters
    std::int32_t version = 1;
    std::string identifier;   // 60 characters
};

// The matrix as triplets, with the room of each array given by its span.
struct EquationsMatrix {
    std::int32_t rows = 0;      // TOTROW
    std::int32_t columns = 0;   // TOTCOL
    std::int32_t nonzeros = 0;  // EQNZ
    std::span<float> value;              // EQCOEF
    std::span<std::int32_t> row;         // EQROW
    std::span<std::int32_t> column;      // EQCOL
    std::span<std::int32_t> rowWork;     // MMNROW + 1 entries, the caller's
    std::span<std::int32_t> columnPointers;   // COLPTR, MMNCOL + 1 entries
};

// Writes the matrix part of a new Equations file once in a run: reports its
// size, checks it for empty rows and columns (which sorts it into column
// order), writes MODL, VARS, VNCP, NROW, NONZ, RPOS and CPTR, and sets
// written.  A row without entries keeps the file and stops with "E-One row
// is zero"; any failure while writing deletes the file.
void pqoreq(int unit, const CondensedVariables& variables, EquationsMatrix& matrix, const ModelIdentity& identity,
            std::int32_t& written, ErrMsg& err);
// The record layout: MODL, VARS and VNCP ("c"), then the four matrix
// headers; CPTR holds exactly `columns` pointers.
void wreq4(int unit, std::string_view writeType, const ModelIdentity& identity, const CondensedVariables& variables,
           const EquationsMatrix& matrix, ErrMsg& err);

// What rdeq4 reads back.
struct EquationsRead {
    ModelIdentity identity{std::string(8, ' '), 1, std::string(60, ' ')};
    std::int32_t variables = 0;
    std::int32_t rows = 0;
    std::int32_t nonzeros = 0;
    std::int32_t columns = 0;
};
// Reads the matrix for a simulation into the rooms given: names and
// components of the condensed variables, values and rows from position
// valueStart, column pointers from pointerStart (with the pointer after the
// last column set to the count + 1).  Row numbers outside 1..rows and
// column pointers that are not positive or decrease are refused ("E--TYPE: 2").
void rdeq4(int unit, std::span<std::string> names, std::span<std::int32_t> components, std::int32_t roomRows,
           std::span<float> value, std::span<std::int32_t> row, std::span<std::int32_t> columnPointers,
           std::int32_t valueStart, std::int32_t pointerStart, EquationsRead& read, ErrMsg& err);

// The sizes stored in an existing Equations (or SLC) file.
struct EquationsFileSizes {
    std::int32_t variables = 0;      // VARS
    std::int32_t vcarValues = 0;     // VCAR
    std::int32_t components = 0;     // all components of the variables
    std::int32_t eqnmValues = 0;     // EQNM
    std::int32_t eqarValues = 0;     // EQAR
    std::int32_t rows = 0;           // NROW
    std::int32_t nonzeros = 0;       // NONZ
    std::int32_t pointers = 0;       // CPTR
    bool setHeaders = false;         // STNM and ELST
    std::int32_t sets = 0;
    std::int32_t elementNames = 0;
    bool elementList = false;
    bool vclb = false;
    bool eqlb = false;
    bool subsetHeaders = false;
    std::int32_t subsets = 0;
    std::int32_t ssmpValues = 0;
};
// The sizes of an Equations file (rdneq) or of its set, variable and subset
// part (rdneqsl); the read type comes from the file when readTypeGiven is 0.
void rdneq(int unit, int readTypeGiven, std::string_view readType, EquationsFileSizes& sizes, ErrMsg& err);
void rdneqsl(int unit, int readTypeGiven, std::string_view readType, EquationsFileSizes& sizes, ErrMsg& err);

// The strings of header "VCLE" (the source of each condensed variable's
// levels): one per variable in `condensed` (variable numbers in variable
// order), each " cc name source" with code "lv" (levels coefficient of this
// variable), "ol" (another's, or ORIG_LEV) or "ln"; length is the longest
// significant length over all variables' strings, the header's string
// length.  An unknown VCLEV value is "E-Unexpected VCLEV value".
void vcleStrings(std::span<const std::int32_t> condensed, std::vector<std::string>& strings, std::int32_t& length,
                 ErrMsg& err);
inline constexpr std::string_view kVcleLongName = "Info about levels value of variables lv=levels var, ol=ORIG_LEV";

// Advice when the nonzeros outnumber the room declared for them (kind
// "eq"; where the parameter is declared: "main", "hs" or a routine's name).
void qbinz(std::string_view kind, std::string_view where, std::int32_t present, std::string_view parameter,
           std::int32_t nonzeros, ErrMsg& err);
// MMNZ1 must be at least MMNZ.
void pqtzz1(std::int32_t mmnz1, std::int32_t mmnz, ErrMsg& err);

}  // namespace auxfiles
