/*
 * Settles the names of a run's data files and tries out the files, stage by stage, with pqoadf as
 * the driver. Each file has one row of name slots: slot 1 holds the original or new file, slot 2
 * its updated version and slots 3 to 9 the intermediate versions. The stages run in that order
 * because a later one forms default names from an earlier one's slots and refuses names that are
 * already in use. A Run object carries the units, the Command file's root and the options through
 * all of them. Each step reports through err, and its caller returns as soon as err is set.
 */
#include "command/datafiles.hpp"

#include <optional>
#include <algorithm>
#include <span>
#include <unordered_map>

#include "blocks/mslave.hpp"
#include "blocks/niouf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/sharedblock.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfroot.hpp"
#include "command/cmfstore.hpp"
#include "command/prompts.hpp"
#include "command/runfiles.hpp"
#include "command/startchecks.hpp"
#include "harray/arraycomments.hpp"
#include "harray/creation.hpp"
#include "harray/headerlist.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/core/memory.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/runlock.hpp"
#include "services/stagedfiles.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace services::switches;

using namespace services;
using namespace blocks;

OriginalDataFiles& originalDataFiles() { return sharedBlock<OriginalDataFiles>(); }

// Blank slots are passed over because a file's slot stays empty until its turn names it. The error
// object is local, so a failed query of the case rule does not reach the caller; the names are
// then compared as case-sensitive.
bool isOriginalDataFile(const std::string& name)
{
    if (nblen(name) == 0) return false;
    ErrMsg err;
    const int cs = zvbnf1("case-sensitive file names", err);
    for (const std::string& o : originalDataFiles().names)
        if (nblen(o) > 0 && sameFileName(o, name, err.isError() ? 1 : cs)) return true;
    return false;
}

namespace {

constexpr std::string_view kNothing = R"(\x)";
constexpr std::string_view kTempStem = "ZVXXX";
// The data-file statements all report as the one routine that reads them.
constexpr RoutineTrace kPqoadf{"PQOADF"};

// Lets a caller give fewer than three format parts: an empty part is replaced by kNothing before
// the call. The zeros fill the number arguments, which these messages do not use.
void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::string_view t2,
         std::string_view t3, ErrMsg& err)
{
    zvtog("t", 0, f1.empty() ? kNothing : f1, f2.empty() ? kNothing : f2, f3.empty() ? kNothing : f3, t1, t2, t3, 0,
          0, 0.0f, 0.0f, err);
}

// The length counts the leading blank, so 5 gives a blank and 4 dashes. Anything above 75 gives
// the full 75 characters.
std::string underline(std::size_t length)
{
    std::string u = " " + std::string(74, '-');
    return u.substr(0, std::min(u.size(), length));
}

// nameKey has to follow the same rule as this test, since some checks compare names directly and
// others look them up by key.
[[nodiscard]] bool namesEqual(std::string_view a, std::string_view b, int cs)
{
    if (cs != 0) return equalTrimmed(a, b);
    bool eq = false;
    ErrMsg e;
    icceq2(a, b, eq, e);
    return eq;
}

// Where the values of an updated file come from. The kind selects the lock, the wording of the
// messages and whether the file made by the test open is kept or deleted.
enum class EntryKind { Data, Terminal, Formula, Extra };

// The state of one pqoadf call. The caller's arguments and the shared file table are held by
// reference, so changes made through a and t are seen outside at once, and both must outlive the
// Run.
struct Run {
    Run(DataFileArgs& args, tables::Hsinc5& table) : a(args), t(table) {}
    DataFileArgs& a;
    tables::Hsinc5& t;
    // Nonzero when names that differ in case are different files. It is passed to every name
    // comparison of the stages, so that they agree on what a clash is.
    int cs = 1;
    // Nonzero when the names come from Command file statements. A bad name then ends the run with
    // an error, where a run at prompts may be allowed to ask again.
    int cmf = 0;
    // Nonzero lets a prompt be repeated after an unusable answer; with 0 the same answer is an
    // error.
    int recovery = 0;
    // The one unit on which old files are read. Only one of them can be open at a time, and LFNORD
    // holds its number in the table.
    int rdun = 0;
    // The one unit for new, updated and intermediate files. Each of them is closed before the next
    // is opened on it.
    int wrun = 0;
    int rpt = 0;
    int rptUnit = 0;
    int isCmf = 0;
    std::string root = blanks(512);
    int rootLength = 0;
    std::string suffix[10];     // suffix of version v (3..9)
    int n = 4;                  // length of those suffixes
    // A servant works out the same names as the master but does not create new files or test
    // updated ones. For intermediate files it deals with a single version.
    bool servant = false;

    std::string& fllnam(int i) { return t.fllnam(i); }
    std::string& fltyp(int i) { return t.fltyp(i); }
    char flfm(int i) const { return t.flfm(i); }
    char fludst(int i) const { return t.fludst(i); }
    std::int32_t flsm(int i) const { return t.flsm(i); }
    [[nodiscard]] bool isType(int i, std::string_view ty) { return equalTrimmed(fltyp(i), ty); }
    [[nodiscard]] bool readOrWuv(int i) { return isType(i, "old") || isType(i, "wuv"); }
    // A "wuv" file exists only to hold updated values, so it counts as updated whatever its FLUDST
    // says.
    [[nodiscard]] bool updated(int i) { return fludst(i) == 'y' || isType(i, "wuv"); }

    // isCmf doubles as the permission: with a Command file whose name gives no root, a name
    // holding "<cmf>" is refused. With the root "run1", "<cmf>.har" becomes "run1.har".
    void replaceCmf(std::string& name, ErrMsg& err)
    {
        zvreps("cmf", isCmf, trimmedView(root), name, err);
        if (err.isError()) kPqoadf.trace();
    }

    // Refuses an output name of the data files that names an input file of
    // the run, with the message of two files sharing one name.
    [[nodiscard]] bool clashesWithInput(std::string_view name, std::string_view outputLogical, ErrMsg& err)
    {
        // A blank name is no file yet, so it clashes with nothing.
        if (nblen(name) == 0) return false;
        if (const RunInputName* found = findRunInput(name, cs)) {
            const RunInputName& in = *found;
            // An input that is not a data file is named by what it is.
            const std::string inputKind =
                in.commandFile ? "Command file" : in.storedInputFile ? "Stored-input file" : in.what;
            // An empty kind means that the input is a data file with a logical name of its own,
            // and the conflict is then reported by the two logical names further down.
            if (!inputKind.empty()) {
                const std::string use = outputLogical.empty() || isBlank(outputLogical)
                                            ? std::string("data file")
                                            : "data file with logical name '" + trimmed(outputLogical) + "'";
                say(R"(\n \%\% The name of the %t)", "", "", inputKind, "", "", err);
                if (!err.isError()) sharedNameRefusal(in.name, name, use, cs, err);
                if (err.isError()) {
                    kPqoadf.trace();
                    return true;
                }
                kPqoadf.fail("E-File name conflict", err);
                return true;
            }
            // When both names are spelled alike, an empty nameI selects the message with the
            // logical names alone. Otherwise both names are shown, because the user could not see
            // from the logical names why two different spellings clash.
            reportConflict(outputLogical, in.logical, R"( You must change one of these since one is for\n%s)",
                           "  an existing file and the other for a new file.", err,
                           namedAlike(in.name, name, cs) ? std::string_view() : trimmedView(name), trimmedView(in.name));
            return true;
        }
        return false;
    }

