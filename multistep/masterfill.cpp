#include "multistep/masterfill.hpp"

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <span>
#include <vector>

#include "blocks/mslave.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "command/cmfreader.hpp"
#include "command/runfiles.hpp"
#include "harray/headerlist.hpp"
#include "harray/typedio.hpp"
#include "multistep/servantjob.hpp"
#include "multistep/servants.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace multistep {

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQWFSL"};

// A file of the master's in a servant directory removed, as a leaf of the
// directory held (the master's own, locked for the run).
void removeInServantDirectory(const std::string& path)
{
    if (const RunFolder* folder = folderOfFile(path)) (void)::unlinkat(folder->fd, leafName(path).c_str(), 0);
}

// Copies a file into a servant directory: under a temporary name first,
// renamed into place when complete, so the servant never reads a part.
// Both names are leaves of the servant directory held; a file the master
// has open is copied from its unit's descriptor.
void copyInto(const std::string& from, const std::string& to, ErrMsg& err)
{
    const std::string temporary = to + ".tmp";
    zvcpfl(from, temporary, err);
    if (kTrace.failed(err)) return;
    if (renameLeaf(temporary, to) != 0) {
        removeInServantDirectory(temporary);
        return kTrace.fail("E-Unable to copy file", err);
    }
}

// The Command file into a servant directory: the bytes the run read at
// its start (never the file its name leads to now, which may have been
// saved over since), written under a temporary name made exclusively and
// renamed into place when whole.
void writeCommandFileInto(const std::string& commandFile, const std::string& to, ErrMsg& err)
{
    const std::string temporary = to + ".tmp";
    OpenRequest request;
    request.path = temporary;
    request.access = FileAccess::Stream;
    request.form = FileForm::Unformatted;
    request.status = FileStatus::New;
    request.action = FileAction::Write;
    IoStatus st;
    std::unique_ptr<RecordFile> file = RecordFile::open(request, st);
    const std::string& bytes = command::commandFileBytes();
    const bool written = file != nullptr && file->writeStream(std::as_bytes(std::span(bytes)), st) && file->close(true, st);
    if (!written) {
        // What this run made goes; a file that stood at the name stays.
        if (file != nullptr) {
            file.reset();
            removeInServantDirectory(temporary);
        }
        ErrMsg out;
        zvto2(R"(\n Unable to copy file "%t")", R"(\n to "%t".)", commandFile, temporary, 0, 0, out);
        zvto1(" (%t)", st.message, 0, out);
        return kTrace.fail("E-Unable to copy file", err);
    }
    if (renameLeaf(temporary, to) != 0) {
        removeInServantDirectory(temporary);
        return kTrace.fail("E-Unable to copy file", err);
    }
}

// Copies one of the master's files, open on its unit, from the descriptor
// it was opened through (its buffered writes handed over first: no name is
// read again), and rewinds the unit, as the file's next user expects it.
// A copy that fails still leaves the file on its unit, so that the run's
// end deals with it as with every file of that unit (a work file deleted,
// an output staged or kept).
void copyOpenFile(const MasterFile& f, const std::string& to, ErrMsg& err)
{
    ErrMsg copying;
    copyInto(trimmed(f.name), to, copying);
    zvrew(f.unit, err);
    if (kTrace.failed(err)) return;
    if (copying.isError()) err = copying;
}

std::string auxSuffix(std::string_view caller, std::string_view pqKind, std::string_view hsKind, ErrMsg& err)
{
    std::string suffix = blanks(8);
    int length = 0;
    zvsuf(caller == "pq" ? pqKind : hsKind, suffix, length, err);
    return trimmed(suffix);
}

