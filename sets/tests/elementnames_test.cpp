#include "sets/elementnames.hpp"

#include <gtest/gtest.h>

#include "blocks/pqtpei.hpp"
#include "blocks/serzqd.hpp"
#include "sets/setstatements.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using sets::testing::Names;
using tables::SetRecord;

class ElementNames : public sets::testing::SetsFixture {
protected:
    SetRecord readRecord(std::int32_t n1, std::int32_t szub0, char szst, std::int32_t file)
    {
        SetRecord r;
        r.n1 = n1;
        r.name = services::padded("R", 12);
        r.szub0 = szub0;
        r.type = 'n';
        r.szst = szst;
        r.elst = 'r';
        r.elfn = file;
        r.elhd = "NAMS";
        r.postsim = 'n';
        return r;
    }
    // Set 1 read from a file holding `names` at header NAMS (strings of
    // `width` characters), as one set statement.
    ErrMsg readSet(const Names& names, char szst, std::int32_t szub0, std::int32_t width = 12)
    {
        const std::int32_t file = 1 + (++files_ % 2);
        nameDataFile(file, writeDataFile("d" + std::to_string(files_) + ".har", {{"NAMS", names, width}}));
        defineSet(1, "R", 'n', 'k', szub0);
        tables::hsinc5().ssz(1) = -1;
        tables::hsinc5().elad(1) = 0;
        blocks::pqtpei().namesInUse = 0;
        tables::testing::StatementFileBuilder b;
        b.type("st").add(readRecord(1, szub0, szst, file)).type("dn");
        return runExtraStatements(openStatements(b, "r" + std::to_string(files_) + ".axs"));
    }
    int files_ = 0;
};

TEST_F(ElementNames, NamesReadWithTheirSizeFromTheFileOrFixed)
{
    ErrMsg err = readSet({"usa", "eu", "row"}, 'e', 5, 8);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(tables::hsinc5().ssz(1), 3);
    EXPECT_EQ(namesOf(1), (Names{"usa", "eu", "row"}));
    EXPECT_EQ(tables::hsinc3().stel(1), "usa         ");   // 8-character strings padded to 12
    err = readSet({"a", "b"}, 'f', 2);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(namesOf(1), (Names{"a", "b"}));
}

TEST_F(ElementNames, NamesTested)
{
    struct Case {
        const char* what;
        Names names;
        char szst;
        std::int32_t szub0;
        int strict;
        int noFixedMaximum;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"more than fixed", {"a", "b", "c"}, 'f', 2, 1, 1, "E-Unexpected number of names",
         "At header 'NAMS' expected 2 names but found 3."},
        {"more than room", {"a", "b", "c"}, 'e', 2, 1, 0, "E-Too many names",
         "At header 'NAMS' expected at most 2 names but found 3."},
        {"blank", {"a", "", "c"}, 'e', 3, 0, 1, "E-One name blank", "Element name number 2 is all blanks."},
        {"digit first", {"a", "1abc"}, 'e', 3, 1, 1, "E-Illegal element name (QUENDIL style)",
         R"(Element number 2 "1abc" does not begin with a letter.)"},
        {"dash", {"a-b"}, 'e', 3, 1, 1, "E-Illegal element name (QUENDIL style)",
         R"(Element number 1 "a-b" contains character "-".)"},
        {"inner blank", {"a b"}, 'e', 3, 1, 1, "E-Illegal element name (QUENDIL style)",
         R"(Element number 1 "a b" has a space in its name.)"},
        {"flexible style", {"1abc", "a-b", "a b"}, 'e', 3, 0, 1, "", ""},
        {"duplicate ignoring case", {"AUS", "x", "aus"}, 'e', 3, 0, 1, "E-Duplicate names",
         "Element numbers 1 and 3 are the same 'AUS' (ignoring case)."},
    };
    for (const Case& c : cases) {
        clearOutput();
        blocks::serzqd().strictElementRead = c.strict;
        blocks::pqtpei().noFixedMaximum = c.noFixedMaximum;
        const ErrMsg err = readSet(c.names, c.szst, c.szub0);
        EXPECT_EQ(err.trimmed(), c.message) << c.what;
        if (*c.line != 0) {
            EXPECT_TRUE(terminalHas(c.line)) << c.what;
        }
        EXPECT_FALSE(terminalHas("A fatal error")) << c.what;
    }
}

