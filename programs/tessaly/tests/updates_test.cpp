// tessaly's updates (m00033, m00034): the changes as written (the sums of
// two percentage changes, the products, the two change updates, VERNUM),
// the variables read at other indices than the coefficient's, VFM's two
// statements over one coefficient, debug switch 11, the section fill and
// its order of checks, the write flag, a range check that ends m00034
// early, and the tables' shape.
#include "programs/tessaly/updates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "blocks/pqun1.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/simphases.hpp"
#include "results/install.hpp"
#include "results/rangetests.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/manifest.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "tables/tests/support/statementfile.hpp"
#include "tables/tests/support/upperservices_double.hpp"
#include "tables/worktables.hpp"

namespace {

using services::ErrMsg;
using tessaly::testing::c;
using tessaly::testing::u;
using tessaly::testing::v;

void fillVariable(int vcno, float x) { tessaly::variables().array(vcno).fill(x); }

const driver::UpdateRow& rowOf(std::string_view tag)
{
    for (const auto* table : {&tessaly::m00033Table(), &tessaly::m00034Table()})
        for (const driver::UpdateRow& r : table->rows)
            if (r.statement.tag == tag) return r;
    throw std::runtime_error("no update " + std::string(tag));
}

class TessalyUpdates : public tessaly::testing::SimulationPhases {
protected:
    void SetUp() override
    {
        SimulationPhases::SetUp();
        args.passCount = 1;
        args.passes = 1;
        args.steps = 1;
    }
    void TearDown() override
    {
        services::pqdebg()(11) = 0;
        SimulationPhases::TearDown();
    }
    // One update routine on a statement file of its groups; Euler's rule
    // leaves C + change in the update array.
    void update(std::string_view tag, ErrMsg& err)
    {
        const driver::UpdateRow& row = rowOf(tag);
        openStatements(row.statements);
        row.routine(args, err);
    }

    driver::UpdateArguments args;
};

// With C = 200 and the variables 3 and 1: a sum of two is
// (3/100 + 1/100) 200 = 8, a product 200 * 3 / 100 = 6, a change
// (3 - 1) / 100 * 200 = 4, VERNUM's 0 * C = 0.
TEST_F(TessalyUpdates, TheChangesAsWritten)
{
    struct Case {
        const char* tag;
        int csno;
        std::vector<std::pair<int, float>> variables;
        float updated;   // C + change at every element
    };
    const Case cases[] = {
        {"S01384", 1, {}, 200.0f},                          // VERNUM
        {"S01386", 8, {{1, 3.0f}, {2, 1.0f}}, 208.0f},      // SAVE
        {"S01387", 9, {{3, 3.0f}, {4, 1.0f}}, 208.0f},      // VDGA
        {"S01403", 25, {{24, 3.0f}, {25, 1.0f}}, 208.0f},   // VIMS
        {"S01407", 29, {{28, 3.0f}, {5, 1.0f}}, 208.0f},    // VST, pm at M9(M3(M1(m)))
        {"S01413", 78, {{22, 3.0f}, {23, 1.0f}}, 208.0f},   // VKB
        {"S01417", 85, {{105, 3.0f}, {114, 1.0f}}, 208.0f}, // VTMFSD, pt(m) for every (i, r, s)
        {"S01419", 106, {{126, 3.0f}}, 206.0f},             // DPARSUM, the product first
        {"S01422", 113, {{2, 3.0f}, {30, 1.0f}}, 204.0f},   // UTILSAVE, a change
        {"S01426", 143, {{177, 3.0f}, {30, 1.0f}}, 204.0f}, // UTILSAVEEV, a change
        {"S01433", 171, {{16, 3.0f}, {246, 1.0f}}, 208.0f}, // VFMX, qfe along the fourth index
        {"S01435", 173, {{20, 3.0f}, {254, 1.0f}}, 208.0f}, // VIFMX
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        allocate();
        tessaly::storage().real(k.csno).fill(200.0f);
        for (const auto& [vcno, x] : k.variables) fillVariable(vcno, x);
        ErrMsg err;
        update(k.tag, err);
        ASSERT_OK(err);
        for (float x : tessaly::updates().array(k.csno)) EXPECT_EQ(x, k.updated);
        EXPECT_FALSE(tables::zvrwk().rwork.allocated());
        EXPECT_EQ(statements::aritherror().currentIGTP, "ud");
    }
}

// VERNUM stays put; a current value that is not a number gives a change
// that is not one either.
TEST_F(TessalyUpdates, VernumKeepsItsValue)
{
    allocate();
    c(1, 1) = 7.0f;
    ErrMsg err;
    update("S01384", err);
    ASSERT_OK(err);
    EXPECT_EQ(u(1, 1), 7.0f);
    c(1, 1) = std::numeric_limits<float>::infinity();
    update("S01384", err);
    EXPECT_TRUE(std::isnan(u(1, 1)) || err.isError());
}

// Variables read at other indices: pm in VXMD at the exporting region r
// (the second index), not at s; pim in VIFM at (i, r), whatever the
// sector; ps and qo in EVOA at the endowment's sector M7(M5(e)).
TEST_F(TessalyUpdates, VariablesReadThroughTheirOwnIndices)
{
    allocate();
    tessaly::storage().real(28).fill(100.0f);
    // Commodity i reads pm at M9(M3(i)): both reversed, so at row i.
    for (int x = 1; x <= 2; ++x) v(5, x, 1) = 1.0f, v(5, x, 2) = 5.0f;
    ErrMsg err;
    update("S01406", err);
    ASSERT_OK(err);
    for (int i = 1; i <= 2; ++i)
        for (int s = 1; s <= 2; ++s) {
            EXPECT_EQ(u(28, i, 1, s), 101.0f);
            EXPECT_EQ(u(28, i, 2, s), 105.0f);
        }

    tessaly::storage().real(22).fill(100.0f);
    v(8, 1, 1) = 1.0f, v(8, 2, 1) = 2.0f, v(8, 1, 2) = 3.0f, v(8, 2, 2) = 4.0f;
    update("S01400", err);
    ASSERT_OK(err);
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(u(22, 1, j, 1), 101.0f);
        EXPECT_EQ(u(22, 2, j, 2), 104.0f);
    }

