#include "services/startup.hpp"

#include <string>
#include <vector>

#include "services/cmdline.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "services/jobs.hpp"
#include "services/linereader.hpp"
#include "services/leftovers.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace services {
namespace {

// Whether the run was started as a servant: its master gives the servant
// word ("-servant2=dir") first, and the command line is parsed only after
// the run's first file, its start-up log, is made.
bool startedAsServant()
{
    const std::vector<std::string>& words = programArguments();
    return !words.empty() && lowerAscii(trimmedView(words.front())).starts_with("-servant");
}

// The start date's day number and year (run-state integers 49 and 50); both
// stay unset when the clock cannot be read.
void recordStartDate()
{
    std::string date = blanks(11);
    ErrMsg own;   // an unreadable date is no failure of the start-up
    zvdate(date, own);
    if (own.isError()) return;
    int dayOk = 0;
    int yearOk = 0;
    std::int32_t day = 0;
    std::int32_t year = 0;
    zvctip(date.substr(0, 2), dayOk, day, own);
    zvctip(date.substr(7, 4), yearOk, year, own);
    std::int32_t month = 0;
    std::int32_t recognised = 0;
    zvcmn(date.substr(3, 3), month, recognised);
    if (own.isError() || dayOk == 0 || yearOk == 0 || recognised == 0) return;
    zvrun().integer(49) = zvdno(month, day, year);
    zvrun().integer(50) = year;
}

}  // namespace

void zvpncd(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPNCD"};
    Zvbas1& b = zvbas1();
    b.currentdirectoryknown = false;
    b.programfullpathnameknown = false;
    b.currentdirectory = blanks(512);
    b.programfullpathname = blanks(512);

    int found = 0;
    zvgetcurrentdirectory(b.currentdirectory, found);
    if (found) {
        b.currentdirectoryknown = true;
        zvto1(R"(\n Current directory is: %t\n)", b.currentdirectory, 0, err);
    } else {
        zvto(R"(\n Cannot find current directory.\n)", err);
    }
    if (kTrace.failed(err)) return;

    int unused = 0;
    zvgetprogrampathname(b.programfullpathname, found, unused);
    if (found) {
        b.programfullpathnameknown = true;
        zvto1(R"(\n Full path name of running EXE is: %t)", b.programfullpathname, 0, err);
    } else {
        zvto(R"(\n Cannot find full pathname of running EXE.)", err);
    }
    if (err.isError()) kTrace.trace();
}

void zvstrt(std::string_view identity, std::string_view notice, int noticeSwitch, int optionsSwitch,
            std::string_view programKind, std::int32_t programVersion, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVSTRT"};
    err.clear();
    // The routines of the folders above that the run services reach through
    // their tables were installed by the program before this call.

    // The run-control flags and integers: all unset, then their start values
    // in the documented order (program version, kind letter, name, stopping,
    // warning count, log, switches, no files to delete, compiler code,
    // duplicate-header policy).
    zvinitRunControl(programKind, programVersion, err);
    if (kTrace.failed(err)) return;

    char c = ' ';
    std::int32_t line = 0, position = 0, counter = 0;
    zvstil("b", "n", c, line, position, counter, err);
    if (kTrace.failed(err)) return;

    recordStartDate();
    Zvbas1& b = zvbas1();
    zvielaps(b.runstartyear, b.runstartdayno, b.runstartsecondsno, err);
    if (kTrace.failed(err)) return;

    int unit = 0;
    zvunit("begin", unit, err);
    if (kTrace.failed(err)) return;

    // The run's journal is kept from its first file on, the start-up log:
    // a killed run's is then proved its own to the next run.  A servant
    // keeps it outside its own folder once it knows it is one, and sweeps
    // no folder from its start on: its master's holds the versions of the
    // data its master has taken over from its other servants.
    if (startedAsServant()) keepJournalsAsServant();
    else startRunJournal();
    zvtlog(identity, err);
    if (kTrace.failed(err)) return;

    zvpcml(programKind, err);
    if (kTrace.failed(err)) return;

    const bool extraWords = b.pgnuminfiles > 0 || b.pgnumoutfiles > 0 || b.pgnumotherwordscommandline > 0;
    if (optionsSwitch != 0 || b.sticml || b.logcml || b.loncml) {
        zvcbop(identity, 1, (optionsSwitch == 0 || extraWords) ? 1 : 0, err);
        if (kTrace.failed(err)) return;
    }

    echprv(identity, err);
    if (kTrace.failed(err)) return;

    if (noticeSwitch != 0) {
        zvto1(" (Licence notice %t.)", notice, 0, err);
        if (kTrace.failed(err)) return;
    }

    zvpncd(err);
    if (kTrace.failed(err)) return;

    std::string compiler = blanks(6);
    zvccmp(compiler, err);
    if (kTrace.failed(err)) return;
    std::string version = blanks(50);
    zvccver(version);
    zvto1(" Compiled with:     %t", (compiler + version).substr(0, 50), 0, err);
    if (kTrace.failed(err)) return;

    zveopsys(err);
    if (kTrace.failed(err)) return;

    b.arithmeticproblemfatal = true;
    b.numberarithmeticproblemsfound = 0;
}

}  // namespace services
