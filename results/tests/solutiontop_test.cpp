#include "results/resultsetup.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqun1.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/golden.hpp"

namespace {

using results::testing::HeaderLayout;
using services::ErrMsg;
using Ints = std::vector<std::int32_t>;

TEST(SolutionTop, StartPositionsRunOverTheListedVariables)
{
    EXPECT_EQ(results::startPositions(Ints{0, 2, 0, 3, 1}), (Ints{0, 1, 0, 3, 6}));
    EXPECT_EQ(results::startPositions(Ints{}), Ints{});
}

// The kit's result variables VC (c, 3 components) and VB (b, 6): VC's
// component 2 exogenous and shocked, the rest endogenous; all endogenous
// components cumulatively retained.
class SolutionTopTest : public modelaccess::testing::ModelKitFixture {
protected:
    results::SolutionTop top(int unit)
    {
        results::SolutionTop t;
        t.unit = unit;
        t.exogenous = {exoCounts_, exoList_};
        t.endogenous = {endoCounts_, endoList_};
        t.shocked = {exoCounts_, exoList_};
        t.retained = {endoCounts_, endoList_};
        t.shocks = shocks_;
        return t;
    }
    std::vector<std::string> names(const std::string& path)
    {
        std::vector<std::string> out;
        for (const HeaderLayout& h : results::testing::listHeaderLayout(path)) out.push_back(h.name);
        return out;
    }
    const Ints exoCounts_{1, 0}, exoList_{2}, endoCounts_{2, 6}, endoList_{1, 3};
    const std::vector<float> shocks_{0.5f};
};

TEST_F(SolutionTopTest, HeaderArrayTopInItsOrder)
{
    const int unit = newHarFile("run.sl4");
    ErrMsg err;
    results::writeSolutionTop("all", top(unit), err);
    ASSERT_OK(err) << terminalText();
    closeFile(unit);
    const std::vector<std::string> n = names(tempPath("run.sl4"));
    const std::vector<std::string> head{"VCNM", "VCNI", "VCSP", "VCSN", "VCS0", "VCT0", "VCL0", "MODL", "VDSC", "VARS",
                                       "VNCP", "OREX", "OREL", "ORND", "ORNL", "UVAL", "SHCK", "SHCL", "PSHK", "SHOC",
                                       "CINA", "CMND", "CMNL", "PCUM", "STNM"};
    ASSERT_GE(n.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(n.back(), "VCST");

    const int in = openHarFile(tempPath("run.sl4"));
    std::vector<std::int32_t> pshk(2, -1), pcum(2, -1);
    std::vector<std::string> status(5, " ");
    std::string longName = services::blanks(70);
    harray::getisc(in, "PSHK", pshk, 2, 1, 1, 1, 2, 1, longName, err);
    harray::getisc(in, "PCUM", pcum, 2, 1, 1, 1, 2, 1, longName, err);
    harray::getcvc(in, "VCS0", status, 1, 1, 5, 1, longName, err);
    closeFile(in);
    ASSERT_OK(err);
    EXPECT_EQ(pshk, (Ints{1, 0}));
    EXPECT_EQ(pcum, (Ints{1, 3}));
    EXPECT_EQ(status, (std::vector<std::string>{"c", "b", "s", "s", "o"}));   // B written as s
    EXPECT_EQ(tables::hsinc1().smnd(kit.vc), 'y');
    EXPECT_EQ(tables::hsinc1().smnd(kit.vb), 'n');

    // A second top in the same run.
    results::writeSolutionTop("notstss", top(unit), err);
    EXPECT_TRUE(err.startsWith("E-Top of Solution file written twice")) << err.text();
}

TEST_F(SolutionTopTest, WithoutTheSetsAndTheSetsAlone)
{
    const int unit = newHarFile("run.sl4");
    ErrMsg err;
    results::writeSolutionTop("notstss", top(unit), err);
    ASSERT_OK(err) << terminalText();
    results::writeSolutionTop("juststss", top(unit), err);
    ASSERT_OK(err) << terminalText();
    closeFile(unit);
    // Post-simulation order: the top and the result variables' arguments,
    // then (after the results, in the third post-simulation pass) the sets.
    const std::vector<std::string> expected{
        "VCNM", "VCNI", "VCSP", "VCSN", "VCS0", "VCT0", "VCL0", "MODL", "VDSC", "VARS", "VNCP",
        "OREX", "OREL", "ORND", "ORNL", "UVAL", "SHCK", "SHCL", "PSHK", "SHOC", "CINA", "CMND",
        "CMNL", "PCUM", "VCNA", "VCAR", "VCLB", "VCST", "STNM", "SSZ",  "STLB", "SIST", "STIM",
        "ELST", "STEL", "ELAD", "STTP", "SSLS", "SSBS", "SSIO", "SSMS", "SSMP"};
    EXPECT_EQ(names(tempPath("run.sl4")), expected);
    const std::string bytes = readFileBytes(tempPath("run.sl4"));
    EXPECT_EQ(bytes, tables::testing::golden("postsimulation_top_ha.sl4", bytes));
}

// The labelled-record form group by group: the headers this form keeps as
// Header Array headers stay so, the others are labelled groups; no PSHK,
// and the shock values follow the shocked list without a label of their
// own.  The bytes are kept beside the list as a golden file.
TEST_F(SolutionTopTest, LabelledRecordTop)
{
    services::zvbas1().programslfilewritetype = "4b";
    const int unit = newHarFile("run.sl4");
    ErrMsg err;
    results::writeSolutionTop("all", top(unit), err);
    ASSERT_OK(err) << terminalText();
    closeFile(unit);
    const std::string bytes = readFileBytes(tempPath("run.sl4"));
    EXPECT_EQ(bytes.find("PSHK"), std::string::npos);
    EXPECT_EQ(bytes.find("SHOC"), std::string::npos);
    EXPECT_NE(bytes.find("SHCK"), std::string::npos);
    EXPECT_LT(bytes.find("VCNM"), bytes.find("UVAL"));
    EXPECT_LT(bytes.find("UVAL"), bytes.find("CINA"));
    // Header Array headers hold a description and a data record; a
    // labelled group of one vector holds one record, a component list its
    // counts and its list, SHCK also the shock values.
    const results::testing::Groups expected{
        {"VCNM", "ha", 2}, {"VCNI", "ha", 2}, {"VCSP", "ha", 2}, {"VCSN", "ha", 2}, {"VCS0", "ha", 2},
        {"VCT0", "ha", 2}, {"VCL0", "ha", 2}, {"MODL", "4b", 1}, {"VDSC", "4b", 1},
        {"VARS", "4b", 2},   // names, then component counts
        {"OREX", "4b", 2}, {"ORND", "4b", 2}, {"UVAL", "4b", 1},
        {"SHCK", "4b", 3},   // counts, list, the shock values without a label
        {"CINA", "4b", 1}, {"CMND", "4b", 2}, {"PCUM", "ha", 2},
        {"STNM", "4b", 1}, {"STSZ", "4b", 1}, {"STLB", "4b", 1}, {"SIST", "ha", 2}, {"STIM", "ha", 2},
        {"ELST", "4b", 1}, {"E001", "4b", 1}, {"E004", "4b", 1}, {"E005", "4b", 1}, {"E006", "4b", 1},
        {"STEL", "ha", 2}, {"ELAD", "ha", 2},   // Header Array headers in both forms
        {"STTP", "4b", 1},
        {"SSI1", "4b", 4},   // small sets, big sets, offsets, start positions
        {"SSMP", "4b", 1},
        {"VCNA", "4b", 1}, {"VCAR", "4b", 1}, {"VCLB", "4b", 1}, {"VCST", "4b", 1},
    };
    EXPECT_EQ(results::testing::listRecordGroups(tempPath("run.sl4")), expected);
    EXPECT_EQ(bytes, tables::testing::golden("solutiontop_4b.sl4", bytes));
}

// Closure analysis: CUMS holds zeros right after PCUM, ANCL is the last
// header, and the file is kept complete while the run ends with the
// error that ends an analyse-closure run ("E-Solution contains closure
// and zero endogenous values").
TEST_F(SolutionTopTest, ClosureAnalysisFileEndsWithAncl)
{
    const int unit = newHarFile("run.sl4");
    blocks::pqun1()(12) = unit;
    blocks::pqlg1()(blocks::lg1::kSolutionOpen) = 1;
    results::SolutionTop t = top(unit);
    t.closureAnalysis = true;
    ErrMsg err;
    results::writeSolutionTop("all", t, err);
    ASSERT_OK(err) << terminalText();
    results::endClosureAnalysis("analyse-closure", err);
    EXPECT_TRUE(err.startsWith("E-Solution contains closure and zero endogenous values")) << err.text();
    EXPECT_TRUE(terminalHas(R"( %% Have now completed the "simulation = analyse-closure ;" case.)")) << terminalText();
    EXPECT_TRUE(terminalHas("  You should be able to load the SL4 and SLC files into DRAVELIN.")) << terminalText();
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kSolutionComplete), 1);
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kSolutionOpen), 0);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.sl4"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.back(), (HeaderLayout{"ANCL", "1C", {1, 1}, "This is an analyse-closure Solution file"}));
    const auto pcum = std::find_if(layout.begin(), layout.end(), [](const HeaderLayout& h) { return h.name == "PCUM"; });
    ASSERT_NE(pcum, layout.end());
    EXPECT_EQ(*(pcum + 1),
              (HeaderLayout{"CUMS", "2R", {8, 1}, "Cumulative solution (cum-retained endogenous components only)"}));
    // The whole file, header by header as the writer lays it out for the kit:
    // five variables, the result variables VC (3) and VB (6), six sets, two
    // subsets; the listed entries in the L headers.
    const results::testing::Layout expected{
        {"VCNM", "1C", {5, 15}, "VCNAM(NUMVC) - names of all the variables"},
        {"VCNI", "2I", {5, 1}, "VCNIND(NUMVC) - how many arguments each variable has"},
        {"VCSP", "2I", {5, 1}, "VCSTNP(NUMVC) - pointers into VCSTN array for each variable"},
        {"VCSN", "2I", {5, 1}, "VCSTN(NVCSTN) - set numbers arguments range over var1,var2 etc"},
        {"VCS0", "1C", {5, 1}, "VCSTAT(NUMVC) - c=condensed b=backsolved o=omitted s=subbed out"},
        {"VCT0", "1C", {5, 1}, "VCTP(NUMVC) p=%-change, c=change"},
        {"VCL0", "1C", {5, 80}, "VCLB(NUMVC) - Labelling information for variables"},
        {"MODL", "1C", {3, 60}, "Model name, version number and model identifier"},
        {"VDSC", "1C", {0, 79}, "Verbal description of this simulation"},
        {"VARS", "1C", {2, 15}, "Names of the variables (condensed+backsolved)"},
        {"VNCP", "2I", {2, 1}, "Number of components of variables at header VARS"},
        {"OREX", "2I", {2, 1}, "Exogenous components (condensed+backsolved)"},
        {"OREL", "2I", {1, 1}, "LIST for Exogenous components (condensed+backsolved)"},
        {"ORND", "2I", {2, 1}, "Endogenous components (condensed+backsolved)"},
        {"ORNL", "2I", {2, 1}, "LIST for Endogenous components (condensed+backsolved)"},
        {"UVAL", "2R", {1, 1}, "Value of Harwell U parameter"},
        {"SHCK", "2I", {2, 1}, "Shocked components (condensed+backsolved)"},
        {"SHCL", "2I", {1, 1}, "LIST for Shocked components (condensed+backsolved)"},
        {"PSHK", "2I", {2, 1}, "Start pos of shocks for vars [header VARS] in shocks [header SHOC]"},
        {"SHOC", "2R", {1, 1}, "Shock values (nonzero ones only)"},
        {"CINA", "1C", {2, 1}, "Cumulative answer (b=cum+subtotals, y=cum only) and Indiv col answer"},
        {"CMND", "2I", {2, 1}, "Cumulatively-retained endogenous components (condensed+backsolved)"},
        {"CMNL", "2I", {2, 1}, "LIST for Cumulatively-retained endogenous components (condensed+backso"},
        {"PCUM", "2I", {2, 1}, "Start pos of results for vars [header VARS] in cum've or subtot sols"},
        {"CUMS", "2R", {8, 1}, "Cumulative solution (cum-retained endogenous components only)"},
        {"STNM", "1C", {6, 12}, "STNAM(NUMST) - names of the sets"},
        {"SSZ", "2I", {6, 1}, "SSZ(NUMST) - sizes of the sets"},
        {"STLB", "1C", {6, 80}, "STLB(NUMST) - labelling information for the sets"},
        {"SIST", "2I", {6, 1}, "STIST - intertemporal set start positions"},
        {"STIM", "1C", {6, 6}, "STISTM - intertemporal set element stems"},
        {"ELST", "1C", {6, 1}, "STELST(NUMST) - whether sets have known elements (k means known)"},
        {"STEL", "1C", {12, 12}, "STEL array"},
        {"ELAD", "2I", {6, 1}, "ELAD array"},
        {"STTP", "1C", {6, 1}, "STTP(NUMST) - set types (n=nonintertemporal, i=intertemporal)"},
        {"SSLS", "2I", {2, 1}, "SSLTSN(NUMSS) - Subsets. Small set numbers"},
        {"SSBS", "2I", {2, 1}, "SSBGSN(NUMSS) - Subsets. Big set numbers"},
        {"SSIO", "2I", {2, 1}, "SSIOS(NUMSS) - Subsets. Offsets when sets are intertemporal"},
        {"SSMS", "2I", {2, 1}, "SSMPST(NUMSS) - Start position in SSMP of subset mappings"},
        {"SSMP", "2I", {0, 1}, "SSMP(NSSMP) - Values of subset mappings - starts at header SSMS"},
        {"VCNA", "2I", {2, 1}, "VCNIND - number of arguments for variables (condensed+backsolved)"},
        {"VCAR", "2I", {3, 1}, "VCSTN - arguments for variables (condensed+backsolved)"},
        {"VCLB", "1C", {2, 80}, "VCLB - labelling information for variables (condensed+backsolved)"},
        {"VCST", "1C", {2, 1}, "VCSTAT(NUMBVC) c=condensed b=backsolved [condensed+backsolve var only]"},
        {"ANCL", "1C", {1, 1}, "This is an analyse-closure Solution file"},
    };
    EXPECT_EQ(layout, expected);
    const std::string bytes = readFileBytes(tempPath("run.sl4"));
    EXPECT_EQ(bytes, tables::testing::golden("analyseclosure_ha.sl4", bytes));
}

// VC (condensed, 3) and VB (backsolved, 6): the backsolved variable is
// wholly endogenous and never exogenous or shocked.
TEST_F(SolutionTopTest, ClosureCountsOverTheResultVariables)
{
    const Ints condensed{2};
    EXPECT_EQ(results::resultVariableCounts(condensed, results::BacksolvedCount::all), (Ints{2, 6}));
    EXPECT_EQ(results::resultVariableCounts(condensed, results::BacksolvedCount::none), (Ints{2, 0}));
}

TEST_F(SolutionTopTest, DefaultXacRetainedReportsTheNumberChosen)
{
    Ints counts, list;
    ErrMsg err;
    results::defaultXacRetained({endoCounts_, endoList_}, counts, list, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, endoCounts_);
    EXPECT_EQ(list, endoList_);
    EXPECT_TRUE(terminalHas("   be XAC-retained is 8.")) << terminalText();
}

}  // namespace
