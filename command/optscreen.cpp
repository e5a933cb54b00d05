/*
 * Drives a selection loop that turns short option codes into switch settings. pqcop checks its
 * caller, sets start values, then prints the screen through pqdop and handles one line per turn.
 * Basic options go to zvpbop, and the screen's own codes are looked up in kScreenCodes and handled
 * by a chain of tests. Some choices go straight into the shared blocks and the caller's switches,
 * while others wait in OptionsScreenState until finish copies them out. A blank line and a
 * successfully opened Command file both end in finish, and an error leaves through a traced return
 * without it.
 */
#include "command/optscreen.hpp"

#include "command/basicopts.hpp"
#include "blocks/pqchel.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "blocks/pqpf1.hpp"
#include "command/debugopts.hpp"
#include "command/opthelp.hpp"
#include "command/prompts.hpp"
#include "services/cmdline.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace command {

using namespace services;
using namespace blocks;

namespace {

constexpr RoutineTrace kTrace{"PQCOP"};
constexpr std::size_t kStatusLength = 70;
constexpr std::size_t kSelectionLength = 70;
// Used both as the start value and when CRN, CRW or CRF is deselected, so the two stay equal.
constexpr std::string_view kDefaultChecks = "wynn";

// Linear search for an exact match, so the code must be lower case and three characters long: "cr
// " is found, "cr" is not. The pointer refers to a constant table and stays valid; nullptr means
// an unknown code.
const ScreenCode* findScreenCode(std::string_view code)
{
    for (const auto& c : kScreenCodes)
        if (c.code == code) return &c;
    return nullptr;
}

// Runs before pqcop or pqdop changes or prints anything. The trace passed in decides which of the
// two routines the error names.
[[nodiscard]] bool callerKnown(std::string_view caller, const RoutineTrace& trace, ErrMsg& err)
{
    if (caller == "pq" || caller == "hs") return true;
    trace.internal("E-Unexpected CALLER", err);
    return false;
}

// Whether a code of the screen is in effect, for its "-->" mark.
[[nodiscard]] bool inEffect(std::string_view code, const OptionsScreenSwitches& sw, const OptionsScreenState& st)
{
    const Pqpf1& pf = pqpf1();
    // Both "n" and the blank start value show no mark, so the screen does not tell -EAA from an
    // option never touched.
    if (code == "eaa") return sw.echoAll == "y";
    if (code == "cpu") return pf(11) == 1;
    if (code == "svx") return pf(12) == 1;
    if (code == "kz2") return sw.keepZerosLaterSteps == 1;
    if (code == "neq") return sw.noEquations == 1;
    if (code == "nds") return sw.noDisplays == 1;
    if (code == "nwr") return sw.noWrites == 1;
    if (code == "nas") return sw.noAssertions == 1;
    if (code == "nud") return sw.noFinalUpdates == 1;
    if (code == "nsm") return sw.noSimulation == 1;
    if (code == "nwt") return sw.newton == 1;
    if (code == "sui") return sw.saveUpdatedFormulaInitial == 1;
    // pqcop clears commandFile on entry and returns once it is set, so this mark can show only
    // when pqdop is called from elsewhere.
    if (code == "cmf") return sw.commandFile == 1;
    // Words 14 and 15 hold the opposite sense of their codes: 0 means the "don't" option is
    // chosen. Words 11 and 12 above are 1 when chosen.
    if (code == "nrp") return pf(14) == 0;
    if (code == "nir") return pf(15) == 0;
    if (code == "iz1") return sw.keepZerosStep1 == 0;
    if (code == "rqf") return sw.reqf != 0;
    // NWE and M28 reach pf(16) and useMa48 only in finish, so during the dialogue their marks must
    // come from the working state.
    if (code == "nwe") return st.nweChosen == 1;
    if (code == "ssi") return st.ssiChosen == 1;
    if (code == "m28") return st.m28Chosen == 1;
    if (code == "cr ") return st.checkOnReadChosen == 1;
    return false;
}

// Both results are three characters wide, which keeps the columns aligned.
std::string mark(bool on) { return on ? "-->" : "   "; }

std::string_view textOf(std::string_view code)
{
    const ScreenCode* c = findScreenCode(code);
    return c == nullptr ? std::string_view{} : c->screenText;
}

// One row of the screen, composed in a line of 79 characters.
std::string screenRow(const ScreenRow& row, const OptionsScreenSwitches& sw, const OptionsScreenState& st)
{
    std::string line = "  ";
    if (row.left.empty()) {
        // An empty left half must be as wide as a filled one: mark 3, blank 1, code 3, blank 1 and
        // text 21 make 29, which is 3 + 26. Otherwise the right column would shift.
        line += blanks(3 + 26);
    } else if (row.left == "cr ") {
        line += mark(inEffect(row.left, sw, st));
        line += " CR  " + padded(textOf(row.left), 22);
    } else {
        line += mark(inEffect(row.left, sw, st));
        line += " " + upperAscii(row.left) + " " + padded(textOf(row.left), 21);
    }
    if (!row.right.empty()) {
        line += " ";
        line += mark(inEffect(row.right, sw, st));
        // SVX and RQF are set in by two more blanks. An ordinary right text starts after 40
        // characters (31 + 1 + 3 + 1 + 3 + 1), leaving 39 of the 79; these two have 37.
        const bool indented = row.right == "svx" || row.right == "rqf";
        line += (indented ? "   " : " ") + upperAscii(row.right) + " " + std::string(textOf(row.right));
    } else if (!row.rightText.empty()) {
        line += " ";
        line += " " + std::string(row.rightText);
    }
    return padded(line, 79);
}

// Each call takes two pieces of text and runs only if the one before succeeded, so the first error
// is what the caller finds in err.
void printCheckOnReadExplanation(ErrMsg& err)
{
    zvto2c(R"(\n %t)", R"(\n %t)", "There are several options related to how check-on-read", " discrepancies are treated.",
           err);
    if (!err.isError())
        zvto2c(R"(\n %t)", R"(\n %t)", "You can select these options directly from the main",
               " options menu (even though they are not shown on it).", err);
    if (!err.isError())
        zvto2c(R"(\n %t)", R"(\n %t)", "  Option      Meaning", "   CRN       No check-on-read (ie, turned off)", err);
    if (!err.isError())
        zvto2c(" %t", R"(\n %t\n)", "   CRW       Check-on-read discrepancies generate warnings",
               "   CRF       Check-on-read discrepancies are fatal", err);
}

void printStatus(std::string_view status, ErrMsg& err) { zvto1("%t", padded(status, kStatusLength), 0, err); }

// What CMF leads to.
enum class Opened { Yes, No, Failed };

// Failed means err is set. No means the file did not open but no error was raised, so the caller
// can choose between asking again and stopping.
Opened openCommandFile(OptionsScreenSwitches& sw, OptionsScreenState& st, ErrMsg& err)
{
    Zvbas1& b = zvbas1();
    bool asked = false;
    std::string logSetting = blanks(1);
    int logUnit = 0;
    std::string choice = " ";
    // The question makes sense only with a log open and a user at the terminal: not in batch, not
    // with stored input, not while storing, and not when the file was named on the command line.
    if (st.log == 1 && st.storedInput == "n" && st.batch == 0 && st.storing == 0 && !b.cmfcml) {
        zvlog(logSetting, logUnit, err);
        if (!err.isError())
            zvto2c(" Do you want output to go both to the terminal%s", "  or just to the log file  [L]?  %s",
                   " and the log file   [B]", "([B] is the default)", err);
        if (!err.isError()) ansck(choice, "bl ", err);
        if (err.isError()) return Opened::Failed;
        asked = true;
        // Everything except "l" becomes "b", so a blank answer takes the default named in the
        // prompt.
        if (choice != "l") choice = "b";
    }
    if (!b.cmfcml) {
        zvto(R"(\n Command file to use)", err);
        if (err.isError()) return Opened::Failed;
    }
    int unit = 0;
    zvuni2("new", unit, std::string_view("CMDFUN"), err);
    if (err.isError()) return Opened::Failed;
    sw.commandFileUnit = unit;
    zvseci(0);
    int opened = 0;
    if (b.cmfcml) {
        opflpn(unit, b.cmdfil, "old", "formatted", opened, err);
    } else {
        opfile(unit, "old", "formatted", b.cmdfil, opened, err);
    }
    // Set back to 1 before the result is tested, so that the failing paths also leave with it at
    // 1.
    zvseci(1);
    if (err.isError() || opened == 0) {
        // The unit taken for an attempt that failed goes back to the pool.
        ErrMsg ignored;
        // zvunit gets a copy of the unit and a separate error record, so trouble in giving the
        // unit back cannot hide the error from the open, which the return below still tests.
        int given = unit;
        zvunit("end", given, ignored);
        return err.isError() ? Opened::Failed : Opened::No;
    }
    sw.commandFile = 1;
    zvto(" (Taking inputs from a command file.)", err);
    if (err.isError()) return Opened::Failed;
    zvscmf(1);
    // finish passes this value on to zvsbop, so it must be set before the caller reaches finish.
    st.batch = 1;
    zvsrec(0);
    // The log choice is applied only once the file is open; a failed attempt leaves the log
    // setting as it was.
    if (asked) {
        zvslog(1, logUnit, choice, err);
        if (err.isError()) return Opened::Failed;
    }
    return Opened::Yes;
}

// Copies the waiting choices to where the program reads them. zvsbop comes first, and if it fails
// none of the assignments below are made.
void finish(OptionsScreenSwitches& sw, const OptionsScreenState& st, ErrMsg& err)
{
    zvsbop(st.batch, st.brief, err);
    if (kTrace.failed(err)) return;
    const DisplaySwitches& d = st.display;
    sw.displayAllStepsA = d.dws == 1 ? 1 : 0;
    sw.displayAllStepsB = sw.displayAllStepsA;
    sw.terminalWriteOrder = d.twc == 1 ? "col" : "row";
    // Stored inverted: NWE chosen gives 0, not chosen gives 1.
    pqpf1()(16) = st.nweChosen == 1 ? 0 : 1;
    sw.endsAtZero = 0;
    // Words 1 and 3 are inverted, so DPN chosen writes 0, while word 2 takes its switch as it
    // stands.
    pqdspl()(1) = d.dpn == 1 ? 0 : 1;
    pqdspl()(2) = d.doi == 1 ? 1 : 0;
    pqdspl()(3) = d.d1c == 1 ? 0 : 1;
    sw.noElementLabels = d.nel == 1 ? 1 : 0;
    sw.useMa48 = st.m28Chosen == 1 ? 0 : 1;
}

}  // namespace

