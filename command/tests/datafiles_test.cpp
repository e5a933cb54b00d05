#include "command/datafiles.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "command/closedata.hpp"
#include "command/cmfroot.hpp"
#include "command/cmfaccess.hpp"
#include <iostream>
#include "command/install.hpp"
#include "command/runfiles.hpp"
#include "command/startchecks.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/runlock.hpp"
#include "services/stagedfiles.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace blocks;

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using services::testing::Lines;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary file of framed records, each a 4-character tag and some bytes.
void writeRecords(const std::string& path, const std::vector<std::string>& records)
{
    services::OpenRequest request;
    request.path = path;
    request.form = services::FileForm::Unformatted;
    request.status = services::FileStatus::Replace;
    services::IoStatus st;
    auto f = services::RecordFile::open(request, st);
    ASSERT_TRUE(f) << st.message;
    for (const auto& r : records)
        ASSERT_TRUE(f->writeRecord(std::as_bytes(std::span(r.data(), r.size())), st)) << st.message;
    ASSERT_TRUE(f->close(true, st));
}

struct LogicalFile {
    std::string name;
    std::string type;   // "old", "new", "wuv"
    char form = 'h';
    char updated = 'n';
};

class DataFilesTest : public testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
        install();
    }

    // Loads the Command file and the model's logical files.
    void model(const Lines& cmf, const std::vector<LogicalFile>& files, int extraSlots = 2)
    {
        ErrMsg err = load(cmf);
        ASSERT_OK(err);
        services::assign(services::zvbas1().cmdfil, tempPath("run.cmf"));
        services::zvscmf(1);
        services::zvsrec(0);
        auto& t = tables::hsinc5();
        t.numfl = static_cast<int>(files.size());
        tables::allfl(t.numfl + extraSlots, err);
        ASSERT_OK(err);
        for (std::size_t k = 0; k < files.size(); ++k) {
            services::assign(t.fllnam(k + 1), files[k].name);
            services::assign(t.fltyp(k + 1), files[k].type);
            t.flfm(k + 1) = files[k].form;
            t.fludst(k + 1) = files[k].updated;
            t.flsm(k + 1) = 1;
        }
        tables::hsinc1().pgdsim = true;
        pqpf1()(7) = 1;
        pqpf1()(2) = 1;
        t.mstsl[0] = 2;
    }

    ErrMsg run(DataFileArgs& a)
    {
        ErrMsg err;
        pqoadf(a, err);
        return err;
    }

    static DataFileArgs updating()
    {
        DataFileArgs a;
        a.newFiles = 1;
        a.updates = 1;
        a.updatedFiles = 1;
        return a;
    }

    static bool exists(const std::string& name) { return fs::exists(name); }

    // Whether the file carries a creation record.
    static bool hasCreationRecord(const std::string& name)
    {
        return harray::testing::readHeaderArrayContents(name).has("XXCR");
    }
};

const std::string kBase = "XXCR-creation|HEAD-data";