    // Two files given one name; or, with nameI, two names that lead to
    // one file (a link, another path to it), both shown.
    void reportConflict(std::string_view logicalI, std::string_view logicalK, std::string_view format,
                        std::string_view text, ErrMsg& err, std::string_view nameI = {}, std::string_view nameK = {})
    {
        if (nameI.empty()) {
            say(R"(\n \%\% The same name has been given for files with)", R"(\n  logical names '%t' and '%t'.)", "",
                trimmedView(logicalI), trimmedView(logicalK), "", err);
        } else {
            say(R"(\n \%\% The names '%t' and '%t', given for files with)", "", "", nameI, nameK, "", err);
            if (!err.isError())
                say(R"(  logical names '%t' and '%t', lead to one file)", R"(\n  (a link, or another path to it).)", "",
                    trimmedView(logicalI), trimmedView(logicalK), "", err);
        }
        // Every way out of here leaves err set, either by a failed print or by the conflict
        // itself. Callers therefore return straight after the call.
        if (!err.isError()) say(format, "", "", text, "", "", err);
        if (kPqoadf.failed(err)) return;
        kPqoadf.fail("E-File name conflict", err);
    }

    // Builds the line by fixed columns, counted from 1. Text beyond column 45 is dropped, so a
    // logical name, which starts in column 28, shows at most 18 characters. File 12 gives "12 ="
    // in columns 7 to 10.
    void writeReportLines(int number, std::string_view formWord, std::string_view use, std::string_view logical)
    {
        std::string line(45, ' ');
        auto put = [&](std::size_t col, std::string_view s) {
            for (std::size_t k = 0; k < s.size() && col - 1 + k < line.size(); ++k) line[col - 1 + k] = s[k];
        };
        put(1, "Lfile ");
        put(7, std::to_string(number) + " =");
        put(15, formWord);
        put(20, use);
        put(28, trimmedView(logical));
        zvtowe("f", rptUnit, "a", line);
    }

    void closeKeep(int unit, ErrMsg& err)
    {
        clseq(unit, "keep", err);
    }
};

// ---------------------------------------------------------------------------
// "file" statements and the original and new data files.

void fileStatements(Run& r, ErrMsg& err)
{
    // Each turn handles one "file" statement, and s = 0 ends the loop when none is left. Nothing
    // is opened here: the names are collected first so that they can be checked against each other
    // before any file is made.
    for (;;) {
        std::int32_t s = 0;
        cmgnck("file", s, err);
        if (kPqoadf.failed(err)) return;
        if (s == 0) return;
        std::string logical(kMaxStatementWord, ' ');
        std::int32_t end = 0;
        cmgnwc(logical, s, 1, 1, end, err);
        if (kPqoadf.failed(err)) return;
        std::int32_t found = 0, k = 0;
        // The search covers entries 1 to NUMFL. The entry after them, used for terminal and extra
        // data, cannot be reached by a logical name.
        gicfd(trimmedView(logical), r.t.numfl, std::span<const std::string>(r.t.fllnam.data(), static_cast<std::size_t>(r.t.fllnam.size())), 1, r.t.numfl, found, k, err);
        if (kPqoadf.failed(err)) return;
        if (found == 0) {
            // start() gives the position without its sign, so the statement can be shown even when
            // it is marked as taken.
            cmsep("sm", s, zvcm().start(s), err);
            if (!err.isError()) zvto1(R"(\n \%\% Unknown logical file name '%t'.)", trimmedView(logical), 0, err);
            if (kPqoadf.failed(err)) return;
            return kPqoadf.fail("E-Unknown logical file name", err);
        }
        // A filled slot means that an earlier statement named this file. The test relies on pqoadf
        // having blanked every slot before the statements are read.
        if (nblen(r.t.afn(k, 1)) > 0) {
            cmsep("sm", s, zvcm().start(s), err);
            if (!err.isError())
                say(R"(\n \%\% Name of original version of file '%t')",
                    R"(\n  has been specified twice on the Command file.)", "", trimmedView(r.fllnam(k)), "", "", err);
            if (kPqoadf.failed(err)) return;
            return kPqoadf.fail("E-Original file name specified twice", err);
        }
        cmvalw(r.t.afn(k, 1), s, 3, end, err);
        if (kPqoadf.failed(err)) return;
        r.replaceCmf(r.t.afn(k, 1), err);
        if (err.isError()) return;
        // A "wuv" file has no original version to read, so its name is dropped again after the
        // note. Since the slot is blank once more, a second such statement brings the same note
        // and not the "specified twice" error.
        if (r.isType(k, "wuv")) {
            say(R"(\n \%\% For information only. Logical file '%t')", " is only to hold updated", "",
                trimmedView(r.fllnam(k)), "", "", err);
            if (!err.isError())
                say(" values.  Thus a statement of the form", R"~(\n  "file %t = ... ;"\n is not needed %s.)~", "",
                    trimmedView(r.fllnam(k)), "in your Command file", "", err);
            if (kPqoadf.failed(err)) return;
            assign(r.t.afn(k, 1), "");
        }
    }
}

// Opens data file i under the name now in AFN(i,1) (or asks for it).  opened
// 0 with a blank message: a text file made the terminal.
void openOriginal(Run& r, int i, bool nameKnown, bool isOld, int unit, int& opened, int& reclUsed, ErrMsg& err)
{
    auto& t = r.t;
    const char fm = r.flfm(i);
    const std::string_view status = isOld ? "old" : "new";
    std::int32_t& recl = t.flrls(i);
    opened = 0;
    // A name known beforehand gets one try, and failure to open it is an error. The prompts
    // further down are for names that neither the table nor a Command file supplies.
    if (nameKnown) {
        if (!isOld) {
            opnres(unit, t.afn(i, 1), fm == 'h' ? "header" : "formatted", opened, err);
        } else if (fm == 'h') {
            opflpn(unit, t.afn(i, 1), "old", "header", opened, err);
        } else if (fm == 't' && recl > 0) {
            // A text file with a positive record length is opened by opsfl, which is given the
            // wanted length and hands one back in reclUsed. The caller stores that value in the
            // table afterwards.
            std::string full = blanks(512);
            int fullLength = 0;
            opsfl(unit, 1, t.afn(i, 1), "old", "formatted", 0, " ", 0, " ", recl, reclUsed, full, fullLength, 1,
                  opened, err);
        } else {
            opflpn(unit, t.afn(i, 1), "old", "formatted", opened, err);
        }
        if (kPqoadf.failed(err)) return;
        if (opened == 0) kPqoadf.fail("E-File not opened", err);
        return;
    }
    say(isOld ? R"(\n ORIGINAL DATA FILE WITH LOGICAL NAME '%t')" : R"(\n NEW DATA FILE WITH LOGICAL NAME '%t')", "", "",
        trimmedView(r.fllnam(i)), "", "", err);
    if (!err.isError())
        say("%t", "", "", underline(nblen(r.fllnam(i)) + (isOld ? 40 : 35)), "", "", err);
    if (kPqoadf.failed(err)) return;
    // A new data file is an output of the run: staged until it is written.
    std::optional<StageCreations> staged;
    // The guard is held in an optional so that it covers new files alone. It lives until the
    // function returns and so spans each of the opens that follow.
    if (!isOld) staged.emplace();
    if (fm == 'h') {
        opfile(unit, status, "header", t.afn(i, 1), opened, err);
        if (kPqoadf.failed(err)) return;
        if (opened == 0) kPqoadf.fail("E-Unable to open original data file", err);
        return;
    }
    if (fm == 't' && recl > 0) {
        std::string full = blanks(512);
        int fullLength = 0;
        opsfl(unit, 0, " ", status, "formatted", 0, " ", 0, " ", recl, reclUsed, full, fullLength, 1, opened, err);
        if (kPqoadf.failed(err)) return;
        // The name was typed inside opsfl, so it is copied into slot 1, where the later checks and
        // the report look for it.
        assign(t.afn(i, 1), trimmedView(full));
        return;
    }
    if (fm != 'g' && fm != 't') return;
    for (;;) {
        say(" Please input the full name %s", "", "", "(including suffix) of this file, or", "", "", err);
        if (!err.isError()) say("  enter a carriage-return to make this the terminal.", "", "", "", "", "", err);
        if (!err.isError()) zvincs(t.afn(i, 1), err);
        if (kPqoadf.failed(err)) return;
        // An empty answer leaves opened at 0 and the slot blank, which the caller takes to mean
        // the terminal.
        if (nblen(t.afn(i, 1)) == 0) return;
        if (!isOld) {
            // A typed name could not be part of the check made before the stage began, so it is
            // compared with the run's inputs here, before the open that would create the file.
            if (r.clashesWithInput(t.afn(i, 1), r.fllnam(i), err)) return;
            opnres(unit, t.afn(i, 1), "formatted", opened, err);
        } else {
            opflpn(unit, t.afn(i, 1), "old", "formatted", opened, err);
        }
        if (kPqoadf.failed(err)) return;
        if (opened != 0) return;
        zvto(R"(\n Unable to open this.)", err);
        bool again = false;
        if (!err.isError()) zvdfnm(again, err);
        if (kPqoadf.failed(err)) return;
        if (!again) return kPqoadf.fail("E-File not opened", err);
    }
}

