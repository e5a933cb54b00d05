/*
 * Reads the general statements of the Command file and turns them into run settings, partly in the
 * caller's GeneralOptions and partly in the shared blocks. pqopcf() checks the caller and hands
 * over to readAll(), which runs one helper per group of statements in a fixed order. The order
 * matters: later steps read what earlier ones stored, such as memory sharing before the MA48
 * settings and Newton's method before its reports. A helper returns false once err holds an error,
 * and the remaining steps are then skipped. Settings stored before that point are not rolled back.
 */
#include "command/genopts.hpp"

#include <filesystem>
#include <string>

#include "blocks/cplog5.hpp"
#include "blocks/cplog6.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtl.hpp"
#include "blocks/newtr.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pq48or.hpp"
#include "blocks/pqanalpolclosure.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqchel.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqmkow.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/serzqd.hpp"
#include "blocks/sh0x.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfroot.hpp"
#include "command/cmfstore.hpp"
#include "command/startchecks.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileopen.hpp"
#include "services/leftovers.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace services;
using namespace blocks;

// Each entry holds the statement's key, the text echoed for yes and the text echoed for no. The
// texts describe the answer to the statement, not the stored setting, which matters for codes read
// through invertedYesNo(). A code passed to yesNo() must have an entry here spelled in the same
// way, including case, because yesNo() uses the entry without testing it.
const YesNoCode kYesNoCodes[] = {
    {"NIR", "Not doing iterative refinement of solutions", "Doing iterative refinement of solutions"},
    {"CPU", "Reporting CPU times", "Not reporting CPU times"},
    {"NRP", "Not reusing pivots", "Reusing pivots"},
    {"NWE", "Not warning how well equations are solved", "Warning how well equations are solved"},
    {"IZ1", "Ignoring zero coefficients on step 1", "Not ignoring zero coefficients on step 1"},
    {"KZ2", "Keeping zero coefficients on steps 2,3 etc", "Not keeping zero coefficients on steps 2,3 etc"},
    {"DWS", "Doing displays and writes to terminal at all steps",
     "Not doing displays and writes to terminal at all steps"},
    {"TWC", "Writes to the terminal will be in column order", "Writes to the terminal will be in row order"},
    {"NEQ", "Doing no equations", "Doing equations"},
    {"NDS", "Doing no displays", "Doing displays"},
    {"NWR", "Doing no writes", "Doing writes"},
    {"NUD", "Not doing the final updates", "Doing the final updates"},
    {"NAS", "Doing no assertions", "Doing assertions"},
    {"DPN", "New page will be started on display file only when needed",
     "New page will be started on display file for each coefficient"},
    {"D1C", "Will display 1-dimensional arrays as columns", "Will display 1-dimensional arrays as rows"},
    {"DOI", R"("Identical" row messages will be suppressed in displays)",
     R"("Identical" row messages will be shown in displays)"},
    {"NEL", "No element labels will be written on text files", "Element labels will be written on text files"},
    {"M28", "Using MA28 routines (rather than MA48)", "Using MA48 routines (rather than MA28)"},
    {"NWT", "Using Newtons method", "Not using Newtons method"},
    {"SUI", "Saving updated formula(initial) data", "Not saving updated formula(initial) data"},
    {"statements to shock variable with none exogenous are ok",
     R"("Shock <x> = select from .." ok even if <x> has none exogenous)",
     R"("Shock <x> = select from .." not ok if <x> has none exogenous)"},
    {"levels results", "Will put levels results on Solution file", "Will not put levels results on Solution file"},
    {"randomize", "Randomizing at the start", "Not randomizing at the start"},
    {"complementarity do_approx_run", "Will do approx run for complementarities",
     "Will not do approx run for complementarities"},
    {"complementarity report_state_changes", "Will report state changes for complementarities",
     "Not reporting state changes for complementarities"},
    {"complementarity redo_steps", "Will redo steps if state changes during approx run",
     "Will not redo steps if state changes during approx run"},
    {"complementarity do_acc_run", "Will do accurate run for complementarities",
     "Will not do accurate run for complementarities"},
    {"auto_shocks", "Will appply any automatic shocks", "Will not appply any automatic shocks"},
    {"structurally singular solve modified equations", "Will solve modified equations if structurally singular",
     "Will not solve modified equations if structurally singular"},
    {"Markowitz pivots in MA48", "Will select Markowitz pivots in MA48", "Will not select Markowitz pivots in MA48"},
    {"ma48 use_original", "Will use original version of MA48 routines",
     "Will not use original version of MA48 routines"},
    {"LU decompose transpose", "Will LU decompose transpose of LHS Matrix",
     "Will LU decompose the usual LHS Matrix (not its transpose)"},
    {"postsim", "Will do postsim processing", "Will NOT do postsim processing"},
    {"WHS", "Writing Header arrays Sparsely", "Not Writing Header arrays Sparsely"},
    {"ESH", "Echoing Sparse Header Reads and Writes", "Not Echoing Sparse Header Reads and Writes"},
};
// Taken from the array itself, so the search loop follows when entries are added or removed.
const std::size_t kYesNoCodeCount = sizeof(kYesNoCodes) / sizeof(kYesNoCodes[0]);

// A linear search with an exact, case-sensitive comparison; the result points into the static
// table and is null for a code that is not listed.
const YesNoCode* findYesNoCode(std::string_view code)
{
    for (std::size_t k = 0; k < kYesNoCodeCount; ++k)
        if (kYesNoCodes[k].code == code) return &kYesNoCodes[k];
    return nullptr;
}

