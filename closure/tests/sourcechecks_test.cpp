// Checks of a closure source: the old file's variables against the
// model's, and closure statements beside a statement that takes the whole
// closure from a file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/sourcechecks.hpp"
#include "command/cmfaccess.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

// Runs two checks on made-up input and compares their result flag and terminal text with what is
// expected. One compares an old file's variable table with the model's, and the other looks for
// closure statements beside one that takes the whole closure from a file. In both, a finding comes
// back through the flag and the printed text, while the error object stays clear.
class SourceChecks : public command::testing::CmfFixture {};

TEST_F(SourceChecks, OldVariableTables)
{
    const std::vector<std::string> names{padded("p", 15), padded("q", 15), padded("s", 15), padded("k", 15)};
    const V sizes{6, 3, 1, 4};
    struct Case {
        std::vector<std::string> fileNames;
        V fileSizes;
        bool ok;
        Lines lines;   // after the common heading
    };
    // The first case passes although the file has "P" where the model has "p", so letter case does
    // not count in names. Each later case breaks one thing: the third name, the length of q (2
    // against 3), then the number of variables (3 against 4).
    const Case cases[] = {
        {{padded("P", 15), padded("q", 15), padded("s", 15), padded("k", 15)}, {6, 3, 1, 4}, true, {}},
        {{padded("p", 15), padded("q", 15), padded("t", 15), padded("k", 15)},
         {6, 3, 1, 4},
         false,
         {"  The 'Equations' file indicates that variable number 3", "  has name 's'",
          "   but the information on old file 'old.en4'", "  is that its name is 't'."}},
        {{padded("p", 15), padded("q", 15), padded("s", 15), padded("k", 15)},
         {6, 2, 1, 4},
         false,
         {"  ", "  The 'Equations' file indicates that variable 'q' has length 3",
          "   but the information on old file 'old.en4'", "  is that its length is 2"}},
        {{padded("p", 15), padded("q", 15), padded("s", 15)},
         {6, 3, 1},
         false,
         {"  The 'Equations' file shows the model has 4 vector variables",
          "   but the information on old file 'old.en4'", "  is that there are 3 vector variables."}},
    };
    const Lines heading{"  ", "   ??ERROR reading old economic environment.", "  Some information on the old file 'old.en4'",
                        "  is incompatible with the corresponding",
                        "  information on the original 'Equations' file."};
    for (const Case& c : cases) {
        clearOutput();
        // The file's count comes from its own name list, so the last case hands over 3 beside the
        // model's 4.
        const VariableTableMatch m{4, names, sizes, static_cast<std::int32_t>(c.fileNames.size()), c.fileNames,
                                   c.fileSizes};
        ErrMsg err;
        EXPECT_EQ(compat(m, "Equations", "old.en4", err), c.ok);
        // A mismatch must not set the error: the caller learns of it from the false return alone.
        ASSERT_OK(err);
        if (c.ok) {
            EXPECT_EQ(terminalText(), "");
            continue;
        }
        Lines expected = heading;
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // The whole output is compared, so one extra or missing line fails, even a blank one; this
        // is why the output is cleared for each case.
        EXPECT_EQ(terminal(), expected);
    }
}

TEST_F(SourceChecks, ClosureStatementsBesideAFileSource)
{
    ASSERT_OK(load({"take closure from environment file base ;", "exogenous p ;"}));
    bool found = false;
    ErrMsg err;
    cmusck(found, "take closure from", err);
    ASSERT_OK(err);
    EXPECT_TRUE(found);
    // (the output engine breaks the line within the quoted keywords)
    EXPECT_TRUE(terminalHas("  %% Error in command file syntax  'take closure from")) << terminalText();
    EXPECT_TRUE(terminalHas("' cannot be used with statements:"));
    EXPECT_TRUE(terminalHas("   'exogenous...' 'endogenous...' 'swap...'"));
    EXPECT_TRUE(terminalHas("To modify a existing closure, the statement is :"));
    // The check only looks: the exogenous statement, second in the file, stays untaken.
    EXPECT_FALSE(command::zvcm().taken(2));

    ASSERT_OK(load({"take closure from environment file base ;", "shock p = 1 ;"}));
    clearOutput();
    // The flag still holds true from the first call, so the false expected below shows that the
    // check resets it. A shock statement does not conflict with the file source.
    cmusck(found, "take closure from", err);
    ASSERT_OK(err);
    EXPECT_FALSE(found);
    EXPECT_EQ(terminalText(), "");
}

}  // namespace
}  // namespace closure
