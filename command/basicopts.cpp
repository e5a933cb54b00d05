/*
 * Turns the basic options on and off while options are being chosen, and prints the screen that
 * marks those in effect. zvpbop gathers the caller's variables by reference in a Selection, finds
 * the code in kOptions and either sets a switch or runs an action that opens, closes or asks for
 * something. What happened goes back in the caller's description. The units of the stored-input,
 * storing and log files stay in basicOptionUnits between calls, so that a later deselection can
 * close and delete the right file. Several branches raise an error, instead of only describing a
 * refusal, when nobody can answer again.
 */
#include "command/basicopts.hpp"

#include <cstdint>
#include <string>

#include "command/prompts.hpp"
#include "command/startchecks.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/units.hpp"

namespace command {

using services::assign;
using services::blanks;
using services::zvbas1;

namespace {

// Shared by the helpers below, so an error in any of their branches is reported under the name of
// the entry point, not of the helper.
constexpr services::RoutineTrace kTrace{"ZVPBOP"};

// Hooks the units into the common reset: a reset puts a fresh BasicOptionUnits in place of the old
// one. It only clears the record of the units and closes no file.
const bool kUnitsRegistered = services::registerReset([] { basicOptionUnits() = BasicOptionUnits{}; });

// The state zvpbop works on, gathered so that the branches read plainly.
struct Selection {
    // References to the caller's variables: a branch that changes one has changed it for the
    // caller, even if a later step of the same branch fails.
    int& batch;
    int& brief;
    // Only the first letter counts: 'n' for no Stored-input file, 'u' while one is being used, 'a'
    // while one is being added to.
    std::string& mode;
    int& storing;
    int& log;
    std::string& description;
    // A view, not a copy: the caller's text must last as long as the Selection does.
    std::string_view identity;
    int& tempLogInUse;
    int& report;
    int& keepTempLog;

