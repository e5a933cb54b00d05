// The lines of an open the system refuses, through whole toysim runs:
// each names the file that failed, gives the system's words, and advises
// only what the error supports.  The fault seam refuses the opens of one
// file ("open:TEXT:N:ERR", from its N-th open on), for each error a
// machine meets there (no descriptor or memory left, a sick or full disk,
// a file system turned read-only), at each kind of open: the reopen of a
// reserved temporary name (the set elements' file), a new direct-access
// work file (Gragg's DWK file), an input, the log, the first open of a
// staged output (the updated data's test open, which makes its
// temporary), the update after the extrapolation, which reads the run's
// staged new updated file under its temporary name, and a work file the
// program opens on its own (the condensation's CND work file).  And a staged temporary removed mid-run is named
// as the temporary, not as the final name, whose earlier file is there.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

class ToyRefusedOpens : public services::testing::RunFixture {
protected:
    // The example in a fresh folder, its Gragg form where `gragg`, with
    // the lines `more` added.
    fs::path example(const std::string& name, bool gragg = false, const std::vector<std::string>& more = {})
    {
        const fs::path dir = tempPath(name);
        fs::create_directories(dir);
        fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / "basedata.har", dir / "basedata.har");
        std::ifstream in(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf");
        std::ofstream out(dir / "toysim.cmf");
        for (std::string line; std::getline(in, line);)
            out << (gragg && line == "method = euler ;" ? "method = gragg ;" : line) << "\n";
        for (const std::string& line : more) out << line << "\n";
        return dir;
    }
    services::testing::ProcessEnd run(const fs::path& dir, const std::string& fault)
    {
        services::testing::RunningProcess p =
            services::testing::startProcessWithFault(toysim::testing::toysimIn(dir), fault, dir.string() + ".out");
        return services::testing::waitProcess(p);
    }
};

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The advice lines, each of which only some errors support.
const char* const kAdvice[] = {"does not exist",   "not a legal file name",   "in use in another",
                               "owned by another", "writing is not permitted", "several other reasons"};

TEST_F(ToyRefusedOpens, NameTheFileGiveTheSystemsWordsAndOnlyTheAdviceTheErrorSupports)
{
    // The system's words after the general open's line.
    constexpr const char* kRunTimeWords = "%% C++ run-time library error message is:\n ";
    struct Where {
        const char* file;   // the end of the name whose opens fail
        int open;           // from its open of that number on
        bool gragg;
        const char* said;   // the line that names the file
        const char* made;   // the advice of a refusal of access there ("": none)
        const char* words;  // what comes right before the system's words
    };
    const Where wheres[] = {
        {".el2", 1, false, "**UNABLE TO OPEN FILE 'zvxx1.el2'.", "writing is not permitted", kRunTimeWords},
        {".dwk", 1, true, "**UNABLE TO OPEN FILE 'toysim.dwk'.", "writing is not permitted", kRunTimeWords},
        {"basedata.har", 1, false, "%% UNABLE TO OPEN EXISTING FILE 'basedata.har'.", "owned by another", kRunTimeWords},
        {"toysim.log", 1, false, "%% UNABLE TO CREATE NEW FILE 'toysim.log'.", "writing is not permitted", kRunTimeWords},
        {"basedata-upd.har", 1, false, "(Unable to create or replace file 'basedata-upd.har'.)", "", "\n   ("},
        {"basedata-upd.har", 2, false, "%% UNABLE TO OPEN EXISTING FILE 'basedata-upd.har.zvnew", "owned by another",
         kRunTimeWords},
        {"toysim.cdk", 1, false, "%% UNABLE TO CREATE NEW FILE 'toysim.cdk'.", "writing is not permitted", kRunTimeWords},
    };
    struct Error {
        const char* name;
        const char* words;
    };
    const Error errors[] = {{"EMFILE", "Too many open files"},
                            {"ENOMEM", "Cannot allocate memory"},
                            {"EIO", "Input/output error"},
                            {"ENOSPC", "No space left on device"},
                            {"EROFS", "Read-only file system"}};
    int k = 0;
    for (const Where& w : wheres) {
        for (const Error& e : errors) {
            const std::string fault = "open:" + std::string(w.file) + ":" + std::to_string(w.open) + ":" + e.name;
            SCOPED_TRACE(fault);
            const services::testing::ProcessEnd end = run(example("run" + std::to_string(++k), w.gragg), fault);
            ASSERT_TRUE(has(end.output, "[ZV_IO_FAULT: open " + std::to_string(w.open) + " of '")) << end.output;
            EXPECT_EQ(end.exitCode, 1) << end.output;
            EXPECT_TRUE(has(end.output, w.said)) << end.output;
            EXPECT_TRUE(has(end.output, std::string(w.words) + e.words)) << end.output;
            EXPECT_TRUE(has(end.output, "   (E-")) << end.output;
            EXPECT_FALSE(has(end.output, "A fatal error has occurred")) << end.output;
            // A refusal of access may say what refused it; nothing else
            // advises anything.
            for (const char* advice : kAdvice)
                EXPECT_EQ(has(end.output, advice), std::string(e.name) == "EROFS" && std::string(advice) == w.made)
                    << advice << "\n"
                    << end.output;
        }
    }
}

