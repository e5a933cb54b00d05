/*
 * Checks the memory estimates and the texts that report them. pqmem1 works out the array figures
 * and pqmem2 the table figure; both leave them in the shared block pqmemwf, from which pqtmem
 * builds the total. Some tests run that whole path, while others write the block directly to give
 * pqtmem round figures. Texts are read back from the captured terminal output, so a test that
 * reports several times clears it in between.
 */
#include "tables/memreport.hpp"

#include <gtest/gtest.h>

#include <string>

#include "blocks/pqmemwf.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/tests/support/golden.hpp"

namespace {

using services::ErrMsg;
using namespace tables;

class MemReportTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the run is then started on top of it.
        RunFixture::SetUp();
        startRun();
    }
};

// The sizes of one small simulating model, used by the goldens.
Pqmem1Input simulating()
{
    // The sizes are small enough to follow by hand: 100 reals and 50 integers make 600 bytes of
    // coefficients, 40 updated values 160 bytes and 60 results 240 bytes. Tests copy this set and
    // change only the switches they are about.
    Pqmem1Input in;
    in.pgdsim = true;
    in.closure = true;
    in.modelEquations = true;
    in.rows = 10;
    in.cols = 20;
    in.totrow = 10;
    in.totcol = 20;
    in.maxComponents = 5;
    in.maxComponentsDouble = 5;
    in.mmsbt = 1;
    in.tbcol = 30;
    in.ucmemSize = 40;
    in.simresSize = 60;
    in.newterrDim = 1;
    in.tlval = 7;
    in.realTotal = 100;
    in.intTotal = 50;
    return in;
}