    // An empty mode reads as a blank, which is not 'n', so cannotCorrect then answers true.
    char modeLetter() const { return mode.empty() ? ' ' : mode[0]; }
    void setMode(char letter)
    {
        // Gives an empty mode room for its letter. In a longer one, the characters after the first
        // are kept.
        if (mode.empty()) mode.resize(1);
        mode[0] = letter;
    }
    // Nobody can correct a refused input: the run is in batch or its inputs
    // come from a Stored-input file.
    [[nodiscard]] bool cannotCorrect() const { return batch == 1 || modeLetter() != 'n'; }
    void describe(std::string_view text)
    {
        // A description that comes in empty gets its full length before the text is put in.
        if (description.empty()) description = blanks(kDescriptionLength);
        assign(description, text);
    }
};

// The common ending for input that was refused and cannot be given again. It only sets err, so
// callers return straight after it.
void nonRecoveryError(ErrMsg& err) { kTrace.fail("E-Unexpected input in non-recovery mode", err); }

// A new unit described for the unit table; 0 on failure.
int newUnit(std::string_view desc, ErrMsg& err)
{
    int unit = 0;
    services::zvuni2("new", unit, desc, err);
    return unit;
}

void giveBack(int& unit, ErrMsg& err)
{
    services::zvunit("end", unit, err);
    // Zeroed even when zvunit fails. As the unit is taken by reference, an entry of
    // basicOptionUnits passed here no longer names a unit that was given up.
    unit = 0;
}

void setWidth(int unit, std::string_view action, ErrMsg& err)
{
    // zvunit takes its unit by reference; the copy keeps the caller's number as it was.
    int u = unit;
    services::zvunit(action, u, err);
}

// Whether output goes to the terminal and the log ('b') or the log only
// ('l'): asked, with a blank answer meaning 'b'.
void askLogChoice(char& choice, ErrMsg& err)
{
    services::zvto2c(" Do you want output to go both to the terminal%s", "  or just to the log file  [L]?  %s",
                     " and the log file   [B]", "([B] is the default)", err);
    if (err.isError()) return;
    std::string answer = blanks(1);
    ansck(answer, "bl ", err);
    if (err.isError()) return;
    // The answer is one of "b", "l" or blank, and only "l" leaves out the terminal. On an error
    // above, choice keeps the value the caller gave it.
    choice = answer[0] == 'l' ? 'l' : 'b';
}

// Writes one formatted line holding at most one text and one integer. The caller passes " " or 0
// for the one its format does not use, as in "Compiler = %t" with value 0.
void writeLine(int unit, std::string_view fmt, std::string_view text, std::int32_t value, ErrMsg& err)
{
    services::zvtog("f", unit, fmt, R"(\x)", R"(\x)", text, " ", " ", value, 0, 0.0f, 0.0f, err);
}

// ---- Options that open, close or name files ----

void storedInputOn(bool adding, Selection& s, ErrMsg& err)
{
    // Only one Stored-input file can be in use, for STI and ASI alike. The mode already shows that
    // inputs come from a file, so this is an error and not just a description.
    if (s.modeLetter() != 'n') {
        services::zvto(" Input is already being taken from a Stored-input file.", err);
        if (kTrace.failed(err)) return;
        nonRecoveryError(err);
        return;
    }
    // Where the log goes is settled before the Stored-input file takes over the answers. It
    // matters only for STI with a log open. With sticml set nothing is asked: loncml gives 'l',
    // otherwise 'b'. ASI leaves the log as it is.
    const auto& z = zvbas1();
    char choice = 'b';
    if (!adding && s.log == 1) {
        if (z.sticml)
            choice = z.loncml ? 'l' : 'b';
        else {
            askLogChoice(choice, err);
            if (kTrace.failed(err)) return;
        }
    }
    int unit = newUnit("STIUN ", err);
    if (kTrace.failed(err)) return;
    if (!z.sticml) {
        services::zvto(R"(\n STORED-INPUT FILE TO USE)", err);
        if (kTrace.failed(err)) return;
    }
    // The Stored-input file is read line by line; its creation records are
    // not shown while it is opened.
    services::zvseci(0);
    int opened = 0;
    // Three ways to open: STI with sticml set uses the name already in stifil, STI without it asks
    // for an existing file, and ASI asks for one it can also write to, after setting the unit's
    // width.
    if (!adding && z.sticml) {
        services::zvto1(R"(\n (Opening Stored-input file '%t'))", z.stifil, 0, err);
        if (!err.isError())
            services::opflpn(unit, services::trimmedView(z.stifil), "old", "formatted", opened, err);
    } else if (!adding) {
        services::opfile(unit, "old", "formatted", zvbas1().stifil, opened, err);
    } else {
        setWidth(unit, "w512", err);
        if (!err.isError()) services::opfile(unit, "wro", "formatted", zvbas1().stifil, opened, err);
    }
    // Done before the error check, so that creation records are shown again even when the opening
    // failed.
    services::zvseci(1);
    if (kTrace.failed(err)) return;

    if (opened == 0) {
        s.describe("(Not taking inputs from a Stored-input file)");
        // The mode is still 'n' here, because any other letter was turned away at the top, so this
        // comes down to batch == 1. The unit is given back before the error is raised.
        const bool stop = s.cannotCorrect();
        giveBack(unit, err);
        if (kTrace.failed(err)) return;
        if (stop) nonRecoveryError(err);
        return;
    }

    BasicOptionUnits& units = basicOptionUnits();
    if (!adding) {
        s.describe("Taking inputs from a Stored-input file");
        // The mode must be set before zvssti below, which is passed this letter.
        s.setMode('u');
        if (s.log == 1) {
            // The log is already open; this call only applies the new choice between log and
            // terminal, or log alone.
            services::zvslog(s.log, units.log, std::string(1, choice), err);
            if (kTrace.failed(err)) return;
        }
    } else {
        s.describe("Adding to incomplete Stored-input file");
        s.setMode('a');
        if (s.storing == 1) {
            // The answers now go to the incomplete file itself.
            services::zvssif(0, 0);
            services::clseq(units.storing, "delete", err);
            if (kTrace.failed(err)) return;
            giveBack(units.storing, err);
            if (kTrace.failed(err)) return;
            s.storing = 0;
        }
    }
    // Recorded only once the file is open and the earlier steps have succeeded.
    units.storedInput = unit;
    services::zvssti(std::string(1, s.modeLetter()), unit, err);
    if (kTrace.failed(err)) return;
    // Inputs now come from a file, so an invalid one cannot be corrected: the run goes into batch
    // and recovery is switched off.
    s.batch = 1;
    services::zvsrec(0);
}

void storingOn(Selection& s, ErrMsg& err)
{
    int unit = newUnit("SIFUN ", err);
    if (kTrace.failed(err)) return;
    setWidth(unit, "w512", err);
    if (kTrace.failed(err)) return;
    services::zvto(R"(\n FILE TO STORE INPUTS ON)", err);
    if (kTrace.failed(err)) return;
    std::string name = blanks(512);
    int opened = 0;
    services::opfile(unit, "nwk", "formatted", name, opened, err);
    if (kTrace.failed(err)) return;
    // No file was opened, though there was no error. An interactive user just sees the description
    // and can choose again; otherwise the run ends with the error.
    if (opened == 0) {
        s.describe("(Not storing inputs on a file)");
        const bool stop = s.cannotCorrect();
        giveBack(unit, err);
        if (kTrace.failed(err)) return;
        if (stop) nonRecoveryError(err);
        return;
    }
    s.describe("Storing inputs on a file");
    s.storing = 1;
    basicOptionUnits().storing = unit;
    // From here on answers are stored on the unit, so it has to be open already.
    services::zvssif(1, unit);
    s.batch = 1;
    services::zvsrec(0);
    // Written straight to the unit before any further answer is read, so that it stands first in
    // the file.
    writeLine(unit, "%t", kStoredInputFirstLine, 0, err);
    if (kTrace.failed(err)) return;
}

void logOn(Selection& s, ErrMsg& err)
{
    // A second log is refused. An interactive user is only told so, and the description is left
    // unchanged; in batch or with a Stored-input file it is an error.
    if (s.log == 1) {
        services::zvto(" There is already a log file in use.", err);
        if (kTrace.failed(err)) return;
        if (s.cannotCorrect()) nonRecoveryError(err);
        return;
    }
    const auto& z = zvbas1();
    char choice = 'b';
    // A plain interactive run is never asked: it gets 'b', or 'l' with loncml. In batch, with a
    // Stored-input file or while storing, logcml is tested first, then loncml, and the question is
    // put only when neither is set.
    if (s.batch == 0 && s.modeLetter() == 'n' && s.storing == 0) {
        choice = z.loncml ? 'l' : 'b';
    } else if (z.logcml) {
        choice = 'b';
    } else if (z.loncml) {
        choice = 'l';
    } else {
        // Asked with recovery off: the answer may come from a file.
        int recovery = 0;
        services::zvrec(recovery, err);
        if (kTrace.failed(err)) return;
        services::zvsrec(0);
        askLogChoice(choice, err);
        // Put back before the error check, so that a failed question does not leave recovery off
        // for the rest of the run.
        services::zvsrec(recovery);
        if (kTrace.failed(err)) return;
    }

    int unit = newUnit("LOGUN ", err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    // Either flag means that logfil already holds the name, so it is used without asking.
    if (z.logcml || z.loncml) {
        // Opening "nwk" replaces an existing file: never the Command file or
        // the Stored-input file.
        pqoutck("log file", z.logfil, err);
        if (kTrace.failed(err)) return;
        services::zvto1(R"(\n (Opening log file '%t'))", z.logfil, 0, err);
        if (!err.isError())
            services::opflpn(unit, services::trimmedView(z.logfil), "nwk", "formatted", opened, err);
    } else {
        services::zvto(R"(\n FILE TO WRITE OUTPUT TO)", err);
        if (!err.isError()) services::opfile(unit, "nwk", "formatted", zvbas1().logfil, opened, err);
    }
    if (kTrace.failed(err)) return;
    if (opened == 0) {
        s.describe("(Not sending output to a log file)");
        const bool stop = s.cannotCorrect();
        giveBack(unit, err);
        if (kTrace.failed(err)) return;
        if (stop) nonRecoveryError(err);
        return;
    }

    s.describe(choice == 'b' ? "Sending output to a log file (and the terminal)" : "Sending output just to a log file");
    s.log = 1;
    // Kept for logOff and for storedInputOn, which need the unit in later calls.
    basicOptionUnits().log = unit;
    const std::string letter(1, choice);
    if (s.tempLogInUse != 0) {
        // The lines written so far (the start-up banner among them) move
        // from the temporary log into the new one.
        services::zvplog(unit, err);
        if (kTrace.failed(err)) return;
        s.tempLogInUse = 0;
        services::zvslog(1, unit, letter, err);
        if (kTrace.failed(err)) return;
        return;
    }
    services::zvslog(1, unit, letter, err);
    if (kTrace.failed(err)) return;
    // A log started without a temporary one has no banner, so it gets a heading of its own: the
    // time, the program's identity and the release.
    std::string stamp = blanks(40);
    services::zvtdc(stamp, err);
    if (kTrace.failed(err)) return;
    std::string release = blanks(70);
    services::relinf(release, err);
    if (kTrace.failed(err)) return;
    services::zvtog("f", unit, R"(\n This VARNOCK log file was created %t by the program)",
                    R"(\n  %t\n which accesses some of the routines in)", R"( the VARNOCK software release\n  %t\n)",
                    stamp, s.identity, release, 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
}

void reportOn(Selection& s, ErrMsg& err)
{
    int on = 0;
    int existing = 0;
    services::zvrpt(on, existing, err);
    if (kTrace.failed(err)) return;
    if (on != 0) {
        // Asking for a second report is only described, even in batch; the open one carries on.
        s.describe("Is already a report file open");
        return;
    }
    int unit = newUnit("RPTUN ", err);
    if (kTrace.failed(err)) return;
    setWidth(unit, "w612", err);
    if (kTrace.failed(err)) return;
    services::zvto(R"(\n FILE TO WRITE REPORTS TO)", err);
    if (kTrace.failed(err)) return;
    std::string name = blanks(512);
    int opened = 0;
    services::opfile(unit, "nwk", "formatted", name, opened, err);
    if (kTrace.failed(err)) return;
    if (opened == 0) {
        // A Report file is never essential: the run goes on without one.
        s.describe("(Not writing a report file)");
        giveBack(unit, err);
        if (kTrace.failed(err)) return;
        return;
    }
    s.describe("Writing a report file");
    s.report = 1;
    // Goes out before zvsrpt turns reporting on, so that it is the first line of the file.
    writeLine(unit, "[Result]", " ", 0, err);
    if (kTrace.failed(err)) return;
    services::zvsrpt(1, unit);
    std::string release = blanks(70);
    services::relinf(release, err);
    if (kTrace.failed(err)) return;
    const std::int32_t releaseInteger = services::zvrun().integer(14);
    // A number that is zero or negative counts as not known and its line is left out. The
    // program's own version below is treated the same way.
    if (releaseInteger > 0) {
        writeLine(unit, "ZVVer Large = %i", " ", releaseInteger, err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t version = 0;
    services::zvpvi(version);
    if (version > 0) {
        writeLine(unit, "PRVer Integer = %i", " ", version, err);
        if (kTrace.failed(err)) return;
    }
    std::string compiler = blanks(6);
    services::zvccmp(compiler, err);
    if (kTrace.failed(err)) return;
    writeLine(unit, "Compiler = %t", compiler, 0, err);
    if (kTrace.failed(err)) return;
}

// Serves both DRO and DRE. onError picks the second letter of the zvdfro action: "?o" and "so" for
// a run that ends well, "?e" and "se" for one that ends with an error. The "?" form reads the
// present choice and the "s" form sets it.
void deleteFileOn(bool onError, Selection& s, ErrMsg& err)
{
    int chosen = 0;
    int existing = 0;
    std::string name = blanks(512);
    services::zvdfro(onError ? "?e" : "?o", chosen, existing, name, err);
    if (kTrace.failed(err)) return;
    if (chosen != 0) {
        s.describe(onError ? "DRE already chosen" : "DRO already chosen");
        return;
    }
    int unit = newUnit(onError ? "DREUN " : "DROUN ", err);
    if (kTrace.failed(err)) return;
    services::zvto(onError ? R"(\n FILE TO DELETE IF RUN ENDS WITH AN ERROR)" : R"(\n FILE TO DELETE IF RUN OK)", err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    // Blanked again because zvdfro was given the same string above.
    assign(name, "");
    services::opfile(unit, "wro", "formatted", name, opened, err);
    if (kTrace.failed(err)) return;
    if (opened == 0) {
        s.describe("(Could not open file to delete)");
        giveBack(unit, err);
        if (kTrace.failed(err)) return;
        return;
    }
    s.describe(onError ? "Deleting specified file if run with error" : "Deleting specified file if run ok");
    // A variable and not a plain 1, because zvdfro takes this argument by reference: the "?" form
    // returns its answer through it.
    int on = 1;
    // Nothing is deleted here. The unit stays open and is handed over with the name for the end of
    // the run.
    services::zvdfro(onError ? "se" : "so", on, unit, name, err);
    if (kTrace.failed(err)) return;
}

void storingOff(Selection& s, ErrMsg& err)
{
    if (s.storing == 1) {
        BasicOptionUnits& units = basicOptionUnits();
        // Storing stops before the file goes, so that no answer is written to a closed unit. The
        // answers stored so far are deleted with it. batch is not touched: it stays 1, as
        // storingOn set it, until BAT is deselected.
        services::zvssif(0, 0);
        services::clseq(units.storing, "delete", err);
        if (kTrace.failed(err)) return;
        giveBack(units.storing, err);
        if (kTrace.failed(err)) return;
    }
    s.storing = 0;
    s.describe("Not storing inputs on a file");
}

void logOff(Selection& s, ErrMsg& err)
{
    const auto& z = zvbas1();
    // A log asked for on the command line stays for the whole run. The refusal is only described,
    // in batch too.
    if (z.logcml || z.loncml) {
        s.describe("Cannot turn off since -LOG or -LON was on command line");
        return;
    }
    if (s.log == 1) {
        BasicOptionUnits& units = basicOptionUnits();
        // Output stops going to the log before its file goes.
        services::zvslog(0, units.log, " ", err);
        if (kTrace.failed(err)) return;
        services::clseq(units.log, "delete", err);
        if (kTrace.failed(err)) return;
        giveBack(units.log, err);
        if (kTrace.failed(err)) return;
    }
    s.log = 0;
    s.describe("Not sending output to a log file");
}

void reportOff(Selection& s, ErrMsg& err)
{
    int on = 0;
    int unit = 0;
    // The report's unit is not kept in basicOptionUnits, so it is asked for here, and giveBack
    // zeroes only this local copy.
    services::zvrpt(on, unit, err);
    if (kTrace.failed(err)) return;
    if (on != 0) {
        services::zvsrpt(0, 0);
        services::clseq(unit, "delete", err);
        if (kTrace.failed(err)) return;
        giveBack(unit, err);
        if (kTrace.failed(err)) return;
    }
    s.report = 0;
    s.describe("Not writing a Report file");
}

// ---- Options without files ----

void reportV2Policy(Selection& s)
{
    // Only the three letters that setV2Policy can store are described; with any other the
    // description stays as it came in.
    switch (zvbas1().writehav2char) {
    case 'n': s.describe("Never writing V2 header arrays"); break;
    case 'a': s.describe("Always writing V2 header arrays"); break;
    case 'y': s.describe("Only writing V2 header arrays if needed"); break;
    default: break;
    }
}

void setV2Policy(Selection& s, ErrMsg& err)
{
    services::zvto2c(R"(\n Enter N if never write V2 arrays, \n%t \n%t)", R"(\x)",
                     " enter A if always write V2 arrays, or", " enter Y (the default) if write V2 arrays if needed.",
                     err);
    if (kTrace.failed(err)) return;
    std::string answer = blanks(1);
    ansck(answer, "nay ", err);
    if (kTrace.failed(err)) return;
    char& policy = zvbas1().writehav2char;
    // A blank answer falls through to 'y', the default, and the description then reads "Set
    // WriteHAV2Char=y".
    policy = (answer[0] == 'n' || answer[0] == 'a') ? answer[0] : 'y';
    s.describe(std::string("Set WriteHAV2Char=") + policy);
}

void invalidOption(Selection& s, ErrMsg& err)
{
    if (s.cannotCorrect()) {
        services::zvto(R"(\n Invalid option)", err);
        if (kTrace.failed(err)) return;
        nonRecoveryError(err);
        return;
    }
    s.describe("Invalid option");
}

// Deselecting an option that cannot be undone in mid-run: refused where
// nobody can answer again.
void cannotTurnOff(std::string_view report, std::string_view description, Selection& s, ErrMsg& err)
{
    // Tests the mode alone, so any letter but 'n' refuses both -sti and -asi. With 'n' there is
    // nothing to turn off and the description is enough, even in batch.
    if (s.modeLetter() != 'n') {
        services::zvto(report, err);
        if (kTrace.failed(err)) return;
        nonRecoveryError(err);
        return;
    }
    s.describe(description);
}

using OptionAction = void (*)(Selection&, ErrMsg&);

// What selecting ("+") and deselecting ("-") each option does.  A switch
// is set and described; any other option has an action each way, and none
// where it is invalid that way.
struct BasicOption {
    std::string_view code;
    // When this is present select uses it and never looks at on or off, so such an entry needs
    // both texts.
    void (*set)(Selection&, bool) = nullptr;
    std::string_view onText{};
    std::string_view offText{};
    OptionAction on = nullptr;
    OptionAction off = nullptr;
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. Those for STI, ASI, DRO and DRE only fix the flag of a shared function. RH2, SH2, DRO
// and DRE have no off action, which makes "-sh2", for example, invalid.
constexpr BasicOption kOptions[] = {
    {.code = "bat",
     .set = [](Selection& s, bool on) { s.batch = on ? 1 : 0; },
     .onText = "Running in batch",
     .offText = "Not running in batch"},
    {.code = "bpr",
     .set = [](Selection& s, bool on) { s.brief = on ? 1 : 0; },
     .onText = "Brief prompts",
     .offText = "Full prompts"},
    {.code = "sti",
     .on = [](Selection& s, ErrMsg& err) { storedInputOn(false, s, err); },
     .off =
         [](Selection& s, ErrMsg& err) {
             cannotTurnOff(R"(\n Cannot turn off Stored-input file input.)",
                           "Not taking inputs from a Stored-input file", s, err);
         }},
    {.code = "asi",
     .on = [](Selection& s, ErrMsg& err) { storedInputOn(true, s, err); },
     .off =
         [](Selection& s, ErrMsg& err) {
             cannotTurnOff(R"(\n Cannot turn off adding to Stored-input file.)",
                           "Not adding to an incomplete Stored-input file", s, err);
         }},
    {.code = "sif", .on = storingOn, .off = storingOff},
    {.code = "log", .on = logOn, .off = logOff},
    {.code = "rpt", .on = reportOn, .off = reportOff},
    {.code = "klg",
     .set = [](Selection& s, bool on) { s.keepTempLog = on ? 1 : 0; },
     .onText = "Keeping temporary log file",
     .offText = "Not keeping temporary log file"},
    {.code = "whs",
     .set = [](Selection&, bool on) { zvbas1().writesparseha = on; },
     .onText = "Writing Header Arrays in sparse format",
     .offText = "Not writing Header Arrays in sparse format"},
    {.code = "rh2", .on = [](Selection& s, ErrMsg&) { reportV2Policy(s); }},
    {.code = "sh2", .on = setV2Policy},
    {.code = "esh",
     .set = [](Selection&, bool on) { zvbas1().echosparseheaderreadswrites = on; },
     .onText = "Echoing sparse header reads and writes",
     .offText = "Not echoing sparse header reads and writes"},
    {.code = "dro", .on = [](Selection& s, ErrMsg& err) { deleteFileOn(false, s, err); }},
    {.code = "dre", .on = [](Selection& s, ErrMsg& err) { deleteFileOn(true, s, err); }},
};

void select(bool on, const std::string& code, Selection& s, ErrMsg& err)
{
    for (const BasicOption& option : kOptions) {
        // An exact match on three lower-case characters: "BAT" or "ba " finds no entry and ends as
        // an invalid option.
        if (code != option.code) continue;
        if (option.set != nullptr) {
            option.set(s, on);
            return s.describe(on ? option.onText : option.offText);
        }
        const OptionAction action = on ? option.on : option.off;
        if (action != nullptr) return action(s, err);
        // The code is known but has no action this way, so it is treated like an unknown one.
        break;
    }
    invalidOption(s, err);
}

// Both results are three characters wide, so the columns of the screen line up whether or not an
// option is selected.
std::string_view marker(bool selected) { return selected ? "-->" : "   "; }

}  // namespace

BasicOptionUnits& basicOptionUnits()
{
    (void)kUnitsRegistered;
    // Built on first use, so the reset hook and other early callers do not depend on the order in
    // which files are initialised.
    static BasicOptionUnits units;
    return units;
}

// An unknown code is not an error here: isBasic is simply 0.
void zvbop(std::string_view code, int& isBasic, ErrMsg& /*err*/)
{
    isBasic = 0;
    for (std::string_view c : kBasicOptionCodes)
        if (services::equalTrimmed(code, c)) isBasic = 1;
}

void zvpbop(std::string_view sign, std::string_view code, int& batch, int& brief, std::string& mode,
            int& storing, int& log, std::string& description, std::string_view identity,
            int& tempLogInUse, int& report, int& keepTempLog, ErrMsg& err)
{
    Selection s{batch, brief, mode, storing, log, description, identity, tempLogInUse, report, keepTempLog};
    const std::string c = services::padded(code, 3);
    // Only the first character of sign is looked at. An empty sign becomes a blank and ends in the
    // internal error, with the caller's variables unchanged.
    const char on = sign.empty() ? ' ' : sign[0];
    if (on == '-' || on == '+')
        select(on == '+', c, s, err);
    else
        kTrace.internal("E-Unexpcted ONOFF", err);
}

// Prints the top or the bottom of the option screen. After a failure the remaining lines are
// skipped, and the one check at the end traces the error whichever line it came from.
void zvdbop(std::string_view title, std::string_view part, int batch, int brief, std::string_view mode,
            int storing, int log, ErrMsg& err)
{
    constexpr services::RoutineTrace kZvdbop{"ZVDBOP"};
    // One letter decides two marks, 'u' for STI and 'a' for ASI, so at most one of them is marked.
    const char letter = mode.empty() ? ' ' : mode[0];
    if (services::equalTrimmed(part, "top")) {
        // Two strings of 49 and 11 signs, printed one after the other, make a rule of 60.
        services::zvto2c(R"(\n\n %s%s)", R"(\x)", std::string(49, '+'), std::string(11, '+'), err);
        if (!err.isError()) services::zvto2c(R"(\n\n%s%s OPTIONS)", R"(\x)", blanks(19), title, err);
        if (!err.isError()) services::zvto1("%s ( --> indicates those in effect )", blanks(13), 0, err);
        if (!err.isError())
            services::zvto2c(R"(\n  %s BAT Run in batch         )", " %s STI Take inputs from a Stored-input file",
                             marker(batch != 0), marker(letter == 'u'), err);
        if (!err.isError())
            services::zvto2c("  %s BPR Brief prompts        ", " %s SIF Store inputs on a file", marker(brief != 0),
                             marker(storing != 0), err);
        if (!err.isError())
            services::zvto2c("  %s LOG Output to log file   ", " %s ASI Add to incomplete Stored-input file",
                             marker(log != 0), marker(letter == 'a'), err);
    } else if (services::equalTrimmed(part, "bot")) {
        // Each line is split in two: the second half goes in as the text for the %s that ends the
        // format.
        services::zvto1(R"(\n Select an option   :  <opt>%s)", "      Deselect an option      : -<opt>", 0, err);
        if (!err.isError())
            services::zvto1(" Help for an option : ?<opt>%s", "      Help on all options     : ??", 0, err);
        if (!err.isError())
            services::zvto1(R"( Redisplay options  : /%s\n)", "           Finish option selection : Carriage return",
                            0, err);
    } else {
        // Returns at once, so the trace below is not added to this error.
        return kZvdbop.internal("E-Unexpected PART", err);
    }
    if (err.isError()) kZvdbop.trace();
}

}  // namespace command
