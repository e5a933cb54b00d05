// Test-only: entries of a small model in the run tables, for compiling
// extra statements against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace statements::testing {

// Logical file f: its name, type ("old" or "new") and form.
void putFile(std::int32_t f, const std::string& name, const std::string& type, char form);

// Set s (NUMST raised to it when below) of type 'n' or 'i' and element
// state; its names are written to the elements file (units1 word 11) from
// record `next` on, which moves past them.
void putSet(std::int32_t s, const std::string& name, char type, char state, const std::vector<std::string>& names,
            std::int32_t& next);

}  // namespace statements::testing
