// korvane's backsolve driver: m00027 computes the 24 variables substituted
// out of the condensed system once a pass is solved.
#pragma once

#include "driver/genbacksolve.hpp"
#include "driver/program.hpp"

namespace korvane {

// m00027 (backsolves.cpp): S01117 to S01140 in their fixed order.
const driver::BacksolveDriver& m00027Table();
void m00027(driver::BacksolveArguments& args, services::ErrMsg& err);

}  // namespace korvane
