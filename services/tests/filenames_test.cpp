/*
 * Checks the handling of file names: suffixes, full paths, quotes, temporary names, model names
 * and the questions asked about them. Most routines write into a caller's text of fixed width, so
 * the tests hand in blanks(n), compare after trimming, and use a narrow n to reach the "too short"
 * cases. The fixture moves the process into the temporary directory, so relative names such as
 * zvxx3.w5k are created there. Command-file services are installed process-wide by the tests that
 * need them and taken out again at their end.
 */
#include "services/filenames.hpp"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

// The current directory belongs to the whole process, not to a test, so it is saved in SetUp and
// put back in TearDown.
class FileNames : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        oldDir_ = fs::current_path();
        fs::current_path(tempDir());
    }
    void TearDown() override
    {
        // Goes back before the base teardown, so the process no longer stands in tempDir when the
        // base class finishes with it.
        fs::current_path(oldDir_);
        RunFixture::TearDown();
    }
    // Writes one byte, and the stream closes at the end of the statement. A size of 1 later tells
    // such a file from an empty one made by a reservation.
    static void touch(const std::string& name) { std::ofstream(name) << "x"; }

private:
    fs::path oldDir_;
};

TEST_F(FileNames, SuffixTable)
{
    ErrMsg err;
    std::string suffix = blanks(4);
    int len = 0;
    // The suffix need not repeat the codeword: "sln" gives ".sl4", while "ud9" and "inx" only gain
    // a dot. Trailing blanks of the codeword are ignored.
    zvsuf("sln", suffix, len, err);
    EXPECT_EQ(suffix, ".sl4");
    zvsuf("ud9  ", suffix, len, err);
    EXPECT_EQ(suffix, ".ud9");
    zvsuf("inx", suffix, len, err);
    EXPECT_EQ(suffix, ".inx");
    EXPECT_TRUE(err.blank());

    // A text of 3 receives the cut ".sl", yet len reports the full 4, so a caller can see that the
    // suffix did not fit.
    std::string narrow = blanks(3);
    zvsuf("sln", narrow, len, err);
    EXPECT_EQ(narrow, ".sl");
    EXPECT_EQ(len, 4);

    // Codewords are matched by case, so "SLN" is unknown. Zeroing len first shows that the 4 is
    // set by the failing call and not left over.
    len = 0;
    zvsuf("SLN", suffix, len, err);
    EXPECT_EQ(err.trimmed(), "E-Unknown codeword");
    EXPECT_EQ(len, 4);
}

// The separator and the system name are given by the row, not taken from the host, so the Windows
// rules are tested on a Unix machine too.
struct PathCase {
    std::string_view os;
    char sep;
    std::string_view dir;
    std::string_view rel;
    std::string_view expected;
};

