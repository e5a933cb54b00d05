#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/validate.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

Manifest toy()
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-basic", m, err);
    EXPECT_OK(err);
    return m;
}

void check(const Manifest& m, ErrMsg& err)
{
    Derived d;
    deriveAll(m, d, err);
    ASSERT_OK(err);
    validate(m, d, err);
}

TEST(Validate, ToyPasses)
{
    ErrMsg err;
    check(toy(), err);
    EXPECT_OK(err);
}

// Every data coefficient has exactly one read, before its first use.
TEST(Validate, DataCoefficientsReadOnceBeforeUse)
{
    struct Case {
        const char* what;
        void (*change)(Manifest&);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"read twice",
         [](Manifest& m) {
             m.data.push_back(DataRow{9, 3, DataRole::Read, 1, 2, "POP2", "Population again", {}});
             StatementRow s = m.statements[4];
             s.ref.assign(1, '3');   // the new slot
             m.statements.insert(m.statements.begin() + 5, s);
             m.statements.back().ig = 6;
         },
         "E-C17 toy-basic: POP read 2 times"},
        {"never read",
         [](Manifest& m) { m.statements.erase(m.statements.begin() + 4); },
         "E-C17 toy-basic: POP read 0 times"},
        {"read after its first use",
         [](Manifest& m) {
             StatementRow read = m.statements[4];
             m.statements.erase(m.statements.begin() + 4);
             m.statements.push_back(read);
         },
         "E-C17 toy-basic: POP read after its first use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = toy();
        c.change(m);
        ErrMsg err;
        check(m, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

// Tables that do not fit together are refused before anything is written.
TEST(Validate, DamagedDerivedTables)
{
    const Manifest m = toy();
    Derived good;
    ErrMsg err;
    deriveAll(m, good, err);
    ASSERT_OK(err);
    struct Case {
        const char* what;
        void (*change)(Derived&);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"argument counts off by one", [](Derived& d) { d.cnin[1] += 1; },
         "E-C2 toy-basic: argument counts do not add up"},
        {"argument set beyond the sets", [](Derived& d) { d.cstn[0] = 3; }, "E-C2 toy-basic: argument set 3"},
        {"numbers not increasing", [](Derived& d) { std::swap(d.igOfRow[1], d.igOfRow[2]); },
         "E-C7 toy-basic: bcbc.tsv line"},
        {"read without its coefficient", [](Derived& d) { d.statements[2].csri.clear(); },
         "E-C8 toy-basic: IG 3 needs one coefficient"},
        {"formula entry beyond the coefficients", [](Derived& d) { d.statements[4].csri[1] = 4; },
         "E-C8 toy-basic: IG 5 entry out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Derived d = good;
        c.change(d);
        err.clear();
        validate(m, d, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

}  // namespace
