#include <gtest/gtest.h>

#include <string>

#include "modelaccess/postsim.hpp"
#include "modelaccess/storage.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "services/stop.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

class PostsimTest : public modelaccess::testing::ModelKitFixture {};

using Lookup = void (*)(std::int32_t, std::string&, ErrMsg&);

TEST_F(PostsimTest, FlagsAsStoredAndNumbersBelowOneAnswerNo)
{
    tables::hsinc5().stpostsim(kit.s2) = 'y';
    tables::hsinc5().sspostsim(kit.bcSubset) = 'y';
    struct Case {
        Lookup lookup;
        std::int32_t number;
        // Length of the string handed in: the answer goes into its first character and the rest
        // must turn blank, so width 4 gives "n   ".
        std::size_t width;
        std::string expected;
    };
    const Case cases[] = {
        {modelaccess::qbsstp, kit.s2, 1, "y"},       {modelaccess::qbsstp, kit.s3, 4, "n   "},
        {modelaccess::qbsstp, 0, 3, "n  "},          {modelaccess::qbsstp, -5, 1, "n"},
        {modelaccess::qbsssp, kit.bcSubset, 2, "y "}, {modelaccess::qbsssp, kit.abSubset, 1, "n"},
        {modelaccess::qbsssp, 0, 1, "n"},            {modelaccess::qbscsp, kit.ps, 5, "y    "},
        {modelaccess::qbscsp, kit.r3, 1, "n"},       {modelaccess::qbscsp, -1, 2, "n "},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        // The filler 'x' shows any character that the lookup fails to overwrite.
        std::string psimch(c.width, 'x');
        c.lookup(c.number, psimch, err);
        EXPECT_OK(err);
        EXPECT_EQ(psimch, c.expected) << "number " << c.number;
    }
    EXPECT_TRUE(terminal().empty());
}

TEST_F(PostsimTest, AStoredFlagOtherThanYOrNIsAnInternalError)
{
    tables::hsinc5().sspostsim(kit.bcSubset) = 'q';
    ErrMsg err;
    std::string psimch(1, ' ');
    modelaccess::qbsssp(kit.bcSubset, psimch, err);
    EXPECT_EQ(err.trimmed(), "E-Invalid value for SSPOSTSIM");
    EXPECT_TRUE(terminalHas(R"(PSIMCH="q", SSNO=2)"));
    EXPECT_TRUE(terminalHas("LitSetNo=5, BigSetNo=6"));
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: QBSSSP)"));
    EXPECT_EQ(expectExit([&] { services::zvstop(err); }), 4);

    tables::hsinc5().stpostsim(kit.s3) = ' ';
    ErrMsg e2;
    modelaccess::qbsstp(kit.s3, psimch, e2);
    EXPECT_EQ(e2.trimmed(), "E-Invalid value for STPOSTSIM");
    EXPECT_TRUE(terminalHas(R"(PSIMCH=" ", SETNO=1)"));
    // Flags are compared by case, so a capital 'Y' is as invalid as 'q' or a blank.
    tables::hsinc1().cspostsim(kit.r3) = 'Y';
    ErrMsg e3;
    modelaccess::qbscsp(kit.r3, psimch, e3);
    EXPECT_EQ(e3.trimmed(), "E-Invalid value for CSPOSTSIM");
}

// A number beyond the table was read outside it; it is now refused.
TEST_F(PostsimTest, NumbersBeyondTheTableAreInternalErrors)
{
    struct Case {
        Lookup lookup;
        std::int32_t number;
        const char* message;
    };
    // The first number past each table is tried, and for sets also a very large one, which must be
    // refused by comparison before any use as a subscript.
    const Case cases[] = {
        {modelaccess::qbsstp, tables::hsinc5().numst + 1, "E-SETNO beyond NUMST"},
        {modelaccess::qbsstp, 1 << 30, "E-SETNO beyond NUMST"},
        {modelaccess::qbsssp, tables::hsinc5().numss + 1, "E-SSNO beyond NUMSS"},
        {modelaccess::qbscsp, tables::hsinc1().numcs + 1, "E-CSNO beyond NUMCS"},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        std::string psimch(1, ' ');
        c.lookup(c.number, psimch, err);
        EXPECT_EQ(err.trimmed(), c.message);
    }
    EXPECT_TRUE(terminalHas("is beyond the set table."));
}

TEST_F(PostsimTest, EquationHookPassesTheRowWithEverySwitchOnAndAddsItsTrace)
{
    modelaccess::RowNameRequest seen;
    // Keeps the request it was given and fails for rows above 3, so one function serves both the
    // passing call with row 1 and the failing call with row 4.
    modelaccess::upperServices().zveqn0 = [&](const modelaccess::RowNameRequest& r, std::string& text,
                                              std::int32_t& length, ErrMsg& err) {
        seen = r;
        if (r.row > 3) {
            err.set("E-EQBLNO problem no 1");
            return;
        }
        text.replace(0, 10, "EQ1(\"r1\")");
        length = 9;
    };
    std::string text(256, ' ');
    std::int32_t length = 0;
    ErrMsg err;
    modelaccess::zveqn1Full(1, text, length, err);
    EXPECT_OK(err);
    EXPECT_EQ(seen.row, 1);
    EXPECT_TRUE(seen.useSets && seen.useElements && seen.useEquations && seen.condensedOnly);
    EXPECT_EQ(text.substr(0, length), "EQ1(\"r1\")");
    modelaccess::zveqn1Full(4, text, length, err);
    EXPECT_EQ(err.trimmed(), "E-EQBLNO problem no 1");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: ZVEQN1)"));

    // With the service taken away the hook must report an error that names it, since calling an
    // empty std::function would throw.
    modelaccess::upperServices().zveqn0 = nullptr;
    ErrMsg missing;
    modelaccess::zveqn1Full(1, text, length, missing);
    EXPECT_EQ(missing.trimmed(), "E-Naming service not installed: zveqn0");

    // The data programs' hook, through the installed procedures, touches nothing.
    std::string untouched(8, 'u');
    // A length of -3 and a text of 'u' are values no naming would give, so a hook that wrote
    // either of them would be noticed.
    std::int32_t len = -3;
    ErrMsg e;
    modelaccess::zveqn1(2, untouched, len, e);
    EXPECT_OK(e);
    EXPECT_EQ(untouched, "uuuuuuuu");
    EXPECT_EQ(len, -3);
}

}  // namespace
