// Block shsolcheck2: five lines of 80 characters describing the failure
// that block shsolcheck1 records.
#pragma once

#include <array>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Shsolcheck2 {
    std::array<std::string, 5> lines{services::blanks(80), services::blanks(80), services::blanks(80),
                                     services::blanks(80), services::blanks(80)};
};

inline Shsolcheck2& shsolcheck2() { return sharedBlock<Shsolcheck2>(); }

}  // namespace blocks
