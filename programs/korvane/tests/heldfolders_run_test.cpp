// A run's folder is the one the kernel resolves, never a name made
// absolute by text: korvane started in cG on "../cF/lnk/../korvane.cmf",
// where cF/lnk leads to cH/inner, reads cH's Command file and makes the
// files named from its root in cH.  Held right after its journal lists
// the first of them and ended there by SIGTERM or SIGKILL, with the
// user's files at those names in cF or a live run of cF's own Command
// file holding its files there: every file of cF is kept (inode and
// bytes), the run's journal is in cH and lists its file there, none of
// its is in cF, and a SIGTERM leaves nothing of the run's in cH.
//
// And a folder is the one the run first reached, for every file it makes,
// opens and deletes there: korvane held mid-run (right after its journal
// has listed a work file in the folder), the folder
// moved away and a link to a folder of the user's, or a copy of it, put
// at its name, or the folder removed, then ended by SIGTERM, by SIGKILL
// and the next runs, or let go to its end.  Every file at the folder's
// name stays as it was put there (inode and bytes), the run's files are
// in the folder it held (its outputs under their names at a normal end),
// none of them is left, and its lines are true.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/leftovers.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;
using services::testing::FileSeen;
using services::testing::ProcessStart;
using services::testing::RunningProcess;

class KorvaneHeldFolders : public services::testing::RunFixture {};

std::set<std::string> namesIn(const fs::path& dir) { return services::testing::namesIn(dir.string()); }

std::map<std::string, FileSeen> seenIn(const fs::path& dir)
{
    std::map<std::string, FileSeen> seen;
    for (const std::string& name : namesIn(dir))
        if (fs::is_regular_file(dir / name)) seen[name] = services::testing::fileSeen(dir.string(), name);
    return seen;
}

// The three folders, each with the example, and the link cF/lnk -> ../cH/inner.
void layOut(const fs::path& base)
{
    fs::remove_all(base);
    for (const char* f : {"cF", "cG", "cH"}) copyExample(base / f, "");
    fs::create_directories(base / "cH" / "inner");
    fs::create_directory_symlink("../cH/inner", base / "cF" / "lnk");
}

// A run started, and held by the fault seam at `hold`.
RunningProcess heldAt(const ProcessStart& start, const std::string& hold, const std::string& out)
{
    RunningProcess run = services::testing::startProcessWithFault(start, hold, out);
    EXPECT_TRUE(services::testing::waitUntilStoppedItself(run)) << hold;
    return run;
}

// The names the run makes from the Command file's root.
const char* const kMadeFromTheRoot[] = {"korvane.e2k", "korvane.exs", "korvane.inx", "korvane.dis"};

// The user's files at those names in cF.
void plantUsersFiles(const fs::path& cF)
{
    for (const char* name : kMadeFromTheRoot) std::ofstream(cF / name) << "the user's " << name;
}

// A run held right after its journal first lists the first work file it
// names from the Command file's root (which it deletes before its end).
const char* const kHeldAtTheE2k = "listed:korvane.e2k:stop";

TEST_F(KorvaneHeldFolders, AFolderAfterALinksDotDotIsTheOneTheKernelResolves)
{
    const std::string viaLink = "../cF/lnk/../korvane.cmf";

    struct Case {
        const char* what;
        bool liveRun;   // cF's files are a live run's (else the user's)
        int signal;
    };
    const Case cases[] = {{"the user's files, SIGKILL", false, SIGKILL},
                          {"the user's files, SIGTERM", false, SIGTERM},
                          {"a live run's files, SIGKILL", true, SIGKILL},
                          {"a live run's files, SIGTERM", true, SIGTERM}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = tempPath("case" + std::to_string(++k));
        layOut(base);
        const fs::path cF = base / "cF";
        const fs::path cH = base / "cH";
        writeRenamedCommandFile(cF, "other");
        std::optional<RunningProcess> f;
        if (c.liveRun) {
            f = heldAt(korvaneIn(cF, "korvane.cmf"), kHeldAtTheE2k, tempPath("f.out"));
            ASSERT_TRUE(fs::exists(cF / "korvane.e2k"));
        } else {
            plantUsersFiles(cF);
        }
        const std::map<std::string, FileSeen> kept = seenIn(cF);
        const std::set<std::string> inH = namesIn(cH);

        RunningProcess g = heldAt(korvaneIn(base / "cG", viaLink), kHeldAtTheE2k, tempPath("g.out"));
        EXPECT_TRUE(services::testing::runJournalLists(cH.string(), g.pid, "korvane.e2k"))
            << services::testing::runJournalText(cH.string(), g.pid);
        EXPECT_EQ(services::testing::runJournalText(cF.string(), g.pid), "");
        ASSERT_EQ(::kill(g.pid, c.signal), 0);
        if (c.signal != SIGKILL) {
            ASSERT_EQ(::kill(g.pid, SIGCONT), 0);
        }
        const auto end = services::testing::waitProcess(g);
        if (c.signal == SIGTERM) {
            EXPECT_NE(end.output.find("its unfinished files are deleted"), std::string::npos) << end.output;
            for (const std::string& name : namesIn(cH))
                EXPECT_TRUE(inH.count(name) != 0 || name.ends_with(".lock")) << "left in cH: " << name;
        } else {
            // A run of another Command file in cF sweeps it.
            const auto next = services::testing::runProcess(korvaneIn(cF, "other.cmf"));
            EXPECT_EQ(next.exitCode, 0) << next.output;
        }
        for (const auto& [name, seen] : kept)
            EXPECT_EQ(services::testing::fileSeen(cF.string(), name), seen) << "cF/" << name;
        if (f) {
            ASSERT_EQ(::kill(f->pid, SIGKILL), 0);
            (void)services::testing::waitProcess(*f);
        }
    }
}