TEST_F(DataFilesTest, NormalRunNamesVersionsAndLeavesInputsAlone)
{
    writeRecords("base.har", {"XXCR", "DATA"});
    const std::string before = contents("base.har");
    model({"file base = base.har ;", "updated file base = upd.har ;", "file out = out.har ;"},
          {{"base", "old", 'h', 'y'}, {"out", "new", 'h', 'n'}});
    DataFileArgs a = updating();
    ErrMsg err = run(a);
    ASSERT_OK(err);
    auto& t = tables::hsinc5();
    EXPECT_EQ(services::trimmed(t.afn(1, 1)), "base.har");
    EXPECT_EQ(services::trimmed(t.afn(1, 2)), "upd.har");
    EXPECT_EQ(services::trimmed(t.afn(1, 5)), "upd.ud5");
    EXPECT_EQ(t.afs(1, 1), 'k');
    EXPECT_EQ(t.afs(1, 2), 'n');
    EXPECT_EQ(t.afs(2, 1), 'd');
    // The one new file was given its creation record under its temporary
    // name; the updated file is still empty.
    EXPECT_FALSE(exists("out.har"));
    EXPECT_TRUE(hasCreationRecord(services::stagedDiskName("out.har")));
    EXPECT_FALSE(hasCreationRecord("upd.har"));
    // On disk: the input untouched, the new file and the empty updated
    // file, both under their temporary names.
    EXPECT_EQ(contents("base.har"), before);
    EXPECT_FALSE(exists("upd.har"));
    EXPECT_TRUE(exists(services::stagedDiskName("upd.har")));
    for (int v = 3; v <= 9; ++v) EXPECT_FALSE(exists("upd.ud" + std::to_string(v)));
    // The normal end gives the new file its name.
    ErrMsg end;
    pqcdfe(0, end);
    ASSERT_OK(end);
    services::renameStagedOutputs(end);
    ASSERT_OK(end);
    EXPECT_TRUE(hasCreationRecord("out.har"));
    EXPECT_FALSE(services::isStagedFile("out.har"));
    EXPECT_EQ(t.lfnord, 0);
    EXPECT_EQ(services::unitFile(pqun1()(6)), nullptr);
    EXPECT_EQ(services::unitFile(pqun1()(7)), nullptr);
}

// Every way an output of the data files could name an input is refused
// before anything is created, and the input stays as it was.  The refusal
// says which names clash: one name given twice, or two names that lead to
// one file, both shown (before, those were called the same name too).
TEST_F(DataFilesTest, OutputNamingAnInputIsRefusedAndTheInputKept)
{
    struct Case {
        const char* what;
        Lines cmf;
        std::vector<LogicalFile> files;
        const char* message;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"updated = original",
         {"file base = base.har ;", "updated file base = base.har ;"},
         {{"base", "old", 'h', 'y'}},
         "E-File name conflict", "The same name has been given for files with\n   logical names 'base' and 'base'."},
        {"updated = original by another path",
         {"file base = base.har ;", "updated file base = ./sub/../base.har ;"},
         {{"base", "old", 'h', 'y'}},
         "E-File name conflict",
         "The names './sub/../base.har' and 'base.har', given for files with\n   logical names 'base' and 'base', lead "
         "to one file\n   (a link, or another path to it)."},
        {"updated = another file's original",
         {"file base = base.har ;", "file other = other.har ;", "updated file base = other.har ;"},
         {{"base", "old", 'h', 'y'}, {"other", "old", 'h', 'n'}},
         "E-File name conflict", "The same name has been given for files with\n   logical names 'base' and 'other'."},
        {"new = original",
         {"file base = base.har ;", "file out = base.har ;"},
         {{"base", "old", 'h', 'n'}, {"out", "new", 'h', 'n'}},
         "E-File name conflict", "The same name has been given for files with\n   logical names 'out' and 'base'."},
        {"new before the original it names",
         {"file out = base.har ;", "file base = base.har ;"},
         {{"out", "new", 'h', 'n'}, {"base", "old", 'h', 'n'}},
         "E-File name conflict", "The same name has been given for files with\n   logical names 'out' and 'base'."},
        {"updated = Command file",
         {"file base = base.har ;", "updated file base = run.cmf ;"},
         {{"base", "old", 'h', 'y'}},
         "E-File name conflict",
         "run.cmf', which leads to the same file\n   as the name 'run.cmf' of the data file with logical name 'base'\n"
         "   (a link, or another path to it)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services::resetRunContext();
        SetUp();
        fs::create_directory("sub");
        writeRecords("base.har", {"XXCR", "DATA"});
        writeRecords("other.har", {"XXCR", "MORE"});
        const std::string base = contents("base.har");
        const std::string other = contents("other.har");
        model(c.cmf, c.files);
        const std::string cmf = contents("run.cmf");
        DataFileArgs a = updating();
        clearOutput();
        ErrMsg err = run(a);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_TRUE(terminalHas(c.said)) << terminalText();
        EXPECT_EQ(contents("base.har"), base);
        EXPECT_EQ(contents("other.har"), other);
        EXPECT_EQ(contents("run.cmf"), cmf);
        ErrMsg end = err;
        pqcdfe(0, end);
        EXPECT_EQ(contents("base.har"), base);
        EXPECT_EQ(contents("other.har"), other);
    }
}