// A set read from a logical file that has no actual name: the user's to
// mend, said with the file's logical name, not an internal error.
TEST_F(ElementNames, FileWithoutActualNameIsTheUsers)
{
    defineSet(1, "R", 'n', 'k', 2);
    tables::hsinc5().ssz(1) = -1;
    tables::hsinc5().rdfsno = 1;
    tables::hsinc5().fllnam(1) = services::padded("XNA", 20);
    tables::testing::StatementFileBuilder b;
    b.type("st").add(readRecord(1, 2, 'e', 1)).type("dn");
    const ErrMsg err = runExtraStatements(openStatements(b, "noname.axs"));
    EXPECT_EQ(err.trimmed(), "E-No actual name for logical file XNA");
    EXPECT_TRUE(terminalHas("No actual file name has been given for logical file 'XNA',")) << terminalText();
    EXPECT_FALSE(terminalHas("A fatal error")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: PQST)")) << terminalText();
}

// The names of an intertemporal set.  A size that no stem fits is the
// model compiler's (an internal error); a first index from the user's data
// that does not fit 32 bits or would cut a digit off a name is the user's,
// reported with the set and the index.
TEST_F(ElementNames, GeneratedNames)
{
    struct Case {
        const char* what;
        const char* stem;
        std::int64_t first;
        std::int32_t size;
        const char* message;
        bool internal;
        const char* line;   // a line of the report, "" for none
        Names head;
    };
    const Case cases[] = {
        {"brackets", "t", 0, 5, "", false, "", {"t[0]", "t[1]"}},
        {"negative", "t", -1, 1, "", false, "", {"t[-1]"}},
        {"no brackets", "abcdef", 0, 20000, "", false, "", {"abcdef0", "abcdef1"}},
        {"too many", "abcdef", 0, 1000000, "E-ISTEM too long", true, "", {}},
        {"closing bracket lost", "t", 2000000000, 3, "", false, "", {"t[2000000000", "t[2000000001"}},
        {"digits would be lost", "tt", 2000000000, 3, "E-Intertemporal element names too long", false,
         "Intertemporal set 'T' starts at index 2000000000:", {}},
        {"beyond 32 bits", "t", 3000000000LL, 3, "E-First index of intertemporal set too large", false,
         "Intertemporal set 'T' starts at index 3000000000:", {}},
        {"below 32 bits", "t", -3000000000LL, 3, "E-First index of intertemporal set too large", false,
         "starts at index -3000000000:", {}},
    };
    for (const Case& c : cases) {
        clearOutput();
        defineSet(1, "T", 'i', 'k', c.size);
        auto& t = tables::hsinc5();
        t.ssz(1) = c.size;
        t.elad(1) = 1;
        ErrMsg err;
        (void)sets::growElementStore(1, err);
        SetRecord r;
        r.name = services::padded("T", 12);
        r.istem = services::padded(c.stem, 6);
        r.szub0 = c.size;
        sets::generatedNames(r, 1, c.first, err);
        EXPECT_EQ(err.trimmed(), c.message) << c.what;
        EXPECT_EQ(terminalHas("A fatal error"), c.internal) << c.what << terminalText();
        if (*c.line != 0) {
            EXPECT_TRUE(terminalHas(c.line)) << c.what << terminalText();
        }
        if (err.isError()) continue;
        EXPECT_EQ(t.stist(1), c.first);
        for (std::size_t k = 0; k < c.head.size(); ++k)
            EXPECT_EQ(services::trimmed(tables::hsinc3().stel(static_cast<std::int64_t>(k) + 1)), c.head[k]) << c.what;
    }
}

TEST_F(ElementNames, EqualSetsConvertOnlyBracketedNames)
{
    defineSet(1, "P", 'i');
    giveNames(1, {"p[0]", "p[1]"});
    defineSet(2, "Q", 'i');
    giveNames(2, {"y2000", "y2001"});
    defineSet(3, "N1", 'n', 'k', 2);
    defineSet(4, "N2", 'n', 'k', 2);
    ErrMsg err;
    for (std::int32_t s : {3, 4}) {
        auto& t = tables::hsinc5();
        t.ssz(s) = 2;
        t.elad(s) = blocks::pqtpei().namesInUse + 1;
        blocks::pqtpei().namesInUse += 2;
        SetRecord r;
        r.opset1 = s - 2;
        sets::convertedCopy(r, s, err);
        ASSERT_TRUE(err.blank()) << err.text();
    }
    EXPECT_EQ(namesOf(3), (Names{"p0", "p1"}));
    EXPECT_EQ(namesOf(4), (Names{"y2000", "y2001"}));
}

}  // namespace