// The folders of the moved-folder table: the Solution file's, the updated
// file's, the Command file's and the run's own.
enum class Moved { solution, updated, command, own };
// What is put at the moved folder's name.
enum class Put { link, copy, removed };
// How the run ends once the folder has moved.
enum class End { normal, sigterm, sigkill };

struct MovedRow {
    const char* runDir;   // where the run is started (in the case's base)
    const char* folder;   // the folder moved (in the case's base)
    const char* fromRun;  // the folder from the run's own, as namesMadeInPlace takes it
    const char* listed;   // a work file the run has listed in the folder at the hold
    const char* kept;     // an output a normal end gives its name there ("" none)
};

MovedRow rowOf(Moved m)
{
    switch (m) {
    case Moved::solution: return {"run", "run/out", "out", "korvane.pwk", "korvane.sl4"};
    case Moved::updated: return {"run", "run/upd", "upd", "basedata-upd.ud5", "basedata-upd.har"};
    case Moved::command: return {"cG", "cF", "../cF", "korvane.e2k", ""};
    case Moved::own: return {"cR", "cR", ".", "korvane.pwk", "korvane.sl4"};
    }
    return {};
}

// A fresh layout of the row in `base`, and how its run is started.
ProcessStart layOutMoved(const fs::path& base, Moved m)
{
    fs::remove_all(base);
    switch (m) {
    case Moved::solution:
        copyExample(base / "run", "");
        fs::create_directory(base / "run" / "out");
        replaceStatements(base / "run", {{"solution file", "solution file = out/korvane ;"}});
        return korvaneIn(base / "run", "korvane.cmf");
    case Moved::updated:
        copyExample(base / "run", "");
        fs::create_directory(base / "run" / "upd");
        replaceStatements(base / "run",
                          {{"updated file BASEDATA", "updated file BASEDATA = upd/basedata-upd.har ;"}});
        return korvaneIn(base / "run", "korvane.cmf");
    case Moved::command:
        copyExample(base / "cF", "");
        copyExample(base / "cG", "");
        return korvaneIn(base / "cG", "../cF/korvane.cmf");
    case Moved::own: {
        // Every name given in full.
        const fs::path cR = fs::absolute(base / "cR");
        copyExample(cR, "");
        const auto full = [&](const std::string& name) { return (cR / name).string(); };
        replaceStatements(cR,
                          {{"file SETS", "file SETS = " + full("sets.har") + " ;"},
                           {"file BASEDATA", "file BASEDATA = " + full("basedata.har") + " ;"},
                           {"file RESULTS", "file RESULTS = " + full("results.har") + " ;"},
                           {"log file", "log file = " + full("korvane.log") + " ;"},
                           {"solution file", "solution file = " + full("korvane") + " ;"},
                           {"updated file BASEDATA", "updated file BASEDATA = " + full("basedata-upd.har") + " ;"},
                           {"updated terminal data", "updated terminal data = " + full("korvane-term.txt") + " ;"}});
        return korvaneIn(cR, full("korvane.cmf"));
    }
    }
    return {};
}

// What of a run is left in the folder: a staged temporary, a journal, a
// name a removal moved a file aside to, a temporary name's file, or one of
// the names the run makes in place (its logs aside, which it keeps).
std::set<std::string> runLeftoversIn(const fs::path& dir, const std::set<std::string>& madeInPlace)
{
    std::set<std::string> left;
    if (!fs::is_directory(dir)) return left;
    for (const std::string& name : namesIn(dir)) {
        if (name.ends_with(".log")) continue;
        if (services::looksStaged(name) || services::isJournalName(name) || services::looksSetAside(name) ||
            services::isTemporaryName(name) || madeInPlace.count(name) != 0)
            left.insert(name);
    }
    return left;
}