// The sets the servant takes instead of working them out.
void writeSetFile(const std::string& name, ErrMsg& err)
{
    const auto& h = tables::hsinc5();
    const auto& h1 = tables::hsinc1();
    const auto& stel = tables::hsinc3().stel;
    const auto& ssmp = tables::hsinc6().ssmp;
    const std::int32_t elements = blocks::pqtpei().namesInUse;
    const std::int32_t maps = blocks::pqtpsi().nssmp;
    if (h.ssz.size() < h.numst || h.elad.size() < h.numst || stel.size() < elements || ssmp.size() < maps ||
        h.ssios.size() < h.numss || h.ssmpst.size() < h.numss + 1 || h1.rdtxor.size() < h1.numrd ||
        h1.rdlnm.size() < h1.numrd)
        return kTrace.internal("E-Set tables smaller than their counts", err);
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVESETINFO"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    command::opnres(unit, name, "header", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Set file");
    if (kTrace.checkFailed(err)) {
        ErrMsg freeing;
        zvunit("end", unit, freeing);
        return;
    }
    auto ints = [&](std::string_view header, const std::int32_t* v, std::int32_t n, std::string_view longName) {
        if (err.isError()) return;
        const std::int32_t rows = std::max(1, n);
        std::vector<std::int32_t> copy(static_cast<std::size_t>(rows), 0);
        std::copy_n(v, n, copy.begin());
        harray::putim(unit, header, copy, rows, 1, rows, 1, longName, err);
    };
    ints("SSZ", h.ssz.data(), h.numst, "SSZ - set sizes");
    ints("ELAD", h.elad.data(), h.numst, "ELAD");
    if (!err.isError()) {
        std::vector<std::string> names(stel.data(), stel.data() + elements);
        if (names.empty()) names.push_back(blanks(12));
        harray::putcv(unit, "STEL", names, 12, 1, static_cast<std::int32_t>(names.size()), 12, "STEL", err);
    }
    ints("SSMP", ssmp.data(), maps, "SSMAP");
    ints("SSIO", h.ssios.data(), h.numss, "SSIOS");
    ints("SSMS", h.ssmpst.data(), h.numss + 1, "SSMPST");
    if (!err.isError()) {
        std::vector<std::string> orders, longNames;
        for (std::int32_t i = 0; i < std::max(1, h1.numrd); ++i) {
            orders.emplace_back(1, i < h1.numrd ? h1.rdtxor.data()[i] : ' ');
            longNames.push_back(i < h1.numrd ? padded(h1.rdlnm.data()[i], 70) : blanks(70));
        }
        const auto n = static_cast<std::int32_t>(orders.size());
        harray::putcv(unit, "RDTX", orders, 1, 1, n, 1, "RDTXOR", err);
        if (!err.isError()) harray::putcv(unit, "RDLN", longNames, 70, 1, n, 70, "RDLNM", err);
    }
    if (err.isError()) kTrace.trace();
    finishExchangeFile(unit, name, true, kTrace, err);
}

