/*
 * Checks how readFixedList turns the bracketed list of a set statement into single element names,
 * for accepted lists and for faulty ones. The fixture opens a direct-access work file; each case
 * then puts one statement in place, parses it and reads the names back from that file. A case is
 * judged by those names, by the closed flag that the parser fills in, and by the shared zvok flag,
 * which is false once an error has been registered.
 */
#include "statements/elementlist.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "statements/qbsdec.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using Names = std::vector<std::string>;

class ElementLists : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        int unit = 0;
        services::zvuni2("new", unit, "EL2UN ", err);
        int opened = 0;
        // The record length equals the size of the name buffer in read(), so one record holds one
        // element name.
        services::opdpfn(unit, tempPath("x.el2"), "new", "unformatted", kElementNameLength, 0, 0, opened, err);
        ASSERT_EQ(opened, 1) << err.text();
        units1().directWork = unit;
        const int inf = attachFile(tempPath("x.inx"), services::FileStatus::New, services::FileAction::Write);
        testing::startCheck(inf);
    }

    // Reads the list of "xset s (" + body, the store holding 5 names.
    struct Result {
        Names names;
        bool closed = false;
        bool ok = true;   // no error registered
    };
    // A faulty list still makes readFixedList return true with a blank-worthy outcome in err, so
    // the EXPECT_TRUE holds for the error cases too; what was wrong with the list shows only in
    // zvok and in the terminal text.
    Result read(const std::string& body)
    {
        testing::putStatements({"xset s (" + body});
        // The 8 goes with the eight characters of "xset s (", so a different prefix needs a
        // different number here.
        const StatementText st = testing::readFrom(1, 8);
        ParseContext pc(st, "QBSST");
        // The flag is shared state and stays false after a faulty case, so it is set again before
        // each parse.
        qbsdec().zvok = true;
        ElementList list;
        // With five names already counted in the store, new ones go behind them: "a, b, c" is read
        // back from records 6, 7 and 8.
        list.storeCount = 5;
        Result r;
        bool endOfText = false;
        ErrMsg err;
        EXPECT_TRUE(readFixedList(pc, list, r.closed, endOfText, err)) << err.text();
        for (std::int32_t k = 1; k <= list.count; ++k) {
            std::string name(kElementNameLength, ' ');
            tables::qbgtrc(units1().directWork, 5 + k, name, err);
            r.names.push_back(services::trimmed(name));
        }
        r.ok = qbsdec().zvok;
        return r;
    }
};

TEST_F(ElementLists, NamesAndRanges)
{
    struct Case {
        std::string body;
        Names names;
    };
    // Ranges count up from the digits after the common stem and keep their width, so c01 - c03
    // gives c02, not c2. In x1y2 - x1y5 the stem is x1y, digits included. The names sum and and
    // come back in capitals, unlike the others.
    const std::vector<Case> cases{
        {") ;", {}},
        {"a, b, c) ;", {"a", "b", "c"}},
        {"c1 - c10) ;", {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10"}},
        {"c01 - c03, z) ;", {"c01", "c02", "c03", "z"}},
        {"x1y2 - x1y5) ;", {"x1y2", "x1y3", "x1y4", "x1y5"}},
        {"sum, and) ;", {"SUM", "AND"}},
    };
    for (const auto& c : cases) {
        const Result r = read(c.body);
        EXPECT_TRUE(r.closed) << c.body;
        EXPECT_TRUE(r.ok) << c.body << terminalText();
        EXPECT_EQ(r.names, c.names) << c.body;
    }
}

TEST_F(ElementLists, ErrorsAreShownAndTheListGoesOn)
{
    struct Case {
        std::string body;
        std::string shown;
        bool closed;
    };
    // The stem comparison respects case, so C1 - c5 fails, while the duplicate check ignores it,
    // so A repeats a. An empty shown text means that only the flags are checked. The R"x( form is
    // needed where the message itself contains a bracket followed by a quote.
    const std::vector<Case> cases{
        {"c5 - c5) ;", " After the common stem, expected first integer to be less than the second.", true},
        {"c7 - c3) ;", " After the common stem, expected first integer to be less than the second.", true},
        {"C1 - c5) ;", " Element names before and after this have no common stem.", true},
        {"c1a - c5a) ;", " Expected digits only after common stem in names before and after this.", true},
        {"c01 - c100) ;", "   Expected 'c1 - c100' or 'c001 - c100'", true},
        {"c1 - c010) ;", "   Expected 'c1 - c10' or 'c01 - c10'", true},
        {"a, b, A) ;", R"( The same name (ignoring case) "a" has been used for)", true},
        // A second range starts again from the last single name: without a
        // comma the names it repeats are found too.
        {"c1 - c5 - c9) ;", R"( The same name (ignoring case) "c2" has been used for)", true},
        {"c1 - c99999999999) ;", " This range makes the set hold more than 2147483647 elements.", true},
        {"abcdefghijklm) ;", "", true},
        {", a) ;", R"x( Expecting a set element name [or ")" if defining empty set].)x", false},
        {"a, ) ;", " Expecting a set element name.", false},
        {"a b) ;", " Expecting ',' or '-' or ')' as part of list of fixed set elements.", false},
    };
    for (const auto& c : cases) {
        // Without this, a message left by an earlier case could satisfy terminalHas.
        clearOutput();
        const Result r = read(c.body);
        EXPECT_FALSE(r.ok) << c.body;
        EXPECT_EQ(r.closed, c.closed) << c.body;
        if (!c.shown.empty()) {
            EXPECT_TRUE(terminalHas(c.shown)) << c.body << "\n" << terminalText();
        }
    }
}

}  // namespace
}  // namespace statements
