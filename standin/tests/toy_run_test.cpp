// The toy program on the shared main program, started as a process the
// way users start the model programs: its log, exit code, files, and what
// the run leaves untouched.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_bytes.hpp"
#include "harray/checkedread.hpp"
#include "harray/realrecords.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"

namespace driver {
namespace {

namespace fs = std::filesystem;
using services::ErrMsg;

using services::testing::fileBytes;

class ToyRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("off", err);
        ASSERT_FALSE(err.isError());
        dir_ = tempDir();
        // The program finds its Auxiliary files beside itself.
        program_ = dir_ + "/drivertoy";
        fs::copy_file(ZV_DRIVERTOY, program_, fs::copy_options::overwrite_existing);
        writeAuxiliaryFiles();
        writeBaseData({"ONER"}, 2.5f);
    }

    // The toy's pair from its manifest.  The Table file also carries the
    // fixed sets' element names ("STEL"), which the start-up parks in the
    // temporary elements file.
    void writeAuxiliaryFiles(const std::string& creation = "")
    {
        ErrMsg err;
        standin::Manifest m;
        standin::Derived d;
        standin::loadManifest(ZV_TOY_MANIFEST, m, err);
        ASSERT_FALSE(err.isError()) << err.text();
        if (!creation.empty()) m.program.creation = creation;
        standin::deriveAll(m, d, err);
        ASSERT_FALSE(err.isError()) << err.text();
        standin::RecordMap map;
        int u = harray::testing::openUnit(dir_ + "/drivertoy.axs", true, false);
        standin::writeStatementHead(u, m, d, "", map, err);
        if (!err.isError()) standin::writeStatementRecords(u, m, d, map, err);
        harray::testing::closeUnit(u);
        ASSERT_FALSE(err.isError()) << err.text();
        u = harray::testing::openUnit(dir_ + "/drivertoy.axt", true);
        standin::writeTableFile(u, m, d, "", err);
        if (!err.isError()) {
            const std::vector<std::string> names = d.sets.stel;
            harray::putcv(u, "STEL", names, 12, 1, static_cast<std::int32_t>(names.size()), 12, "Set elements", err);
        }
        harray::testing::closeUnit(u);
        ASSERT_FALSE(err.isError()) << err.text();
    }

    void writeBaseData(const std::vector<std::string>& headers, float value)
    {
        ErrMsg err;
        const int u = harray::testing::openUnit(dir_ + "/base.har", true);
        const std::vector<float> v{value};
        for (const auto& h : headers) harray::putrv(u, h, v, 1, 1, 1, "One value per stage", err);
        harray::testing::closeUnit(u);
        ASSERT_FALSE(err.isError()) << err.text();
    }

