#include "tables/arraysize.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class ArraySizeTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(ArraySizeTest, ProductsAtTheLimit)
{
    struct Case {
        std::vector<std::int32_t> factors;
        bool fits;
        std::int32_t product;
    };
    const Case cases[] = {
        {{}, true, 1},
        {{2147483647}, true, 2147483647},
        {{3, 0, 7}, true, 0},
        {{65536, 32767}, true, 2147418112},
        {{65536, 32768}, false, 0},          // the 32-bit product turns negative
        {{65536, 32768, 0}, false, 0},       // tested after each factor: refused at the second
        {{65536, 65536, 0}, true, 0},        // wraps to 0, not below it; the double product is 0
        {{46341, 46341}, false, 0},
        {{65536, 65537}, false, 0},          // wraps to 65536, but the double product is too large
        {{1, 1, 1, 1, 1, 1, 1}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.factors));
        clearOutput();
        ErrMsg err;
        std::int32_t product = -5;
        tables::pqtarsz(c.factors, "Coefficient ABC", product, err);
        EXPECT_EQ(product, c.product);
        if (c.fits) {
            EXPECT_TRUE(err.blank()) << err.trimmed();
        } else {
            EXPECT_EQ(err.trimmed(), "E-One array too large");
            EXPECT_TRUE(terminalHas("It seems that the array for Coefficient ABC has size")) << terminalText();
            EXPECT_TRUE(terminalHas("larger than 2147483647. At present VARNOCK does not allow such arrays."));
            EXPECT_TRUE(terminalHas("4.1.1"));   // the manual reference
            EXPECT_TRUE(terminalHas("PQTARSZ"));
            EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
        }
    }
}

// A factor of -1 is a set whose size is not yet worked out: the program's
// fault, said as it is, never taken for an array too large.
TEST_F(ArraySizeTest, NegativeFactorIsAnInternalErrorSayingSo)
{
    for (const std::vector<std::int32_t>& factors : {std::vector<std::int32_t>{-1}, {4, -1, 3}, {0, -1}}) {
        SCOPED_TRACE(::testing::PrintToString(factors));
        clearOutput();
        services::zvbas1().zvinternalerroroccurred = false;
        ErrMsg err;
        std::int32_t product = -5;
        tables::pqtarsz(factors, "Coefficient ABC", product, err);
        EXPECT_EQ(product, 0);
        EXPECT_EQ(err.trimmed(), "E-Negative set size among the factors of an array size");
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
        EXPECT_TRUE(terminalHas(" of the size of Coefficient ABC is -1,")) << terminalText();
        EXPECT_TRUE(terminalHas("a set size not yet worked out.)")) << terminalText();
        EXPECT_FALSE(terminalHas("It seems that the array")) << terminalText();
    }
}

}  // namespace