// Whether originalFiles opens entry i, and under which name when the name
// is known before the open (blank: it is asked for).
bool openedByOriginalFiles(Run& r, int i, std::string& name)
{
    auto& t = r.t;
    // Blanked first, so that a true result with a blank name tells the caller that the name will
    // be asked for.
    assign(name, "");
    // These skips have to match those at the top of the loop in originalFiles. If they differed, a
    // name would be checked for a file that is not opened, or a file would be created without its
    // check.
    if (r.flsm(i) == 0) return false;
    if (r.isType(i, "new") && (r.a.newFiles == 0 || r.servant)) return false;
    if (r.isType(i, "wuv")) return false;
    // A name fixed in the table (FLSTAT 'a') comes before one from the Command file, in the same
    // order as originalFiles applies.
    if (t.flstat(i) == 'a')
        assign(name, trimmedView(t.flanam(i)));
    else if (r.cmf != 0)
        assign(name, t.afn(i, 1));
    return true;
}

// The key under which namesEqual finds two names equal.
std::string nameKey(std::string_view name, int cs)
{
    // With cs = 0, "Data.HAR" and "data.har" both give the key "data.har" and count as one name.
    // With cs nonzero they stay two keys.
    return cs != 0 ? std::string(stripTrailing(name)) : lowerAscii(trimmedView(name));
}

// Every new data file whose name is known is checked against the inputs of
// the run, the other new files and the other outputs before any of them is
// created: a conflict found after the first was made would already have
// replaced a file of that name.  The names are taken once and found by
// their keys: the first new file, and the first old one, of each name.
void checkNewFileNames(Run& r, ErrMsg& err)
{
    auto& t = r.t;
    // A servant creates no new data files, so it has nothing to protect from being replaced.
    if (r.servant) return;
    // One more than NUMFL, so that the table's own numbers from 1 serve as subscripts. An entry
    // left empty is a file that is skipped or whose name is not known yet.
    std::vector<std::string> names(static_cast<std::size_t>(std::max(t.numfl, 0)) + 1);
    std::unordered_map<std::string, int> firstNew, firstOld;
    std::string name = blanks(kMaxFileName);
    for (int k = 1; k <= t.numfl; ++k) {
        const bool isNew = r.isType(k, "new");
        if ((!isNew && !r.isType(k, "old")) || !openedByOriginalFiles(r, k, name) || nblen(name) == 0) continue;
        names[static_cast<std::size_t>(k)] = name;
        (isNew ? firstNew : firstOld).try_emplace(nameKey(name, r.cs), k);
    }
    for (int i = 1; i <= t.numfl; ++i) {
        const std::string& mine = names[static_cast<std::size_t>(i)];
        if (!r.isType(i, "new") || mine.empty()) continue;
        // A new file must not take the name of an input file, nor of
        // another new file: creating it would destroy the other.
        if (r.clashesWithInput(mine, r.fllnam(i), err)) return;
        const std::string key = nameKey(mine, r.cs);
        // at() finds the key because the first loop entered every named new file. For the first
        // holder of a name k equals i, so it passes. If files 2 and 5 share a name, the clash is
        // reported at i = 5 with k = 2.
        if (const int k = firstNew.at(key); k < i) {
            r.reportConflict(r.fllnam(i), r.fllnam(k), R"( You must change one of these since both are\n%s)",
                             "  new files and one would replace the other.", err);
            return;
        }
        if (const auto old = firstOld.find(key); old != firstOld.end()) {
            r.reportConflict(r.fllnam(i), r.fllnam(old->second), R"( You must change one of these since one is for\n%s)",
                             "  an existing file and the other for a new file.", err);
            return;
        }
        // Nor the name of any other output of the run.
        pqoutck("new data file", mine, err);
        if (kPqoadf.failed(err)) return;
    }
}

