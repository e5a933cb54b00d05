/*
 * Estimates how much memory the program's arrays need and prints the estimate. pqmem1 and pqmem2
 * turn array sizes into byte figures and leave them in the shared block pqmemwf; pqtmem reads that
 * block, adds the solver's arrays and prints a total with or without memory sharing. Both must
 * therefore have run before pqtmem for its total to mean anything. The block holds bytes
 * throughout, and figures become megabytes only for printing or inside pqtmem. The printing
 * helpers return false once err holds an error, and their callers then return at once.
 */
#include "tables/memreport.hpp"
#include "services/debugswitches.hpp"

#include <algorithm>
#include <string>

#include "blocks/pqmemwf.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace tables {

using namespace services::switches;

using services::RoutineTrace;

namespace {

// Both divisors are powers of two, so the reciprocals are exact in float and the scaling adds no
// rounding of its own.
constexpr float kPerMegabyte = 1.0f / 1048576.0f;
constexpr float kPerKilobyte = 1.0f / 1024.0f;

float mb(float bytes) { return bytes * kPerMegabyte; }

[[nodiscard]] bool inDetail() { return services::pqdebg()(kDebugMemoryReportDetail) != 0; }

// A figure as the reports show it: F10.2 below 10000, F10.1 from there.
[[nodiscard]] bool figure(float value, std::string& text, const RoutineTrace& trace, ErrMsg& err)
{
    std::string field = services::blanks(20);
    std::int32_t length = 0;
    // 9999.5 is edited with two decimals and 12345.6 with one, which keeps large figures within
    // the ten places.
    services::pqr2dnc(value, "F", 10, value < 10000.0f ? 2 : 1, 0, field, length, err);
    if (trace.failed(err)) return false;
    // At least one character is kept even if the reported length is 0, so the caller never gets an
    // empty text.
    text = field.substr(0, static_cast<std::size_t>(std::max(1, length)));
    return true;
}

// Common path for the formatted lines: up to three format pieces, two texts, one integer and two
// reals. A caller with fewer pieces passes \x for the rest, and blanks or zeros for values its
// format does not mention.
[[nodiscard]] bool say(const RoutineTrace& trace, std::string_view f1, std::string_view f2, std::string_view f3,
         std::string_view t1, std::string_view t2, std::int32_t i1, float r1, float r2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, f3, t1, t2, " ", i1, 0, r1, r2, err);
    return !trace.failed(err);
}

[[nodiscard]] bool sayR(const RoutineTrace& trace, std::string_view fmt, float r1, ErrMsg& err)
{
    return say(trace, fmt, R"(\x)", R"(\x)", " ", " ", 0, r1, 0.0f, err);
}

[[nodiscard]] bool sayRI(const RoutineTrace& trace, std::string_view fmt, float r1, std::int32_t i1, ErrMsg& err)
{
    return say(trace, fmt, R"(\x)", R"(\x)", " ", " ", i1, r1, 0.0f, err);
}

// The two reals are taken in order across both pieces: either each piece holds one %r, or f1 holds
// both and f2 is \x.
[[nodiscard]] bool sayRR(const RoutineTrace& trace, std::string_view f1, std::string_view f2, float r1, float r2, ErrMsg& err)
{
    return say(trace, f1, f2, R"(\x)", " ", " ", 0, r1, r2, err);
}

// Only the first five characters count, so a name padded with blanks or carrying a suffix still
// matches. The comparison is case-sensitive: "Gragg" does not match.
[[nodiscard]] bool isGraggOrMidpoint(std::string_view method)
{
    const std::string m(method.substr(0, std::min<std::size_t>(5, method.size())));
    return m == "gragg" || m == "midpt";
}

// Fetches the bytes per real into r and per integer into i. On false at least one of them was not
// obtained, so neither may be used.
[[nodiscard]] bool bytesPer(float& r, float& i, const RoutineTrace& trace, ErrMsg& err)
{
    r = static_cast<float>(services::zvbnf1("chprl", err));
    if (trace.failed(err)) return false;
    i = static_cast<float>(services::zvbnf1("chpi", err));
    return !trace.failed(err);
}

}  // namespace

