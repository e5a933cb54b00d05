// The routine of the manual references that the run services reach through
// their tables: manreftt, which the arithmetic-problem report prints.  A
// program calls install() once at start-up, before zvstrt.
#pragma once

namespace manref {

void install();

}  // namespace manref
