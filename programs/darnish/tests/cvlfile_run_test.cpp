// darnish run as a process with a Command file asking for a CVL file: the
// file the data program writes through the coefficient-file writer, its
// description part and one array per calculated coefficient, compared with
// the layout written out here in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "harray/typedio.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "programs/darnish/tests/support/darnish_run.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "services/core/text.hpp"

namespace {

using results::testing::HeaderLayout;
using results::testing::Layout;

class DarnishCvlFile : public darnish::testing::DarnishRunTest {};

// The texts of a character array at their full length.
std::vector<std::string> texts(int unit, const std::string& header, std::int32_t length)
{
    services::ErrMsg err;
    std::string type(2, ' '), longName = services::blanks(70);
    std::int32_t n = 0, w = 0;
    bool found = false;
    harray::fndarr(unit, header, type, n, w, longName, found, err);
    if (err.isError() || !found) {
        ADD_FAILURE() << "no " << header << " " << err.text();
        return {};
    }
    std::vector<std::string> out(static_cast<std::size_t>(std::max(n, 1)), services::blanks(length));
    harray::getcvn(unit, header, out, length, 1, n, w, longName, err);
    EXPECT_FALSE(err.isError()) << header << " " << err.text();
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TEST_F(DarnishCvlFile, DescriptionPartThenOneArrayPerCalculatedCoefficient)
{
    const std::string dir = darnish::testing::freshRunDir("cvlfile");
    darnish::testing::writeDataBase(dir, "micro");
    darnish::testing::appendToCommandFile(dir, {"CVL file = yes ;"});
    const auto r = darnish::testing::runDarnish(dir, {"-cmf", "darnish.cmf"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(" CVL (Coefficient Values) file [for DRAVELIN] is"), std::string::npos) << r.output;
    const std::string path = dir + "/darnish.cvl";
    const Layout layout = results::testing::listHeaderLayout(path);
    std::size_t at = 0;
    while (at < layout.size() && layout[at].name != "VRNO") ++at;
    ASSERT_LT(at, layout.size()) << "no VRNO";
    const auto sizeOf = [&](const std::string& name, std::size_t k) {
        for (const HeaderLayout& h : layout)
            if (h.name == name && h.sizes.size() > k) return h.sizes[k];
        return -1;
    };

    // The table tops, read from the file's own arrays.
    const int unit = harray::testing::openUnit(path, false);
    ASSERT_NE(unit, 0);
    const std::vector<std::string> names = texts(unit, "CSNM", 12), labels = texts(unit, "CSLB", 80),
                                   types = texts(unit, "CSTP", 1), postsim = texts(unit, "CSPS", 1),
                                   calculated = texts(unit, "CSCL", 1);
    harray::testing::closeUnit(unit);
    darnish::testing::HarFile file(path);
    const std::vector<std::int32_t> lcnh = file.integers("LCNH"), arguments = file.integers("CSNI");
    ASSERT_EQ(lcnh.size(), 1u);
    const std::int32_t numst = sizeOf("STNM", 0), numss = sizeOf("SSIO", 0), numrd = sizeOf("RDTX", 0),
                       numig = sizeOf("IGPS", 0), l = lcnh[0], numcs = static_cast<std::int32_t>(calculated.size());
    ASSERT_GT(numst, 0);
    ASSERT_GT(l, 0);
    EXPECT_EQ(l, numcs);   // the CVL file holds every coefficient
    std::int32_t s = 0;
    for (std::int32_t n : arguments) s += n;
    const std::int32_t e = sizeOf("STEL", 0), t = sizeOf("SSMP", 0);

    Layout expected = {
        {"VRNO", "2I", {1, 1}, "SLC version number"},
        {"SZUB", "2I", {numst, 1}, "SZUB"},
        {"SSZ", "2I", {numst, 1}, "SSZ - set sizes"},
        {"SIST", "2I", {numst, 1}, "STIST - intertemporal set start positions"},
        {"STNM", "1C", {numst, 12}, "STNM - set names"},
        {"STTP", "1C", {numst, 1}, "STTP - set types: i (intertemporal) or n (non-intertemporal)"},
        {"STIM", "1C", {numst, 6}, "STISTM - intertemporal set element stems"},
        {"ELST", "1C", {numst, 1}, "STELST"},
        {"STLB", "1C", {numst, 80}, "STLB"},
        {"ELAD", "2I", {numst, 1}, "ELAD"},
        {"STEL", "1C", {e, 12}, "STEL"},
        {"SSMP", "2I", {t, 1}, "SSMAP"},
        {"SSIO", "2I", {numss, 1}, "SSIOS"},
        {"SSMS", "2I", {numss + 1, 1}, "SSMPST"},
        {"SSLS", "2I", {numss, 1}, "SSLTSN"},
        {"SSBS", "2I", {numss, 1}, "SSBGSN"},
        {"STPS", "1C", {numst, 1}, "STPOSTSIM"},
        {"SSPS", "1C", {numss, 1}, "SSPOSTSIM"},
        {"RDTX", "1C", {numrd, 1}, "RDTXOR"},
        {"RDLN", "1C", {numrd, 70}, "RDLNM"},
        {"LCNH", "2I", {1, 1}, "Last coefficient number which may be here"},
        {"CSNM", "1C", {l, 12}, "CSNAM"},
        {"CSNI", "2I", {l, 1}, "CSNIND"},
        {"CSSN", "2I", {s, 1}, "CSSTN"},
        {"CSLB", "1C", {l, 80}, "CSLB"},
        {"CSTP", "1C", {l, 1}, "CSTP"},
        {"CSMD", "2I", {l, 1}, "CSMPDM"},
        {"CSMC", "2I", {l, 1}, "CSMPCD"},
        {"CSPS", "1C", {l, 1}, "CSPOSTSIM"},
        {"IGPS", "1C", {numig, 1}, "IGPOSTSIM"},
        {"CSCL", "1C", {numcs, 1}, "CSCALC"},
    };
    // One array per coefficient calculated in the run's pass, in number
    // order: a real one as "RE", an integer one of at most two arguments as
    // "2I", one of more as reals.  Its sizes are its arguments' sets' and
    // are not written down here.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(l));
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(l));
    std::int32_t arrays = 0;
    for (std::int32_t i = 1; i <= l; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        if (calculated[k] != "y" && calculated[k] != "Y") continue;
        if (postsim[k] == "y") continue;
        char header[16];
        std::snprintf(header, sizeof header, "%04d", i);
        const bool integer = types[k] == "i" && arguments[k] <= 2;
        const std::string longName = (services::trimmed(names[k]) + " " + labels[k]).substr(0, 70);
        expected.push_back({header, integer ? "2I" : "RE", {}, services::trimmed(longName)});
        ++arrays;
    }
    EXPECT_GT(arrays, 0);
    Layout found(layout.begin() + static_cast<std::ptrdiff_t>(at), layout.end());
    for (HeaderLayout& h : found)
        if (h.name.size() == 4 && h.name[0] >= '0' && h.name[0] <= '9') h.sizes.clear();
    EXPECT_EQ(found, expected);
}

}  // namespace