// Two new files of one name are refused before either is made: a file of
// that name from before the run is as it was, or there is none.
TEST_F(DataFilesTest, TwoNewFilesOfOneNameAreRefused)
{
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "earlier file" : "no earlier file");
        services::resetRunContext();
        SetUp();
        fs::remove("out.har");
        if (earlier) writeRecords("out.har", {"XXCR", "OLD1"});
        const std::string before = earlier ? contents("out.har") : "";
        model({"file out1 = out.har ;", "file out2 = out.har ;"},
              {{"out1", "new", 'h', 'n'}, {"out2", "new", 'h', 'n'}});
        DataFileArgs a = updating();
        ErrMsg err = run(a);
        EXPECT_EQ(err.trimmed(), "E-File name conflict");
        EXPECT_TRUE(terminalHas("logical names 'out2' and 'out1'.")) << terminalText();
        ErrMsg end = err;
        pqcdfe(0, end);
        EXPECT_EQ(exists("out.har"), earlier);
        if (earlier) {
            EXPECT_EQ(contents("out.har"), before);
        }
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().find(".zvnew"), std::string::npos) << e.path();
    }
}

// Two outputs of one run never share a name: the updated file's test open
// would empty the new data file, and the Solution file would replace it.
TEST_F(DataFilesTest, AnUpdatedFileNeverTakesTheNameOfAnotherOutput)
{
    writeRecords("base.har", {"XXCR", "DATA"});
    model({"file base = base.har ;", "updated file base = out.har ;", "file out = out.har ;"},
          {{"base", "old", 'h', 'y'}, {"out", "new", 'h', 'n'}});
    DataFileArgs a = updating();
    ErrMsg err = run(a);
    EXPECT_EQ(err.trimmed(), "E-updated data file is same as for another file");
    EXPECT_TRUE(terminalHas("The name of the new data file")) << terminalText();
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);

    // A later output of another kind is refused the same way.
    services::resetRunContext();
    SetUp();
    writeRecords("base.har", {"XXCR", "DATA"});
    model({"file base = base.har ;", "updated file base = upd.har ;"}, {{"base", "old", 'h', 'y'}});
    a = updating();
    ASSERT_OK(run(a));
    err.clear();
    pqoutck("Solution file", "upd.har", err);
    EXPECT_EQ(err.trimmed(), "E-Solution file is same as for another file");
    err.clear();
    pqoutck("Solution file", "run.sl4", err);
    EXPECT_OK(err);
}

TEST_F(DataFilesTest, UpdatedTextFileIsClosedAndKeptAfterItsTestOpen)
{
    services::testing::RunFixture::writeTextFile("base.txt", {"1 2 3"});
    model({"file base = base.txt ;", "updated file base = upd.txt ;"}, {{"base", "old", 't', 'y'}});
    DataFileArgs a = updating();
    ErrMsg err = run(a);
    ASSERT_OK(err);
    EXPECT_TRUE(exists(services::stagedDiskName("upd.txt")));
    EXPECT_EQ(services::unitFile(pqun1()(7)), nullptr);
    EXPECT_EQ(contents("base.txt"), "1 2 3\n");
}