void originalFiles(Run& r, ErrMsg& err)
{
    auto& t = r.t;
    auto& orig = originalDataFiles();
    checkNewFileNames(r, err);
    if (err.isError()) return;
    // The files before the one in hand, new and not, by their names' keys.
    std::unordered_map<std::string, int> newBefore, otherBefore;
    // How many table entries have been entered in the two maps so far. It moves up to i - 1 at
    // each check, so every entry is added once, whatever was skipped in between.
    int keyed = 0;
    for (int i = 1; i <= t.numfl; ++i) {
        if (r.flsm(i) == 0) continue;
        if (r.isType(i, "new") && (r.a.newFiles == 0 || r.servant)) continue;
        if (r.isType(i, "wuv")) continue;
        bool nameKnown = false;
        if (t.flstat(i) == 'a') {
            assign(t.afn(i, 1), trimmedView(t.flanam(i)));
            nameKnown = true;
        } else if (r.cmf != 0) {
            // An empty slot here means that no "file" statement named this file. In a Command file
            // run there is no prompt to fall back on, so the run shows the statement that is
            // needed and fails.
            if (nblen(t.afn(i, 1)) == 0) {
                say(R"(\n \%\% No name has been given to )", "data file with logical name '%t'.", "",
                    trimmedView(r.fllnam(i)), "", "", err);
                if (!err.isError())
                    say(" (Put a statement of the form",
                        R"~(\n  "file %t = <file_name> ;")~", R"(\n in your Command file.))", trimmedView(r.fllnam(i)),
                        "", "", err);
                if (kPqoadf.failed(err)) return;
                return kPqoadf.fail("E-One data file not named", err);
            }
            nameKnown = true;
        }
        const bool isOld = r.isType(i, "old");
        int unit = 0;
        if (isOld) {
            // The previous old file is still open on the shared read unit, so it is closed before
            // this one can use the unit. Its status goes from 'r' to 'k' and LFNORD to 0 until the
            // new open succeeds.
            if (t.lfnord != 0 && t.lfnord != i) {
                r.closeKeep(r.rdun, err);
                if (kPqoadf.failed(err)) return;
                t.afs(t.lfnord, 1) = 'k';
                t.lfnord = 0;
            }
            unit = r.rdun;
        } else if (r.isType(i, "new")) {
            unit = r.wrun;
        } else {
            return kPqoadf.internal("E-Unexpected FLTYP", err);
        }
        std::int32_t& recl = t.flrls(i);
        const char fm = r.flfm(i);
        // The table's own entry is changed, since recl refers to it: 5 becomes 81. That is the
        // length asked for in the open; after a successful open it is replaced by reclUsed.
        if (fm == 't' && recl > 0) recl = 16 * recl + 1;
        if (nameKnown) {
            zvto1(R"(\n (Data file with logical name '%t'))", trimmedView(r.fllnam(i)), 0, err);
            if (!err.isError()) pqcfn(i, 1, err);
            if (kPqoadf.failed(err)) return;
            // Recorded before the open, because a converted copy later puts its own name into slot
            // 1. The list of originals keeps the name the user gave, which is what a clash with an
            // output has to be tested against.
            if (isOld) {
                orig.names[static_cast<std::size_t>(i - 1)] = t.afn(i, 1);
                orig.logical[static_cast<std::size_t>(i - 1)] = r.fllnam(i);
            }
            // A servant needs the name but not the open. Its status slot, the report and the read
            // unit stay as they were.
            if (r.servant) continue;
        }
        int opened = 0;
        int reclUsed = recl;
        openOriginal(r, i, nameKnown, isOld, unit, opened, reclUsed, err);
        if (err.isError()) return;
        if (opened == 0) continue;   // a text file made the terminal
        // From here the read unit belongs to this file. LFNORD tells the next old file, or the end
        // of the stage, what has to be closed.
        if (isOld) {
            t.lfnord = i;
            t.rdfsno = 1;
        }
        // A typed name is known only after the open. It is still recorded before the converted
        // copy's name can replace it in slot 1.
        if (isOld && !nameKnown) {
            orig.names[static_cast<std::size_t>(i - 1)] = t.afn(i, 1);
            orig.logical[static_cast<std::size_t>(i - 1)] = r.fllnam(i);
        }
        // Only an old file's open records a converted copy: the record
        // left by an earlier old file says nothing of a new one.
        if (isOld && zvcvnm().converted == 'y') {
            // A shortened name would point to another file, so a slot that is too small is an
            // error and the name is not cut.
            if (t.afn(i, 1).size() < zvcvnm().openedName.size()) return kPqoadf.internal("E-AFN not long enough", err);
            assign(t.afn(i, 1), zvcvnm().openedName);
            t.fltempcopy(i) = 'y';
            std::string desc = blanks(6);
            zvuni2("nottempc", unit, desc, err);
            if (kPqoadf.failed(err)) return;
        }
        // Files of different kinds sharing one name: each earlier file is
        // found by its name as its turn left it, the first of each name.
        for (; keyed < i - 1; ++keyed) {
            const int k = keyed + 1;
            if (nblen(t.afn(k, 1)) > 0) (r.isType(k, "new") ? newBefore : otherBefore).try_emplace(nameKey(t.afn(k, 1), r.cs), k);
        }
        const auto& otherKind = isOld ? newBefore : otherBefore;
        // This also catches names typed at a prompt, which the check at the start of the stage
        // could not see. An old file is looked up among the new ones before it and a new file
        // among the others, so two old files may share one name.
        if (const auto k = otherKind.find(nameKey(t.afn(i, 1), r.cs)); k != otherKind.end()) {
            r.reportConflict(r.fllnam(i), r.fllnam(k->second), R"( You must change one of these since one is for\n%s)",
                             "  an existing file and the other for a new file.", err);
            return;
        }
        t.afs(i, 1) = isOld ? 'r' : 'w';
        // reclUsed began as the length asked for, so the table keeps that value when the open
        // handed back no other.
        if (fm == 't' && recl > 0) recl = reclUsed;
        if (r.rpt != 0) {
            // The count is shared with the updated files, so the numbers in the report run on from
            // one stage to the next.
            const int number = ++niouf().count;
            r.writeReportLines(number, fm == 'h' ? "HA" : "text", isOld ? "input" : "output", r.fllnam(i));
            const std::string label = "File " + std::to_string(number);
            // In a Command file run the report shows the recorded original name, so a converted
            // copy does not appear under its own name. In other runs the name is taken from the
            // open unit.
            if (isOld && r.cmf != 0) {
                const std::string& o = orig.names[static_cast<std::size_t>(i - 1)];
                if (nblen(o) == 0) return kPqoadf.internal("E-AFNOrig1 is blank", err);
                zvtowe("f", r.rptUnit, "a", label + " = " + trimmed(o));
            } else {
                zvfnrp(label, unit, err);
                if (kPqoadf.failed(err)) return;
            }
        }
        // A new file gets its opening records and is closed in the same turn. That frees the write
        // unit for the next file, and the status ends as 'd'.
        if (!isOld) {
            if (fm == 'g') {
                harray::txtbgf("top", unit, err);
                if (kPqoadf.failed(err)) return;
            }
            harray::wrcref(unit, r.a.programText, fm == 'h' ? "header" : "print", err);
            if (kPqoadf.failed(err)) return;
            if (fm == 'h') harray::clnwhf(unit, "keep", err);
            else clseq(unit, "keep", err);
            if (kPqoadf.failed(err)) return;
            t.afs(i, 1) = 'd';
        }
    }
    // The last old file has no successor to close it, so it is closed here and the read unit is
    // free when the stage ends.
    if (t.lfnord != 0) {
        r.closeKeep(r.rdun, err);
        if (kPqoadf.failed(err)) return;
        t.afs(t.lfnord, 1) = 'k';
        t.lfnord = 0;
    }
}

// ---------------------------------------------------------------------------
// Updated versions (step D).

// The next statement that begins with the key: its logical file name (the
// word after the key, ending at word position end) and that name's number k
// in the file table (found 0 when it is no file of the table).  False when
// none is left, or on error with the trace.
[[nodiscard]] bool nextFileStatement(const tables::Hsinc5& t, std::string_view key, std::int32_t& s, std::string& logical,
                       std::int32_t& end, std::int32_t& found, std::int32_t& k, ErrMsg& err)
{
    cmgnck(key, s, err);
    if (kPqoadf.failed(err)) return false;
    if (s == 0) return false;
    cmgnwc(logical, s, 1, 2, end, err);
    if (kPqoadf.failed(err)) return false;
    gicfd(trimmedView(logical), t.numfl, std::span<const std::string>(t.fllnam.data(), static_cast<std::size_t>(t.fllnam.size())), 1, t.numfl, found, k, err);
    if (kPqoadf.failed(err)) return false;
    return true;
}

void updatedStatements(Run& r, ErrMsg& err)
{
    auto& t = r.t;
    for (;;) {
        std::int32_t s = 0, end = 0, found = 0, k = 0;
        std::string logical(kMaxStatementWord, ' ');
        // False stands for both the end of the statements and an error. The caller tells them
        // apart by err, so a plain return serves for both.
        if (!nextFileStatement(t, "updated file", s, logical, end, found, k, err)) return;
        // Shows the statement, then the reason, then sets the error. If printing fails, that
        // failure is the one reported and message is not set.
        auto refuse = [&](std::string_view f1, std::string_view f2, std::string_view text, std::string_view message) {
            cmsep("sm", s, zvcm().start(s), err);
            if (!err.isError()) say(f1, f2, "", text, "", "", err);
            if (kPqoadf.failed(err)) return;
            kPqoadf.fail(message, err);
        };
        if (found == 0)
            return refuse(R"(\n \%\% Unknown logical file name '%t'.)", "", trimmedView(logical),
                          "E-Unknown logical file name");
        if (r.isType(k, "new"))
            return refuse(R"(\n \%\% Logical file '%t' is a NEW file so must not)",
                          R"(\n  produce updated version of it.)", trimmedView(r.fllnam(k)), "E-Do not update NEW file");
        // The slot was blanked by pqoadf, so text in it comes from an earlier "updated file"
        // statement for the same file.
        if (nblen(t.afn(k, 2)) > 0)
            return refuse(R"(\n \%\% Name of updated version of file '%t')",
                          R"(\n  has been specified twice on the Command file.)", trimmedView(r.fllnam(k)),
                          "E-Updated file name specified twice");
        // Each step runs only if the one before it succeeded, so the single test after the three
        // reports the first failure.
        cmexwd("=", 1, end, 3, s, err);
        if (!err.isError()) cmvalw(t.afn(k, 2), s, 4, end, err);
        if (!err.isError()) cmexwd(";", 1, end, 5, s, err);
        if (kPqoadf.failed(err)) return;
        r.replaceCmf(t.afn(k, 2), err);
        if (err.isError()) return;
        // The name is read and checked before it is dropped, so a faulty statement is still an
        // error even when its file will not be produced. The blank slot then keeps the name out of
        // later comparisons.
        if (r.fludst(k) != 'y' && !r.isType(k, "wuv")) {
            say(R"(\n \%\% For information only. Nothing read from logical file)",
                R"( '%t' is\n  updated so an updated version of %s.)", "", trimmedView(r.fllnam(k)),
                "this file will not be produced", "", err);
            if (!err.isError())
                say(" [Thus a statement of the form", R"~(\n  "updated file %t = ... ;"\n is not needed %s.])~", "",
                    trimmedView(r.fllnam(k)), "in your Command file", "", err);
            if (kPqoadf.failed(err)) return;
            assign(t.afn(k, 2), "");
        }
    }
}

