/*
 * Obtains the run's closure, either from the Command file or by a dialog at the terminal, and
 * leaves it as counts and lists in run.closure. enini is the entry: with a Command file it hands
 * over to closureFromCommandFile, which makes one attempt and ends in an error if the closure is
 * not valid; otherwise it loops between a start menu and a question about the closure reached.
 * Both ways share readFromFile for closures stored on file, and ensum judges the result. Old list
 * lengths are cleared before a new source is tried. An LU file stays open on run.unit only when
 * its decomposition is to be used, and run.luOpen and the kEnvironmentReadOpen flag record this
 * together.
 */
#include "closure/closuresource.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/pqlg1.hpp"
#include "closure/choicemenu.hpp"
#include "closure/componentlist.hpp"
#include "closure/editor.hpp"
#include "closure/environment.hpp"
#include "closure/sourcechecks.hpp"
#include "command/cmfaccess.hpp"
#include "command/prompts.hpp"
#include "closure/driverprep.hpp"
#include "services/runcontrol.hpp"
#include "command/startchecks.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"ENINI"};

// A message of up to three format parts, with one text and two integers; the remaining arguments
// are fillers.
void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::int32_t i1,
         std::int32_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, f3, t1, " ", " ", i1, i2, 0.0f, 0.0f, err);
}

// The suffix comes back in a buffer of four characters. It is returned even when the lookup
// failed, so the caller must test err before using it.
std::string suffixOf(std::string_view codeword, ErrMsg& err)
{
    std::string suffix(4, ' ');
    int length = 0;
    services::zvsuf(codeword, suffix, length, err);
    return suffix;
}

// A source statement found: its file kind ('e', 's', 'l') and name.
struct Source {
    // notOpened and incompatible are set just before the error is raised. They let enini tell a
    // failure the user can get over by choosing again from one that must end the call.
    bool atTerminal = false;
    bool notOpened = false;
    bool incompatible = false;
    bool found = false;
    char kind = ' ';
    bool useLu = false;
    bool statementsNext = false;
    bool modify = false;
    std::string name;
};

// "take closure from" / "modify closure from": the kind from the fourth
// word, the name from the sixth; a second such statement is refused.
bool closureFromStatement(std::string_view keys, Source& s, ErrMsg& err)
{
    // True means only that nothing went wrong: with no such statement it returns true and leaves
    // s.found false. Callers must therefore test both.
    std::int32_t statement = 0;
    command::cmgnck(keys, statement, err);
    if (kTrace.failed(err)) return false;
    if (statement == 0) return true;
    std::string word(command::kMaxStatementWord, ' ');
    std::int32_t end = 0;
    // Words are counted from 0 here, so 3 is the fourth word and 5 the sixth. In "take closure
    // from environment file abc" they are "environment" and "abc".
    command::cmgnwc(word, statement, 1, 3, end, err);
    if (kTrace.failed(err)) return false;
    const std::string_view kind = services::trimmedView(word);
    bool same = false;
    // Leaving the loop at a match keeps `same` true, so the test after the loop sees whether one
    // of the three kinds was recognised.
    for (const auto& [text, letter] : {std::pair{"environment", 'e'}, std::pair{"solution", 's'}, std::pair{"lu", 'l'}}) {
        services::icceq2(kind, text, same, err);
        if (same) {
            s.kind = letter;
            break;
        }
    }
    if (!same) {
        kTrace.internal("E-Unexpected CLFLTP", err);
        return false;
    }
    command::cmgnwc(word, statement, 1, 5, end, err);
    if (kTrace.failed(err)) return false;
    s.name = services::trimmed(word);
    s.found = true;
    // The same search again: the first call gave the statement already read, and this one must
    // come back with 0.
    std::int32_t second = 0;
    command::cmgnck(keys, second, err);
    if (kTrace.failed(err)) return false;
    if (second != 0) {
        services::zvto1(R"(\%\% Found more than one command beginning with \n '%t')", keys, 0, err);
        if (kTrace.failed(err)) return false;
        kTrace.fail("E-Repeated command not allowed here", err);
        return false;
    }
    return true;
}

