// The korvane executable run as a user runs it, a process on a Command file
// beside synthdb's micro base: its reads and formulas with neither
// equations nor a simulation, and a Johansen run whose closure is the class
// rule (every N, S and L variable, the population, the endowment supplies
// and one price exogenous), which the program refuses with the counts the
// closure tool gives too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

class KorvaneProgramRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", "micro", "--out",
                      tempDir()};
        start.directory = tempDir();
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    services::testing::ProcessResult run(const std::string& program, const std::vector<std::string>& args)
    {
        services::testing::ProcessStart start;
        start.program = program;
        start.args = args;
        start.directory = tempDir();
        return services::testing::runProcess(start);
    }

    void append(const std::string& cmf, const std::string& text)
    {
        std::ofstream(tempPath(cmf), std::ios::app) << text;
    }

    // The class rule's closure, in lines a Command file takes.
    static std::string classRuleClosure()
    {
        std::ifstream in(std::string(ZV_KORVANE_MANIFEST) + "/variables.tsv");
        std::vector<std::string> names{"pop", "qo(FAC,REG)", "x058_pwldex"};
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#' || line.rfind("vcno", 0) == 0) continue;
            std::vector<std::string> f;
            std::stringstream s(line);
            for (std::string x; std::getline(s, x, '\t');) f.push_back(x);
            if (f.size() > 5 && f[3] == "c" && f[5].find_first_of("NSL") == 0) names.push_back(f[1]);
        }
        std::string out = "exogenous";
        std::size_t width = out.size();
        for (const std::string& n : names) {
            if (width + n.size() + 1 > 70) {
                out += "\n ";
                width = 1;
            }
            out += " " + n;
            width += n.size() + 1;
        }
        return out + " ;\nrest endogenous ;\n";
    }
};

TEST_F(KorvaneProgramRun, ReadsAndFormulasFromACommandFile)
{
    append("korvane.cmf", "NEQ = yes ;\nsimulation = no ;\n");
    const auto r = run(ZV_KORVANE, {"-cmf", "korvane.cmf"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("<korvane 20-MAY-2014 (a QUENDIL-generated program)>"), std::string::npos);
    EXPECT_NE(r.output.find("and 126 equation blocks"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos) << r.output;
}

TEST_F(KorvaneProgramRun, TheClassRuleClosureIsRefusedWithTheToolsCounts)
{
    // synthdb's Command file carries the model's closure and shock and the
    // example's options: this run takes the class rule's closure and its own
    // options instead (each of those statements is one line).
    {
        std::ifstream in(tempPath("korvane.cmf"));
        std::string kept;
        for (std::string line; std::getline(in, line);) {
            const std::string w = line.substr(0, line.find(' '));
            if (w != "exogenous" && w != "endogenous" && w != "rest" && w != "shock" && w != "method" &&
                w != "steps" && w != "solution" && w != "updated" && w != "subtotal")
                kept += line + "\n";
        }
        in.close();
        std::ofstream(tempPath("korvane.cmf")) << kept;
    }
    append("korvane.cmf", "method = johansen ;\nsolution file = kv ;\nupdated file BASEDATA = upd.har ;\n"
                          "updated terminal data = kv-term.txt ;\n" +
                              classRuleClosure() + "shock x058_pwldex = 1 ;\n");
    const auto r = run(ZV_KORVANE, {"-cmf", "korvane.cmf"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Current closure : 5277 exog, 12035 endog."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("You require     : 3562 exog, 13750 endog."), std::string::npos) << r.output;

    // The tool on the set sizes the run reported.
    std::ofstream sizes(tempPath("sizes.txt"));
    std::string set;
    std::istringstream log(r.output);
    for (std::string line; std::getline(log, line);) {
        const auto quote = line.find(" Set '");
        if (quote != std::string::npos) set = line.substr(quote + 6, line.find('\'', quote + 6) - quote - 6);
        const auto size = line.find("[Set has size ");
        if (size != std::string::npos && !set.empty()) sizes << set << " " << std::stoi(line.substr(size + 14)) << "\n";
    }
    sizes.close();
    const auto t = run(ZV_CLOSURECOUNT, {"--manifest", ZV_KORVANE_MANIFEST, "--sizes", "sizes.txt", "--closure",
                                         "korvane.cmf"});
    EXPECT_EQ(t.exitCode, 1) << t.output;
    EXPECT_NE(t.output.find("exogenous 5277 named, columns 17312 - rows 13750 = 3562 needed"), std::string::npos)
        << t.output;
}

}  // namespace