void notNamed(std::string_view f1, std::string_view f2, std::string_view f2text, std::string_view statement,
              std::string_view message, ErrMsg& err)
{
    say(f1, f2, "", f2text, "", "", err);
    if (!err.isError())
        say(" (Put a statement of the form", statement, R"(\n in your Command file.))", "", "", "", err);
    if (kPqoadf.failed(err)) return;
    kPqoadf.fail(message, err);
}

// The lock of an updated file's stem (services/runlock.hpp); false, with
// the trace, when another run holds it or it cannot be had.
[[nodiscard]] bool lockStem(EntryKind kind, std::string_view name, ErrMsg& err)
{
    const RunNameKind what = kind == EntryKind::Data       ? RunNameKind::updatedData
                             : kind == EntryKind::Terminal ? RunNameKind::updatedTerminal
                                                           : RunNameKind::updatedFormulaInitial;
    takeRunLock(RunName{what, std::string(trimmedView(name))}, err);
    return !kPqoadf.failed(err);
}

void updatedFiles(Run& r, ErrMsg& err)
{
    auto& t = r.t;
    auto& a = r.a;
    if (r.cmf != 0) {
        updatedStatements(r, err);
        if (err.isError()) return;
    }
    // The extra entries follow the table. With 3 files and both kinds of extra data, entry 4 is
    // the terminal and entry 5 the formula data; without terminal updates the formula data is
    // entry 4.
    const int last = t.numfl + (a.terminalUpdate != 0 ? 1 : 0) + (a.sui != 0 ? 1 : 0);
    if (a.terminalUpdate != 0) {
        // Terminal data uses the table row after the last file, so that row must lie within the
        // allocated MMNFL rows. Formula data needs no row, because its name is kept in the
        // caller's arguments.
        tstlei(t.numfl + 1, t.mmnfl, "E 1 430", err);
        if (kPqoadf.failed(err)) return;
    }
    bool terminalStatementRead = false;
    bool formulaStatementRead = false;
    for (int i = 1; i <= last; ++i) {
        EntryKind kind = EntryKind::Data;
        if (i > t.numfl) kind = (i == t.numfl + 1 && a.terminalUpdate != 0) ? EntryKind::Terminal : EntryKind::Formula;
        // The name of this entry's updated version.
        std::string* name = nullptr;
        char form = 'h';
        if (kind == EntryKind::Data) {
            if (r.flsm(i) == 0 || !r.readOrWuv(i) || !r.updated(i)) continue;
            say(R"(\n UPDATED VERSION OF DATA FILE WITH LOGICAL NAME '%t')", "", "", trimmedView(r.fllnam(i)), "", "",
                err);
            if (!err.isError()) say("%t", "", "", underline(nblen(r.fllnam(i)) + 50), "", "", err);
            if (kPqoadf.failed(err)) return;
            if (r.cmf != 0) {
                if (nblen(t.afn(i, 2)) == 0) {
                    say(R"(\n \%\% No name has been given to )", "updated data file with logical name '%t'.", "",
                        trimmedView(r.fllnam(i)), "", "", err);
                    if (!err.isError())
                        say(" (Put a statement of the form", R"~(\n  "updated file %t = <file_name> ;")~",
                            R"(\n in your Command file.))", trimmedView(r.fllnam(i)), "", "", err);
                    if (kPqoadf.failed(err)) return;
                    return kPqoadf.fail("E-One updated data file not named", err);
                }
                pqcfn(i, 2, err);
                if (kPqoadf.failed(err)) return;
            }
            name = &t.afn(i, 2);
            // An updated version is written as a header file unless the original has the form 't'.
            // An original of the form 'g' therefore also gets a header file.
            form = r.flfm(i) == 't' ? 't' : 'h';
        } else if (kind == EntryKind::Terminal) {
            // The entry is not left at once when nothing is updated, because a statement may still
            // name the file. The user is then told that it is not needed, and the name is dropped.
            const bool upd = t.fludst(i) == 'y';
            if (upd) {
                say(R"(\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\n%s)", "", "", "  READ INITIALLY FROM THE TERMINAL",
                    "", "", err);
                if (kPqoadf.failed(err)) return;
            }
            int found = 0;
            if (r.cmf != 0 && !terminalStatementRead) {
                terminalStatementRead = true;
                std::int32_t iv = 0;
                float rv = 0.0f;
                cmpsc("updated terminal data =", "c", 5, found, t.afn(i, 2), iv, rv, err);
                if (kPqoadf.failed(err)) return;
                if (found != 0) {
                    r.replaceCmf(t.afn(i, 2), err);
                    if (err.isError()) return;
                }
                if (upd && found == 0)
                    return notNamed(R"(\n \%\% No name has been given to the )",
                                    R"(file to hold updated versions of\n%s.)", "   data read initially from the terminal.",
                                    R"~(\n  "updated terminal data = <file_name> ;")~",
                                    "E-Updated terminal data file not named", err);
                if (!upd && found != 0) {
                    say(R"(\n \%\% For information only. Nothing read from the terminal)",
                        R"( is updated\n  so an updated version of %s.)", "", "terminal data will not be produced", "", "",
                        err);
                    if (!err.isError())
                        say(" [Thus a statement of the form",
                            R"~(\n  "updated terminal data = <file_name> ;"\n %s.])~", "",
                            "is not needed in your Command file", "", "", err);
                    if (kPqoadf.failed(err)) return;
                    assign(t.afn(i, 2), "");
                }
            }
            // Slot 2 is blank at this point unless a name is needed, so the comparison of updated
            // names passes over this entry.
            if (!upd) continue;
            name = &t.afn(i, 2);
            form = 't';
        } else {
            say(R"(\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\n%s)", "", "", "  SET INITIALLY VIA FORMULA(INITIAL)s",
                "", "", err);
            if (kPqoadf.failed(err)) return;
            name = &a.formulaInitialName;
            form = 'h';
            if (r.cmf != 0 && !formulaStatementRead) {
                formulaStatementRead = true;
                int found = 0;
                std::int32_t iv = 0;
                float rv = 0.0f;
                cmpsc("updated formula initial data =", "c", 6, found, *name, iv, rv, err);
                if (kPqoadf.failed(err)) return;
                if (found != 0) {
                    r.replaceCmf(*name, err);
                    if (err.isError()) return;
                } else if (r.a.postsimPass1 != 0) {
                    assign(*name, r.rootLength > 0 && r.isCmf != 0
                                      ? trimmed(r.root) + "-suifil.ud0"
                                      : std::string(kTempStem) + ".ud0");
                } else {
                    return notNamed(R"(\n \%\% No name has been given to the )",
                                    R"(file to hold updated versions of\n%s.)",
                                    "   data set initially via FORMULA(INITIAL)s.",
                                    R"~(\n  "updated formula initial data = <file_name> ;")~",
                                    "E-Updated formula initial data file not named", err);
                }
            }
        }
        // Test open: the file must be creatable, and must not be an input.
        if (!r.servant) {
            const std::string logical = kind == EntryKind::Data ? r.fllnam(i) : std::string();
            // In a run at prompts the name is not known until opfile has asked for it, so this
            // check applies to names from the Command file.
            if (r.cmf != 0 && r.clashesWithInput(*name, logical, err)) return;
            // Nor the name of another output of the run (a new data file, the
            // Solution file ...), which the test open would empty.  Updated
            // versions among themselves are compared below.
            pqoutck(kind == EntryKind::Formula ? "updated formula initial data file" : "updated data file", *name, err);
            if (kPqoadf.failed(err)) return;
            // The lock of the name's stem, taken with the run's other locks
            // when the main program read the Command file (then nothing
            // is done here), before the file is made.
            if (r.cmf != 0 && !lockStem(kind, *name, err)) return;
            int opened = 0;
            const std::string_view openForm = form == 'h' ? "header" : "formatted";
            if (r.cmf != 0) {
                // The formula-initial data the user did not ask to keep is
                // the post-simulation job's own temporary: not staged.
                if (kind == EntryKind::Formula && a.suiAsSet == 0) opnout(r.wrun, *name, openForm, opened, err);
                else opnres(r.wrun, *name, openForm, opened, err);
            } else {
                // The guard ends with this block, so it covers just the file that opfile creates
                // here.
                const StageCreations staged;
                opfile(r.wrun, "new", openForm, *name, opened, err);
            }
            if (kPqoadf.failed(err)) return;
            if (opened == 0) return kPqoadf.fail("E-Unable to open updated data file", err);
            // A name asked for: its stem is locked once it is known.
            if (r.cmf == 0 && !lockStem(kind, *name, err)) return;
            // The formula data file appears in the report only if the user asked for it; one made
            // for the run's own use is not counted.
            if (r.rpt != 0 && (kind != EntryKind::Formula || a.suiAsSet != 0)) {
                const int number = ++niouf().count;
                r.writeReportLines(number, form == 'h' ? "HA" : "text", "updated",
                                   kind == EntryKind::Data ? std::string_view(r.fllnam(i)) : std::string_view(" "));
                zvfnrp("File " + std::to_string(number), r.wrun, err);
                if (kPqoadf.failed(err)) return;
            }
            // The status is 'w' while the test open lasts and 'n' once the file is closed. The
            // formula entry has no status slot, so both steps leave it out.
            if (kind != EntryKind::Formula) t.afs(i, 2) = 'w';
            // The files for terminal and formula-initial data are made
            // afresh by their writers; an updated data file stays, empty.
            clseq(r.wrun, kind == EntryKind::Data ? "keep" : "delete", err);
            if (kPqoadf.failed(err)) return;
            if (kind != EntryKind::Formula) t.afs(i, 2) = 'n';
        }
        // Each name is compared with the earlier entries, so every pair is met once, at the later
        // of the two. Row NUMFL + 1 is included because the terminal's updated name is kept there,
        // and it counts only when terminal data is updated.
        for (int k = 1; k < i && k <= t.numfl + 1; ++k) {
            if (k > t.numfl && (a.terminalUpdate == 0 || k == i)) continue;
            const std::string& other = t.afn(k, 2);
            if (nblen(other) == 0 || !namesEqual(*name, other, r.cs)) continue;
            say(R"(\n \%\% Names for %s)", R"(\n  be different for different logical files.)", "",
                "updated data files must", "", "", err);
            if (!err.isError())
                say(" But you have used the same name ", R"('%t'\n  for logical files '%t')", " and '%t'.",
                    trimmedView(*name), k <= t.numfl ? trimmedView(r.fllnam(k)) : std::string_view(" "),
                    kind == EntryKind::Data ? trimmedView(r.fllnam(i)) : std::string_view(" "), err);
            if (kPqoadf.failed(err)) return;
            // A name from the Command file would only be given again.
            if (r.recovery != 0 && r.cmf == 0) {
                zvto(" Please enter your answer again.", err);
                if (kPqoadf.failed(err)) return;
                assign(*name, "");
                // The loop's ++i undoes this step, so the same entry comes round again. Its name
                // was blanked just before, and the next turn asks for a new one.
                --i;
                break;
            }
            say(" Please re-run the program and choose %s", "", "", "different names for one of these.", "", "", err);
            if (kPqoadf.failed(err)) return;
            return kPqoadf.fail("E-Update file name problem", err);
        }
    }
}