TEST_F(DataFilesTest, StatementErrors)
{
    struct Case {
        Lines cmf;
        std::vector<LogicalFile> files;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"file nosuch = a.har ;"}, {{"base", "old", 'h', 'n'}}, "E-Unknown logical file name"},
        {{"file base = a.har ;", "file BASE = b.har ;"}, {{"base", "old", 'h', 'n'}},
         "E-Original file name specified twice"},
        {{"updated file base = u.har ;"}, {{"base", "old", 'h', 'y'}}, "E-One data file not named"},
        {{"file base = base.har ;"}, {{"base", "old", 'h', 'y'}}, "E-One updated data file not named"},
        {{"file base = base.har ;", "file out = o.har ;", "updated file out = u.har ;"},
         {{"base", "old", 'h', 'n'}, {"out", "new", 'h', 'n'}},
         "E-Do not update NEW file"},
        {{"file base = base.har ;", "file b2 = base.har ;", "updated file base = u.har ;",
          "updated file b2 = U.har ;", "updated file base = v.har ;"},
         {{"base", "old", 'h', 'y'}, {"b2", "old", 'h', 'y'}},
         "E-Updated file name specified twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        services::resetRunContext();
        SetUp();
        writeRecords("base.har", {"XXCR"});
        model(c.cmf, c.files);
        DataFileArgs a = updating();
        EXPECT_EQ(run(a).trimmed(), c.message);
        EXPECT_TRUE(exists("base.har"));
    }
}

// A statement whose file name is missing is a user's typo: refused with the
// statement shown, never an internal error and never a file named ";".
TEST_F(DataFilesTest, AMissingFileNameIsRefusedWithTheStatementShown)
{
    struct Case {
        Lines cmf;
        std::vector<LogicalFile> files;
        int terminalUpdate;
        int formulaInitial;
        const char* message;
        const char* shown;
        const char* marked;
    };
    const char* const noValue = "E-Expected word in Command file statement";
    const char* const noEquals = "E-Error in Command file statement";
    const std::vector<Case> cases = {
        {{"file base = base.har ;", "updated file base = ;"}, {{"base", "old", 'h', 'y'}}, 0, 0, noValue,
         R"(Expected word after "updated file base =".)", ";"},
        {{"file base = base.har ;", "file out = ;"}, {{"base", "old", 'h', 'n'}, {"out", "new", 'h', 'n'}}, 0, 0,
         noValue, R"(Expected word after "file out =".)", ";"},
        {{"file base = base.har ;", "updated file base = u.har ;", "intermediate file base = ;"},
         {{"base", "old", 'h', 'y'}}, 0, 0, noValue, R"(Expected word after "intermediate file base =".)", ";"},
        {{"file base = base.har ;", "updated terminal data = ;"}, {{"base", "old", 'h', 'n'}}, 1, 0, noValue,
         R"(Expected word after "updated terminal data =".)", ";"},
        {{"file base = base.har ;", "updated terminal data ;"}, {{"base", "old", 'h', 'n'}}, 1, 0, noEquals,
         "Expected '=' but found ';'.", ";"},
        {{"file base = base.har ;", "updated formula initial data ;"}, {{"base", "old", 'h', 'n'}}, 0, 1, noEquals,
         "Expected '=' but found ';'.", ";"},
        {{"file base = base.har ;", "updated formula initial data = ;"}, {{"base", "old", 'h', 'n'}}, 0, 1, noValue,
         R"(Expected word after "updated formula initial data =".)", ";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmf.back());
        services::resetRunContext();
        SetUp();
        writeRecords("base.har", {"XXCR"});
        model(c.cmf, c.files);
        DataFileArgs a = updating();
        a.terminalRead = c.terminalUpdate;
        a.terminalUpdate = c.terminalUpdate;
        a.formulaInitial = c.formulaInitial;
        a.sui = a.suiAsSet = c.formulaInitial;
        EXPECT_EQ(run(a).trimmed(), c.message);
        EXPECT_TRUE(terminalHas(c.shown)) << terminalText();
        EXPECT_EQ(markedWord(), c.marked) << terminalText();
        EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
        EXPECT_FALSE(exists(";"));
    }
}

TEST_F(DataFilesTest, IntermediateVersionsAreNamedTestedAndRemoved)
{
    writeRecords("base.har", {"XXCR"});
    model({"file base = base.har ;", "updated file base = x.upd ;", "file keep = keep.har ;"},
          {{"base", "old", 'h', 'y'}, {"keep", "old", 'h', 'n'}});
    pqpf1()(7) = 3;
    pqpf1()(2) = 3;
    writeRecords("keep.har", {"XXCR"});
    DataFileArgs a = updating();
    ErrMsg err = run(a);
    ASSERT_OK(err);
    auto& t = tables::hsinc5();
    for (int v = 3; v <= 9; ++v) {
        EXPECT_EQ(services::trimmed(t.afn(1, v)), "x.ud" + std::to_string(v));
        EXPECT_EQ(t.afs(1, v), 'n');
        EXPECT_FALSE(exists("x.ud" + std::to_string(v)));
    }
    // The original of a file that is read but not updated serves as 8 and 9.
    EXPECT_EQ(services::trimmed(t.afn(2, 8)), "keep.har");
    EXPECT_EQ(services::trimmed(t.afn(2, 9)), "keep.har");
}

TEST_F(DataFilesTest, MadeUpIntermediateNamesAvoidExistingFiles)
{
    writeRecords("base.har", {"XXCR"});
    ErrMsg err = load({"file base = base.har ;"});
    ASSERT_OK(err);
    // No ".cmf" root and no updated files: made-up bases.
    model({"file base = base.har ;"}, {{"base", "old", 'h', 'y'}});
    services::assign(services::zvbas1().cmdfil, tempPath("run.txt"));
    pqpf1()(7) = 2;
    std::ofstream("ZVXXX1.ud5") << "someone else's";
    DataFileArgs a;
    a.updates = 1;
    err = run(a);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmed(tables::hsinc5().afn(1, 5)), "ZVXXX1-2.ud5");
    EXPECT_EQ(contents("ZVXXX1.ud5"), "someone else's");
}

