// korvane's driver tables and storage shapes against the model's manifest,
// the statement totals of the twelve drivers, and where the zero-divide
// defaults, the first-pass guards and the range checks stand.
#include "programs/korvane/drivers.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/tests/support/genmanifest.hpp"
#include "blocks/pqpostsim1.hpp"
#include "programs/korvane/storage.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::StatementKind;
using driver::ZeroDivideTarget;

TEST(KorvaneDrivers, TablesAndShapesMatchTheManifest)
{
    EXPECT_EQ(driver::testing::compareDriverTables(korvane::driverTables(), ZV_KORVANE_MANIFEST), "");
    EXPECT_EQ(driver::testing::compareShapes(korvane::shapeTable(), ZV_KORVANE_MANIFEST), "");
}

// Per driver: sets, subsets, declarations, data statements, zero-divide
// defaults, formulas (of them guarded) and range checks; 50 statements with
// records in each but m00007, which has 41, and m00012, which has 36.
TEST(KorvaneDrivers, StatementTotalsPerDriver)
{
    struct Totals {
        int set, subset, declared, runs, data, zd, formulas, guarded, range;
    };
    const auto& tables = korvane::driverTables();
    const Totals expected[] = {
        {11, 11, 196, 9, 15, 0, 13, 2, 0}, {0, 0, 0, 0, 13, 1, 37, 1, 0},   {3, 0, 27, 1, 5, 1, 42, 0, 0},
        {24, 26, 134, 8, 0, 0, 0, 0, 0},   {13, 8, 24, 8, 18, 4, 11, 11, 0}, {9, 25, 0, 0, 8, 0, 8, 8, 0},
        {1, 6, 0, 0, 16, 0, 16, 16, 2},    {0, 0, 0, 0, 0, 0, 50, 0, 0},    {0, 0, 0, 0, 0, 0, 50, 0, 0},
        {0, 0, 0, 0, 0, 0, 50, 0, 0},      {0, 0, 0, 0, 0, 0, 50, 0, 0},    {0, 0, 0, 0, 0, 0, 36, 0, 0},
    };
    ASSERT_EQ(tables.size(), std::size(expected));
    int withRecords = 0;
    for (std::size_t d = 0; d < tables.size(); ++d) {
        SCOPED_TRACE(std::string(tables[d].tag));
        Totals t{};
        bool inRun = false;
        for (const auto& row : tables[d].rows) {
            const bool declaration = row.kind == StatementKind::declarations;
            if (declaration && !inRun) ++t.runs;
            inRun = declaration;
            switch (row.kind) {
            case StatementKind::set: ++t.set; break;
            case StatementKind::subset: ++t.subset; break;
            case StatementKind::declarations: t.declared += static_cast<int>(row.csnos.size()); break;
            case StatementKind::data: ++t.data; break;
            case StatementKind::zeroDivideDefault: ++t.zd; break;
            case StatementKind::guardedFormula: ++t.guarded; [[fallthrough]];
            case StatementKind::formula: ++t.formulas; break;
            case StatementKind::rangeCheck: ++t.range; break;
            case StatementKind::setFormula: ADD_FAILURE() << "korvane has no set formula"; break;
            case StatementKind::assertion: ADD_FAILURE() << "korvane has no assertion"; break;
            }
        }
        const Totals& e = expected[d];
        EXPECT_EQ(t.set, e.set);
        EXPECT_EQ(t.subset, e.subset);
        EXPECT_EQ(t.declared, e.declared);
        EXPECT_EQ(t.runs, e.runs);
        EXPECT_EQ(t.data, e.data);
        EXPECT_EQ(t.zd, e.zd);
        EXPECT_EQ(t.formulas, e.formulas);
        EXPECT_EQ(t.guarded, e.guarded);
        EXPECT_EQ(t.range, e.range);
        const int records = t.set + t.subset + t.data + t.formulas + t.range;
        EXPECT_EQ(records, d == 6 ? 41 : d == 11 ? 36 : 50);
        withRecords += records;
    }
    EXPECT_EQ(withRecords, 577);

    // Every coefficient declared once, every subset and statement number met once.
    const auto t = driver::testing::tallyStatements(tables);
    EXPECT_EQ(t.repeated, "");
    EXPECT_EQ(t.declaredIn.size(), 381u);
    EXPECT_EQ(t.subsets.size(), 76u);
    EXPECT_EQ(*t.subsets.rbegin(), 76);
    EXPECT_EQ(t.formulas.size(), 363u);
}