// ---------------------------------------------------------------------------
// Intermediate versions (step E).

struct Intermediate {
    // At 1, versions 6 and 7 fall away, and version 5 too except for extra data; at 2, only
    // version 7 falls away.
    int nMsc = 1;
    int steps1 = 1;
    // Decides on versions 8 and 9 when aa is 0: at 1 both fall away for a data file, at 2 only
    // version 9.
    int nsub = 1;
    // Any value but 0 keeps versions 8 and 9 whatever nsub is.
    int aa = 0;
    bool post = false;
    bool gragg = false;
    // The lowest-numbered text file in use that is read or holds updated values, or 0. Its
    // presence calls for the extra entry, and its updated name can supply that entry's default
    // base.
    int firstText = 0;
};

// Tells whether version v of an entry can be left out of the test opens. Take a data file with
// perStep 0, nMsc 2, aa 0 and nsub 1: versions 3 and 4 go, 7 goes, and 8 and 9 go, so 5 and 6
// remain.
[[nodiscard]] bool skipVersion(const Run& r, const Intermediate& m, int v, bool extra)
{
    if ((v == 3 || v == 4) && r.a.perStep == 0) return true;
    if ((v == 6 || v == 7) && m.nMsc == 1) return true;
    if (v == 5 && m.nMsc == 1 && !extra) return true;
    if (v == 7 && m.nMsc == 2) return true;
    if (m.aa == 0) {
        // Extra data in a run with after-simulation work keeps version 8 in every case, and
        // version 9 unless nsub is 1.
        if (extra && m.post) {
            if (v == 9 && m.nsub == 1) return true;
        } else if (((v == 8 || v == 9) && m.nsub == 1) || (v == 9 && m.nsub == 2)) {
            return true;
        }
    }
    // Each servant has one version to itself, its own number plus 4: number 1 handles version 5
    // and skips the rest.
    if (r.servant && v != mslave().thisslavekmstsl + 4) return true;
    return false;
}

void intermediateStatements(Run& r, ErrMsg& err)
{
    auto& t = r.t;
    for (;;) {
        std::int32_t s = 0, end = 0, found = 0, k = 0;
        std::string logical(kMaxStatementWord, ' ');
        if (!nextFileStatement(t, "intermediate file", s, logical, end, found, k, err)) return;
        // The slot is looked at only when found is nonzero, since k is of use only then. Both
        // faults show the statement in the same way, and found picks the message afterwards.
        if (found == 0 || nblen(t.afn(k, 3)) > 0) {
            cmsep("sm", s, zvcm().start(s), err);
            if (!err.isError()) {
                if (found == 0) zvto1(R"(\n \%\% Unknown logical file name '%t'.)", trimmedView(logical), 0, err);
                else
                    say(R"(\n \%\% Name of intermediate version of file '%t')",
                        R"(\n  has been specified twice on the Command file.)", "", trimmedView(r.fllnam(k)), "", "",
                        err);
            }
            if (kPqoadf.failed(err)) return;
            return kPqoadf.fail(found == 0 ? "E-Unknown logical file name" : "E-Intermediate file name specified twice", err);
        }
        // Slot 3 holds the bare base for the moment. intermediateFiles copies it to givenBases
        // before the full names of the versions are written over it.
        cmvalw(t.afn(k, 3), s, 4, end, err);
        if (kPqoadf.failed(err)) return;
        r.replaceCmf(t.afn(k, 3), err);
        if (err.isError()) return;
    }
}

