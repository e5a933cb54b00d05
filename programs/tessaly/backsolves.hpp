// tessaly's backsolve drivers: m00030 to m00032 compute the 60 variables
// the condensed system leaves out, once a pass's linear system is solved,
// in decreasing equation number (the contributions to the welfare
// decomposition first, the government's demands and price index last).
#pragma once

#include "driver/genbacksolve.hpp"
#include "driver/program.hpp"

namespace tessaly {

// m00030 (S01324 to S01348), m00031 (S01349 to S01373) and m00032
// (S01374 to S01383), each in its fixed order.
const driver::BacksolveDriver& m00030Table();
const driver::BacksolveDriver& m00031Table();
const driver::BacksolveDriver& m00032Table();
void m00030(driver::BacksolveArguments& args, services::ErrMsg& err);
void m00031(driver::BacksolveArguments& args, services::ErrMsg& err);
void m00032(driver::BacksolveArguments& args, services::ErrMsg& err);

}  // namespace tessaly
