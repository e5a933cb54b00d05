/*
 * Carries out the MA48 analysis step for a square matrix held in the shared nonzero arrays, or
 * takes an earlier analysis back from the pivot work file. pqsim5 either analyses, saves the
 * result through pqwpiv48 when reuse is wanted, or reads it with pqsim5a. Both helpers work on the
 * same row and column arrays and on the caller's KEEP array, and they find their place in the file
 * by its header and tags, so records must be read in the order written. Control returns early with
 * redo set when the arrays are too small; the caller must then enlarge them and call again.
 */
#include "linear/pqsim5.hpp"

#include <algorithm>

#include "blocks/pq48or.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpiv2lh2.hpp"
#include "blocks/pqstmnz.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "linear/codes.hpp"
#include "services/fileclose.hpp"
#include "linear/blocktimes.hpp"
#include "linear/lufailures.hpp"
#include "linear/ma48a.hpp"
#include "linear/memnz.hpp"
#include "linear/pivotfile.hpp"
#include "linear/pqmnz.hpp"
#include "blocks/xqnz2.hpp"
#include "linear/sizeblocks.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/datetime.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

bool debug(int k) { return services::pqdebg()(k) != 0; }

// The span has MMNZ48 elements, the same length that is given to MA48A for the arrays.
std::span<std::int32_t> rowsOf(Pqmnz& z) { return {z.eqrow.data(), static_cast<std::size_t>(z.mmnz48)}; }

}  // namespace

// Writes one decomposition to the pivot file: the row indices, the column map and the used part of
// KEEP, plus values and scale factors when withFactors is set. The arrays must still hold the
// result of the analysis, since the spans point straight into them and nothing is copied first.
void pqwpiv48(const Ma48PivotWrite& w, std::string& pivath, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWPIV48"};
    const std::int32_t n = w.n;
    // KEEP is indexed from 0 here, so this is KEEP(6N+5) in Fortran counting, the number of
    // diagonal blocks. It is checked before use because the length written below depends on it.
    const std::int32_t nb = w.keep[static_cast<std::size_t>(6 * n + 4)];
    if (nb > n || nb < 0) return kTrace.internal("E-NumDiagBlocks problem", err);
    Pqmnz& z = pqmnz();
    // The counts become span lengths over the shared arrays, so a count beyond the array sizes has
    // to stop here, before any record is written.
    if (w.rowCount < 0 || w.rowCount > z.mmnz || w.ne > z.mmnz2) return kTrace.internal("E-ROWKP problem", err);
    const std::string_view header = w.decomposition == 1 ? pwk::kPiv1 : pwk::kPiv2;
    if (w.positionAtHeader) {
        if (!pwk::rewindTo(w.unit, header, kTrace, err)) return;
    } else {
        services::zvrew(w.unit, err);
        if (kTrace.failed(err)) return;
        if (!pwk::writeTag(w.unit, pwk::kPiv1, kTrace, err)) return;
    }
    pwk::Ma48Out out;
    out.decomposition = w.decomposition;
    out.rows = {z.eqrow.data(), static_cast<std::size_t>(w.rowCount)};
    out.jcn = {z.eqcol.data(), static_cast<std::size_t>(w.ne)};
    // Only the used part of KEEP goes out. With n = 100 and nb = 3 that is 600 + 2 + 9 = 611
    // integers; pqsim5a works out the same length on reading and compares.
    out.keep = w.keep.first(static_cast<std::size_t>(6 * n + 2 + 3 * nb));
    if (w.withFactors) {
        out.factors = {z.eqcoef.data(), static_cast<std::size_t>(w.rowCount)};
        out.rscal = w.rscal;
        out.cscal = w.cscal;
    }
    // The row of the first stored entry is compared around the write: the
    // arrays must not change while they are written out.
    const std::int32_t first = w.rowCount > 0 ? z.eqrow(1) : 0;
    if (!pwk::writeMa48Body(w.unit, out, kTrace, err)) return;
    if (w.rowCount > 0 && z.eqrow(1) != first) {
        services::zvto(R"(\n \%\% An internal error has occurred. This seems to\n  be caused by a compiler bug.\n  We suggest that you rerun this again, not reusing\n  pivots. [That is, put \"NRP = YES ;\" in your Command file.]\n If the rerun crashes again, please notify the VARNOCK developers.\n)",
                       err);
        return kTrace.fail(R"(E-Try "NRP = YES ;")", err);
    }
    // The name is changed only once the whole body is written, so an early return leaves the
    // caller's pivath as it was.
    pivath = std::string(header);
    // The flag is 0 after a write of decomposition 1 and 1 after any other, so it follows the
    // header last written.
    blocks::pqpiv2lh2().valid = w.decomposition == 1 ? 0 : 1;
}