// The defaults in force at each dividing formula decide its zero divisions:
// zdzval 0 from m00002 and again before FOBSHR; ndzval and zdzval 1.0E-6
// before SHR_OUT_SCT and again before SHR_ACT.
TEST(KorvaneDrivers, ZeroDivideDefaultsStandBeforeTheirFormulas)
{
    struct Seen {
        std::string driver;
        ZeroDivideTarget target;
        float value;
        std::int32_t nextIg;
    };
    std::vector<Seen> seen;
    for (const auto& d : korvane::driverTables())
        for (std::size_t i = 0; i < d.rows.size(); ++i) {
            if (d.rows[i].kind != StatementKind::zeroDivideDefault) continue;
            std::int32_t next = 0;
            for (std::size_t j = i + 1; j < d.rows.size() && next == 0; ++j)
                if (d.rows[j].kind == StatementKind::formula || d.rows[j].kind == StatementKind::guardedFormula)
                    next = d.rows[j].number;
            seen.push_back({std::string(d.tag), d.rows[i].target, d.rows[i].value, next});
        }
    const auto z = ZeroDivideTarget::zeroByZero;
    const auto n = ZeroDivideTarget::nonzeroByZero;
    ASSERT_EQ(seen.size(), 6u);
    const std::vector<std::tuple<std::string, ZeroDivideTarget, float, std::int32_t>> expected{
        {"M00002", z, 0.0f, 252}, {"M00003", z, 0.0f, 475}, {"M00005", n, 1.0E-6f, 650},
        {"M00005", z, 1.0E-6f, 650}, {"M00005", n, 1.0E-6f, 693}, {"M00005", z, 1.0E-6f, 693}};
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].driver, std::get<0>(expected[k]));
        EXPECT_EQ(seen[k].target, std::get<1>(expected[k]));
        EXPECT_EQ(seen[k].value, std::get<2>(expected[k]));
        EXPECT_EQ(seen[k].nextIg, std::get<3>(expected[k]));
    }
}

// The first-pass guard: URATIO, POPRATIO, INC and the 35 starting values of
// the updated shares (SH_OTP to SHR_INTGCT12); the range checks of VST and
// VTMFSD close the last driver.
TEST(KorvaneDrivers, GuardedFormulasAndRangeChecks)
{
    std::vector<std::int32_t> guarded;
    for (const auto& d : korvane::driverTables())
        for (const auto& row : d.rows)
            if (row.kind == StatementKind::guardedFormula) guarded.push_back(row.written);
    std::vector<std::int32_t> expected{27, 28, 26};
    for (std::int32_t c = 111; c <= 145; ++c) expected.push_back(c);
    EXPECT_EQ(guarded, expected);

    const auto& last = korvane::driverTables()[6].rows;
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[last.size() - 2].kind, StatementKind::rangeCheck);
    EXPECT_EQ(last[last.size() - 2].number, 14);
    EXPECT_EQ(last.back().kind, StatementKind::rangeCheck);
    EXPECT_EQ(last.back().number, 92);
}

// The defaults of each driver as the engine stores them: in every pass but
// the second and third of a post-simulation job, where the values in force
// before the driver stay.
class KorvaneDefaults : public services::testing::RunFixture {};

TEST_F(KorvaneDefaults, StoredOutsideThePostSimulationPassesTwoAndThree)
{
    struct Case {
        const char* what;
        std::int32_t pass1, statements, pass3;
        bool stored;
    };
    const Case cases[] = {
        {"a normal pass", 0, 0, 0, true},
        {"post-simulation pass 1", 1, 0, 0, true},
        {"post-simulation pass 2", 0, 1, 0, false},
        {"post-simulation pass 3", 0, 0, 1, false},
    };
    // What each driver leaves in zdzval and ndzval when it stores them.
    const float expectedZdz[] = {7.0f, 0.0f, 0.0f, 7.0f, 1.0E-6f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
    const float expectedNdz[] = {7.0f, 7.0f, 7.0f, 7.0f, 1.0E-6f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
    const auto& tables = korvane::driverTables();
    ASSERT_EQ(tables.size(), std::size(expectedZdz));
    for (const Case& c : cases) {
        for (std::size_t d = 0; d < tables.size(); ++d) {
            SCOPED_TRACE(std::string(c.what) + " " + std::string(tables[d].tag));
            std::vector<driver::StatementRow> defaults;
            for (const auto& row : tables[d].rows)
                if (row.kind == StatementKind::zeroDivideDefault) defaults.push_back(row);
            auto& ps = blocks::pqpostsim1();
            ps.postsimPass1 = c.pass1;
            ps.postsimStatements = c.statements;
            ps.postsimPass3 = c.pass3;
            auto& h1 = tables::hsinc1();
            h1.zdzval = h1.ndzval = 7.0f;
            driver::PassArguments args;
            services::ErrMsg err;
            driver::runDriver({tables[d].tag, defaults}, korvane::storage(), args, err);
            ASSERT_OK(err);
            EXPECT_EQ(h1.zdzval, c.stored ? expectedZdz[d] : 7.0f);
            EXPECT_EQ(h1.ndzval, c.stored ? expectedNdz[d] : 7.0f);
        }
    }
}

}  // namespace
