// Stand-ins for the model formula routines s00009 to s00154 until they are
// written: each reads past its statement's records and computes nothing,
// so the drivers run in lockstep with the Statement file.  Linked only into
// this folder's test executable; it goes when the routines join the library.
#include "driver/genframe.hpp"
#include "programs/tessaly/routines.hpp"

namespace tessaly {

namespace {

// Does the work of every routine below. The unit, the skip flag and the error object go on to
// driver::runFormula just as the caller gave them, so how records are passed and how errors are
// reported is decided there and not here.
void pending(std::string_view tag, int unit, char doSkip, ErrMsg& err)
{
    // The tag fills two fields of the statement, and the numbers and flags stay 0 and false. The
    // tags are string literals, which live as long as the program, so a string_view on them cannot
    // dangle. The lambda captures nothing and leaves its argument unnamed because it does not use
    // it: no coefficient is written, and those the formula would fill keep what they held.
    driver::runFormula(driver::FormulaStatement{tag, 0, 0, tag, false, false, false}, unit, doSkip,
                       [](driver::Divisions&) {}, err);
}

}  // namespace

// The tag is the function's name with a capital S. The compiler does not compare the two, so a
// mistyped tag would still build and run under another statement's name; check both when editing a
// line.
void s00009(int unit, char doSkip, ErrMsg& err) { pending("S00009", unit, doSkip, err); }
void s00010(int unit, char doSkip, ErrMsg& err) { pending("S00010", unit, doSkip, err); }
void s00011(int unit, char doSkip, ErrMsg& err) { pending("S00011", unit, doSkip, err); }
void s00012(int unit, char doSkip, ErrMsg& err) { pending("S00012", unit, doSkip, err); }
void s00013(int unit, char doSkip, ErrMsg& err) { pending("S00013", unit, doSkip, err); }
void s00014(int unit, char doSkip, ErrMsg& err) { pending("S00014", unit, doSkip, err); }
void s00015(int unit, char doSkip, ErrMsg& err) { pending("S00015", unit, doSkip, err); }
void s00016(int unit, char doSkip, ErrMsg& err) { pending("S00016", unit, doSkip, err); }
// The parameter list has to match the declaration the drivers call. A changed type would not
// replace that function but add an overload beside it, and the declared one would be left
// undefined when the program is linked.
void s00017(int unit, char doSkip, ErrMsg& err) { pending("S00017", unit, doSkip, err); }
void s00018(int unit, char doSkip, ErrMsg& err) { pending("S00018", unit, doSkip, err); }
void s00019(int unit, char doSkip, ErrMsg& err) { pending("S00019", unit, doSkip, err); }
void s00020(int unit, char doSkip, ErrMsg& err) { pending("S00020", unit, doSkip, err); }
void s00021(int unit, char doSkip, ErrMsg& err) { pending("S00021", unit, doSkip, err); }
void s00022(int unit, char doSkip, ErrMsg& err) { pending("S00022", unit, doSkip, err); }
void s00023(int unit, char doSkip, ErrMsg& err) { pending("S00023", unit, doSkip, err); }
void s00024(int unit, char doSkip, ErrMsg& err) { pending("S00024", unit, doSkip, err); }
// Take this line out in the same change that links a real s00025. Two external definitions of one
// function break the one-definition rule. If the real one sits in a static library, the linker may
// not complain: it can take the function from this object and never fetch the library's, so the
// empty one stays in use.
void s00025(int unit, char doSkip, ErrMsg& err) { pending("S00025", unit, doSkip, err); }
void s00026(int unit, char doSkip, ErrMsg& err) { pending("S00026", unit, doSkip, err); }
void s00027(int unit, char doSkip, ErrMsg& err) { pending("S00027", unit, doSkip, err); }
void s00028(int unit, char doSkip, ErrMsg& err) { pending("S00028", unit, doSkip, err); }
void s00029(int unit, char doSkip, ErrMsg& err) { pending("S00029", unit, doSkip, err); }
void s00030(int unit, char doSkip, ErrMsg& err) { pending("S00030", unit, doSkip, err); }
void s00031(int unit, char doSkip, ErrMsg& err) { pending("S00031", unit, doSkip, err); }
void s00032(int unit, char doSkip, ErrMsg& err) { pending("S00032", unit, doSkip, err); }
void s00033(int unit, char doSkip, ErrMsg& err) { pending("S00033", unit, doSkip, err); }
void s00034(int unit, char doSkip, ErrMsg& err) { pending("S00034", unit, doSkip, err); }
// Traced for a call with unit 10: s00035 calls pending("S00035", 10, doSkip, err), which builds
// the statement {"S00035", 0, 0, "S00035", false, false, false} and runs it with the empty body.
void s00035(int unit, char doSkip, ErrMsg& err) { pending("S00035", unit, doSkip, err); }
void s00036(int unit, char doSkip, ErrMsg& err) { pending("S00036", unit, doSkip, err); }
void s00037(int unit, char doSkip, ErrMsg& err) { pending("S00037", unit, doSkip, err); }
void s00038(int unit, char doSkip, ErrMsg& err) { pending("S00038", unit, doSkip, err); }
void s00039(int unit, char doSkip, ErrMsg& err) { pending("S00039", unit, doSkip, err); }
void s00040(int unit, char doSkip, ErrMsg& err) { pending("S00040", unit, doSkip, err); }
void s00041(int unit, char doSkip, ErrMsg& err) { pending("S00041", unit, doSkip, err); }
void s00042(int unit, char doSkip, ErrMsg& err) { pending("S00042", unit, doSkip, err); }
void s00043(int unit, char doSkip, ErrMsg& err) { pending("S00043", unit, doSkip, err); }
void s00044(int unit, char doSkip, ErrMsg& err) { pending("S00044", unit, doSkip, err); }
// These functions have external linkage, unlike pending, which is local to this source. They have
// to stay inside namespace tessaly, since moving one out would give it another symbol than the one
// declared.
void s00045(int unit, char doSkip, ErrMsg& err) { pending("S00045", unit, doSkip, err); }
void s00046(int unit, char doSkip, ErrMsg& err) { pending("S00046", unit, doSkip, err); }
void s00047(int unit, char doSkip, ErrMsg& err) { pending("S00047", unit, doSkip, err); }
void s00048(int unit, char doSkip, ErrMsg& err) { pending("S00048", unit, doSkip, err); }
void s00049(int unit, char doSkip, ErrMsg& err) { pending("S00049", unit, doSkip, err); }
void s00050(int unit, char doSkip, ErrMsg& err) { pending("S00050", unit, doSkip, err); }
void s00051(int unit, char doSkip, ErrMsg& err) { pending("S00051", unit, doSkip, err); }
void s00052(int unit, char doSkip, ErrMsg& err) { pending("S00052", unit, doSkip, err); }
void s00053(int unit, char doSkip, ErrMsg& err) { pending("S00053", unit, doSkip, err); }
void s00054(int unit, char doSkip, ErrMsg& err) { pending("S00054", unit, doSkip, err); }
void s00055(int unit, char doSkip, ErrMsg& err) { pending("S00055", unit, doSkip, err); }
// The skip flag is never tested here, and a shortcut that returned early on it would be wrong: the
// unit would still stand before this statement's records, and the next routine would read them as
// its own.
void s00056(int unit, char doSkip, ErrMsg& err) { pending("S00056", unit, doSkip, err); }
void s00057(int unit, char doSkip, ErrMsg& err) { pending("S00057", unit, doSkip, err); }
void s00058(int unit, char doSkip, ErrMsg& err) { pending("S00058", unit, doSkip, err); }
void s00059(int unit, char doSkip, ErrMsg& err) { pending("S00059", unit, doSkip, err); }
void s00060(int unit, char doSkip, ErrMsg& err) { pending("S00060", unit, doSkip, err); }
void s00061(int unit, char doSkip, ErrMsg& err) { pending("S00061", unit, doSkip, err); }
void s00062(int unit, char doSkip, ErrMsg& err) { pending("S00062", unit, doSkip, err); }
void s00063(int unit, char doSkip, ErrMsg& err) { pending("S00063", unit, doSkip, err); }
void s00064(int unit, char doSkip, ErrMsg& err) { pending("S00064", unit, doSkip, err); }
void s00065(int unit, char doSkip, ErrMsg& err) { pending("S00065", unit, doSkip, err); }
void s00066(int unit, char doSkip, ErrMsg& err) { pending("S00066", unit, doSkip, err); }
// Nothing is kept between calls, so a routine can run again in each later pass. The only position
// that moves is that of the unit.
void s00067(int unit, char doSkip, ErrMsg& err) { pending("S00067", unit, doSkip, err); }
void s00068(int unit, char doSkip, ErrMsg& err) { pending("S00068", unit, doSkip, err); }
void s00069(int unit, char doSkip, ErrMsg& err) { pending("S00069", unit, doSkip, err); }
void s00070(int unit, char doSkip, ErrMsg& err) { pending("S00070", unit, doSkip, err); }
void s00071(int unit, char doSkip, ErrMsg& err) { pending("S00071", unit, doSkip, err); }
void s00072(int unit, char doSkip, ErrMsg& err) { pending("S00072", unit, doSkip, err); }
void s00073(int unit, char doSkip, ErrMsg& err) { pending("S00073", unit, doSkip, err); }
void s00074(int unit, char doSkip, ErrMsg& err) { pending("S00074", unit, doSkip, err); }
void s00075(int unit, char doSkip, ErrMsg& err) { pending("S00075", unit, doSkip, err); }
void s00076(int unit, char doSkip, ErrMsg& err) { pending("S00076", unit, doSkip, err); }
void s00077(int unit, char doSkip, ErrMsg& err) { pending("S00077", unit, doSkip, err); }
// err is passed by reference, so whatever runFormula records in it reaches the caller. No routine
// here looks at it afterwards; whether to go on after an error is the caller's decision.
void s00078(int unit, char doSkip, ErrMsg& err) { pending("S00078", unit, doSkip, err); }
void s00079(int unit, char doSkip, ErrMsg& err) { pending("S00079", unit, doSkip, err); }
void s00080(int unit, char doSkip, ErrMsg& err) { pending("S00080", unit, doSkip, err); }
void s00081(int unit, char doSkip, ErrMsg& err) { pending("S00081", unit, doSkip, err); }
void s00082(int unit, char doSkip, ErrMsg& err) { pending("S00082", unit, doSkip, err); }
void s00083(int unit, char doSkip, ErrMsg& err) { pending("S00083", unit, doSkip, err); }
void s00084(int unit, char doSkip, ErrMsg& err) { pending("S00084", unit, doSkip, err); }
void s00085(int unit, char doSkip, ErrMsg& err) { pending("S00085", unit, doSkip, err); }
void s00086(int unit, char doSkip, ErrMsg& err) { pending("S00086", unit, doSkip, err); }
void s00087(int unit, char doSkip, ErrMsg& err) { pending("S00087", unit, doSkip, err); }
void s00088(int unit, char doSkip, ErrMsg& err) { pending("S00088", unit, doSkip, err); }
// The order of these lines has no effect on a run. The drivers decide which routine is called
// when, and that order has to follow the records on the unit.
void s00089(int unit, char doSkip, ErrMsg& err) { pending("S00089", unit, doSkip, err); }
void s00090(int unit, char doSkip, ErrMsg& err) { pending("S00090", unit, doSkip, err); }
void s00091(int unit, char doSkip, ErrMsg& err) { pending("S00091", unit, doSkip, err); }
void s00092(int unit, char doSkip, ErrMsg& err) { pending("S00092", unit, doSkip, err); }
void s00093(int unit, char doSkip, ErrMsg& err) { pending("S00093", unit, doSkip, err); }
void s00094(int unit, char doSkip, ErrMsg& err) { pending("S00094", unit, doSkip, err); }
void s00095(int unit, char doSkip, ErrMsg& err) { pending("S00095", unit, doSkip, err); }
void s00096(int unit, char doSkip, ErrMsg& err) { pending("S00096", unit, doSkip, err); }
void s00097(int unit, char doSkip, ErrMsg& err) { pending("S00097", unit, doSkip, err); }
void s00098(int unit, char doSkip, ErrMsg& err) { pending("S00098", unit, doSkip, err); }
void s00099(int unit, char doSkip, ErrMsg& err) { pending("S00099", unit, doSkip, err); }
// Numbers are padded to five digits, so the tags keep six characters from S00099 to S00100.
// Dropping a zero would make a different tag.
void s00100(int unit, char doSkip, ErrMsg& err) { pending("S00100", unit, doSkip, err); }
void s00101(int unit, char doSkip, ErrMsg& err) { pending("S00101", unit, doSkip, err); }
void s00102(int unit, char doSkip, ErrMsg& err) { pending("S00102", unit, doSkip, err); }
void s00103(int unit, char doSkip, ErrMsg& err) { pending("S00103", unit, doSkip, err); }
void s00104(int unit, char doSkip, ErrMsg& err) { pending("S00104", unit, doSkip, err); }
void s00105(int unit, char doSkip, ErrMsg& err) { pending("S00105", unit, doSkip, err); }
void s00106(int unit, char doSkip, ErrMsg& err) { pending("S00106", unit, doSkip, err); }
void s00107(int unit, char doSkip, ErrMsg& err) { pending("S00107", unit, doSkip, err); }
void s00108(int unit, char doSkip, ErrMsg& err) { pending("S00108", unit, doSkip, err); }
void s00109(int unit, char doSkip, ErrMsg& err) { pending("S00109", unit, doSkip, err); }
void s00110(int unit, char doSkip, ErrMsg& err) { pending("S00110", unit, doSkip, err); }
// Routines can be replaced one at a time, but a real formula that reads a coefficient one of these
// should have filled works on a value nobody computed. Its results mean something only once the
// formulas it draws on are real too.
void s00111(int unit, char doSkip, ErrMsg& err) { pending("S00111", unit, doSkip, err); }
void s00112(int unit, char doSkip, ErrMsg& err) { pending("S00112", unit, doSkip, err); }
void s00113(int unit, char doSkip, ErrMsg& err) { pending("S00113", unit, doSkip, err); }
void s00114(int unit, char doSkip, ErrMsg& err) { pending("S00114", unit, doSkip, err); }
void s00115(int unit, char doSkip, ErrMsg& err) { pending("S00115", unit, doSkip, err); }
void s00116(int unit, char doSkip, ErrMsg& err) { pending("S00116", unit, doSkip, err); }
void s00117(int unit, char doSkip, ErrMsg& err) { pending("S00117", unit, doSkip, err); }
void s00118(int unit, char doSkip, ErrMsg& err) { pending("S00118", unit, doSkip, err); }
void s00119(int unit, char doSkip, ErrMsg& err) { pending("S00119", unit, doSkip, err); }
void s00120(int unit, char doSkip, ErrMsg& err) { pending("S00120", unit, doSkip, err); }
void s00121(int unit, char doSkip, ErrMsg& err) { pending("S00121", unit, doSkip, err); }
// Deleting a line while a driver still calls the routine shows up when linking, not when
// compiling, because the header goes on declaring it.
void s00122(int unit, char doSkip, ErrMsg& err) { pending("S00122", unit, doSkip, err); }
void s00123(int unit, char doSkip, ErrMsg& err) { pending("S00123", unit, doSkip, err); }
void s00124(int unit, char doSkip, ErrMsg& err) { pending("S00124", unit, doSkip, err); }
void s00125(int unit, char doSkip, ErrMsg& err) { pending("S00125", unit, doSkip, err); }
void s00126(int unit, char doSkip, ErrMsg& err) { pending("S00126", unit, doSkip, err); }
void s00127(int unit, char doSkip, ErrMsg& err) { pending("S00127", unit, doSkip, err); }
void s00128(int unit, char doSkip, ErrMsg& err) { pending("S00128", unit, doSkip, err); }
void s00129(int unit, char doSkip, ErrMsg& err) { pending("S00129", unit, doSkip, err); }
void s00130(int unit, char doSkip, ErrMsg& err) { pending("S00130", unit, doSkip, err); }
void s00131(int unit, char doSkip, ErrMsg& err) { pending("S00131", unit, doSkip, err); }
void s00132(int unit, char doSkip, ErrMsg& err) { pending("S00132", unit, doSkip, err); }
// A lockstep run that passes with these linked shows that the records are passed in step; it says
// nothing about the values of the coefficients concerned.
void s00133(int unit, char doSkip, ErrMsg& err) { pending("S00133", unit, doSkip, err); }
void s00134(int unit, char doSkip, ErrMsg& err) { pending("S00134", unit, doSkip, err); }
void s00135(int unit, char doSkip, ErrMsg& err) { pending("S00135", unit, doSkip, err); }
void s00136(int unit, char doSkip, ErrMsg& err) { pending("S00136", unit, doSkip, err); }
void s00137(int unit, char doSkip, ErrMsg& err) { pending("S00137", unit, doSkip, err); }
void s00138(int unit, char doSkip, ErrMsg& err) { pending("S00138", unit, doSkip, err); }
void s00139(int unit, char doSkip, ErrMsg& err) { pending("S00139", unit, doSkip, err); }
void s00140(int unit, char doSkip, ErrMsg& err) { pending("S00140", unit, doSkip, err); }
void s00141(int unit, char doSkip, ErrMsg& err) { pending("S00141", unit, doSkip, err); }
void s00142(int unit, char doSkip, ErrMsg& err) { pending("S00142", unit, doSkip, err); }
void s00143(int unit, char doSkip, ErrMsg& err) { pending("S00143", unit, doSkip, err); }
// For debugging, a breakpoint in pending catches all of these calls, and the tag tells which
// routine made the call.
void s00144(int unit, char doSkip, ErrMsg& err) { pending("S00144", unit, doSkip, err); }
void s00145(int unit, char doSkip, ErrMsg& err) { pending("S00145", unit, doSkip, err); }
void s00146(int unit, char doSkip, ErrMsg& err) { pending("S00146", unit, doSkip, err); }
void s00147(int unit, char doSkip, ErrMsg& err) { pending("S00147", unit, doSkip, err); }
void s00148(int unit, char doSkip, ErrMsg& err) { pending("S00148", unit, doSkip, err); }
void s00149(int unit, char doSkip, ErrMsg& err) { pending("S00149", unit, doSkip, err); }
void s00150(int unit, char doSkip, ErrMsg& err) { pending("S00150", unit, doSkip, err); }
void s00151(int unit, char doSkip, ErrMsg& err) { pending("S00151", unit, doSkip, err); }
void s00152(int unit, char doSkip, ErrMsg& err) { pending("S00152", unit, doSkip, err); }
void s00153(int unit, char doSkip, ErrMsg& err) { pending("S00153", unit, doSkip, err); }
// The last of an unbroken run: 154 - 9 + 1 = 146 routines. A gap would surface as an undefined
// symbol for the driver that calls the number left out.
void s00154(int unit, char doSkip, ErrMsg& err) { pending("S00154", unit, doSkip, err); }

}  // namespace tessaly
