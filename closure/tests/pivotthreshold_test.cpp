// The pivot threshold U: from the Command file (clamped, with the warning)
// or the terminal, stored in single precision as word 18 of pqpf1.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpf1.hpp"
#include "closure/pivotthreshold.hpp"
#include "command/install.hpp"
#include "closure/environment.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/core/records.hpp"
#include "harray/install.hpp"
#include "harray/typedio.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/units.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Checks how the pivot threshold U reaches the shared pqpf1 block. The tests put a value of U in a
// Command file, on the terminal or in an LU file, call xqusp, and then look at three results
// together: the stored float, whether the message is a warning or an error, and the terminal text.
// A first argument of 0 makes xqusp use the Command file or terminal, while an open unit makes it
// read that LU file. The last test calls clampPivotThreshold directly for values at the edges of
// the range.
class PivotThreshold : public command::testing::CmfFixture {};

TEST_F(PivotThreshold, FromTheCommandFile)
{
    struct Case {
        Lines statements;
        float u;
        bool warned;
        std::string shown;
    };
    // A value of 0 is raised to 0.01f and 1.5 is lowered to 1.0f, both with a warning; the limits
    // themselves pass without one. The single-precision number nearest to 0.01 lies slightly below
    // it, which is why it is shown as 9.99999978E-03.
    const Case cases[] = {
        {{"Harwell parameter = 0 ;"}, 0.01f, true, "9.99999978E-03"},
        {{"Harwell parameter = 1.5 ;"}, 1.0f, true, "1.0000000"},
        {{"Harwell parameter = 0.5 ;"}, 0.5f, false, "0.5000000"},
        {{"Harwell parameter = 1 ;"}, 1.0f, false, "1.0000000"},
        {{"Harwell parameter = 0.01 ;"}, 0.01f, false, "9.99999978E-03"},
        {{"verbal description = none ;"}, 0.1f, false, "0.1000000"},   // no statement: the default, unchecked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        ASSERT_OK(load(c.statements));
        services::zvscmf(1);
        // -7 lies outside the permitted range, so a call that stored nothing could not pass on the
        // value left by the case before.
        blocks::pqpf1().pivotThreshold = -7.0f;
        clearOutput();
        ErrMsg err;
        xqusp(0, err);
        // A clamped value is reported as a warning only, so isError() stays false even where
        // isWarning() is true.
        EXPECT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(blocks::pqpf1().pivotThreshold, c.u);
        EXPECT_EQ(err.isWarning(), c.warned);
        if (c.warned) {
            EXPECT_TRUE(err.startsWith("W-U must be between 0.01 and one"));
            EXPECT_TRUE(terminalHas("  %%WARNING:  value of U must be between 0.01 and one.")) << terminalText();
        }
        EXPECT_TRUE(terminalHas(" (Value of Harwell parameter U to be used is  " + c.shown)) << terminalText();
    }
}

TEST_F(PivotThreshold, AskedAtTheTerminal)
{
    command::install();
    services::zvscmf(0);
    typeLines({"0.25"});
    ErrMsg err;
    xqusp(0, err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::pqpf1().pivotThreshold, 0.25f);
    EXPECT_TRUE(terminalHas("Type in the value of the Harwell parameter for the sparse matrix routines."))
        << terminalText();
    // The services are process-wide; leaving an empty set behind keeps this test's installation
    // from reaching later ones.
    services::setCommandFileServices({});
}

// U of an LU file whose decomposition is reused, in both write types: the
// value stored at "UVAL" is clamped as a typed one; a file without "UVAL"
// is an error, never the default.
TEST_F(PivotThreshold, FromAnLuFile)
{
    enterTempDir();
    harray::install();
    struct Case {
        const char* type;
        // Empty means that no "UVAL" is written. The u of such a row is not compared, because that
        // branch expects the -7 marker instead.
        std::optional<float> stored;
        float u;
        bool warned;
    };
    const Case cases[] = {{"ha", 0.0f, 0.01f, true},     {"ha", 1.5f, 1.0f, true},   {"ha", 0.5f, 0.5f, false},
                          {"ha", std::nullopt, 0.0f, false}, {"4b", 0.0f, 0.01f, true},  {"4b", 1.5f, 1.0f, true},
                          {"4b", 0.5f, 0.5f, false},     {"4b", std::nullopt, 0.0f, false}};
    const std::vector<std::string> names{"p              "};
    const std::vector<std::int32_t> components{2}, exo{2}, endo{0};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.stored ? " " + std::to_string(*c.stored) : " none"));
        const std::string path = tempPath("old" + std::to_string(++n) + ".lu4");
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, path, "new", "unformatted", opened, err);
        const StoredClosure closure{"kit", 1, "the kit", 1, names, components, exo, endo, 0, {}, 0, {}};
        // Set before the environment is written, so that the environment and the "UVAL" records
        // after it are in the same write type.
        services::zvbas1().programenvfilewritetype = c.type;
        writeEnvironment(unit, true, "tester", closure, err);
        if (c.stored) {
            const std::vector<float> value{*c.stored};
            if (std::string(c.type) == "ha") {
                harray::putrv(unit, "UVAL", value, 1, 1, 1, "Pivot threshold U", err);
            } else {
                // For "4b" the item is built by hand as two records: the label, then four blanks
                // followed by the float.
                harray::detail::RecOut label, data;
                label.text("UVAL");
                data.text("    ").f32(*c.stored);
                (void)harray::detail::writeRec(unit, label, err);
                (void)harray::detail::writeRec(unit, data, err);
            }
        }
        // Closing and reopening as "old" makes xqusp read from the start of the file. Errors from
        // all the writing steps gather in err and are checked once, below.
        services::clseq(unit, "keep", err);
        ASSERT_OK(err);
        services::opflpn(unit, path, "old", "unformatted", opened, err);
        ASSERT_EQ(opened, 1);
        blocks::pqpf1().pivotThreshold = -7.0f;
        clearOutput();
        xqusp(unit, err);
        if (!c.stored) {
            EXPECT_TRUE(err.isError()) << err.text();
            // The marker must survive: a failed read leaves the block untouched.
            EXPECT_EQ(blocks::pqpf1().pivotThreshold, -7.0f);
        } else {
            EXPECT_FALSE(err.isError()) << err.text();
            EXPECT_EQ(err.isWarning(), c.warned);
            EXPECT_EQ(blocks::pqpf1().pivotThreshold, c.u);
            EXPECT_TRUE(terminalHas(" Value of U from old LU file is")) << terminalText();
        }
        // A separate message, since err still holds the expected error in the cases without
        // "UVAL".
        ErrMsg ignore;
        services::clseq(unit, "keep", ignore);
        services::zvunit("end", unit, ignore);
    }
}

TEST_F(PivotThreshold, ClampIsSinglePrecision)
{
    bool clamped = false;
    EXPECT_EQ(clampPivotThreshold(0.0099999f, clamped), 0.01f);
    EXPECT_TRUE(clamped);
    // 1.0000001f rounds to the next float above one, the smallest excess that single precision can
    // hold.
    EXPECT_EQ(clampPivotThreshold(1.0000001f, clamped), 1.0f);
    EXPECT_TRUE(clamped);
    // The lower limit is inclusive. Compared with a double 0.01, this float would count as too
    // small and be clamped. The flag also has to return to false after the true of the call
    // before.
    EXPECT_EQ(clampPivotThreshold(0.01f, clamped), 0.01f);
    EXPECT_FALSE(clamped);
}

}  // namespace
}  // namespace closure