    map(7, {1, 2});   // M7 the identity, M5 reversed: e = 1 reads sector 2
    tessaly::storage().real(17).fill(100.0f);
    v(13, 1, 1) = 1.0f, v(13, 2, 1) = 3.0f;
    update("S01395", err);
    ASSERT_OK(err);
    EXPECT_EQ(u(17, 1, 1), 103.0f);
    EXPECT_EQ(u(17, 2, 1), 101.0f);
}

// VFM: the update array cleared, then line 444 writes the rows M11(z) and
// line 446 the rows M10(w); a row both reach takes line 446's change, a row
// neither reaches keeps the change 0.
TEST_F(TessalyUpdates, VfmsSecondStatementOverwritesTheOverlap)
{
    size(6, 3);
    size(10, 1);
    size(11, 2);
    allocate();
    map(5, {2, 1, 2});
    map(11, {1, 2});   // rows 1 and 2 by line 444
    map(10, {1});      // row 1 by line 446
    tessaly::storage().real(21).fill(200.0f);
    fillVariable(16, 3.0f);   // qfe
    fillVariable(5, 1.0f);    // pm
    fillVariable(21, 5.0f);   // pmes
    tessaly::updates().array(21).fill(-1.0f);
    ErrMsg err;
    update("S01399", err);
    ASSERT_OK(err);
    for (int j = 1; j <= 2; ++j)
        for (int r = 1; r <= 2; ++r) {
            EXPECT_EQ(u(21, 1, j, r), 216.0f);   // line 446: (3/100 + 5/100) 200
            EXPECT_EQ(u(21, 2, j, r), 208.0f);   // line 444: (3/100 + 1/100) 200
            EXPECT_EQ(u(21, 3, j, r), 200.0f);   // neither
        }
    // The context is the second statement's.
    EXPECT_EQ(statements::aritherror().currentIGNO, 113);
    EXPECT_EQ(services::trimmed(statements::aritherror().currentAction2), "at line 446 in the ZQD file");
}

// An empty set 7 leaves no section to clear: the fill refuses a count of 0
// and VFM's update stops with it.
TEST_F(TessalyUpdates, VfmStopsOnAnEmptySet)
{
    size(7, 0);
    allocate();
    ErrMsg err;
    update("S01399", err);
    ASSERT_TRUE(err.isError());
    EXPECT_NE(err.text().find("POSITION: 220"), std::string::npos) << err.text();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVCVAR)")) << terminalText();
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S01399)")) << terminalText();
}

