/*
 * Chooses the names of a run's files, opens them and writes their opening records. pqonru comes
 * first and reserves the units; pqonrf then opens the Equations, Solution, coefficient, Display
 * and work files in an order where later names are built from earlier ones. Names come from
 * Command file statements, its root, a master run or a prompt. Units and open flags live in shared
 * blocks such as pqun1 and pqlg1, and the names mostly in RunFileArgs. The functions returning run
 * names work out beforehand what a run will use, and hand back the statements they looked at.
 */
#include "command/runfiles.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>
#include <memory>
#include <optional>

#include "blocks/cplog7.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/niouf.hpp"
#include "blocks/pqaal.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqslc2.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/rdti.hpp"
#include "blocks/sharedblock.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfreader.hpp"
#include "command/cmfroot.hpp"
#include "command/cmfstore.hpp"
#include "command/startchecks.hpp"
#include "harray/arraycomments.hpp"
#include "harray/creation.hpp"
#include "harray/headersearch.hpp"
#include "harray/release.hpp"
#include "harray/transfer.hpp"
#include "harray/typedio.hpp"
#include "manref/zvmanref.hpp"
#include "services/datetime.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/linewriter.hpp"
#include "services/numtext.hpp"
#include "services/sysconst.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/leftovers.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runlock.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace services::switches;

using namespace services;
using namespace blocks;

namespace {

// One trace name serves the opening steps; openOutput alone reports under OPNOUT, for both of its
// entry points.
constexpr RoutineTrace kTrace{"PQONDF"};

// sharedBlock is selected by type, so this wrapper gives the installed services a block of their
// own.
struct InstalledRunFileServices {
    RunFileServices services;
};

}  // namespace

// Replaces the whole set: an entry that is empty in s is empty afterwards, even if it was
// installed before.
void setRunFileServices(RunFileServices s) { sharedBlock<InstalledRunFileServices>().services = std::move(s); }

// Returns the shared object itself, so assigning to an entry through the reference installs it for
// later callers.
RunFileServices& runFileServices() { return sharedBlock<InstalledRunFileServices>().services; }

namespace {

// Has two ways to fail. Trouble inside a service sets err; a file that merely cannot be made is
// explained in the output and leaves opened at 0 with err clear. The caller must test both and add
// the error that ends the run.
void openOutput(int unit, std::string_view name, std::string_view form, bool staged, int& opened, ErrMsg& err)
{
    opened = 0;
    const std::string path = trimmed(name);
    // "header" does not change the form of the file, which is unformatted as for a binary file; it
    // only decides how the unit is registered and described.
    const bool header = equalTrimmed(form, "header");
    const bool text = equalTrimmed(form, "formatted") || equalTrimmed(form, "print");
    if (nblen(path) == 0) {
        zvto(R"(\n  (Unable to open a file without a name.))", err);
        if (err.isError()) RoutineTrace{"OPNOUT"}.trace();
        return;
    }
    OpenRequest request;
    request.path = path;
    request.form = text ? FileForm::Formatted : FileForm::Unformatted;
    request.status = staged ? FileStatus::Staged : FileStatus::New;
    request.action = FileAction::ReadWrite;
    IoStatus st;
    // A work file is made new, an earlier file of its name deleted first.
    const bool made = staged ? openUnit(unit, request, st) : openNewInPlace(unit, request, st, err);
    if (err.isError()) return RoutineTrace{"OPNOUT"}.trace();
    if (!made) {
        zvto1(R"(\n  (Unable to create or replace file \b'%t'.))", path, 0, err);
        // One piece, so that a reason longer than a line breaks at its
        // blanks, never after the bracket.
        if (!err.isError() && !st.message.empty()) zvto1("%s", "  (" + st.message + ")", 0, err);
        if (err.isError()) RoutineTrace{"OPNOUT"}.trace();
        return;
    }
    // Set before the unit is registered, so after a later error opened can be 1 while err is set:
    // the file does exist by then.
    opened = 1;
    setzvishafile(unit, header ? 1 : 0, err);
    int echo = 0;
    // The message about a new file depends on the flag zvefo returns; pqonrf sets it through
    // zvsefo around its work files.
    if (!err.isError()) zvefo(echo, err);
    if (!err.isError() && echo) {
        const std::string word = header ? "header" : text ? (equalTrimmed(form, "print") ? "print" : "text") : "binary";
        zviefn(0, unit, "Opened new " + word + " file", err);
    }
    if (err.isError()) RoutineTrace{"OPNOUT"}.trace();
}

}  // namespace

// Creates the file directly under its name.
void opnout(int unit, std::string_view name, std::string_view form, int& opened, ErrMsg& err)
{
    openOutput(unit, name, form, false, opened, err);
}

// Creates the file staged, for results that stand under their name only once the run has decided
// on them.
void opnres(int unit, std::string_view name, std::string_view form, int& opened, ErrMsg& err)
{
    openOutput(unit, name, form, true, opened, err);
}

// ---------------------------------------------------------------------------
// The file half of pqondf.

namespace {

// The format handed over for a position that has nothing to print.
constexpr std::string_view kNone = R"(\x)";

// Spares the callers the number arguments, passed as zeros, and turns an empty format into the
// placeholder, so that a message may use one, two or three formats.
void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::string_view t2,
         std::string_view t3, ErrMsg& err)
{
    zvtog("t", 0, f1.empty() ? kNone : f1, f2.empty() ? kNone : f2, f3.empty() ? kNone : f3, t1, t2, t3, 0, 0, 0.0f,
          0.0f, err);
}