// The opens of the intermediate versions of the data (".ud5" to ".ud9":
// made, read back by the extrapolation and by the next subinterval), at
// each open of each version in turn, refused with each error a machine
// meets there: the lines name the file, and the run leaves no version but
// those its last subinterval to end wrote, which it names.  (A version the
// run could not open again to delete it stayed, named by no line and in
// no journal: the refused one, and another updated file's version of the
// same calculation.)
TEST_F(ToyRefusedOpens, ARefusedOpenOfAVersionLeavesNoVersionButThoseNamed)
{
    const char* const errors[] = {"EIO", "EMFILE", "ENOSPC", "EROFS", "ENOMEM", "EACCES"};
    int k = 0;
    int versions = 0;   // the versions refused at more than one open
    for (const std::string& suffix : standin::testing::versionSuffixes()) {
        int refused = 0;
        for (int n = 1;; ++n) {
            const std::string fault = "open:" + suffix + ":" + std::to_string(n) + ":" + errors[(n - 1) % 6];
            SCOPED_TRACE(fault);
            const fs::path dir = example("version" + std::to_string(++k), false, {"subintervals = 2 ;"});
            const services::testing::ProcessEnd end = run(dir, fault);
            const std::size_t at = end.output.find("[ZV_IO_FAULT: open ");
            if (at == std::string::npos) break;
            ++refused;
            // The file refused, as the fault's line gives it, named after it.
            const std::size_t from = end.output.find('\'', at) + 1;
            const std::string file = end.output.substr(from, end.output.find('\'', from) - from);
            EXPECT_NE(end.output.find("'" + file + "'.", at + 1), std::string::npos) << end.output;
            EXPECT_TRUE(end.exitCode == 0 || end.exitCode == 1) << end.output;
            EXPECT_FALSE(has(end.output, "A fatal error has occurred")) << end.output;
            EXPECT_EQ(standin::testing::workFilesLeft(dir), standin::testing::versionsSaidKept(end.output))
                << end.output;
            std::error_code ec;
            fs::remove_all(dir, ec);
            if (HasFailure()) return;
        }
        if (refused > 1) ++versions;
    }
    // Three calculations' versions and one between the subintervals, each
    // refused at several of its opens.
    EXPECT_EQ(versions, 4);
}

// The staged new updated file's temporary removed while the run goes on
// (held once it has listed a work file it makes after the temporary): the
// update after the extrapolation cannot open it, and the lines name the
// temporary, the file that failed, not the final name, where the earlier
// run's file stays as it was.
TEST_F(ToyRefusedOpens, AStagedTemporaryRemovedMidRunIsNamedAsTheTemporary)
{
    const fs::path dir = example("removed");
    ASSERT_EQ(run(dir, "").exitCode, 0);
    const services::testing::FileSeen earlier = services::testing::fileSeen(dir.string(), "basedata-upd.har");
    services::testing::RunningProcess p = services::testing::startProcessWithFault(
        toysim::testing::toysimIn(dir), "listed:toysim-term.ud5:stop", dir.string() + ".out");
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(p));
    std::string temporary;
    for (const std::string& name : services::testing::namesIn(dir.string()))
        if (name.starts_with("basedata-upd.har.zvnew")) temporary = name;
    EXPECT_FALSE(temporary.empty());
    if (!temporary.empty()) fs::remove(dir / temporary);
    ASSERT_EQ(::kill(p.pid, SIGCONT), 0);
    const services::testing::ProcessEnd end = services::testing::waitProcess(p);
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_TRUE(has(end.output, "(Beginning the update after the extrapolation.)\n  \n  %% UNABLE TO OPEN EXISTING FILE '" +
                                    temporary + "'.\n   (This run's new 'basedata-upd.har',"))
        << end.output;
    EXPECT_TRUE(has(end.output, "It seems that the file does not exist.")) << end.output;
    EXPECT_FALSE(has(end.output, "EXISTING FILE 'basedata-upd.har'.")) << end.output;
    EXPECT_EQ(services::testing::fileSeen(dir.string(), "basedata-upd.har"), earlier);
}

}  // namespace
