// darnish writing coefficients to text files as a user would, by extra
// statements added to a Command file: a spreadsheet with a separator of the
// user's choice, and a coefficient over an empty set.  What the run writes
// must read back, with the library's text reader, to the values the run
// wrote to its Header Array results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "harray/textarrays.hpp"
#include "programs/darnish/tests/support/darnish_run.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"

namespace {

namespace fs = std::filesystem;
using darnish::testing::HarFile;
using darnish::testing::Labelled;

class DarnishTextFiles : public darnish::testing::DarnishRunTest {
protected:
    // The first array of a text file, sizes as its statement gives them.
    bool readText(const std::string& path, harray::Sizes7& sizes, std::vector<float>& values)
    {
        const int unit =
            attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Formatted);
        if (unit == 0) return false;
        services::ErrMsg err;
        int u = unit;
        services::zvuni2("w132", u, " ", err);   // as text data files are opened
        values.assign(10000, 0.0f);
        harray::RealTextTransfer t;
        t.vector = values;
        t.knownSizes = 0;
        std::int32_t done = 0;
        harray::rwr7tx("r", unit, t, done, err);
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        sizes = t.sizes;
        std::int64_t n = 1;
        for (const std::int32_t z : sizes) n *= z;
        values.resize(static_cast<std::size_t>(n));
        return done == 1;
    }
};

// The separator ";" used to end the how-much-data statement after the first
// size, so that VDM (7 x 5) read back as a vector of 7; a tab drew the
// warning that the file might not be text.
TEST_F(DarnishTextFiles, VdmWrittenWithEachSeparatorReadsBackAsWritten)
{
    int k = 0;
    for (const std::string separator : {";", "tab", ",", "|"}) {
        SCOPED_TRACE(separator);
        // A folder of its own each: this process reads the results through
        // the folder it first reached under the name.
        const std::string dir = darnish::testing::freshRunDir("spreadsheet-" + std::to_string(++k));
        fs::copy(ZV_DARNISH_EXAMPLE, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        darnish::testing::appendToCommandFile(
            dir, {"xfile (new,text,spreadsheet,separator=\"" + separator + "\") XSS \"xss.csv\" ;",
                  "xwrite VDM to file XSS ;", "xwrite VDM to file RESULTS header \"XVDM\" ;"});
        const auto r = darnish::testing::runDarnish(dir, {"-cmf", "darnish.cmf"});
        ASSERT_EQ(r.exitCode, 0) << r.output;

        HarFile results(dir + "/results.har");
        ASSERT_TRUE(results.open());
        const Labelled vdm = results.array("XVDM");
        ASSERT_EQ(vdm.dims.size(), 2u);
        clearOutput();
        harray::Sizes7 sizes{};
        std::vector<float> values;
        ASSERT_TRUE(readText(dir + "/xss.csv", sizes, values)) << terminalText() << darnish::testing::fileBytes(dir + "/xss.csv");
        EXPECT_EQ(sizes, (harray::Sizes7{vdm.dims[0], vdm.dims[1], 1, 1, 1, 1, 1}));
        ASSERT_EQ(values.size(), vdm.values.size());
        // The file holds 8 significant digits, as the text writer writes them.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], vdm.values[i], 1e-7 * std::max(1.0f, std::fabs(vdm.values[i]))) << i;
        EXPECT_FALSE(terminalHas("Is this really a text file")) << terminalText();
    }
}

// With no margin goods (synthdb's empty-mrg), the margin supply c00014
// has no elements: reading it, writing it to Header Array, text and
// spreadsheet files and to the terminal, and displaying it, move no value
// and succeed.  The read used to stop the run as an internal error, the
// text writes with "E-Stop because of RWR7TX error".
TEST_F(DarnishTextFiles, ACoefficientOverAnEmptySetIsWrittenAndShownAsNothing)
{
    const std::string dir = darnish::testing::freshRunDir("empty-set-writes");
    darnish::testing::writeDataBase(dir, "empty-mrg");
    ASSERT_FALSE(HasFailure());
    darnish::testing::appendToCommandFile(
        dir, {"xwrite c00014 to file RESULTS header \"XMRG\" ;", "xdisplay c00014 ;",
              "xfile (new,text) XT \"mrg.txt\" ;", "xwrite c00014 to file XT ;",
              "xfile (new,text,spreadsheet) XS \"mrg.csv\" ;", "xwrite c00014 to file XS ;",
              "xwrite c00014 to terminal ;"});
    const auto r = darnish::testing::runDarnish(dir, {"-cmf", "darnish.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("! (Is no data to show.)"), std::string::npos) << r.output;
    EXPECT_NE(darnish::testing::fileBytes(dir + "/darnish.dis")
                  .find("(There is no data to show since one of the sets is empty.)"),
              std::string::npos);
    for (const char* file : {"mrg.txt", "mrg.csv"}) {
        SCOPED_TRACE(file);
        harray::Sizes7 sizes{};
        std::vector<float> values;
        clearOutput();
        ASSERT_TRUE(readText(dir + "/" + file, sizes, values)) << terminalText();
        EXPECT_EQ(sizes[0], 0);
        EXPECT_TRUE(values.empty());
    }
}

}  // namespace