bool noClosureStatements(std::string_view keys, ErrMsg& err)
{
    // Called for the sources that supply a closure whole. "modify closure from" does not call it,
    // since further statements are expected to follow there. False comes back with err set in both
    // cases.
    bool found = false;
    cmusck(found, keys, err);
    if (kTrace.failed(err)) return false;
    if (found) {
        kTrace.fail("E-Error in command file input", err);
        return false;
    }
    return true;
}

bool batchError(ErrMsg& err)
{
    // Returns false so that a caller can return the call itself. The terminal path comes through
    // here too, and enini then clears the error if the user may choose again.
    kTrace.fail("E - Error in batch mode", err);
    return false;
}

// Reads the closure from the file named by the source.
bool readFromFile(ClosureRun& run, Source& source, ErrMsg& err)
{
    // On success the counts and lists hold the file's closure, and the file is closed unless its
    // LU decomposition is to be used. Once the file is open, every way out on failure has to close
    // it.
    const CondensedSystem& sys = *run.system;
    ClosureLists& cl = *run.closure;
    // Taken from the kind as first given. A terminal user may later turn an LU file into a plain
    // closure source, but the file must still be opened with the LU suffix.
    const std::string suffix = suffixOf(source.kind == 'e' ? "env" : source.kind == 's' ? "sln" : "lu", err);
    if (kTrace.failed(err)) return false;
    std::string cut(services::kMaxFileName, ' ');
    services::assign(cut, source.name);
    services::zvomsf(cut, suffix, err);
    if (kTrace.failed(err)) return false;
    const char* banner = source.kind == 'e' ? R"(\nENVIRONMENT FILE TO BE USED\n%s)"
                                           : source.kind == 's' ? R"(\nSOLUTION FILE TO BE USED\n%s)"
                                                                : R"(\nLU FILE TO BE USED\n%s)";
    // As many dashes as the banner has letters and blanks: 27 for the environment file, 24 for the
    // solution file and 18 for the LU file.
    const std::string dashes(source.kind == 'e' ? 27 : source.kind == 's' ? 24 : 18, '-');
    say(banner, R"(\x)", R"(\x)", dashes, 0, 0, err);
    if (kTrace.failed(err)) return false;
    std::string full(services::kMaxFileName, ' ');
    int opened = 0;
    // At the terminal no name is known yet, so opapps is called without one. From a Command file
    // the name in the statement is passed on.
    if (source.atTerminal) services::opapps(run.unit, "old", "unformatted", suffix, full, opened, err);
    else services::opflps(run.unit, "old", "unformatted", cut, suffix, full, opened, err);
    if (kTrace.failed(err)) return false;
    if (opened == 0) {
        source.notOpened = true;
        return batchError(err);
    }
    // Only a terminal user is asked; the Command file settles the matter by its wording, "use lu
    // file" or "take closure from lu file". A blank answer means both closure and decomposition.
    // For the closure alone the kind becomes 'e', and from there the file is treated like an
    // environment file.
    if (source.atTerminal && source.kind == 'l') {
        // Closure and LU decomposition, or the closure alone.
        services::zvtog("t", 0, R"(\n Do you want to use)", R"(\n    both the closure AND LU decomposition on this file%s)",
                        R"(\n               or just take the closure from this file%s)", "?  [B]", "?  [c]", " ", 0, 0,
                        0.0f, 0.0f, err);
        std::string answer(1, ' ');
        if (!err.isError()) command::ansck(answer, " bc", err);
        if (kTrace.failed(err)) return false;
        source.useLu = answer[0] != 'c' && answer[0] != 'C';
        if (!source.useLu) source.kind = 'e';
    }
    run.fileName = services::trimmed(full);
    // The file the closure comes from is an input of the run: no output may
    // replace it.
    command::addRunInput(run.fileName, "file the closure is taken from");
    // The close has an error record of its own, so that trouble in closing cannot replace the
    // error that is being reported.
    const auto closeFile = [&]() {
        ErrMsg ignore;
        services::clseq(run.unit, "keep", ignore);
    };

    // The number of variables on the file is fetched before the closure itself, because it decides
    // below which reader can be used, if any.
    std::string writeType(2, ' ');
    harray::zvflwt("rd", run.unit, writeType, err);
    std::int32_t found = 0, onFile = 0;
    if (!err.isError()) harray::rhmdv2(run.unit, writeType, "VARS", 1, found, onFile, err);
    if (kTrace.failed(err)) {
        closeFile();
        return false;
    }
    std::vector<std::string> names;
    std::vector<std::int32_t> sizes, work;
    // At least one element is asked for even when the system has no variables; the spans taken
    // below cut the tables back to the true count.
    if (!services::tryAllocate(names, std::max(1, sys.count), std::string(15, ' ')) ||
        !services::tryAllocate(sizes, std::max(1, sys.count), 0) ||
        !services::tryAllocate(work, std::max(1, run.capacity), 0)) {
        closeFile();
        kTrace.noMemory(err);
        return false;
    }
    // The reader writes straight into the run's own counts and lists, with no copy between. A read
    // that fails halfway has therefore already changed them, and the lengths are taken over only
    // after success.
    ReadClosure read;
    read.names = std::span<std::string>(names).first(static_cast<std::size_t>(sys.count));
    read.components = std::span<std::int32_t>(sizes).first(static_cast<std::size_t>(sys.count));
    read.exo = cl.exo;
    read.endo = cl.endo;
    read.exList = cl.exList;
    read.endList = cl.endList;
    // A file with fewer variables than the model is still read here; whether it fits is left to
    // compat below.
    if (onFile <= sys.count) {
        rden4(run.unit, run.capacity, true, read, err);
    } else if (source.kind == 's' && writeType == "ha") {
        // A Solution file may have more variables than the model and still suit its condensed
        // system. The first call, with 1, asks for the condensed count and the second, with 0,
        // reads the closure. With 120 variables on file and 80 in the model, a condensed count of
        // 80 is accepted and 75 refused.
        std::int32_t condensed = 0;
        rdensl(run.unit, 1, condensed, run.capacity, work, true, read, err);
        if (!err.isError() && condensed != sys.count) {
            say(R"(\n Sorry, the closure specified to use or modify is not\n%s)",
                "  %i variables in the condensed system but the current model",
                R"(\n  has %i variables in the condensed system.)", "  suitable since it relates to a model with",
                condensed, sys.count, err);
            closeFile();
            if (!kTrace.failed(err)) kTrace.fail("E-Inappropriate closure from Solution file", err);
            return false;
        }
        if (!err.isError()) rdensl(run.unit, 0, condensed, run.capacity, work, true, read, err);
    } else {
        // More variables than the model and no condensed closure to turn to. Neither notOpened nor
        // incompatible is set, so this ends enini even in recovery mode.
        say(R"(\n The closure specified to use or modify is not\n%s)",
            " %i variables but the current model only has %i variables", R"(\n  in the condensed system.)",
            " suitable since it relates to a model with", onFile, sys.count, err);
        if (!err.isError() && source.kind == 's') {
            say(" [Note that a pre-Release 9 Solution file containing %s", R"(\x)", R"(\x)", "solutions for", 0, 0,
                err);
            if (!err.isError())
                say(R"(\n  variables which are backsolved for cannot be used\n%s)", R"(\x)", R"(\x)",
                    "   to specify a closure for the associated condensed model.]", 0, 0, err);
        }
        closeFile();
        if (!kTrace.failed(err)) kTrace.fail("E-Inappropriate closure", err);
        return false;
    }
    // The warning must be cleared before the next test, so that a closure whose lists are merely
    // out of order is still taken and nothing later acts on the old message.
    if (err.isWarning()) err = ErrMsg();   // a list out of order only warns
    if (kTrace.failed(err)) {
        closeFile();
        return false;
    }
    cl.exLength = read.exLength;
    cl.endLength = read.endLength;
    // Names and component counts from the file are compared with those of the model. Equal numbers
    // of variables are not enough, because the counts and lists just read are understood by the
    // model's own order of variables.
    const VariableTableMatch match{sys.count, sys.names, sys.components, read.count, names, sizes};
    const bool ok = compat(match, "Equations", run.fileName, err);
    if (kTrace.failed(err)) {
        closeFile();
        return false;
    }
    // The lists now hold a closure that does not belong to this model. They are not restored; the
    // start menu or the end of the run has to deal with that.
    if (!ok) {
        source.incompatible = true;
        services::zvtog("t", 0, R"(\n (The environment on file '%t' %s)", R"(\x)", R"(\x)", run.fileName,
                        "is not compatible with your model.)", " ", 0, 0, 0.0f, 0.0f, err);
        if (!err.isError()) services::zvto(" (Giving up attempt to specify a closure.)", err);
        closeFile();
        if (kTrace.failed(err)) return false;
        return batchError(err);
    }
    // Reached for "take closure from" or "modify closure from" with an LU file. At the terminal
    // the kind has already become 'e' when only the closure is wanted.
    if (source.kind == 'l' && !source.useLu) {
        say(R"(\n (Will calculate LU decomposition of LHS matrix %s)", "  it from the old LU file accessed.)", R"(\x)",
            "from scratch - not reading", 0, 0, err);
        if (kTrace.failed(err)) {
            closeFile();
            return false;
        }
    }
    // The one case where the file stays open: the decomposition is still to be read from run.unit.
    // luOpen and the flag are set together here and must be cleared together when the file is
    // closed.
    if (source.kind == 'l' && source.useLu) {
        run.luOpen = true;
        blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen) = 1;
    } else {
        closeFile();
        blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen) = 0;
    }
    return true;
}

}  // namespace