// Names the intermediate versions of entry i (E.6 and E.7).  generated is
// set when the base is a made-up "ZVXXX" name.  again: ask again.
void nameIntermediate(Run& r, const Intermediate& m, int i, bool extra, int attempt, std::string& givenBase,
                      bool& generated, bool& again, ErrMsg& err)
{
    auto& t = r.t;
    again = false;
    generated = false;
    // Default base from the updated name.
    std::string deflt;
    // The default base comes from the updated file's name. Extra data has no single file, so it
    // borrows the name of the terminal and formula row or, failing that, of the first text file.
    if (r.a.updatedFiles != 0) {
        std::string src;
        if (!extra) src = t.afn(i, 2);
        else if (r.a.terminalUpdate != 0 || r.a.sui != 0) src = t.afn(t.numfl + 1, 2);
        else if (m.firstText != 0) src = t.afn(m.firstText, 2);
        deflt = intermediateStem(src);
    }
    std::string base;
    if (r.cmf == 0) {
        for (;;) {
            say(R"(\n Name of file to use for intermediate updated versions)", "", "", "", "", "", err);
            if (!err.isError()) {
                if (extra) say("   of extra data. (No suffix is necessary.)", "", "", "", "", "", err);
                else say("   of data file with logical name '%t'.", "", "", trimmedView(r.fllnam(i)), "", "", err);
            }
            if (!err.isError() && !deflt.empty()) {
                say(" Enter carriage-return to use the name:", "", "", "", "", "", err);
                if (!err.isError()) say("   '%t'", "", "", deflt, "", "", err);
            }
            std::string answer = blanks(512);
            if (!err.isError()) zvincs(answer, err);
            if (kPqoadf.failed(err)) return;
            // An empty answer is accepted only when a default was offered. Without one it is
            // refused below, and the question is repeated if recovery allows it.
            if (nblen(answer) == 0 && !deflt.empty()) {
                base = deflt;
                break;
            }
            if (nblen(answer) == 0) {
                say(R"(\n The first character of your answer cannot %s)", "", "", "be part of a file name.", "", "",
                    err);
                if (kPqoadf.failed(err)) return;
                if (r.recovery != 0) {
                    zvto(" Please enter your answer again.", err);
                    if (kPqoadf.failed(err)) return;
                    continue;
                }
                return kPqoadf.fail("E-Unexpected input in non-recovery mode", err);
            }
            // Cut so that the longest version name still fits 512 characters: with suffixes of 4
            // characters the base keeps at most 508.
            base = trimmed(answer).substr(0, static_cast<std::size_t>(512 - r.n));
            break;
        }
    } else {
        std::string given;
        if (!extra) {
            given = givenBase;
        } else if (attempt == 0) {
            int found = 0;
            std::int32_t iv = 0;
            float rv = 0.0f;
            std::string word = blanks(512);
            cmpsc("intermediate extra data =", "c", 5, found, word, iv, rv, err);
            if (kPqoadf.failed(err)) return;
            if (found != 0) {
                r.replaceCmf(word, err);
                if (err.isError()) return;
                given = trimmed(word);
                givenBase = given;
            }
        } else {
            given = givenBase;
        }
        // The order of choice is the user's own base, then the stem of the updated name, then a
        // made-up one. Only the last sets generated, which lets the caller move on to another
        // base.
        if (!given.empty()) base = given;
        else if (!deflt.empty()) base = deflt;
        else {
            generated = true;
            std::string number = extra && r.isCmf == 0 ? std::string() : std::to_string(i);
            if (number.size() > 4) return kPqoadf.internal("E-LCHINT too large", err);
            // With the root "run1", entry 3 gives "run1-ZVXXX3", and without a root "ZVXXX3". The
            // second try adds "-2", the third "-3".
            base = r.isCmf != 0 ? trimmed(r.root) + "-" + std::string(kTempStem) + number
                                : std::string(kTempStem) + number;
            // A made-up base that is in use by another file is replaced by
            // the next free one (see the exclusive test opens below).
            if (attempt > 0) base += "-" + std::to_string(attempt + 1);
        }
        if (nblen(base) == 0) return kPqoadf.fail("E-first character cannot be part of file name", err);
    }
    // All seven slots are filled, including versions that the test opens will skip. Each name is
    // the base followed by the suffix of its version.
    for (int v = 3; v <= 9; ++v) assign(t.afn(i, v), base + r.suffix[v]);
    // Bases of two entries must differ.
    for (int k = 1; k < i; ++k) {
        if (nblen(t.afn(k, 5)) == 0 || !namesEqual(t.afn(i, 5), t.afn(k, 5), r.cs)) continue;
        say(R"(\n \%\% Names excluding suffix for %s)", R"(\n  be different for different logical files.)", "",
            "updated data files must", "", "", err);
        if (!err.isError())
            say(" But you have used the same name excluding ", R"(suffix '%t'\n  for logical files '%t')",
                " and '%t'.", base, trimmedView(r.fllnam(k)), extra ? std::string_view(" ") : trimmedView(r.fllnam(i)),
                err);
        if (kPqoadf.failed(err)) return;
        // Asking again can help only when the name was typed. The caller repeats the call with the
        // same attempt number, and the new answer overwrites all the slots.
        if (r.recovery != 0 && r.cmf == 0) {
            zvto(" Please enter your answer again.", err);
            if (kPqoadf.failed(err)) return;
            again = true;
            return;
        }
        say(" Please re-run the program and choose %s", "", "", "different names for one of these.", "", "", err);
        if (kPqoadf.failed(err)) return;
        return kPqoadf.fail("E-Intermediate file name problem", err);
    }
}