// Element counts are gathered in ni (integers) and nr (reals) and plain bytes in s, and they are
// turned into one byte total near the end. Blocks of arrays that pqtmem treats separately also get
// byte figures of their own in the shared block. An unexpected caller is refused before that block
// is touched.
void pqmem1(const Pqmem1Input& in, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQMEM1"};
    if (in.caller != "pq" && in.caller != "hs") return kTrace.internal("E-Unexpected CALLER", err);
    blocks::Pqmemwf& w = blocks::pqmemwf();
    float R = 0.0f, I = 0.0f;
    if (!bytesPer(R, I, kTrace, err)) return;

    const float rows = static_cast<float>(in.rows);
    const float cols = static_cast<float>(in.cols);
    const float maxc = static_cast<float>(in.maxComponentsDouble);
    const float sbt1 = static_cast<float>(in.mmsbt + 1);
    const float mbncol = static_cast<float>(in.tbcol);
    // ni and nr count elements, not bytes; they start from the coefficient totals, which coeffmem
    // prices again on its own below.
    float ni = static_cast<float>(in.intTotal);
    float nr = static_cast<float>(in.realTotal);
    float s = 0.0f;

    float xmnrowmem = 0.0f, xmncolmem = 0.0f, mmlistmem = 0.0f, mcomem = 0.0f;
    std::int32_t mmlist = 0;
    // Without a closure these four figures stay 0 and their detail lines are not printed.
    if (in.closure) {
        xmnrowmem = rows * sbt1 * R + I;
        xmncolmem = (2.0f * I + 3.0f * R + 6.0f + static_cast<float>(in.mmsbt)) * cols + 1.0f;
        mmlist = in.totcol + 1;
        // Four integers for each column and one extra place: 999 columns give 4000 integers, the
        // same number that is added to ni below.
        mmlistmem = 4.0f * (cols + 1.0f) * I;
        mcomem = maxc * (3.0f * I + R);
        nr += 4.0f * cols + sbt1 * rows + 2.0f * maxc;
        ni += 2.0f * cols + 1.0f + 4.0f * (cols + 1.0f);
        s += 5.0f * cols + sbt1 * cols;
    }

    // The block outlives the call and the branch below may be skipped, so these are cleared first;
    // otherwise a run without simulation or shocks would carry an earlier run's figures into the
    // totals.
    w.mstsolmem = 0.0f;
    w.vnfgamem = 0.0f;
    w.dimmvmem = 0.0f;
    w.sol1mem = 0.0f;
    float mmshkmem = 0.0f, xbncolmem = 0.0f, xbncolOld = 0.0f, levresmem = 0.0f;
    std::int32_t mmshkuse = 0, dvnfgause = 0, dimmvuse = 0, dlevresuse = 0;
    const bool gragg = isGraggOrMidpoint(in.method);
    if (in.pgdsim || in.shocks) {
        // For example, 500 columns, 20 components and 300 rows give 500 + 1 + 20 - 300 = 221.
        mmshkuse = in.totcol + 1 + in.maxComponents - in.totrow;
        const float shockReals = cols - rows + maxc + 1.0f;
        mmshkmem = shockReals * R;
        nr += shockReals;
        if (in.pgdsim) nr += static_cast<float>(in.ucmemSize);
        xbncolmem = 2.0f * mbncol * R;
        // Serves only the comparison line in the detailed report and enters no total.
        xbncolOld = mbncol * ((4.0f * sbt1 + 13.0f) * R + 28.0f + 2.0f * I);
        // A count of reals, used once in nr and once, times R, as mstsolmem. With mmsbt 2, tbcol
        // 100 and multiStep 1 it is 3 * 100 * 1 = 300; with multiStep 0 it vanishes.
        const float multiStep = sbt1 * mbncol * static_cast<float>(in.multiStep);
        nr += static_cast<float>(in.simresSize) + 2.0f * mbncol + static_cast<float>(in.newterrDim) + multiStep;
        w.mstsolmem = multiStep * R;
        float f = 0.0f;
        // With one subinterval and no range check a single entry is enough; otherwise one is
        // needed for each of the tbcol columns. At four bytes per real and integer an entry of
        // dimmvmem takes 4 + 1 + 16 = 21 bytes, so 1000 columns take 21000. pqtmem repeats this
        // test in negated form, so the two must change together.
        if (in.subintervals < 2 && !in.rangeCheck) {
            w.vnfgamem = 6.0f;
            dvnfgause = 1;
            dimmvuse = 1;
            nr += 4.0f;
            w.dimmvmem = I + 1.0f + 4.0f * R;
            f = 1.0f;
        } else {
            w.vnfgamem = 6.0f * mbncol;
            dvnfgause = in.tbcol;
            dimmvuse = in.tbcol;
            nr += 4.0f * mbncol;
            w.dimmvmem = mbncol * (I + 1.0f + 4.0f * R);
            f = mbncol;
        }
        // f is the number of dimmvmem entries. Each costs one byte here, one integer in ni and
        // four reals already put in nr, matching I + 1 + 4R.
        s += w.vnfgamem + f;
        ni += f;
        // Shocks without a simulation need only one entry.
        dlevresuse = in.pgdsim ? in.tbcol : 1;
        levresmem = static_cast<float>(dlevresuse) * R;
        // Reals per column: with mmsbt 2, Gragg or midpoint takes 5 and the other methods take 2.
        const float g = gragg ? static_cast<float>(in.mmsbt + 3) : 2.0f;
        nr += static_cast<float>(dlevresuse) + g * mbncol;
        w.sol1mem = g * mbncol * R;
    }

    // j integers and k reals make up sim1mem and also enter tmem1. The starting values hold when
    // there is no simulation. With one and 100 rows, j is 1907 and k is 1100, or 1300 with
    // scaling.
    float j = 26.0f, k = 5.0f;
    if (in.pgdsim) {
        if (gragg) nr += static_cast<float>(in.rcowSize);
        j = 19.0f * rows + 7.0f;
        k = (in.scaling ? 13.0f : 11.0f) * rows;
    }
    const float tlval = static_cast<float>(in.tlval);
    // Here the counts become bytes; s already is bytes and is not scaled.
    w.tmem1 = s + (ni + j) * I + (nr + k + 4.0f * tlval) * R;

    w.coeffmem = R * static_cast<float>(in.realTotal) + I * static_cast<float>(in.intTotal);
    w.updatedcoeffmem = in.pgdsim ? R * static_cast<float>(in.ucmemSize) : 0.0f;
    w.variablesmem = R * static_cast<float>(in.simresSize);
    const float sim1mem = I * j + R * k;
    const float mmlvalmem = 4.0f * R * tlval;
    const float simwkmem = (I + 5.0f + 4.0f * R) * cols + 2.0f * R * mbncol + mmlvalmem;
    // The sums from here on are the needs of separate stages of work. They overlap on purpose,
    // since one block may serve several stages, so they must not be added together; pqtmem takes
    // the largest of them when memory is shared.
    w.formulasmem = w.coeffmem + w.updatedcoeffmem;
    w.lusolvememexcmmnz = w.mstsolmem + sim1mem;
    w.backsolvemem = w.coeffmem + w.variablesmem + w.dimmvmem + w.sol1mem + w.mstsolmem;
    w.updatemem = w.variablesmem + w.formulasmem;
    w.extrapmem = w.mstsolmem + w.dimmvmem + w.vnfgamem;
    w.submatricesmem = mcomem;
    // What remains of tmem1 once the blocks with figures of their own are taken out. pqtmem adds
    // the coefficients, variables and solution arrays beside this remainder, so a block left in
    // here would be counted twice.
    w.unshareablepqmem1 = w.tmem1 - (w.updatedcoeffmem + w.coeffmem + w.variablesmem) -
                          (w.dimmvmem + w.vnfgamem + w.sol1mem + w.mstsolmem) - (sim1mem + simwkmem) - mcomem;

    // The shared block is complete at this point, so neither the switch nor a failed print below
    // affects what pqtmem reads.
    if (!inDetail()) return;
    std::string text;
    if (!figure(mb(w.tmem1), text, kTrace, err)) return;
    if (!say(kTrace, R"(\n Memory required for coefficient and sim-related)",
             R"(\n  arrays (PQMEM1 part) in this program will be)", R"(\n   approximately %t MB (megabytes).)", text,
             " ", 0, 0.0f, 0.0f, err))
        return;
    if (!sayRR(kTrace, "  [This includes %r MB for the Coefficients and", R"(\n   %r MB for the Updated Coefficients.])",
               mb(w.coeffmem), mb(w.updatedcoeffmem), err))
        return;
    if (in.pgdsim) {
        // The doubling for "pq" applies to the printed line only; variablesmem keeps the single
        // size.
        const float variables = mb(static_cast<float>(in.simresSize) * R) * (in.caller == "pq" ? 2.0f : 1.0f);
        if (!sayR(kTrace, "  [It also includes %r MB for the Variables.]", variables, err)) return;
    }
    // The line is tried only with model equations, and the return is taken only if printing it
    // fails.
    if (in.modelEquations && !kTrace.print("  [This does NOT include memory related to MMNZ,MMNZ1.]", err)) return;
    if (!kTrace.print(R"(  [Some of the associated arrays may not have been allocated memory at this\n   point.])", err))
        return;
    if (in.closure) {
        if (!sayRI(kTrace, R"(\n  [XMNROWMEM=%r MB (MMNROW=%i).])", mb(xmnrowmem), in.totrow, err)) return;
        if (!sayRI(kTrace, "  [XMNCOLMEM=%r MB (MMNCOL=%i).]", mb(xmncolmem), in.totcol, err)) return;
        if (!sayRI(kTrace, "  [MMLISTMEM=%r MB (MMLIST=%i).]", mb(mmlistmem), mmlist, err)) return;
        if (!sayRI(kTrace, "  [MCOMEM=%r MB (MMCOMP=%i).]", mb(mcomem), in.maxComponents, err)) return;
    }
    // Same condition as the branch that computed these figures, so the report does not list blocks
    // that were left at zero.
    if (in.pgdsim || in.shocks) {
        if (!sayRI(kTrace, "  [XBNCOLMEM=%r MB (MBNCOL=%i).]", mb(xbncolmem), in.tbcol, err)) return;
        if (!sayR(kTrace, "  [XBNCOLMEM was %r MB for Release 8.0.]", mb(xbncolOld), err)) return;
        if (!sayRI(kTrace, "  [MMSHKMEM=%r MB (MMSHKUSE=%i).]", mb(mmshkmem), mmshkuse, err)) return;
        if (!sayRI(kTrace, "  [DIMMVMEM=%r MB (DIMMVUSE=%i).]", mb(w.dimmvmem), dimmvuse, err)) return;
        if (!sayRI(kTrace, "  [VNFGAMEM=%r MB (DVNFGAUSE=%i).]", mb(w.vnfgamem), dvnfgause, err)) return;
        if (!sayRI(kTrace, "  [LEVRESMEM is %r MB (DLEVRESUSE=%i).]", mb(levresmem), dlevresuse, err)) return;
        if (!sayRI(kTrace, "  [SOL1MEM is %r MB (MBNCOL=%i).]", mb(w.sol1mem), in.tbcol, err)) return;
        if (!sayRI(kTrace, "  [MSTSOLMEM is %r MB (MBNCOL=%i).]", mb(w.mstsolmem), in.tbcol, err)) return;
        if (!sayRI(kTrace, "  [MMLVALMEM is %r MB (TLVAL=%i).]", mb(mmlvalmem), in.tlval, err)) return;
        if (!sayR(kTrace, "  [SIMWKMEM is %r MB.]", mb(simwkmem), err)) return;
    }
    if (!sayRR(kTrace, "  [FormulasMem is %r MB, LUSolveMemExcMMNZ is %r MB.]", R"(\x)", mb(w.formulasmem),
               mb(w.lusolvememexcmmnz), err))
        return;
    if (!sayRR(kTrace, "  [BacksolveMem is %r MB, UpdateMem is %r MB.]", R"(\x)", mb(w.backsolvemem),
               mb(w.updatemem), err))
        return;
    if (!sayRR(kTrace, "  [ExtrapMem is %r MB, UnShareablePQMem1 is %r MB.]", R"(\x)", mb(w.extrapmem),
               mb(w.unshareablepqmem1), err))
        return;
    if (!sayRR(kTrace, "  [SubmatricesMem is %r MB, Sim1Mem is %r MB.]", R"(\x)", mb(w.submatricesmem), mb(sim1mem),
               err))
        return;
}

