// Block pqtpri: the used tops of the coefficient memories RCMEM, ICMEM and
// UCMEM (words 1 to 3).
#pragma once

#include <cstdint>

#include "blocks/sharedblock.hpp"

namespace blocks {

struct Pqtpri {
    std::int32_t rcmemTop = 0;             // word 1
    std::int32_t icmemTop = 0;             // word 2
    std::int32_t ucmemTop = 0;             // word 3
};

inline Pqtpri& pqtpri() { return sharedBlock<Pqtpri>(); }

}  // namespace blocks