void intermediateFiles(Run& r, ErrMsg& err)
{
    auto& t = r.t;
    Intermediate m;
    m.nMsc = pqpf1()(7);
    m.steps1 = t.mstsl[0];
    m.nsub = pqpf1()(2);
    m.aa = pqrcw1().automaticAccuracy;
    m.post = r.a.postsimPass1 != 0;
    m.gragg = equalTrimmed(tables::hsinc1().method, "gragg");
    // The loop stops at the first match, so the default base of the extra data does not depend on
    // text files further down the table.
    for (int i = 1; i <= t.numfl; ++i) {
        if (r.flsm(i) != 0 && r.flfm(i) == 't' && r.readOrWuv(i)) {
            m.firstText = i;
            break;
        }
    }
    int handled = t.numfl;
    // The extra entry gathers data from the terminal and from text files. A text file alone is
    // enough to need it; terminal data alone needs it only if one of the other conditions holds as
    // well.
    if ((r.a.terminalRead != 0 || m.firstText != 0)
        && (m.nMsc > 1 || r.a.terminalUpdate != 0 || r.a.sui != 0 || m.firstText != 0
            || (r.a.perStep != 0 && m.gragg) || m.steps1 > 1)) {
        handled = t.numfl + 1;
        tstlei(t.numfl + 1, t.mmnfl, "E 1 430", err);
        if (kPqoadf.failed(err)) return;
    }
    if (r.cmf != 0) {
        intermediateStatements(r, err);
        if (err.isError()) return;
    }
    // With a single step in a single solution, data files need no intermediate version. The extra
    // entry is not bound by this test.
    const bool oneStepJohansen = m.nMsc == 1 && m.steps1 == 1;
    // The bases the "intermediate file" statements gave, before the slots
    // are filled with the versions' names.
    std::vector<std::string> givenBases(static_cast<std::size_t>(handled) + 1);
    // The extra entry has no "intermediate file" statement, so its place stays empty until
    // nameIntermediate finds its own statement.
    for (int i = 1; i <= std::min(handled, t.numfl); ++i)
        if (nblen(t.afn(i, 3)) > 0) givenBases[static_cast<std::size_t>(i)] = trimmed(t.afn(i, 3));
    for (int i = 1; i <= handled; ++i) {
        const bool extra = i > t.numfl;
        if (!extra) {
            if (r.flsm(i) == 0 || !r.readOrWuv(i) || r.flfm(i) != 'h' || oneStepJohansen) continue;
            if (!r.updated(i)) {
                // When pqpf1()(17) is nonzero, pqoadf skips the stage that fills slot 1. There is
                // then no original name to fall back on, so a run that would need it is stopped
                // with an error.
                if (pqpf1()(17) != 0 && (m.aa != 0 || m.nsub > 1)) {
                    say(R"(\n \%\% Nothing on data file with logical name '%t' is %s.)",
                        R"(\n Consequently, at present you cannot carry out this)", "", trimmedView(r.fllnam(i)),
                        "updated", "", err);
                    if (!err.isError())
                        say("  simulation starting from existing Equations and BCV files.",
                            R"(\n Please re-run this starting from the original data\n%s)", "",
                            "  files (rather than from the Equations/BCV files).", "", "", err);
                    if (kPqoadf.failed(err)) return;
                    return kPqoadf.fail("E-Must start from original data", err);
                }
                // Nothing in this file changes, so versions 8 and 9 are the original itself. The
                // continue matters: the test opens below end in a delete, which would remove the
                // user's file.
                t.afn(i, 8) = t.afn(i, 1);
                t.afn(i, 9) = t.afn(i, 1);
                continue;
            }
        }
        int attempt = 0;
        for (;;) {
            bool generated = false;
            bool again = false;
            nameIntermediate(r, m, i, extra, attempt, givenBases[static_cast<std::size_t>(i)], generated, again, err);
            if (err.isError()) return;
            // A repeated question leaves attempt alone, since attempt numbers the made-up bases
            // and not the user's answers.
            if (again) continue;
            // A base the user gave or the stem of an updated name: locked
            // with the run's other locks, or here when it was asked for.
            // A made-up base is taken only when no file has it.
            if (!generated && !r.servant) {
                // The base is won back by cutting the suffix from slot 5: a name of 12 characters
                // with a suffix of 4 gives a base of 8. This works for any version because pqoadf
                // insists on one suffix length.
                const std::string& fifth = t.afn(i, 5);
                const std::size_t baseLength = nblen(fifth) > static_cast<std::size_t>(r.n)
                                                   ? nblen(fifth) - static_cast<std::size_t>(r.n)
                                                   : 0;
                takeRunLock(RunName{RunNameKind::intermediateBase, fifth.substr(0, baseLength)}, err);
                if (kPqoadf.failed(err)) return;
            }
            bool rename = false;
            for (int v = 3; v <= 9 && !rename; ++v) {
                if (skipVersion(r, m, v, extra)) continue;
                pqcfn(i, v, err);
                if (kPqoadf.failed(err)) return;
                if (r.clashesWithInput(t.afn(i, v), extra ? std::string() : r.fllnam(i), err)) return;
                int opened = 0;
                if (generated) {
                    // A made-up name is taken only when no file has it.
                    bool exists = false;
                    // The probe has its own error object, so a failed query does not end the run;
                    // exists then keeps the value it has.
                    ErrMsg probe;
                    zvflexst(trimmedView(t.afn(i, v)), exists, probe);
                    if (exists && attempt < 98) {
                        // One base has to serve all versions, so a single name in use sends the
                        // whole set back for a new base. The loop then starts again at version 3.
                        ++attempt;
                        rename = true;
                        break;
                    }
                }
                // The open shows that the file can be made, and the delete after it leaves nothing
                // behind. The status passes through 'w' and ends as 'n'.
                opnout(r.wrun, t.afn(i, v), "unformatted", opened, err);
                if (kPqoadf.failed(err)) return;
                if (opened != 0) {
                    if (pqdebg()(kDebugTemporaryUpdateNames) != 0) {
                        if (extra)
                            say(R"(Will be using extra temp update file\n   %t)", "", "", trimmedView(t.afn(i, v)), "", "", err);
                        else
                            say(R"~(Associated with logical file "%t",)~", R"(  will be using temp update file\n   %t)", "",
                                trimmedView(r.fllnam(i)), trimmedView(t.afn(i, v)), "", err);
                        if (kPqoadf.failed(err)) return;
                    }
                    t.afs(i, v) = 'w';
                    clseq(r.wrun, "delete", err);
                    if (kPqoadf.failed(err)) return;
                    t.afs(i, v) = 'n';
                    continue;
                }
                say(R"(\n Unable to open one of the intermediate %s)", "", "", "update files.", "", "", err);
                if (kPqoadf.failed(err)) return;
                // A base that came through the Command file cannot be asked for again, so a failed
                // open ends the run. At a prompt the user may choose another base, and setting
                // rename leads back to the question.
                if (r.cmf != 0) return kPqoadf.fail("E-File not opened", err);
                bool tryAgain = false;
                zvdfnm(tryAgain, err);
                if (kPqoadf.failed(err)) return;
                if (!tryAgain) return kPqoadf.fail("E-File not opened", err);
                rename = true;
            }
            if (!rename) break;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void pqoadf(DataFileArgs& a, ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    Run r(a, t);
    r.cs = zvbnf1("case-sensitive file names", err);
    if (kPqoadf.failed(err)) return;
    // Without formula-initial data there can be no file for its updates. Clearing both flags in
    // the caller's arguments keeps the later stages from counting an entry for it.
    if (a.formulaInitial == 0) {
        a.sui = 0;
        a.suiAsSet = 0;
    }
    zvcmdf(r.cmf, err);
    if (!err.isError()) zvrec(r.recovery, err);
    if (kPqoadf.failed(err)) return;
    r.servant = mslave().isslave != 0;
    zvuni2("new", r.rdun, std::string_view("RDUN"), err);
    if (!err.isError()) zvuni2("new", r.wrun, std::string_view("WRUN"), err);
    if (kPqoadf.failed(err)) return;
    // The two units are also entered in the shared unit table, so that code outside this routine
    // can use them.
    pqun1()(6) = r.rdun;
    pqun1()(7) = r.wrun;
    // Version v has the suffix made from "ud" and its number. The first length is kept in n and
    // the others must equal it, because a base is found later by cutting n characters from a full
    // name.
    for (int v = 3; v <= 9; ++v) {
        std::string s = blanks(20);
        int len = 0;
        zvsuf("ud" + std::to_string(v), s, len, err);
        if (kPqoadf.failed(err)) return;
        r.suffix[v] = s.substr(0, static_cast<std::size_t>(len));
        if (v == 3) r.n = len;
        else if (len != r.n) return kPqoadf.fail("E-Suffix lengths not equal", err);
    }
    if (r.cmf != 0) {
        // A servant takes the master's Command file name, so that "<cmf>" and the made-up names
        // come out the same in both.
        const std::string& name = r.servant ? mslave().mastercmffile : zvbas1().cmdfil;
        pqcmrt2(name, r.isCmf, r.root, r.rootLength, err);
        if (kPqoadf.failed(err)) return;
    }
    t.lfnord = 0;
    t.lfnowr = 0;
    t.lffowr = ' ';
    if (a.terminalRead != 0) {
        tstlei(t.numfl + 1, t.mmnfl, "E 1 110", err);
        if (kPqoadf.failed(err)) return;
    }
    // All MMNFL rows are blanked, not just the first NUMFL, since the row for terminal and extra
    // data lies beyond them. The stages read a blank slot as "not named yet".
    for (int i = 1; i <= t.mmnfl; ++i) {
        for (int v = 1; v <= tables::kFileVersions; ++v) assign(t.afn(i, v), "");
        t.flntru(i) = 0;
    }
    zvrpt(r.rpt, r.rptUnit, err);
    if (kPqoadf.failed(err)) return;
    auto& orig = originalDataFiles();
    // Empty until a file's turn names it: the run's inputs are listed from
    // here at every check of an output.
    if (!tryAllocate(orig.names, t.mmnfl, std::string()) || !tryAllocate(orig.logical, t.mmnfl, blanks(20))) {
        return kPqoadf.noMemory(err);
    }
    if (t.numfl != 0 || a.terminalRead != 0) {
        // With a nonzero entry 17 the original files are neither named nor opened, and their slots
        // stay blank for the stages that follow.
        if (pqpf1()(17) == 0) {
            if (r.cmf != 0) {
                fileStatements(r, err);
                if (err.isError()) return;
            }
            originalFiles(r, err);
            if (err.isError()) return;
        }
        // This stage must come before the intermediate one, which takes its default bases from the
        // names in slot 2.
        if (a.updates != 0 && a.updatedFiles != 0) {
            updatedFiles(r, err);
            if (err.isError()) return;
        }
        if (a.updates != 0 && tables::hsinc1().pgdsim) {
            zvsefo(0);
            intermediateFiles(r, err);
            if (err.isError()) return;
            zvsefo(1);
        }
    }
    zvseci(0);
    // Written last, when the original and updated stages have both added their files to the count.
    if (r.rpt != 0) zvtowe("f", r.rptUnit, "a", "Number of IOU files = " + std::to_string(niouf().count));
}

}  // namespace command