// The lock the run holds for an updated file is the one of the base its
// intermediate versions take (one function derives both), and a stem or a
// base another run holds refuses the run before any file of that name is
// made.  The main program takes these locks when it has read the Command
// file; the data files take each again (a name held already is passed
// over), so that a name first known here is locked too.
TEST_F(DataFilesTest, UpdatedStemsAndIntermediateBasesAreLockedBeforeTheirFilesAreMade)
{
    using services::RunName;
    using services::RunNameKind;
    writeRecords("base.har", {"XXCR"});
    model({"file base = base.har ;", "updated file base = x.upd ;"}, {{"base", "old", 'h', 'y'}});
    pqpf1()(7) = 3;
    DataFileArgs a = updating();
    ErrMsg err = run(a);
    ASSERT_OK(err);
    const std::string fifth = services::trimmed(tables::hsinc5().afn(1, 5));
    ASSERT_EQ(fifth, "x.ud5");
    const RunName base{RunNameKind::intermediateBase, fifth.substr(0, fifth.size() - 4)};
    EXPECT_TRUE(services::holdsRunLock(base));
    EXPECT_EQ(services::runLockFile(base), services::runLockFile(RunName{RunNameKind::updatedData, "x.upd"}));
}

class HeldNamesTest : public DataFilesTest {
protected:
    // The run with these statements while another process holds the lock
    // file: its error, and nothing of `made` on the disk.
    void expectRefused(const Lines& statements, const char* heldLock, const char* error, const std::string& made)
    {
        writeRecords("base.har", {"XXCR"});
        Lines cmf{"file base = base.har ;"};
        cmf.insert(cmf.end(), statements.begin(), statements.end());
        model(cmf, {{"base", "old", 'h', 'y'}});
        pqpf1()(7) = 3;
        const int fd = ::open(heldLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        DataFileArgs a = updating();
        ErrMsg err = run(a);
        ::close(fd);
        EXPECT_EQ(err.trimmed(), error);
        EXPECT_FALSE(exists(made));
        EXPECT_FALSE(exists(services::stagedDiskName(made)));
        for (int v = 3; v <= 9; ++v) EXPECT_FALSE(exists(made.substr(0, made.find('.')) + ".ud" + std::to_string(v)));
    }
};

TEST_F(HeldNamesTest, AnUpdatedFilesStemIsRefusedBeforeTheFileIsMade)
{
    expectRefused({"updated file base = y.har ;"}, "y.lock", "E-Another run is using updated data file y.har", "y.har");
}

TEST_F(HeldNamesTest, AnIntermediateBaseIsRefusedBeforeItsVersionsAreMade)
{
    expectRefused({"updated file base = z.har ;", "intermediate file base = tmp ;"}, "tmp.lock",
                  "E-Another run is using intermediate file base tmp", "tmp.ud5");
}

// ---- Closing ----

class CloseDataTest : public DataFilesTest {};

// A failed run deletes its incomplete new file (an earlier file of that
// name stays as it was) and its intermediate versions, never an original.
TEST_F(CloseDataTest, FailedRunDeletesIncompleteNewFilesAndIntermediatesNeverOriginals)
{
    writeRecords("out.har", {"XXCR", "OLD1"});
    const std::string earlier = contents("out.har");
    writeRecords("base.har", {"XXCR", "DATA"});
    const std::string base = contents("base.har");
    model({"file base = base.har ;", "updated file base = upd.har ;", "file out = out.har ;"},
          {{"base", "old", 'h', 'y'}, {"out", "new", 'h', 'n'}});
    DataFileArgs a = updating();
    ASSERT_OK(run(a));
    auto& t = tables::hsinc5();
    // The run went on: an intermediate version was written, and the table
    // (wrongly) marks the original as created.
    writeRecords("upd.ud8", {"XXCR"});
    t.afs(1, 8) = 'd';
    t.afs(1, 1) = 'd';
    t.afn(1, 9) = t.afn(1, 1);
    t.afs(1, 9) = 'd';
    ErrMsg err("E-Something failed");
    pqcdfe(0, err);
    EXPECT_EQ(err.trimmed(), "E-Something failed");
    EXPECT_FALSE(exists("upd.ud8"));
    EXPECT_EQ(contents("out.har"), earlier);
    EXPECT_TRUE(terminalHas("(Incomplete new file 'out.har' has been deleted.)")) << terminalText();
    EXPECT_EQ(contents("base.har"), base);
    EXPECT_TRUE(terminalHas("Retained (possibly incomplete) file"));
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".zvnew"), std::string::npos) << e.path();
}

