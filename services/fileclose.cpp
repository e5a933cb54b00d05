#include "services/fileclose.hpp"

#include <cstdint>
#include <string>

#include "services/convert.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "services/jobs.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace services {

void clfile(int unit, std::string_view status, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CLFILE"};
    int stopping = 0;
    zvistp(stopping);
    const bool held = err.isError();
    const bool fatal = stopping || held;

    int connected = 0;
    zvflatun(unit, 1, "internal", connected, err);
    if (err.isError() && !fatal) {
        kTrace.trace();
        return;
    }

    bool keep = equalTrimmed(status, "keep");
    if (!keep && !equalTrimmed(status, "delete")) {
        if (!fatal) {
            zvpger(0);
            ErrMsg out;
            zvto(" Status must be lowercase 'keep' or 'delete'", out);
            kTrace.fail("E-Unexpected status", err);
            return;
        }
        ErrMsg out;
        zvto(" (In subroutine CLFILE,", out);
        zvto("  status set to 'keep' for file in fatal error situation.) ", out);
        keep = true;
    }

    // A converted copy never outlives its use.
    std::string mark = blanks(1);
    ErrMsg markErr;
    zvuni2("tempc?", unit, mark, markErr);
    bool tempCopy = false;
    if (markErr.isError()) {
        if (!fatal) {
            err = markErr;
            kTrace.trace();
            return;
        }
    } else {
        tempCopy = mark == "y";
        if (tempCopy) keep = false;
    }

    if (unitFile(unit) != nullptr) {
        IoStatus io;
        int attempt = 1;
        for (;; ++attempt) {
            if (closeUnit(unit, keep, io)) break;
            // A close that has closed the file (its removal refused) cannot
            // be tried again: its own failure is the one to report.
            if (attempt == 4 || unitFile(unit) == nullptr) {
                // Only a run already failing closes quietly: at a normal stop
                // a file that cannot be closed (a Report file whose last lines
                // could not be written) makes the run fail.
                if (held) return;
                zvtowe("t", 0, "x", "");
                zvtowe("t", 0, "x",
                       "   ** ERROR closing file attached to unit number " + rightJustified(unit, 6) + ".");
                zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(io.code, 6) + ".)");
                assign(zvbas1().iomsgstring, io.message);
                zvtios(io.code);
                kTrace.fail("E-Error closing unit", err);
                return;
            }
            zvsleep(15);
        }
        if (tempCopy) releaseConversionDirectory();
        if (attempt > 1) {
            ErrMsg out;
            zvto2i(" [CLFILE. Success with ThisTry=%i. UNIT=%i.]", R"(\x)", attempt, unit, out);
        }
    }

    ErrMsg clearErr;
    zvuni2("nottempc", unit, std::string_view(), clearErr);
    if (clearErr.isError() && !held) {
        err = clearErr;
        kTrace.trace();
    }
}

void clseq(int unit, std::string_view status, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CLSEQ"};
    int stopping = 0;
    zvistp(stopping);
    const bool goOn = stopping || err.isError();
    int connected = 0;
    zvflatun(unit, 1, "internal", connected, err);
    if (err.isError() && !goOn) {
        kTrace.trace();
        return;
    }
    if (connected) {
        zvrew(unit, err);
        if (err.isError() && !goOn) {
            kTrace.trace();
            return;
        }
    }
    clfile(unit, status, err);
    if (err.isError() && !goOn) {
        kTrace.trace();
        return;
    }
    ErrMsg markErr;
    setzvishafile(unit, 0, markErr);
    if (markErr.isError() && !goOn) {
        err = markErr;
        kTrace.trace();
    }
}

void zvrew(int unit, ErrMsg& err)
{
    IoStatus io;
    RecordFile* f = unitFile(unit);
    if (f != nullptr && f->rewind(io)) return;
    if (f == nullptr) io = ioStatusOf(kNotConnected);
    if (err.isError()) return;
    zvtowe("t", 0, "x", "");
    zvtowe("t", 0, "x", "   ** ERROR rewinding file attached to unit number " + rightJustified(unit, 6) + ".");
    zvtun(unit);
    zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(io.code, 6) + ".)");
    assign(zvbas1().iomsgstring, io.message);
    zvtios(io.code);
    RoutineTrace{"ZVREW"}.fail("E-ERROR REWINDING FILE", err);
}

void endseq(int unit, std::string_view form, int& positioned, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENDSEQ"};
    positioned = 0;
    const std::string f = lowerAscii(trimmedView(form));
    const bool formatted = f == "formatted";
    if (!formatted && f != "header" && f != "unformatted") {
        kTrace.fail("E-UNEXPECTED FILE TYPE", err);
        return;
    }
    zvrew(unit, err);
    if (kTrace.failed(err)) return;
    RecordFile* file = unitFile(unit);
    auto step = [&](IoStatus& io) {
        if (formatted) {
            std::string line;
            return file->readLine(line, io);
        }
        return file->skipRecord(io);
    };
    auto readError = [&](const IoStatus& io) {
        // The report of every failed read, which names the file and gives
        // the system's words; buffered writes that the disk refused,
        // surfacing in the read, are reported as the write error they are.
        assign(zvbas1().iomsgstring, io.message);
        zvrerr(unit, io.code, err);
        kTrace.report(err);
    };
    std::int64_t count = 0;
    for (;;) {
        IoStatus io;
        if (step(io)) {
            ++count;
            continue;
        }
        if (io.endOfFile()) break;
        readError(io);
        return;
    }
    zvrew(unit, err);
    if (kTrace.failed(err)) return;
    for (std::int64_t i = 0; i < count; ++i) {
        IoStatus io;
        if (step(io)) continue;
        if (io.endOfFile()) {
            ErrMsg out;
            zvto(R"(\n Premature end-of-file on second pass)", out);
            zvto2i("  (Unit number is %i, IOSTAT value is %i.)", R"(\x)", unit, io.code, out);
            kTrace.fail("E-Premature EOF", err);
            return;
        }
        readError(io);
        return;
    }
    positioned = 1;
}

}  // namespace services