    void writeCommandFile(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> lines = {"file BASEDATA = base.har ;", "file RESULTS = out.har ;",
                                          "log file = toy.log ;"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        writeTextFile(dir_ + "/toy.cmf", lines);
    }

    services::testing::ProcessResult run(std::vector<std::string> args)
    {
        return services::testing::runProcess({program_, std::move(args), dir_, "", "", false});
    }

    // The value of the one-element real array at header on a Header Array file.
    float valueAt(const std::string& file, const std::string& header)
    {
        ErrMsg err;
        const int u = harray::testing::openUnit(dir_ + "/" + file, false);
        if (u == 0) {
            std::string listing;
            for (const auto& e : fs::directory_iterator(dir_)) listing += " " + e.path().filename().string();
            ADD_FAILURE() << file << " not written; the directory holds" << listing;
            return -1.0f;
        }
        std::vector<float> v(1, -1.0f);
        std::vector<float> work(1, 0.0f);
        std::string longName(70, ' ');
        harray::fgtr7c(u, header, v, harray::kOnes7, harray::kOnes7, harray::kOnes7, 0, longName, work, 1, err);
        harray::testing::closeUnit(u);
        EXPECT_FALSE(err.isError()) << err.text();
        return v[0];
    }

    std::string dir_;
    std::string program_;
};

std::size_t countOf(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
}

TEST_F(ToyRun, BothPassesRunAndTheResultIsWritten)
{
    writeCommandFile();
    const auto r = run({"-cmf", "toy.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto prelim = r.output.find(" --->  Beginning the preliminary pass (aimed at sets and subsets).");
    const auto reads = r.output.find(" --->  Beginning the reads, formulas (etc).");
    ASSERT_NE(prelim, std::string::npos) << r.output;
    ASSERT_NE(reads, std::string::npos) << r.output;
    EXPECT_LT(prelim, reads);
    EXPECT_NE(r.output.find("     o can carry out 1 WRITEs"), std::string::npos);
    EXPECT_EQ(r.output.find("subinterval number"), std::string::npos);
    EXPECT_EQ(r.output.find("Beginning pass number"), std::string::npos);
    EXPECT_FLOAT_EQ(valueAt("out.har", "ONEV"), 2.5f) << r.output;
    EXPECT_TRUE(fs::exists(dir_ + "/toy.log"));
}

TEST_F(ToyRun, CpuReportsEachPassOnceAndTheTotalOnce)
{
    writeCommandFile({"CPU = yes ;"});
    const auto r = run({"-cmf", "toy.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(countOf(r.output, "[CPU for reads, formulas etc is"), 2u) << r.output;
    EXPECT_EQ(countOf(r.output, "[CPU for all of this 1-step calculation is"), 1u);
    EXPECT_EQ(countOf(r.output, " [Total CPU is"), 1u);
}

// An extra statement of the Command file is compiled at start-up and
// carried out after the drivers, in the statement pass.
TEST_F(ToyRun, ExtraTransferOfTheCommandFile)
{
    writeCommandFile({"xtransfer \"ONER\" from file BASEDATA to file RESULTS ;"});
    const auto r = run({"-cmf", "toy.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FLOAT_EQ(valueAt("out.har", "ONEV"), 2.5f);
    EXPECT_FLOAT_EQ(valueAt("out.har", "ONER"), 2.5f) << r.output;
    // The compiled statements are a work file of the run: gone at its end.
    EXPECT_FALSE(fs::exists(dir_ + "/toy.exs"));
}

// The start-up's table sizes keep 50 entries of room for the run's own
// statements unless debug switch 165 is set.
TEST_F(ToyRun, TableMarginsFollowDebugSwitch165)
{
    writeCommandFile();
    const auto withMargins = run({"-cmf", "toy.cmf", "-deb=81"});
    ASSERT_EQ(withMargins.exitCode, 0) << withMargins.output;
    EXPECT_NE(withMargins.output.find("[NUMST=1, MMNST=51]"), std::string::npos) << withMargins.output;
    EXPECT_NE(withMargins.output.find("[NUMIG=3, MMNIG=103]"), std::string::npos) << withMargins.output;
    const auto without = run({"-cmf", "toy.cmf", "-deb=81", "-deb=165"});
    ASSERT_EQ(without.exitCode, 0) << without.output;
    EXPECT_NE(without.output.find("[NUMST=1, MMNST=1]"), std::string::npos) << without.output;
    EXPECT_NE(without.output.find("[NUMIG=3, MMNIG=3]"), std::string::npos);
    EXPECT_NE(without.output.find("[NUMSS=0, MMNSS=1]"), std::string::npos);   // never below 1
}

// Auxiliary files of another compilation stop the run, unless debug
// switch 26 is set on the command line.
TEST_F(ToyRun, AuxiliaryFilesOfAnotherCompilation)
{
    writeAuxiliaryFiles("at 11:11:11 on 21-MAY-2014");
    writeCommandFile();
    const auto refused = run({"-cmf", "toy.cmf"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("E-PG date problem"), std::string::npos) << refused.output;
    const auto accepted = run({"-cmf", "toy.cmf", "-deb=26"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.output;
    EXPECT_FLOAT_EQ(valueAt("out.har", "ONEV"), 2.5f);
}

// What a data program cannot do is said and the run goes on.
TEST_F(ToyRun, WhatADataProgramIgnoresIsSaidAndTheRunGoesOn)
{
    writeCommandFile({"servants = 1 ;"});
    const auto r = run({"-cmf", "toy.cmf", "-nps"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("INFORMATION. Ignoring servants statement in Command"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[Will not be a master.]"), std::string::npos);
    EXPECT_NE(r.output.find("[Postsim processing suppressed (from command line)]"), std::string::npos);
    EXPECT_FLOAT_EQ(valueAt("out.har", "ONEV"), 2.5f);
}

// A model whose statements are marked post-simulation: a data program
// says once that it ignores them and carries out the run as usual.
TEST_F(ToyRun, PostSimulationStatementsAreIgnoredWithOneWarning)
{
    // The stand-in marks no statement post-simulation; mark the first one
    // ("IGPS", one letter per statement, on the Table file).
    const std::string axt = dir_ + "/drivertoy.axt";
    std::string bytes = fileBytes(axt);
    const auto head = bytes.find("IGPS");
    ASSERT_NE(head, std::string::npos);
    const auto next = bytes.find("IGTN", head);
    const auto letters = bytes.find("nnn", head);   // one letter per statement
    ASSERT_LT(letters, next);
    bytes[letters] = 'y';
    std::ofstream(axt, std::ios::binary | std::ios::trunc) << bytes;

    writeCommandFile();
    const auto r = run({"-cmf", "toy.cmf"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(countOf(r.output, "%%WARNING."), 1u) << r.output;
    EXPECT_EQ(countOf(r.output, "There are no EQUATIONs or UPDATEs so the postsim"), 1u) << r.output;
    EXPECT_NE(r.output.find("statements will be ignored."), std::string::npos);
    EXPECT_FLOAT_EQ(valueAt("out.har", "ONEV"), 2.5f);
}

// Progress lines: the preliminary pass says what it reads; the statement
// pass of a data program is silent unless all activity is echoed.
TEST_F(ToyRun, StatementPassEchoesOnlyWithEchoAllActivity)
{
    writeCommandFile();
    const auto quiet = run({"-cmf", "toy.cmf"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    writeCommandFile({"eaa = yes ;"});
    const auto loud = run({"-cmf", "toy.cmf"});
    ASSERT_EQ(loud.exitCode, 0) << loud.output;
    const std::string pass = "Beginning the reads, formulas (etc).";
    const auto tail = [&](const std::string& out) { return out.substr(out.find(pass)); };
    EXPECT_EQ(countOf(tail(quiet.output), "Reading 'ONE"), 0u) << quiet.output;
    EXPECT_EQ(countOf(tail(loud.output), "Reading 'ONE"), 1u) << loud.output;
}

// Every failure leaves through the error exit: the trace of the main
// program, its exit code, and no input of the run changed.
TEST_F(ToyRun, FailuresEndWithTheirExitCodeAndLeaveTheInputsAlone)
{
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::vector<std::string> base;   // headers of the data base
        std::string message;
    };
    const std::vector<Case> cases = {
        {"option without -cmf", {"-shm"}, {"ONER"}, R"(E-Options on command line allowed only if also have "-cmf")"},
        {"bad option value", {"-cmf", "toy.cmf", "-si=x"}, {"ONER"}, "E-si string not a positive integer"},
        {"missing header", {"-cmf", "toy.cmf"}, {"XXXX"}, "PQPROG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeCommandFile();
        writeBaseData(c.base, 2.5f);
        const std::string cmf = fileBytes(dir_ + "/toy.cmf");
        const std::string base = fileBytes(dir_ + "/base.har");
        const std::string axs = fileBytes(dir_ + "/drivertoy.axs");
        const auto r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("(ERROR RETURN FROM ROUTINE: PQPROG)"), std::string::npos) << r.output;
        EXPECT_EQ(fileBytes(dir_ + "/toy.cmf"), cmf);
        EXPECT_EQ(fileBytes(dir_ + "/base.har"), base);
        EXPECT_EQ(fileBytes(dir_ + "/drivertoy.axs"), axs);
        fs::remove(dir_ + "/out.har");
    }
}

}  // namespace
}  // namespace driver
