/*
 * Decides which files to save from the closure in the request, then creates and writes them. With
 * a Command file the wishes and names come from its statements, and the combinations that are not
 * allowed are refused before a file is created; otherwise a prompt gives the choice and the open
 * asks for the name. Both kinds go through one routine on the same channel, the Environment file
 * first, since it is closed again while the LU file stays open. Shared flags and a unit word tell
 * the rest of the run about an open LU file.
 */
#include "closure/saveclosure.hpp"

#include <string>

#include "blocks/pqlg1.hpp"
#include "blocks/pqun1.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfroot.hpp"
#include "command/prompts.hpp"
#include "command/startchecks.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"XQESV"};

// Writes one line and returns false when that failed, so a caller can leave at once with the error
// already traced.
bool say(std::string_view fmt, std::string_view text, ErrMsg& err)
{
    services::zvto1(fmt, text, 0, err);
    return !kTrace.failed(err);
}

// The name a statement "save environment|LU file <name> ;" gives, without
// the kind's suffix; found false when there is no such statement.
bool savedName(std::string_view keys, std::string_view suffix, bool& found, std::string& name, ErrMsg& err)
{
    // The return value tells only whether an error happened; a missing statement is a success with
    // found false. The name starts as a blank field of full length for the statement reader to
    // fill.
    int present = 0;
    std::int32_t iv = 0;
    float rv = 0.0f;
    name.assign(services::kMaxFileName, ' ');
    command::cmpsc(keys, "c", 4, present, name, iv, rv, err);
    if (kTrace.failed(err)) return false;
    found = present != 0;
    if (!found) return true;
    services::zvomsf(name, suffix, err);
    return !kTrace.failed(err);
}

// Refuses a new Environment file that is the Environment file being
// modified: the same file as the open would reach it (suffix added,
// letter case kept, "./" and links resolved).
bool sameAsModified(const SaveRequest& rq, std::string_view name, std::string_view suffix, ErrMsg& err)
{
    // True means the save may go on, either because nothing is being modified or because the names
    // differ. False comes only with an error set.
    if (!rq.modifyEnvironment) return true;
    // The suffix is taken off and put back, so a name typed with it and one typed without it
    // compare equal. The buffer is padded to at least the full name length and never cuts a longer
    // name. An error from the stripping stays in a local message and does not reach the caller.
    const auto withSuffix = [&](std::string_view n) {
        std::string full(services::trimmedView(n));
        std::string stripped = full;
        stripped.resize(std::max(stripped.size(), services::kMaxFileName), ' ');
        ErrMsg ignore;
        services::zvomsf(stripped, suffix, ignore);
        return std::string(services::trimmedView(stripped)) + std::string(services::trimmedView(suffix));
    };
    if (!command::sameFileName(withSuffix(name), withSuffix(rq.closureFile), 1)) return true;
    services::zvtog("t", 0, R"(\n \%\% Cannot save a new Environment file with same name%t)", R"(\x)", R"(\x)",
                    " as the old Environment file being modified.", " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return false;
    kTrace.fail("E-Modify/Save Environment file must not have same name", err);
    return false;
}

// Creates one file and writes the closure on it.
bool save(const SaveRequest& rq, bool lu, bool commandFile, std::string_view name, std::string_view suffix,
          ErrMsg& err)
{
    // The given name is used only in the Command file branch; at the terminal the open obtains the
    // name itself.
    blocks::Pqlg1& flags = blocks::pqlg1();
    int opened = 0;
    std::string full(services::kMaxFileName, ' ');
    // The Environment and LU files are outputs of the run: written under a
    // temporary name and given their own when complete (the Environment
    // file here, the LU file at the end of the run, once the solver has
    // added its decomposition and closed it).
    const services::StageCreations staged;
    if (commandFile) {
        services::zvto(" ", err);
        if (kTrace.failed(err)) return false;
        services::opflps(rq.unit, "new", "unformatted", name, suffix, full, opened, err);
    } else {
        services::zvto(lu ? R"(\n  NAME OF LU FILE TO BE SAVED)" : R"(\n  NAME OF ENVIRONMENT FILE TO BE SAVED)", err);
        if (!err.isError())
            services::zvto(lu ? "  ---------------------------" : "  ------------------------------------", err);
        if (!err.isError()) services::opapps(rq.unit, "new", "unformatted", suffix, full, opened, err);
    }
    if (kTrace.failed(err)) return false;
    // An open can come back without an error and still not have opened the file, so this case is
    // turned into an error here.
    if (opened == 0) {
        kTrace.fail(lu ? "E-Cannot open LU file" : "E-Cannot open Environment file", err);
        return false;
    }
    // The flag is raised for either kind while the file is being written. It goes down again on
    // failure and after an Environment file is closed, and stays up for an LU file.
    flags(blocks::lg1::kNewLuOpen) = 1;
    writeEnvironment(rq.unit, lu, rq.creationText, rq.closure, err);
    if (!err.isError() && !lu) services::zviefn(0, rq.unit, "Saved Environment file", err);
    // This covers failures of the writing and of the closing report on the Environment file alike.
    // The flag is cleared so that nothing later takes the discarded file for an open LU file.
    if (err.isError()) {
        // A half-written file is not left behind.
        services::discardIncompleteOutput(rq.unit);
        flags(blocks::lg1::kNewLuOpen) = 0;
        kTrace.trace();
        return false;
    }
    if (lu) {
        // The unit is published only once the closure has been written in full, and the file is
        // deliberately not closed on this path.
        blocks::pqun1()(blocks::un1::kNewLu) = rq.unit;
        return true;
    }
    services::closeWrittenOutput(rq.unit, err);
    // Cleared whether or not the close succeeded; the return value carries the outcome.
    flags(blocks::lg1::kNewLuOpen) = 0;
    return !kTrace.failed(err);
}

}  // namespace

