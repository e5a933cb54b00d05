// The complementarity toy model (stand-in manifest toy-cp): its pair,
// written by the build, loaded as a program's start-up loads it; the
// complementarity tables it gives are compared row for row with the
// manifest's complementarity rows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "closure/tests/support/toykit.hpp"
#include "command/install.hpp"
#include "multistep/complementarity.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace {

using multistep::CpRow;
using services::ErrMsg;

// The rows of complementarities.tsv, fields by column name.
std::vector<std::vector<std::string>> manifestRows(std::vector<std::string>& columns)
{
    std::ifstream in(std::string(ZV_TOYCP_MANIFEST) + "/complementarities.tsv");
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string x; std::getline(s, x, '\t');) f.push_back(x);
        if (columns.empty()) columns = f;
        else rows.push_back(f);
    }
    return rows;
}

class ToyCpTest : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        command::install();
        enterTempDir();
        ErrMsg err;
        closure::testing::loadToyPair(ZV_TOYCP_DIR, "toycp", head, err);
        ASSERT_OK(err) << terminalText();
    }
    auxfiles::AuxStatementHead head;
};

TEST_F(ToyCpTest, TablesEqualTheManifestRowForRow)
{
    std::vector<std::string> columns;
    const auto rows = manifestRows(columns);
    const auto field = [&](const std::vector<std::string>& row, const std::string& name) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c] == name) return c < row.size() ? row[c] : std::string();
        return std::string();
    };
    const auto number = [&](const std::vector<std::string>& row, const std::string& name) {
        const std::string v = field(row, name);
        return v.empty() ? 0 : std::stoi(v);
    };
    const auto& t = tables::hscomp();
    ASSERT_EQ(t.numcp, static_cast<std::int32_t>(rows.size()));
    ErrMsg err;
    ASSERT_TRUE(multistep::checkComplementarities(t, tables::hsinc1().numcs, tables::hsinc1().numvc,
                                                  services::RoutineTrace{"TEST"}, err))
        << err.trimmed();
    for (const auto& row : rows) {
        const std::int32_t i = number(row, "cpno");
        SCOPED_TRACE(field(row, "name"));
        EXPECT_EQ(services::trimmed(multistep::cpName(t, i)), field(row, "name"));
        EXPECT_EQ(multistep::cpBoundKind(t, i), field(row, "bounds").at(0));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::VariableLevels), number(row, "levels"));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::ExpressionLevels), number(row, "expression"));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::Variable), number(row, "variable"));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::ExpressionVariable), number(row, "exprvar"));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::Dummy), number(row, "dummy"));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::LowerDifference), number(row, "lbdiff"));
        EXPECT_EQ(multistep::cpint(t, i, CpRow::UpperDifference), number(row, "ubdiff"));
        // A constant bound is its text; the manifest gives the number.
        const std::string lower = field(row, "lower");
        if (multistep::hasLowerBound(multistep::cpBoundKind(t, i)) && multistep::cpLowerKind(t, i) == 's') {
            EXPECT_EQ(std::stof(std::string(multistep::cpLowerText(t, i))), std::stof(lower));
        }
    }
}

TEST_F(ToyCpTest, MemoryNeedAndListRebuildOnTheToy)
{
    const auto& m = tables::hsinc1();
    const auto& t5 = tables::hsinc5();
    const multistep::CoefficientSizes sizes{t5.numst,
                                            services::whole(t5.ssz),
                                            m.numcs,
                                            services::whole(m.csnind),
                                            services::whole(m.csstn),
                                            m.numvc};
    std::int32_t need = 0;
    ErrMsg err;
    multistep::pqcpms(need, sizes, err);
    ASSERT_OK(err);
    EXPECT_EQ(need, 4);   // XLEV(COM) and ELEV(COM); the lower bound is a constant

    // The approximate run's closure on the toy's nine columns (x, $cp1_e,
    // $cp1_d, $cp1_lb over COM, then $del_Comp): the dummy and the switch
    // exogenous, the switch shocked.
    const std::vector<std::int32_t> cvcncp{2, 2, 2, 2, 1};
    const std::string xn = "nnnnxxnnx", yn = "nnnnnnnny";
    std::vector<std::int32_t> ex(5), en(5), sh(5), exl(10), enl(10), shl(10);
    multistep::ClosureLists l{ex, en, sh, exl, enl, shl};
    multistep::pqcpep(std::string_view(xn), std::string_view(yn), 5, cvcncp, l, err);
    ASSERT_OK(err);
    EXPECT_EQ(ex, (std::vector<std::int32_t>{0, 0, 2, 0, 1}));
    EXPECT_EQ(en, (std::vector<std::int32_t>{2, 2, 0, 2, 0}));
    EXPECT_EQ(sh, (std::vector<std::int32_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(l.texlst + l.tndlst + l.tshlst, 0);   // every variable wholly one way
}

}  // namespace
