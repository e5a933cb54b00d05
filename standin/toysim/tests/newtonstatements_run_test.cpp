// The Newton statements ("Newton shock|steps-per-euler|extra-steps-at-end")
// with every method of the method row but Newton's, in toysim's shipped
// example run as a process.  Euler's, the midpoint and Gragg's methods read
// them and refuse each at start-up with its own message, before anything
// but the log and the locks is written; Johansen's method reads none of
// them (nor "steps ="), so they are left unread and the run ends as the
// same run without them.  The methods and the statements come from the
// statement table; the value given is one each statement takes under
// Newton's method (toysim has no Newton variable: Newton's method itself
// is run on toynewton).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "command/templates.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

std::vector<std::string> split(std::string_view text, char at)
{
    std::vector<std::string> out;
    for (std::size_t i = 0;;) {
        const std::size_t j = text.find(at, i);
        out.emplace_back(text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) return out;
        i = j + 1;
    }
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The alternatives of word n (0-based) of the first row whose first word
// is `first`.
std::vector<std::string> rowAlternatives(std::string_view first, std::size_t n)
{
    for (const command::StatementTemplate& t : command::kTemplates) {
        const std::vector<std::string> words = split(t.row, ' ');
        if (words.front() == first) return split(words.at(n), '|');
    }
    ADD_FAILURE() << "no row begins with " << first;
    return {};
}

struct Refusal {
    std::string_view statement;   // the statement's second word
    std::string_view value;
    std::string_view line;        // the refusal's first line
    std::string_view error;
};

const Refusal kRefusals[] = {
    {"shock", "yes", R"(For Command file statement "newton shock =...")", "E - wrong method for newton shock command"},
    {"steps-per-euler", "1", R"(For Command file statement "newton steps-per-euler =...")",
     "E - wrong method for newton step-per-euler command"},
    {"extra-steps-at-end", "1", R"(For CMF statement "newton extra-steps-at-end =...")",
     R"(E - wrong method for "newton extra-steps-at-end" command)"},
};

const Refusal& refusalOf(const std::string& statement)
{
    for (const Refusal& r : kRefusals)
        if (r.statement == statement) return r;
    ADD_FAILURE() << "no refusal written for Newton " << statement;
    return kRefusals[0];
}

class ToyNewtonStatements : public services::testing::RunFixture {};

// What each method does with each statement.
TEST_F(ToyNewtonStatements, JohansenLeavesThemUnreadTheStepMethodsRefuseThem)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    const std::vector<std::string> statements = rowAlternatives("Newton", 1);
    ASSERT_EQ(statements.size(), std::size(kRefusals));
    for (const std::string& method : rowAlternatives("method", 2)) {
        const std::string name = lower(method);
        if (name == "newton") continue;
        const bool unread = name == "johansen";
        const std::string methodLine = "method = " + name + " ;";
        // Johansen's run without the statements, to compare with.
        const std::string plain = tempPath(name + "_plain");
        if (unread) {
            const ToyProcessRun run = runToyProcess(toy, plain, {methodLine});
            ASSERT_EQ(run.exitCode, 0) << run.output;
        }
        for (const std::string& statement : statements) {
            const Refusal& r = refusalOf(statement);
            const std::string line = "Newton " + statement + " = " + std::string(r.value) + " ;";
            SCOPED_TRACE(methodLine + " " + line);
            const std::string dir = tempPath(name + "_" + statement);
            const ToyProcessRun run = runToyProcess(toy, dir, {methodLine, line});
            if (unread) {
                EXPECT_EQ(run.exitCode, 0) << run.output;
                EXPECT_NE(run.log.find("(Using Johansen's method.)"), std::string::npos) << run.log;
                EXPECT_EQ(run.log.find("method must be newton."), std::string::npos) << run.log;
                for (const char* file : {"toysim.sl4", "basedata-upd.har"})
                    EXPECT_EQ(differingHeaders(plain + "/" + file, dir + "/" + file), std::vector<std::string>{})
                        << file;
                continue;
            }
            EXPECT_EQ(run.exitCode, 1) << run.output;
            for (const std::string& want : {std::string(r.line), std::string("     method must be newton."),
                                            "(" + std::string(r.error) + ")",
                                            std::string("(The program terminated with an error.)")})
                EXPECT_NE(run.log.find(want), std::string::npos) << want << "\n" << run.log;
            EXPECT_FALSE(fs::exists(dir + "/toysim.sl4"));
            EXPECT_FALSE(fs::exists(dir + "/toysim.slc"));
            EXPECT_FALSE(fs::exists(dir + "/basedata-upd.har"));
        }
    }
}

}  // namespace
