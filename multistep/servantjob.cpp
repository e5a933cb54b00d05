/*
 * Carries one job description between two processes through an unformatted file. The writing side
 * checks the size of the results array, opens a unit, puts the headers in a fixed order with a raw
 * record group last, and leaves closing and renaming to finishExchangeFile. The reading side opens
 * the file anew at each call, takes the parts its action names in that same order, and copies some
 * of them into the shared mslave block. Errors travel in err, and a failed step ends the steps
 * after it, except the closing and the freeing of the unit.
 */
#include "multistep/servantjob.hpp"

#include <cstring>
#include <span>

#include "blocks/mslave.hpp"
#include "command/runfiles.hpp"
#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "multistep/servants.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"

namespace multistep {

using namespace services;

namespace {

// One integer header of one value.
void putOne(int unit, std::string_view header, std::int32_t value, std::string_view longName, ErrMsg& err)
{
    // The span covers the by-value parameter itself, so this one-element array exists only for the
    // duration of the call.
    harray::putim(unit, header, std::span<const std::int32_t>(&value, 1), 1, 1, 1, 1, longName, err);
}

// A failed read is told by err alone: the result starts at 0, which is also a valid value.
std::int32_t getOne(int unit, std::string_view header, ErrMsg& err)
{
    std::int32_t value = 0;
    std::string longName = blanks(70);
    harray::getimc(unit, header, std::span<std::int32_t>(&value, 1), 1, 1, 1, 1, longName, err);
    return value;
}

// A switch of the file: 0 or 1, anything else is not this protocol's.
void getSwitch(int unit, std::string_view header, std::string_view what, std::int32_t& value,
               const RoutineTrace& trace, ErrMsg& err)
{
    // Read into a local first, so that a failed read or a value such as 2 leaves the caller's
    // switch as it was.
    const std::int32_t v = getOne(unit, header, err);
    if (trace.failed(err)) return;
    if (v != 0 && v != 1) return trace.internal(what, err);
    value = v;
}

// The order here is half of a contract: pqrjsl searches forward in this sequence, so moving a
// header means changing both functions.
void writeJob(int unit, const ServantJob& job, const RoutineTrace& trace, ErrMsg& err)
{
    // Padded to 512 because that is the element length given to putcv, and the length the reader
    // asks for.
    const std::array<std::string, 1> mcmf{padded(job.mcmf, 512)};
    harray::putcv(unit, "MCMF", mcmf, 512, 1, 1, 512, "Master Command file name", err);
    if (trace.failed(err)) return;
    putOne(unit, "LNZ1", job.lnz1, "LHSNZ1", err);
    if (trace.failed(err)) return;
    harray::putim(unit, "NZBG", job.nzbg, 3, 1, 3, 1, "LHSNZ1", err);
    if (trace.failed(err)) return;
    putOne(unit, "US48", job.us48, "USE48 - true if value is 1, false if value is 0", err);
    if (trace.failed(err)) return;
    // Position carries the meaning: ksint first, ksinta second, and readSubinterval takes them
    // apart in the same order.
    const std::array<std::int32_t, 2> ksnt{job.ksint, job.ksinta};
    harray::putim(unit, "KSNT", ksnt, 2, 1, 2, 1, "KSINT", err);
    if (trace.failed(err)) return;
    putOne(unit, "CPDA", job.cpda, "CPDOAC - true if value is 1, false if value is 0", err);
    if (trace.failed(err)) return;
    putOne(unit, "PSP1", job.psp1, "DoPostsimPass1 - true if value is 1, false if value is 0", err);
    if (trace.failed(err)) return;
    harray::putrm(unit, "MSTS", job.msts, job.mstsRows, job.mstsCols, job.mstsRows, job.mstsCols,
                  "Endogenous results from first step (inc subtotals)", err);
    if (trace.failed(err)) return;
    putOne(unit, "P2L2", job.p2l2, "PIV2LH2Valid - true if value is 1, false if value is 0", err);
    if (trace.failed(err)) return;
    // The labelled group comes last: a search for a header reads every
    // record before the one it finds as a header, and the group is none.
    harray::detail::RecOut tag;
    // The group is two records: the four-character label alone, then four blanks followed by the
    // three doubles, 4 + 3 * 8 = 28 bytes.
    tag.text("SIDN");
    if (!harray::detail::writeRec(unit, tag, err)) return trace.trace();
    std::array<std::byte, 4 + 3 * sizeof(double)> sidn{};
    std::memset(sidn.data(), ' ', 4);
    // The doubles go out as raw bytes with no conversion, so writer and reader must share their
    // representation.
    std::memcpy(sidn.data() + 4, job.fractions.data(), 3 * sizeof(double));
    if (!harray::detail::writeRec(unit, sidn, err)) trace.trace();

}

// Both numbers come from one header and reach the job only after a good read, so they never belong
// to different subintervals.
void readSubinterval(int unit, ServantJob& job, const RoutineTrace& trace, ErrMsg& err)
{
    std::array<std::int32_t, 2> ksnt{};
    std::string longName = blanks(70);
    harray::getimc(unit, "KSNT", ksnt, 2, 1, 2, 1, longName, err);
    if (trace.failed(err)) return;
    job.ksint = ksnt[0];
    job.ksinta = ksnt[1];
}

// The group "SIDN", after the headers: read once the headers are.
void readFractions(int unit, ServantJob& job, const RoutineTrace& trace, ErrMsg& err)
{
    std::string label = blanks(4);
    harray::posfil(unit, "SIDN", label, err);
    if (trace.failed(err)) return;
    harray::detail::RecIn rec;
    int code = 0;
    harray::detail::ReadStatus st = harray::detail::readRec(unit, rec, code);
    if (st == harray::detail::ReadStatus::Ok) {
        // Checked before the copy below, which would otherwise run past a short record. With
        // 8-byte doubles, 27 bytes is an error and 28 or more is accepted.
        if (rec.left() < 4 + 3 * sizeof(double)) {
            st = harray::detail::ReadStatus::Error;
        } else {
            rec.skip(4);
            std::memcpy(job.fractions.data(), rec.at(), 3 * sizeof(double));
            return;
        }
    }
    // Reached by a failed read and by a record that is too short; a good read has returned above.
    harray::detail::reportRead(unit, st, code, err);
    trace.report(err);
}

}  // namespace

void writeServantJob(std::string_view fileName, const ServantJob& job, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWFSL"};
    // Each factor is widened before multiplying, so a large product does not overflow 32 bits. For
    // 200 rows by 3 columns msts must hold exactly 600 values. No unit is taken yet, so this
    // return has nothing to release.
    if (job.msts.size() != static_cast<std::size_t>(job.mstsRows) * static_cast<std::size_t>(job.mstsCols))
        return kTrace.internal("E-Unexpected size of first-step results", err);
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVEJOBINFO"), err);
    if (kTrace.failed(err)) return;
    const std::string name = trimmed(fileName);
    int opened = 0;
    command::opnres(unit, name, "header", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Job Info file");
    if (kTrace.checkFailed(err)) {
        // A separate message, so that freeing the unit does not disturb the open error already in
        // err.
        ErrMsg freeing;
        zvunit("end", unit, freeing);
        return;
    }
    // No test of err follows because finishExchangeFile makes it: on an error it deletes the
    // unfinished file, otherwise it closes and renames it. It frees the unit either way.
    writeJob(unit, job, kTrace, err);
    // Closed as it is: the labelled group among the headers is no header a
    // check for duplicates could read, and the headers are fixed.
    finishExchangeFile(unit, name, false, kTrace, err);
}

void pqrjsl(std::string_view action, ServantJob& job, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRJSL"};
    if (action != "psp1" && action != "cmffile" && action != "ksint" && action != "rest")
        return kTrace.internal("E-Unexpected ACTION: " + std::string(action), err);
    auto& ms = blocks::mslave();
    // The file is read quietly, as the plain binary file it is: its
    // labelled group is no Header Array, and it has no creation records
    // to look for.  Both echoes come back as they were at the end.
    int openEcho = 0;
    zvefo(openEcho, err);
    if (kTrace.failed(err)) return;
    const HeaderEchoOff headerEcho(err);
    if (kTrace.failed(err)) return;
    zvsefo(0);
    // Restores the open echo from its destructor, so that every return below is covered, including
    // those on errors.
    struct OpenEchoBack {
        int on;
        ~OpenEchoBack() { zvsefo(on); }
    } const openEchoBack{openEcho};
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVEJOBINFO"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    opflpn(unit, trimmedView(ms.thisslavejobinfofile), "old", "unformatted", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Job file");
    if (!kTrace.checkFailed(err)) {
        // One header is wanted here, and it stands before the group, so the search from the start
        // of the file cannot run into it.
        if (action == "psp1") {
            getSwitch(unit, "PSP1", "E-Unexpected integer value for MasterDoPostsimPass1", job.psp1, kTrace, err);
        } else if (action == "cmffile") {
            std::array<std::string, 1> mcmf{blanks(512)};
            std::string longName = blanks(70);
            harray::getcvc(unit, "MCMF", mcmf, 512, 1, 1, 512, longName, err);
            if (!kTrace.failed(err)) {
                job.mcmf = mcmf[0];
                ms.mastercmffile = mcmf[0];
            }
        } else {
            // In the order of the file: a search for a header must not
            // pass the group at its end.
            std::string longName = blanks(70);
            // "rest" takes the headers on both sides of KSNT; "ksint" skips these and goes from
            // KSNT straight to the group.
            if (action == "rest") {
                job.lnz1 = getOne(unit, "LNZ1", err);
                if (!kTrace.failed(err)) harray::getimc(unit, "NZBG", job.nzbg, 3, 1, 3, 1, longName, err);
                if (!kTrace.failed(err))
                    getSwitch(unit, "US48", "E-Unexpected value for USE48", job.us48, kTrace, err);
            }
            // The helpers that take kTrace record their own failures, so a plain isError() follows
            // them; kTrace.failed follows the direct reads.
            if (!err.isError()) readSubinterval(unit, job, kTrace, err);
            if (!err.isError()) {
                // The shared block changes only once both numbers have been read.
                ms.thisslaveksint = job.ksint;
                ms.thisslaveksinta = job.ksinta;
            }
            if (!err.isError() && action == "rest") {
                getSwitch(unit, "CPDA", "E-Unexpected integer value for MasterCPDOAC", job.cpda, kTrace, err);
                if (!err.isError()) {
                    // The caller must have set mstsRows and mstsCols before asking for "rest":
                    // they size the buffer here and are the shape the read expects. Earlier
                    // contents are dropped.
                    job.msts.assign(static_cast<std::size_t>(job.mstsRows) * static_cast<std::size_t>(job.mstsCols),
                                    0.0f);
                    // PSP1 stands between CPDA and MSTS in the file, and this search passes over
                    // it.
                    harray::getrmc(unit, "MSTS", job.msts, job.mstsRows, job.mstsCols, job.mstsRows, job.mstsCols,
                                   longName, err);
                }
                if (!kTrace.failed(err))
                    getSwitch(unit, "P2L2", "E-Unexpected value for PIV2LH2Valid", job.p2l2, kTrace, err);
            }
            if (!err.isError()) readFractions(unit, job, kTrace, err);
        }
        // Closed after a failed read too, with its own message so that the read's error stays in
        // err. The file is kept for later calls with other actions.
        ErrMsg closing;
        clseq(unit, "keep", closing);
    }
    // Runs whether or not the file could be opened, since the unit was taken before the attempt.
    ErrMsg freeing;
    zvunit("end", unit, freeing);
}

}  // namespace multistep
