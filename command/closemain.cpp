#include "command/closemain.hpp"

#include <filesystem>
#include <system_error>

#include "blocks/e2wk.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqslc2.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/rdti.hpp"
#include "command/runfiles.hpp"
#include "harray/headerlist.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"

namespace command {

using namespace services::switches;

using namespace services;
using namespace blocks;

namespace {

// The line that names the Command file ends the run's account of its
// files once: a run whose closing of its files failed (at its rename
// point) closes them again in its error exit, without the line.
struct ClosingLines {
    bool inputsSaid = false;
};

ClosingLines& closingLines()
{
    static ClosingLines lines;
    return lines;
}

const bool kRegistered = registerReset([] { closingLines() = ClosingLines{}; });

struct Closer {
    ErrMsg& err;
    bool failed = false;
    std::string work = "delete";

    // Runs a close or report with the message of a failed run in place, so
    // that it goes on past its own errors; a new failure sets the state.
    template <class F>
    void step(F&& f)
    {
        ErrMsg e = failed ? err : ErrMsg();
        f(e);
        if (e.isError() && !failed) {
            err = e;
            failed = true;
        }
    }

    void close(int unit, std::string_view status, std::int32_t& open, bool viaClfile = false)
    {
        step([&](ErrMsg& e) {
            if (viaClfile) clfile(unit, status, e);
            else clseq(unit, status, e);
        });
        open = 0;
    }

    // A new Header Array file closed through its header check.  The check
    // reads the file back, which no read does with a failed run's message
    // in place: it runs on a message of its own, its failure becomes the
    // routine's, and the file is closed even then.  A file whose check or
    // close failed is not whole, and the staging is told so.
    void closeHeaderFile(int unit, std::int32_t& open)
    {
        const std::string name = nameOn(unit);
        ErrMsg e;
        harray::clnwhf(unit, "keep", e);
        if (e.isError()) {
            if (!failed) {
                err = e;
                failed = true;
            }
            ErrMsg pending = err;
            clseq(unit, "keep", pending);
        }
        open = 0;
        stagedFileClosed(name, !e.isError() && unitFile(unit) == nullptr);
    }

    // The final name of the file on a unit.
    static std::string nameOn(int unit)
    {
        std::string name;
        std::string access;
        (void)inquireUnit(unit, name, access);
        return name;
    }

    // A file the run keeps: closed, and the staging told what the close
    // did.  The rename point decides from that: a file closed whole takes
    // its name there, one still open (its last writes refused) goes there,
    // and then none of the run's files takes its final name.
    void keep(int unit, std::int32_t& open)
    {
        const std::string name = nameOn(unit);
        close(unit, "keep", open);
        stagedFileClosed(name, unitFile(unit) == nullptr);
    }

    void report(int unit, std::string_view text)
    {
        step([&](ErrMsg& e) {
            if (failed) return;
            zviefn(0, unit, text, e);
        });
    }

    void reportLine(std::string_view text, int unit)
    {
        step([&](ErrMsg& e) {
            if (failed) return;
            zvfnrp(text, unit, e);
        });
    }

