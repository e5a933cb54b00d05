// Test-only: puts statements, already in the stored form (one blank between
// words, each ending with its ";"), into the Command-file store, and sets up
// the extra-statement check as the compiler does at its start (semantic
// checks on, no error yet, the information file's unit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "statements/lexer.hpp"

namespace statements::testing {

// Replaces the store by these statements; statement i starts at the store
// position returned in the i-th entry.
std::vector<std::int32_t> putStatements(const std::vector<std::string>& statements);

// The text of statement i, for the lexer: RDCPOS is set just after the
// first `skip` characters (the keyword and its blank).
StatementText readFrom(std::int32_t statement, std::int32_t skip);

// Semantic checks on, no error counted, the information file on infUnit
// (units1 word 3).
void startCheck(int infUnit);

}  // namespace statements::testing