TEST_F(CloseDataTest, NormalEndDeletesOnlyTemporaryCopies)
{
    writeRecords("base.har", {"XXCR"});
    writeRecords("copy.tmp", {"XXCR"});
    model({"file base = base.har ;"}, {{"base", "old", 'h', 'n'}});
    DataFileArgs a;
    ASSERT_OK(run(a));
    auto& t = tables::hsinc5();
    services::assign(t.afn(1, 1), "copy.tmp");
    t.fltempcopy(1) = 'y';
    ErrMsg err;
    pqcdfe(0, err);
    EXPECT_OK(err);
    EXPECT_FALSE(exists("copy.tmp"));
    EXPECT_TRUE(exists("base.har"));
    EXPECT_EQ(t.fltempcopy(1), 'n');
    // A "copy" that is in truth the original is never deleted.
    services::assign(t.afn(1, 1), "base.har");
    t.fltempcopy(1) = 'y';
    pqcdfe(0, err);
    EXPECT_TRUE(exists("base.har"));
}

TEST_F(CloseDataTest, RejectedLastSubintervalCutsUpdatedFileBeforeCreationRecord)
{
    writeRecords("base.har", {"XXCR"});
    model({"file base = base.har ;", "updated file base = upd.har ;"}, {{"base", "old", 'h', 'y'}});
    DataFileArgs a = updating();
    ASSERT_OK(run(a));
    // The updated file the run writes is its temporary.
    const std::string upd = services::stagedDiskName("upd.har");
    ASSERT_NE(upd, "upd.har");
    writeRecords(upd, {"XXWT", "DATA", "XXCR", "MORE"});
    pqrcw1().automaticAccuracy = 1;
    pqpf1()(1) = 2;
    pqpf1()(2) = 2;
    ErrMsg err;
    pqcdf('e', 0, 0, 0, err);
    ASSERT_OK(err);
    // Two records of 4 bytes framed by 4-byte lengths remain.
    EXPECT_EQ(fs::file_size(upd), 2u * 12u);
    // An empty updated file is left as it is.
    std::ofstream(upd, std::ios::trunc).close();
    pqcdf('e', 0, 0, 0, err);
    EXPECT_OK(err);
    EXPECT_EQ(fs::file_size(upd), 0u);
}