    void internal(std::string_view message)
    {
        zvpger(0);
        if (!failed) {
            err.set(message);
            failed = true;
        }
        ErrMsg m(message);
        RoutineTrace{"PQCMF"}.report(m);
    }
};

void summary(const MainFileArgs& a, int unit)
{
    auto line = [&](std::string text) {
        if (text.size() > 80) text.resize(80);
        zvtowe("f", unit, "a", text);
    };
    line("Cumulative solutions = yes");
    line("Individual solutions = no");
    line(std::string("Subtotal solutions = ") + (a.nsubto != 0 ? "yes" : "no"));
    line(std::string("Levels solutions = ") + (a.levels != 0 ? "yes" : "no"));
    line("Levels STLV = yes");
    line("Number multistep solutions = " + std::to_string(a.multiStep));
    for (int k = 1; k <= a.multiStep && k <= 3; ++k)
        line("Solution steps " + std::to_string(k) + " = " + std::to_string(a.steps[static_cast<std::size_t>(k - 1)]));
    line("Number subintervals = " + std::to_string(a.subintervals));
    line("Solution method = " + trimmed(a.method));
    line(std::string("Automatic accuracy = ") + (a.automaticAccuracy != 0 ? "yes" : "no"));
    line("Number complementarities = " + std::to_string(a.complementarities));
}

}  // namespace

void pqcmf(const MainFileArgs& a, ErrMsg& err)
{
    Closer c{err};
    c.failed = err.isError();
    c.work = pqdebg()(kDebugKeepWorkFiles) != 0 ? "keep" : "delete";
    Pqlg1& lg = pqlg1();
    Pqun1& un = pqun1();
    auto open = [&](int word) -> std::int32_t& { return lg(word); };

    if (open(lg1::kAuxStatementOpen)) c.close(un(un1::kAuxStatement), "keep", open(lg1::kAuxStatementOpen));
    if (open(lg1::kAuxTableOpen)) c.close(un(un1::kAuxTable), "keep", open(lg1::kAuxTableOpen));
    if (open(lg1::kCwkOpen)) c.close(un(10), "delete", open(lg1::kCwkOpen), true);
    if (rdti().open) c.close(rdti().unit, "delete", rdti().open);
    Pqbas1& b = pqbas1();
    if (b.assertfailopen) {
        if (b.assertfailheaders > 0) c.keep(b.assertfailunit, b.assertfailopen);
        else c.close(b.assertfailunit, "delete", b.assertfailopen);
    }
    if (open(lg1::kDwkOpen)) c.close(un(17), "delete", open(lg1::kDwkOpen), true);

    // Equations file.  The run's flag of an existing Equations file is set
    // only once its SLC file is open too; a run that stops between the two
    // opens (or later in the opening of its files) still has the old file
    // open for reading.  That file is the user's input: only a new file of
    // this run, written under its temporary name, is ever deleted here.
    if (open(lg1::kEquationsOpen)) {
        const int unit = un(1);
        if (a.existingEquations != 0 || !isStagedFile(Closer::nameOn(unit))) {
            c.close(unit, "keep", open(lg1::kEquationsOpen));
        } else if (open(lg1::kEquationsComplete)) {
            const std::int32_t d9 = pqdebg()(kDebugDeleteNewEquationsFile);
            if (d9 == 0) {
                c.report(unit, "New Equations file is");
                c.keep(unit, open(lg1::kEquationsOpen));
            } else if (d9 > 0) {
                c.report(unit, "Deleted new Equations file");
                c.close(unit, "delete", open(lg1::kEquationsOpen));
            }
        } else {
            if (!c.failed) c.internal("E-EQS should be kept");
            c.close(unit, "delete", open(lg1::kEquationsOpen));
            zvtowe("t", 0, "a", "(Incomplete new Equations file has been deleted.)");
        }
    }
    if (open(lg1::kExistingSlcOpen)) {
        if (a.existingEquations != 0) c.close(un(5), "keep", open(lg1::kExistingSlcOpen));
        else if (!c.failed) c.internal("E-BCVOP should not be true if USOEBC is false");
    }
    // Solution file.
    if ((a.simulating != 0 || a.thirdProgramFlag != 0) && open(lg1::kSolutionOpen)) {
        const int unit = un(12);
        if (a.stoppedAfterClosure != 0) {
            c.close(unit, "delete", open(lg1::kSolutionOpen));
        } else if (!open(lg1::kSolutionComplete)) {
            if (c.failed) c.close(unit, "delete", open(lg1::kSolutionOpen));
            else c.internal("E-SLN should be kept");
        } else {
            c.report(unit, "Solution file is");
            c.reportLine("Solution file", unit);
            int rpt = 0;
            int rptUnit = 0;
            ErrMsg e;
            zvrpt(rpt, rptUnit, e);
            if (!e.isError() && rpt != 0) summary(a, rptUnit);
            const std::string name = Closer::nameOn(unit);
            if (equalTrimmed(zvbas1().programslfilewritetype, "ha")) {
                c.closeHeaderFile(unit, open(lg1::kSolutionOpen));
            } else {
                c.keep(unit, open(lg1::kSolutionOpen));
            }
            // A run that fails after its Solution file is kept gives what it
            // keeps the final names, together, where every one is whole (the
            // Solution file with its last headers, no data file retained as
            // possibly incomplete); otherwise all take failed run's names.
            if (isKeptStagedFile(name)) keepFinalNamesAfterFailure();
        }
    }
    if (open(lg1::kSwkOpen)) c.close(un(11), c.work, open(lg1::kSwkOpen));
    if (open(lg1::kPwkOpen)) c.close(un(25), c.work, open(lg1::kPwkOpen));
    if (open(lg1::kExsOpen)) c.close(un(un1::kExs), "delete", open(lg1::kExsOpen));
    if (open(lg1::kXacOpen)) {
        const int unit = un(18);
        if (open(lg1::kXacComplete)) {
            c.report(unit, "Extrapolation accuracy file is");
            c.reportLine("XAC file", unit);
            c.keep(unit, open(lg1::kXacOpen));
        } else {
            if (!c.failed && a.stoppedAfterClosure == 0) c.internal("E-SLX should be kept");
            c.close(unit, "delete", open(lg1::kXacOpen));
        }
    }
    Pqslc1& slc = pqslc1();
    if (slc.open) {
        if (slc.complete && pqslc2().noSlcWanted == 0) {
            c.report(slc.unit, "SLC file is");
            c.reportLine("SLC file", slc.unit);
            c.keep(slc.unit, slc.open);
        } else if (c.work == "keep") {
            c.keep(slc.unit, slc.open);
        } else {
            c.close(slc.unit, c.work, slc.open);
        }
    }
    if (open(lg1::kDisplayOpen)) {
        const std::string name = Closer::nameOn(un(3));
        if (c.failed && isStagedFile(name) && !stagedFileGrew(name)) {
            // A failed run that displayed nothing leaves the earlier file
            // of the name as it was.
            c.close(un(3), "delete", open(lg1::kDisplayOpen));
        } else {
            c.report(un(3), "Display file is");
            c.keep(un(3), open(lg1::kDisplayOpen));
        }
    }
    if (open(lg1::kIwkOpen)) c.close(un(23), c.work, open(lg1::kIwkOpen));
    if (open(lg1::kEwkOpen)) c.close(un(13), "delete", open(lg1::kEwkOpen));
    if (open(lg1::kUwkOpen)) c.close(un(16), c.work, open(lg1::kUwkOpen));
    if (e2wk().open) c.close(e2wk().unit, "delete", e2wk().open);
    if (open(lg1::kSbtOpen)) c.close(un(27), c.work, open(lg1::kSbtOpen));
    if (open(lg1::kPnsOpen)) c.close(un(28), "delete", open(lg1::kPnsOpen));
    if (open(lg1::kEnsOpen)) c.close(un(29), c.work, open(lg1::kEnsOpen));
    if (a.cssOpen != 0) {
        std::int32_t cssOpen = a.cssOpen;
        c.close(a.cssUnit, c.work, cssOpen);
    }
    if (open(lg1::kEnvironmentReadOpen)) c.close(un(14), "keep", open(lg1::kEnvironmentReadOpen));
    if (open(lg1::kNewLuOpen)) {
        if (c.failed) {
            c.close(un(un1::kNewLu), "delete", open(lg1::kNewLuOpen));
            zvtowe("t", 0, "a", "(Incomplete new LU file has been deleted.)");
        } else {
            c.internal("E-SAVELU should be false");
        }
    }
    Pqmemwf& mw = pqmemwf();
    auto shared = [&](std::int32_t use, std::int32_t unit, std::int32_t& op) {
        if (use != 0 && op != 0) c.close(unit, c.work, op);
    };
    shared(mw.usefgawk, mw.fgawkun, mw.fgawkop);
    shared(mw.usemvwk, mw.mvwkun, mw.mvwkop);
    shared(mw.usesol1wk, mw.sol1wkun, mw.sol1wkop);
    shared(mw.usemstsolwk, mw.mstsolwkun, mw.mstsolwkop);
    // A failed run leaves no work file behind either: the condensation
    // work file is marked as soon as it is made.  One whose writing or
    // close failed is still on the unit it was written through and goes
    // there; otherwise it goes through the proof the run's lists hold of
    // it, with no open (one refused, for want of a descriptor or by a sick
    // disk, would leave it), or else it is opened to be deleted.
    if (mw.iscndwkfil != 0 && c.work == "delete") {
        const std::string cnd = trimmed(mw.cndwkfil);
        if (int holder = unitOfOpenFile(cnd); holder != 0) {
            c.step([&](ErrMsg& e) {
                clseq(holder, "delete", e);
                ErrMsg end;
                zvunit("end", holder, end);
            });
        } else if (isSignalCleanupFile(cnd)) {
            (void)removeSignalCleanupFile(cnd);
        } else if (fileExists(cnd)) {
            int unit = 0;
            ErrMsg e;
            zvuni2("new", unit, std::string_view("CNDWKU"), e);
            if (!e.isError()) {
                int opened = 0;
                opflpn(unit, mw.cndwkfil, "old", "unformatted", opened, e);
                if (!e.isError() && opened != 0) clseq(unit, "delete", e);
                ErrMsg end;
                zvunit("end", unit, end);
            }
            if (e.isError() && !c.failed) {
                err = e;
                c.failed = true;
            }
        }
    }
    shared(mw.usesimwk, mw.simwkun, mw.simwkop);

    // The run's one rename point: every output it keeps (the data files,
    // the main files above and the ones closed earlier in the run, the
    // Closure and Environment files ...) takes its name here, together;
    // before a servant reports that it has finished, so that its master
    // finds them under their final names.
    c.step([&](ErrMsg& e) {
        renameStagedOutputs(e);
        if (e.isError() && !c.failed) RoutineTrace{"PQCMF"}.trace();
    });

    // Servant directories: each servant still running is stopped and
    // reaped, then its directory is emptied of the protocol's files and
    // removed, never through a shell nor a link.
    Mslave& ms = mslave();
    if (ms.ismaster != 0 && !c.failed && pqdebg()(kDebugKeepWorkFiles) == 0 && runFileServices().masterdeleteslaveworkfiles) {
        for (int k = 1; k <= 3; ++k) {
            if (ms.dokmstslbyslave[static_cast<std::size_t>(k - 1)] != 0)
                runFileServices().masterdeleteslaveworkfiles(k);
        }
    }

    if (a.commandFile != 0 && !closingLines().inputsSaid) {
        closingLines().inputsSaid = true;
        const std::string& cmf = zvbas1().cmdfil;
        bool lowLevel = c.failed;
        if (!lowLevel) {
            std::string full = blanks(512);
            ErrMsg e;
            if (zvbas1().currentdirectoryknown) zvflpn(zvbas1().currentdirectory, cmf, full, e);
            else assign(full, trimmedView(cmf));
            if (e.isError()) {
                err = e;
                c.failed = true;
                lowLevel = true;
            } else {
                zvto1(R"(\n (Inputs have been taken from the Command file\b '%t'))", trimmedView(full), 0, err);
                if (err.isError()) c.failed = true;
            }
        }
        if (lowLevel) {
            zvtowe("t", 0, "a", " ");
            zvtowe("t", 0, "a", "Inputs have been taken from the Command file");
            zvtowe("t", 0, "a", trimmed(cmf));
        }
    }
}

}  // namespace command
