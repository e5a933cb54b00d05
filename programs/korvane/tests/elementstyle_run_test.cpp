// "set elements read style = QUENDIL|flexible ;" in whole runs of korvane's
// example as a process, on a copy of its base whose fifth region is called
// "5reg" (in the sets file and in the data's labels alike): a name that the
// model language's syntax refuses for its first character.  Without the
// statement and with QUENDIL the set reader refuses it, naming the
// statement that would take it; with flexible the run ends complete and
// the Solution file's sets hold the name.  The styles come from the
// statement's row.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "command/templates.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;

bool has(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// The alternatives of the last keyword word of the row that begins with
// `start`.
std::vector<std::string> styles(std::string_view start)
{
    for (const command::StatementTemplate& t : command::kTemplates) {
        const std::string_view row = t.row;
        if (!row.starts_with(start)) continue;
        std::string_view word = row.substr(start.size());
        word = word.substr(0, word.find(' '));
        std::vector<std::string> out;
        for (std::size_t i = 0;;) {
            const std::size_t j = word.find('|', i);
            out.emplace_back(word.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
            if (j == std::string_view::npos) return out;
            i = j + 1;
        }
    }
    ADD_FAILURE() << "no row begins with " << start;
    return {};
}

// Every label "reg05" of the file renamed "5reg", blank-padded as the
// names are stored.
void renameRegion(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string from = "reg05       ", to = "5reg        ";
    int renamed = 0;
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
        bytes.replace(at, from.size(), to);
        ++renamed;
    }
    ASSERT_GT(renamed, 0) << file;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class KorvaneElementReadStyle : public services::testing::RunFixture {};

TEST_F(KorvaneElementReadStyle, FlexibleTakesANameTheModelsSyntaxRefuses)
{
    constexpr std::string_view kRow = "set elements read style = ";
    std::vector<std::string> cases = {""};   // no statement
    for (const std::string& style : styles(kRow)) cases.push_back(std::string(kRow) + style + " ;");
    ASSERT_EQ(cases.size(), 3u);
    for (const std::string& statement : cases) {
        SCOPED_TRACE(statement.empty() ? "no statement" : statement);
        const bool flexible = has(statement, "flexible");
        const fs::path dir = fs::path(tempDir()) / (statement.empty() ? "none" : flexible ? "flexible" : "quendil");
        copyExample(dir, "", statement.empty() ? "" : statement + "\n");
        renameRegion(dir / "sets.har");
        renameRegion(dir / "basedata.har");
        const auto run = runKorvaneIn(dir);
        const bool refused = has(run.output, R"(Element number 5 "5reg" does not begin with a letter.)");
        if (flexible) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_TRUE(has(run.output, "(Will check set elements read using flexible style syntax.)")) << run.output;
            EXPECT_FALSE(refused) << run.output;
            startRun();   // the Solution file is read in this process, as a run reads it
            const std::vector<std::string> elements = harray::testing::readStrings((dir / "korvane.sl4").string(), "STEL");
            EXPECT_NE(std::find(elements.begin(), elements.end(), "5reg"), elements.end())
                << ::testing::PrintToString(elements);
            EXPECT_EQ(std::find(elements.begin(), elements.end(), "reg05"), elements.end());
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(refused) << run.output;
        EXPECT_TRUE(has(run.output, R"("set elements read style = flexible ;")")) << run.output;
        EXPECT_TRUE(has(run.output, "(E-Illegal element name (QUENDIL style))")) << run.output;
        EXPECT_FALSE(fs::exists(dir / "korvane.sl4"));
    }
}

}  // namespace