// Reads pivot information back under the header pivath. With keepOnly false the shared row and
// column arrays are overwritten; with keepOnly true only KEEP is filled and those arrays keep
// their contents. On return lkeep and nb describe KEEP, and nrows is the number of row indices
// read.
void pqsim5a(int unit, std::int32_t n, std::int32_t ne, bool cpurep, std::string_view pivath, bool keepOnly,
             std::span<std::int32_t> keep, std::int32_t& lkeep, std::int32_t& nb, std::int32_t& nrows, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM5A"};
    const float started = services::zvcpu();
    Pqmnz& z = pqmnz();
    // The tag before the KEEP record ends in the fourth character of the header: a header ending
    // in 1 at that place gives IKP1. A shorter name gives a blank there, which avoids reading past
    // its end.
    const std::string ikp = "IKP" + std::string(1, pivath.size() >= 4 ? pivath[3] : ' ');
    std::string buffer(4, ' ');
    // Stays at -1 when the rows are skipped, which turns off the row count comparison further
    // down.
    nrows = -1;
    if (!keepOnly) {
        if (!pwk::rewindTo(unit, pivath, kTrace, err)) return;
        std::string tag;
        if (!pwk::readTag(unit, tag, kTrace, err)) return;
        if (tag != pwk::kMa48) return kTrace.internal("E-THEAD should be MA48", err);
        harray::r1i1bd(unit, "MMNZ48", rowsOf(z), 1, nrows, pwk::kLabel, buffer, err);
        if (kTrace.failed(err)) return;
        std::int32_t count = 0;
        harray::r1i1bd(unit, "MMNZ2", {z.eqcol.data(), static_cast<std::size_t>(z.mmnz2)}, 1, count, pwk::kLabel,
                       buffer, err);
        if (kTrace.failed(err)) return;
        // The column map must have one element for each entry of the present matrix; a kept record
        // of another size cannot be used with it.
        services::tsteqi(count, ne, "E 1 843", err);
        if (kTrace.checkFailed(err)) return;
        if (!pwk::readTag(unit, tag, kTrace, err)) return;
        if (tag != ikp) return kTrace.internal("E-THEAD should be " + ikp, err);
    } else {
        if (!pwk::rewindTo(unit, pivath, kTrace, err)) return;
        // Moves past the row and column records to the KEEP tag without loading them.
        harray::posfil(unit, ikp, buffer, err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t count = 0;
    harray::r1i1bd(unit, "DKEEP1", keep, 1, count, pwk::kLabel, buffer, err);
    if (kTrace.failed(err)) return;
    // KEEP(6N+5) is read next, so the record must reach that far: for n = 100 at least 605
    // elements. One diagonal block gives exactly that length, 600 + 2 + 3.
    if (count < 6 * n + 5) return kTrace.internal("E-N1 problem", err);
    nb = keep[static_cast<std::size_t>(6 * n + 4)];
    lkeep = 6 * n + 2 + 3 * nb;
    services::tsteqi(count, lkeep, "E 1 844", err);
    if (kTrace.checkFailed(err)) return;
    if (debug(kDebugNoPivotRecords) && nrows >= 0) {
        // KEEP(6N+2) holds one more than the number of stored entries, so a value of 5001 must go
        // with 5000 row indices.
        services::tsteqi(nrows, keep[static_cast<std::size_t>(6 * n + 1)] - 1, "E 1 842", err);
        if (kTrace.checkFailed(err)) return;
    }
    if (debug(kDebugPivotIoReport)) {
        services::zvto1(R"(\n (Pivot info read from '%t', ready for MA48B.))", pivath, 0, err);
        if (kTrace.failed(err)) return;
        if (cpurep) {
            services::zvtog("t", 0, R"(\n  [CPU time for reading %t MA48B is %r seconds.])", R"(\x)", R"(\x)",
                            "pivot info for", " ", " ", 0, 0, services::zvcpu() - started, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }
}

// Runs in three stages whose order matters: the optional analysis with its saving, the resizing
// under memory sharing, and the reading of kept pivots. A return with redo set leaves err without
// an error, so the caller has to test redo as well.
void pqsim5(Pqsim5Args& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIM5"};
    a.redo = false;
    Pqmnz& z = pqmnz();
    const std::int32_t n = a.n;
    blocks::Pqnzbg& big = blocks::pqnzbg();
    if (a.analyse) {
        // The sizes are noted so that growth of any array during the analysis can be seen and
        // reported afterwards.
        const std::int32_t before[3] = {z.mmnz, z.mmnz1, z.mmnz2};
        big(4) = std::max(big(4), a.ne);
        services::zvaprw("before call to MA48A", "PQSIM5", err);
        if (kTrace.failed(err)) return;
        Ma48Info& info = *a.info;
        if (blocks::pq48or().useOriginal != 0) {
            if (!kTrace.print(" [Calling MA48A.]", err)) return;
            ma48a(n, n, a.ne, a.job, z.mmnz48, z.eqcoef.data(), z.eqrow.data(), z.eqcol.data(), a.keep.data(),
                  *a.cntl, *a.icntl, a.iw.data(), info, a.rinfo);
        } else {
            if (debug(kDebugPauseBeforeCalls) && !debugPause(kTrace, "About to call MA48AG. C/R to continue", err)) return;
            if (!kTrace.print(" [Calling MA48AG.]", err)) return;
            if (a.givenPivots) {
                if (!a.pivotsRead) {
                    std::int32_t lkeep = 0, nb = 0, nrows = 0;
                    // Asks for KEEP only, because the row and column arrays already hold the
                    // matrix about to be analysed and a full read would overwrite them.
                    pqsim5a(a.unit, n, a.ne, a.cpuReport, a.pivath, true, a.keep, lkeep, nb, nrows, err);
                    if (kTrace.failed(err)) return;
                    a.pivotsRead = true;
                }
                // JOB = 2 tells the analysis to take the pivot sequence from KEEP instead of
                // choosing its own.
                a.job = 2;
                if (!kTrace.print("Calling MA48AG with JOB=2", err)) return;
            }
            // Comes after the given-pivots step, so its JOB replaces the 2 set there.
            if (debug(kDebugAnalyseJob3)) {
                a.job = 3;
                a.iw[0] = 1;
                a.iw[1] = 1;
                a.iw[2] = 0;
            }
            ma48ag(n, n, a.ne, a.job, a.keep.data(), *a.cntl, *a.icntl, a.iw.data(), info, a.rinfo, 400,
                   services::pqdebg().debg.data(), err);
            if (kTrace.failed(err)) return;
        }
        services::zvaprw("during call to MA48A", "PQSIM5", err);
        if (kTrace.failed(err)) return;
        // Set before INFO(1) is examined, so the caller sees that an analysis ran, and its
        // INFO(3), even when the call ends with redo.
        a.analysed = true;
        a.info3 = info(3);
        blocks::Xqnz2& least = blocks::xqnz2();
        // Keeps the largest INFO(3) met so far for all three arrays, whether or not this analysis
        // succeeded.
        for (int k = 1; k <= 3; ++k) least(k) = std::max(least(k), info(3));
        if (a.nzshm) {
            big(1) = std::max(big(1), z.mmnz);
            big(2) = std::max(big(2), z.mmnz1);
            big(3) = std::max(big(3), z.mmnz2);
        }
        if (z.mmnz > before[0] || z.mmnz1 > before[1] || z.mmnz2 > before[2]) {
            PqcmnzInput in;
            in.pgdsim = tables::hsinc1().pgdsim;
            in.mema = a.automaticAccuracy;
            in.memb = blocks::pqpf1()(2);
            in.use48 = true;
            nzMemoryReport(in, z.mmnz, z.mmnz1, z.mmnz2, err);
            if (kTrace.failed(err)) return;
        }
        if (debug(kDebugCompressions)) {
            if (blocks::pq48or().useOriginal != 0)
                services::zvto1(" [There were %i compressions in MA48A.]", " ", info(2), err);
            else if (debug(kDebugCompressionsSuppressed))
                services::zvto1(" [%i compressions in %t were suppressed by DEBG(115).]", "MA48AG", info(2), err);
            else
                services::zvto1(" [There were %i compressions in %t.]", "MA48AG", info(2), err);
            if (kTrace.failed(err)) return;
        }
        if (info(1) != kInfoOk) {
            if (a.growAndRedo && info(1) == kInfoArraysTooSmall) {
                a.nwmnz = a.nwmnz1 = info(3);
                // The analysis needs the column-index array as large as the
                // other two: a smaller MMNZ2 grows with them.
                if (z.mmnz1 < info(3) || z.mmnz < info(3) || z.mmnz2 < info(3)) {
                    // If INFO(3) is 50000 and any array has 40000, the call ends here with 50000
                    // as the wanted size. When all three are already that large, another attempt
                    // would fail in the same way, so the internal error below stops the run
                    // instead of repeating without end.
                    if (debug(kDebugGrowthMessages) && !kTrace.print(" [PQSIM5. Need to increase MMNZ etc found in MA48A.]", err))
                        return;
                    a.redo = true;
                    return;
                }
                return kTrace.internal("E-NWMNZ,NWMNZ1 problem", err);
            }
            if (a.caller == "pq" || a.caller == "hs") {
                LuFailure f;
                f.caller = a.caller;
                f.whichr = "ma48a";
                f.info = &info;
                f.calctp = "m";
                f.val1 = z.mmnz1;
                f.name1 = a.caller == "pq" ? "MMNZ1 declared in the main program"
                                           : "MMNZ1 declared in HESKET Include file HSINC";
                f.val2 = z.mmnz;
                f.name2 = "MMNZ";
                xqiflg(f, err);
                if (err.isError()) return kTrace.trace();
                // xqiflg decides whether the code is fatal. When it raises no error, err is
                // cleared and the pass goes on with the analysis as it stands.
                err.clear();
            }
        }
        a.cpuNow = services::zvcpu();
        if (a.cpuReport) {
            services::zvtog("t", 0, "  [CPU time for MA48A is %r seconds.]", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
                            a.cpuNow - a.cpuStart, 0.0f, err);
            if (kTrace.failed(err)) return;
            services::zvrelaps("  Elapsed time for MA48A is:", " ", " ", " ", a.stampYear, a.stampDay, a.stampSeconds,
                               err);
            if (kTrace.failed(err)) return;
        }
        // KEEP(6N+2) is the position after the last stored entry, hence the subtraction of 1.
        a.storedCount = a.keep[static_cast<std::size_t>(6 * n + 1)] - 1;
        a.nb = a.keep[static_cast<std::size_t>(6 * n + 4)];
        a.keepLength = 6 * n + 2 + 3 * a.nb;
        // A negative INFO(1) is an MA48 error and its pivots are not written; positive values are
        // warnings and do not prevent saving.
        if (info(1) >= 0 && a.reusePivots && debug(kDebugNoPivotRecords)) {
            if (a.storedCount > a.ne) return kTrace.internal("E-ROWKP problem", err);
            if (a.nb > n) return kTrace.internal("E-NunDiagBlocks problem", err);
            Ma48PivotWrite w;
            w.unit = a.unit;
            w.decomposition = a.decomposition;
            w.n = n;
            w.ne = a.ne;
            w.rowCount = a.storedCount;
            w.keep = a.keep;
            pqwpiv48(w, a.pivath, err);
            if (kTrace.failed(err)) return;
        }
    }
    if (a.nzshm) {
        // Under memory sharing the starting sizes asked for are the least
        // the rows and values keep for the next passes.  From here on the
        // pass needs only the NE entries of the column indices (the map
        // MA48B and the pivot section take), so the room of the analysis
        // goes back.  Every later writer sizes them first: a fallback from
        // an unsuccessful reuse restores MMNZ2 before it forms the
        // left-hand side again, the main program gives the arrays their
        // size before the solve back after it, and the next pass's
        // organiser sizes all three when its entries do not fit.
        const blocks::Pqstmnz& start = blocks::pqstmnz();
        if (start(1) > 0 && start(2) > 0) {
            big(1) = std::max(big(1), start(1));
            big(2) = std::max(big(2), start(2));
        }
        // The column array is cut to NE before the other two are enlarged, so its spare room is
        // given up before more is asked for.
        if ((z.mmnz < big(1) || z.mmnz1 < big(2) || a.analysed) && z.mmnz2 > a.ne) {
            pqsvraeqcol(a.ne, err);
            if (kTrace.failed(err)) return;
        }
        if (z.mmnz < big(1) || z.mmnz1 < big(2)) {
            std::int32_t compress = 0;
            // One size serves both arrays: wanted sizes of 100000 and 90000 lead to a request for
            // 100000.
            pqsvramnz("PQSIM5", "fr", false, std::max(big(1), big(2)), compress, err);
            if (kTrace.failed(err)) return;
        }
    }
    // Reads rows, columns and KEEP in full, after the resizing above so that they go into arrays
    // of their final size. Nothing is read after an analysis or a modification of the pivots.
    if (!a.analyse && !a.pivotsModified) {
        std::int32_t nrows = 0;
        pqsim5a(a.unit, n, a.ne, a.cpuReport, a.pivath, false, a.keep, a.keepLength, a.nb, nrows, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace linear
