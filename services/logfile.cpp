#include "services/logfile.hpp"

#include <string>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/units.hpp"

namespace services {
namespace {

constexpr int kTempLogAttempts = 200;

RecordFile* fileOn(int unit)
{
    if (unit < kFirstUnit || unit > kLastUnit) return nullptr;
    return zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file.get();
}

// Writes one line to the unit's file; a failure is reported as a write error.
bool writeLineTo(int unit, std::string_view line, ErrMsg& err)
{
    RecordFile* f = fileOn(unit);
    IoStatus st;
    if (f != nullptr && f->writeLine(line, st)) return true;
    zvwerr(unit, f == nullptr ? 9 : st.code, err);
    return false;
}

}  // namespace

void zvtlog(std::string_view identity, ErrMsg& err)
{
    int unit = 0;
    zvunit("new", unit, err);
    if (err.isError()) { peret("ZVTLOG"); return; }
    std::string suffix = blanks(12);
    int suffixLength = 0;
    zvsuf("log", suffix, suffixLength, err);
    if (err.isError()) { peret("ZVTLOG"); return; }
    const std::string_view logSuffix = std::string_view(suffix).substr(0, static_cast<std::size_t>(suffixLength));

    zvsefo(0);
    std::string name = blanks(512);
    std::string previous = blanks(512);
    int opened = 0;
    for (int attempt = 1; attempt <= kTempLogAttempts && opened == 0; ++attempt) {
        zvtmn2(logSuffix, previous, name, err);
        if (err.isError()) { peret("ZVTLOG"); return; }
        int reclUsed = 0;
        opseq2(unit, trimmedView(name), "nwk", "formatted", 0, reclUsed, opened, 0, err);
        if (err.isError()) { peret("ZVTLOG"); return; }
        previous = name;
    }
    zvsefo(1);
    if (opened == 0) {
        err.set("E-Unable to open temporary log file");
        peretm("ZVTLOG", err);
        return;
    }
    zvslog(1, unit, "b", err);
    if (err.isError()) { peret("ZVTLOG"); return; }

    std::string stamp = blanks(40);
    zvtdc(stamp, err);
    if (err.isError()) { peret("ZVTLOG"); return; }
    std::string release = blanks(70);
    relinf(release, err);
    zvtog("f", unit, R"(\n This VARNOCK log file was created %t by the program)",
          R"(\n  %t\n which accesses some of the routines in)", R"( the VARNOCK software release\n  %t\n)",
          stamp, padded(identity, 70), release, 0, 0, 0.0f, 0.0f, err);
    if (err.isError()) peret("ZVTLOG");
}

void zvplog(int newUnit, ErrMsg& err)
{
    int silent = 0;
    zvsil(silent, err);
    if (err.isError()) { peret("ZVPLOG"); return; }
    std::string letter = blanks(1);
    int tempUnit = 0;
    zvlog(letter, tempUnit, err);
    if (err.isError()) { peret("ZVPLOG"); return; }
    if (letter != (silent != 0 ? "l" : "b")) {
        err.set("E-Unexpected TLOGCH");
        zvpger(0);
        peretm("ZVPLOG", err);
        return;
    }
    if (!writeLineTo(tempUnit, kLogTakeOverMarker, err)) { peret("ZVPLOG"); return; }
    zvrew(tempUnit, err);
    if (err.isError()) { peret("ZVPLOG"); return; }

    RecordFile* temp = fileOn(tempUnit);
    std::string line;
    for (;;) {
        IoStatus st;
        if (temp == nullptr || !temp->readLine(line, st)) {
            if (st.endOfFile()) {
                zvto2(R"(\n  **STOP since end of file reached during)",
                      R"(\n    a read statement from unit number %i.)", " ", " ", tempUnit, 0, err);
                err.set("E--END OF FILE DURING READ");
            } else {
                zvto2(R"(\n  **STOP since error during read from unit number %i.)",
                      R"(\n     (IOSTAT value is %i.))", " ", " ", tempUnit, temp == nullptr ? 9 : st.code, err);
                err.set("E--READ ERROR");
            }
            peretm("ZVPLOG", err);
            return;
        }
        if (line.size() > 1024) line.resize(1024);
        if (equalTrimmed(line, kLogTakeOverMarker)) break;
        // Lines are kept without trailing blanks; a blank line keeps one.
        if (!writeLineTo(newUnit, trimmedView(padded(line, std::max<std::size_t>(line.size(), 1))), err)) {
            peret("ZVPLOG");
            return;
        }
    }
    clseq(tempUnit, "delete", err);
    if (err.isError()) peret("ZVPLOG");
}

void zvtlg(int& inUse, int keep, ErrMsg& err)
{
    if (inUse != 0) {
        std::string letter = blanks(1);
        int unit = 0;
        zvlog(letter, unit, err);
        if (err.isError()) { peret("ZVTLG"); return; }
        if (letter != "b") {
            err.set("E-Unexpected TLOGCH");
            zvpger(0);
            peretm("ZVTLG", err);
            return;
        }
        if (keep == 0) {
            clseq(unit, "delete", err);
            if (err.isError()) { peret("ZVTLG"); return; }
            zvslog(0, unit, "n", err);
            if (err.isError()) { peret("ZVTLG"); return; }
        }
        inUse = 0;
    }
    zvlfrp(err);
    if (err.isError()) peret("ZVTLG");
}

void zvlfrp(ErrMsg& err)
{
    int stopping = 0;
    zvistp(stopping);
    const bool lenient = stopping != 0 || err.isError();
    ErrMsg own;
    ErrMsg& e = lenient ? own : err;
    int on = 0;
    int rptUnit = 0;
    zvrpt(on, rptUnit, e);
    if (e.isError()) {
        if (!lenient) peret("ZVLFRP");
        return;
    }
    if (on == 0) return;
    std::string letter = blanks(1);
    int logUnit = 0;
    zvlog(letter, logUnit, e);
    if (e.isError()) {
        if (!lenient) peret("ZVLFRP");
        return;
    }
    if (letter == "n") return;
    zvfnrp("Log file", logUnit, e);
    if (e.isError() && !lenient) peret("ZVLFRP");
}

void zvaptf(int outUnit, std::string_view fileName, ErrMsg& err)
{
    int unit = 0;
    zvuni2("new", unit, std::string_view("TXTFIL"), err);
    if (err.isError()) { peret("ZVAPTF"); return; }
    int opened = 0;
    opflpn(unit, fileName, "old", "formatted", opened, err);
    if (err.isError()) { peret("ZVAPTF"); return; }
    if (opened == 0) {
        zvunit("end", unit, err);
        err.set("E-Unable to open old text file");
        peretm("ZVAPTF", err);
        return;
    }
    zvrew(unit, err);
    if (err.isError()) { peret("ZVAPTF"); return; }
    RecordFile* in = fileOn(unit);
    std::string line;
    for (;;) {
        IoStatus st;
        if (in == nullptr || !in->readLine(line, st)) {
            if (st.endOfFile()) break;
            zvrerr(unit, in == nullptr ? 9 : st.code, err);
            peret("ZVAPTF");
            return;
        }
        if (line.size() > 256) line.resize(256);
        if (!writeLineTo(outUnit, trimmedView(line.empty() ? std::string(" ") : line), err)) {
            peret("ZVAPTF");
            return;
        }
    }
    clseq(unit, "keep", err);
    if (err.isError()) { peret("ZVAPTF"); return; }
    zvunit("end", unit, err);
    if (err.isError()) peret("ZVAPTF");
}

}  // namespace services