// Arrays smaller than the views the present sets give them would be read
// or written past their end: internal errors naming them, before anything
// is written (VFM's update array before the section fill).
TEST_F(TessalyUpdates, ArraysSmallerThanTheirSetsAreInternalErrors)
{
    struct Case {
        const char* tag;
        int kind;   // 0 the update array, 1 a variable
        int number;
        const char* message;
    };
    const Case cases[] = {
        {"S01399", 0, 21, "E-Update array 21 smaller than its sets"},
        {"S01417", 1, 105, "E-Variable 105 smaller than its sets"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        allocate();
        auto& a = k.kind == 0 ? tessaly::updates().array(k.number) : tessaly::variables().array(k.number);
        ASSERT_TRUE(a.allocate({1}, -5.0f));
        ErrMsg err;
        update(k.tag, err);
        EXPECT_EQ(services::trimmed(err.text()), k.message);
        EXPECT_EQ(a(1), -5.0f);
        EXPECT_TRUE(terminalHas(std::string("(ERROR RETURN FROM ROUTINE: ") + k.tag + ")")) << terminalText();
    }
}

// Debug switch 11 replaces a negative new value of a product update by the
// current value / 100, never one of a change update.
TEST_F(TessalyUpdates, DebugSwitchElevenReplacesOnlyProductUpdates)
{
    struct Case {
        const char* tag;
        int csno;
        std::vector<std::pair<int, float>> variables;
        float updated;
    };
    const Case cases[] = {
        {"S01419", 106, {{126, -300.0f}}, 2.0f},                // 200 - 600 < 0: 200 / 100
        {"S01422", 113, {{2, -300.0f}, {30, 0.0f}}, -400.0f},   // a change: stays negative
    };
    services::pqdebg()(11) = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        allocate();
        tessaly::storage().real(k.csno).fill(200.0f);
        for (const auto& [vcno, x] : k.variables) fillVariable(vcno, x);
        ErrMsg err;
        update(k.tag, err);
        ASSERT_OK(err);
        for (float x : tessaly::updates().array(k.csno)) EXPECT_EQ(x, k.updated);
    }
}