void closureFromCommandFile(ClosureRun& run, ErrMsg& err)
{
    // Makes a single attempt: find the source, read it, apply the closure statements if they are
    // called for, then check. There is no user to ask, so a closure that is not valid is reported
    // in full and ends in an error.
    const CondensedSystem& sys = *run.system;
    ClosureLists& cl = *run.closure;
    run.luOpen = false;
    run.modifyEnvironment = false;
    // Whatever the source, the counts are overwritten: no list length of an
    // earlier attempt may describe them.
    cl.exLength = 0;
    cl.endLength = 0;
    // Summed in 64 bits, since the total over all variables could exceed a 32-bit integer. The
    // closure map needs one place for each of these components, hence the test that follows.
    std::int64_t ncol = 0;
    for (std::int32_t v = 0; v < sys.count; ++v) ncol += sys.components[static_cast<std::size_t>(v)];
    services::tstlei(ncol, static_cast<std::int64_t>(cl.map.size()), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;

    // The sources, in order of precedence; the first found is taken.
    Source source;
    std::string name(command::kMaxStatementWord, ' ');
    std::int32_t iv = 0;
    float rv = 0.0f;
    int found = 0;
    command::cmpsc("use lu file", "c", 4, found, name, iv, rv, err);
    if (kTrace.failed(err)) return;
    if (found != 0) {
        // Only using the decomposition is barred here. Taking just the closure from an LU file
        // goes through "take closure from", which has no such test.
        if (!run.luAllowed) {
            say(R"(\n Cannot use LU file here. Can only %s)", R"(\x)", R"(\x)", "take closure from it.", 0, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-Cannot use LU file", err);
        }
        if (!noClosureStatements("use lu file", err)) return;
        source.found = true;
        source.kind = 'l';
        source.useLu = true;
        source.name = services::trimmed(name);
    }
    // Each search is made only if the earlier ones found nothing. "take" is thus tried before
    // "modify", and both only without a "use" statement.
    if (!source.found) {
        command::cmpsc("use environment file", "c", 4, found, name, iv, rv, err);
        if (kTrace.failed(err)) return;
        if (found != 0) {
            if (!noClosureStatements("use environment file", err)) return;
            source.found = true;
            source.kind = 'e';
            source.name = services::trimmed(name);
        }
    }
    if (!source.found) {
        if (!closureFromStatement("take closure from", source, err)) return;
        if (source.found && !noClosureStatements("take closure from", err)) return;
    }
    if (!source.found) {
        if (!closureFromStatement("modify closure from", source, err)) return;
        if (source.found) {
            // A closure to be modified is read first and the statements are then applied to it.
            // modifyEnvironment is set only for an environment file, not for a solution or LU
            // file.
            source.statementsNext = true;
            source.modify = true;
            run.modifyEnvironment = source.kind == 'e';
        }
    }
    // These values stand when no source statement was found: the closure is then built from the
    // statements alone, starting from nothing.
    bool statementsNext = true;
    bool startFromFile = false;
    if (source.found) {
        if (!readFromFile(run, source, err)) return;
        statementsNext = source.statementsNext;
        startFromFile = source.modify;
    }

    if (statementsNext) {
        std::vector<std::int32_t> work1, work2;
        if (!services::tryAllocate(work1, std::max(1, run.capacity), 0) ||
            !services::tryAllocate(work2, std::max(1, run.capacity), 0))
            return kTrace.noMemory(err);
        // startFromFile tells enincf whether the counts and lists already hold a closure to
        // change. It may be true only after readFromFile has succeeded.
        enincf(sys, cl, run.capacity, "MMCOMP", 0, work1, work2, startFromFile, err);
        if (kTrace.failed(err)) return;
    }
    bool valid = false;
    // The exogenous components must make up the difference between components and equations: with
    // ncol 100 and totrow 70, 30 of them are required.
    ensum(ncol, run.totrow, sys.count, cl.exo, valid, err);
    if (kTrace.failed(err)) return;
    if (valid) {
        services::zvto(R"(\n(Completed specifying a closure.))", err);
        if (kTrace.failed(err)) return;
        return;
    }

    // An invalid closure from a Command file: the report, and the run ends.
    if (run.caller != "xq") {
        // Callers other than "xq" get the report grouped by set arguments from enecl; "xq" gets
        // the plain listing in the other branch.
        services::zvto1(R"(\n  Current Closure on Command file:\n%t)",
                        "   [Variables are grouped according to their set arguments.]", 0, err);
        if (!err.isError())
            say(R"(   [Only variables and equations in the condensed system\n%s)", R"(\x)", R"(\x)",
                "     are mentioned in this report.]", 0, 0, err);
        if (kTrace.failed(err)) return;
        // Works on a copy of the run's tables, with the closure just built put in. The lists are
        // cut to their current lengths, because entries beyond them may be left from something
        // else.
        BalanceTables t = run.balance;
        t.exo = cl.exo;
        t.endo = cl.endo;
        t.exList = std::span<const std::int32_t>(cl.exList).first(static_cast<std::size_t>(std::max(0, cl.exLength)));
        t.endList =
            std::span<const std::int32_t>(cl.endList).first(static_cast<std::size_t>(std::max(0, cl.endLength)));
        enecl(t, err);
        if (kTrace.failed(err)) return;
    } else {
        services::zvto(R"(\n  Current Closure on Command file:\n)", err);
        if (kTrace.failed(err)) return;
        // The exogenous side is listed first, then the endogenous. Each side needs a walker of its
        // own, since positions in one list say nothing about the other.
        for (int side = 0; side < 2; ++side) {
            const bool exoSide = side == 0;
            services::zvto(exoSide ? R"(Exogenous\n)" : R"(\nEndogenous\n)", err);
            if (kTrace.failed(err)) return;
            ListWalker walker(exoSide ? std::span<const std::int32_t>(cl.exList) : std::span<const std::int32_t>(cl.endList));
            for (std::int32_t v = 1; v <= sys.count; ++v) {
                const std::int32_t ncp = sys.components[static_cast<std::size_t>(v - 1)];
                const std::int32_t count = (exoSide ? cl.exo : cl.endo)[static_cast<std::size_t>(v - 1)];
                // The position must be taken before the walker moves on, as it is where this
                // variable's entries begin.
                const std::int64_t at = walker.pointer();
                // Called before the skip below, so that the walker is told of every variable, also
                // those with nothing on this side; otherwise later positions could be wrong.
                walker.next(count, ncp);
                if (count <= 0) continue;
                services::zvto1("%t", services::trimmedView(std::string_view(sys.names[static_cast<std::size_t>(v - 1)]).substr(0, 15)), 0, err);
                if (kTrace.failed(err)) return;
                // A variable wholly on this side is shown by its name alone; numbers follow only
                // when some of its components are on the other side.
                if (count < ncp) {
                    prcmp(0, exoSide ? cl.exList : cl.endList, count, static_cast<std::int32_t>(at), 78, err);
                    if (kTrace.failed(err)) return;
                }
            }
            services::zvto(" ;", err);
            if (kTrace.failed(err)) return;
        }
    }
    services::zvto(R"(\n End of Closure on Command file.\n)", err);
    if (!err.isError()) services::zvto(R"(\n \%\% E-Environment not ok for using.\n)", err);
    if (kTrace.failed(err)) return;
    // The summary is given once more below the long report. Whatever it says, the routine goes on
    // to the error at the end.
    ensum(ncol, run.totrow, sys.count, cl.exo, valid, err);
    if (kTrace.failed(err)) return;
    // With at least as many equations as components the required number of exogenous ones is zero
    // or negative: totrow 105 and ncol 100 give -5. The two lines show where such a number comes
    // from.
    if (run.totrow >= ncol) {
        say("NEQUAT=%i, NCOL=%i", R"(\x)", R"(\x)", " ", static_cast<std::int32_t>(run.totrow),
            static_cast<std::int32_t>(ncol), err);
        if (!err.isError())
            say(R"(\n [That is why required number of exog is shown as %i.])", R"(\x)", R"(\x)", " ",
                static_cast<std::int32_t>(ncol - run.totrow), 0, err);
        if (kTrace.failed(err)) return;
    }
    // The result is not needed here; the call is made for the error it sets, which tells the
    // caller that no closure was obtained.
    batchError(err);
}

namespace {

// One answer in lower case, so callers compare with small letters only. A blank can come back
// where `choices` includes one, and also after a failure, so err has to be tested first.
std::string letter(std::string_view choices, ErrMsg& err)
{
    std::string answer(1, ' ');
    command::ansck(answer, choices, err);
    if (answer[0] >= 'A' && answer[0] <= 'Z') answer[0] = static_cast<char>(answer[0] - 'A' + 'a');
    return answer;
}

// The start menu at the terminal.
char startChoice(bool full, ErrMsg& err)
{
    // Every failure returns 'g', but this is only a filler: enini tests err before it looks at the
    // letter, so an error is not taken for giving up.
    services::zvto(R"(\nHow do you want to start specifying your closure ?)", err);
    if (kTrace.failed(err)) return 'g';
    if (full) {
        const std::pair<const char*, const char*> lines[] = {
            {"    From an EXISTING closure (which you %s", "may modify if you wish)?   [e]"},
            {"    By responding to PROMPTS about the v%s", "ariables one at a time?    [p]"},
            {"    By setting all components of all var%s", "iables EXOGENOUS?          [x]"},
            {"    By setting all components of all var%s", "iables ENDOGENOUS?         [n]"},
            {"    GIVE UP trying to specify a closure%s", "                            [g]"}};
        for (const auto& [fmt, text] : lines) {
            say(fmt, R"(\x)", R"(\x)", text, 0, 0, err);
            if (kTrace.failed(err)) return 'g';
        }
        services::zvto(R"(\nPlease enter your choice now.   )", err);
    } else {
        say(" E(xisting) P(rompts) X(exogenous) N(endogenous)%s", R"(\x)", R"(\x)", " G(ive up)", 0, 0, err);
    }
    if (kTrace.failed(err)) return 'g';
    const std::string a = letter("epxng", err);
    return err.isError() ? 'g' : a[0];
}

// The question after the summary: u(se), m(odify), s(tart again), g(ive up).
char question(bool valid, bool full, ErrMsg& err)
{
    // A carriage return means "use" for a valid closure and "modify" for one that is not. In the
    // second case [u] is not among the letters offered, so enini cannot be told to accept a
    // closure that failed the check.
    if (valid) {
        if (full) {
            services::zvtog("t", 0, R"(\nDo you wish to USE this closure? %s)", R"(\n                   or MODIFY it? %s)",
                            R"(\x)", "     [U]   (the default)", "     [m]", " ", 0, 0, 0.0f, 0.0f, err);
            if (!err.isError()) services::zvto("(Alternativly, type [s] to start again", err);
            if (!err.isError())
                say("                 or [g] to give up trying%s", R"(\x)", R"(\x)", " to specify a closure.)", 0, 0,
                    err);
        } else {
            services::zvto(R"(\n U(se) M(odify) S(tart again) G(ive up) ?)", err);
        }
        if (kTrace.failed(err)) return 'g';
        const std::string a = letter(" musg", err);
        return err.isError() ? 'g' : (a[0] == ' ' ? 'u' : a[0]);
    }
    services::zvto(R"(\nType a CARRIAGE RETURN (or [m]) if you wish)", err);
    if (!err.isError()) services::zvto(" to modify the current exogenous/endogenous split.", err);
    if (!err.isError()) services::zvto("(Alternativly, type [s] to start again", err);
    if (!err.isError())
        say("                 or [g] to give up trying%s", R"(\x)", R"(\x)", " to specify a closure.)", 0, 0, err);
    if (kTrace.failed(err)) return 'g';
    const std::string a = letter(" msg", err);
    return err.isError() ? 'g' : (a[0] == ' ' ? 'm' : a[0]);
}

}  // namespace

void enini(ClosureRun& run, ErrMsg& err)
{
    // At the terminal two loops are nested: the outer one starts a closure, the inner one checks
    // it and asks what to do with it. The way out is a closure accepted, the user giving up, or an
    // error.
    run.giveUp = false;
    int commandFile = 0, recovery = 0, full = 0;
    services::zvcmdf(commandFile, err);
    if (!err.isError()) services::zvrec(recovery, err);
    if (!err.isError()) services::zvfprt(full, err);
    if (kTrace.failed(err)) return;
    if (commandFile != 0) return closureFromCommandFile(run, err);

    const CondensedSystem& sys = *run.system;
    ClosureLists& cl = *run.closure;
    run.luOpen = false;
    blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen) = 0;
    std::int64_t ncol = 0;
    for (std::int32_t v = 0; v < sys.count; ++v) ncol += sys.components[static_cast<std::size_t>(v)];
    const ChoiceModel model = condensedChoice(sys);
    // Does nothing when no LU file is open, so it can be called on any answer. It clears luOpen
    // and the flag together, and a failure to close is ignored.
    const auto closeLu = [&]() {
        if (!run.luOpen) return;
        ErrMsg ignore;
        services::clseq(run.unit, "keep", ignore);
        run.luOpen = false;
        blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen) = 0;
    };
    // Giving up: in recovery mode the user may think again.
    const auto giveUp = [&]() -> bool {
        // True means that enini must return, either because the user gives up or because of an
        // error; false means carry on. A blank answer counts as yes. Outside recovery mode no
        // question is asked.
        if (recovery != 0) {
            services::zvto(R"(\nAre you sure?   [Y/n])", err);
            const std::string a = letter(" yn", err);
            if (kTrace.failed(err)) return true;
            if (a[0] == 'n') return false;
        }
        run.giveUp = true;
        return true;
    };

    while (true) {
        const char choice = startChoice(full != 0, err);
        if (err.isError()) return;
        bool checked = false;
        // Skipped for 'g', since giving up makes no new closure.
        if (choice != 'g') {
            // Every start choice overwrites the counts, so the lengths the
            // lists had (an earlier attempt, a file read that failed) go.
            cl.exLength = 0;
            cl.endLength = 0;
        }
        if (choice == 'g') {
            if (giveUp()) return;
            continue;
        }
        if (choice == 'e') {
            say(R"(Is the closure on an ENVIRONMENT file [e],\n%s)", R"(\x)", R"(\x)",
                "a SOLUTION file [s], or on a LU file [l]?", 0, 0, err);
            const std::string kind = letter("esl", err);
            if (kTrace.failed(err)) return;
            Source source;
            source.atTerminal = true;
            source.found = true;
            source.kind = kind[0];
            source.useLu = source.kind == 'l';
            if (!run.luAllowed && source.kind == 'l') source.useLu = false;
            if (!readFromFile(run, source, err)) {
                // Only a file that could not be opened or does not fit the model leads back to the
                // menu, and only in recovery mode. The error must be cleared first, or the next
                // call would take it for its own. Other failures are passed on.
                if ((source.notOpened || source.incompatible) && recovery != 0) {
                    err = ErrMsg();
                    continue;
                }
                return;
            }
        } else if (choice == 'p') {
            // Every variable is gone through once to say which of its
            // components are exogenous.
            std::vector<char> candidateMap, chosenMap;
            // One letter for each component of all variables, starting as 'n'. The size is at
            // least 1 so that a system without components still gets storage.
            if (!services::tryAllocate(candidateMap, static_cast<std::size_t>(std::max<std::int64_t>(1, ncol)), 'n') ||
                !services::tryAllocate(chosenMap, static_cast<std::size_t>(std::max<std::int64_t>(1, ncol)), 'n'))
                return kTrace.noMemory(err);
            // Every component is a candidate: the candidate counts are simply the component
            // counts, so a variable with 4 components has 4 candidates and no list of numbers is
            // needed. The choice goes directly into the closure's exogenous counts and list.
            ListOut chosen{cl.exo, 0, cl.exList, "MMLIST"};
            std::int32_t number = 0;
            chss(" ", "exogenous", "s", model, ListView{sys.components, 0, {}}, chosen, number, candidateMap, chosenMap,
                 nullptr, 80, err);
            if (kTrace.failed(err)) return;
            cl.exLength = chosen.length;
            std::vector<std::int32_t> work;
            if (!services::tryAllocate(work, std::max(1, run.capacity), 0)) return kTrace.noMemory(err);
            // The dialog settles only the exogenous side; the endogenous counts and list are
            // worked out from it here. If components 2 and 4 of five are exogenous, then 1, 3 and
            // 5 are endogenous.
            opptr(sys.count, sys.components, cl.exo,
                  std::span<const std::int32_t>(cl.exList).first(static_cast<std::size_t>(std::max(0, cl.exLength))),
                  cl.endo, cl.endLength, cl.endList, work, err);
            if (kTrace.failed(err)) return;
        } else {
            // Only 'x' and 'n' are left at this point: every component exogenous or every
            // component endogenous.
            wholeClosure(choice, sys.count, sys.components, cl.exo, cl.endo, cl.exLength, cl.endLength);
        }
        // Check and question, until the closure is used or set aside.
        while (!checked) {
            // Judged afresh on each round, because the editor may have changed the split since the
            // last one.
            bool valid = false;
            ensum(ncol, run.totrow, sys.count, cl.exo, valid, err);
            if (kTrace.failed(err)) return;
            const char answer = question(valid, full != 0, err);
            if (err.isError()) return;
            // A decomposition belongs to the closure it was made with, so it is given up as soon
            // as the closure is to be changed or dropped. This also frees run.unit, which the
            // editor is given below.
            if (answer != 'u') closeLu();
            // An LU file in use is left open on purpose; the caller finds it through run.luOpen
            // and run.unit.
            if (answer == 'u') {
                services::zvto(R"(\n(Completed specifying a closure.))", err);
                if (kTrace.failed(err)) return;
                return;
            }
            if (answer == 'm') {
                std::vector<std::int32_t> work;
                if (!services::tryAllocate(work, std::max(1, run.capacity), 0)) return kTrace.noMemory(err);
                const ClosureEditor editor{&model,     sys.columnsBefore, run.totrow, run.model,       run.version,
                                           run.identifier, run.creationText, run.unit,  work};
                bool usable = false;
                enmod(editor, cl, usable, err);
                if (kTrace.failed(err)) return;
                // A usable closure is checked and the question put again. Otherwise the start menu
                // follows, and the next choice there overwrites the counts.
                if (usable) continue;   // check and question again
                checked = true;             // back to the start menu
            } else if (answer == 's') {
                checked = true;
            } else {
                // A user who thinks better of giving up comes back to the start menu, not to this
                // question, so the closure reached so far is not offered again.
                if (giveUp()) return;
                checked = true;
            }
        }
    }
}

}  // namespace closure
