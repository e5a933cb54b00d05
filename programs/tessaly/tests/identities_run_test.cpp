// The identities a balanced data base gives tessaly's first-pass values:
// the national accounts, shares that sum to one, the demand system's
// restrictions, and the copies and constants that must hold bit for bit.
// A wrong subset map or a swapped operand gives plausible numbers; these
// catch it on the values of pass 1, read by element name from a snapshot
// of every coefficient after the sixth driver, with every formula carried
// out, on micro, two more seeds, level2 (realistic zeros) and dyadic.
//
// Sums of whole numbers (micro) and of dyadic fractions (dyadic) are exact
// in single precision, so there the accounts must hold exactly; elsewhere,
// and for every share and elasticity, to 1e-5 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "programs/tessaly/tests/support/identities.hpp"

namespace {

using namespace tessaly::testing::identities;
using tessaly::testing::PassSnapshot;

class TessalyIdentities : public StatementSnapshots {};

class TessalyIdentitiesOn : public TessalyIdentities, public ::testing::WithParamInterface<std::string> {};

TEST_P(TessalyIdentitiesOn, HoldOnPassOne)
{
    const std::string variant = GetParam();
    PassSnapshot snap;
    ASSERT_NO_FATAL_FAILURE(snapshotOf(variant, snap));
    Identities id(snap, variant == "micro" || variant == "dyadic", variant == "level2");
    id.all();
    EXPECT_EQ(joined(id.failures), "");
    EXPECT_GT(id.checked, 1000);
}

INSTANTIATE_TEST_SUITE_P(Variants, TessalyIdentitiesOn,
                         ::testing::Values("micro", "micro-seed2", "micro-seed3", "level2", "dyadic"),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             std::string n = p.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Each family fails when one value it reads is changed: a check that
// cannot fail checks nothing.  One value per family, changed by one part in
// a hundred (a sign for a zero), on micro's snapshot.
TEST_F(TessalyIdentities, EachFamilyFailsOnAChangedValue)
{
    PassSnapshot micro;
    ASSERT_NO_FATAL_FAILURE(snapshotOf("micro", micro));
    struct Case {
        const char* family;
        int csno;
    };
    const Case cases[] = {
        {"INCOME", INCOME},     {"GDP", FY},          {"PTAX", PTAX},       {"TBAL", NETINV},
        {"GLOBINV", GLOBINV},   {"VT", VTUSE},        {"VXWLD", VIWREGION}, {"CONSHR", CONSHR},
        {"XWCONSHR", XWCONSHR}, {"MSHRS", MSHRS},     {"STC", STC},         {"REVSHR", REVSHR},
        {"SVA", SVA},           {"FOBSHR", TRNSHR},   {"VTFSD_MSH", VTFSD_MSH}, {"VTSUPPSHR", VTSUPPSHR},
        {"VTMUSESHR", VTMUSESHR}, {"XSHR", XSHRGOV},  {"SHRD", SHRDFM},     {"SHRI", SHRIGM},
        {"SHRDM", SHRST},       {"SX_IRS", SXT_IR},   {"SM_IRS", SMT_IR},   {"SM_IR", SM_IR},
        {"SX_IR", SX_IR},       {"SW_IR", SW_IR},     {"SW_I", SW_I},       {"DPAR", DPARSAVE},
        {"EY", EY},             {"EP", EP},           {"EPCONSHR", EP},     {"APE", APE},
        {"VTMD", VTICOMM},      {"FY", VENDWREG},     {"EV", EYEV},         {"EVSCALFACT", EVSCALFACT},
        {"UTIL", UTILGOV},      {"SIZE", SIZE_CGDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        PassSnapshot changed = micro;
        auto& values = changed.arrays.at(c.csno).values;
        // The PTAX of an endowment, the margins' SHRST, an off-diagonal APE:
        // the first value that family reads.
        std::size_t at = 0;
        if (c.csno == PTAX) {
            const auto& allc = micro.elements.at(kAllc);
            at = static_cast<std::size_t>(std::find(allc.begin(), allc.end(), micro.elements.at(kFac)[0]) - allc.begin());
        } else if (c.csno == APE) {
            at = 1;
        }
        ASSERT_LT(at, values.size());
        values[at] = values[at] == 0.0f ? 1.0f : values[at] * 1.01f;
        Identities id(changed, true, false);
        id.all();
        bool failed = false;
        for (const auto& line : id.failures) failed = failed || line.starts_with(std::string(c.family) + ":");
        EXPECT_TRUE(failed) << joined(id.failures);
    }
}

}  // namespace