// The length test comes first because the subtraction below it is unsigned and would wrap for a
// name shorter than the suffix.
[[nodiscard]] bool endsWithNoCase(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size() && equalTrimmedNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// The name with the suffix added when it does not end with it already.
std::string withSuffix(std::string_view name, std::string_view suffix)
{
    // With the suffix ".sl4" the name "run" becomes "run.sl4", while "run.SL4" is returned as it
    // is, because case is ignored.
    const std::string n = trimmed(name);
    return endsWithNoCase(n, suffix) ? n : n + std::string(suffix);
}

// What the opening steps share during one call. It refers to the caller's RunFileArgs and does not
// own it, so it must not outlive that object.
struct Ctx {
    RunFileArgs& a;
    // isCmf, root and rootLength are filled together by pqcmrt2; while isCmf is 0 there is no root
    // to put in place of "<cmf>".
    int isCmf = 0;
    std::string root = blanks(512);
    int rootLength = 0;
    int cs = 1;
    bool servant = false;
    // One time stamp for the Solution file and the SLC, UDC and AVC files beside it, so that they
    // carry the same text; a CVL file gets its own.
    std::string stamp = blanks(40);
    std::string slWriteType = "ha";
    std::string eqWriteType = "ha";
};

// A file name from the word of a statement: "<cmf>" replaced and the
// kind's suffix removed.  found 0 when there is no such statement.
void statementName(Ctx& c, std::string_view keys, int valueWord, std::string_view suffix, int& found,
                   std::string& name, ErrMsg& err)
{
    std::int32_t iv = 0;
    float rv = 0.0f;
    std::string word = blanks(512);
    cmpsc(keys, "c", valueWord, found, word, iv, rv, err);
    // An error and a missing statement leave by the same return with name unchanged, so callers
    // test err before they look at found.
    if (kTrace.failed(err) || found == 0) return;
    zvreps("cmf", c.isCmf, trimmedView(c.root), word, err);
    if (kTrace.failed(err)) return;
    // With an empty suffix the name stays as typed; the CVL and Display file statements use that
    // form.
    if (!suffix.empty()) {
        zvomsf(word, suffix, err);
        if (kTrace.failed(err)) return;
    }
    assign(name, trimmedView(word));
}

// Whether a file of the run is one of its outputs (staged until the run
// decides on it) or a work file of its own (written in place, deleted).
enum class Kept { Output, Work };

// Opens a new file of the run under its full name, after checking it
// against the run's input files.
[[nodiscard]] bool openNew(std::string_view kind, Kept kept, int unit, const std::string& full, std::string_view form,
                           int& opened, ErrMsg& err)
{
    // Has to come before the opening: once the new file is made, an input file of the same name
    // could already be lost.
    pqoutck(kind, full, err);
    if (kTrace.failed(err)) return false;
    if (kept == Kept::Output) opnres(unit, full, form, opened, err);
    else opnout(unit, full, form, opened, err);
    // True means only that no error is set. A file that could not be created also returns true,
    // with opened 0, so callers test both and supply their own error text.
    return !kTrace.failed(err);
}

// Called before a service is used, because calling an empty function object would throw instead of
// reporting through err.
template <class F>
[[nodiscard]] bool need(const F& f, std::string_view name, ErrMsg& err)
{
    if (f) return true;
    // Names the routine, so that a program missing one shows which.
    kTrace.internal("E-Run file service not installed: " + std::string(name), err);
    return false;
}

// A "1C" array of strings of one length.
void putStrings(int unit, std::string_view header, std::span<const std::string> strings, std::int32_t length,
                std::string_view longName, ErrMsg& err)
{
    // The whole span is written, elements 1 to n, with one length for the strings and for the
    // stored width.
    const auto n = static_cast<std::int32_t>(strings.size());
    harray::putcv(unit, header, strings, length, 1, n, length, longName, err);
}

// A text of up to 2048 characters as 128-character strings.
[[nodiscard]] bool putPieces(int unit, std::string_view header, std::string_view text, std::string_view longName, ErrMsg& err)
{
    std::string buf = blanks(2048);
    assign(buf, text);
    const std::size_t len = nblen(buf);
    // Rounds up: 300 characters give (300 + 127) / 128 = 3 pieces. An empty text still gives one
    // blank piece, so the header is written anyway. The buffer holds 16 pieces at most.
    const std::size_t k = std::max<std::size_t>(1, (len + 127) / 128);
    std::vector<std::string> pieces;
    // Cutting from the padded buffer, not from text, keeps the last piece at its full 128
    // characters, as putStrings expects strings of one length.
    for (std::size_t p = 0; p < k; ++p) pieces.push_back(buf.substr(p * 128, 128));
    putStrings(unit, header, pieces, 128, longName, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool putOne(int unit, std::string_view header, std::string_view text, std::int32_t width, std::string_view longName,
            ErrMsg& err)
{
    // The value is brought to exactly the stated width first, since a one-string array is stored
    // with that width.
    std::string v = blanks(static_cast<std::size_t>(width));
    assign(v, text);
    std::vector<std::string> one{v};
    putStrings(unit, header, one, width, longName, err);
    return !kTrace.failed(err);
}

// Creation record, history (Header Array files), and the write-type and
// blanks headers.
[[nodiscard]] bool creationAndHistory(Ctx& c, int unit, std::string_view writeType, std::string_view historyKind, ErrMsg& err)
{
    harray::wrcref(unit, c.a.creationText, writeType == "4b" ? "unformatted" : "header", err);
    if (kTrace.failed(err)) return false;
    // Write type "4b" gets a creation record without history; an empty historyKind also leaves the
    // history out.
    if (writeType == "ha" && !historyKind.empty()) {
        // A view of the first three step counts, not a copy; pqpf1()(7) is passed beside it.
        const std::span<const std::int32_t> steps(tables::hsinc5().mstsl.data(), 3);
        harray::pqwhs(unit, historyKind, c.a.creationText, 3, pqpf1()(7), steps, tables::hsinc1().method, err);
        if (kTrace.failed(err)) return false;
    }
    return true;
}

[[nodiscard]] bool typeAndBlanks(int unit, std::string_view writeType, ErrMsg& err)
{
    // zvflwt and zvflnb take their value by reference, so both are given local variables. The
    // local named blanks hides the function of that name for the rest of the body.
    std::string type(writeType);
    harray::zvflwt("wr", unit, type, err);
    std::int32_t blanks = 4;
    if (!kTrace.failed(err)) harray::zvflnb("wr", unit, blanks, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool programHeaders(int unit, std::string_view what, ErrMsg& err)
{
    // The name is fetched into eight characters, of which the first six are stored.
    std::string program = blanks(8);
    zvprn(program);
    if (!putOne(unit, "XXPG", program.substr(0, 6), 6, "Program which created this " + std::string(what) + " file", err))
        return false;
    harray::zvwpri(unit, err);
    if (!kTrace.failed(err)) {
        // The version number is 1 for Equations and Solution files alike; what only changes the
        // descriptions, for example "Solution file Version number".
        const std::array<std::int32_t, 1> version{1};
        harray::putiv(unit, "XXVN", version, 1, 1, 1, std::string(what) + " file Version number", err);
    }
    return !kTrace.failed(err);
}

// Step 3 of the file half: an existing Equations file with its SLC file.
[[nodiscard]] bool existingEquations(Ctx& c, ErrMsg& err)
{
    // Returns true both when the old files were opened and when no statement asks for them. pqonrf
    // tells the cases apart by usingExistingSlc, which is set only near the end, after both files
    // are open.
    RunFileArgs& a = c.a;
    int found = 0;
    std::string name = blanks(512);
    statementName(c, "use equations file", 4, ".eq4", found, name, err);
    if (err.isError()) return false;
    if (found == 0) return true;
    // Tested as soon as the statement is found, so that nothing has been opened when a program
    // unable to simulate is refused.
    if (a.canSimulate == 0) {
        say(R"(\n \%\% This program is not capable of doing simulations\n%s,)", "", "",
            " (perhaps because there are no UPDATE statements in the model)", "", "", err);
        if (!err.isError())
            say(R"(   so cannot use Equations file. \n%s)", "", "", "  You must use PLORIS for simulations.", "", "", err);
        if (kTrace.failed(err)) return false;
        kTrace.fail("E-Cannot do sim so cannot use Eq file", err);
        return false;
    }
    int opened = 0;
    std::string full = blanks(512);
    // Fills full with the complete name; it is copied to equationsName before the same buffer
    // serves for the SLC file.
    opflps(pqun1()(1), "old", "unformatted", name, ".eq4", full, opened, err);
    if (kTrace.failed(err)) return false;
    if (opened == 0) {
        kTrace.fail("E-Could not open Equations file", err);
        return false;
    }
    assign(a.equationsName, trimmedView(full));
    // The Equations file in use is an input of the run: no output may
    // replace it.
    addRunInput(a.equationsName, "Equations file in use");
    // The flag for an open Equations file, set here for an old one and in newEquations for a new
    // one.
    pqlg1()(7) = 1;
    RunFileServices& sv = runFileServices();
    if (!need(sv.rmodel, "rmodel", err)) return false;
    auto& h = tables::hsinc1();
    // Takes the model name, version and identifier from the old file into hsinc1. newEquations,
    // which fills them from statements, does not run when an existing SLC file is in use.
    sv.rmodel(pqun1()(1), h.model, h.vers, h.modid, err);
    if (!kTrace.failed(err)) zviefn(0, pqun1()(1), "Using existing Equations file", err);
    if (kTrace.failed(err)) return false;
    std::int32_t bcv = 0;
    // The old statement is looked for only so that it can be refused with a pointer to the one
    // that replaced it.
    cmgnck("use bcv file", bcv, err);
    if (kTrace.failed(err)) return false;
    if (bcv != 0) {
        say(R"~(\%\% Sorry, "use bcv file" no longer supported.)~", R"~(\n   It was replaced in Release 10 by "use slc file".)~",
            "", "", "", "", err);
        if (kTrace.failed(err)) return false;
        kTrace.fail("E-Use BCV file no longer supported", err);
        return false;
    }
    std::string slcName = blanks(512);
    statementName(c, "use slc file", 4, ".slc", found, slcName, err);
    if (err.isError()) return false;
    // Without a statement the SLC file is taken to lie beside the Equations file: "run.eq4" loses
    // its last four characters, and opflps is given "run" with the suffix ".slc".
    if (found == 0) {
        std::string stem = trimmed(a.equationsName);
        if (endsWithNoCase(stem, ".eq4")) stem.resize(stem.size() - 4);
        assign(slcName, stem);
    }
    opflps(pqun1()(5), "old", "unformatted", slcName, ".slc", full, opened, err);
    if (kTrace.failed(err)) return false;
    if (opened == 0) {
        kTrace.fail("E-Could not open existing SLC file", err);
        return false;
    }
    assign(a.existingSlcName, trimmedView(full));
    addRunInput(a.existingSlcName, "SLC file in use");
    // pqonru clears this flag beforehand; together with usingExistingSlc it marks the old
    // coefficients as in use.
    pqlg1()(3) = 1;
    a.usingExistingSlc = 1;
    zviefn(0, pqun1()(5), "Using existing SLC file", err);
    return !kTrace.failed(err);
}

// Steps 4 and 5: a new Equations file and the model identity.
[[nodiscard]] bool newEquations(Ctx& c, ErrMsg& err)
{
    RunFileArgs& a = c.a;
    int found = 0;
    std::string name = blanks(512);
    // A servant does not look for the statement, so found stays 0 and it saves no Equations file.
    if (!c.servant) {
        statementName(c, "equations file =", 4, ".eq4", found, name, err);
        if (err.isError()) return false;
    }
    a.saveEquations = found;
    // When the equations are not saved and neither a simulation, the Newton method nor the first
    // newtrptlog switch needs them, the work on them is dropped. pqonrf tests this field later and
    // then opens neither the EWK nor the E2K file.
    if (found == 0 && a.simulating == 0 && a.newtonMethod == 0 && newtrptlog()(1) == 0) a.equations = 0;
    if (a.saveEquations != 0) {
        const std::string full = withSuffix(name, ".eq4");
        int opened = 0;
        if (!openNew("Equations file", Kept::Output, pqun1()(1), full, "unformatted", opened, err)) return false;
        if (opened == 0) {
            kTrace.fail("E-Could not open Equations file", err);
            return false;
        }
        assign(a.equationsName, full);
        pqlg1()(7) = 1;
        zviefn(0, pqun1()(1), "New Equations file is", err);
        if (!err.isError()) zvfnrp("equations file", pqun1()(1), err);
        if (kTrace.failed(err)) return false;
    }
    auto& h = tables::hsinc1();
    // Defaults go in first, so a run without these statements has a blank model name, version 1
    // and a blank identifier, not what an earlier use left behind.
    assign(h.model, "");
    h.vers = 1;
    assign(h.modid, "");
    std::string word = blanks(512);
    std::int32_t iv = 0;
    float rv = 0.0f;
    cmpsc("model =", "c", 3, found, word, iv, rv, err);
    if (kTrace.failed(err)) return false;
    if (found != 0) assign(h.model, trimmedView(word));
    cmpsc("version =", "i", 3, found, word, iv, rv, err);
    if (kTrace.failed(err)) return false;
    if (found != 0) h.vers = iv;
    std::int32_t s = 0;
    // Fetched as a whole statement, not through cmpsc, because an identifier may consist of
    // several words.
    cmgnck("identifier =", s, err);
    if (kTrace.failed(err)) return false;
    if (s != 0) {
        std::string_view text = zvcm().statement(s);
        const std::size_t eq = text.find('=');
        std::string_view rest = eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1);
        // From "identifier = base run 2 ;" the text after the equals sign loses one leading blank,
        // then semicolons and blanks at its end, which leaves "base run 2". Further leading blanks
        // are kept.
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ';' || rest.back() == ' ')) rest.remove_suffix(1);
        assign(h.modid, rest);
    }
    zvto2(R"( (Model is '%t'.   Version number is %i.))", kNone, trimmedView(h.model), " ", h.vers, 0, err);
    if (!err.isError() && !isBlank(h.modid))
        zvto1(R"( (Model identifier is\b '%t'.))", trimmedView(h.modid), 0, err);
    return !kTrace.failed(err);
}

// Step 7 of the Solution file.
[[nodiscard]] bool solutionFile(Ctx& c, ErrMsg& err)
{
    RunFileArgs& a = c.a;
    std::string name = blanks(512);
    // A servant's name comes from its master and the Command file is not consulted; prompts or
    // defaults would not tell the two processes apart.
    if (c.servant) {
        assign(name, trimmedView(mslave().thisslaveoutputfile));
    } else {
        int found = 0;
        if (a.commandFile != 0) {
            statementName(c, "solution file =", 4, ".sl4", found, name, err);
            if (err.isError()) return false;
        }
        // Without a statement the Command file's root serves as the name. That needs both a
        // Command file and a root, otherwise the run ends here with advice on what to write.
        if (found == 0) {
            if (c.isCmf == 0 || a.commandFile == 0) {
                say(R"(\n \%\% Solution file name has not been specified.)", R"(\n (Put a statement of the form)",
                    R"~(\n  "solution file = <file_name> ;"\n%s)~", " in your Command file.)", "", "", err);
                if (!err.isError())
                    say(R"(\n Then Solution file will be given same name as %s.))",
                        R"~((Alternatively, change Command file name suffix to ".CMF".)~", "", "Command file", "", "", err);
                if (kTrace.failed(err)) return false;
                kTrace.fail("E-Solution file name not specified", err);
                return false;
            }
            assign(name, trimmedView(c.root));
        }
    }
    // statementName has already removed the suffix, while a root or a servant's name may still
    // carry it; withSuffix copes with either. Later code relies on the name ending in four suffix
    // characters.
    const std::string full = withSuffix(name, ".sl4");
    // A run whose Solution file name was not known earlier (no Command
    // file) takes its lock here, before the file is made.
    if (!c.servant) {
        // Taken under the full name with suffix, the same form that commandFileSolutionName
        // returns.
        takeRunLock(full, err);
        if (kTrace.failed(err)) return false;
    }
    const int unit = pqun1()(12);
    int opened = 0;
    if (!openNew("Solution file", Kept::Output, unit, full, "unformatted", opened, err)) return false;
    if (opened == 0) {
        kTrace.fail("E-Unable to open Solution file", err);
        return false;
    }
    assign(a.solutionName, full);
    // Registers the full name, once the file exists, as the staged Solution file of the run.
    setStagedSolutionFile(full);
    zviefn(0, unit, "Solution file is", err);
    if (kTrace.failed(err)) return false;
    pqlg1()(10) = 1;
    a.solutionLength = static_cast<int>(full.size());
    // The creation record and history come first, then the time stamp, then the type and program
    // headers. Each step returns false with err set, which ends the sequence.
    if (!creationAndHistory(c, unit, c.slWriteType, "sl4", err)) return false;
    if (!putOne(unit, "XXTD", c.stamp, 40, "when SL4 and SLC files created", err)) return false;
    if (!typeAndBlanks(unit, c.slWriteType, err) || !programHeaders(unit, "Solution", err)) return false;
    // The header echo is remembered and switched off, so that the long path and command line texts
    // are not repeated in the output.
    std::string echo = blanks(5);
    zveha(echo, err);
    if (!err.isError()) zvseha("off", err);
    if (kTrace.failed(err)) return false;
    const Zvbas1& b = zvbas1();
    // The chain stops at the first header that fails. A path that is not known is stored as "<not
    // known>", so the header is there in either case.
    bool ok = putPieces(unit, "PGNM", b.programfullpathnameknown ? trimmedView(b.programfullpathname) : "<not known>",
                        "Full path name of program which wrote this file", err)
           && putPieces(unit, "WDIR", b.currentdirectoryknown ? trimmedView(b.currentdirectory) : "<not known>",
                        "Working directory when this file was written", err)
           && putPieces(unit, "CMDL", b.zvcommandline, "Command line when this file was written", err);
    // Restoring uses an error object of its own: it is done after a failed write too, and must not
    // disturb the error already held in err.
    ErrMsg restore;
    zvseha(trimmedView(echo), restore);
    return ok;
}

// The one word that follows the key words in the normalised text of a
// statement (one blank between words; a word that begins with a double
// quote runs to the next one); empty when there is none.
std::string valueAfter(std::string_view statement, int keyWords)
{
    // For "solution file = run1 ;" and three key words the search steps past three blanks to
    // "run1" and ends at the next blank. Too few words give an empty result, and so does a lone
    // ";".
    std::size_t at = 0;
    for (int k = 0; k < keyWords; ++k) {
        at = statement.find(' ', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    std::size_t end = statement.size();
    // Quotes are kept in the result, so a quoted name with blanks stays in one piece. If the
    // second quote is absent, the word runs to the end of the statement.
    if (at < statement.size() && statement[at] == '"') {
        const std::size_t close = statement.find('"', at + 1);
        if (close != std::string_view::npos) end = close + 1;
    } else if (const std::size_t blank = statement.find(' ', at); blank != std::string_view::npos) {
        end = blank;
    }
    const std::string_view word = statement.substr(at, end - at);
    return word == ";" ? std::string() : std::string(word);
}

// Steps 3 to 8 of the coefficient files.
[[nodiscard]] bool coefficientFiles(Ctx& c, ErrMsg& err)
{
    RunFileArgs& a = c.a;
    // Takes the four suffix characters off: "run.sl4" has length 7 and leaves "run". Raising the
    // length to at least 4 keeps the unsigned subtraction from wrapping when there is no Solution
    // file name; the stem is then empty.
    const std::string stem = trimmed(a.solutionName).substr(0, std::max<std::size_t>(4, nblen(a.solutionName)) - 4);
    // A simulation always sets up coefficient output at this point. The "slc file" statement below
    // does not change this field; the answer goes to noSlcWanted.
    a.slc = a.simulating;
    if (a.simulating != 0 && c.servant) {
        zvuni2("new", pqslc1().unit, std::string_view("SLCUN "), err);
        if (kTrace.failed(err)) return false;
        int opened = 0;
        // A servant opens the file its master names, as an old one, and returns without creating
        // coefficient files of its own.
        opflpn(pqslc1().unit, mslave().thisslaveslcinfofile, "old", "header", opened, err);
        if (kTrace.failed(err)) return false;
        if (opened == 0) {
            kTrace.internal("E-Could not open existing SlaveSLCFile", err);
            return false;
        }
        pqslc1().open = 1;
        assign(a.slcName, trimmedView(mslave().thisslaveslcinfofile));
        return true;
    }
    if (a.simulating != 0 && a.commandFile != 0) {
        // The shared field says "not wanted" while cmpyn works with "wanted", so the value is
        // inverted before the call, where it serves as the default, and back again after it.
        int want = pqslc2().noSlcWanted == 0 ? 1 : 0;
        cmpyn("slc file", want, "Will produce SLC file", "Will not produce SLC file", err);
        if (kTrace.failed(err)) return false;
        pqslc2().noSlcWanted = want == 0 ? 1 : 0;
        // The command line wins: when it asked for the UDC file, the statement in the Command file
        // is not looked at.
        if (a.udcCommandLine != 0) {
            a.udc = 1;
            zvto(R"(\n [Will produce UDC file (command line).])", err);
        } else {
            cmpyn("udc file", a.udc, "Will produce UDC file", "Will not produce UDC file", err);
        }
        if (!err.isError()) cmpyn("avc file", a.avc, "Will produce AVC file", "Will not produce AVC file", err);
        if (kTrace.failed(err)) return false;
        // The AVC file is made at the run's end from the SLC and the UDC
        // files read back: a run that keeps either out is refused here,
        // before it simulates, with the statement that does so named.
        const bool noSlc = pqslc2().noSlcWanted != 0;
        if (a.avc != 0 && (a.slc == 0 || noSlc || a.udc == 0)) {
            say(R"(\n \%\% Can only write AVC file if producing both %t.\n)", "", "", "SLC and UDC files", "", "", err);
            if (!err.isError() && noSlc)
                zvto(R"( ("AVC file = yes ;" needs the SLC file, which "slc file = no ;" leaves out.))", err);
            if (!err.isError() && a.udc == 0)
                zvto(R"( ("AVC file = yes ;" needs the UDC file: add "UDC file = yes ;".))", err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-AVC/SLC/UDC problem", err);
            return false;
        }
    }
    if (a.commandFile != 0) {
        int found = 0;
        std::string cvl = blanks(512);
        statementName(c, "CVL file =", 4, "", found, cvl, err);
        if (err.isError()) return false;
        if (found != 0) {
            // "CVL file = yes" becomes "<cmf>", which zvreps replaces further down with the
            // Command file's root. Any other word is taken as the name.
            if (equalTrimmedNoCase(cvl, "yes")) assign(cvl, "<cmf>");
            if (a.simulating != 0) {
                say(R"(\n Ignoring request to write CVL file since %t.\n)", "", "", "are doing simulation", "", "", err);
                if (kTrace.failed(err)) return false;
            } else {
                a.cvl = 1;
                assign(a.cvlName, trimmedView(cvl));
            }
        }
    }
    // Both files would use the one unit in pqslc1, so at most one of them may be asked for.
    if (a.slc != 0 && a.cvl != 0) {
        kTrace.internal("E-DOSLC/WRCVL problem", err);
        return false;
    }
    if (a.slc == 0 && a.cvl == 0) return true;
    // A reference, so that the number zvuni2 returns is stored in the shared block, where later
    // code looks for it.
    int& unit = pqslc1().unit;
    zvuni2("new", unit, a.cvl != 0 ? std::string_view("CVLUN ") : std::string_view("SLCUN "), err);
    if (kTrace.failed(err)) return false;
    int opened = 0;
    // Collects the units that are to receive the stamp shared with the Solution file. The CVL unit
    // is left out, as it was stamped with a time of its own.
    std::vector<int> stampUnits;
    if (a.cvl != 0) {
        zvto(R"(\n (Will write CVL file))", err);
        if (kTrace.failed(err)) return false;
        zvreps("cmf", c.isCmf, trimmedView(c.root), a.cvlName, err);
        // The suffix is removed and then added, so "base" and "base.cvl" both end as "base.cvl"
        // and not with the suffix twice.
        if (!err.isError()) zvomsf(a.cvlName, ".cvl", err);
        if (kTrace.failed(err)) return false;
        assign(a.cvlName, trimmed(a.cvlName) + ".cvl");
        if (!openNew("CVL file", Kept::Output, unit, a.cvlName, "header", opened, err)) return false;
        if (opened == 0) {
            kTrace.fail("E-Unable to open CVL file", err);
            return false;
        }
        pqslc1().open = 1;
        std::string fresh = blanks(40);
        zvtdc(fresh, err);
        if (kTrace.failed(err)) return false;
        if (!creationAndHistory(c, unit, "ha", "slc", err)) return false;
        if (!putOne(unit, "XXTD", fresh, 40, "when CVL file created", err) || !typeAndBlanks(unit, "ha", err))
            return false;
    } else {
        assign(a.slcName, stem + ".slc");
        // An old SLC file is read during the run, so a new one of the same name would replace its
        // own source. The comparison follows the case rule of the file system, held in c.cs.
        if (a.usingExistingSlc != 0 && sameFileName(a.existingSlcName, a.slcName, c.cs)) {
            say(R"(\n \%\% You are using an old SLC file which has the same name)",
                R"(\n   as the one you are about to create. Please change \n%t)", "", "          one of these names.", "",
                "", err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-Old/new SLC name clash", err);
            return false;
        }
        if (!openNew("SLC file", Kept::Output, unit, a.slcName, "unformatted", opened, err)) return false;
        if (opened == 0) {
            kTrace.fail("E-Unable to open new SLC file", err);
            return false;
        }
        pqslc1().open = 1;
        if (!creationAndHistory(c, unit, "ha", "slc", err)) return false;
        stampUnits.push_back(unit);
    }
    // Opens one optional companion of the Solution file. A flag of 0 counts as success, so the two
    // calls below need no test of their own. The unit and the name are references and end up in
    // RunFileArgs.
    auto extra = [&](int flag, int& u, std::string_view desc, std::string_view suffix, std::string& name,
                     std::string_view kind, std::string_view failure) {
        if (flag == 0) return true;
        zvuni2("new", u, desc, err);
        if (kTrace.failed(err)) return false;
        assign(name, stem + std::string(suffix));
        int op = 0;
        if (!openNew(kind, Kept::Output, u, name, "unformatted", op, err)) return false;
        if (op == 0) {
            kTrace.fail(failure, err);
            return false;
        }
        // These files get a creation record but no history, unlike the SLC and CVL files.
        harray::wrcref(u, a.creationText, "header", err);
        if (kTrace.failed(err)) return false;
        stampUnits.push_back(u);
        return true;
    };
    if (!extra(a.udc, a.udcUnit, "UDCUN ", ".udc", a.udcName, "UDC file", "E-Unable to open UDC file")) return false;
    if (!extra(a.avc, a.avcUnit, "AVCUN ", ".avc", a.avcName, "AVC file", "E-Unable to open AVC file")) return false;
    const char* labels[] = {"when SL4 and SLC files created", "when SL4 and UDC files created",
                            "when SL4 and AVC files created"};
    for (std::size_t k = 0; k < stampUnits.size(); ++k) {
        // The flag is tested along with the unit, because the unit field of a file that is not
        // being made could happen to equal another one. With SLC and UDC files made, the first
        // gets label 0 and the second label 1.
        const char* label = stampUnits[k] == a.udcUnit && a.udc != 0 ? labels[1]
                          : stampUnits[k] == a.avcUnit && a.avc != 0 ? labels[2]
                                                                      : labels[0];
        if (!putOne(stampUnits[k], "XXTD", c.stamp, 40, label, err) || !typeAndBlanks(stampUnits[k], "ha", err))
            return false;
    }
    return true;
}

// Steps 7 and 8 of the coefficient files: copies from the Auxiliary Table
// file and the Command file's text and name.
[[nodiscard]] bool runCopies(Ctx& c, ErrMsg& err)
{
    RunFileArgs& a = c.a;
    RunFileServices& sv = runFileServices();
    // A servant copies nothing, and neither does a run that makes no Solution or CVL file. Both
    // returns count as success.
    if (c.servant || (a.simulating == 0 && a.cvl == 0)) return true;
    // Large texts go to this one file only: the Solution file of a simulation, otherwise the CVL
    // file. Stamps and names go to each unit listed in all.
    const int main = a.simulating != 0 ? pqun1()(12) : pqslc1().unit;
    std::vector<int> all;
    if (a.simulating != 0) all.push_back(pqun1()(12));
    if (pqslc1().open) all.push_back(pqslc1().unit);
    if (a.udc != 0) all.push_back(a.udcUnit);
    if (a.avc != 0) all.push_back(a.avcUnit);
    const int table = pqun1()(9);
    std::string echo = blanks(5);
    zveha(echo, err);
    if (!err.isError()) zvseha("off", err);
    if (kTrace.failed(err)) return false;
    bool ok = true;
    // A header that the table file does not have is passed over without an error; only a failed
    // search or transfer returns false.
    auto copy = [&](std::string_view header, int to) {
        std::int32_t found = 0;
        harray::ps4bfs(table, header, found, err);
        if (!kTrace.failed(err) && found != 0) harray::zvtrhd(header, table, to, err);
        return !kTrace.failed(err);
    };
    // STFL is copied only for a simulation, when the target is the Solution file; a CVL file gets
    // QBFL alone.
    if (ok) ok = copy("QBFL", main) && (a.simulating == 0 || copy("STFL", main));
    if (ok) {
        bool found = false;
        std::string stamp = blanks(40);
        std::string longName = blanks(70);
        harray::rdtmdt(table, "unformatted", "DTXT", found, stamp, longName, err);
        if (kTrace.failed(err)) ok = false;
        else if (!found) {
            // Unlike the optional headers around it, this stamp must be present: without it the
            // run ends with an internal error.
            kTrace.internal("E-Time/date stamp not found on AXT/HST file", err);
            ok = false;
        }
        for (std::size_t k = 0; ok && k < all.size(); ++k)
            ok = putOne(all[k], "XXTT", stamp, 40, "when QUENDIL created MIN,AXT/HST files", err);
    }
    if (ok) {
        // Optional: two strings of 256 characters, read once and then written with their long name
        // to each output.
        std::int32_t found = 0;
        harray::ps4bfs(table, "TSFN", found, err);
        if (kTrace.failed(err)) ok = false;
        else if (found != 0) {
            std::vector<std::string> names(2, blanks(256));
            std::string longName = blanks(70);
            harray::getcvc(table, "TSFN", names, 256, 1, 2, 256, longName, err);
            if (kTrace.failed(err)) ok = false;
            for (std::size_t k = 0; ok && k < all.size(); ++k) {
                putStrings(all[k], "TSFN", names, 256, trimmedView(longName), err);
                ok = !kTrace.failed(err);
            }
        }
    }
    // Reached after a failure as well, since the steps above record it in ok and do not return.
    // The separate error object keeps err as it was.
    ErrMsg restore;
    zvseha(trimmedView(echo), restore);
    if (!ok || a.commandFile == 0) return ok;
    // The Command file's text as the run read it at its start, whatever
    // stands at its name now: the statements the results come from.
    if (commandFileRead() && need(sv.linesToBlock, "linesToBlock", err))
        sv.linesToBlock(c.slWriteType == "4b" && a.simulating != 0 ? "tto4b" : "ttoha", commandFileLines(), main, "CMDF",
                        err);
    // Also catches a service that is not installed: need has then set err and the call above was
    // skipped.
    if (kTrace.failed(err)) return false;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (!putOne(all[k], "CMFN", std::string_view(zvbas1().cmdfil).substr(0, 256), 256, "Name of the Command file", err))
            return false;
    return true;
}

// Opens a new file and keeps its open flag true to fact: cleared on entry and set only after
// success. Here, unlike in openNew, a file that cannot be created is an error, so callers need to
// test only the result.
[[nodiscard]] bool openWork(std::string_view kind, int unit, const std::string& name, std::string_view form, std::string_view failure,
              std::int32_t& open, ErrMsg& err, Kept kept = Kept::Work)
{
    open = 0;
    int opened = 0;
    if (!openNew(kind, kept, unit, name, form, opened, err)) return false;
    if (opened == 0) {
        kTrace.fail(failure, err);
        return false;
    }
    open = 1;
    return true;
}

}  // namespace

// Works out the Solution file's full name without opening or reporting anything. For "solution
// file = <cmf> ;" and the root "run" the word "<cmf>" becomes "run" and the result "run.sl4". An
// empty result means that no name can be told from here: a servant, no stored statements, no root,
// or a faulty statement.
std::string commandFileSolutionName()
{
    if (mslave().isslave != 0 || !zvcm().allocated()) return {};
    // Ctx needs arguments to refer to, so an empty set is made here; it is not filled or returned.
    RunFileArgs args;
    Ctx c{args};
    // Nothing is reported here: whatever is wrong with the statement is
    // reported where the Solution file is opened.
    ErrMsg quiet;
    pqcmrt2(zvbas1().cmdfil, c.isCmf, c.root, c.rootLength, quiet);
    if (quiet.isError()) return {};
    std::int32_t s = 0;
    cmgnck("solution file =", s, quiet);
    if (quiet.isError()) return {};
    std::string name = blanks(512);
    if (s != 0) {
        // A copy of the word, since the statement itself is handed back a few lines further down.
        const std::string word = valueAfter(zvcm().statement(s), 3);
        // A second statement is an error the opening reports.
        std::int32_t second = 0;
        cmgnck("solution file =", second, quiet);
        if (second != 0) zvcm().giveBack(second);
        // Both statements are handed back before any return that follows, so that solutionFile
        // finds them again when it opens the file.
        zvcm().giveBack(s);
        if (word.empty() || second != 0 || quiet.isError()) return {};
        // "<cmf>" without a root is refused where the file is opened.
        if (c.isCmf == 0 && word.find('<') != std::string::npos) return {};
        assign(name, word);
        zvreps("cmf", c.isCmf, trimmedView(c.root), name, quiet);
        if (!quiet.isError()) zvomsf(name, ".sl4", quiet);
        if (quiet.isError() || isBlank(name)) return {};
    } else if (c.isCmf != 0) {
        assign(name, trimmedView(c.root));
    } else {
        return {};
    }
    return withSuffix(name, ".sl4");
}

// Returns the name of the Command file, not its root, and only if it has a root. The lookup of the
// root thus serves as a test.
std::optional<services::RunName> commandFileRootRunName()
{
    if (mslave().isslave != 0) return std::nullopt;
    const std::string cmf(trimmedView(zvbas1().cmdfil));
    int isCmf = 0;
    int rootLength = 0;
    std::string root = blanks(kMaxFileName);
    ErrMsg quiet;
    pqcmrt2(cmf, isCmf, root, rootLength, quiet);
    if (quiet.isError() || isCmf == 0 || rootLength == 0) return std::nullopt;
    return services::RunName{services::RunNameKind::commandFile, cmf};
}

namespace {

// The value of every statement of the key, "<cmf>" replaced by the
// Command file's root (isCmf, root: pqcmrt2's), enclosing quotes removed,
// as names of the kind; the statements are given back.
void collectRunNames(std::string_view key, int valueWord, services::RunNameKind kind, int isCmf, const std::string& root,
                     std::vector<services::RunName>& names)
{
    // Statements are held until the loop is over. Handing one back at once would let cmgnck find
    // it again, and the loop would not end.
    std::vector<std::int32_t> taken;
    for (;;) {
        std::int32_t s = 0;
        // A fresh error object for each statement, so that one with a bad name is passed over and
        // the following ones are still collected.
        ErrMsg e;
        cmgnck(key, s, e);
        if (e.isError() || s == 0) break;
        taken.push_back(s);
        // valueWord is the number of words to step over, which may exceed those in the key:
        // "updated file" is called with 4 because a further word and the equals sign stand before
        // the value.
        const std::string word = valueAfter(zvcm().statement(s), valueWord);
        if (word.empty() || word == ";") continue;
        // A name that needs the root when there is none cannot be worked out, so it is left to the
        // place that opens the file.
        if (isCmf == 0 && word.find('<') != std::string::npos) continue;
        std::string name = blanks(kMaxFileName);
        assign(name, word);
        zvreps("cmf", isCmf, trimmedView(root), name, e);
        if (!e.isError()) zvomq(name, e);
        if (e.isError() || isBlank(name)) continue;
        if (kind == services::RunNameKind::log) {
            // "yes": the log named from the Command file's root (refused
            // where the log is opened when there is none); a temporary
            // name is refused there too.
            if (equalTrimmedNoCase(name, "yes")) {
                if (isCmf == 0) continue;
                assign(name, trimmed(root) + ".log");
            }
            // Only the last part of the path is tested, so a folder with such a name does not
            // exclude the file in it.
            if (isTemporaryName(std::filesystem::path(trimmed(name)).filename().string())) continue;
        }
        names.push_back({kind, std::string(trimmedView(name))});
    }
    // Reached from each way out of the loop, an error included, so no statement stays taken.
    for (const std::int32_t s : taken) zvcm().giveBack(s);
}

}  // namespace

// Both forms of the log statement give names of the same kind. An unreadable Command file name
// gives an empty list, not an error.
std::vector<services::RunName> commandFileLogRunNames()
{
    std::vector<services::RunName> names;
    if (mslave().isslave != 0 || !zvcm().allocated()) return names;
    RunFileArgs args;
    Ctx c{args};
    ErrMsg quiet;
    pqcmrt2(zvbas1().cmdfil, c.isCmf, c.root, c.rootLength, quiet);
    if (quiet.isError()) return names;
    collectRunNames("log file =", 3, services::RunNameKind::log, c.isCmf, c.root, names);
    collectRunNames("log only =", 3, services::RunNameKind::log, c.isCmf, c.root, names);
    return names;
}

std::vector<services::RunName> commandFileRunNames()
{
    using services::RunName;
    using services::RunNameKind;
    std::vector<RunName> names;
    if (mslave().isslave != 0 || !zvcm().allocated()) return names;
    // The first two sources hand back what they take and have error objects of their own, so a
    // failure in one does not keep the other from adding its name.
    if (std::string solution = commandFileSolutionName(); !solution.empty())
        names.push_back({RunNameKind::solution, std::move(solution)});
    if (std::optional<RunName> root = commandFileRootRunName()) names.push_back(std::move(*root));
    RunFileArgs args;
    Ctx c{args};
    ErrMsg quiet;
    pqcmrt2(zvbas1().cmdfil, c.isCmf, c.root, c.rootLength, quiet);
    if (quiet.isError()) return names;
    // Reached only when the root could be read, because these names may contain "<cmf>". If it
    // could not, the names gathered so far are returned.
    collectRunNames("updated file", 4, RunNameKind::updatedData, c.isCmf, c.root, names);
    collectRunNames("updated terminal data =", 4, RunNameKind::updatedTerminal, c.isCmf, c.root, names);
    collectRunNames("updated formula initial data =", 5, RunNameKind::updatedFormulaInitial, c.isCmf, c.root, names);
    collectRunNames("intermediate file", 4, RunNameKind::intermediateBase, c.isCmf, c.root, names);
    collectRunNames("intermediate extra data =", 4, RunNameKind::intermediateBase, c.isCmf, c.root, names);
    for (RunName& log : commandFileLogRunNames()) names.push_back(std::move(log));
    return names;
}

// Must run before pqonrf, which opens files on the units reserved here. A failure part of the way
// leaves the units already taken in their blocks and returns with err set.
void pqonru(RunFileArgs& a, ErrMsg& err)
{
    Pqun1& un = pqun1();
    // The first member says where the unit goes: a positive number is a word of pqun1, 0 is the
    // RDT unit and -1 the E2K unit. The units are asked for in the order of the table, and the
    // labels are padded to six characters.
    const std::pair<int, const char*> order[] = {
        {1, "EQSUN "},  {3, "DSPUN "},  {5, "BCVUN "},  {10, "CWKUN "}, {11, "SWKUN "}, {25, "PWKUN "},
        {12, "SLNUN "}, {17, "DWKUN "}, {23, "IWKUN "}, {18, "SLXUN "}, {13, "EWKUN "}, {16, "UWUN  "},
        {14, "ENVUN "}, {15, "SHUN  "}, {19, "UXUN1 "}, {20, "UXUN2 "}, {21, "UXUN3 "}, {22, "UXUN4 "},
        {0, "RDTUN "},  {-1, "E2KUN "}, {28, "PNSUN "}, {29, "ENSUN "}, {27, "SBTUN "}};
    for (const auto& [word, desc] : order) {
        int unit = 0;
        zvuni2("new", unit, std::string_view(desc), err);
        if (kTrace.failed(err)) return;
        if (word > 0) un(word) = unit;
        else if (word == 0) rdti().unit = unit;
        else e2wk().unit = unit;
    }
    // Marks these two words as having no unit; the table above does not reserve one for them.
    un(2) = -1;
    un(4) = -1;
    assign(a.equationsName, "");
    assign(a.displayName, "");
    assign(a.existingSlcName, "");
    assign(a.solutionName, "");
    // Lengths start at 1 although the names are blank, in line with pqonrf, which also never sets
    // a length below 1.
    a.equationsLength = a.displayLength = a.existingSlcLength = a.solutionLength = 1;
    a.usingExistingSlc = 0;
    // Cleared here and set again only by existingEquations, so a flag left from earlier use cannot
    // claim an open SLC file.
    pqlg1()(3) = 0;
}

void pqonrf(RunFileArgs& a, ErrMsg& err)
{
    Ctx c{a};
    c.servant = mslave().isslave != 0;
    // 1 or 0 for whether names differing in case are different files; coefficientFiles uses it to
    // compare SLC names.
    c.cs = zvbnf1("case-sensitive file names", err);
    if (kTrace.failed(err)) return;
    c.slWriteType = trimmed(zvbas1().programslfilewritetype);
    c.eqWriteType = trimmed(zvbas1().programeqfilewritetype);
    if (a.commandFile != 0) {
        // A servant reads the root from its master's Command file, so that "<cmf>" means the same
        // in both.
        pqcmrt2(c.servant ? mslave().mastercmffile : zvbas1().cmdfil, c.isCmf, c.root, c.rootLength, err);
        if (kTrace.failed(err)) return;
    }
    Pqun1& un = pqun1();
    Pqlg1& lg = pqlg1();

    // Equations files and the model identity.
    if (a.equations != 0 && a.commandFile != 0) {
        if (!existingEquations(c, err)) return;
        // Skipped once existingEquations has opened old files, because the model identity has then
        // been read from the file.
        if (a.usingExistingSlc == 0 && !newEquations(c, err)) return;
    }
    // Kept at 1 or more even for a blank name.
    a.equationsLength = std::max<int>(1, static_cast<int>(nblen(a.equationsName)));
    a.existingSlcLength = std::max<int>(1, static_cast<int>(nblen(a.existingSlcName)));
    if (a.saveEquations != 0) {
        std::string stem = trimmed(a.equationsName);
        if (endsWithNoCase(stem, ".eq4")) stem.resize(stem.size() - 4);
        if (stem.empty()) return kTrace.internal("E-EWK length error", err);
        // Named after the Equations file for now. When a simulation runs too, the name is replaced
        // further down by one built from the Solution file.
        assign(a.ewkName, stem + ".ewk");
        if (a.usingExistingSlc == 0) {
            const int unit = un(1);
            if (!creationAndHistory(c, unit, c.eqWriteType, "eq4", err) || !typeAndBlanks(unit, c.eqWriteType, err)
                || !programHeaders(unit, "Equations", err))
                return;
        }
    }
    // Solution and coefficient files.
    zvtdc(c.stamp, err);
    if (kTrace.failed(err)) return;
    if (a.simulating != 0 && !solutionFile(c, err)) return;
    // The copies come last because they go to units the coefficient step has just opened.
    if (!coefficientFiles(c, err) || !runCopies(c, err)) return;

    // Taken afresh now that the Solution file is named. In a run without a simulation it is empty,
    // which is why the names built on it below are mostly confined to simulations.
    const std::string stem =
        trimmed(a.solutionName).substr(0, std::max<std::size_t>(4, nblen(a.solutionName)) - 4);
    if (a.simulating != 0) {
        assign(a.ewkName, stem + ".ewk");
        assign(a.uwkName, stem + ".uwk");
        // Unit and flag tables are numbered independently: this file is word 18 of the units and
        // word 11 of the flags, just as the shock work file is 11 and 14.
        lg(11) = 0;
        if (a.extrapolating != 0 || pqdebg()(kDebugXacWithOneCalculation) != 0) {
            std::string yes = blanks(1);
            int found = 0;
            cmpsoc("extrapolation accuracy file =", 5, "yn", found, yes, err);
            if (kTrace.failed(err)) return;
            // Only a yes opens the file; a "no" statement acts like a missing one and leaves the
            // flag at 0.
            if (found != 0 && (yes[0] == 'y' || yes[0] == 'Y')) {
                assign(a.xacName, stem + ".xac");
                if (!openWork("Extrapolation Accuracy file", un(18), trimmed(a.xacName), "formatted",
                              "E-Could not open XAC file", lg(11), err, Kept::Output))
                    return;
                ErrMsg& e = err;
                auto line = [&](const std::string& text) { zvtowe("f", un(18), "a", text); };
                const int n = pqpf1()(7);
                if (a.extrapolating != 0) {
                    line(" ");
                    line(" Results shown in the extrapolation part of this file are");
                    std::string steps = "   ";
                    // With three solutions of 2, 4 and 6 steps the line reads "2-step,  4-step,
                    // 6-step  and extrapolated results.", since the comma is added before each
                    // entry but the first.
                    for (int k = 0; k < n; ++k) {
                        if (k > 0) steps += ",  ";
                        steps += std::to_string(tables::hsinc5().mstsl[static_cast<std::size_t>(k)]) + "-step";
                    }
                    line(steps + "  and extrapolated results.");
                }
                if (pqdebg()(kDebugXacWithOneCalculation) != 0) {
                    if (a.extrapolating != 0) {
                        line(" ");
                        line(" (Partial results from each step are also shown here.)");
                    } else {
                        line(" (Partial results from each of the " + std::to_string(tables::hsinc5().mstsl[0])
                             + " steps are shown here.)");
                    }
                }
                zviefn(un(18), un(18), "This Extrapolation Accuracy file is", e);
                if (!kTrace.failed(err)) harray::wrcref(un(18), a.creationText, "print", err);
                if (!kTrace.failed(err)) zviefn(0, un(18), "Extrapolation Accuracy file is", err);
                if (kTrace.failed(err)) return;
            }
        }
        // Work files are opened with the file message switched off, so that only files of interest
        // to the user are announced; it is switched on again after them.
        zvsefo(0);
        assign(a.swkName, stem + ".swk");
        assign(a.pwkName, c.servant ? trimmed(mslave().thisslavepwkfile) : stem + ".pwk");
        int opened = 0;
        if (c.servant) {
            // The master has made this file already, so a servant opens it as an old one. The
            // pivot file is the servant's own and goes by the name its master gave it.
            opflpn(un(11), a.swkName, "old", "unformatted", opened, err);
            if (kTrace.failed(err)) return;
            if (opened == 0) return kTrace.fail("E-Unable to open SWK file", err);
            lg(14) = 1;
            opflpn(un(25), a.pwkName, "wro", "unformatted", opened, err);
            if (kTrace.failed(err)) return;
            if (opened == 0) return kTrace.fail("E-Unable to open PWK file", err);
            lg(25) = 1;
        } else {
            if (!openWork("shock work file", un(11), trimmed(a.swkName), "unformatted", "E-Unable to open SWK file",
                          lg(14), err)
                || !openWork("pivot work file", un(25), trimmed(a.pwkName), "unformatted", "E-Unable to open PWK file",
                             lg(25), err))
                return;
        }
        zvsefo(1);
    }
    // Display file.
    if (a.displaySwitch != 0 && a.usingExistingSlc == 0 && !c.servant) {
        if (a.commandFile != 0) {
            int found = 0;
            statementName(c, "display file =", 4, "", found, a.displayName, err);
            if (err.isError()) return;
            if (found == 0) {
                // Without a statement the root supplies the name with ".dis" added; without a root
                // the run ends here with advice, as for the Solution file.
                if (c.isCmf == 0) {
                    say(R"(\n \%\% Display file name has not been specified.)", R"(\n (Put a statement of the form)",
                        R"~(\n  "display file = <file_name> ;"\n%s)~", " in your Command file.)", "", "", err);
                    if (!err.isError())
                        say(R"(\n Then Display file will be given same root name as %s.))",
                            R"~((Alternatively, change Command file name suffix to ".CMF".)~", "", "the Command file", "",
                            "", err);
                    if (kTrace.failed(err)) return;
                    return kTrace.fail("E-Display file name not specified", err);
                }
                assign(a.displayName, trimmed(c.root) + ".dis");
            }
            int opened = 0;
            if (!openNew("Display file", Kept::Output, un(3), trimmed(a.displayName), "formatted", opened, err)) return;
            if (opened == 0) return kTrace.fail("E-Display file not opened", err);
            zviefn(0, un(3), "Display file is", err);
            if (kTrace.failed(err)) return;
        } else {
            say(R"( Name of the Display file \n%s)", "", "", " ------------------------", "", "", err);
            int opened = 0;
            // Lives to the end of this branch, so the file opfile creates falls within its scope.
            // openNew asks for a staged file directly and needs no such object.
            const StageCreations staged;
            if (!kTrace.failed(err)) opfile(un(3), "new", "formatted", a.displayName, opened, err);
            if (kTrace.failed(err)) return;
            if (opened == 0) return kTrace.fail("E-Display file not opened", err);
        }
        a.displayLength = std::max<int>(1, static_cast<int>(nblen(a.displayName)));
        lg(5) = 1;
        lg(19) = 1;
        zviefn(un(3), un(3), "This Display file is", err);
        if (!kTrace.failed(err)) harray::wrcref(un(3), a.creationText, "print", err);
        // zvunit takes the unit by reference, so a copy is passed and the word in pqun1 cannot
        // change.
        int unit = un(3);
        // The width is part of the request: if pqdspi()(1) holds 80, the text is "w80".
        if (!kTrace.failed(err)) zvunit("w" + std::to_string(pqdspi()(1)), unit, err);
        if (!kTrace.failed(err)) zvfnrp("display file", un(3), err);
        if (kTrace.failed(err)) return;
        ++niouf().count;
        // What a failed run displayed is worth keeping; its opening lines
        // alone are not.
        markStagedStart(trimmed(a.displayName));
    }
    // RDT file and the assertion and arithmetic failure file.
    zvsefo(0);
    {
        int opened = 0;
        std::vector<std::string> tried;
        // The first attempt uses a name built from the Solution file or the root; later ones use
        // temporary names. The limit of 30 ends the search when no name will do.
        for (int attempt = 1; attempt <= 30 && opened == 0; ++attempt) {
            std::string name = blanks(512);
            if (a.simulating != 0) {
                assign(name, stem + ".rdt");
            } else if (c.isCmf != 0 && a.commandFile != 0) {
                assign(name, trimmed(c.root) + ".rdt");
            }
            if (isBlank(name) || attempt > 1) {
                // A temporary name is taken by creating the file exclusively.
                zvtmpn(".rdt", name, err);
                if (kTrace.failed(err)) return;
            }
            // A name tried already fails as it did: the folder refused the
            // file (no descriptor, no space, no inode left), not the name,
            // and the temporary names gave no other.
            if (std::find(tried.begin(), tried.end(), trimmed(name)) != tried.end()) break;
            tried.push_back(trimmed(name));
            // Overwritten at each attempt, so after success it holds the name that was opened,
            // which the assertion file's name is built on.
            assign(a.rdtName, trimmedView(name));
            if (!openNew("RDT file", Kept::Work, rdti().unit, trimmed(name), "header", opened, err)) return;
        }
        if (opened == 0) return kTrace.fail("E-Unable to open RDT file", err);
        rdti().open = 1;
    }
    {
        Pqbas1& b = pqbas1();
        std::string base = trimmed(a.rdtName);
        if (endsWithNoCase(base, ".rdt")) base.resize(base.size() - 4);
        std::string tail = "-assert-arith-fail";
        if (c.servant) {
            // A servant on calculation 1 (debug option 145) names its file
            // as the others do: it lies in the servant's own folder, so the
            // name changes nothing another run reads.
            const int k = mslave().thisslavekmstsl;
            // The number becomes part of the file name, so a value outside 1 to 3 is refused and
            // not written into it.
            if (k < 1 || k > 3) return kTrace.internal("E-Unexpected ThisSlaveKMSTSL value", err);
            tail += "-ms" + std::to_string(k);
        }
        tail += ".har";
        // Shortens the front part, never the tail, which tells the files apart. The tail
        // "-assert-arith-fail.har" has 22 characters, so a base longer than 490 is cut to 490; a
        // servant's tail is four longer.
        if (base.size() + tail.size() > 512) base.resize(512 - tail.size());
        zvuni2("new", b.assertfailunit, std::string_view("ASFLUN"), err);
        if (kTrace.failed(err)) return;
        assign(b.assertfailfilename, base + tail);
        int open = 0;
        if (!openWork("assertion and arithmetic failure file", b.assertfailunit, base + tail, "header",
                      "E-Unable to open Assert Fail file", open, err, Kept::Output))
            return;
        // The flag is copied to the shared block only after success, so it does not claim an open
        // file when the opening failed.
        b.assertfailopen = open;
    }
    // Data Work, IWK, EWK and E2K files.
    const std::string method = trimmed(tables::hsinc1().method);
    const int aa = pqrcw1().automaticAccuracy;
    // Only these two methods use the Data Work file.
    if (method == "gragg" || method == "midpt") {
        assign(a.dwkName, stem + ".dwk");
        std::string key = "mmrdr";
        const int recl = zvbnf1(key, err);
        if (kTrace.failed(err)) return;
        int opened = 0;
        // This file is opened through opdpfn with a record length and not through openNew, so the
        // check against the run's inputs has to be made here.
        pqoutck("Data Work file", a.dwkName, err);
        if (!kTrace.failed(err)) opdpfn(un(17), a.dwkName, "new", "unformatted", 0, recl, 0, opened, err);
        if (kTrace.failed(err)) return;
        if (opened == 0) return kTrace.fail("E-Unable to open DWK file", err);
        lg(6) = 1;
    }
    // The post-simulation job that measures the Newton errors after the
    // simulation (newtrptlog word 3) rewinds the IWK file.
    if (a.simulating != 0 && (pqpf1()(2) > 1 || aa != 0 || newtrptlog()(3) != 0)) {
        // A servant writes to the file its master has named, opened as "wro"; other runs make a
        // new one from the Solution file's stem.
        assign(a.iwkName, c.servant ? trimmed(mslave().thisslaveiwkfile) : stem + ".iwk");
        if (c.servant) {
            int opened = 0;
            opflpn(un(23), a.iwkName, "wro", "header", opened, err);
            if (kTrace.failed(err)) return;
            if (opened == 0) return kTrace.fail("E-Unable to open IWK file", err);
            lg(9) = 1;
        } else if (!openWork("IWK file", un(23), trimmed(a.iwkName), "header", "E-Unable to open IWK file", lg(9), err)) {
            return;
        }
    }
    if (a.equations != 0) {
        // Opened when the switch asks for it, or with automatic accuracy unless the debug option
        // for scaling takes its place.
        if (a.ewkSwitch != 0 || (aa != 0 && pqdebg()(kDebugScaleByMc19) == 0)) {
            int opened = 0;
            if (!openNew("EWK file", Kept::Work, un(13), trimmed(a.ewkName), "unformatted", opened, err)) return;
            if (opened == 0) return kTrace.fail("E-EWK file not opened", err);
            lg(8) = 1;
        }
        if (e2wk().wanted != 0) {
            std::string name = blanks(512);
            // A servant's root is its master's, whose E2K file is the
            // master's own: a servant's takes a temporary name.
            if (c.isCmf != 0 && a.commandFile != 0 && !c.servant) assign(name, trimmed(c.root) + ".e2k");
            else {
                zvtmpn(".e2k", name, err);
                if (kTrace.failed(err)) return;
            }
            assign(a.e2kName, trimmedView(name));
            int opened = 0;
            if (!openNew("E2K file", Kept::Work, e2wk().unit, trimmed(name), "unformatted", opened, err)) return;
            if (opened == 0) return kTrace.fail("E-E2K file not opened", err);
            e2wk().open = 1;
        }
    }
    zvsefo(1);

    // Final settings and checks.
    lg(20) = a.usingExistingSlc;
    // Comes after the IWK file was decided on and before the tests below: those for the PNS,
    // complementarity and memory files see the forced value of 1, the IWK test saw the value as it
    // came in.
    if (a.extrapolating == 0 && method != "path") pqpf1()(2) = 1;
    if (a.usingExistingSlc != 0 && a.sviSwitch != 0) {
        say(R"(\n \%\% Writing SVI file is not allowed when %s.)", "", "", "using existing Equations/BCV files", "", "",
            err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-WRSVI,USOEBC incompatible", err);
    }
    if (tables::hsinc5().nsubto > 0) {
        // The PNS file is needed only with automatic accuracy or more than one calculation; the
        // ENS file is opened whenever there are subtotals.
        if (aa != 0 || pqpf1()(2) > 1) {
            assign(a.pnsName, c.servant ? trimmed(mslave().thisslavepnsfile) : stem + ".pn0");
            if (!openWork("PNS work file", un(28), trimmed(a.pnsName), "unformatted", "E-Unable to open PNS work file",
                          lg(28), err))
                return;
        }
        assign(a.ensName, c.servant ? trimmed(mslave().thisslaveensfile) : stem + ".en0");
        if (!openWork("ENS work file", un(29), trimmed(a.ensName), "unformatted", "E-Unable to open ENS work file",
                      lg(29), err))
            return;
        // Only a servant opens this one here, as an old file under the name it was given.
        if (c.servant) {
            assign(a.sbtName, trimmedView(mslave().thisslavesbtfile));
            int opened = 0;
            opflpn(un(27), a.sbtName, "old", "unformatted", opened, err);
            if (kTrace.failed(err)) return;
            if (opened == 0) return kTrace.fail("E-Unable to open SBT file", err);
            lg(27) = 1;
        }
    }
    Pqaal& aal = pqaal();
    // Reset on each call, so that a run without automatic accuracy does not keep an earlier name.
    aal.used = 0;
    assign(aal.name, "");
    if (aa != 0 && a.simulating != 0) {
        aal.used = 1;
        assign(aal.name, stem + ".aal");
        int unit = 0;
        zvunit("new", unit, err);
        if (kTrace.failed(err)) return;
        int opened = 0;
        if (!openNew("AAL file", Kept::Output, unit, trimmed(aal.name), "formatted", opened, err)) return;
        if (opened == 0) return kTrace.fail("E-Could not open AAL file", err);
        // The file is only created here and closed again with its contents kept; later code has
        // its name in pqaal, while the unit was a passing one.
        clseq(unit, "keep", err);
        // The unit is given back even if closing failed, with an error object of its own, so that
        // the failure in err is the one reported below.
        ErrMsg e;
        zvunit("end", unit, e);
        if (kTrace.failed(err)) return;
    }
    // Allowed for one case only: a single Euler calculation, with pqpf1 words 7 and 2 both 1 and
    // no automatic accuracy. Word 2 may have been set to 1 just above.
    if (cplog7().noAccurateRun != 0 && a.simulating != 0
        && !(pqpf1()(7) == 1 && method == "euler" && pqpf1()(2) == 1 && aa == 0)) {
        say(R"~(\n "complementarity do_acc_run = no ;" is only allowed\n%t)~", "", "",
            "  if are doing single multi-step Euler solve over one", "", "", err);
        if (!err.isError())
            say(R"(\n  subinterval without automatic accuracy. Since this\n%t)", "", "",
                "  not the case here, will not continue.", "", "", err);
        if (!err.isError()) manref::manreftt("zkd3.16.5.6", "[See section 16.5.6 of ZKD-3.]", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Problem setting up not to do accurate run", err);
    }
    Pqmemwf& mw = pqmemwf();
    // Memory sharing that has no use in this run is switched off with a note. This comes before
    // the checks below, so such a run is not refused for a combination that no longer matters.
    if (a.simulating == 0 && a.saveEquations == 0) {
        if (mw.nzshm != 0 || mw.csshm != 0) {
            say(R"(\n [Memory sharing not relevant since not doing %t.])", "", "", "simulation or saving Equations file",
                "", "", err);
            if (kTrace.failed(err)) return;
        }
        mw.nzshm = 0;
        mw.csshm = 0;
    }
    if (a.simulating != 0 && a.saveEquations != 0 && mw.nzshm != 0) {
        say(R"(\n \%\% When sharing memory, cannot save an %t)", R"(\n  and do a simulation on the same run. \n %t.)", "",
            "Equations file", "Please choose one or the other", "", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Sharing memory. Do sim or save Eq file (not both)", err);
    }
    if ((mw.nzshm != 0 || mw.csshm != 0) && a.usingExistingSlc != 0) {
        say(R"(\n \%\% Cannot share memory when use %t.)", "", "", "existing Eq and BCV files", "", "", err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Sharing memory not compatible with old EQ,BCV files", err);
    }
    // One switch decides them all at first; the two lines below then clear those the run has no
    // use for. udcshm and vcshm are not cleared again.
    mw.usefgawk = mw.usemvwk = mw.usesol1wk = mw.usemstsolwk = mw.usesimwk = mw.udcshm = mw.vcshm = mw.nzshm;
    if (a.simulating == 0) mw.usefgawk = mw.usemvwk = mw.usesol1wk = mw.usemstsolwk = mw.usesimwk = 0;
    // These two are needed only with automatic accuracy or more than one calculation.
    if (aa == 0 && pqpf1()(2) == 1) mw.usefgawk = mw.usemvwk = 0;
    // One row for each work file, so that a single loop opens them. The reference members write
    // straight into pqmemwf, but use is a copy, so the table must be built after the switches are
    // final.
    struct Shared {
        std::int32_t use;
        std::int32_t& unit;
        std::int32_t& open;
        std::string& name;
        const char* desc;
        const char* suffix;
        const char* failure;
    };
    Shared shared[] = {
        {mw.usefgawk, mw.fgawkun, mw.fgawkop, mw.fgawkfil, "FGAWUN", ".fak", "E-Unable to open FGA work file"},
        {mw.usemvwk, mw.mvwkun, mw.mvwkop, mw.mvwkfil, "MVWKUN", ".mvk", "E-Unable to open MV work file"},
        {mw.usesol1wk, mw.sol1wkun, mw.sol1wkop, mw.sol1wkfil, "SL1WKU", ".s1k", "E-Unable to open SOL1 work file"},
        {mw.usemstsolwk, mw.mstsolwkun, mw.mstsolwkop, mw.mstsolwkfil, "MSTSLK", ".msk",
         "E-Unable to open MSTSOL work file"},
        {mw.usesimwk, mw.simwkun, mw.simwkop, mw.simwkfil, "SIMWK ", ".smk", "E-Unable to open Simulation work file"},
    };
    for (Shared& w : shared) {
        // Cleared for unused files as well, so a flag from earlier use does not survive.
        w.open = 0;
        if (w.use == 0) continue;
        zvuni2("new", w.unit, std::string_view(w.desc), err);
        if (kTrace.failed(err)) return;
        assign(w.name, stem + w.suffix);
        if (!openWork("memory-sharing work file", w.unit, trimmed(w.name), "unformatted", w.failure, w.open, err))
            return;
    }
    // Only the name is settled here and no file is opened; without a simulation it is blank.
    assign(mw.cndwkfil, a.simulating != 0 ? stem + ".cdk" : std::string());
    // Unit and flag are zeroed first, so a run without current-step subtotals leaves both at 0.
    a.cssUnit = 0;
    a.cssOpen = 0;
    if (a.currentStepSubtotals != 0 && a.simulating != 0) {
        zvuni2("new", a.cssUnit, std::string_view("CSTSUN"), err);
        if (kTrace.failed(err)) return;
        assign(a.cssName, stem + ".css");
        if (!openWork("current-step-subtotals file", a.cssUnit, trimmed(a.cssName), "unformatted",
                      "E-Unable to open Current Step Subtotals work file", a.cssOpen, err))
            return;
    }
}

}  // namespace command
