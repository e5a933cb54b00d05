/*
 * Runs the coefficient file writers on a small kit model and compares the headers found on the
 * resulting files with the expected ones. Most tests open a file, put its unit in the SLC block or
 * in the call, let pqwacv write it and then list it by name; the averaging test feeds two such
 * files to pqwavc. What is written depends on shared state as well as on the call: the SLC block's
 * unit and open flag, the post-simulation pass flags, and the per-coefficient tables. The first
 * two tests need no model, since they only check how header names and long names are built.
 */
#include "results/coefficientfiles.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpostsim1.hpp"
#include "blocks/pqslc1.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "results/tests/support/resultsfixture.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"

namespace {

using results::testing::HeaderLayout;
using results::testing::Layout;
using services::ErrMsg;

TEST(CoefficientHeaders, NumbersGiveFourDigitsOrALetterAndThree)
{
    struct Case {
        std::int32_t number;
        bool lettered;
        const char* header;   // nullptr: none
    };
    // In the lettered form the thousands choose the letter and the last three digits follow it: 0
    // gives U, 1 gives V, 6 the character after Z in ASCII, 7 gives A and 23 gives Q. The last
    // block, 24, uses T, so 24999 becomes T999 and 25000 has no header. Zero has none in either
    // form.
    const Case cases[] = {
        {1, false, "0001"},    {42, false, "0042"},   {9999, false, "9999"}, {10000, false, nullptr},
        {0, false, nullptr},   {1, true, "U001"},     {999, true, "U999"},   {1000, true, "V000"},
        {6999, true, "[999"},  {7000, true, "A000"},  {23999, true, "Q999"}, {24000, true, "T000"},
        {24999, true, "T999"}, {25000, true, nullptr}, {0, true, nullptr},
    };
    for (const Case& c : cases) {
        std::string header;
        const bool made = c.lettered ? results::letteredHeader(c.number, header) : results::numberHeader(c.number, header);
        // The return value alone tells whether a header exists, so the text is compared only when
        // one was made.
        EXPECT_EQ(made, c.header != nullptr) << c.number;
        if (made && c.header != nullptr) {
            EXPECT_EQ(header, c.header) << c.number;
        }
    }
}

TEST(CoefficientHeaders, LongNamesHaveThreeForms)
{
    using results::CoefficientNameForm;
    // Both parts come blank-padded, as in the model tables; the expected texts have a single blank
    // after the name, so its padding must be dropped.
    const std::string name = services::padded("ABC", 12);
    const std::string label = services::padded("value of output", 80);
    EXPECT_EQ(services::trimmed(results::coefficientLongName(name, label, CoefficientNameForm::plain)),
              "ABC value of output");
    EXPECT_EQ(services::trimmed(results::coefficientLongName(name, label, CoefficientNameForm::postsim)),
              "ABC [Postsim] value of output");
    EXPECT_EQ(services::trimmed(results::coefficientLongName(name, label, CoefficientNameForm::updated)),
              "[Updated] ABC value of output");
    // Name and label together would exceed 80 characters here; the result is cut to 70.
    EXPECT_EQ(results::coefficientLongName(name, std::string(80, 'x'), CoefficientNameForm::plain).size(), 70u);
}

class CoefficientFilesTest : public results::testing::CoefficientFilesFixture {
protected:
    // The CVL file of a run that does no simulation, on the SLC channel.
    std::string writeCvl(ErrMsg& err)
    {
        const std::string path = tempPath("run.cvl");
        // The writer finds its file through this block and not through the call, so unit and open
        // flag must be set before pqwacv runs.
        blocks::pqslc1().unit = newHarFile("run.cvl");
        blocks::pqslc1().open = 1;
        results::CoefficientFileCall call;
        call.firstPass = true;
        call.wrcvl = true;
        results::pqwacv(call, err);
        return path;
    }
};

// The description part, header by header as the layout gives it, then one
// array per coefficient: none for the post-simulation PS nor for a
// coefficient that is not calculated; an integer coefficient of three
// arguments as reals.
TEST_F(CoefficientFilesTest, CvlFileHasTheDescriptionThenTheArrays)
{
    // UPD is coefficient 6. Taking it out leaves a gap at 0006 without renumbering the ones after
    // it.
    tables::hsinc1().cscalc(kit.upd) = 'n';
    ErrMsg err;
    const std::string path = writeCvl(err);
    ASSERT_OK(err) << terminalText();
    // The finished file has been closed by the writer, so it can be listed at once.
    EXPECT_EQ(blocks::pqslc1().open, 0);
    EXPECT_TRUE(terminalHas(" CVL (Coefficient Values) file [for DRAVELIN] is")) << terminalText();
    // The kit has 6 sets and 8 coefficients, which gives the first size of most ST and CS headers.
    // Tables without entries, such as SSMP and RDTX, still get their header, with 0 rows. Real
    // arrays list seven sizes, the unused ones being 1, and EMPTY keeps its header although its
    // second size is 0. MAP and I2, with one and two arguments, stay integer (2I), whereas I3
    // appears as RE.
    const Layout expected{
        {"VRNO", "2I", {1, 1}, "SLC version number"},
        {"SZUB", "2I", {6, 1}, "SZUB"},
        {"SSZ", "2I", {6, 1}, "SSZ - set sizes"},
        {"SIST", "2I", {6, 1}, "STIST - intertemporal set start positions"},
        {"STNM", "1C", {6, 12}, "STNM - set names"},
        {"STTP", "1C", {6, 1}, "STTP - set types: i (intertemporal) or n (non-intertemporal)"},
        {"STIM", "1C", {6, 6}, "STISTM - intertemporal set element stems"},
        {"ELST", "1C", {6, 1}, "STELST"},
        {"STLB", "1C", {6, 80}, "STLB"},
        {"ELAD", "2I", {6, 1}, "ELAD"},
        {"STEL", "1C", {12, 12}, "STEL"},   // S3 (3), A (2), B (3), C (4)
        {"SSMP", "2I", {0, 1}, "SSMAP"},
        {"SSIO", "2I", {2, 1}, "SSIOS"},
        {"SSMS", "2I", {3, 1}, "SSMPST"},
        {"SSLS", "2I", {2, 1}, "SSLTSN"},
        {"SSBS", "2I", {2, 1}, "SSBGSN"},
        {"STPS", "1C", {6, 1}, "STPOSTSIM"},
        {"SSPS", "1C", {2, 1}, "SSPOSTSIM"},
        {"RDTX", "1C", {0, 1}, "RDTXOR"},
        {"RDLN", "1C", {0, 70}, "RDLNM"},
        {"LCNH", "2I", {1, 1}, "Last coefficient number which may be here"},
        {"CSNM", "1C", {8, 12}, "CSNAM"},
        {"CSNI", "2I", {8, 1}, "CSNIND"},
        {"CSSN", "2I", {14, 1}, "CSSTN"},
        {"CSLB", "1C", {8, 80}, "CSLB"},
        {"CSTP", "1C", {8, 1}, "CSTP"},
        {"CSMD", "2I", {8, 1}, "CSMPDM"},
        {"CSMC", "2I", {8, 1}, "CSMPCD"},
        {"CSPS", "1C", {8, 1}, "CSPOSTSIM"},
        {"IGPS", "1C", {0, 1}, "IGPOSTSIM"},
        {"CSCL", "1C", {8, 1}, "CSCALC"},
        {"0001", "RE", {1, 1, 1, 1, 1, 1, 1}, "SCAL label of SCAL"},
        {"0002", "RE", {3, 2, 4, 1, 1, 1, 1}, "R3 label of R3"},
        {"0003", "2I", {3, 1}, "MAP label of MAP"},
        {"0004", "2I", {3, 2}, "I2 label of I2"},
        {"0005", "RE", {3, 2, 3, 1, 1, 1, 1}, "I3 label of I3"},
        {"0008", "RE", {3, 0, 1, 1, 1, 1, 1}, "EMPTY label of EMPTY"},
    };
    EXPECT_EQ(results::testing::listHeaderLayout(path), expected);
}

// The last number a header can give is 9999: a model numbering its
// coefficients further gets the last one's array under "9999", while a
// calculated coefficient 10000 stops the writer, naming it, before the
// file's first header, so that no half-written file is left to be read.
TEST_F(CoefficientFilesTest, CoefficientNineThousandNineHundredNinetyNineHasTheLastHeader)
{
    // The numbering is extended first; only coefficient 9999 then gets storage, so the numbers
    // between the kit's own and it have no array.
    modelaccess::testing::numberCoefficientsUpTo(9999);
    ASSERT_TRUE(storage.allocateCoefficient(9999, 4.5f));
    ErrMsg err;
    const std::string path = writeCvl(err);
    ASSERT_OK(err) << terminalText();
    const Layout layout = results::testing::listHeaderLayout(path);
    ASSERT_GE(layout.size(), 2u);
    // A scalar has 1 in all seven sizes, and with no label its long name is the bare name.
    EXPECT_EQ(layout.back(), (HeaderLayout{"9999", "RE", {1, 1, 1, 1, 1, 1, 1}, "C9999"}));
    EXPECT_EQ(layout[layout.size() - 2].name, "0008");   // the kit's own, then nothing till 9999
}

TEST_F(CoefficientFilesTest, CoefficientTenThousandIsRefusedBeforeAnyHeader)
{
    modelaccess::testing::numberCoefficientsUpTo(10000);
    ASSERT_TRUE(storage.allocateCoefficient(10000, 4.5f));
    ErrMsg err;
    const std::string path = writeCvl(err);
    EXPECT_TRUE(err.startsWith("E-Coefficient C10000 is number 10000: no header above 9999")) << err.text();
    // The writer stopped on an error, so the test closes the unit itself before listing the file.
    closeFile(blocks::pqslc1().unit);
    EXPECT_TRUE(results::testing::listHeaderLayout(path).empty());
}

// Post-simulation pass 1 of a run whose pass 3 follows: the SLC file gets
// the updated values under lettered headers and stays open; pass 3 adds
// the set headers and the post-simulation coefficients and finishes it.
TEST_F(CoefficientFilesTest, SlcFileIsCompletedInThePostSimulationPasses)
{
    const std::string path = tempPath("run.slc");
    blocks::pqslc1().unit = newHarFile("run.slc");
    blocks::pqslc1().open = 1;
    // The block says which pass is running, while the two flags in the call say which passes this
    // run includes; both are needed.
    blocks::pqpostsim1().postsimPass1 = 1;
    results::CoefficientFileCall call;
    call.stssact = "none";
    call.dopostsimpass1 = true;
    call.dopostsimpass3 = true;
    ErrMsg err;
    results::pqwacv(call, err);
    ASSERT_OK(err) << terminalText();
    // Pass 3 still has to add to the file, so pass 1 must not close it.
    EXPECT_EQ(blocks::pqslc1().open, 1);

    blocks::pqpostsim1().postsimPass1 = 0;
    blocks::pqpostsim1().postsimPass3 = 1;
    // PS gets its storage only now, between the passes, so pass 1 has no values of it to write.
    ASSERT_TRUE(storage.allocateCoefficient(kit.ps, 2.0f));
    // This choice brings in the set headers, which the earlier "none" kept out of pass 1.
    call.stssact = "juststss";
    results::pqwacv(call, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(blocks::pqslc1().open, 0);
    EXPECT_EQ(blocks::pqslc1().complete, 1);

    std::vector<std::string> names;
    // The long names are compared only if their headers turn up; the comparison of the whole name
    // list below catches a missing one.
    for (const HeaderLayout& h : results::testing::listHeaderLayout(path)) {
        names.push_back(h.name);
        if (h.name == "U002") {
            EXPECT_EQ(h.longName, "[Updated] R3 label of R3");
        }
        if (h.name == "0007") {
            EXPECT_EQ(h.longName, "PS [Postsim] label of PS");
        }
    }
    // The order shows the two passes: the lettered headers of pass 1, without U007 because PS is a
    // post-simulation coefficient, then the set headers and 0007 from pass 3.
    const std::vector<std::string> expected{"U001", "U002", "U003", "U004", "U005", "U006", "U008", "SZUB", "SSZ",
                                            "SIST", "STNM", "STTP", "STIM", "ELST", "STLB", "ELAD", "STEL", "SSMP",
                                            "SSIO", "SSMS", "SSLS", "SSBS", "STPS", "SSPS", "0007"};
    EXPECT_EQ(names, expected);
}

TEST_F(CoefficientFilesTest, NothingIsWrittenWithoutAFileOrOnAWrongCall)
{
    results::CoefficientFileCall call;
    call.firstPass = true;
    ErrMsg err;
    // Having no file to write is not an error: the call returns quietly and prints nothing.
    results::pqwacv(call, err);   // no SLC file open, no CVL file
    EXPECT_OK(err);
    EXPECT_EQ(terminalText(), "");

    call.acttp = "abc";
    results::pqwacv(call, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected ACTTP: abc")) << err.text();
    // A valid ACTTP is restored so that STSSACT is the only wrong value in the next call. The
    // error left in err by the previous call is replaced by the new one.
    call.acttp = "slc";
    call.stssact = "some";
    results::pqwacv(call, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected STSSACT:some")) << err.text();

    // Only CSOW is changed for R3, so that it no longer agrees with CSCALC.
    tables::hsinc1().csow(kit.r3) = 1;
    const std::string path = writeCvl(err);
    EXPECT_TRUE(err.startsWith("E-CSCALC,CSOW mismatch")) << err.text();
}

// The UDC file holds the model's own coefficients only, unless the
// system-initiated ones are asked for.
TEST_F(CoefficientFilesTest, UdcFileStopsAtTheModelsOwnCoefficients)
{
    for (const bool systemInitiated : {false, true}) {
        const std::string name = systemInitiated ? "all.udc" : "own.udc";
        results::CoefficientFileCall call;
        call.acttp = "udc";
        call.udcUnit = newHarFile(name);
        // The kit's first 4 coefficients count as the model's own, leaving 5 to 8 as
        // system-initiated.
        call.nucs = 4;
        call.systemInitiated = systemInitiated;
        call.firstPass = true;
        ErrMsg err;
        results::pqwacv(call, err);
        ASSERT_OK(err) << terminalText();
        // The UDC unit belongs to the caller and is still open after pqwacv, so it is closed here
        // before the file is listed by name.
        closeFile(call.udcUnit);
        std::vector<std::string> arrays;
        std::int32_t lcnh = 0;
        for (const HeaderLayout& h : results::testing::listHeaderLayout(tempPath(name))) {
            // The description headers start with a letter, so a leading 0 picks out the
            // coefficient arrays.
            if (h.name[0] == '0') arrays.push_back(h.name);
            // The first size of CSNM is the number of coefficients described, 8 or 4.
            if (h.name == "CSNM") lcnh = h.sizes[0];
        }
        EXPECT_EQ(lcnh, systemInitiated ? 8 : 4);
        // 0007 is absent even from the full list: PS is described, and counted among the 8, but
        // has no array here.
        const std::vector<std::string> all{"0001", "0002", "0003", "0004", "0005", "0006", "0008"};
        const std::vector<std::string> own{"0001", "0002", "0003", "0004"};
        EXPECT_EQ(arrays, systemInitiated ? all : own);
    }
}

// Averages of the pre-simulation (SLC) and updated (UDC) values: 1.0 and
// 3.0 give 2.0; integer coefficients are copied from the SLC file, the
// one of three arguments as the reals it is there; a coefficient that is
// not calculated has no array on any of the three files.
TEST_F(CoefficientFilesTest, AvcFileAveragesRealsAndCopiesIntegers)
{
    auto& m = tables::hsinc1();
    m.cscalc(kit.upd) = 'n';
    // Both writers take their values from this storage, so filling it again between the two calls
    // gives the files different contents.
    const auto fill = [&](float real, std::int32_t integer) {
        for (std::int32_t c : {kit.scalar, kit.r3}) storage.real(c).fill(real);
        for (std::int32_t c : {kit.map, kit.i2, kit.i3}) storage.integer(c).fill(integer);
    };
    fill(1.0f, 5);
    ErrMsg err;
    (void)writeFirstPassSlc("run.slc", err);
    ASSERT_OK(err) << terminalText();
    // pqwavc is given the two input files by name, so their units are closed first.
    closeFile(blocks::pqslc1().unit);
    results::CoefficientFileCall call;
    call.firstPass = true;

    // The SLC file already holds 1.0 and 5; from here on storage holds the updated values, which
    // go to the UDC file.
    fill(3.0f, 9);
    call.acttp = "udc";
    call.udcUnit = newHarFile("run.udc");
    results::pqwacv(call, err);
    ASSERT_OK(err) << terminalText();
    closeFile(call.udcUnit);

    const int avc = newHarFile("run.avc");
    results::pqwavc(tempPath("run.udc"), avc, tempPath("run.slc"), m.numcs, err);
    ASSERT_OK(err) << terminalText();
    std::vector<std::string> names;
    for (const HeaderLayout& h : results::testing::listHeaderLayout(tempPath("run.avc"))) {
        names.push_back(h.name);
        if (h.name == "0002") {
            EXPECT_EQ(h.longName, "R3            (Average values)");
        }
    }
    // UPD (0006) is not calculated and PS (0007) is post-simulation, so neither has an average.
    // EMPTY (0008) does appear, though it has no values.
    EXPECT_EQ(names, (std::vector<std::string>{"0001", "0002", "0003", "0004", "0005", "0008"}));
    const auto r3 = harray::testing::readLabelledRealArray(tempPath("run.avc"), "0002");
    ASSERT_TRUE(r3.readable);
    // R3 has 3 x 2 x 4 = 24 entries, each (1.0 + 3.0) / 2.
    EXPECT_EQ(r3.values, std::vector<float>(24, 2.0f));
    EXPECT_EQ(r3.position(1, "r2"), 2);
    const auto i3 = harray::testing::readLabelledRealArray(tempPath("run.avc"), "0005");
    ASSERT_TRUE(i3.readable);
    // The 18 entries are 5, the SLC value; the UDC file would have given 9 and an average 7.
    EXPECT_EQ(i3.values, std::vector<float>(18, 5.0f));
}

}  // namespace
