// tessaly's 146 model formula routines, s00009 to s00154, one per formula
// in model order.  Each runs inside the kit's frame (driver::runFormula):
// it takes the Auxiliary Statement file's unit, the statement's do/skip
// character and the message, and reads the set sizes, subset mappings and
// coefficient arrays from the tables and tessaly's storage.  The size
// formulas, the two assertions and the set formula of the first driver
// (s00001 to s00008) have their own forms and are declared with it.
#pragma once

#include "services/core/errmsg.hpp"

namespace tessaly {

using services::ErrMsg;

// Fills VFA at the positions map_5 gives, while s00010 fills those of map_6. Both must run before
// s00012, which sums VFA over the whole of set 8.
void s00009(int unit, char doSkip, ErrMsg& err);
void s00010(int unit, char doSkip, ErrMsg& err);
void s00011(int unit, char doSkip, ErrMsg& err);
void s00012(int unit, char doSkip, ErrMsg& err);
void s00013(int unit, char doSkip, ErrMsg& err);
// VOM is built in parts by s00014 to s00017, each writing through its own chain of subsets. s00017
// copies VOA elements that s00012 writes, so it has to follow that routine, and s00034 reads VOM
// only after all four.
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
// PTAX is read twice later through different mappings: s00035 totals it over map_9, s00081 over
// map_7(map_5).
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
// The divisor is the sum of these same products, formed by s00044, so the shares of one r add to 1
// apart from rounding. With CONSHR 0.25 and 0.75 and c00061 2 and 4, UELASPRIV is 3.5 and the
// shares are 0.5/3.5 and 3/3.5.
void s00046(int unit, char doSkip, ErrMsg& err);
void s00047(int unit, char doSkip, ErrMsg& err);
void s00048(int unit, char doSkip, ErrMsg& err);
// Replaces the diagonal that s00048 has already written with its general form, so running the two
// in the other order would lose this value. With ALPHA 0.5, a sum of 0.4 and CONSHR 0.25, s00048
// leaves 0.6 and this routine stores 1 - 0.4 - 2 = -1.4.
void s00049(int unit, char doSkip, ErrMsg& err);
void s00050(int unit, char doSkip, ErrMsg& err);
void s00051(int unit, char doSkip, ErrMsg& err);
// Needs the diagonal of APE from s00049 and EY from s00050. It is written out as loops because the
// kit's product takes two plain elements, not a bracketed difference.
void s00052(int unit, char doSkip, ErrMsg& err);
void s00053(int unit, char doSkip, ErrMsg& err);
void s00054(int unit, char doSkip, ErrMsg& err);
void s00055(int unit, char doSkip, ErrMsg& err);
void s00056(int unit, char doSkip, ErrMsg& err);
// Shares SVA with s00058 by the test on VVA: this one takes the nonzero elements, s00058 gives the
// zero ones the default from s00056. The condition keeps zero divisors away, which is why nothing
// is recorded.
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
// Gives every m the same fallback share, which s00069 then overwrites wherever VTMUSE(m) is
// nonzero, so the order matters. The division by VT is made even for elements that are
// overwritten, so a zero VT is still subject to the strict rule.
void s00068(int unit, char doSkip, ErrMsg& err);
void s00069(int unit, char doSkip, ErrMsg& err);
// Follows the same pattern as s00068: a fallback for all m, replaced by s00071 where VTMPROV(m) is
// nonzero.
void s00070(int unit, char doSkip, ErrMsg& err);
void s00071(int unit, char doSkip, ErrMsg& err);
void s00072(int unit, char doSkip, ErrMsg& err);
void s00073(int unit, char doSkip, ErrMsg& err);
// Complements s00073, which handles positive VTFSD, by using the overall share of m where VTFSD is
// exactly zero. It needs both totals, from s00064 and s00072.
void s00074(int unit, char doSkip, ErrMsg& err);
void s00075(int unit, char doSkip, ErrMsg& err);
void s00076(int unit, char doSkip, ErrMsg& err);
void s00077(int unit, char doSkip, ErrMsg& err);
void s00078(int unit, char doSkip, ErrMsg& err);
void s00079(int unit, char doSkip, ErrMsg& err);
void s00080(int unit, char doSkip, ErrMsg& err);
void s00081(int unit, char doSkip, ErrMsg& err);
void s00082(int unit, char doSkip, ErrMsg& err);
void s00083(int unit, char doSkip, ErrMsg& err);
// Adds the seven totals left by s00025, s00028, s00031, s00033, s00035, s00037 and s00039, so it
// depends on the whole second driver's tax chain.
void s00084(int unit, char doSkip, ErrMsg& err);
// With UELASPRIV 1.5, shares 0.6, 0.2 and 0.2, and DPARSUM 1, the result is 0.9 + 0.2 + 0.2 = 1.3.
// s00086 divides the same product by it, 0.9 / 1.3, and so must run afterwards.
void s00085(int unit, char doSkip, ErrMsg& err);
void s00086(int unit, char doSkip, ErrMsg& err);
void s00087(int unit, char doSkip, ErrMsg& err);
void s00088(int unit, char doSkip, ErrMsg& err);
void s00089(int unit, char doSkip, ErrMsg& err);
void s00090(int unit, char doSkip, ErrMsg& err);
void s00091(int unit, char doSkip, ErrMsg& err);
void s00092(int unit, char doSkip, ErrMsg& err);
void s00093(int unit, char doSkip, ErrMsg& err);
void s00094(int unit, char doSkip, ErrMsg& err);
void s00095(int unit, char doSkip, ErrMsg& err);
void s00096(int unit, char doSkip, ErrMsg& err);
void s00097(int unit, char doSkip, ErrMsg& err);
void s00098(int unit, char doSkip, ErrMsg& err);
void s00099(int unit, char doSkip, ErrMsg& err);
void s00100(int unit, char doSkip, ErrMsg& err);
void s00101(int unit, char doSkip, ErrMsg& err);
void s00102(int unit, char doSkip, ErrMsg& err);
void s00103(int unit, char doSkip, ErrMsg& err);
void s00104(int unit, char doSkip, ErrMsg& err);
void s00105(int unit, char doSkip, ErrMsg& err);
void s00106(int unit, char doSkip, ErrMsg& err);
void s00107(int unit, char doSkip, ErrMsg& err);
void s00108(int unit, char doSkip, ErrMsg& err);
void s00109(int unit, char doSkip, ErrMsg& err);
void s00110(int unit, char doSkip, ErrMsg& err);
void s00111(int unit, char doSkip, ErrMsg& err);
void s00112(int unit, char doSkip, ErrMsg& err);
void s00113(int unit, char doSkip, ErrMsg& err);
void s00114(int unit, char doSkip, ErrMsg& err);
void s00115(int unit, char doSkip, ErrMsg& err);
void s00116(int unit, char doSkip, ErrMsg& err);
void s00117(int unit, char doSkip, ErrMsg& err);
void s00118(int unit, char doSkip, ErrMsg& err);
void s00119(int unit, char doSkip, ErrMsg& err);
void s00120(int unit, char doSkip, ErrMsg& err);
void s00121(int unit, char doSkip, ErrMsg& err);
void s00122(int unit, char doSkip, ErrMsg& err);
void s00123(int unit, char doSkip, ErrMsg& err);
void s00124(int unit, char doSkip, ErrMsg& err);
void s00125(int unit, char doSkip, ErrMsg& err);
void s00126(int unit, char doSkip, ErrMsg& err);
// Shares its computation with s00050, reading CONSHREV in place of CONSHR but the same ALPHA and
// c00061 arrays. A change to that common function alters both EY and EYEV.
void s00127(int unit, char doSkip, ErrMsg& err);
void s00128(int unit, char doSkip, ErrMsg& err);
void s00129(int unit, char doSkip, ErrMsg& err);
void s00130(int unit, char doSkip, ErrMsg& err);
void s00131(int unit, char doSkip, ErrMsg& err);
void s00132(int unit, char doSkip, ErrMsg& err);
void s00133(int unit, char doSkip, ErrMsg& err);
void s00134(int unit, char doSkip, ErrMsg& err);
void s00135(int unit, char doSkip, ErrMsg& err);
void s00136(int unit, char doSkip, ErrMsg& err);
void s00137(int unit, char doSkip, ErrMsg& err);
void s00138(int unit, char doSkip, ErrMsg& err);
void s00139(int unit, char doSkip, ErrMsg& err);
void s00140(int unit, char doSkip, ErrMsg& err);
void s00141(int unit, char doSkip, ErrMsg& err);
void s00142(int unit, char doSkip, ErrMsg& err);
void s00143(int unit, char doSkip, ErrMsg& err);
void s00144(int unit, char doSkip, ErrMsg& err);
void s00145(int unit, char doSkip, ErrMsg& err);
void s00146(int unit, char doSkip, ErrMsg& err);
void s00147(int unit, char doSkip, ErrMsg& err);
void s00148(int unit, char doSkip, ErrMsg& err);
void s00149(int unit, char doSkip, ErrMsg& err);
void s00150(int unit, char doSkip, ErrMsg& err);
void s00151(int unit, char doSkip, ErrMsg& err);
void s00152(int unit, char doSkip, ErrMsg& err);
void s00153(int unit, char doSkip, ErrMsg& err);
void s00154(int unit, char doSkip, ErrMsg& err);

}  // namespace tessaly
