// Every folder's installer is called by the shared main program.  A
// routine reached through a seam table whose installer the start-up
// forgot fails only when a run first needs it (an extra statement with a
// set expression once stopped every program that way), and the folders'
// own tests install their entries by hand, so nothing else would notice.
#include <cfenv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/identities.hpp"
#include "command/runfiles.hpp"
#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "modelaccess/storage.hpp"
#include "services/arith.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "statements/seams.hpp"
#include "tables/modelaccess.hpp"
#include "tables/upperservices.hpp"

namespace driver {
namespace {

namespace fs = std::filesystem;
using services::ErrMsg;

constexpr blocks::ProgramIdentity kIdentity{
    "drivertoy", "<drivertoy 20-MAY-2014>                                               ",
    "at 10:00:00 on 20-MAY-2014              ", "drivertoy.tab"};

// An arithmetic problem reported by the run services needs the manual
// references' entry: without it the report is an internal error.
ErrMsg arithmeticReport()
{
    volatile float zero = 0.0f;
    volatile float q = 1.0f / zero;
    static_cast<void>(q);
    std::feraiseexcept(FE_DIVBYZERO);
    int found = 0;
    ErrMsg err;
    services::zvapw2("in the installer test", "", 0, found, err);
    std::feclearexcept(FE_ALL_EXCEPT);
    return err;
}

// Opening an existing Header Array file reads its creation records through
// the Header Array folder's entry: a damaged creation record then draws a
// warning, where without the entry nothing is read.
bool creationRecordsRead()
{
    harray::testing::FileBytes f;
    harray::testing::addV1Header(f, "XXCR", "1C", "FULL", "CREATION INFORMATION", {3, 70});
    harray::testing::addStrings(f, {"a", "b", "c"}, 70, 10);
    harray::testing::writeFile("probe.har", f.bytes());
    ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    int opened = 0;
    services::opflpn(unit, "probe.har", "old", "header", opened, err);
    const bool warned = err.trimmed() == "W-Problem reading Creation Information";
    ErrMsg closing;
    services::clseq(unit, "keep", closing);
    services::zvunit("end", unit, closing);
    return warned;
}

// One row a folder: how to take its entries away, and whether they are
// there again.
struct Installer {
    const char* folder;
    std::function<void()> clear;
    std::function<bool()> installed;
};

const std::vector<Installer>& installers()
{
    static const std::vector<Installer> rows{
        {"command",
         [] {
             services::CommandFileServices none;
             services::setCommandFileServices(none);
         },
         [] { return static_cast<bool>(services::commandFileServices().pqoutck); }},
        {"harray", [] { services::setCreationRecordReader(nullptr); }, creationRecordsRead},
        {"manref", [] { services::setManualReference(nullptr); },
         [] { return !arithmeticReport().isError(); }},
        {"statements", [] { services::setStatementErrorReporter(nullptr); }, nullptr},
        {"sets", [] { statements::statementServices().pqstexp = nullptr; },
         [] { return static_cast<bool>(statements::statementServices().pqstexp); }},
        {"auxfiles", [] { command::runFileServices().rmodel = nullptr; },
         [] { return static_cast<bool>(command::runFileServices().rmodel); }},
        {"modelaccess",
         [] {
             tables::ModelAccessServices s = tables::modelAccessServices();
             s.ssctri = nullptr;
             tables::setModelAccessServices(s);
             statements::statementServices().pqwcvv = nullptr;
         },
         [] {
             return static_cast<bool>(tables::modelAccessServices().ssctri) &&
                    static_cast<bool>(statements::statementServices().pqwcvv);
         }},
        {"closure",
         [] {
             tables::UpperServices t = tables::upperServices();
             t.zvcnta = nullptr;
             tables::setUpperServices(t);
             statements::statementServices().zvatc2 = nullptr;
             modelaccess::UpperServices m = modelaccess::upperServices();
             m.zveqn0 = nullptr;
             modelaccess::setUpperServices(m);
         },
         [] {
             return static_cast<bool>(tables::upperServices().zvcnta) &&
                    static_cast<bool>(statements::statementServices().zvatc2) &&
                    static_cast<bool>(modelaccess::upperServices().zveqn0);
         }},
        {"linear",
         [] {
             tables::UpperServices t = tables::upperServices();
             t.pqrcbf = nullptr;
             tables::setUpperServices(t);
         },
         [] { return static_cast<bool>(tables::upperServices().pqrcbf); }},
        {"results", [] { statements::statementServices().pqcuv = nullptr; },
         [] { return static_cast<bool>(statements::statementServices().pqcuv); }},
        // Fills no entry yet: the source check below keeps its call.
        {"multistep", [] {}, nullptr},
    };
    return rows;
}

class Installers : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }

    // The shared main program on a program of no drivers, whose Command
    // file is missing: the run stops at its start, after the installers.
    int runToTheStart()
    {
        ProgramDescriptor program;
        program.name = "drivertoy";
        program.nameCopy = "drivertoy";
        program.identity = &kIdentity;
        program.procedures.zveqn1 = &modelaccess::zveqn1Empty;
        services::setProgramArguments({"-cmf", "nothere.cmf"});
        return expectExit([&] { runProgram(program); });
    }
};

class FolderInstaller : public Installers, public ::testing::WithParamInterface<std::size_t> {};

// A folder's entries, taken away, are there again once the main program
// has started.
TEST_P(FolderInstaller, IsCalledByTheMainProgram)
{
    const Installer& row = installers()[GetParam()];
    row.clear();
    ASSERT_FALSE(row.installed()) << "the entries could not be taken away";
    static_cast<void>(runToTheStart());
    EXPECT_TRUE(row.installed()) << row.folder << "::install() was not called by runProgram";
}

std::vector<std::size_t> observableRows()
{
    std::vector<std::size_t> rows;
    for (std::size_t k = 0; k < installers().size(); ++k)
        if (installers()[k].installed) rows.push_back(k);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderInstaller, ::testing::ValuesIn(observableRows()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(installers()[info.param].folder);
                         });

// The body of runProgram in the main program's source.
std::string runProgramBody()
{
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/driver/mainprogram.cpp");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto start = text.find("\nvoid runProgram(");
    if (start == std::string::npos) return "";
    const auto end = text.find("\n}\n", start);
    // The code only: a call commented out is no call.
    std::istringstream lines(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string body, line;
    while (std::getline(lines, line)) body += line.substr(0, line.find("//")) + "\n";
    return body;
}

// Every folder with an installer is in the table above and is called by
// runProgram, so that a folder that gains one later (the linear solver's,
// say) fails here until the start-up calls it.
TEST_F(Installers, EveryFolderWithAnInstallerIsCalledAndListed)
{
    const std::string body = runProgramBody();
    ASSERT_FALSE(body.empty()) << "runProgram not found in driver/mainprogram.cpp";
    std::set<std::string> listed;
    for (const Installer& row : installers()) listed.insert(row.folder);
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(ZV_SOURCE_DIR)) {
        if (!entry.is_directory() || !fs::exists(entry.path() / "install.hpp")) continue;
        const std::string folder = entry.path().filename().string();
        found.insert(folder);
        EXPECT_NE(body.find(folder + "::install();"), std::string::npos)
            << "runProgram does not call " << folder << "::install()";
        EXPECT_EQ(listed.count(folder), 1u) << folder << " has an installer the table of this test lacks";
    }
    EXPECT_EQ(found, listed);
}

}  // namespace
}  // namespace driver