// The section fill: the checks in their order (first indices, counts,
// last indices), the ends accepted exactly at the extents, nothing written
// by a failed check, and only the section written.
TEST_F(TessalyUpdates, SectionFillChecksInOrderAndWritesOnlyItsSection)
{
    using A = std::array<std::int32_t, 7>;
    struct Case {
        const char* name;
        A first, count;
        const char* position;   // "" accepted
    };
    const A ones{1, 1, 1, 1, 1, 1, 1};
    const A extents{3, 2, 2, 1, 1, 1, 1};
    const Case cases[] = {
        {"first index 0 in 3 before count 0 in 1", {1, 1, 0, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, "130"},
        {"count 0 in 1", ones, {0, 1, 1, 1, 1, 1, 1}, "210"},
        {"count 0 in 7", ones, {1, 1, 1, 1, 1, 1, 0}, "270"},
        {"past the extent in 1", {3, 1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1}, "310"},
        {"past the extent in 7", ones, {1, 1, 1, 1, 1, 1, 2}, "370"},
        {"ends at the extents", {2, 1, 2, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<float> a(12, -1.0f);
        ErrMsg err;
        tessaly::zvcvar(extents, a, 0.5f, k.first, k.count, err);
        if (*k.position != '\0') {
            EXPECT_NE(err.text().find(std::string("POSITION: ") + k.position), std::string::npos) << err.text();
            for (float x : a) EXPECT_EQ(x, -1.0f);
            continue;
        }
        ASSERT_OK(err);
        // Rows 2 and 3 of both columns at the third index 2: elements
        // (i, j, 2) = i + 3 (j - 1) + 6, from 0.
        for (std::size_t e = 0; e < a.size(); ++e) {
            const bool inside = e >= 6 && (e - 6) % 3 != 0;
            EXPECT_EQ(a[e], inside ? 0.5f : -1.0f) << e;
        }
    }
    // Extents that address more than the array holds: an internal error.
    std::vector<float> small(4, -1.0f);
    ErrMsg err;
    tessaly::zvcvar(extents, small, 0.5f, ones, extents, err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Array smaller than its extents");
    for (float x : small) EXPECT_EQ(x, -1.0f);
}

// The write flag of both drivers: due at the last pass, unless the
// approximate run of a complementarity simulation is on; with it and an
// accurate run to follow, exactly when word 3 of cpdbl2 is 1.0.
TEST_F(TessalyUpdates, TheWriteFlagsTruthTable)
{
    struct Case {
        int pass, passes;
        int approximate, accurate;
        double done;
        bool due;
    };
    const Case cases[] = {
        {2, 2, 0, 0, 0.0, true},  {1, 2, 0, 0, 1.0, false}, {2, 2, 1, 0, 1.0, false},
        {1, 2, 1, 1, 1.0, true},  {2, 2, 1, 1, 0.0, false}, {2, 2, 1, 1, 0.5, false},
    };
    for (const auto* table : {&tessaly::m00033Table(), &tessaly::m00034Table()})
        for (const Case& k : cases) {
            args.passCount = k.pass;
            args.passes = k.passes;
            blocks::cplog1().keepIntermediate = k.approximate;
            blocks::cplog7().noAccurateRun = k.accurate;
            blocks::cpdbl2().doneAtEnd = k.done;
            EXPECT_EQ(table->writesDue(args), k.due) << k.pass << " " << k.approximate << k.accurate << " " << k.done;
        }
    blocks::cplog1() = {};
    blocks::cplog7() = {};
    blocks::cpdbl2() = {};
}

// The tables: m00033 23 routines of 24 statements (VFM's two, two echo
// lines), range checks for all but VERNUM and SAVE; m00034 19 routines,
// two change updates, range checks for VKB and VTMFSD only.
TEST(TessalyUpdateTables, HoldTheFortyTwoRoutinesAndTheirChecks)
{
    struct Shape {
        const driver::UpdateDriver* table;
        std::size_t routines;
        int statements, checks, changes;
        const char* first;
        const char* last;
    };
    const Shape shapes[] = {{&tessaly::m00033Table(), 23, 24, 21, 0, "VERNUM", "VST"},
                            {&tessaly::m00034Table(), 19, 19, 2, 2, "VKB", "VIFMX"}};
    for (const Shape& s : shapes) {
        ASSERT_EQ(s.table->rows.size(), s.routines);
        int statements = 0, checks = 0, changes = 0;
        for (const auto& r : s.table->rows) {
            statements += r.statements;
            checks += r.rangeChecked != 0;
            changes += r.statement.kind == 'c';
            EXPECT_TRUE(r.rangeChecked == 0 || r.rangeChecked == r.statement.csno);
        }
        EXPECT_EQ(statements, s.statements);
        EXPECT_EQ(checks, s.checks);
        EXPECT_EQ(changes, s.changes);
        EXPECT_EQ(s.table->rows.front().statement.name, s.first);
        EXPECT_EQ(s.table->rows.back().statement.name, s.last);
        EXPECT_EQ(s.table->writesDue, &driver::lastPassWrites);
    }
    EXPECT_EQ(tessaly::m00033Table().rows[0].rangeChecked, 0);   // VERNUM
    EXPECT_EQ(tessaly::m00033Table().rows[1].rangeChecked, 0);   // SAVE
    EXPECT_EQ(tessaly::m00034Table().rows[0].rangeChecked, 78);  // VKB
    EXPECT_EQ(tessaly::m00034Table().rows[1].rangeChecked, 85);  // VTMFSD
}

// m00034 on a statement file of VKB's update, its update-mode write and its
// range restriction (VKB >= 0): under automatic accuracy a negative VKB
// clears the continue flag, and the driver returns without an error before
// VTMFSD, which is neither updated nor written; one echo line only.
TEST_F(TessalyUpdates, VkbsRangeCheckEndsTheDriverBeforeVtmfsd)
{
    ErrMsg err;
    tables::hsinc5().mmnfl = 2;
    tables::hsinc1().mmnrd = 1;
    tables::hsinc5().mmnig = 1000;
    ASSERT_TRUE(tables::hsinc5().doig.allocate({1000}, 'y'));
    results::install();
    results::pqirwa(err);
    ASSERT_OK(err);
    blocks::pqrcw2().updatedValues = 'b';
    blocks::pqrcw1().automaticAccuracy = 1;
    tables::testing::UpperServicesDouble upper;
    allocate();
    tessaly::storage().real(78).fill(200.0f);
    fillVariable(22, -300.0f);   // kb: VKB falls to 200 - 800 < 0
    tessaly::updates().array(85).fill(-7.0f);
    tables::testing::StatementFileBuilder b;
    std::vector<std::byte> body(4, std::byte{' '});
    services::putInt32(body, 1);
    b.raw(body);
    tables::WriteKindRecord head;
    head.kind = "wr";
    head.statement = 365;
    b.add(head);
    tables::WriteObjectRecord o;
    o.object = 78;
    o.nargs = 1;
    o.sets = {1};
    o.file = 1;
    o.file2 = 1;
    o.fileForm = 'h';
    o.header = "VKB";
    o.longNameLength = 0;
    o.name = services::padded("C78", 15);   // the test model's name of VKB
    o.updateMode = 1;
    o.readNumber = 1;
    o.textOrder = "row";
    b.add(o);
    tables::LongNameRecord name;
    name.length = 0;
    b.add(name);
    tables::RangeRestrictionRecord r;
    r.when = 'u';
    r.relation = "GE";
    r.bound = services::padded("0.0", 20);
    r.coefficient = 78;
    r.nargs = 1;
    r.sets = {1};
    r.name = services::padded("C78", 12);
    b.type("cv").add(r);
    const std::string path = tempPath("m00034.axs");
    ASSERT_TRUE(b.write(path));
    unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    tables::hsinc1().echo1 = true;
    args.passCount = 1;
    args.passes = 2;   // not the last pass: nothing is written
    tessaly::m00034(args, err);
    statements::statementServices().pqcuv = nullptr;
    blocks::pqrcw1() = {};
    blocks::pqrcw2() = {};
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(args.continueSubinterval, 0);
    for (float x : tessaly::updates().array(85)) EXPECT_EQ(x, -7.0f);
    const std::string out = terminalText();
    EXPECT_NE(out.find(" Update of 'VKB'"), std::string::npos) << out;
    EXPECT_EQ(out.find(" Update of 'VTMFSD'"), std::string::npos) << out;
}

}  // namespace

namespace {

// The tables against the manifest's "bupd.tsv": one row per UPDATE
// statement in call order, VFM's two rows on its one routine (the range
// check on the second).
TEST(TessalyUpdateTables, AgreeWithTheManifestsUpdateRows)
{
    std::ifstream in(std::string(ZV_TESSALY_MANIFEST) + "/bupd.tsv");
    ASSERT_TRUE(in.good());
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string x;
        while (std::getline(s, x, '\t')) f.push_back(x);
        rows.push_back(f);
    }
    ASSERT_EQ(rows.size(), 43u);
    std::size_t k = 0;
    for (const auto* table : {&tessaly::m00033Table(), &tessaly::m00034Table()})
        for (const driver::UpdateRow& r : table->rows) {
            for (int s = 0; s < r.statements; ++s, ++k) {
                ASSERT_LT(k, rows.size());
                const auto& f = rows[k];
                SCOPED_TRACE(f[1]);
                EXPECT_EQ(f[0], table->tag);
                EXPECT_EQ(f[1], r.statement.tag);
                EXPECT_EQ(std::stoi(f[2]), r.statement.csno);
                EXPECT_EQ(f[5], std::string(1, r.statement.kind));
                const bool last = s + 1 == r.statements;
                EXPECT_EQ(f[7], last && r.rangeChecked != 0 ? "y" : "n");
                if (last) {
                    EXPECT_EQ(std::stoi(f[3]), r.statement.ig + s);
                }
            }
        }
    EXPECT_EQ(k, rows.size());
}

}  // namespace

namespace {

// The backsolve and update rows read with the rest of tessaly's manifest.
class TessalyStagedTables : public services::testing::RunFixture {};

TEST_F(TessalyStagedTables, LoadAsAManifestsSimulationTables)
{
    standin::Manifest m;
    ErrMsg err;
    standin::loadManifest(ZV_TESSALY_MANIFEST, m, err);
    ASSERT_OK(err);
    EXPECT_EQ(m.backsolves.size(), 60u);
    ASSERT_EQ(m.updates.size(), 43u);
    std::size_t continued = 0;
    for (std::size_t k = 0; k < m.updates.size(); ++k)
        if (standin::updateContinues(m, k)) {
            ++continued;
            EXPECT_EQ(m.updates[k].tag, "S01399");
        }
    EXPECT_EQ(continued, 1u);
}

}  // namespace