// An error at any point ends the routine, so an LU file is not started after a failed Environment
// save.
void xqesv(const SaveRequest& rq, ErrMsg& err)
{
    std::string envSuffix(4, ' '), luSuffix(4, ' ');
    int length = 0;
    services::zvsuf("env", envSuffix, length, err);
    if (!err.isError()) services::zvsuf("lu", luSuffix, length, err);
    if (kTrace.failed(err)) return;
    // Cleared before the first decision, so a run that saves nothing does not keep an old setting.
    blocks::pqlg1()(blocks::lg1::kNewLuOpen) = 0;
    int commandFile = 0;
    services::zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;

    bool wantEnv = false, wantLu = false;
    std::string envName, luName;
    if (commandFile != 0) {
        if (!savedName("save environment file", envSuffix, wantEnv, envName, err)) return;
        if (wantEnv && !sameAsModified(rq, envName, envSuffix, err)) return;
        if (!savedName("save LU file", luSuffix, wantLu, luName, err)) return;
        if (wantLu) {
            // The three refusals are errors here because the statement asked for the file
            // outright. The terminal branch uses the same three conditions merely to leave the LU
            // choice out of the question.
            if (rq.luInUse) {
                if (!say(R"(\n Cannot save an LU file when are using one.)", " ", err)) return;
                return kTrace.fail("E-Cannot save LU file if using one", err);
            }
            if (!rq.canSimulate) {
                if (!say(R"(\n Cannot save an LU file when are not doing a simulation.)", " ", err)) return;
                return kTrace.fail("E-Cannot save LU file when no sim", err);
            }
            if (rq.transposeLu) {
                if (!say(R"(\n Cannot save an LU file when are LU decomposing %t.)", "transpose of LHS Matrix", err))
                    return;
                return kTrace.fail("E-Cannot save LU file when LU decompose transpose", err);
            }
            int isCmf = 0, rootLength = 0;
            std::string root(command::kMaxRebuiltName, ' ');
            command::pqcmrt(isCmf, root, rootLength, err);
            if (kTrace.failed(err)) return;
            if (isCmf != 0) {
                // The root is tested against the ordinary file name length, although its buffer is
                // larger.
                if (rootLength > static_cast<int>(services::kMaxFileName))
                    return kTrace.fail("E-CMROOT not long enough", err);
                // The name field is widened first, so that putting the root in place of "cmf" has
                // room to lengthen the name.
                luName.resize(std::max<std::size_t>(luName.size(), command::kMaxRebuiltName), ' ');
                command::zvreps("cmf", 1, root.substr(0, static_cast<std::size_t>(rootLength)), luName, err);
                if (kTrace.failed(err)) return;
            }
        }
    } else {
        int full = 0;
        services::zvfprt(full, err);
        if (kTrace.failed(err)) return;
        std::string answer(1, ' ');
        // All three conditions must hold, matching the refusals of the Command file branch.
        const bool luPossible = !rq.luInUse && rq.canSimulate && !rq.transposeLu;
        if (!luPossible) {
            services::zvto(R"(\n  Do you wish to save an Environment file  [e] or not [N]?)", err);
            if (kTrace.failed(err)) return;
            // A blank is among the accepted answers and means the default, no file.
            command::ansck(answer, " en", err);
        } else {
            // This setting chooses only between the long menu and the one-line prompt; both lead
            // to the same set of answers.
            if (full != 0) {
                services::zvtog("t", 0, R"(\n  Do you wish to save an)", "  LU file                     [l]",
                                R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
                if (!err.isError())
                    services::zvtog("t", 0, R"(\n  or an Environment file      [e])", "  or both of these            [b]",
                                    R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
                if (!err.isError()) services::zvto(R"(\n  or neither of these?        [N] (the default))", err);
            } else {
                services::zvto(R"(\n  Save E(nvironment file) L(U file) B(oth) N(one:default) ?)", err);
            }
            if (kTrace.failed(err)) return;
            command::ansck(answer, " lebn", err);
        }
        if (kTrace.failed(err)) return;
        // Setting bit 0x20 makes a letter lower case, so "E" (0x45) becomes "e" (0x65). A blank is
        // 0x20 already and stays as it is, which selects neither file.
        const char a = static_cast<char>(answer[0] | 0x20);
        wantEnv = a == 'e' || a == 'b';
        wantLu = a == 'l' || a == 'b';
    }
    // The order matters because both saves use the same channel: the Environment file is closed
    // before the LU file is opened on it and left open.
    if (wantEnv && !save(rq, false, commandFile != 0, envName, envSuffix, err)) return;
    if (wantLu && !save(rq, true, commandFile != 0, luName, luSuffix, err)) return;
}

}  // namespace closure