TEST_F(MemReportTest, EstimatesPerSwitchCombination)
{
    // Worked by hand with 4 bytes a real and an integer.
    Pqmem1Input coefficientsOnly;
    // All other sizes and switches keep their defaults, so apart from the 600 bytes of
    // coefficients only 124 bytes for the solve remain: 600 + 124 = 724.
    coefficientsOnly.realTotal = 100;
    coefficientsOnly.intTotal = 50;
    Pqmem1Input closureOnly = coefficientsOnly;
    closureOnly.closure = true;
    closureOnly.rows = closureOnly.totrow = 10;
    closureOnly.cols = closureOnly.totcol = 20;
    closureOnly.maxComponents = 5;
    closureOnly.maxComponentsDouble = 5;
    // This case differs from the plain simulation by the method, two subintervals, scaling and a
    // multi-step value of 2. tlval goes to 0 together with the closure switch.
    Pqmem1Input graggScaled = simulating();
    graggScaled.closure = false;
    graggScaled.method = "gragg ";
    graggScaled.subintervals = 2;
    graggScaled.scaling = true;
    graggScaled.rcowSize = 50;
    graggScaled.multiStep = 2;
    graggScaled.tlval = 0;
    // ucmemSize is still 40 here, yet the updated coefficients are expected at 0, because they
    // count only when simulating.
    Pqmem1Input shocksOnly = simulating();
    shocksOnly.pgdsim = false;
    shocksOnly.shocks = true;
    shocksOnly.closure = false;
    shocksOnly.mmsbt = 0;
    shocksOnly.tlval = 0;
    struct Case {
        const char* what;
        Pqmem1Input in;
        float tmem1, coeff, updated, variables, unshareable, lusolve, mstsol, sol1, dimmv, vnfga, backsolve, extrap;
    };
    // The figures hang together, which helps when one has to change. Backsolve is coefficients +
    // variables + mstsol + sol1 + dimmv: for one subinterval 600 + 240 + 240 + 240 + 21 = 1341.
    // Extrapolation is mstsol + dimmv + vnfga: 240 + 21 + 6 = 267. In the gragg row the
    // unshareable part is written as TMEM1 less the other parts, 4706 - 1000 - 1770 - 1308 - 740 =
    // -112, so it is negative there too.
    const Case cases[] = {
        {"coefficients only", coefficientsOnly, 724, 600, 0, 0, 0, 124, 0, 0, 0, 0, 600, 0},
        {"closure only", closureOnly, 1744, 600, 0, 0, 440, 124, 0, 0, 0, 0, 600, 0},
        // The simulation work arrays are counted whole in the phases though
        // their column part is not in TMEM1 here: the unshareable part is
        // negative, as the estimate has always had it.
        {"shocks without simulation", shocksOnly, 1663, 600, 0, 240, -428, 244, 120, 240, 21, 6, 1221, 147},
        {"simulation, one subinterval", simulating(), 4355, 600, 160, 240, 688, 1468, 240, 240, 21, 6, 1341, 267},
        {"gragg, two subintervals, scaling", graggScaled, 4706, 600, 160, 240, 4706 - 1000 - (630 + 180 + 480 + 480)
                                                                                   - (4 * 197 + 4 * 130)
                                                                                   - (25 * 20 + 8 * 30),
         480 + 4 * 197 + 4 * 130, 480, 480, 630, 180, 600 + 240 + 630 + 480 + 480, 480 + 630 + 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErrMsg err;
        pqmem1(c.in, err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        const blocks::Pqmemwf& w = blocks::pqmemwf();
        EXPECT_FLOAT_EQ(w.tmem1, c.tmem1);
        EXPECT_FLOAT_EQ(w.coeffmem, c.coeff);
        EXPECT_FLOAT_EQ(w.updatedcoeffmem, c.updated);
        EXPECT_FLOAT_EQ(w.variablesmem, c.variables);
        EXPECT_FLOAT_EQ(w.unshareablepqmem1, c.unshareable);
        EXPECT_FLOAT_EQ(w.lusolvememexcmmnz, c.lusolve);
        EXPECT_FLOAT_EQ(w.mstsolmem, c.mstsol);
        EXPECT_FLOAT_EQ(w.sol1mem, c.sol1);
        EXPECT_FLOAT_EQ(w.dimmvmem, c.dimmv);
        EXPECT_FLOAT_EQ(w.vnfgamem, c.vnfga);
        EXPECT_FLOAT_EQ(w.backsolvemem, c.backsolve);
        EXPECT_FLOAT_EQ(w.extrapmem, c.extrap);
        // These two are sums of figures already checked: for one subinterval the formulas take 600
        // + 160 = 760 bytes and the update 240 + 600 + 160 = 1000.
        EXPECT_FLOAT_EQ(w.formulasmem, c.coeff + c.updated);
        EXPECT_FLOAT_EQ(w.updatemem, c.variables + c.coeff + c.updated);
    }
    EXPECT_TRUE(terminal().empty());   // debug 96 off: figures only
}

// Each routine must refuse a caller code it does not know; the message is cleared between the two
// so that the second check cannot pass on the first one's text.
TEST_F(MemReportTest, UnexpectedCallerIsInternal)
{
    Pqmem1Input in;
    in.caller = "qb";
    ErrMsg err;
    pqmem1(in, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CALLER");
    Pqmem2Input in2;
    in2.caller = "xx";
    err.clear();
    pqmem2(in2, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CALLER");
}

TEST_F(MemReportTest, TablesInKilobytesUpTo999999Bytes)
{
    // Switch 96 makes pqmem2 print its figure; with the switch off it only fills the block.
    services::pqdebg()(96) = 1;
    Pqmem2Input in;
    in.statements = 142857;   // 7 bytes each: 999,999
    ErrMsg err;
    pqmem2(in, err);
    // 999,999 / 1024 gives the 976.56 expected below. The next case has just one byte more,
    // 1,000,000, and is shown in megabytes: 1,000,000 / 1,048,576 = 0.95.
    EXPECT_FLOAT_EQ(blocks::pqmemwf().tmem2, 999999.0f);
    EXPECT_TRUE(terminalHas("approximately 976.56")) << terminalText();   // the line breaks before the unit
    EXPECT_TRUE(terminalHas("KB (kilobytes)."));
    clearOutput();
    in.statements = 0;
    in.coefficientArgs = 250000;   // 4 bytes each
    pqmem2(in, err);
    EXPECT_TRUE(terminalHas("approximately 0.95")) << terminalText();
    EXPECT_TRUE(terminalHas("MB (megabytes)."));
    // Counts whose bytes pass 2^31 are totalled without wrapping.
    in.coefficientArgs = 0;
    // 2,000,000 x 1239 = 2,478,000,000 bytes, above the 2,147,483,647 a 32-bit integer can hold.
    in.files = 2000000;   // 1239 bytes each
    pqmem2(in, err);
    EXPECT_FLOAT_EQ(blocks::pqmemwf().tmem2, 2478000000.0f);
    EXPECT_TRUE(err.blank());
}

TEST_F(MemReportTest, TotalFiguresChangeDecimalsAt10000Megabytes)
{
    struct Case {
        float megabytes;
        std::string shown;
    };
    // The two values sit on either side of the switch from two decimals to one, which keeps the
    // figure seven characters wide.
    const Case cases[] = {{9999.99f, "9999.99"}, {10000.0f, "10000.0"}};
    for (const Case& c : cases) {
        clearOutput();
        // 1048576 is a power of two, so the product changes only the exponent of the float and the
        // megabytes come back unrounded.
        blocks::pqmemwf().tmem2 = c.megabytes * 1048576.0f;
        ErrMsg err;
        pqtmem(PqtmemInput{}, err);
        EXPECT_TRUE(err.blank());
        EXPECT_TRUE(terminalHas("Total memory currently used for all arrays is approximately " + c.shown +
                                " megabytes."))
            << terminalText();
    }
}

// With neither simulation nor equations asked for, the total is 1 + 2 + 4 = 7 MB. The two figures
// of 100 MB are there to show up at once if they were added by mistake.
TEST_F(MemReportTest, DataProgramTotalsOnlyTablesUnshareableAndCoefficients)
{
    blocks::Pqmemwf& w = blocks::pqmemwf();
    w.tmem2 = 1048576.0f;
    w.unshareablepqmem1 = 2 * 1048576.0f;
    w.coeffmem = 4 * 1048576.0f;
    w.variablesmem = 100 * 1048576.0f;   // not counted
    w.lusolvememexcmmnz = 100 * 1048576.0f;
    ErrMsg err;
    pqtmem(PqtmemInput{}, err);
    EXPECT_TRUE(terminalHas("approximately 7.00 megabytes.")) << terminalText();
    EXPECT_FALSE(terminalHas("MMNZ"));
}

TEST_F(MemReportTest, IncomingErrorComesBackWithTheDetail)
{
    // pqtmem is entered with an error already set. It must still print the detail and hand the
    // same message back, neither cleared nor replaced; the warning further down must come back
    // unchanged as well.
    ErrMsg err("E-Earlier failure");
    PqtmemInput in;
    in.pgdsim = true;
    pqtmem(in, err);
    EXPECT_EQ(err.trimmed(), "E-Earlier failure");
    EXPECT_TRUE(terminalHas("In megabytes, TmemUseIfShare_RMB =")) << terminalText();
    EXPECT_TRUE(terminalHas("This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2."));
    ErrMsg warning("W-Kept");
    pqtmem(in, warning);
    EXPECT_EQ(warning.trimmed(), "W-Kept");
}

// One input set, debug 96 off and on: the three reports as a user sees them.
TEST_F(MemReportTest, ReportsMatchTheirGoldens)
{
    // Each pass has its own golden file, so the output is cleared first and the text compared
    // covers that pass alone.
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        clearOutput();
        services::pqdebg()(96) = debug ? 1 : 0;
        blocks::Pqmemwf& w = blocks::pqmemwf();
        w.nzshm = w.csshm = 1;
        w.usesol1wk = w.usemstsolwk = 1;
        ErrMsg err;
        Pqmem1Input in = simulating();
        in.realTotal = 3.0e6;
        in.intTotal = 1.0e6;
        in.simresSize = 2000000;
        in.ucmemSize = 500000;
        // pqmem1 and pqmem2 must both run before pqtmem, which takes their figures from the block.
        pqmem1(in, err);
        Pqmem2Input in2;
        in2.modelEquations = true;
        in2.pgdsim = true;
        in2.statements = 500;
        in2.sets = 40;
        in2.coefficients = 300;
        in2.variables = 200;
        in2.equations = 150;
        pqmem2(in2, err);
        PqtmemInput t;
        t.pgdsim = true;
        pqtmem(t, err);   // the nonzero arrays do not exist yet
        // The second call reports with the nonzero arrays in place, so the golden holds the total
        // both without and with them.
        t.sharedMmnz = 400000;
        t.sharedMmnz1 = 400000;
        t.sharedMmnz2 = 400000;
        t.lhsnzbig = 1000;
        pqtmem(t, err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        const std::string text = tables::testing::joinLines(terminal());
        const std::string name = debug ? "memory_reports_debug.txt" : "memory_reports.txt";
        EXPECT_EQ(text, tables::testing::golden(name, text));
    }
}

}  // namespace

namespace {

TEST_F(MemReportTest, SharingNeedsEveryGroupInUseAndSmallWorkFilesAreNotMentioned)
{
    blocks::Pqmemwf& w = blocks::pqmemwf();
    // Only four of the sharing flags are on. With two subintervals the mvwk and fgawk flags are
    // needed as well, so the first report must not speak of sharing.
    w.nzshm = w.csshm = 1;
    w.usesol1wk = w.usemstsolwk = 1;
    w.coeffmem = 0.05f * 1048576.0f;   // work files 1.1 x 0.05 MB: not mentioned
    PqtmemInput in;
    in.pgdsim = true;
    in.subintervals = 2;   // the statistics and accuracy texts must share too
    ErrMsg err;
    pqtmem(in, err);
    EXPECT_FALSE(terminalHas("If memory sharing was not")) << terminalText();
    // w refers to the block itself, so the flags set earlier stay on and these two complete the
    // set.
    w.usemvwk = w.usefgawk = 1;
    clearOutput();
    pqtmem(in, err);
    EXPECT_TRUE(terminalHas("If memory sharing was not being used")) << terminalText();
    EXPECT_FALSE(terminalHas("work files"));
    // Work files now come to 1.1 x 0.1 = 0.11 MB, enough to be mentioned, and are shown as 0.1.
    w.coeffmem = 0.1f * 1048576.0f;
    clearOutput();
    pqtmem(in, err);
    // The size is written in a field of ten with one decimal, its leading
    // blanks kept.
    EXPECT_TRUE(terminalHas("[Total size of work files used to share memory is about " + std::string(7, ' ') +
                            "0.1 MB.]"))
        << terminalText();
}

TEST_F(MemReportTest, CodeMemoryLineIsAlwaysShown)
{
    // Also in a program that neither simulates nor assembles equations.
    ErrMsg err;
    // A default input has both the simulation and the equations switch off.
    pqtmem(PqtmemInput{}, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_TRUE(terminalHas("[Add about 5-10 megabytes for the memory used by the code.]")) << terminalText();
}

}  // namespace

namespace {

// Worked by hand, in megabytes, with 4 bytes a real and an integer: tables
// 1, unshareable 2, coefficients 4, formulas 5, solve without the nonzeros
// 1; MMNZ = MMNZ1 = MMNZ2 = 2^18 make 3 MB of nonzero arrays, and
// LHSNZBIG = 2^20 makes the second LU package's arrays 6 MB.
TEST_F(MemReportTest, EquationsWithoutSimulationAndTheLuPackage)
{
    constexpr float kMb = 1048576.0f;
    struct Case {
        const char* what;
        bool sharing;
        bool ma48;
        std::string total;
        std::string without;   // empty: no such line
        std::string workFiles;
    };
    // Without sharing the total is tables 1 + unshareable 2 + coefficients 4 + solve 1 + nonzeros
    // 3 = 11 MB, whichever LU package is used. With sharing it is 7 + 2 + 1 = 10 for MA48 and 5 +
    // 2 + 1 = 8 for MA28. Work files are 1.1 times their contents: 1.1 x (4 + 6) = 11.0 and 1.1 x
    // (4 + 3) = 7.7.
    const Case cases[] = {
        {"no sharing, MA28", false, false, "Total memory currently used for all arrays is approximately 11.00", "", ""},
        {"no sharing, MA48", false, true, "Total memory currently used for all arrays is approximately 11.00", "", ""},
        // Shared: the larger of the solve with the larger nonzero figure
        // (1 + 6) and the formulas (5), plus the unshareable part and the
        // tables; the work files hold the coefficients and those 6 MB.
        {"sharing, MA48", true, true, "Total memory estimate for all arrays is approximately 10.00",
         "this would be approx 11.00 megabytes.", "is about       11.0 MB.]"},
        // Without the second package the formulas (5) outweigh the solve
        // (1 + 3).
        {"sharing, MA28", true, false, "Total memory estimate for all arrays is approximately 8.00",
         "this would be approx 11.00 megabytes.", "is about        7.7 MB.]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearOutput();
        blocks::Pqmemwf& w = blocks::pqmemwf();
        // Assigning through the reference empties the shared block, so no flag or figure of the
        // case before carries over.
        w = blocks::Pqmemwf{};
        w.tmem2 = 1 * kMb;
        w.unshareablepqmem1 = 2 * kMb;
        w.coeffmem = 4 * kMb;
        w.formulasmem = 5 * kMb;
        w.lusolvememexcmmnz = 1 * kMb;
        w.nzshm = w.csshm = c.sharing ? 1 : 0;
        PqtmemInput in;
        in.equations = true;
        in.ma48 = c.ma48;
        in.lhsnzbig = 1 << 20;
        // 2^18 entries of 4 bytes are 1 MB, so the three arrays make the 3 MB used in the totals.
        in.mmnz = in.mmnz1 = in.mmnz2 = 1 << 18;
        in.sharedMmnz = in.sharedMmnz1 = in.sharedMmnz2 = 1 << 18;
        ErrMsg err;
        pqtmem(in, err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        EXPECT_TRUE(terminalHas(c.total + " megabytes.")) << terminalText();
        EXPECT_TRUE(terminalHas("MMNZ=262144, MMNZ1=262144 and MMNZ2=262144.]"));
        // Comparing with the emptiness of the expected text also checks that the line is absent in
        // the cases without sharing.
        EXPECT_EQ(terminalHas("If memory sharing was not being used"), !c.without.empty());
        if (!c.without.empty()) {
            EXPECT_TRUE(terminalHas(c.without));
        }
        EXPECT_EQ(terminalHas("[Total size of work files used to share memory"), !c.workFiles.empty());
        if (!c.workFiles.empty()) {
            EXPECT_TRUE(terminalHas(c.workFiles));
        }
    }
}

}  // namespace