TEST_F(CloseDataTest, IntermediateVersionRemovedAfterItsPassUnlessKept)
{
    writeRecords("base.har", {"XXCR"});
    model({"file base = base.har ;", "updated file base = upd.har ;"}, {{"base", "old", 'h', 'y'}});
    DataFileArgs a = updating();
    ASSERT_OK(run(a));
    auto& t = tables::hsinc5();
    for (int keep : {1, 0}) {
        writeRecords("upd.ud8", {"XXCR"});
        services::pqdebg()(6) = keep;
        t.rdfsno = 8;
        ErrMsg err;
        pqcdf('c', 0, 0, 0, err);
        ASSERT_OK(err);
        EXPECT_EQ(exists("upd.ud8"), keep == 1);
    }
    ErrMsg err;
    pqcdf('x', 0, 0, 0, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected PHASE");
}

// ---- Start-up checks ----

TEST_F(DataFilesTest, DisplayFileNamingADataFileIsRefused)
{
    writeRecords("base.har", {"XXCR"});
    model({"file base = base.har ;", "updated file base = upd.har ;"}, {{"base", "old", 'h', 'y'}});
    DataFileArgs a = updating();
    ASSERT_OK(run(a));
    ErrMsg err;
    pqntds(1, "upd.har", 7, err);
    EXPECT_EQ(err.trimmed(), "E-Display file is same as for another file");
    EXPECT_TRUE(terminalHas("The name of the updated file with logical name 'base'"));
    err.clear();
    pqntds(0, "upd.har", 7, err);
    EXPECT_OK(err);
    pqntds(1, "other.dis", 9, err);
    EXPECT_OK(err);
    // Case counts where names are case-sensitive.
    pqntds(1, "UPD.HAR", 7, err);
    EXPECT_OK(err);
    EXPECT_TRUE(sameFileName("Data.har", "DATA.HAR", 0));
    EXPECT_FALSE(sameFileName("Data.har", "DATA.HAR", 1));
}

TEST_F(DataFilesTest, OutputCheckRefusesInputsNamedOnlyInStatements)
{
    // Before the data files are opened, the "file" statements already tell
    // what the inputs are.
    model({"file base = <cmf>-in.har ;"}, {{"base", "old", 'h', 'n'}});
    ErrMsg err;
    pqoutck("Solution file", tempPath("run-in.har"), err);
    EXPECT_EQ(err.trimmed(), "E-Solution file is same as for another file");
    err.clear();
    pqoutck("Solution file", tempPath("run.cmf"), err);
    EXPECT_EQ(err.trimmed(), "E-Solution file is same as for another file");
    err.clear();
    pqoutck("Solution file", tempPath("run.sl4"), err);
    EXPECT_OK(err);
}

// The guard reads the "file" statements only to learn the inputs: a name it
// cannot form ("<cmf>" without a ".cmf" Command file) is the statement's own
// reader's to refuse, and the guard prints nothing when it refuses nothing.
TEST_F(DataFilesTest, OutputCheckIsSilentWhenItRefusesNothing)
{
    model({"file base = <cmf>-in.har ;"}, {{"base", "old", 'h', 'n'}});
    services::assign(services::zvbas1().cmdfil, tempPath("run.txt"));
    clearOutput();
    ErrMsg err;
    for (int i = 0; i < 3; ++i) pqoutck("Solution file", tempPath("run.sl4"), err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminal().empty()) << terminalText();
}

}  // namespace
}  // namespace command