// Prices the tables by multiplying each entry count by a fixed number of integers and characters
// per entry. Only the total, tmem2, goes to the shared block; the breakdown is not kept.
void pqmem2(const Pqmem2Input& in, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQMEM2"};
    if (in.caller != "pq" && in.caller != "hs") return kTrace.internal("E-Unexpected CALLER", err);
    float R = 0.0f, I = 0.0f;
    if (!bytesPer(R, I, kTrace, err)) return;

    // Counts in 64 bits: a large model's tables must not wrap the total.
    std::int64_t ints = 0, reals = 0, chars = 0;
    // n entries of i integers and c characters each. The 64-bit parameters widen a count before it
    // is multiplied: 10000 coefficients add 160000 integers and 960000 characters. A change to the
    // layout of one of these tables needs its numbers here changed as well.
    auto add = [&](std::int64_t n, std::int64_t i, std::int64_t c) {
        ints += n * i;
        chars += n * c;
    };
    add(in.statements, 1, 3);
    add(in.sets, 8, 104);
    add(in.subsets, 4, 0);
    add(in.coefficients, 16, 96);
    add(in.coefficientArgs, 1, 0);
    add(in.writes, 1, 4);
    add(in.reads, 10, 72);
    add(in.files, 2, 1231);
    add(in.csmvc, 1, 0);
    add(in.csrig, 1, 0);
    if (in.modelEquations) {
        add(in.variables, 14, 114);
        add(in.variableArgs, 1, 0);
        add(in.equations, 4, 102);
        add(in.equationArgs, 1, 0);
        add(in.condensed, 7, 31);
    }
    if (in.pgdsim) {
        add(in.withResults, 3, 29);
        add(in.cvcstn, 1, 0);
        add(in.bvcstn, 1, 0);
    }
    // Reals enter the total only here; for "pq" they stay 0.
    if (in.caller == "hs") {
        // The evaluation stacks hold 50 levels each; the real stack is of
        // double precision, two reals an entry; the operation codes are
        // two characters.
        ints += 50 * (static_cast<std::int64_t>(in.mxhsis) + in.mxhslg) + in.mxhsin + in.mxhsic;
        reals += 100 * static_cast<std::int64_t>(in.mxhsrs);
        chars += 2 * static_cast<std::int64_t>(in.mxhsop);
    }
    // Characters count as one byte each. The sum is formed in double and narrowed to float only
    // when stored, so rounding happens once.
    const double total = static_cast<double>(ints) * I + static_cast<double>(reals) * R + static_cast<double>(chars);
    blocks::Pqmemwf& w = blocks::pqmemwf();
    w.tmem2 = static_cast<float>(total);

    if (!inDetail()) return;
    std::string text;
    // The switch is at a decimal million while the units are binary: 999999 bytes print as 976.56
    // KB, and 1000000 bytes as 0.95 MB.
    const bool megabytes = w.tmem2 > 999999.0f;
    if (!figure(w.tmem2 * (megabytes ? kPerMegabyte : kPerKilobyte), text, kTrace, err)) return;
    services::zvto2c(R"(\n Memory required for arrays whose size is \n%s)",
                     megabytes ? R"(\n  (the PQMEM2 part) in this program will be approximately %s MB (megabytes).)"
                               : R"(\n  (the PQMEM2 part) in this program will be approximately %s KB (kilobytes).)",
                     "   determined by the QUENDIL file and condensation", text, err);
    if (kTrace.failed(err)) return;
    if (in.modelEquations && !kTrace.print("  [This does NOT include memory related to MMNZ,MMNZ1.]", err)) return;
    if (!kTrace.print(R"(  [Some of the associated arrays may not have been allocated memory at this\n   point.])", err))
        return;
}

