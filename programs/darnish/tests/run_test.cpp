// A whole darnish run on synthdb's micro data base, started as a process:
// what its log says, what its options add, which statements it carries
// out, the set ENDWS_COMM it makes, and the files it must leave alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/tests/support/runoutput.hpp"
#include "programs/darnish/tests/support/darnish_run.hpp"

namespace {

using darnish::testing::fileBytes;

std::size_t countOf(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
}

// Whether the run, after the options screen (which lists the option of
// several subintervals), says anything of subintervals or numbered passes.
bool speaksOfSubintervalsOrPassNumbers(const std::string& text)
{
    const auto screenEnd = text.find("Finish option selection");
    const std::string run = text.substr(screenEnd == std::string::npos ? 0 : screenEnd);
    return run.find("subinterval") != std::string::npos || run.find("Subinterval") != std::string::npos ||
           run.find("pass number") != std::string::npos || run.find("Beginning pass") != std::string::npos;
}

class DarnishMicroRun : public darnish::testing::DarnishRunTest {
protected:
    // synthdb's micro data base in a fresh folder, the lines added to its
    // Command file, and darnish run there (the built program unless given).
    services::testing::ProcessResult run(const std::string& name, const std::vector<std::string>& lines)
    {
        dir_ = darnish::testing::freshRunDir(name);
        darnish::testing::writeDataBase(dir_, "micro");
        darnish::testing::appendToCommandFile(dir_, lines);
        return darnish::testing::runDarnish(dir_, {"-cmf", "darnish.cmf"});
    }
    std::string dir_;
};

const std::string kPreliminary = " --->  Beginning the preliminary pass (aimed at sets and subsets).";
const std::string kStatements = " --->  Beginning the reads, formulas (etc).";

// An ordinary run: both passes announced in order, each after a blank line,
// the start-up list with its 21 writes, nothing about subintervals or pass
// numbers, the same on the terminal and in the log; and no input of the
// run, the program's Auxiliary files included, changed by it.
TEST_F(DarnishMicroRun, LogOfAnOrdinaryRunAndItsInputsLeftAlone)
{
    const std::string axs = fileBytes(std::string(ZV_DARNISH) + ".axs");
    const std::string axt = fileBytes(std::string(ZV_DARNISH) + ".axt");
    ASSERT_FALSE(axs.empty() || axt.empty());
    dir_ = darnish::testing::freshRunDir("log");
    darnish::testing::writeDataBase(dir_, "micro");
    const auto inputs = darnish::testing::folderBytes(dir_);
    const auto r = darnish::testing::runDarnish(dir_, {"-cmf", "darnish.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string log = fileBytes(dir_ + "/darnish.log");
    for (const auto* text : {&r.output, &log}) {
        SCOPED_TRACE(text == &log ? "log file" : "terminal");
        const auto prelim = text->find(kPreliminary), statements = text->find(kStatements);
        ASSERT_NE(prelim, std::string::npos) << *text;
        ASSERT_NE(statements, std::string::npos) << *text;
        EXPECT_LT(prelim, statements);
        for (const auto at : {prelim, statements}) {
            // The line before is blank.
            const auto lineStart = text->rfind('\n', at);
            const auto before = text->rfind('\n', lineStart - 1);
            EXPECT_EQ(text->find_first_not_of(' ', before + 1), lineStart) << text->substr(before, at - before);
        }
        EXPECT_EQ(countOf(*text, kPreliminary), 1u);
        EXPECT_EQ(countOf(*text, kStatements), 1u);
        EXPECT_FALSE(speaksOfSubintervalsOrPassNumbers(*text)) << *text;
    }
    EXPECT_NE(r.output.find("     o can carry out 21 WRITEs\n"), std::string::npos) << r.output;
    EXPECT_EQ(countOf(r.output, "can carry out"), 1u);
    EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos);
    for (const auto& [name, bytes] : inputs)
        EXPECT_EQ(fileBytes(dir_ + "/" + name), bytes) << name << " was changed by the run";
    EXPECT_EQ(fileBytes(std::string(ZV_DARNISH) + ".axs"), axs);
    EXPECT_EQ(fileBytes(std::string(ZV_DARNISH) + ".axt"), axt);
}

// With option CPU each of the two passes reports the CPU of its reads and
// formulas, and the calculation and the run report theirs once.
TEST_F(DarnishMicroRun, CpuOptionReportsEachPassOnce)
{
    const auto r = run("cpu", {"CPU = yes ;"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(countOf(r.output, "[CPU for reads, formulas etc is"), 2u) << r.output;
    EXPECT_EQ(countOf(r.output, "[CPU for all of this 1-step calculation is"), 1u) << r.output;
    EXPECT_EQ(countOf(r.output, " [Total CPU is "), 1u) << r.output;
    EXPECT_FALSE(speaksOfSubintervalsOrPassNumbers(r.output)) << r.output;
}

// The ordinary run selects every formula: with all activity echoed, the
// statement pass announces the 69 formulas of drivers 2 to 5, in the
// model's order; the set formula of ENDWS_COMM belongs to the preliminary
// pass alone and is announced there once.
TEST_F(DarnishMicroRun, EveryFormulaIsCarriedOut)
{
    const auto r = run("selection", {"eaa = yes ;"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::pair<const char*, int>> runs = {
        {"VFA", 2},       {"VOA", 2},         {"VDM", 1},       {"VOM", 4},       {"OTP_SHR", 1},
        {"SHOTP", 2},     {"SHR_ENDW", 14},   {"SHK_ENDW", 2},  {"SHR_INT", 14},  {"SHK_INT", 2},
        {"PO_TAX", 1},    {"SHR_OUT", 1},     {"SHR_LAND", 1},  {"SHR_CAP", 1},   {"SHR_UNSKILD", 1},
        {"SHR_SKILD", 1}, {"SHR_INTER", 1},   {"POSCT", 2},     {"SHK_OUT", 2},   {"SHK_INTER", 2},
        {"SHK_LAND", 2},  {"SHK_UNSK", 2},    {"SHK_SKILD", 2}, {"SHK_CAP", 2},   {"TFSFP_L", 1},
        {"TFSFP", 1},     {"TFSFP2_L", 1},    {"TFSFP2", 1}};
    std::vector<std::string> expected;
    for (const auto& [name, count] : runs) expected.insert(expected.end(), static_cast<std::size_t>(count), name);
    ASSERT_EQ(expected.size(), 69u);

    const auto pass = r.output.find(kStatements);
    ASSERT_NE(pass, std::string::npos) << r.output;
    EXPECT_EQ(driver::testing::formulasOfStatementPass(r.output), expected) << r.output.substr(pass);
    const std::string setFormula = "Formula for set 'ENDWS_COMM'";
    EXPECT_EQ(countOf(r.output, setFormula), 1u);
    EXPECT_LT(r.output.find(setFormula), pass);
}

// With c00001 = (3, 0, -1, 5), as micro has it, ENDWS_COMM holds elements 1
// and 4 of set 6 and subset 10 maps its elements to 1 and 4.  The writes
// run after the statement pass, so they also show that the pass left the
// set and its mapping as the preliminary pass made them.
TEST_F(DarnishMicroRun, EndwsCommHoldsTheElementsWithPositiveFlags)
{
    const auto r = run("endws",
                       {R"(xwrite (set) ENDWS_COMM to file RESULTS header "XEND" ;)",
                        R"(xwrite (all,e,ENDWS_COMM)(all,r,REG) c00004(e,r) to file RESULTS header "XC04" ;)"});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    darnish::testing::HarFile base(dir_ + "/basedata.har"), sets(dir_ + "/sets.har"), results(dir_ + "/results.har");
    EXPECT_EQ(base.integers("H001"), (std::vector<std::int32_t>{3, 0, -1, 5}));
    const auto endowments = sets.names("FAC");
    ASSERT_EQ(endowments.size(), 4u);
    EXPECT_EQ(results.names("XEND"), (std::vector<std::string>{endowments[0], endowments[3]}));

    // The rows written through subset 10 are rows 1 and 4 of c00004, whose
    // four rows all differ, so that another mapping could not pass.
    const auto whole = base.array("H004"), through = results.array("XC04");
    ASSERT_EQ(whole.dims.size(), 2u);
    ASSERT_EQ(through.dims, (std::vector<std::int32_t>{2, whole.dims[1]}));
    const auto row = [](const darnish::testing::Labelled& a, std::int32_t k) {
        std::vector<float> v;
        for (std::int32_t col = 0; col < a.dims[1]; ++col)
            v.push_back(a.values[static_cast<std::size_t>(col * a.dims[0] + k)]);
        return v;
    };
    const std::set<std::vector<float>> rows{row(whole, 0), row(whole, 1), row(whole, 2), row(whole, 3)};
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(row(through, 0), row(whole, 0));
    EXPECT_EQ(row(through, 1), row(whole, 3));
}

// Writes of the Command file to the terminal: a set's elements and a
// coefficient's values appear after the statement pass, and the run ends
// normally (it once stopped with an internal error on such a write).
TEST_F(DarnishMicroRun, CommandFileWritesToTheTerminal)
{
    const auto r = run("terminal", {"xwrite (set) FAC to terminal ;", "xwrite c00004 to terminal ;"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto pass = r.output.find(kStatements);
    ASSERT_NE(pass, std::string::npos) << r.output;
    const std::string after = r.output.substr(pass);
    EXPECT_NE(after.find("! Elements of the set 'FAC'"), std::string::npos) << after;
    EXPECT_NE(after.find("! Values of c00004(FAC,REG) - an array of size 4x5"), std::string::npos) << after;
    darnish::testing::HarFile sets(dir_ + "/sets.har");
    for (const auto& name : sets.names("FAC")) EXPECT_NE(after.find(" " + name), std::string::npos) << name;
}

// Subsets 11 to 20 after the statement pass: an array of the data base
// written through each of them holds, at every element of the small set,
// the value of the big set's element of the same name (darnish's subsets
// are subsets by name).  A mapping the statement pass had moved or cleared
// would place other rows there.
TEST_F(DarnishMicroRun, SubsetsElevenToTwentyMapByNameAfterTheStatementPass)
{
    struct Through {
        int subset;
        const char* quantifiers;
        const char* coefficient;   // with its indices
        const char* base;          // the coefficient's read header
    };
    const std::vector<Through> table = {
        {11, "(all,j,TRD)(all,r,REGB)", "c00012(j,r)", "H012"},
        {12, "(all,e,CAP)(all,r,REG)", "c00004(e,r)", "H004"},
        {13, "(all,j,TRD)(all,r,REGR)", "c00012(j,r)", "H012"},
        {14, "(all,j,TRDB)(all,r,REG)", "c00012(j,r)", "H012"},
        {15, "(all,j,TRDS)(all,r,REG)", "c00012(j,r)", "H012"},
        {16, "(all,j,TRDK)(all,r,REG)", "c00012(j,r)", "H012"},
        {17, "(all,j,TRDK17)(all,r,REGR)(all,s,SHKROW)", "c00039(j,r,s)", "H022"},
        {18, "(all,j,TRDK18)(all,r,REGR)(all,s,SHKROW)", "c00039(j,r,s)", "H022"},
        {19, "(all,j,TRDK19)(all,r,REGR)(all,s,SHKROW)", "c00039(j,r,s)", "H022"},
        {20, "(all,j,TRDK20)(all,r,REGR)(all,s,SHKROW)", "c00039(j,r,s)", "H022"},
    };
    std::vector<std::string> writes;
    for (const auto& t : table)
        writes.push_back(std::string("xwrite ") + t.quantifiers + " " + t.coefficient + " to file RESULTS header \"X0" +
                         std::to_string(t.subset) + "\" ;");
    const auto r = run("subsets", writes);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    darnish::testing::HarFile base(dir_ + "/basedata.har"), results(dir_ + "/results.har");
    for (const auto& t : table) {
        SCOPED_TRACE("subset " + std::to_string(t.subset));
        const auto whole = base.array(t.base), through = results.array("X0" + std::to_string(t.subset));
        ASSERT_EQ(through.dims.size(), whole.dims.size());
        for (std::size_t k = 0; k < through.values.size(); ++k) {
            std::vector<std::string> names;
            std::size_t rest = k;
            for (std::size_t d = 0; d < through.dims.size(); ++d) {
                const auto n = static_cast<std::size_t>(through.dims[d]);
                names.push_back(through.names[d][rest % n]);
                rest /= n;
            }
            EXPECT_EQ(static_cast<double>(through.values[k]), whole.at(names)) << names[0] << " " << names[1];
        }
    }
}

}  // namespace
