#include "command/closedata.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "command/datafiles.hpp"
#include "command/runfiles.hpp"
#include "harray/headerlist.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace services::switches;

using namespace services;
using namespace blocks;

namespace {

// The last subinterval that ended (accepted, under automatic accuracy) and
// the version of the updated data it wrote for the next one (8 or 9; 0
// when it wrote the updated files themselves, or none has ended).  A run
// that fails later keeps exactly that version: it holds the data the run
// had come to.
struct EndedSubinterval {
    std::int32_t subinterval = 0;
    int version = 0;
};

EndedSubinterval& endedSubinterval() { return sharedBlock<EndedSubinterval>(); }

// The data files of the run still staged: the new data files, and with
// updated true their updated versions too (the terminal-data entry's
// included).
std::vector<std::string> stagedDataFiles(bool updated)
{
    tables::Hsinc5& t = tables::hsinc5();
    std::vector<std::string> names;
    const int entries = std::min(t.mmnfl, t.numfl + 1);
    for (int i = 1; i <= entries; ++i) {
        for (int v = 1; v <= 2; ++v) {
            if (v == 1 && (i > t.numfl || !equalTrimmed(t.fltyp(i), "new"))) continue;
            if (v == 2 && !updated) continue;
            const std::string name = trimmed(t.afn(i, v));
            if (!name.empty() && isStagedFile(name) && !isKeptStagedFile(name) &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    return names;
}

// The run keeps the files: they take their final names at the run's rename
// point, with its other outputs.
void keepAll(const std::vector<std::string>& names)
{
    for (const std::string& name : names) keepStagedFile(name);
}

// Closes a unit with "delete", except that the file is kept when it is one
// of the run's original data files: those belong to the user.
void closeDeleting(int unit, ErrMsg& err)
{
    std::string name = blanks(512);
    int status = 0;
    const bool known = inquireUnitFileName(unit, name, status);
    clseq(unit, known && isOriginalDataFile(name) ? "keep" : "delete", err);
}

// Deletes a work file of the data files (an intermediate version) that is
// on the disk: through the unit that still holds it (a close that failed
// leaves the file attached to its channel), or else opened on `unit` for
// the purpose.  A file that is not there is passed over.  The run's
// message is in place for the close, so that after a failure the close
// goes on past its own errors.
void deleteWorkVersion(const std::string& name, int unit, const ErrMsg& saved)
{
    const std::string path = trimmed(name);
    if (path.empty() || isOriginalDataFile(path)) return;
    ErrMsg x = saved;
    if (const int holder = unitOfOpenFile(path); holder != 0) {
        closeDeleting(holder, x);
        return;
    }
    int opened = 0;
    int reclUsed = 0;
    ErrMsg open;
    opseq(unit, path, "wro", "unformatted", 0, reclUsed, opened, open);
    if (opened != 0) return closeDeleting(unit, x);
    removeUnopenedWorkFile(path);
}

// At the end of a complete run the intermediate versions of the data (the
// per-calculation versions of a run without final updates, the
// post-simulation job's version of the terminal data ...) are work files
// that nothing reads any more: each still on the disk goes.  Kept are the
// ones asked for: the per-calculation versions the extrapolation kept
// ("k": the options SUP, debug switch 173), and every version with debug
// switch 6 or 124; and a name that is also a data file or an updated file
// of the run is never touched (the post-simulation job reads the updated
// data as its version 3).
void removeFinishedVersions(int unit, const ErrMsg& saved)
{
    if (pqdebg()(kDebugKeepIntermediateData) != 0 || pqdebg()(kDebugKeepWorkFiles) != 0) return;
    tables::Hsinc5& t = tables::hsinc5();
    const int entries = std::min(t.mmnfl, t.numfl + 1);
    std::vector<std::string> runFiles;
    for (int i = 1; i <= entries; ++i)
        for (int v = 1; v <= 2; ++v)
            if (nblen(t.afn(i, v)) > 0) runFiles.push_back(trimmed(t.afn(i, v)));
    std::vector<std::string> done;
    for (int i = 1; i <= entries; ++i) {
        for (int v = 3; v <= tables::kFileVersions; ++v) {
            const char s = t.afs(i, v);
            if (s != 'd' && !(s == 'k' && (v < 5 || v > 7))) continue;
            const std::string name = trimmed(t.afn(i, v));
            if (name.empty() || std::find(runFiles.begin(), runFiles.end(), name) != runFiles.end() ||
                std::find(done.begin(), done.end(), name) != done.end())
                continue;
            done.push_back(name);
            deleteWorkVersion(name, unit, saved);
        }
    }
}

[[nodiscard]] bool fileNameOnUnit(int unit, std::string& name)
{
    name = blanks(512);
    int status = 0;
    return inquireUnitFileName(unit, name, status) && nblen(name) > 0;
}

// Cuts an updated Header Array file back to what stood before its "XXCR"
// record; an empty file (or one whose first record cannot be read) is left.
void truncateAtCreation(int unit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCDF"};
    RecordFile* f = unitFile(unit);
    if (f == nullptr) return;
    zvrew(unit, err);
    if (kTrace.failed(err)) return;
    IoStatus st;
    std::array<std::byte, 4> buf{};
    if (!f->readRecordPrefix(buf, st) && st.code != kShortRecord) {
        clseq(unit, "keep", err);
        if (err.isError()) kTrace.trace();
        return;
    }
    zvrew(unit, err);
    if (kTrace.failed(err)) return;
    for (;;) {
        st.clear();
        buf.fill(std::byte{' '});
        if (!f->readRecordPrefix(buf, st) && st.code != kShortRecord) {
            if (st.endOfFile()) zveofe(unit, err);
            else zvrerr(unit, st.code, err);
            kTrace.trace();
            return;
        }
        std::string tag(4, ' ');
        for (std::size_t k = 0; k < 4; ++k) tag[k] = static_cast<char>(buf[k]);
        if (equalTrimmedNoCase(tag, "XXCR")) break;
    }
    st.clear();
    if (!f->backspace(st)) {
        zvrerr(unit, st.code, err);
        kTrace.trace();
        return;
    }
    zvwndf(unit, err);
    if (!err.isError()) clseq(unit, "keep", err);
    if (err.isError()) kTrace.trace();
}

}  // namespace

void noteSubintervalEnded()
{
    const int m = pqpf1()(1);
    endedSubinterval() = {m, m == pqpf1()(2) ? 0 : (m % 2 == 1 ? 8 : 9)};
}

void pqipfl()
{
    pqlg1().word.fill(0);
    endedSubinterval() = {};
}

void pqcdf(char action, int terminalData, int perStep, int accepted, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCDF"};
    tables::Hsinc5& t = tables::hsinc5();
    const int rdun = pqun1()(6);
    const int wrun = pqun1()(7);
    const bool servant = mslave().isslave != 0;
    if (t.lfnord != 0) {
        clseq(rdun, "keep", err);
        if (kTrace.failed(err)) return;
        if (pqpostsim1().postsimPass1 != 0) {
            if (t.rdfsno != 3) return kTrace.internal("E-Expect RDFSNO=3 during PostsimPass1", err);
            char& s = t.afs(t.lfnord, 3);
            if (s == 'r') s = 'k';
            else if (s != 'k') return kTrace.internal("E-Unexpected AFS(,3) value", err);
        } else if (t.rdfsno >= 1 && t.rdfsno <= 9) {
            t.afs(t.lfnord, t.rdfsno) = t.rdfsno >= 3 && t.rdfsno <= 7 ? 'd' : 'k';
        }
        t.lfnord = 0;
    }
    if (t.lfnowr != 0) {
        if (t.lffowr == 'h') harray::clnwhf(wrun, "keep", err);
        else clseq(wrun, "keep", err);
        if (kTrace.failed(err)) return;
        if (t.wrfsno >= 1 && t.wrfsno <= 9)
            t.afs(t.lfnowr, t.wrfsno) = t.wrfsno >= 3 && t.wrfsno <= 7 && !servant ? 'd' : 'k';
        t.lfnowr = 0;
        t.lffowr = ' ';
    }
    if (action != 'c' && action != 'u' && action != 'e') return kTrace.internal("E-Unexpected PHASE", err);
    // The statements of a pass after the preliminary one have written the
    // new data files whole: they take their final names now, so that a
    // failure found after the pass (a range check) leaves them complete.
    if (action == 'c' && pqpf1()(3) >= 1) keepAll(stagedDataFiles(false));
    const int aa = pqrcw1().automaticAccuracy;
    const int rdfsno = t.rdfsno;
    t.rdfsno = 0;
    t.wrfsno = 0;
    const int m = pqpf1()(1);
    const int nsub = pqpf1()(2);
    if (action == 'e' && accepted != 0) noteSubintervalEnded();

    auto flsm = [&](int i) { return t.flsm(i); };
    auto isType = [&](int i, std::string_view ty) { return equalTrimmed(t.fltyp(i), ty); };
    auto flfm = [&](int i) { return t.flfm(i); };
    auto updated = [&](int i) { return t.fludst(i) == 'y' || isType(i, "wuv"); };

    bool textFile = false;
    for (int i = 1; i <= t.numfl; ++i)
        if (flsm(i) != 0 && flfm(i) == 't' && (isType(i, "old") || isType(i, "wuv"))) textFile = true;
    const bool stepVersions = action == 'u' && (rdfsno == 3 || rdfsno == 4) && perStep != 0;
    int handled = t.numfl;
    if ((terminalData != 0 || textFile)
        && (stepVersions || (action == 'c' && (rdfsno == 8 || rdfsno == 9)) || action == 'e')) {
        handled = t.numfl + 1;
        tstlei(t.numfl + 1, t.mmnfl, "E 1 430", err);
        if (kTrace.failed(err)) return;
    }
    for (int i = 1; i <= handled; ++i) {
        const bool extra = i > t.numfl;
        if (!extra && (flsm(i) == 0 || !(isType(i, "old") || isType(i, "wuv")) || flfm(i) != 'h')) continue;
        int v = 0;
        if (stepVersions) {
            if (!extra && !updated(i)) continue;
            v = rdfsno;
        } else {
            if (!((action == 'c' && (rdfsno == 8 || rdfsno == 9)) || action == 'e')) continue;
            if (pqdebg()(kDebugKeepIntermediateData) != 0 || cplog1().keepIntermediate != 0) continue;
            if (!extra && !updated(i)) continue;
            // The version a subinterval starts from stays until the
            // subinterval has ended (its 'e'): under automatic accuracy a
            // redo starts from it again, and a run that fails before the
            // end keeps it, the data the last subinterval to end reached.
            if (action == 'c' && (aa != 0 || nsub > 1)) continue;
            if (action == 'e' && m == 1 && accepted != 0) continue;
            if (action == 'c') v = rdfsno;
            else if (m % 2 == 1) v = accepted != 0 ? 9 : (m == nsub ? 2 : 8);
            else v = accepted != 0 ? 8 : (m == nsub ? 2 : 9);
        }
        if (extra && v == 2 && nblen(t.afn(t.numfl + 1, 2)) == 0) continue;
        pqcfn(i, v, err);
        if (kTrace.failed(err)) return;
        // The original of a file that is read but not updated serves as its
        // versions 8 and 9: it is never opened for writing here.
        if (isOriginalDataFile(t.afn(i, v))) continue;
        // A rejected try that stopped before its extrapolation (a range
        // test of an update) wrote no version: there is nothing to delete,
        // and no open to report as failed.  (The updated file itself is
        // staged: its temporary is cut back below.)
        if (v != 2 && !fileExists(trimmed(t.afn(i, v)))) continue;
        int opened = 0;
        opflpn(wrun, t.afn(i, v), "wro", "unformatted", opened, err);
        if (kTrace.failed(err)) return;
        if (opened == 0) continue;
        if (action == 'e' && aa != 0 && v == 2 && accepted == 0 && flfm(i) == 'h') {
            truncateAtCreation(wrun, err);
            if (err.isError()) return;
            continue;
        }
        clseq(wrun, "delete", err);
        if (kTrace.failed(err)) return;
        t.afs(i, v) = 'n';
        int echo = 0;
        zvefo(echo, err);
        if (!err.isError() && echo != 0) zvto("      ... and has now been deleted.", err);
        if (kTrace.failed(err)) return;
    }
}

void keepOnePassVersions(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCDF"};
    tables::Hsinc5& t = tables::hsinc5();
    int from = 0;
    int to = 0;
    zvunit("new", from, err);
    if (!err.isError()) zvunit("new", to, err);
    if (kTrace.failed(err)) return;
    for (int i = 1; i <= t.numfl && !err.isError(); ++i) {
        const bool updated = t.fludst(i) == 'y' || equalTrimmed(t.fltyp(i), "wuv");
        const std::string source = trimmed(t.afn(i, 2));
        const std::string copy = trimmed(t.afn(i, 5));
        if (t.flsm(i) == 0 || t.flfm(i) != 'h' || !updated || source.empty() || copy.empty() || copy == source ||
            isOriginalDataFile(copy) || t.afs(i, 5) == 'k')
            continue;
        int opened = 0;
        opflpn(from, source, "old", "unformatted", opened, err);
        if (err.isError() || opened == 0) break;
        opflpn(to, copy, "new", "unformatted", opened, err);
        if (err.isError() || opened == 0) {
            ErrMsg x;
            clseq(from, "keep", x);
            break;
        }
        RecordFile* in = unitFile(from);
        RecordFile* out = unitFile(to);
        std::vector<std::byte> body;
        for (IoStatus st; in != nullptr && out != nullptr; st.clear()) {
            if (!in->readRecord(body, st)) {
                if (!st.endOfFile()) zvrerr(from, st.code, err);
                break;
            }
            if (!out->writeRecord(body, st)) {
                zvwerr(to, st.code, err);
                break;
            }
        }
        ErrMsg x = err;
        clseq(from, "keep", x);
        if (err.isError()) {
            clseq(to, "delete", x);
            break;
        }
        clseq(to, "keep", err);
        if (!err.isError()) t.afs(i, 5) = 'k';
    }
    ErrMsg freeing;
    zvunit("end", from, freeing);
    zvunit("end", to, freeing);
    if (err.isError()) kTrace.trace();
}

void pqcdfe(int terminalData, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCDFE"};
    tables::Hsinc5& t = tables::hsinc5();
    const ErrMsg saved = err;
    const bool failed = saved.isError();
    err.clear();
    const int rdun = pqun1()(6);
    const int wrun = pqun1()(7);
    int spare = 0;
    zvunit("new", spare, err);
    if (err.isError()) {
        kTrace.trace();
        if (!failed) return;
        err = saved;
        return;
    }
    for (int i = 1; i <= t.mmnfl; ++i) {
        char& copy = t.fltempcopy(i);
        if (copy != 'y') continue;
        if (t.rdfsno == 1 && t.lfnord == i) {
            ErrMsg e = saved;
            clseq(rdun, "keep", e);
            if (!failed && e.isError()) {
                err = e;
                kTrace.trace();
                return;
            }
            t.lfnord = 0;
        }
        ErrMsg e;
        int opened = 0;
        int reclUsed = 0;
        opsfpn(spare, t.afn(i, 1), "old", "unformatted", 0, reclUsed, opened, e);
        if (e.isError()) {
            if (!failed) {
                err = e;
                kTrace.trace();
                return;
            }
            continue;
        }
        if (opened == 0) continue;
        e = saved;
        closeDeleting(spare, e);
        if (!failed && e.isError()) {
            err = e;
            kTrace.trace();
            return;
        }
        copy = 'n';
        if (pqdebg()(kDebugDeletedCopiesReport) != 0) {
            zvtowe("t", 0, "a", "Deleted following file - it is a temporary copy of an original file:");
            zvtowe("t", 0, "a", " " + trimmed(t.afn(i, 1)));
        }
    }
    ErrMsg e;
    zvunit("end", spare, e);
    err = saved;
    if (!failed) {
        // The run is complete: its new and updated data files are kept, and
        // take their final names with the main files in pqcmf.
        keepAll(stagedDataFiles(true));
        removeFinishedVersions(rdun, saved);
        return;
    }

    zvsefo(0);
    // A new data file of a failed run still staged is incomplete: it goes,
    // and a file of its name from before the run stays as it was.  An
    // updated data file the run has written into (being written, or closed
    // with "d" or "k": one calculation updates the final file itself) may
    // be incomplete: it is kept as "<final name>.failed", which the
    // report of retained files names, and the earlier file keeps the final
    // name.  One never written (its test open) goes.
    const std::vector<std::string> incomplete = stagedDataFiles(false);
    std::vector<std::pair<std::string, std::string>> keptAsTemporary;  // final name, temporary
    std::vector<int> closedWhole;  // entries whose updated file was closed with "k"
    auto isIncomplete = [&](const std::string& name) {
        const std::string n = trimmed(name);
        return std::find(incomplete.begin(), incomplete.end(), n) != incomplete.end();
    };
    auto discard = [](const std::string& name) {
        // A file the run made but never wrote goes without a word.
        const bool written = stagedFileGrew(name);
        discardStagedFile(name);
        if (written) reportIncompleteDeleted(name);
    };
    for (const std::string& name : incomplete) discard(name);
    for (int i = 1; i <= std::min(t.mmnfl, t.numfl + 1); ++i) {
        const std::string name = trimmed(t.afn(i, 2));
        if (name.empty() || !isStagedFile(name) || isKeptStagedFile(name)) continue;
        const bool held = t.lfnowr == i && t.wrfsno == 2;
        if (held || t.afs(i, 2) == 'd' || t.afs(i, 2) == 'k') {
            keptAsTemporary.emplace_back(name, keepStagedAsFailed(name));
            if (t.afs(i, 2) == 'k') closedWhole.push_back(i);
        } else {
            discard(name);
        }
    }
    const int handled = std::min(t.mmnfl, t.numfl + 1);
    // A calculation's own version (".ud5" to ".ud7") closed and kept for a
    // later subinterval: after a failure no subinterval reads it, so it is
    // a work file like the rest.
    auto calculationsOwnKept = [&](int i, int v) { return failed && v >= 5 && v <= 7 && t.afs(i, v) == 'k'; };
    // Of the versions between subintervals (".ud8", ".ud9") a failed run
    // keeps the one its last subinterval to end wrote (none when none
    // ended): the others (the start of a subinterval that ended since, a
    // rejected try's, one begun in the subinterval that failed) go.
    const int keptVersion = endedSubinterval().version;
    auto betweenSubintervals = [&](int i, int v) {
        const char s = t.afs(i, v);
        return failed && (v == 8 || v == 9) && v != keptVersion && (s == 'k' || s == 'd');
    };
    auto fludst = [&](int i) { return t.fludst(i); };
    auto isWuv = [&](int i) { return equalTrimmed(t.fltyp(i), "wuv"); };
    auto retained = [&](int unit) {
        ErrMsg x = saved;
        zviefn(0, unit, "%%Information. Retained (possibly incomplete) file", x);
    };
    // Opens version v of entry i on RDUN and keeps (1, 2) or deletes it.
    auto settle = [&](int i, int v, char form) {
        if (isIncomplete(t.afn(i, v))) return;
        if (v > 2) {
            deleteWorkVersion(t.afn(i, v), rdun, saved);
            // Gone, or named: not kept, whichever process made it (a
            // master's end keeps of its servants' versions those still
            // kept here).
            t.afs(i, v) = 'n';
            return;
        }
        int opened = 0;
        int reclUsed = 0;
        ErrMsg x = saved;
        ErrMsg open;
        std::string onDisk = trimmed(t.afn(i, v));
        for (const auto& [final, temp] : keptAsTemporary)
            if (final == onDisk) onDisk = temp;
        // None of the run's is known to be there: its line has said so.
        if (onDisk.empty()) return;
        opseq(rdun, onDisk, "wro", form == 't' ? "formatted" : "unformatted", 0, reclUsed, opened, open);
        if (opened == 0) return;
        retained(rdun);
        clseq(rdun, "keep", x);
    };
    if (tables::hsinc1().isextp == 0) {
        if (t.lfnord != 0) {
            if (t.rdfsno < 1 || t.rdfsno > 9 || t.afs(t.lfnord, t.rdfsno) != 'r') {
                zvtowe("t", 0, "a", "[Inconsistent LFNORD]");
            } else {
                ErrMsg x = saved;
                const int f = t.rdfsno;
                if (f == 1) clseq(rdun, "keep", x);
                else if (f == 3) {
                    if (pqpostsim1().postsimPass1 == 0) zvtowe("t", 0, "a", " ?? [Expected PostsimPass1 true when RDFSNO=3]");
                    clseq(rdun, "keep", x);
                } else if ((f == 8 || f == 9) &&
                           (f == keptVersion || (t.lfnord <= t.numfl && fludst(t.lfnord) != 'y' && !isWuv(t.lfnord)))) {
                    clseq(rdun, "keep", x);
                } else {
                    closeDeleting(rdun, x);
                }
            }
        }
        if (t.lfnowr != 0) {
            if (t.wrfsno < 1 || t.wrfsno > 9 || t.afs(t.lfnowr, t.wrfsno) != 'w') {
                zvtowe("t", 0, "a", "[Inconsistent LFNOWR]");
            } else if (isIncomplete(t.afn(t.lfnowr, t.wrfsno))) {
                // Closed and deleted above.
            } else {
                ErrMsg x = saved;
                if (t.wrfsno == 1 || t.wrfsno == 2) {
                    retained(wrun);
                    clseq(wrun, "keep", x);
                } else {
                    closeDeleting(wrun, x);
                }
            }
        }
        char form = 'h';
        for (int i = 1; i <= handled; ++i) {
            for (int v = 1; v <= tables::kFileVersions; ++v) {
                if (t.afs(i, v) != 'd' && !calculationsOwnKept(i, v) && !betweenSubintervals(i, v)) continue;
                if ((v == 8 || v == 9) && v == keptVersion) continue;
                if (i <= t.numfl) form = t.flfm(i);
                else if (terminalData != 0) form = v == 2 ? 't' : 'h';
                else zvtowe("t", 0, "a", "[EXTIF problem]");
                settle(i, v, form);
            }
        }
    } else {
        static constexpr std::array<int, 6> versions{2, 5, 6, 7, 8, 9};
        for (int i = 1; i <= handled; ++i) {
            for (int v : versions) {
                const char s = t.afs(i, v);
                if (s == 'r' || s == 'w') {
                    const int word = v == 5 ? 19 : v == 6 ? 20 : v == 7 ? 21 : 22;
                    ErrMsg x = saved;
                    std::string name;
                    if (!fileNameOnUnit(pqun1()(word), name)) continue;
                    if (s == 'r' && v == keptVersion) clseq(pqun1()(word), "keep", x);
                    else closeDeleting(pqun1()(word), x);
                } else if ((v == 8 || v == 9) && v == keptVersion) {
                    // Kept, and named below.
                } else if (s == 'd' || calculationsOwnKept(i, v) || betweenSubintervals(i, v)) {
                    char form = 'h';
                    if (v == 2) form = i > t.numfl ? 't' : t.flfm(i);
                    settle(i, v, form);
                }
            }
        }
    }
    // Closed whole or not, an updated file the run wrote into is reported
    // under the name it is kept by.
    for (const int i : closedWhole) settle(i, 2, i > t.numfl ? 't' : t.flfm(i));
    // The version its last subinterval to end wrote, each named.
    if (keptVersion != 0) {
        std::vector<std::string> named;
        for (int i = 1; i <= handled; ++i) {
            const std::string name = trimmed(t.afn(i, keptVersion));
            if (name.empty() || isOriginalDataFile(name) || !fileExists(name) ||
                std::find(named.begin(), named.end(), name) != named.end())
                continue;
            named.push_back(name);
            zvtowe("t", 0, "x",
                   " (This failed run keeps '" + name + "': the data that subinterval " +
                       std::to_string(endedSubinterval().subinterval) + ", the last to end, reached.)");
        }
    }
    err = saved;
}

}  // namespace command
