// The statement routines of tessaly's first driver that are not model
// formulas of the usual kind: the five set sizes (s00001 to s00003, s00005,
// s00006), the two assertions on them (s00004, s00007) and the set formula
// of ENDWS_COMM (s00008).  Each runs inside the kit's frame with the
// Auxiliary Statement file's unit, its do/skip character and the message.
#pragma once

#include "services/core/errmsg.hpp"

namespace tessaly {

using services::ErrMsg;

void s00001(int unit, char doSkip, ErrMsg& err);   // SIZE_TRAD, the size of set 2
void s00002(int unit, char doSkip, ErrMsg& err);   // SIZE_ENDW, of set 6
void s00003(int unit, char doSkip, ErrMsg& err);   // SIZE_DEMD, of set 8
void s00004(int unit, char doSkip, ErrMsg& err);   // SIZE_TRAD + SIZE_ENDW = SIZE_DEMD
void s00005(int unit, char doSkip, ErrMsg& err);   // SIZE_CGDS, of set 5
void s00006(int unit, char doSkip, ErrMsg& err);   // SIZE_PROD, of set 7
void s00007(int unit, char doSkip, ErrMsg& err);   // SIZE_TRAD + SIZE_CGDS = SIZE_PROD
void s00008(int unit, char doSkip, ErrMsg& err);   // ENDWS_COMM: c00007 > 0 marked in subset 10's slots

}  // namespace tessaly
