// The servant protocol within one process: directory names, the safety of
// the directories, the exchange files of both sides, and the master's
// reading of the Master Stop files.
#include "multistep/servants.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "blocks/mslave.hpp"
#include "multistep/tests/support/servant_fixture.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/iofault.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/iofault_scope.hpp"

namespace multistep {
namespace {

namespace fs = std::filesystem;
using blocks::mslave;
using Names = std::vector<std::string>;

struct DirCase {
    std::string solution;
    int k;
    std::string dir;
};

TEST(ServantNames, DirectoryNameTable)
{
    for (const DirCase& c : {
             DirCase{"sim.sl4", 1, "sim-ms1"},
             DirCase{"results/run 2.sl4   ", 2, "run@2-ms2"},
             DirCase{"/a/b/x;rm -rf ~.sl4", 3, "x@rm@-rf@@-ms3"},
             DirCase{"a$(b)'c\"`d`\n.sl4", 1, "a@@b@@c@@d@@-ms1"},
             DirCase{"v1.2_+@.sl4", 2, "v1.2_+@-ms2"},
             DirCase{"caf\xc3\xa9.sl4", 1, "caf@@-ms1"},
             DirCase{"sim.har", 1, "sim-ms1"},  // four characters go, whatever they are
             DirCase{"abc", 1, "-ms1"},
             DirCase{"../../.sl4", 1, "-ms1"},
         }) {
        EXPECT_EQ(servantDirectoryName(c.solution, c.k), c.dir) << c.solution;
    }
}

TEST(ServantNames, ProtocolNames)
{
    for (const char* n : {"servant-cmf.cmf", "servant-xs.axs", "servant-output.swk", "servant-running.ms0",
                          "servant-running.ms0.zvnew12-1", "master-stop", "master-stop.zvnew3-1", "zvxxx.w5k"})
        EXPECT_TRUE(isProtocolName(n)) << n;
    for (const char* n : {"servant-", "servant", "master-stopx", "keep.har", "zvxxx.w5kk", ".", "..", ""})
        EXPECT_FALSE(isProtocolName(n)) << n;
}

class ServantDirectories : public testing::ServantFixture {};

struct PlanCase {
    std::int32_t calculations, servants, debug145;
    std::array<std::int32_t, 3> slots;
    bool onlyOne;
};

TEST_F(ServantDirectories, CalculationsGivenToServants)
{
    for (const PlanCase& c : {PlanCase{3, 2, 0, {0, 1, 1}, false}, PlanCase{3, 1, 0, {0, 0, 1}, false},
                              PlanCase{2, 1, 0, {0, 1, 0}, false}, PlanCase{2, 2, 0, {0, 1, 0}, true},
                              PlanCase{3, 2, 1, {1, 1, 0}, false}, PlanCase{2, 1, 1, {1, 0, 0}, false}}) {
        SCOPED_TRACE(std::to_string(c.calculations) + " calculations, " + std::to_string(c.servants) +
                     " servants, switch 145 " + std::to_string(c.debug145));
        masterEndServants(false);
        clearOutput();
        mslave().ismaster = 1;
        mslave().numberslaves = c.servants;
        services::pqdebg()(145) = c.debug145;
        ErrMsg err;
        masterSetUp(c.calculations, "sim.sl4", err);
        ASSERT_OK(err);
        EXPECT_EQ(mslave().dokmstslbyslave, c.slots);
        EXPECT_EQ(terminalHas("[Will only use one servant since only doing 2 multi-step calculations.]"), c.onlyOne);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(fs::is_directory("sim-ms" + std::to_string(k)), c.slots[static_cast<std::size_t>(k - 1)] != 0);
        services::pqdebg()(145) = 0;
    }
}

TEST_F(ServantDirectories, NamesOfEverySlotAreFormed)
{
    becomeMaster({2});
    const auto& ms = mslave();
    for (int k = 1; k <= 3; ++k) {
        const auto& n = ms.slave[static_cast<std::size_t>(k - 1)];
        const std::string dir = "sim-ms" + std::to_string(k);
        EXPECT_EQ(services::trimmed(n.workdir), dir);
        EXPECT_EQ(services::trimmed(n.runningfile), dir + "/servant-running.ms0");
        EXPECT_EQ(services::trimmed(n.swkfile), dir + "/servant-output.swk");
        EXPECT_EQ(services::trimmed(n.pnsfile), dir + "/servant-output.pn0");
        EXPECT_EQ(services::trimmed(n.masterstopfile), dir + "/master-stop");
    }
    EXPECT_EQ(services::trimmed(ms.slavepqmnzworkshortname), "zvxxx.w5k");
    // Only the used slot's directory is made, for this user alone.
    ErrMsg err;
    masterPrepareServantDirectories(err);
    ASSERT_OK(err);
    EXPECT_FALSE(fs::exists("sim-ms1"));
    EXPECT_FALSE(fs::exists("sim-ms3"));
    struct stat sb {};
    ASSERT_EQ(::lstat("sim-ms2", &sb), 0);
    EXPECT_TRUE(S_ISDIR(sb.st_mode));
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
}

TEST_F(ServantDirectories, LeftoverIsReusedAndEmptiedOfProtocolFilesOnly)
{
    ASSERT_EQ(::mkdir("sim-ms3", 0700), 0);
    writeTextFile("sim-ms3/servant-finished.ms0", {"Finished"});
    writeTextFile("sim-ms3/master-stop.zvnew99-1", {"outr"});
    becomeMaster({3});
    ErrMsg err;
    masterPrepareServantDirectories(err);
    ASSERT_OK(err);
    masterEmptyServantDirectory(3, err);
    ASSERT_OK(err);
    EXPECT_EQ(entries("sim-ms3"), Names{});
    // At the end a file the user put there meanwhile keeps the directory.
    writeTextFile("sim-ms3/servant-log.ms0", {"log"});
    writeTextFile("sim-ms3/notes.txt", {"mine"});
    masterdeleteslaveworkfiles(3);
    EXPECT_EQ(entries("sim-ms3"), Names{"notes.txt"});
}

// A kept directory that no master holds goes with the next run of its
// Solution file, file by file, each only while it is still the file found
// there: with the run held right before its first removal (the fault
// seam), a file the user puts at that name meanwhile stays, and with it
// the directory; undisturbed, the directory goes.
TEST_F(ServantDirectories, AKeptDirectoryLosesOnlyTheFilesFoundInIt)
{
    if (!services::testing::ioFaultSeamBuilt()) GTEST_SKIP() << "a build without the fault seam";
    for (const bool usersFile : {false, true}) {
        SCOPED_TRACE(usersFile ? "the user's file put there" : "undisturbed");
        ASSERT_EQ(::mkdir("sim-ms3", 0700), 0);
        writeTextFile("sim-ms3/servant-log.ms0", {"the failed run's servant's log"});
        const pid_t cleaner = ::fork();
        ASSERT_GE(cleaner, 0);
        if (cleaner == 0) {
            ::setenv("ZV_IO_FAULT", "unlink:1:stop", 1);
            services::detail::rereadIoFault();
            (void)removeStaleServantDirectories("sim.sl4");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(cleaner, &status, WUNTRACED), cleaner);
        ASSERT_TRUE(WIFSTOPPED(status));
        if (usersFile) {
            writeTextFile("mine", {"mine"});
            fs::rename("mine", "sim-ms3/servant-log.ms0");
        }
        ASSERT_EQ(::kill(cleaner, SIGCONT), 0);
        ASSERT_EQ(::waitpid(cleaner, &status, 0), cleaner);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (usersFile) {
            EXPECT_EQ(entries("sim-ms3"), Names{"servant-log.ms0"});
            EXPECT_EQ(firstLine("sim-ms3/servant-log.ms0"), "mine");
        } else {
            EXPECT_FALSE(fs::exists("sim-ms3"));
        }
        std::error_code ec;
        fs::remove_all("sim-ms3", ec);
    }
}

// The removal of an empty servant folder tells three things apart: the
// folder made (removed), another folder or file at its name, or nothing
// there (each left as it is: nothing of the run's is there), and a name
// that cannot be read (its folder's descriptor refused, as on a file
// system whose connection has dropped): that folder the run cannot tell
// from another, so it is neither removed nor called another's.
TEST_F(ServantDirectories, AServantFolderRemovalTellsWhatItCannotReadApart)
{
    using detail::FolderRemoval;
    struct Case {
        const char* name;
        void (*after)();   // what becomes of the name once the folder is made
        bool unreadable;   // the folder it is in cannot be read
        FolderRemoval::Result result;
        bool stays;        // something is still at the name
    };
    const Case cases[] = {
        {"the folder made", [] {}, false, FolderRemoval::removed, false},
        {"another folder at its name", [] { ASSERT_EQ(::rmdir("sim-ms3"), 0); ASSERT_EQ(::mkdir("sim-ms3", 0700), 0); },
         false, FolderRemoval::another, true},
        {"a file at its name", [] { ASSERT_EQ(::rmdir("sim-ms3"), 0); writeTextFile("sim-ms3", {"mine"}); }, false,
         FolderRemoval::another, true},
        {"nothing at its name", [] { ASSERT_EQ(::rmdir("sim-ms3"), 0); }, false, FolderRemoval::another, false},
        {"a name that cannot be read", [] {}, true, FolderRemoval::cannotTell, true},
    };
    const services::RunFolder* here = services::heldFolder(".");
    ASSERT_NE(here, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::mkdir("sim-ms3", 0700), 0);
        // Held open, as the run holds the folders it made: its inode is
        // given to no other folder meanwhile.
        const int held = ::open("sim-ms3", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        struct stat made {};
        ASSERT_EQ(::fstat(held, &made), 0);
        c.after();
        services::RunFolder in = *here;
        if (c.unreadable) in.fd = -1;
        const FolderRemoval out = detail::removeServantFolderAs(in, "sim-ms3", made);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.code, c.unreadable ? EBADF : 0);
        EXPECT_EQ(out.leftAs, "");
        std::error_code ec;
        EXPECT_EQ(fs::exists(fs::symlink_status("sim-ms3", ec)), c.stays);
        fs::remove_all("sim-ms3", ec);
        ::close(held);
    }
}

struct UnsafeCase {
    const char* name;
    void (*make)();
    const char* message;
};

TEST_F(ServantDirectories, AnUnfitPathStopsTheRunNamingItAndKeepsItsFiles)
{
    for (const UnsafeCase& c : {
             UnsafeCase{"a user's directory",
                        [] {
                            (void)::mkdir("sim-ms2", 0700);
                            std::ofstream("sim-ms2/data.har") << "precious";
                        },
                        "E-Cannot use servant directory"},
             UnsafeCase{"a link to a user's directory",
                        [] {
                            (void)::mkdir("elsewhere", 0700);
                            std::ofstream("elsewhere/servant-log.ms0") << "precious";
                            fs::create_directory_symlink("elsewhere", "sim-ms2");
                        },
                        "E-Cannot use servant directory"},
             UnsafeCase{"a directory others may enter",
                        [] {
                            (void)::mkdir("sim-ms2", 0700);
                            (void)::chmod("sim-ms2", 0750);
                        },
                        "E-Cannot use servant directory"},
             UnsafeCase{"a plain file", [] { std::ofstream("sim-ms2") << "precious"; },
                        "E-Cannot use servant directory"},
         }) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all("sim-ms2", ec);
        fs::remove_all("elsewhere", ec);
        c.make();
        becomeMaster({2});
        clearOutput();
        ErrMsg err;
        masterPrepareServantDirectories(err);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_TRUE(terminalHas("Cannot use \"sim-ms2\" as a servant directory")) << terminalText();
        masterEndServants(false);
        // Nothing of what was there is lost.
        EXPECT_TRUE(fs::exists(fs::symlink_status("sim-ms2")));
        if (fs::exists("sim-ms2/data.har")) {
            EXPECT_EQ(firstLine("sim-ms2/data.har"), "precious");
        }
        if (fs::exists("elsewhere")) {
            EXPECT_EQ(firstLine("elsewhere/servant-log.ms0"), "precious");
        }
    }
}

