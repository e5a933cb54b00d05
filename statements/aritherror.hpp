// Module aritherror: the context of the statement being calculated.  The
// generated statement routines fill it before and while they compute; the
// arithmetic-error report and the expression text only read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace statements {

inline constexpr int kMaxActiveIndices = 10;

struct Aritherror {
    std::string currentAction = services::blanks(120);    // e.g. formula for coefficient "X"
    std::string currentAction2 = services::blanks(120);   // e.g. at line 12 in the ZQD file
    std::int32_t currentIGNO = 0;                         // the statement's number
    std::string currentIGTP = "  ";                       // fm, ud, bs, sm, as, st
    float errorRVal1 = 0.0f;                              // operands of the failing operation
    float errorRVal2 = 0.0f;
    std::int32_t numActiveInd = 0;                        // at most 10
    std::array<std::string, kMaxActiveIndices> errorIndName{};   // 12 characters each
    std::array<std::int32_t, kMaxActiveIndices> errorIndSetNo{};
    std::array<std::int32_t, kMaxActiveIndices> errorIndVal{};
    // Ordinal of the failing operation among the statement's operations of
    // its kind, in the order the check walk reduces them.
    std::int32_t errorDivNo = 0;
    std::int32_t errorPowerNo = 0;
    std::int32_t errorSqrtNo = 0;
    std::int32_t errorLogeNo = 0;
    std::int32_t errorLog10No = 0;
    std::int32_t errorLogNormalNo = 0;
    std::int32_t errorCumLogNormalNo = 0;
};

inline Aritherror& aritherror() { return blocks::sharedBlock<Aritherror>(); }

}  // namespace statements