TEST_F(FileNames, PathBuilderJoinsAndResolves)
{
    // A leading separator keeps only the drive, and a name with its own drive replaces the
    // directory. In C:\run\sub with a\..\..\x.har, the first ".." cancels a and the second removes
    // sub, leaving C:\run\x.har. Under Windows "../" climbs as well, but a forward slash inside a
    // plain name stays as typed: C:\run\sub/x.har.
    const PathCase cases[] = {
        {"windows", '\\', R"(C:\run\)", "data.har", R"(C:\run\data.har)"},
        {"windows", '\\', R"(C:\run\)", R"(\data.har)", R"(C:\data.har)"},
        {"windows", '\\', R"(C:\run\)", R"(D:\x.har)", R"(D:\x.har)"},
        {"windows", '\\', R"(C:\run\)", R"(.\x.har)", R"(C:\run\x.har)"},
        {"windows", '\\', R"(C:\run\sub)", R"(a\..\..\x.har)", R"(C:\run\x.har)"},
        {"windows", '\\', R"(C:\run\sub)", "../x.har", R"(C:\run\x.har)"},
        {"windows", '\\', R"(C:\run)", "sub/x.har", R"(C:\run\sub/x.har)"},
        {"unix", '/', "/home/run/", "data.har", "/home/run/data.har"},
        {"unix", '/', "/home/run", "/abs/x.har", "/abs/x.har"},
        {"unix", '/', "/home/run/sub", "./a/../../x.har", "/home/run/x.har"},
        {"unix", '/', "/", "x.har", "/x.har"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        std::string full = blanks(512);
        zvflpnFor(c.sep, c.os, c.dir, c.rel, full, err);
        EXPECT_TRUE(err.blank()) << c.dir << " + " << c.rel << ": " << err.text();
        EXPECT_EQ(trimmed(full), c.expected) << c.dir << " + " << c.rel;
    }
}

TEST_F(FileNames, PathBuilderRefusals)
{
    ErrMsg err;
    std::string full = blanks(512);
    // "C:" holds no separator, so ".." has no directory to climb out of; the terminal shows the
    // offending pair.
    zvflpnFor('\\', "windows", "C:", R"(..\x.har)", full, err);
    EXPECT_EQ(err.trimmed(), R"(E-Expect \ in DirectoryName here)");
    EXPECT_TRUE(terminalHas(" Making full path name. Illegal combination:"));
    EXPECT_TRUE(terminalHas(R"(DirectoryName="C:")"));

    err.clear();
    // A leading dot is accepted only as part of a step such as "./" or "../", so a Unix hidden
    // file name is refused.
    zvflpnFor('/', "unix", "/run", ".hidden", full, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected RelativeName starting with .");

    err.clear();
    zvflpnFor('/', "vms", "/run", "x", full, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected operating system: vms");
}

TEST_F(FileNames, PathBuilderNeverCutsAName)
{
    // 512 characters fit; 513 do not, and the full name is left blank.
    const std::string dir = "/" + std::string(500, 'd');
    ErrMsg err;
    std::string full = blanks(512);
    zvflpn(dir, std::string(10, 'r'), full, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(sigLen(full), 512u);

    zvflpn(dir, std::string(11, 'r'), full, err);
    EXPECT_TRUE(err.startsWith("E-Output name too long")) << err.text();
    // full still held the 512-character name from the call before, so blank here means the refusal
    // cleared it.
    EXPECT_TRUE(isBlank(full));
    EXPECT_TRUE(terminalHas("larger than the allowed maximum of"));

    // A result that fits 512 but not the caller's narrower text is refused,
    // not cut into the name of another file.
    err.clear();
    std::string narrow = blanks(260);
    // The joined name takes 1 + 290 + 1 + 5 = 297 characters: under 512, but over the 260 offered.
    zvflpn("/" + std::string(290, 'd'), "x.har", narrow, err);
    EXPECT_TRUE(err.startsWith("E-Output name too long")) << err.text();
    EXPECT_TRUE(isBlank(narrow));
}

TEST_F(FileNames, ShortNameAndQuotes)
{
    ErrMsg err;
    std::string s = blanks(20);
    zvshfn("/a/b/sim.har", s, err);
    EXPECT_EQ(trimmed(s), "sim.har");
    zvshfn("plain.har", s, err);
    EXPECT_EQ(trimmed(s), "plain.har");
    EXPECT_TRUE(err.blank());

    // The quotes come off only when the closing one is the last nonblank character and something
    // stands between them. In "a" b the second quote is not last, "" encloses nothing, and the
    // open-ended text has no second quote, so these three stay as they are.
    struct {
        std::string_view in;
        std::string_view out;
    } quoteCases[] = {
        {R"("my file.har"   )", "my file.har"},
        {R"("a" b)", R"("a" b)"},
        {R"(""   )", R"(""   )"},
        {R"("open ended)", R"("open ended)"},
        {"plain", "plain"},
    };
    for (const auto& c : quoteCases) {
        std::string t(c.in);
        zvomq(t, err);
        EXPECT_EQ(trimmed(t), trimmed(c.out)) << c.in;
    }

    std::string q = blanks(10);
    // Quotes are added only where blanks matter: an all-blank text becomes one quoted blank, "abc
    // " loses its trailing blanks and needs none, and "a b" is quoted for the blank inside.
    zvadqn("   ", q, err);
    EXPECT_EQ(trimmed(q), R"(" ")");
    zvadqn("abc  ", q, err);
    EXPECT_EQ(trimmed(q), "abc");
    zvadqn("a b", q, err);
    EXPECT_EQ(trimmed(q), R"("a b")");
    EXPECT_TRUE(err.blank());
    // The quoted form of a b takes 5 characters; with 3 the error is set and the text holds the
    // cut beginning.
    std::string tiny = blanks(3);
    zvadqn("a b", tiny, err);
    EXPECT_EQ(err.trimmed(), "E-OutputString too short");
    EXPECT_EQ(tiny, R"("a )");
}

TEST_F(FileNames, Suffixes)
{
    ErrMsg err;
    // zvomsf ignores letter case, so .CMF is removed by ".cmf".
    std::string n = padded("sim.CMF", 20);
    zvomsf(n, ".cmf", err);
    EXPECT_EQ(trimmed(n), "sim");
    // The whole name is the suffix; removing it would leave no name, so it is kept.
    n = padded(".cmf", 20);
    zvomsf(n, ".cmf", err);
    EXPECT_EQ(trimmed(n), ".cmf");
    // The text ends with a quote, not with .cmf, so the quotes have to go before the suffix can
    // match. The result comes back unquoted.
    n = padded(R"("my sim.cmf")", 20);
    zvomsf(n, ".cmf", err);
    EXPECT_EQ(trimmed(n), "my sim");
    EXPECT_TRUE(err.blank());

    std::string out = blanks(20);
    zvchsf("base.sl4", ".sl4", ".slc", out, err);
    EXPECT_EQ(trimmed(out), "base.slc");
    EXPECT_TRUE(err.blank());
    // Unlike zvomsf, zvchsf compares the suffix by letter case, so .SL4 does not match .sl4.
    zvchsf("base.SL4", ".sl4", ".slc", out, err);
    EXPECT_EQ(err.trimmed(), "E-OrigFileName does not end with OrigFileSuffix");
    err.clear();
    // "base.slc" needs 8 characters and 6 are offered.
    std::string small = blanks(6);
    zvchsf("base.sl4", ".sl4", ".slc", small, err);
    EXPECT_TRUE(err.isError());
}

TEST_F(FileNames, ExtensionOfTheLastComponentOnly)
{
    // Only a dot after the last slash starts an extension: run.new/sim gains .log, and the dot in
    // the directory is left alone. With several dots the last one counts, so a.b.c becomes
    // a.b.log.
    struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"sim.cmf", "sim.log"},
        {"run.new/sim", "run.new/sim.log"},
        {"run.new/sim.old", "run.new/sim.log"},
        {"a.b.c", "a.b.log"},
        {"plain", "plain.log"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        std::string out = blanks(40);
        // The input is padded to 30, so the new extension has to go after the last nonblank
        // character and not after the padding.
        zvcfe(padded(c.in, 30), ".log", out, err);
        EXPECT_TRUE(err.blank()) << c.in << ": " << err.text();
        EXPECT_EQ(trimmed(out), c.out) << c.in;
    }
    ErrMsg err;
    // "longname.log" is 12 characters long, more than the 8 available.
    std::string out = blanks(8);
    zvcfe("longname.x", ".log", out, err);
    EXPECT_EQ(err.trimmed(), "E-NEWFN not long enough");

    bool found = false;
    int pos = 0;
    // Positions count from 1, and 0 goes with not found. This is a plain search: it reports the
    // dot inside the directory part, which zvcfe passes over.
    zvfplc("run.new/sim", ".", found, pos, err);
    EXPECT_TRUE(found);
    EXPECT_EQ(pos, 4);
    zvfplc("abc", ".", found, pos, err);
    EXPECT_FALSE(found);
    EXPECT_EQ(pos, 0);
}

TEST_F(FileNames, TemporaryNamesAreTakenExclusively)
{
    // Numbers 1 and 2 are occupied, so the search has to step over them and settle on 3.
    touch("zvxx1.w5k");
    touch("zvxx2.w5k");
    ErrMsg err;
    std::string name = blanks(20);
    zvtmpn(".w5k", name, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(trimmed(name), "zvxx3.w5k");
    // The name is taken at once: a second run asking now gets another one.
    EXPECT_TRUE(fs::exists("zvxx3.w5k"));
    std::string second = blanks(20);
    zvtmpn(".w5k", second, err);
    EXPECT_EQ(trimmed(second), "zvxx4.w5k");

    // No file zvxx5.w5k exists; the number is skipped only because the name to avoid matches it
    // without regard to letter case. The result is therefore zvxx6.
    std::string avoid = padded("ZVXX5.W5K", 20);
    zvtmn2(".w5k", avoid, second, err);
    EXPECT_EQ(trimmed(second), "zvxx6.w5k");

    // Opening the reserved name "new" takes the file over: no deletion of
    // "an existing file", and the file is empty and open.
    int unit = 0;
    zvunit("new", unit, err);
    int opened = 0;
    clearOutput();
    opflpn(unit, name, "new", "formatted", opened, err);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(terminalHas("has been deleted"));
    clseq(unit, "keep", err);
    zvunit("end", unit, err);
    EXPECT_TRUE(err.blank()) << err.text();
    // Nothing was written between open and close, so the size is still 0.
    EXPECT_EQ(fs::file_size("zvxx3.w5k"), 0u);
}

// A reserved name is given back with its file, but only while the name
// still leads to the file the reservation made.
TEST_F(FileNames, AReservedNameGivenBackTakesOnlyItsOwnFile)
{
    ErrMsg err;
    std::string first = blanks(20);
    std::string second = blanks(20);
    zvtmpn(".w5k", first, err);
    zvtmpn(".w5k", second, err);
    ASSERT_TRUE(err.blank()) << err.text();
    // A reservation has two sides, the file on disk and the record that this run made it. Giving
    // the name back ends both.
    EXPECT_TRUE(isReservedTempName(first));
    giveBackTempName(first);
    EXPECT_FALSE(fs::exists(trimmed(first)));
    EXPECT_FALSE(isReservedTempName(first));

    // The rename leads the reserved file away and touch puts a different file under its name.
    // Giving back must then spare that file but still forget the reservation.
    fs::rename(trimmed(second), "moved.w5k");
    touch(trimmed(second));   // another file has come to bear the name
    giveBackTempName(second);
    EXPECT_TRUE(fs::exists(trimmed(second)));
    EXPECT_FALSE(isReservedTempName(second));
}

TEST_F(FileNames, TemporaryNamesNeverTakeAnotherFile)
{
    // Two-digit numbers drop one x, so the stem stays five characters long: zvxx9, then zvx10.
    // With 1 to 99 and zvxxx taken, no name is left and the call fails.
    for (int n = 1; n <= 99; ++n) touch((n < 10 ? "zvxx" : "zvx") + std::to_string(n) + ".w5k");
    touch("zvxxx.w5k");
    ErrMsg err;
    std::string name = blanks(20);
    zvtmpn(".w5k", name, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot find new temporary file name");
    // Still the single byte from touch: the file was neither emptied nor replaced.
    EXPECT_EQ(fs::file_size("zvxxx.w5k"), 1u);

    // Even the shortest name here, zvxx1.w5k, needs 9 characters, so 6 must give an error and not
    // a cut name.
    std::string tooSmall = blanks(6);
    err.clear();
    zvtmpn(".w5k", tooSmall, err);
    EXPECT_TRUE(err.isError());
}

TEST_F(FileNames, ModelNameRules)
{
    // Twelve characters pass and thirteen fail. The kind is matched without regard to case, and
    // the reason starts with the kind as given, its first letter made a capital: "set" gives "Set
    // names". With check false, X$ passes although its characters would be refused.
    struct {
        std::string_view kind;
        std::string_view name;
        bool check;
        bool valid;
        std::string_view why;
    } cases[] = {
        {"coefficient", "ABCDEFGHIJKL", true, true, ""},
        {"coefficient", "ABCDEFGHIJKLM", true, false, "Coefficient names are restricted to 12 characters."},
        {"Coefficient", "X@1", true, true, ""},
        {"coefficient", "a_b", true, true, ""},
        {"coefficient", "X$", true, false,
         R"(Coefficient names can contain only letters and digits, "_" or "@".)"},
        {"coefficient", "X$", false, true, ""},
        {"set", "", true, false, "Set names must begin with a letter."},
        {"LOGICAL FILE", "1abc", true, false, "LOGICAL FILE names must begin with a letter."},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        // Starts as the opposite of the expected answer, so a call that never sets valid fails the
        // test.
        bool valid = !c.valid;
        std::string why = blanks(80);
        zvchname(c.kind, c.name, c.check, valid, why, err);
        EXPECT_TRUE(err.blank()) << err.text();
        EXPECT_EQ(valid, c.valid) << c.kind << " " << c.name;
        // trimmed() of an all-blank text gives one blank, not an empty string, hence " " for a
        // valid name.
        EXPECT_EQ(trimmed(why), c.valid ? " " : c.why) << c.kind << " " << c.name;
    }
    ErrMsg err;
    // Starts true to show that an unknown kind also resets the answer to false.
    bool valid = true;
    std::string why = blanks(80);
    zvchname("widget", "abc", true, valid, why, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected TypeString: widget");
    EXPECT_FALSE(valid);
}

TEST_F(FileNames, DifferentNameQuestion)
{
    ErrMsg err;
    bool again = true;
    // With zvsrec(0) no question may be asked: the call sets an error and answers false without
    // needing any service.
    zvsrec(0);
    zvdfnm(again, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_FALSE(again);

    zvsrec(1);
    // One reply per question, in order: "n" declines a second try, and a blank reply counts as
    // yes.
    std::vector<std::string> answers{"n", " "};
    std::size_t next = 0;
    CommandFileServices svc;
    svc.ansck = [&](std::string& a, std::string_view, ErrMsg&) { assign(a, answers[next++]); };
    setCommandFileServices(svc);
    err.clear();
    zvdfnm(again, err);
    EXPECT_FALSE(again);
    EXPECT_TRUE(terminalHas("  (Not attempting again to open the file.)"));
    zvdfnm(again, err);
    EXPECT_TRUE(again);
    EXPECT_TRUE(err.blank());
    // The lambda refers to the locals answers and next, so it must be uninstalled before they go
    // out of scope.
    setCommandFileServices({});
}

TEST_F(FileNames, CmfReplacementGoesThroughTheCommandFileServices)
{
    ErrMsg err;
    std::string name = padded("<cmf>.sl4", 40);
    // No services are installed at this point, and pqecmf reports that as an error.
    pqecmf(name, err);
    EXPECT_EQ(err.trimmed(), "E-Command-file services not installed");

    CommandFileServices svc;
    // The two services share the work: pqcmrt supplies the root "sim" and its length 3, which
    // pqecmf passes on to zvreps as the replacement text.
    svc.pqcmrt = [](bool& ok, std::string& root, int& len, ErrMsg&) {
        ok = true;
        assign(root, "sim");
        len = 3;
    };
    svc.zvreps = [](std::string_view code, bool allowed, std::string_view repl, std::string& n, ErrMsg&) {
        EXPECT_EQ(code, "cmf");
        EXPECT_TRUE(allowed);
        EXPECT_EQ(repl, "sim");
        // substr(5) skips the five characters of "<cmf>", leaving ".sl4", so the name becomes
        // "sim.sl4".
        assign(n, std::string(repl) + std::string(trimmedView(n)).substr(5));
    };
    setCommandFileServices(svc);
    err.clear();
    pqecmf(name, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(trimmed(name), "sim.sl4");
    setCommandFileServices({});
}

TEST_F(FileNames, ReportFileLineNamesTheFileOfAUnit)
{
    ErrMsg err;
    zvsefo(0);
    int report = 0;
    zvunit("new", report, err);
    int opened = 0;
    opflpn(report, "report.txt", "new", "formatted", opened, err);
    ASSERT_EQ(opened, 1);
    int data = 0;
    zvunit("new", data, err);
    opflpn(data, "data.txt", "new", "formatted", opened, err);
    ASSERT_EQ(opened, 1);

    zvfnrp("Input", data, err);   // no Report file yet: nothing written
    zvsrpt(1, report);
    zvfnrp("Input", data, err);
    EXPECT_TRUE(err.blank()) << err.text();
    // Both files are closed before reading, so that lines still buffered have reached the disk.
    clseq(report, "keep", err);
    clseq(data, "keep", err);
    std::ifstream in("report.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Input = data.txt");
    // A second line would mean that the call made before zvsrpt had written something.
    EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
}  // namespace services