TEST_F(ServantDirectories, ASecondRunWithTheSameNameStops)
{
    ASSERT_EQ(::mkdir("sim-ms2", 0700), 0);
    // The other run holds the directory locked.
    const int other = ::open("sim-ms2", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    becomeMaster({2});
    ErrMsg err;
    masterPrepareServantDirectories(err);
    EXPECT_EQ(err.trimmed(), "E-Servant directory in use by another run");
    EXPECT_TRUE(terminalHas("another run is using it"));
    (void)::close(other);
    masterEndServants(false);
    EXPECT_TRUE(fs::is_directory("sim-ms2"));
}

// The servant's words: this program by its absolute path (no search of
// PATH), the servant word, then "-aa", "-tr", "-nrp" and the method words
// as the master had them.
TEST_F(ServantDirectories, ServantArguments)
{
    becomeMaster({3}, "/data/my run.sl4");
    ErrMsg err;
    const std::vector<std::string> plain = servantArguments(3, {}, err);
    ASSERT_OK(err);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].front(), '/');
    EXPECT_EQ(fs::path(plain[0]).filename(), "multistep_tests");
    EXPECT_EQ(plain[1], "-servant3=my@run-ms3");
    const auto words = [](bool aa, bool tr, bool nrp, Names method) {
        return ServantWords{.aa = aa, .tr = tr, .nrp = nrp, .m28 = false, .method = std::move(method)};
    };
    EXPECT_EQ(servantArguments(3, words(true, true, true, {}), err),
              (Names{plain[0], plain[1], "-aa", "-tr", "-nrp"}));
    EXPECT_EQ(servantArguments(3, words(false, true, false, {}), err), (Names{plain[0], plain[1], "-tr"}));
    EXPECT_EQ(servantArguments(3, words(false, false, true, {}), err), (Names{plain[0], plain[1], "-nrp"}));
    EXPECT_EQ(servantArguments(3, words(true, false, false, {"-meth=euler", "-steps=2,4,8"}), err),
              (Names{plain[0], plain[1], "-aa", "-meth=euler", "-steps=2,4,8"}));
    EXPECT_EQ(servantArguments(3, {.aa = false, .tr = true, .nrp = true, .m28 = true, .method = {"-si=2"}}, err),
              (Names{plain[0], plain[1], "-tr", "-nrp", "-m28", "-si=2"}));
}

