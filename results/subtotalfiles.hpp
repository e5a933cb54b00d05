// The subtotal work files ENS and PNS: per solution column (subtotals 1 ..
// NSUBTO first, the full solution last, numbered 0) a record with the
// column's subtotal number (PNS: and the subinterval at whose end the
// totals stood) and its results, TBCOL entries of the results layout, as a
// labelled real vector.  ENS holds the totals at the end of the latest
// extrapolated subinterval, PNS those at the end of the previous one.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace results {

using services::ErrMsg;

// One group at the file's position.  `subinterval` < 0 writes the ENS form
// (no subinterval number).
void writeTotalsGroup(int unit, std::int32_t number, std::int32_t subinterval, std::span<const float> values,
                      const services::RoutineTrace& caller, ErrMsg& err);

// Reads the next group: its numbers and the values (at most values.size(),
// refused before they are copied when more are stored); `count` the
// values read.  `withSubinterval` for the PNS form.
void readTotalsGroup(int unit, bool withSubinterval, std::int32_t& number, std::int32_t& subinterval,
                     std::span<float> values, std::int32_t& count, const services::RoutineTrace& caller, ErrMsg& err);

// What pqceps is told.
struct TotalsCopy {
    int ensUnit = 0, pnsUnit = 0;
    bool ensOpen = false, pnsOpen = false;
    std::int32_t tbcol = 0;
    std::int32_t nsubto = 0;
    bool automaticAccuracy = false;
    bool accepted = false;            // called by automatic accuracy after accepting a subinterval
    std::int32_t subinterval = 1;
};

// Moves the ENS totals to PNS (zeros at the start of the simulation); the
// buffer (PNDSOL, MBNCOL entries) ends holding the full solution's totals.
void pqceps(const TotalsCopy& copy, std::span<float> buffer, ErrMsg& err);

}  // namespace results
