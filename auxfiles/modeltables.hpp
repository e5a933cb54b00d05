// The model tables from the Auxiliary Table file: statements, index names,
// coefficients, sets, set expressions, subsets, files, read, transfer and
// write statements (pqrxt1); variables, equations, their occurrences and
// the complementarities (pqrxt2).  The tables are allocated beforehand
// from the counts of the Statement file head, which also give the counts
// read here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "auxfiles/auxhead.hpp"
#include "services/core/errmsg.hpp"
#include "tables/startup.hpp"

namespace auxfiles {

using services::ErrMsg;

// The table sizes the head asks for.
tables::HeadCounts headCounts(const AuxStatementHead& head, bool generatedProgram);

// Reads the creation text (40 characters) and the tables of the first
// group; nucs receives the count of header "NUCS" (0 without
// coefficients).  Counts that do not fit the head (argument counts outside
// 0..7 or not adding up, argument sets outside 1..NUMST, read statements
// that do not match NUMRD) are internal errors: the tables are then not
// to be trusted.
void pqrxt1(int unit, std::string_view caller, const AuxStatementHead& head, std::string& creation,
            std::int32_t& nucs, ErrMsg& err);
// Reads the variable, equation, occurrence and complementarity tables.
void pqrxt2(int unit, std::string_view caller, const AuxStatementHead& head, ErrMsg& err);

}  // namespace auxfiles