// Each file one side writes for the other, read back as the other side
// reads it; no temporary is left behind.
TEST_F(ServantDirectories, ExchangeFilesRoundTrip)
{
    becomeMaster({2});
    ErrMsg err;
    masterPrepareServantDirectories(err);
    ASSERT_OK(err);
    // This process now plays the servant of slot 2 as well.
    becomeServant(2, "sim-ms2", err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmed(services::zvbas1().cmdfil), "sim-ms2/servant-cmf.cmf");
    bool running = false, finished = true, stop = true;
    isslavejobrunning(2, running, err);
    EXPECT_TRUE(running);
    EXPECT_EQ(firstLine("sim-ms2/servant-running.ms0"), "Running");

    pqslst(stop, err);
    EXPECT_FALSE(stop);
    pqcssf(2, err);
    EXPECT_EQ(firstLine("sim-ms2/servant-stop"), "slave-stop");
    pqslst(stop, err);
    EXPECT_TRUE(stop);
    EXPECT_FALSE(fs::exists("sim-ms2/servant-stop"));  // acted on once
    pqslst(stop, err);
    EXPECT_FALSE(stop);

    ErrMsg fatal;
    fatal.set("E-Could not read the data");
    pqcmsf("fatal", fatal, err);
    EXPECT_EQ(services::trimmed(firstLine("sim-ms2/master-stop")), "E-Could not read the data");
    EXPECT_EQ(firstLine("sim-ms2/master-stop").size(), 70u);
    fs::remove("sim-ms2/master-stop");
    pqcmsf("outrange", fatal, err);
    EXPECT_EQ(firstLine("sim-ms2/master-stop"), "outrange");
    pqcmsf("other", fatal, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected StopReason: other");

    zvisslavejobfinished(2, finished, err);
    EXPECT_FALSE(finished);
    // A finished servant ends once its master has taken its versions over
    // (its Taken file): here the word is there before.
    std::ofstream("sim-ms2/servant-taken") << "Taken\n";
    ErrMsg own = fatal;
    writeslavefinishedfile(own);
    EXPECT_EQ(own, fatal);  // the caller's message stands
    zvisslavejobfinished(2, finished, err);
    EXPECT_TRUE(finished);
    EXPECT_EQ(firstLine("sim-ms2/servant-finished.ms0"), "Finished");
    EXPECT_EQ(entries("sim-ms2"),
              (Names{"master-stop", "servant-finished.ms0", "servant-running.ms0", "servant-taken"}));
}

// Before a servant's names are formed its one-line files have no name:
// writing one fails and leaves no file in the working directory.
TEST_F(ServantDirectories, OneLineFilesWithoutANameAreNotWritten)
{
    ErrMsg err;
    writeslavefinishedfile(err);
    EXPECT_EQ(err.trimmed(), "E-Could not open Servant Finished file");
    EXPECT_EQ(entries("."), Names{}) << "names: '" << blocks::mslave().thisslavefinishedfile << "'";
}

TEST_F(ServantDirectories, AServantRefusesAnUnfitDirectory)
{
    // Open to others whatever the umask.
    ASSERT_EQ(::mkdir("open", 0755), 0);
    ASSERT_EQ(::chmod("open", 0755), 0);
    ASSERT_EQ(::mkdir("real", 0700), 0);
    fs::create_directory_symlink("real", "link");
    for (const char* dir : {"open", "link", "missing"}) {
        ErrMsg err;
        becomeServant(2, dir, err);
        EXPECT_EQ(err.trimmed(), "E-Cannot use servant directory") << dir;
    }
    EXPECT_EQ(entries("real"), Names{});
}

// The master's reading of the Master Stop files of its running servants.
class MasterStopFiles : public testing::ServantFixture {
protected:
    void SetUp() override
    {
        ServantFixture::SetUp();
        becomeMaster({2, 3});
        ErrMsg err;
        masterPrepareServantDirectories(err);
        ASSERT_OK(err);
        mslave().doingkmstslbyslave = {0, 1, 1};
    }
    ErrMsg check(bool autoAccuracy)
    {
        ErrMsg err;
        pqmsse(3, autoAccuracy, stop, accept1, accept2, err);
        return err;
    }
    MasterStop stop;
    bool accept1 = true, accept2 = true;
};

TEST_F(MasterStopFiles, OutrangeAsksForTheRedoAndStopsTheOther)
{
    writeTextFile("sim-ms2/master-stop", {"outrange"});
    EXPECT_OK(check(true));
    EXPECT_TRUE(stop.stop);
    EXPECT_EQ(services::trimmed(stop.jumpTo), "8260");
    EXPECT_EQ(services::trimmed(stop.reason), "outrange");
    EXPECT_FALSE(accept1);
    EXPECT_FALSE(accept2);
    EXPECT_EQ(mslave().doingkmstslbyslave, (std::array<std::int32_t, 3>{0, 0, 1}));
    EXPECT_EQ(firstLine("sim-ms3/servant-stop"), "slave-stop");
    EXPECT_TRUE(terminalHas("Master telling servant 3 to stop ASAP"));
    // Read once: the slot is idle now.
    MasterStop again;
    ErrMsg err;
    pqmsse(3, true, again, accept1, accept2, err);
    EXPECT_OK(err);
    EXPECT_FALSE(again.stop);
}

struct StopCase {
    const char* name;
    std::string line2, line3;
    bool autoAccuracy;
    std::string message;
};

TEST_F(MasterStopFiles, FatalAndUnexpectedStops)
{
    for (const StopCase& c : {
             StopCase{"fatal and outrange", "E-Bad data", "outrange", true,
                      "E-Stopping because a servant has stopped with fatal error"},
             StopCase{"outrange without automatic accuracy", "outrange", "", false, "E-Expect AUTAC0 true here"},
             StopCase{"another word", "finished?", "", true, "E-Unexpected word in stop file:  finished?"},
         }) {
        SCOPED_TRACE(c.name);
        mslave().doingkmstslbyslave = {0, 1, 1};
        std::error_code ec;
        fs::remove("sim-ms2/master-stop", ec);
        fs::remove("sim-ms3/master-stop", ec);
        if (!c.line2.empty()) writeTextFile("sim-ms2/master-stop", {c.line2});
        if (!c.line3.empty()) writeTextFile("sim-ms3/master-stop", {c.line3});
        stop = MasterStop{};
        EXPECT_EQ(check(c.autoAccuracy).trimmed(), c.message);
    }
}

TEST_F(MasterStopFiles, OnlyAMasterReadsThem)
{
    mslave().ismaster = 0;
    EXPECT_EQ(check(true).trimmed(), "E-Non-master should not call this routine");
    ErrMsg err;
    pqaslf(2, err);
    EXPECT_EQ(err.trimmed(), "E-Non-master should not call this routine");
}

}  // namespace
}  // namespace multistep
