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
void s00001(int unit, char doSkip, ErrMsg& err);
void s00002(int unit, char doSkip, ErrMsg& err);
void s00003(int unit, char doSkip, ErrMsg& err);
void s00004(int unit, char doSkip, ErrMsg& err);
void s00005(int unit, char doSkip, ErrMsg& err);
void s00006(int unit, char doSkip, ErrMsg& err);
void s00007(int unit, char doSkip, ErrMsg& err);
void s00008(int unit, char doSkip, ErrMsg& err);
void s00009(int unit, char doSkip, ErrMsg& err);
void s00010(int unit, char doSkip, ErrMsg& err);
void s00011(int unit, char doSkip, ErrMsg& err);
void s00012(int unit, char doSkip, ErrMsg& err);
void s00013(int unit, char doSkip, ErrMsg& err);
void s00014(int unit, char doSkip, ErrMsg& err);
void s00015(int unit, char doSkip, ErrMsg& err);
void s00016(int unit, char doSkip, ErrMsg& err);
void s00017(int unit, char doSkip, ErrMsg& err);
void s00018(int unit, char doSkip, ErrMsg& err);
void s00019(int unit, char doSkip, ErrMsg& err);
void s00020(int unit, char doSkip, ErrMsg& err);
void s00021(int unit, char doSkip, ErrMsg& err);
void s00022(int unit, char doSkip, ErrMsg& err);
void s00023(int unit, char doSkip, ErrMsg& err);
void s00024(int unit, char doSkip, ErrMsg& err);
void s00025(int unit, char doSkip, ErrMsg& err);
void s00026(int unit, char doSkip, ErrMsg& err);
void s00027(int unit, char doSkip, ErrMsg& err);
void s00028(int unit, char doSkip, ErrMsg& err);
void s00029(int unit, char doSkip, ErrMsg& err);
void s00030(int unit, char doSkip, ErrMsg& err);
void s00031(int unit, char doSkip, ErrMsg& err);
void s00032(int unit, char doSkip, ErrMsg& err);
void s00033(int unit, char doSkip, ErrMsg& err);
void s00034(int unit, char doSkip, ErrMsg& err);
void s00035(int unit, char doSkip, ErrMsg& err);
void s00036(int unit, char doSkip, ErrMsg& err);
void s00037(int unit, char doSkip, ErrMsg& err);
void s00038(int unit, char doSkip, ErrMsg& err);
void s00039(int unit, char doSkip, ErrMsg& err);
void s00040(int unit, char doSkip, ErrMsg& err);
void s00041(int unit, char doSkip, ErrMsg& err);
void s00042(int unit, char doSkip, ErrMsg& err);
void s00043(int unit, char doSkip, ErrMsg& err);
void s00044(int unit, char doSkip, ErrMsg& err);
void s00045(int unit, char doSkip, ErrMsg& err);
void s00046(int unit, char doSkip, ErrMsg& err);
void s00047(int unit, char doSkip, ErrMsg& err);
void s00048(int unit, char doSkip, ErrMsg& err);
void s00049(int unit, char doSkip, ErrMsg& err);
void s00050(int unit, char doSkip, ErrMsg& err);
void s00051(int unit, char doSkip, ErrMsg& err);
void s00052(int unit, char doSkip, ErrMsg& err);
void s00053(int unit, char doSkip, ErrMsg& err);
void s00054(int unit, char doSkip, ErrMsg& err);
void s00055(int unit, char doSkip, ErrMsg& err);
void s00056(int unit, char doSkip, ErrMsg& err);
void s00057(int unit, char doSkip, ErrMsg& err);
void s00058(int unit, char doSkip, ErrMsg& err);
void s00059(int unit, char doSkip, ErrMsg& err);
void s00060(int unit, char doSkip, ErrMsg& err);
void s00061(int unit, char doSkip, ErrMsg& err);
void s00062(int unit, char doSkip, ErrMsg& err);
void s00063(int unit, char doSkip, ErrMsg& err);
void s00064(int unit, char doSkip, ErrMsg& err);
void s00065(int unit, char doSkip, ErrMsg& err);
void s00066(int unit, char doSkip, ErrMsg& err);
void s00067(int unit, char doSkip, ErrMsg& err);
void s00068(int unit, char doSkip, ErrMsg& err);
void s00069(int unit, char doSkip, ErrMsg& err);
void s00070(int unit, char doSkip, ErrMsg& err);

}  // namespace darnish