// Works out two totals, one with all arrays held side by side and one with stages reusing the same
// memory, and prints the one that applies. It only reads the shared block.
void pqtmem(const PqtmemInput& in, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQTMEM"};
    // The caller's message comes back as it came unless this routine
    // fails itself.
    const ErrMsg incoming = err;
    // Remembered before the clearing because an earlier error also brings out the detailed figures
    // further down, even with the debug switch off.
    const bool hadError = err.isError();
    // The checks after each print look at err; a message left in it by the caller would be taken
    // for a failed print and end the report early.
    err.clear();
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    float R = 0.0f, I = 0.0f;
    if (!bytesPer(R, I, kTrace, err)) return;

    // One flag selects all three sizes, so shared and own sizes are never mixed.
    const bool nzshm = w.nzshm != 0;
    const float a = static_cast<float>(nzshm ? in.sharedMmnz : in.mmnz);
    const float b = static_cast<float>(nzshm ? in.sharedMmnz1 : in.mmnz1);
    const float c = static_cast<float>(nzshm ? in.sharedMmnz2 : in.mmnz2);
    // a and c count integers, b counts reals; the result is already in megabytes.
    const float nz = mb((a + c) * I + b * R);
    float nzb = 0.0f;
    float nzx = nz;
    // The MA48 path has a second arrangement in which a counts reals and b integers, and nzx is
    // the larger need. With four-byte items and counts in units of 1048576, a = 1, b = 2, c = 1
    // and lhsnzbig = 3 give nz 16, nzb 24 and nzx 24.
    if (in.ma48) {
        nzb = mb((b + static_cast<float>(in.lhsnzbig)) * I + a * R);
        nzx = std::max(nz, nzb);
    }
    // Only the stored figure is in bytes and needs mb; nz and nzx must not be converted again.
    const float luNoShare = mb(w.lusolvememexcmmnz) + nz;
    const float luShare = mb(w.lusolvememexcmmnz) + nzx;

    // The opposite of the single-entry case in pqmem1: only then do these arrays grow with the
    // columns and need work files.
    const bool moreColumns = in.rangeCheck || in.subintervals > 1;
    // One missing condition turns sharing off. A simulation with usesol1wk at 0, for instance,
    // does not share, whatever the other flags say.
    const bool sharing = w.csshm != 0 && nzshm && (!in.pgdsim || (w.usesol1wk != 0 && w.usemstsolwk != 0)) &&
                         (!moreColumns || (w.usemvwk != 0 && w.usefgawk != 0));

    float totalNoShare = 0.0f;
    float sharedPart = 0.0f;
    if (in.pgdsim) {
        totalNoShare = mb(w.tmem2 + w.unshareablepqmem1 + w.coeffmem + w.updatedcoeffmem + w.variablesmem +
                          w.dimmvmem + w.vnfgamem + w.sol1mem + w.mstsolmem) +
                       luNoShare;
        // Shared stages take turns in the same memory, so the largest counts rather than the sum.
        // If luShare is 300 MB, the other stages need at most 200 and the unshareable part is 40,
        // the result is 340 MB; tmem2 is added afterwards.
        sharedPart = std::max(luShare, mb(std::max({w.backsolvemem, w.formulasmem, w.updatemem, w.extrapmem}))) +
                     mb(w.unshareablepqmem1);
    } else if (in.equations) {
        // Without a simulation the updated coefficients and variables drop out, and only the
        // formulas compete with the solver for shared memory.
        totalNoShare = mb(w.tmem2 + w.unshareablepqmem1 + w.coeffmem + w.dimmvmem + w.vnfgamem + w.sol1mem +
                          w.mstsolmem) +
                       luNoShare;
        sharedPart = std::max(luShare, mb(w.formulasmem)) + mb(w.unshareablepqmem1);
    } else {
        totalNoShare = mb(w.tmem2 + w.unshareablepqmem1 + w.coeffmem);
    }
    const float totalShare = mb(w.tmem2) + sharedPart;

    std::string text;
    if (!figure(sharing ? totalShare : totalNoShare, text, kTrace, err)) return;
    if (!nzshm) {
        services::zvto2c(R"(\n Total memory currently %s is approximately %t megabytes.)", R"(\x)", "used for all arrays",
                         text, err);
    } else {
        services::zvto2c(R"(\n Total memory estimate %s is approximately %t megabytes.)", R"(\x)", "for all arrays", text,
                         err);
    }
    if (kTrace.failed(err)) return;
    if (in.pgdsim || in.equations) {
        // Taken again as integers because a, b and c are floats, which cannot hold every count
        // above 16777216 exactly.
        const std::int32_t ia = nzshm ? in.sharedMmnz : in.mmnz;
        const std::int32_t ib = nzshm ? in.sharedMmnz1 : in.mmnz1;
        const std::int32_t ic = nzshm ? in.sharedMmnz2 : in.mmnz2;
        // Sizes of 1 in all three places are taken to mean that the arrays are not allocated, so a
        // notice replaces the values.
        if (ia == 1 && ib == 1 && ic == 1) {
            if (!kTrace.print(R"( [This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2. The\n  associated arrays are not allocated.])",
                              err))
                return;
        } else {
            // The call carries two integers, ia and ib, so the third value goes in as text.
            std::string ctext = services::blanks(12);
            std::int32_t clen = 0;
            services::zvaitc(ic, ctext, clen, err);
            if (kTrace.failed(err)) return;
            services::zvtog("t", 0, R"( [This includes %t values: \b   MMNZ=%i, MMNZ1=%i and MMNZ2=%t.])", R"(\x)",
                            R"(\x)", "memory relating to current", ctext.substr(0, static_cast<std::size_t>(clen)),
                            " ", ia, ib, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }
    services::zvto1(" [Add about %s for the memory used by the code.]", "5-10 megabytes", 0, err);
    if (kTrace.failed(err)) return;
    if (sharing) {
        std::string without;
        if (!figure(totalNoShare, without, kTrace, err)) return;
        services::zvto2c(" [If memory sharing was not %s %t megabytes.]", R"(\x)", "being used, this would be approx",
                         without, err);
        if (kTrace.failed(err)) return;
    }

    if (inDetail() || hadError) {
        if (!sayRR(kTrace, " [FormulasMem=%r MB, LUSolveMemExcMMNZ=%r MB.]", R"(\x)", mb(w.formulasmem),
                   mb(w.lusolvememexcmmnz), err))
            return;
        if (!sayRR(kTrace, " [BacksolveMem=%r MB, UpdateMem=%r MB.]", R"(\x)", mb(w.backsolvemem), mb(w.updatemem),
                   err))
            return;
        if (!sayR(kTrace, " [ExtrapMem=%r MB.]", mb(w.extrapmem), err)) return;
        if (in.ma48) {
            services::zvto1(" [LHSNZBIG=%i.]", " ", in.lhsnzbig, err);
            if (kTrace.failed(err)) return;
        }
        // The choice follows nzshm alone, while the printed total follows the stricter test in
        // sharing.
        if (!sayR(kTrace, " In megabytes, LUSolveMemUse_RMB = %r", nzshm ? luShare : luNoShare, err)) return;
        if (!sayR(kTrace, " In megabytes, TmemUseIfShare_RMB = %r", totalShare, err)) return;
        if (!sayR(kTrace, " In megabytes, PQMem1UseIfShare_RMB= %r", sharedPart, err)) return;
        if (in.ma48) {
            if (!sayRR(kTrace, " In megabytes, LUSolveMemUseIfShare_RMB = %r,",
                       R"(\n               LUSolveMemUseNoShare_RMB = %r)", luShare, luNoShare, err))
                return;
            if (!sayRR(kTrace, " In megabytes, MA48AMMNZMemUseIfShare_RMB= %r",
                       R"(\n               MA48BMMNZMemUseIfShare_RMB= %r)", nz, nzb, err))
                return;
            if (!say(kTrace, " In megabytes, MMNZMemUseIfShare_RMB = %r,", R"(\n               MMNZMemUseNoShare_RMB = %r)",
                     R"(\n)", " ", " ", 0, nzx, nz, err))
                return;
        }
    }

    if (sharing) {
        // Five blocks in megabytes plus nzx, with a tenth added: 40 MB of blocks and an nzx of 60
        // give 110.0. Sizes up to 0.1 MB are not reported.
        const float workFiles = (mb(w.vnfgamem + w.dimmvmem + w.sol1mem + w.mstsolmem + w.coeffmem) + nzx) * 1.1f;
        if (workFiles > 0.1f) {
            // A plain field of ten with one decimal: its leading blanks
            // are shown.
            std::string field;
            (void)services::editReal(workFiles, services::RealEdit{services::RealForm::F, 10, 1}, field);
            services::zvto2c(" [Total size of work files used to share memory", " is about %t MB.]", field, " ", err);
            if (kTrace.failed(err)) return;
        }
    }
    // Reached only when everything was printed; the early returns above skip it and so leave this
    // routine's own failure in err.
    err = incoming;
}

}  // namespace tables
