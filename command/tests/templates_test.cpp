#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "command/opthelp.hpp"
#include "command/templates.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace command {
namespace {

using services::ErrMsg;

std::vector<std::string_view> words(std::string_view row)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < row.size()) {
        const std::size_t j = row.find(' ', i);
        out.push_back(row.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return out;
}

std::vector<std::string_view> alternatives(std::string_view word)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = word.find('|', i);
        out.push_back(word.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return out;
}

bool isLeadingPartNoCase(std::string_view part, std::string_view whole)
{
    if (part.size() > whole.size()) return false;
    for (std::size_t i = 0; i < part.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(part[i])) != std::tolower(static_cast<unsigned char>(whole[i]))) return false;
    return true;
}

struct Matched {
    int match;
    std::string result;
};

Matched match(std::string_view word, std::string_view templateWord)
{
    std::string result(512, ' ');
    int m = 0, len = 0;
    ErrMsg err;
    cmmat(word, templateWord, m, result, len, err);
    EXPECT_OK(err);
    return {m, result.substr(0, static_cast<std::size_t>(len))};
}

// The rows a first word selects, as the reader searches them.
std::vector<int> rowsFor(std::string_view firstWord, bool offerPath = false)
{
    std::vector<int> rows;
    for (int n = 1; n <= kTemplateCount; ++n)
        if (match(firstWord, words(templateRow(n, offerPath)).front()).match) rows.push_back(n);
    return rows;
}

TEST(TemplateTable, RowsKeepTheirShape)
{
    for (int n = 1; n <= kTemplateCount; ++n) {
        for (const bool path : {false, true}) {
            const std::string_view row = templateRow(n, path);
            SCOPED_TRACE(std::string(row));
            EXPECT_LE(row.size(), kTemplateWidth);
            const auto w = words(row);
            ASSERT_GE(w.size(), 2u);
            EXPECT_EQ(w.back(), ";");
            for (std::size_t i = 0; i + 1 < w.size(); ++i) {
                EXPECT_FALSE(w[i].empty());
                if (w[i] == "...") {
                    EXPECT_EQ(w[i + 1], ";");
                }
                if (w[i] == "*" || w[i] == "...") continue;
                // Within a keyword word no alternative begins another.
                const auto alts = alternatives(w[i]);
                for (std::size_t a = 0; a < alts.size(); ++a)
                    for (std::size_t b = 0; b < alts.size(); ++b)
                        if (a != b) {
                            EXPECT_FALSE(isLeadingPartNoCase(alts[a], alts[b])) << alts[a] << " / " << alts[b];
                        }
            }
        }
    }
}

TEST(TemplateTable, EveryFirstKeywordAndEveryAlternativeTypedInFullIsAccepted)
{
    for (int n = 1; n <= kTemplateCount; ++n) {
        const auto w = words(templateRow(n, true));
        for (const auto alt : alternatives(w.front())) {
            SCOPED_TRACE(std::string(alt));
            EXPECT_EQ(rowsFor(alt, true), std::vector<int>{n});
        }
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "*" || w[i] == "...") continue;
            for (const auto alt : alternatives(w[i])) {
                const Matched m = match(alt, w[i]);
                EXPECT_EQ(m.match, 1) << alt;
                EXPECT_EQ(m.result, alt);
            }
        }
    }
}

// The guide's statement reference is written from the descriptions and
// points to the options screen's help pages by code: every row says what it
// does, and every code it names is a page's, and a row whose first word is
// a page's code (NUD, EAA ...) names that page.
TEST(TemplateTable, EveryRowSaysWhatItDoesAndNamesRealHelpPages)
{
    std::vector<std::string_view> pageCodes;
    const auto collect = [&](std::span<const OptionHelpPage> pages) {
        for (const OptionHelpPage& page : pages)
            for (const std::string_view code : page.codes)
                if (!code.empty()) pageCodes.push_back(code);
    };
    collect(kOptionHelpPages);
    collect(kDisplayHelpPages);
    const auto isPageCode = [&](std::string_view code) {
        return std::find(pageCodes.begin(), pageCodes.end(), code) != pageCodes.end();
    };
    for (const StatementTemplate& t : kTemplates) {
        SCOPED_TRACE(std::string(t.row));
        ASSERT_FALSE(t.does.empty());
        EXPECT_EQ(t.does.back(), '.');
        EXPECT_EQ(t.does.find("  "), std::string_view::npos);
        const auto named = words(t.screenHelp);
        for (const std::string_view code : named) {
            if (code.empty()) continue;
            EXPECT_TRUE(isPageCode(code)) << code;
        }
        std::string first(words(t.row).front());
        for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (isPageCode(first)) {
            EXPECT_NE(std::find(named.begin(), named.end(), std::string_view(first)), named.end());
        }
    }
}