namespace {

constexpr std::string_view kRoutine = "PQOPCF";
// Shared by the helpers below, so an error in any of these steps is traced under the routine name
// PQOPCF rather than under the helper's name.
constexpr RoutineTrace kTrace{kRoutine};
constexpr std::string_view kNonRecovery = "E-Unexpected input in non-recovery mode";

// A yes/no code whose setting holds the answer.
[[nodiscard]] bool yesNo(std::string_view code, int& setting, ErrMsg& err)
{
    const YesNoCode* entry = findYesNoCode(code);
    // The setting goes in as the current value and comes out as the answer, which is how a missing
    // statement keeps the present choice.
    cmpyn(code, setting, entry->yesText, entry->noText, err);
    if (kTrace.failed(err)) return false;
    // Later code compares several switches with 0 or 1, so a nonzero answer is reduced to exactly
    // 1.
    setting = setting != 0 ? 1 : 0;
    return true;
}

// A yes/no code whose setting holds the opposite of the answer: an absent
// statement leaves the setting as it was.
[[nodiscard]] bool invertedYesNo(std::string_view code, int& setting, ErrMsg& err)
{
    // The present setting is inverted before the call and the answer inverted after it, so the two
    // cancel when there is no statement. With "NIR = yes ;" and pf(15) at 1, answer starts at 0,
    // becomes 1, and pf(15) ends at 0. On an error the setting is not touched.
    int answer = setting != 0 ? 0 : 1;
    if (!yesNo(code, answer, err)) return false;
    setting = answer != 0 ? 0 : 1;
    return true;
}

// For switches kept as bool in the shared blocks: the value passes through an int because yesNo()
// works on an int reference, and it is written back only on success.
[[nodiscard]] bool yesNoBool(std::string_view code, bool& setting, ErrMsg& err)
{
    int value = setting ? 1 : 0;
    if (!yesNo(code, value, err)) return false;
    setting = value != 0;
    return true;
}

[[nodiscard]] bool printReal(std::string_view fmt, std::string_view text, float value, ErrMsg& err)
{
    // Used where an echo has to show a real number, since print1() is given a text and an integer
    // here. The format may contain one %t for the text and one %r for the value.
    zvtog("t", 0, fmt, R"(\x)", R"(\x)", text, " ", " ", 0, 0, value, 0.0f, err);
    return !kTrace.failed(err);
}

// A word-valued statement; value is blank-padded to 512 characters.
[[nodiscard]] bool wordValue(std::string_view keys, std::int32_t valueWord, int& found, std::string& value, ErrMsg& err)
{
    // valueWord is the position of the value counted in words from the start of the statement, the
    // equals sign included: in "log file = run1 ;" the value is word 4, in "NSC = yes ;" it is
    // word 3. The integer and real results of cmpsc() are not used for a character value.
    value = blanks(kMaxStatementWord);
    std::int32_t integer = 0;
    float real = 0.0f;
    cmpsc(keys, "c", valueWord, found, value, integer, real, err);
    return !kTrace.failed(err);
}

// A letter choice; letter is ' ' when the statement is absent.
[[nodiscard]] bool letterChoice(std::string_view keys, std::int32_t valueWord, std::string_view allowed, int& found,
                  char& letter, ErrMsg& err)
{
    // The letters in allowed are the whole choice, so words offered by one statement must differ
    // in their first letter. Callers can switch on the result directly: the blank for a missing
    // statement is not among the letters they offer and falls into their default branch.
    std::string chosen = " ";
    cmpsoc(keys, valueWord, allowed, found, chosen, err);
    if (kTrace.failed(err)) return false;
    letter = found ? chosen[0] : ' ';
    return true;
}

// Replaces "<cmf>" in a file name by the Command file's root.
[[nodiscard]] bool replaceCmf(std::string& name, ErrMsg& err)
{
    // The root is fetched anew on each call, so this works for any name without the caller having
    // to carry the root along. isCmf goes to zvreps() as well, telling it whether a Command file
    // root exists.
    int isCmf = 0;
    std::string root = blanks(512);
    int rootLength = 0;
    pqcmrt(isCmf, root, rootLength, err);
    if (kTrace.failed(err)) return false;
    zvreps("cmf", isCmf, root, name, err);
    return !kTrace.failed(err);
}

// Step 1: "log file" and "log only".
[[nodiscard]] bool logStatements(GeneralOptions& o, std::string_view identity, int isCmf, std::string_view root,
                   ErrMsg& err)
{
    Zvbas1& bas = zvbas1();
    int logFileFound = 0;
    int logOnlyFound = 0;
    std::string logFileName;
    std::string logOnlyName;
    // Both statements are read before either is acted on, so that their joint use can be refused.
    // This test comes before the servant case and applies there too.
    if (!wordValue("log file", 4, logFileFound, logFileName, err)) return false;
    if (!wordValue("log only", 4, logOnlyFound, logOnlyName, err)) return false;
    if (logFileFound && logOnlyFound) {
        if (!kTrace.print(R"(\n "LOG FILE =" and "LOG ONLY =" cannot both occur.)", err)) return false;
        kTrace.fail(kNonRecovery, err);
        return false;
    }

    // A servant writes to the log name kept in mslave(), whatever its Command file says, and to
    // the terminal as well. Mode 'b' means log file and terminal, 'l' means log file only.
    const bool servant = mslave().isslave != 0;
    char mode = ' ';
    if (servant) {
        mode = 'b';
        assign(bas.logfil, mslave().thisslavelogfile);
    } else if (logOnlyFound) {
        mode = 'l';
        assign(bas.logfil, logOnlyName);
    } else if (logFileFound) {
        mode = 'b';
        assign(bas.logfil, logFileName);
    } else {
        // Without a log statement, and outside a servant, the present state of the log is left
        // alone.
        return true;
    }

    std::string current = " ";
    int currentUnit = 0;
    zvlog(current, currentUnit, err);
    if (kTrace.failed(err)) return false;
    // A log that is already open is accepted only if it is the temporary start-up log, which the
    // new file is to take over from; 'n' as the first letter means that no log is open.
    if (o.temporaryLogInPlace == 0 && current[0] != 'n') {
        if (!kTrace.print1(R"(\n \%\% LOG file command invalid since a %s.)", "log file is already open.", 0, err))
            return false;
        kTrace.fail("E-Log command invalid", err);
        return false;
    }

    int unit = 0;
    zvuni2("new", unit, std::string_view("LOGUN "), err);
    if (kTrace.failed(err)) return false;
    if (!kTrace.print(mode == 'b' ? R"(\n (Writing output to log file, and also to the terminal.))"
                           : R"(\n (Writing output to log file only.))",
               err))
        return false;

    // The "<cmf>" replacement comes before the tests on the name, so those tests see the name that
    // will really be opened.
    zvreps("cmf", isCmf, root, bas.logfil, err);
    if (kTrace.failed(err)) return false;

    // The value "yes" asks for a name made from the Command file: root "run1" gives "run1.log".
    // That needs a Command file root, hence the refusal without one. A servant skips this step
    // because its name was not typed by the user.
    if (!servant && equalTrimmedNoCase(bas.logfil, "yes")) {
        if (isCmf) {
            assign(bas.logfil, trimmed(root) + ".log");
        } else {
            const std::string_view fmt = mode == 'b'
                                             ? R"(\n \%\% "log file = yes ;" statement not allowed\n%s)"
                                             : R"(\n \%\% "log only = yes ;" statement not allowed\n%s)";
            if (!kTrace.print1(fmt, R"(    because Command file name does not end with ".CMF".)", 0, err)) return false;
            kTrace.fail(R"(E-"Log=yes" problem)", err);
            return false;
        }
    }

    // Never a temporary name: this run's start-up log has one, and another
    // run's start-up log or work file may be there under it, which the
    // open would replace.
    if (!servant && isTemporaryName(std::filesystem::path(trimmed(bas.logfil)).filename().string())) {
        std::string startUp;
        std::string access;
        (void)inquireUnit(currentUnit, startUp, access);
        if (!kTrace.print1(R"(\n \%\% The log file cannot be named '%t':)", trimmedView(bas.logfil), 0, err) ||
            !kTrace.print(R"(  the names from 'zvxx1' to 'zvx99' are those of the temporary files of runs)", err))
            return false;
        // The start-up log is mentioned only if a log is open and the unit inquiry returned its
        // name.
        if (current[0] != 'n' && !startUp.empty() &&
            !kTrace.print1(R"(  (this run's start-up log is '%t').)", startUp, 0, err))
            return false;
        if (!kTrace.print(" You must change this name and rerun this.", err)) return false;
        kTrace.fail("E-Log file name not allowed", err);
        return false;
    }

    // Opening "nwk" replaces an existing file: never one of the run's inputs.
    pqoutck("log file", bas.logfil, err);
    if (kTrace.failed(err)) return false;

    int opened = 0;
    opflpn(unit, trimmedView(bas.logfil), "nwk", "formatted", opened, err);
    if (kTrace.failed(err)) return false;
    if (!opened) {
        // The unit taken above is given back before the error is recorded, because no file was
        // connected to it.
        zvunit("end", unit, err);
        if (kTrace.failed(err)) return false;
        kTrace.fail("E-Unable to open log file", err);
        return false;
    }

    // With a start-up log in place, zvplog() is called for the new unit before zvslog() makes that
    // unit the log, and the heading below is not written. Clearing the flag in between records
    // that the temporary log is no longer in use.
    if (o.temporaryLogInPlace != 0) {
        zvplog(unit, err);
        if (kTrace.failed(err)) return false;
        o.temporaryLogInPlace = 0;
        // The view covers the single character mode and has an explicit length, since a lone char
        // has no terminating zero.
        zvslog(1, unit, std::string_view(&mode, 1), err);
        return !kTrace.failed(err);
    }
    zvslog(1, unit, std::string_view(&mode, 1), err);
    if (kTrace.failed(err)) return false;
    std::string stamp = blanks(40);
    zvtdc(stamp, err);
    if (kTrace.failed(err)) return false;
    std::string release = blanks(70);
    relinf(release, err);
    if (kTrace.failed(err)) return false;
    // The three formats take the three texts in order: stamp fills the first %t, identity the
    // second and release the third.
    zvtog("f", unit, R"(\n This VARNOCK log file was created %t by the program)",
          R"(\n  %t\n which accesses some of the routines in)", R"( the VARNOCK software release\n  %t\n)",
          stamp, identity, release, 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return false;
    o.temporaryLogInPlace = 0;
    return true;
}

// Step 2: "simulation =".
[[nodiscard]] bool simulationKind(GeneralOptions& o, ErrMsg& err)
{
    int found = 0;
    char letter = ' ';
    if (!letterChoice("simulation", 3, "ynap", found, letter, err)) return false;
    // "y" and "n" set noSimulation, whereas "a" and "p" only raise the flag of their kind of
    // closure analysis and leave noSimulation as it was. A missing statement reaches the default
    // and changes nothing.
    switch (letter) {
    case 'y':
        o.noSimulation = 0;
        return kTrace.print(R"(\n (Doing a simulation.))", err);
    case 'n':
        o.noSimulation = 1;
        return kTrace.print(R"(\n (Not doing a simulation.))", err);
    case 'a':
        pqclospluszeros().analyseClosure = 1;
        return kTrace.print(R"(\n (Creating SLC and SL4 files for closure analysis.))", err);
    case 'p':
        pqanalpolclosure().analysePolicyClosure = 1;
        return kTrace.print(R"(\n (Creating SLC and SL4 files for analysis of Policy closure.))", err);
    default:
        return true;
    }
}

// Step 4: the statements that are no longer available.
[[nodiscard]] bool refusedStatements(ErrMsg& err)
{
    int nscFound = 0;
    int nseFound = 0;
    std::string value;
    // The presence of either statement is enough for the refusal, whether it says yes or no, so
    // one string can receive both values and is not looked at.
    if (!wordValue("NSC =", 3, nscFound, value, err)) return false;
    if (!wordValue("NSE =", 3, nseFound, value, err)) return false;
    if (!nscFound && !nseFound) return true;
    zvto2(R"(\n \%\% The statements "NSC = yes|no ;" and %t)", R"(\n  are no longer available.)",
          R"("NSE = yes|no ;")", " ", 0, 0, err);
    if (kTrace.failed(err)) return false;
    manref::manreftt("zkd3.14.4", "[See section 14.4 of ZKD-3.]", err);
    if (kTrace.failed(err)) return false;
    kTrace.fail("E-NSC/NSE statements no longer available", err);
    return false;
}

// Step 7: "assertions =", after "NAS".
[[nodiscard]] bool assertions(GeneralOptions& o, ErrMsg& err)
{
    int found = 0;
    char letter = ' ';
    if (!letterChoice("assertions", 3, "ywn", found, letter, err)) return false;
    // Without the statement, the letter in pqbas1() follows the "NAS" switch read just before, so
    // the two settings agree.
    if (!found) {
        pqbas1().doasch = o.noAssertions == 0 ? 'y' : 'n';
        return true;
    }
    // With the statement, noAssertions is overwritten and "NAS" loses: "NAS = yes ;" with
    // "assertions = warn ;" ends with doasch at 'w' and noAssertions at 0.
    pqbas1().doasch = letter;
    switch (letter) {
    case 'y':
        o.noAssertions = 0;
        return kTrace.print("(Assertion failures will be treated as fatal.)", err);
    case 'w':
        o.noAssertions = 0;
        return kTrace.print("(Will only warn about assertion failures.)", err);
    default:
        o.noAssertions = 1;
        return kTrace.print("(Will ignore any assertion failures.)", err);
    }
}

// Step 9: the Display file's sizes.
[[nodiscard]] bool displaySizes(ErrMsg& err)
{
    // Describes one size statement, so that the three share a single loop. word is the index in
    // pqdspi() that receives the value, and low and high are inclusive limits.
    struct Size {
        std::string_view keys;
        int word;
        std::int32_t low;
        std::int32_t high;   // 0: no upper bound
        std::string_view echo;
        std::string_view refusal;
    };
    static constexpr Size kSizes[] = {
        {"display width =", 1, 70, 200, R"(\n (Display file width set to %i.))",
         R"(\n \%\% Display width must be between 70 and 200.)"},
        {"display length =", 2, 20, 0, R"(\n (Display file length set to %i.))",
         R"(\n \%\% Display length must be at least 20.)"},
        {"display decimals =", 3, 0, 10, R"(\n (%i figures after decimal place in display files.))",
         R"(\n \%\% Display decimals must be between 0 and 10.)"},
    };
    for (const Size& size : kSizes) {
        int found = 0;
        std::int32_t value = -1;
        if (!integerValue(kTrace, size.keys, 4, found, value, err)) return false;
        if (!found) continue;
        // The upper limit is tested only when it is not 0: a length of 500 passes, while a width
        // of 201 is refused. The block is written after this test, so a refused value is not
        // stored there.
        if (value < size.low || (size.high != 0 && value > size.high)) {
            if (!kTrace.print(size.refusal, err)) return false;
            kTrace.fail(kNonRecovery, err);
            return false;
        }
        pqdspi()(size.word) = value;
        if (!kTrace.print1(size.echo, " ", value, err)) return false;
    }
    return true;
}

// The four numbers of an entry belong to words 1 to 4 of newtrptlog(), and clears marks the entry
// that resets the words instead of setting them. The words must keep different first letters,
// because newtonReports() offers and recognises them by that letter alone.
constexpr NewtonReportValue kNewtonReportValues[] = {
    {"initial", {1, 0, 0, 0}, false, "(Report Newton errors at the start)"},
    {"final", {1, 0, 1, 0}, false, "(Report Newton errors after the simulation)"},
    {"subinterval", {1, 1, 1, 0}, false, "(Report Newton errors after each subinterval)"},
    {"all", {1, 1, 1, 1}, false, "(Report Newton errors at all stages)"},
    {"none", {0, 0, 0, 0}, true, "(Do not report Newton errors)"},
};

// Step 11: Newton reports.
[[nodiscard]] bool newtonReports(ErrMsg& err)
{
    int found = 0;
    float minError = 0.0f;
    if (!realValue(kTrace, "report Newton min_error", 5, found, minError, err)) return false;
    if (found) {
        newtr().minError = minError;
        // Giving a minimum error also turns on word 1 of the report switches, so the limit has a
        // report to apply to even without "report Newton errors".
        newtrptlog()(1) = 1;
        if (!printReal("(Will only report equations where %t exceeds %r.)", "Newton residual", minError, err))
            return false;
    }
    std::string allowed;
    // The permitted letters are collected from the table, here "ifsan", so a new entry is offered
    // without a change to this function.
    for (const NewtonReportValue& v : newtonReportValues()) allowed += v.word.front();
    char letter = ' ';
    if (!letterChoice("report Newton errors", 5, allowed, found, letter, err)) return false;
    if (!found) return true;
    for (const NewtonReportValue& v : newtonReportValues()) {
        if (v.word.front() != letter) continue;
        Newtrptlog& log = newtrptlog();
        for (int w = 1; w <= 4; ++w) {
            // A nonzero stage sets its word, but a zero leaves the word as it is, so words
            // switched on earlier survive: "final" sets words 1 and 3 and does not touch 2 and 4.
            // Only "none" writes zeros, and it also undoes the word 1 set by the minimum error
            // above or by "NWT".
            if (v.clears) log(w) = 0;
            else if (v.stages[static_cast<std::size_t>(w - 1)] != 0) log(w) = 1;
        }
        return kTrace.print(v.text, err);
    }
    return true;
}

// Step 12: "SSL" and "SUP".
[[nodiscard]] bool solutionSubsets(GeneralOptions& o, ErrMsg& err)
{
    int found = 0;
    char letter = ' ';
    if (!letterChoice("SSL", 3, "aln", found, letter, err)) return false;
    // The letter is stored only when the statement is present, so a choice already held in the
    // options is not replaced by a blank. "SUP" below works in the same way.
    if (found) o.ssl = letter;
    if (!letterChoice("SUP", 3, "aln", found, letter, err)) return false;
    if (found) o.sup = letter;
    return true;
}

// Step 14: the closure, SVI and condensation information files.
[[nodiscard]] bool informationFiles(GeneralOptions& o, ErrMsg& err)
{
    // Ties a statement to the two members of GeneralOptions it fills, one for the presence flag
    // and one for the name, so that the three statements share one loop.
    struct InfoFile {
        std::string_view keys;
        int word;
        int GeneralOptions::*given;
        std::string GeneralOptions::*name;
    };
    static const InfoFile kFiles[] = {
        {"closure information file", 5, &GeneralOptions::closureInfoGiven, &GeneralOptions::closureInfoFile},
        {"SVI file", 4, &GeneralOptions::sviGiven, &GeneralOptions::sviFile},
        {"condensation information file", 5, &GeneralOptions::condensationInfoGiven,
         &GeneralOptions::condensationInfoFile},
    };
    for (const InfoFile& file : kFiles) {
        int found = 0;
        std::string value;
        if (!wordValue(file.keys, file.word, found, value, err)) return false;
        o.*file.given = found ? 1 : 0;
        std::string& name = o.*file.name;
        // The name is blanked before the test for a missing statement, so a name left from before
        // does not stay beside a flag of 0.
        name = blanks(512);
        if (!found) continue;
        assign(name, value);
        // The copy in the options is the one that gets "<cmf>" replaced, so later users of the
        // name receive the completed form.
        if (!replaceCmf(name, err)) return false;
    }
    return true;
}

// Step 15: check-on-read.
[[nodiscard]] bool checkOnRead(ErrMsg& err)
{
    std::string& chel = pqchel().chars;
    // Positions 0 to 3 stand for sets, elements, coefficients and exact. A shorter string is
    // extended with 'n', so that the indexing below is valid.
    if (chel.size() < 4) chel.resize(4, 'n');
    int found = 0;
    char letter = ' ';
    if (!letterChoice("check-on-read exact", 4, "ywn", found, letter, err)) return false;
    if (found) {
        // "w" is offered to letterChoice() although it is not permitted, so that the user gets
        // this particular message.
        if (letter == 'w') {
            if (!kTrace.print1(R"(\n \%\% The statement "check-on-read exact = warn ;" %s.)", "is not allowed", 0, err))
                return false;
            kTrace.fail("E-Unexpected check-on-read statement", err);
            return false;
        }
        chel[3] = letter;
    }
    if (!letterChoice("check-on-read all", 4, "ywn", found, letter, err)) return false;
    if (found) {
        chel[0] = chel[1] = chel[2] = letter;
        std::int32_t other = 0;
        // The "exact" and "all" statements have been taken by now, so a statement still found
        // under the bare key must be one for a single kind, which would contradict "all". Reading
        // "exact" after this point would make it look like such a conflict.
        cmgnck("check-on-read", other, err);
        if (kTrace.failed(err)) return false;
        if (other != 0) {
            if (!kTrace.print1(R"(\n \%\% Since is a "check-on-read all" statement,\n%s)",
                        R"(  cannot have any "check-on-read coeff|sets|elem" ones.)", 0, err))
                return false;
            kTrace.fail("E:Check-on-read problem", err);
            return false;
        }
    } else {
        static constexpr std::string_view kKinds[] = {"check-on-read sets", "check-on-read elements",
                                                      "check-on-read coefficients"};
        // The order of kKinds is the order of the positions in chel, so k serves as the index of
        // both.
        for (std::size_t k = 0; k < 3; ++k) {
            if (!letterChoice(kKinds[k], 4, "ywn", found, letter, err)) return false;
            if (found) chel[k] = letter;
        }
    }
    // The first three positions use 'f' where the user says yes, so "check-on-read all = yes ;"
    // gives "fff". Position 3 is outside the loop and keeps its 'y'.
    for (std::size_t k = 0; k < 3; ++k)
        if (chel[k] == 'y') chel[k] = 'f';
    return true;
}

// Step 16: "duplicate headers =".
[[nodiscard]] bool duplicateHeaders(ErrMsg& err)
{
    int found = 0;
    char letter = ' ';
    if (!letterChoice("duplicate headers", 4, "dkwi", found, letter, err)) return false;
    if (!found) return true;
    std::string policy(1, letter);
    std::string occurred = " ";
    // The first argument "s" makes this the setting call: the letter is passed in as the policy
    // before the echo is printed.
    zvdphs("s", policy, occurred, 0, err);
    if (kTrace.failed(err)) return false;
    constexpr std::string_view fatal = R"((Duplicate headers on any file are a fatal error.\n%s)";
    constexpr std::string_view notFatal = R"((Duplicate headers on any file are not a fatal error.\n%s)";
    switch (letter) {
    case 'd':
        return kTrace.print1(fatal, " A new file with them will be DELETED.)", 0, err);
    case 'k':
        return kTrace.print1(fatal, " A new file with them will be KEPT.)", 0, err);
    case 'w':
        return kTrace.print1(notFatal, " A warning only will be issued.)", 0, err);
    default:
        // ignore does what warn does: a file with duplicate headers is
        // reported, kept, and warned of at the end.
        return kTrace.print1(notFatal, " As under warn, a warning only will be issued.)", 0, err);
    }
}

// Step 18: "set elements read style =".  The template's alternatives are
// QUENDIL and flexible, so the letters offered are theirs.  The choice is
// the switch the set readers test names read from files by (serzqd).
[[nodiscard]] bool setElementStyle(ErrMsg& err)
{
    int found = 0;
    char letter = ' ';
    if (!letterChoice("set elements read style", 6, "qf", found, letter, err)) return false;
    if (!found) return true;
    // The value is matched by its first letter, without regard to what follows, so the other
    // branch is reached by "f" alone.
    if (letter == 'q') {
        blocks::serzqd().strictElementRead = 1;
        return kTrace.print("(Will check set elements read using QUENDIL style syntax.)", err);
    }
    blocks::serzqd().strictElementRead = 0;
    return kTrace.print("(Will check set elements read using flexible style syntax.)", err);
}

// Step 19: complementarity statements.
[[nodiscard]] bool complementarity(GeneralOptions& o, ErrMsg& err)
{
    if (!yesNo("complementarity do_approx_run", o.complDoApproxRun, err)) return false;
    if (!yesNo("complementarity report_state_changes", o.complReportStateChanges, err)) return false;

    int found = 0;
    // The start value -1 lies outside the permitted range, and the value is used only when found
    // is set.
    std::int32_t steps = -1;
    if (!integerValue(kTrace, "complementarity steps_approx_run", 4, found, steps, err)) return false;
    if (found) {
        if (steps < 1) {
            kTrace.fail("E-Must be at least 1 Euler step in approx run", err);
            return false;
        }
        o.complApproxEulerSteps = steps;
        if (!kTrace.print1(R"(\n (Approximate run will use %i Euler steps.))", " ", steps, err)) return false;
    }

    // The switch is worked on in a local copy, and the block is written only after the statement
    // has been read without error. The accurate-run switch below is handled likewise.
    int redo = cplog5().redoSteps;
    if (!yesNo("complementarity redo_steps", redo, err)) return false;
    cplog5().redoSteps = redo;

    float fraction = 0.0f;
    if (!realValue(kTrace, "complementarity redo_step_min_fraction", 4, found, fraction, err)) return false;
    if (found) {
        o.complRedoMinFraction = fraction;
        // Both ends are permitted: 0 and 0.9 pass, while 0.95 and negative values are refused.
        if (fraction < 0.0f || fraction > 0.9f) {
            if (!kTrace.print1(R"(\n \%\% redo_step_min_fraction value must be %t)", "between zero and 0.9.", 0, err))
                return false;
            kTrace.fail("E-Unexpected redo_step_min_fraction", err);
            return false;
        }
        if (!printReal("(Complmentarities: redo_step_min_fraction set at %r.)", " ", fraction, err)) return false;
    }

    char letter = ' ';
    if (!letterChoice("complementarity state/bound_error", 4, "fw", found, letter, err)) return false;
    if (found) {
        cplog6().stateBoundErrorsFatal = letter == 'f' ? 1 : 0;
        if (!kTrace.print(letter == 'f' ? "(State/bound errors for complementarities will be fatal.)"
                                 : "(State/bound errors for complementarities will not be fatal.)",
                   err))
            return false;
    }

    int noAccurate = cplog7().noAccurateRun;
    // The statement asks whether to do the accurate run but the block stores the opposite, so
    // "do_acc_run = no" sets noAccurateRun to 1.
    if (!invertedYesNo("complementarity do_acc_run", noAccurate, err)) return false;
    cplog7().noAccurateRun = noAccurate;

    std::string subtotals;
    if (!wordValue("complementarity subtotals", 4, found, subtotals, err)) return false;
    if (found) {
        // Both permitted words begin with "a", so a single letter cannot tell them apart and two
        // are compared: "approx" gives "ap" and "Accurate" gives "ac". The value is padded to its
        // full width, so taking two characters is valid even for a one-letter answer, which is
        // then refused.
        const std::string firstTwo = lowerAscii(std::string_view(subtotals).substr(0, 2));
        if (firstTwo == "ap") {
            cplog8().subtotalsOnApproxRun = 1;
            if (!kTrace.print(R"(\n (Subtotals will be calculated on approximate run.))", err)) return false;
        } else if (firstTwo == "ac") {
            cplog8().subtotalsOnApproxRun = 0;
            if (!kTrace.print(R"(\n (Subtotals will be calculated on accurate run.))", err)) return false;
        } else {
            zvto2(R"(\n \%\% Invalid statement "COMPLEMENTARITY SUBTOTALS = %t")",
                  R"(\n   [Should be "APPROXIMATE" or "ACCURATE" after "=".])", subtotals, " ", 0, 0, err);
            if (kTrace.failed(err)) return false;
            kTrace.fail(kNonRecovery, err);
            return false;
        }
    } else {
        // Without the statement, subtotals follow the approximate run: they are taken from it if
        // it is to be done. This relies on complDoApproxRun having been read at the top of this
        // function.
        cplog8().subtotalsOnApproxRun = o.complDoApproxRun != 0 ? 1 : 0;
    }

    // The blank is the value for no statement, and it replaces whatever the option held before.
    o.approxAsSubtotal = ' ';
    if (!letterChoice("complementarity approx_as_subtot", 4, "flyn", found, letter, err)) return false;
    if (found) {
        // "yes" is stored as 'f', so later code has only first, last and no to tell apart.
        o.approxAsSubtotal = letter == 'y' ? 'f' : letter;
        switch (o.approxAsSubtotal) {
        case 'f':
            return kTrace.print(R"(\n (Approximate solution will be first subtotal.))", err);
        case 'l':
            return kTrace.print(R"(\n (Approximate solution will be last subtotal.))", err);
        default:
            return kTrace.print(R"(\n (Approximate solution will not be a subtotal.))", err);
        }
    }
    return true;
}

// Step 21: initial values of new coefficient arrays.
[[nodiscard]] bool initialiseCoefficients(ErrMsg& err)
{
    int britishFound = 0;
    int americanFound = 0;
    std::string british;
    std::string american;
    if (!wordValue("initialise coefficients", 4, britishFound, british, err)) return false;
    if (!wordValue("initialize coefficients", 4, americanFound, american, err)) return false;
    // The two spellings are separate keys of one setting, and having both is refused even if their
    // values agree.
    if (britishFound && americanFound) {
        zvto2(R"(\n "INITIALISE COEFFICIENTS =" and)", R"(\n "INITIALIZE COEFFICIENTS =" cannot both occur.)", " ",
              " ", 0, 0, err);
        if (kTrace.failed(err)) return false;
        kTrace.fail(kNonRecovery, err);
        return false;
    }
    if (!britishFound && !americanFound) return true;
    const std::string value = trimmed(britishFound ? british : american);
    Pqincf& incf = pqincf();
    // The words yes and no are tried before the conversion to a number, which would otherwise
    // reject them. "yes" is the same as giving 0.
    if (equalTrimmedNoCase(value, "yes")) {
        incf.initialise = 1;
        incf.value = 0.0f;
        return kTrace.print(R"(\n (Will initialise all coefficients to zero.))", err);
    }
    if (equalTrimmedNoCase(value, "no")) {
        incf.initialise = 0;
        incf.value = 0.0f;
        return kTrace.print(R"(\n (Will not initialise coefficients.))", err);
    }
    int ok = 0;
    float number = 0.0f;
    zvchtr(value, ok, number, err);
    if (kTrace.failed(err)) return false;
    if (!ok) {
        zvto2(R"(\n Problem interpreting "INITIALISE COEFFICIENTS =" statement)",
              R"(\n  since "%t" does not represent a real number.)", value, " ", 0, 0, err);
        if (kTrace.failed(err)) return false;
        kTrace.fail(kNonRecovery, err);
        return false;
    }
    // A number implies yes: "initialise coefficients = 1.5 ;" sets the flag to 1 and the value to
    // 1.5. The block is changed only after the conversion has succeeded.
    incf.initialise = 1;
    incf.value = number;
    return kTrace.print1(R"(\n (Will initialise all coefficients to %t.))", value, 0, err);
}

// Step 22: memory sharing.  Every word of every "share_memory" statement
// counts, so "share_memory yes no_coeff ;" shares memory but not the
// coefficients.
[[nodiscard]] bool shareMemory(const GeneralOptions& o, ErrMsg& err)
{
    bool yes = false;
    bool no = false;
    bool noCoeff = false;
    for (;;) {
        // The search is repeated until it returns 0, so several statements add up. This depends on
        // cmgnck() moving on to another statement at each call, as the search for a second "debug
        // options" statement does.
        std::int32_t statement = 0;
        cmgnck("share_memory", statement, err);
        if (kTrace.failed(err)) return false;
        if (statement == 0) break;
        const std::string_view text = zvcm().statement(statement);
        std::size_t pos = 0;
        bool firstWord = true;
        // Splits the text at blanks. The first word is the key and is passed over, "=" is optional
        // and skipped, and ";" ends the statement.
        while (pos < text.size()) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            if (pos >= text.size()) break;
            std::size_t end = text.find(' ', pos);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(pos, end - pos);
            pos = end;
            if (firstWord) {
                firstWord = false;
                continue;
            }
            if (word == ";") break;
            if (word == "=") continue;
            // At most 20 characters of a word are compared. Words other than the three listed have
            // no effect.
            const std::string_view kept = word.substr(0, 20);
            if (equalTrimmedNoCase(kept, "yes")) yes = true;
            else if (equalTrimmedNoCase(kept, "no")) no = true;
            else if (equalTrimmedNoCase(kept, "no_coeff")) noCoeff = true;
        }
    }
    // The flags cover all statements together, so a yes in one and a no in another are caught as
    // well as both in the same one.
    if (yes && no) {
        zvto2(R"(\%\% Statements "%t" and "%t" not both allowed.)", R"(\x)", "share_memory yes ;",
              "share_memory no ;", 0, 0, err);
        if (kTrace.failed(err)) return false;
        kTrace.fail("E-Problem with share_memory statements", err);
        return false;
    }
    // For the caller "hs" the offer to share coefficients must be present; this is tested even if
    // the Command file has no "share_memory" statement.
    if (o.callerCode == "hs" && o.offerCsshm != 1) {
        zvpger(0);
        kTrace.fail("E-OFFER_CSSHM problem in HESKET", err);
        return false;
    }
    if (!yes) return true;
    Pqmemwf& mem = pqmemwf();
    // Coefficients are shared only if the caller offers it and "no_coeff" was not given. csshm is
    // not cleared here, and the message below reports its state after this line.
    if (o.offerCsshm == 1 && !noCoeff) mem.csshm = 1;
    if (!kTrace.print(mem.csshm == 1 ? " [Sharing memory.]" : " [Sharing memory, but coefficients do not.]", err))
        return false;
    // ma48Settings() tests this word to choose its defaults, which is why memory sharing is read
    // first.
    mem.nzshm = 1;
    return true;
}

// Step 23: MA48 settings.
[[nodiscard]] bool ma48Settings(ErrMsg& err)
{
    int markowitz = pqmkow().markowitzPivots;
    if (!yesNo("Markowitz pivots in MA48", markowitz, err)) return false;
    pqmkow().markowitzPivots = markowitz;
    int original = pq48or().useOriginal;
    if (!yesNo("ma48 use_original", original, err)) return false;
    pq48or().useOriginal = original;

    Zvbas1& bas = zvbas1();
    // Sharing only supplies defaults for the two statements below; an explicit "ma48 compress" or
    // "ma48 increase_mmnz" takes precedence over it.
    const bool sharing = pqmemwf().nzshm == 1;
    constexpr std::string_view kSharing = "since are sharing memory";
    int found = 0;
    char letter = ' ';
    if (!letterChoice("ma48 compress", 4, "yfn", found, letter, err)) return false;
    if (found) {
        switch (letter) {
        case 'y':
            bas.compressma48a = "yes";
            if (!kTrace.print("(Will do compressions in MA48A.)", err)) return false;
            break;
        case 'f':
            bas.compressma48a = "few";
            if (!kTrace.print("(Will do only a FEW compressions in MA48A.)", err)) return false;
            break;
        default:
            // The three compression values are written with a width of three characters, hence the
            // blank after "no"; the growth rates below are likewise filled to eight.
            bas.compressma48a = "no ";
            if (!kTrace.print("(Will NOT do compressions in MA48A.)", err)) return false;
            break;
        }
    } else if (sharing) {
        bas.compressma48a = "yes";
        if (!kTrace.print1("(Will do compressions in MA48A %t.)", kSharing, 0, err)) return false;
    }

    if (!letterChoice("ma48 increase_mmnz", 4, "smfv", found, letter, err)) return false;
    if (found) {
        switch (letter) {
        case 's':
            bas.increasemmnzratema48 = "slow    ";
            return kTrace.print("(Will increase MMNZ slowly in MA48.)", err);
        case 'm':
            bas.increasemmnzratema48 = "medium  ";
            return kTrace.print("(Will increase MMNZ at a medium rate in MA48.)", err);
        case 'f':
            bas.increasemmnzratema48 = "fast    ";
            return kTrace.print("(Will increase MMNZ fast in MA48.)", err);
        default:
            bas.increasemmnzratema48 = "veryfast";
            return kTrace.print("(Will increase MMNZ very fast in MA48.)", err);
        }
    }
    // Reached only without an "increase_mmnz" statement, because its branches return. Without
    // sharing, the rate already in the block is kept.
    if (sharing) {
        bas.increasemmnzratema48 = "medium  ";
        return kTrace.print1("(Will increase MMNZ at a medium rate in MA48 %t.)", kSharing, 0, err);
    }
    return true;
}

// Step 24: solver and output switches.
[[nodiscard]] bool solverSwitches(GeneralOptions& o, ErrMsg& err)
{
    if (!yesNo("LU decompose transpose", o.luTranspose, err)) return false;
    int found = 0;
    char letter = ' ';
    if (!letterChoice("arithmetic problems", 4, "fw", found, letter, err)) return false;
    if (found) {
        // The block holds a bool, with 'w' for a warning stored as false.
        zvbas1().arithmeticproblemfatal = letter == 'f';
        if (!kTrace.print(letter == 'f' ? R"(\n (Arithmetic problems will be fatal.))"
                                 : R"(\n (Arithmetic problems will not be fatal.))",
                   err))
            return false;
    }
    // The option is kept as "no postsim", so "postsim = no ;" sets it to 1.
    if (!invertedYesNo("postsim", o.noPostsim, err)) return false;
    if (!yesNoBool("WHS", zvbas1().writesparseha, err)) return false;
    return yesNoBool("ESH", zvbas1().echosparseheaderreadswrites, err);
}

// Step 25: "servants".
[[nodiscard]] bool servants(const GeneralOptions& o, ErrMsg& err)
{
    Mslave& ms = mslave();
    // A servant cannot be a master too, so it passes over this step and leaves its statement
    // unread.
    if (ms.isslave != 0) return true;
    // The number from the command line takes precedence: this branch returns before the "servants"
    // statement is looked at.
    if (o.servantsOnCommandLine != 0) {
        ms.ismaster = 1;
        ms.numberslaves = o.commandLineServants;
        ms.maxnumberslaves = o.commandLineServants;
        return kTrace.print1("[Will be master with %i servants (from command line)]", " ", o.commandLineServants, err);
    }
    int found = 0;
    char letter = ' ';
    if (!letterChoice("servants", 3, "n12", found, letter, err)) return false;
    if (!found) return true;
    if (letter == 'n') {
        ms.ismaster = 0;
        return kTrace.print(R"(\n (Will not be a master program.))", err);
    }
    ms.ismaster = 1;
    // The letters offered besides "n" are the digits 1 and 2, so subtracting '0' gives the number
    // itself: '2' becomes 2.
    ms.numberslaves = letter - '0';
    ms.maxnumberslaves = ms.numberslaves;
    return kTrace.print1(R"(\n (Will be a master program with %i servants.))", " ", ms.numberslaves, err);
}

// Step 26: pivot sets for MA48 and version-2 headers.
[[nodiscard]] bool pivotsAndHeaders(GeneralOptions& o, ErrMsg& err)
{
    int found = 0;
    char letter = ' ';
    if (!letterChoice("pivots modify MA48", 5, "nay", found, letter, err)) return false;
    if (found) {
        constexpr std::string_view fmt = R"(\n (Will modify pivots for MA48\n   %t.))";
        if (letter == 'n') {
            // The words are padded to five characters, the length of "above", so the three choices
            // have the same width. The keep-adding option below uses three, the length of "yes".
            o.pivotsModify = padded("no", 5);
            if (!kTrace.print(R"(\n (Will not modify pivots for MA48.))", err)) return false;
        } else if (letter == 'a') {
            o.pivotsModify = padded("above", 5);
            if (!kTrace.print1(fmt, "only if all new entries are above diagonal in permuted LHS", 0, err)) return false;
        } else {
            o.pivotsModify = padded("yes", 5);
            if (!kTrace.print1(fmt, "if all new entries are above or in diagonal in permuted LHS", 0, err)) return false;
        }
    }
    if (!letterChoice("pivots keep adding MA48", 6, "ny", found, letter, err)) return false;
    if (found) {
        if (letter == 'n') {
            o.pivotsKeepAdding = padded("no", 3);
            if (!kTrace.print(R"(\n (Will NOT keep adding to pivot set for MA48.))", err)) return false;
        } else {
            o.pivotsKeepAdding = padded("yes", 3);
            if (!kTrace.print(R"(\n (Will keep adding to pivot set for MA48.))", err)) return false;
        }
    }
    if (!letterChoice("WriteHAV2", 3, "nai", found, letter, err)) return false;
    switch (letter) {
    case 'n':
        zvbas1().writehav2char = 'n';
        return kTrace.print(R"(\n (Will never write version 2 header arrays.))", err);
    case 'a':
        zvbas1().writehav2char = 'a';
        return kTrace.print(R"(\n (Will always write version 2 header arrays.))", err);
    case 'i':
        // "i", for writing them only if needed, is stored as 'y'; code that tests writehav2char
        // must not look for an 'i'.
        zvbas1().writehav2char = 'y';
        return kTrace.print(R"(\n (Will write version 2 header arrays only if needed.))", err);
    default:
        return true;
    }
}

[[nodiscard]] bool readAll(GeneralOptions& o, std::string_view identity, ErrMsg& err)
{
    // The root and its flag are fetched once here for logStatements(), which needs them both for
    // "<cmf>" and for a log named "yes".
    int isCmf = 0;
    std::string root = blanks(512);
    int rootLength = 0;
    pqcmrt(isCmf, root, rootLength, err);
    if (kTrace.failed(err)) return false;

    Pqpf1& pf = pqpf1();
    Pqdspl& dspl = pqdspl();

    // 1-3. The log statements, the kind of simulation, NIR and CPU.
    if (!logStatements(o, identity, isCmf, root, err)) return false;
    if (!simulationKind(o, err)) return false;
    // The settings are passed as references into the shared blocks, so the helpers change those
    // blocks directly. Whether a code is read inverted depends on the sense of the stored word:
    // pf(15) stands for doing the refinement, while "NIR" asks not to.
    if (!invertedYesNo("NIR", pf(15), err)) return false;
    if (!yesNo("CPU", pf(11), err)) return false;
    // 4-5. The refused statements and EAA (echo all activity).
    if (!refusedStatements(err)) return false;
    {
        int found = 0;
        char letter = ' ';
        if (!letterChoice("EAA", 3, "yn", found, letter, err)) return false;
        if (found) {
            o.echoAll = letter;
            if (!kTrace.print(letter == 'y' ? R"(\n (Echoing all activity.))" : R"(\n (Not echoing all activity.))", err))
                return false;
        }
    }
    // 6. The three-letter switches of the run's reports and zeros.
    if (!invertedYesNo("NRP", pf(14), err)) return false;
    if (!invertedYesNo("NWE", pf(16), err)) return false;
    if (!invertedYesNo("IZ1", o.keepZerosStep1, err)) return false;
    if (!yesNo("KZ2", o.keepZerosLaterSteps, err)) return false;
    if (!yesNo("DWS", o.displayAllSteps, err)) return false;
    // Copied straight after "DWS" is read, so both members hold the same answer when this function
    // ends.
    o.displayAllStepsCopy = o.displayAllSteps;
    {
        // The order is stored as a word but asked as a yes/no question, so it is turned into 0 or
        // 1 and back. The present word is thus the default, and one other than "col" counts as
        // row.
        int columns = equalTrimmed(o.terminalWriteOrder, "col") ? 1 : 0;
        if (!yesNo("TWC", columns, err)) return false;
        o.terminalWriteOrder = columns ? "col" : "row";
    }
    if (!yesNo("NEQ", o.noEquations, err)) return false;
    if (!yesNo("NDS", o.noDisplays, err)) return false;
    if (!yesNo("NWR", o.noWrites, err)) return false;
    if (!yesNo("NUD", o.noFinalUpdates, err)) return false;
    if (!yesNo("NAS", o.noAssertions, err)) return false;
    // 7-9. The assertions and the figures required.
    if (!assertions(o, err)) return false;
    {
        int found = 0;
        // Only an accuracy that was actually given reaches reqf; the -1 is not stored for a
        // missing statement.
        std::int32_t figures = -1;
        if (!integerValue(kTrace, "RQF =", 3, found, figures, err)) return false;
        if (found) {
            tables::hsinc1().reqf = figures;
            if (!kTrace.print1(R"(\n (Requiring %i figures accuracy.))", " ", figures, err)) return false;
        }
    }
    if (!displaySizes(err)) return false;
    // 10. The display switches and the choice of the LU routines.
    if (!invertedYesNo("DPN", dspl(1), err)) return false;
    if (!invertedYesNo("D1C", dspl(3), err)) return false;
    if (!yesNo("DOI", dspl(2), err)) return false;
    if (!yesNo("NEL", o.noElementLabels, err)) return false;
    if (!invertedYesNo("M28", o.useMa48, err)) return false;
    if (!yesNo("NWT", newtl()(3), err)) return false;
    // The stored value is tested rather than the presence of a statement, so Newton's method
    // chosen earlier has the same effect. Setting report word 1 here, ahead of newtonReports(),
    // lets "report Newton errors = none ;" switch it off again. A "no" clears newtl()(3) but not
    // the other words.
    if (newtl()(3) != 0) {
        o.newton = 1;
        newtl()(1) = 1;
        newtrptlog()(1) = 1;
    }
    if (!yesNo("SUI", o.saveUpdatedFormulaInitial, err)) return false;
    // 11-14. The Newton reports, the solution subsets, the levels results and the information files.
    if (!newtonReports(err)) return false;
    if (!solutionSubsets(o, err)) return false;
    if (!yesNo("statements to shock variable with none exogenous are ok", sh0x().noneExogenousOk, err))
        return false;
    if (!yesNo("levels results", o.levelsResults, err)) return false;
    if (!informationFiles(o, err)) return false;
    // 15-19. The check on read, the duplicate headers, randomize, the set elements and the complementarities.
    if (!checkOnRead(err)) return false;
    if (!duplicateHeaders(err)) return false;
    if (!yesNo("randomize", o.randomize, err)) return false;
    if (!setElementStyle(err)) return false;
    if (!complementarity(o, err)) return false;
    // 20-22. The automatic shocks, the singular solve, the coefficients' start values and the shared memory.
    if (!yesNo("auto_shocks", o.autoShocks, err)) return false;
    if (!yesNo("structurally singular solve modified equations", orsng()(2), err)) return false;
    if (!initialiseCoefficients(err)) return false;
    if (!shareMemory(o, err)) return false;
    // 23-26. The LU settings, the solver switches, the servants, the pivots and the headers.
    if (!ma48Settings(err)) return false;
    if (!solverSwitches(o, err)) return false;
    if (!servants(o, err)) return false;
    return pivotsAndHeaders(o, err);
}

}  // namespace

// Gives a view of the static table, which therefore stays valid for the whole run. newtonReports()
// goes through it as well, so the texts and stages have one source.
std::span<const NewtonReportValue> newtonReportValues() { return kNewtonReportValues; }

void pqopcf(GeneralOptions& options, std::string_view identity, ErrMsg& err)
{
    // The code must be exactly "pq" or "hs" and is tested before a statement is read, because
    // shareMemory() later decides by it.
    if (options.callerCode != "pq" && options.callerCode != "hs") {
        zvpger(0);
        kTrace.fail("E-Unexpected CALLER", err);
        return;
    }
    // Nothing remains to be done for a failure here: the helper that returned false has already
    // left the error in err, where the caller finds it.
    if (!readAll(options, identity, err)) return;
}

}  // namespace command