// The servant's Shock Work file: a copy of the master's in its one layout,
// with the pivot threshold after it ("UVAL").
// The servant's Shock Work file: the master's closure lists as it holds
// them and the shock values in use on its own file, under "SHOC" (what a
// servant reads) and again under "SHCI" (what its passes read while its
// complementarity switch is on), then the pivot threshold.
void writeShockWork(const MasterFiles& f, const std::string& to, ErrMsg& err)
{
    const std::string temporary = to + ".tmp";
    std::vector<float> values;
    if (!tryAllocate(values, std::max<std::int32_t>(1, std::max(f.shockRoom, f.shocks)), 0.0f))
        return kTrace.noMemory(err);
    closure::readShockValues(f.swk.unit, closure::shocksInUseHeader(), values, f.shocks, kTrace, err);
    if (err.isError()) return;
    int unit = 0;
    zvuni2("new", unit, std::string_view("SLAVESWK"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    opflpn(unit, temporary, "new", "unformatted", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Top-Solution file");
    if (!kTrace.checkFailed(err)) {
        closure::ShockFileContent content;
        content.variables = f.variables;
        content.shock = values;
        content.total = f.shocks;
        content.exogenous = f.exogenous;
        content.endogenous = f.endogenous;
        content.shocked = f.shocked;
        closure::writeShockFile(unit, content, err);
        (void)kTrace.failed(err);
        ErrMsg closing = err;
        clseq(unit, "keep", closing);
        if (!err.isError()) err = closing;
    }
    if (!err.isError()) opflpn(unit, temporary, "wro", "header", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Unable to open Slave Top-Solution file");
    if (!kTrace.checkFailed(err)) {
        int positioned = 0;
        endseq(unit, "header", positioned, err);
        const std::array<float, 1> u{f.pivotThreshold};
        if (!kTrace.failed(err)) harray::putrm(unit, "UVAL", u, 1, 1, 1, 1, "UMA28", err);
        (void)kTrace.failed(err);
        ErrMsg closing = err;
        clseq(unit, "keep", closing);
        if (!err.isError()) err = closing;
    }
    ErrMsg freeing;
    zvunit("end", unit, freeing);
    if (err.isError()) {
        removeInServantDirectory(temporary);
        return;
    }
    if (renameLeaf(temporary, to) != 0) return kTrace.fail("E-Unable to open Slave Top-Solution file", err);
    // Made in place, it is a listed work file: in the servant folder under
    // its protocol name it is the folder's, which the master removes whole,
    // and its descriptor is not held beyond.
    forgetSignalCleanupFile(temporary);
}

void fillSlot(const MasterFiles& f, int k, ErrMsg& err)
{
    const auto& n = blocks::mslave().slave[static_cast<std::size_t>(k - 1)];
    // 1. SLC copy.
    if (!f.slc.inUse) return kTrace.internal("E-Expect SLCOP to be true", err);
    copyOpenFile(f.slc, trimmed(n.slcinfofile), err);
    if (err.isError()) return;
    int positioned = 0;
    endseq(f.slc.unit, "header", positioned, err);
    if (kTrace.failed(err)) return;
    if (positioned == 0) return kTrace.fail("E-Could not go to end of SLC file", err);
    // 2. Slave Set file.
    writeSetFile(trimmed(n.setinfofile), err);
    if (err.isError()) return;
    // 3. Shock Work file.
    writeShockWork(f, trimmed(n.swkfile), err);
    if (err.isError()) return;
    // 4. Command file.
    writeCommandFileInto(trimmed(f.commandFile), trimmed(n.cmffile), err);
    if (err.isError()) return;
    // 5, 6. Auxiliary files.
    if (f.caller != "pq" && f.caller != "hs") return kTrace.internal("E-Unexpected CALLER: " + f.caller, err);
    const std::string axs = auxSuffix(f.caller, "axs", "hss", err);
    const std::string axt = auxSuffix(f.caller, "axt", "hst", err);
    if (kTrace.failed(err)) return;
    const std::string stem = trimmed(f.auxStem);
    copyOpenFile({true, f.axsUnit, stem + axs}, trimmed(n.xsfile) + axs, err);
    if (err.isError()) return;
    copyOpenFile({true, f.axtUnit, stem + axt}, trimmed(n.xtfile) + axt, err);
    if (err.isError()) return;
    // 7. Job Info file.
    ServantJob job;
    job.mcmf = padded(f.commandFile, 512);
    job.lnz1 = f.usesMa48 && f.reusePivots ? f.lhsNonzeros1 : 0;
    job.nzbg = f.nonzeroSizes;
    job.us48 = f.usesMa48 ? 1 : 0;
    job.ksint = f.ksint;
    job.ksinta = f.ksinta;
    job.fractions = f.fractions;
    job.cpda = f.complementarity ? 1 : 0;
    job.psp1 = f.postsimPass1 ? 1 : 0;
    job.p2l2 = f.pivots2Valid ? 1 : 0;
    const auto& h = tables::hsinc5();
    const auto& src = k == 1 ? h.cumcol : h.mstsol;
    const std::int64_t declRows = k == 1 ? h.cumcol.extent(1) : h.dim1Mstsol;
    const std::int64_t declCols = h.mmsbt + 1;
    const std::int64_t offset = k == 1 ? 0 : declRows * declCols * (k - 1);
    const std::int32_t totrow = tables::hsinc1().totrow;
    job.mstsRows = totrow;
    job.mstsCols = h.nsubto + 1;
    if (totrow > declRows || offset + declRows * declCols > src.size())
        return kTrace.internal("E-Unexpected size of first-step results", err);
    job.msts.resize(static_cast<std::size_t>(job.mstsRows) * static_cast<std::size_t>(job.mstsCols));
    for (std::int32_t c = 0; c < job.mstsCols; ++c)
        for (std::int32_t r = 0; r < job.mstsRows; ++r)
            job.msts[static_cast<std::size_t>(c) * job.mstsRows + r] = src.data()[offset + c * declRows + r];
    writeServantJob(trimmed(n.jobinfofile), job, err);
    if (kTrace.failed(err)) return;
    // 8. Work files.
    if (f.sbt.inUse) {
        std::string sbtName = blanks(512);
        zvchsf(trimmedView(f.swk.name), ".swk", ".sbt", sbtName, err);
        if (kTrace.failed(err)) return;
        copyOpenFile({true, f.sbt.unit, trimmed(sbtName)}, trimmed(n.sbtfile), err);
        if (err.isError()) return;
    }
    copyOpenFile(f.pwk, trimmed(n.pwkfile), err);
    if (err.isError()) return;
    if (f.iwk.inUse) copyOpenFile(f.iwk, trimmed(n.iwkfile), err);
    if (err.isError()) return;
    if (f.ens.inUse) copyOpenFile(f.ens, trimmed(n.ensfile), err);
    if (err.isError()) return;
    if (f.pns.inUse) copyOpenFile(f.pns, trimmed(n.pnsfile), err);
}

}  // namespace

void pqwfsl(const MasterFiles& files, ErrMsg& err)
{
    int echo = 0;
    zvefo(echo, err);
    zvsefo(0);
    for (int k = 1; k <= 3 && !err.isError(); ++k) {
        if (blocks::mslave().dokmstslbyslave[static_cast<std::size_t>(k - 1)] == 0) continue;
        fillSlot(files, k, err);
    }
    zvsefo(echo);
}

}  // namespace multistep