TEST(TemplateTable, BuiltRowsArePaddedAndMethodRowFollowsDebug130)
{
    const TemplateTable plain = buildTemplateTable(false);
    const TemplateTable withPath = buildTemplateTable(true);
    EXPECT_EQ(plain[0].size(), kTemplateWidth);
    EXPECT_EQ(plain[kMethodRow - 1].find("path"), std::string::npos);
    EXPECT_NE(withPath[kMethodRow - 1].find("|newton|path ;"), std::string::npos);
    EXPECT_EQ(plain[105].substr(0, 35), "WriteHAV2 = Never|Always|IfNeeded ;");
}

TEST(KeywordMatching, FirstWords)
{
    struct Case {
        std::string_view word;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"meth", {15}},         {"ver", {14, 25}},        {"verb", {14}},    {"initiali", {}},
        {"initialis", {90}},    {"auto", {62, 84}},       {"autom", {62}},   {"xs", {57, 58}},
        {"xse", {57}},          {"Method", {15}},         {"METHOD", {15}},  {"\"method\"", {}},
        {"s", {}},              {"steps", {16}},          {"x", {}},
    };
    for (const auto& c : cases) {
        const auto rows = rowsFor(c.word);
        if (c.word == "s" || c.word == "x") {
            EXPECT_GE(rows.size(), 2u) << c.word;   // ambiguous
        } else {
            EXPECT_EQ(rows, c.rows) << c.word;
        }
    }
    // "x" begins rows 27, 54 to 58, 78 and 96.
    EXPECT_EQ(rowsFor("x"), (std::vector<int>{27, 54, 55, 56, 57, 58, 78, 96}));
}

TEST(KeywordMatching, LaterWords)
{
    struct Case {
        std::string_view word;
        std::string_view templateWord;
        int match;
        std::string_view result;
    };
    const Case cases[] = {
        {"e", "johansen|euler|midpoint|GRAGG|newton", 1, "euler"},
        {"gragg", "johansen|euler|midpoint|GRAGG|newton", 1, "GRAGG"},
        {"eulerx", "johansen|euler|midpoint|GRAGG|newton", 0, " "},
        {"exo", "exogenous|endogenous", 1, "exogenous"},
        {"e", "environment|lu|equations|slc|bcv", 0, " "},
        {"c", "yes|no|few|slow|medium|fast|veryfast", 0, " "},
        {"v", "yes|no|few|slow|medium|fast|veryfast", 1, "veryfast"},
        {"w", "yes|warn|no", 1, "warn"},
        {"i", "Never|Always|IfNeeded", 1, "IfNeeded"},
        {";", ";", 1, ";"},
        {";", "*", 1, ";"},
        {"My.Har", "*", 1, "My.Har"},
        {"\"a b\"", "...", 1, "\"a b\""},
        {"=", "=", 1, "="},
        {";", "=", 0, " "},
    };
    for (const auto& c : cases) {
        const Matched m = match(c.word, c.templateWord);
        EXPECT_EQ(m.match, c.match) << c.word << " against " << c.templateWord;
        EXPECT_EQ(m.result, c.result) << c.word;
    }
}

TEST(KeywordMatching, ResultBufferTooShortIsAnInternalError)
{
    std::string result(3, ' ');
    int m = 0, len = 0;
    ErrMsg err;
    cmmat("e", "johansen|euler", m, result, len, err);
    EXPECT_EQ(err.trimmed(), "E-MATCH too short");
}

TEST(TemplateWords, NthWord)
{
    ErrMsg err;
    int found = 0, first = 0, last = 0;
    cmsubw("log file|only = * ;", 2, found, first, last, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 13);
    cmsubw("log file|only = * ;", 5, found, first, last, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(first, 19);
    EXPECT_EQ(last, 19);
    cmsubw(std::string("log file|only = * ;") + std::string(30, ' '), 6, found, first, last, err);
    EXPECT_EQ(found, 0);
    EXPECT_OK(err);
    cmsubw("log ;", 0, found, first, last, err);
    EXPECT_TRUE(err.isError());
}

}  // namespace
}  // namespace command