TEST_F(KorvaneHeldFolders, AFolderMovedMidRunIsTheOneTheRunFirstReached)
{
    // Each row and each column of the table, with each way to end: a lean
    // selection of its cells.
    struct Case {
        Moved moved;
        Put put;
        End end;
    };
    const Case cases[] = {
        {Moved::solution, Put::link, End::normal},  {Moved::solution, Put::removed, End::sigterm},
        {Moved::updated, Put::copy, End::normal},   {Moved::updated, Put::link, End::sigterm},
        {Moved::command, Put::link, End::normal},   {Moved::command, Put::copy, End::sigkill},
        {Moved::own, Put::copy, End::normal},       {Moved::own, Put::link, End::sigkill},
        {Moved::own, Put::removed, End::normal},
    };
    // Per row: the names the run makes in place there.
    std::map<Moved, std::set<std::string>> madeInPlace;
    for (const Case& c : cases) {
        if (madeInPlace.count(c.moved) != 0) continue;
        const MovedRow row = rowOf(c.moved);
        madeInPlace[c.moved] =
            services::testing::namesMadeInPlace(layOutMoved(tempPath("probe"), c.moved), row.fromRun,
                                                tempPath("probe.out"));
        ASSERT_EQ(madeInPlace[c.moved].count(row.listed), 1u) << row.folder;
    }

    const char* const putText[] = {"a link to another folder", "a copy put back", "the folder removed"};
    const char* const endText[] = {"a normal end", "SIGTERM", "SIGKILL and the next runs"};
    int k = 0;
    for (const Case& c : cases) {
        const MovedRow row = rowOf(c.moved);
        SCOPED_TRACE(std::string(row.folder) + ", " + putText[static_cast<int>(c.put)] + ", " +
                     endText[static_cast<int>(c.end)]);
        const fs::path base = tempPath("moved" + std::to_string(++k));
        const ProcessStart start = layOutMoved(base, c.moved);
        // Held right after its journal there lists the work file.
        RunningProcess run = heldAt(start, "listed:" + std::string(row.listed) + ":stop", tempPath("moved.out"));
        const fs::path folder = base / row.folder;
        const fs::path moved = base / (std::string(row.folder) + ".moved");
        ASSERT_TRUE(services::testing::runJournalLists(folder.string(), run.pid, row.listed));

        // The names the run uses there: those it makes in place, and the
        // final names of the outputs it stages there.
        std::set<std::string> names = madeInPlace[c.moved];
        for (const std::string& name : namesIn(folder))
            if (services::looksStaged(name)) names.insert(name.substr(0, name.rfind(".zvnew")));
        fs::rename(folder, moved);
        if (c.put == Put::link) {
            const fs::path users = base / "users";
            fs::create_directories(users);
            for (const std::string& name : names) std::ofstream(users / name) << "the user's " << name;
            fs::create_directory_symlink(fs::absolute(users), folder);
        } else if (c.put == Put::copy) {
            fs::copy(moved, folder, fs::copy_options::recursive);
        } else {
            fs::remove_all(moved);
        }
        const std::map<std::string, FileSeen> put =
            c.put == Put::removed ? std::map<std::string, FileSeen>{} : seenIn(folder);

        const int signal = c.end == End::sigterm ? SIGTERM : c.end == End::sigkill ? SIGKILL : 0;
        if (signal != 0) {
            ASSERT_EQ(::kill(run.pid, signal), 0);
        }
        if (signal != SIGKILL) {
            ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        }
        const auto end = services::testing::waitProcess(run);

        // What was put at the name is as it was put.
        if (c.put == Put::removed) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << "made again";
        } else {
            EXPECT_EQ(seenIn(folder), put);
        }
        EXPECT_EQ(end.output.find("(Existing file '"), std::string::npos) << end.output;
        switch (c.end) {
        case End::normal:
            if (c.put == Put::removed) {
                // Its folder is gone: the run stops with a line, and says
                // nothing of files it does not have.
                EXPECT_EQ(end.exitCode, 1) << end.output;
                EXPECT_EQ(end.output.find("(The program has completed without error.)"), std::string::npos);
                EXPECT_EQ(end.output.find("(Its files have their new names"), std::string::npos) << end.output;
            } else {
                EXPECT_EQ(end.exitCode, 0) << end.output;
                EXPECT_NE(end.output.find("(The program has completed without error.)"), std::string::npos)
                    << end.output;
                if (*row.kept != '\0') {
                    EXPECT_TRUE(fs::is_regular_file(moved / row.kept)) << row.kept;
                }
            }
            break;
        case End::sigterm:
            EXPECT_EQ(end.exitCode, 1) << end.output;
            EXPECT_NE(end.output.find("%% Run stopped by the signal SIGTERM; its unfinished files are deleted."),
                      std::string::npos)
                << end.output;
            break;
        case End::sigkill: {
            EXPECT_EQ(end.signal, SIGKILL);
            // Runs of another Command file in the folders the killed run
            // held remove what its journals prove its own there.
            const fs::path example = base / "example";
            copyExample(example, "");
            writeRenamedCommandFile(example, "other");
            for (const fs::path& dir : {moved, base / row.runDir}) {
                if (dir == folder || !fs::is_directory(dir)) continue;
                fs::copy_file(example / "other.cmf", dir / "other.cmf", fs::copy_options::overwrite_existing);
                const auto next = services::testing::runProcess(korvaneIn(dir, "other.cmf"));
                EXPECT_EQ(next.exitCode, 0) << next.output;
            }
            break;
        }
        }
        for (const fs::path& dir : {moved, base / row.runDir}) {
            if (dir == folder) continue;
            EXPECT_EQ(runLeftoversIn(dir, madeInPlace[c.moved]), std::set<std::string>{}) << dir << "\n"
                                                                                         << end.output;
        }
    }
}

}  // namespace