// Prints the top part, the rows of kScreenRows and the bottom part, stopping at the first error.
// The single trace at the end covers a failure in any of them.
void pqdop(std::string_view caller, const OptionsScreenSwitches& sw, const OptionsScreenState& st, ErrMsg& err)
{
    if (!callerKnown(caller, services::RoutineTrace{"PQDOP"}, err)) return;
    const std::string_view kind = caller == "pq" ? "QUENDIL-GENERATED PROGRAM" : "HESKET";
    zvdbop(kind, "top", st.batch, st.brief, st.storedInput, st.storing, st.log, err);
    for (const ScreenRow& row : kScreenRows) {
        if (err.isError()) break;
        zvto1("%t", screenRow(row, sw, st), 0, err);
    }
    if (!err.isError()) zvdbop(kind, "bot", st.batch, st.brief, st.storedInput, st.storing, st.log, err);
    if (err.isError()) RoutineTrace{"PQDOP"}.trace();
}

// The order of the tests in the loop matters: blank line, "/", "?", then "-" and the code, with
// basic options before the screen's own. A branch that ends in continue skips the status line at
// the bottom.
void pqcop(std::string_view caller, OptionsScreenSwitches& sw, std::string_view identity, std::int32_t debugSize,
           std::span<std::int32_t> debg, ErrMsg& err)
{
    if (!callerKnown(caller, kTrace, err)) return;
    const Zvbas1& b = zvbas1();
    const bool logOnCommandLine = b.logcml || b.loncml;

    // Start values.
    Pqpf1& pf = pqpf1();
    Pqdspi& dspi = pqdspi();
    // Both defaults are fetched before any switch or shared block is changed, so a failure here
    // leaves the caller's settings untouched.
    const std::int32_t defaultWidth = zvbnf1("page width", err);
    const std::int32_t defaultLength = zvbnf1("page length", err);
    if (kTrace.failed(err)) return;
    constexpr std::int32_t kDefaultFigures = 6;
    // Entry values for what the screen sets at once; what it hands over at
    // the finish (DTO results, MA48, the switch that ends at 0) stays as
    // the caller had it until then, so a run stopped inside the screen
    // leaves it untouched.
    const OptionsScreenSwitches before = sw;
    // This resets every field, so a field that must keep the caller's value needs its own line
    // below to copy it back.
    sw = OptionsScreenSwitches{};
    sw.commandFileUnit = before.commandFileUnit;
    sw.displayAllStepsA = before.displayAllStepsA;
    sw.displayAllStepsB = before.displayAllStepsB;
    sw.terminalWriteOrder = before.terminalWriteOrder;
    sw.noElementLabels = before.noElementLabels;
    sw.endsAtZero = before.endsAtZero;
    sw.useMa48 = before.useMa48;
    sw.temporaryLogInUse = logOnCommandLine ? 0 : 1;
    pf(11) = 0;
    pf(12) = 0;
    pf(14) = 1;
    pf(15) = 1;
    pf(2) = 1;
    dspi(1) = defaultWidth;
    dspi(2) = defaultLength;
    dspi(3) = kDefaultFigures;
    pqchel().chars = std::string(kDefaultChecks);
    OptionsScreenState st;
    st.storedInput = b.sticml ? "u" : "n";
    st.log = logOnCommandLine ? 1 : 0;
    std::string status = blanks(kStatusLength);

    bool showScreen = true;
    for (;;) {
        // True on the first turn and again after "/" or DTO; other entries are answered without
        // reprinting the rows.
        if (showScreen) {
            pqdop(caller, sw, st, err);
            if (kTrace.failed(err)) return;
            showScreen = false;
        }

        std::string line = blanks(kSelectionLength);
        // No line is read in this case. The made-up selection "cmf" takes the same path as a typed
        // one, and with cmfcml set each outcome of the CMF branch returns.
        if (b.cmfcml) {
            st.batch = 1;
            zvsrec(0);
            assign(line, "cmf");
        } else {
            zvto("Your selection >", err);
            if (!err.isError()) zvincs(line, err);
            if (!err.isError()) qbtrcs(line, "LOWER", err);
            if (kTrace.failed(err)) return;
        }

        // Must come before the "?" test, or the request would go to the help routine. Only three
        // characters are compared, so "?crn" also brings up the check-on-read list.
        if (line.compare(0, 3, "?cr") == 0) assign(line, "cr");
        if (isBlank(line)) {
            finish(sw, st, err);
            return;
        }
        if (line[0] == '/') {
            showScreen = true;
            continue;
        }
        if (line[0] == '?') {
            std::string request = line.substr(1);
            std::string code = blanks(3);
            pqhop(caller, request, 3, code, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        const bool select = line[0] != '-';
        // Only three characters count: "-neq" deselects "neq", and "neqxyz" is taken as "neq". A
        // blank after the minus sign shifts the code, so "- neq" gives " ne".
        const std::string code = select ? line.substr(0, 3) : line.substr(1, 3);

        int isBasic = 0;
        zvbop(code, isBasic, err);
        if (isBasic != 0) {
            zvpbop(select ? "+" : "-", code, st.batch, st.brief, st.storedInput, st.storing, st.log, status, identity,
                   sw.temporaryLogInUse, st.report, sw.keepTemporaryLog, err);
            if (!err.isError()) printStatus(status, err);
            if (kTrace.failed(err)) return;
            continue;
        }

        const ScreenCode* c = findScreenCode(code);
        // CR and DEB cannot be deselected. "-cmf" is accepted and runs through to the status line.
        const bool invalid = c == nullptr || (!select && (code == "cr " || code == "deb"));
        if (invalid) {
            zvto(R"(\n Invalid option code)", err);
            if (kTrace.failed(err)) return;
            // A user at the terminal may try again. In batch or with stored input the run stops,
            // since nobody is there to correct the entry.
            if (st.batch == 1 || st.storedInput != "n") {
                kTrace.fail("E-Unexpected input in non-recovery mode", err);
                return;
            }
            continue;
        }
        // Deselecting writes the complement, so this fits 0/1 switches only. For IZ1, with
        // onSelect 0, "iz1" stores 0 and "-iz1" stores 1.
        const auto set = [&](int& target, int onSelect) { target = select ? onSelect : 1 - onSelect; };

        // NAX, NSC and NSE stay in kScreenCodes so that they pass the invalid-code test and reach
        // their own messages. Each ends the dialogue with an error, even with a minus sign.
        if (code == "nax") {
            kTrace.fail("E-Option NAX no longer supported", err);
            return;
        }
        if (code == "nsc" || code == "nse") {
            zvto2c(R"(\n \%\% The options NSC and NSE are no longer available.)",
                   R"(\n See section 14.4 of the Release 8 version of ZKD-3.)", " ", " ", err);
            if (kTrace.failed(err)) return;
            kTrace.fail("E-Options NSC/NSE no longer available", err);
            return;
        }
        if (code == "cr ") {
            printCheckOnReadExplanation(err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // "-dto" acts like "dto", as select is not tested. Page length goes before page width in
        // the call, so word 2 comes ahead of word 1.
        if (code == "dto") {
            pqcxo1(st.batch, st.storedInput, st.display, dspi(2), defaultLength, dspi(1), defaultWidth, dspi(3),
                   kDefaultFigures, err);
            if (kTrace.failed(err)) return;
            showScreen = true;
            continue;
        }
        if (code == "cmf" && select) {
            const Opened o = openCommandFile(sw, st, err);
            if (o == Opened::Failed) {
                kTrace.trace();
                return;
            }
            // No blank line is needed after CMF: the choices made so far are handed over at once.
            if (o == Opened::Yes) {
                finish(sw, st, err);
                return;
            }
            // Going round again would try the same command-line name without end, so this case is
            // an error; a typed name gets another chance.
            if (b.cmfcml) {
                kTrace.fail("E-Unable to open Command file", err);
                return;
            }
            printStatus("Unable to open command file", err);
            if (kTrace.failed(err)) return;
            continue;
        }

        if (code == "eaa") {
            sw.echoAll = select ? "y" : "n";
        } else if (code == "cpu") {
            pf(11) = select ? 1 : 0;
        } else if (code == "nrp") {
            pf(14) = select ? 0 : 1;
        } else if (code == "nir") {
            pf(15) = select ? 0 : 1;
        } else if (code == "iz1") {
            set(sw.keepZerosStep1, 0);
        } else if (code == "kz2") {
            set(sw.keepZerosLaterSteps, 1);
        } else if (code == "svx") {
            pf(12) = select ? 1 : 0;
        } else if (code == "rqf") {
            if (select) {
                zvto(R"(\n Input number of figures required)", err);
                std::int32_t figures = 0;
                if (!err.isError()) zvinnt(figures, err);
                if (kTrace.failed(err)) return;
                // A negative number counts as 0, the program default, so entering -3 also leaves
                // RQF without its mark.
                sw.reqf = figures < 0 ? 0 : figures;
            } else {
                sw.reqf = 0;
            }
        } else if (code == "neq") {
            set(sw.noEquations, 1);
        } else if (code == "nds") {
            set(sw.noDisplays, 1);
        } else if (code == "nwr") {
            set(sw.noWrites, 1);
        } else if (code == "nas") {
            set(sw.noAssertions, 1);
        } else if (code == "nud") {
            set(sw.noFinalUpdates, 1);
        } else if (code == "nsm") {
            set(sw.noSimulation, 1);
        } else if (code == "nwe") {
            set(st.nweChosen, 1);
        } else if (code == "ssi") {
            if (select) {
                zvto(R"(\n How many subintervals?)", err);
                if (!err.isError()) zvinim(pf(2), 2, err);
                if (kTrace.failed(err)) return;
                // Set only after the number has been read without error, so the mark does not
                // appear for a failed entry. Deselecting puts pf(2) back to its start value of 1.
                st.ssiChosen = 1;
            } else {
                pf(2) = 1;
                st.ssiChosen = 0;
            }
        } else if (code == "m28") {
            set(st.m28Chosen, 1);
        } else if (code == "nwt") {
            set(sw.newton, 1);
        } else if (code == "sui") {
            set(sw.saveUpdatedFormulaInitial, 1);
        } else if (code == "crn" || code == "crw" || code == "crf") {
            // The three codes share one setting and the last choice wins. Deselecting any of them
            // restores the defaults, whichever was chosen: "crw" followed by "-crn" ends with the
            // default checks.
            pqchel().chars = select ? (code == "crn" ? "nnnn" : code == "crw" ? "wwwn" : "yyyn") : std::string(kDefaultChecks);
            st.checkOnReadChosen = select ? 1 : 0;
        } else if (code == "deb") {
            // Reached only on selection, because "-deb" was turned away as invalid above.
            zvdbsl(debugSize, debg, err);
            if (kTrace.failed(err)) return;
        }
        // CMF deselected changes nothing but the status line.
        printStatus(select ? c->selected : c->deselected, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace command
