// Test and benchmark helper: fills the statement, coefficient and variable
// tables of the model tables from a short description, as the start-up
// reading of the Auxiliary files would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace statements::testing {

struct StatementSpec {
    std::string kind;                 // "rd", "fm", "wr", "ds", "st", "zd"
    std::vector<std::int32_t> list;   // CSRIG entries
    char postsim = 'n';
    char ras = 'n';                   // formulas: FMHASRAS
    char valueType = 'c';             // writes: WRVLTP
};

struct CoefficientSpec {
    char postsim = 'n';
    bool mapping = false;             // CSMPDM and CSMPCD positive
    std::string mappingKind = "np";   // CSMPTP
    char nud = 'n';                   // CSNUD
    std::int32_t ownFlag = 0;         // CSOW
};

struct VariableSpec {
    char submatrices = 'n';           // SMND
    std::vector<std::int32_t> uses;   // its part of CSMVC
    std::int32_t levels = 0;          // VCLEV
};

// Allocates and fills the tables (every table freed first).  False when an
// allocation failed.
bool buildSelectionModel(const std::vector<StatementSpec>& statements,
                         const std::vector<CoefficientSpec>& coefficients,
                         const std::vector<VariableSpec>& variables = {});

}  // namespace statements::testing
