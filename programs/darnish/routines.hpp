// darnish's statement routines: the set formula s00001 and the formulas
// s00002 to s00070, each a one-line instance of a family (forms O, S, E,
// F and G, the T-share group, the clearings, "table row minus share", the
// TFSFP ratios).  Every routine runs in the frame of the generated-code
// kit and reads its arrays in place from darnish's storage.
#pragma once

#include "services/core/errmsg.hpp"

namespace darnish {

using services::ErrMsg;

// Every routine has the engine's signature: the Auxiliary Statement unit,
// the statement's do/skip character, the message.
#define DARNISH_ROUTINE(n) void s##n(int unit, char doSkip, ErrMsg& err);
#define DARNISH_ROUTINES_10(d) \
    DARNISH_ROUTINE(d##0) DARNISH_ROUTINE(d##1) DARNISH_ROUTINE(d##2) DARNISH_ROUTINE(d##3) DARNISH_ROUTINE(d##4) \
    DARNISH_ROUTINE(d##5) DARNISH_ROUTINE(d##6) DARNISH_ROUTINE(d##7) DARNISH_ROUTINE(d##8) DARNISH_ROUTINE(d##9)
DARNISH_ROUTINE(00001) DARNISH_ROUTINE(00002) DARNISH_ROUTINE(00003) DARNISH_ROUTINE(00004)
DARNISH_ROUTINE(00005) DARNISH_ROUTINE(00006) DARNISH_ROUTINE(00007) DARNISH_ROUTINE(00008)
DARNISH_ROUTINE(00009)
DARNISH_ROUTINES_10(0001) DARNISH_ROUTINES_10(0002) DARNISH_ROUTINES_10(0003) DARNISH_ROUTINES_10(0004)
DARNISH_ROUTINES_10(0005) DARNISH_ROUTINES_10(0006)
DARNISH_ROUTINE(00070)
#undef DARNISH_ROUTINES_10
#undef DARNISH_ROUTINE

}  // namespace darnish
