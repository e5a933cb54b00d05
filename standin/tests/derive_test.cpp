#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/derive.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

StatementRow row(StatementKind kind, std::int32_t ig = 0, std::string ref = "", std::vector<std::int32_t> arrays = {},
                 std::int32_t written = 0, std::int32_t line = 0)
{
    static int next = 1;
    StatementRow s;
    s.line = ++next;
    s.kind = kind;
    s.ig = ig;
    s.ref = std::move(ref);
    s.arrays = std::move(arrays);
    s.written = written;
    s.igLine = line;
    return s;
}

Manifest smallModel()
{
    Manifest m;
    for (int k = 1; k <= 3; ++k) {
        CoefficientRow c;
        c.csno = k;
        c.name = "C" + std::to_string(k);
        m.coefficients.push_back(c);
    }
    SetRow reg;
    reg.setno = 1;
    reg.name = "REG";
    reg.kind = SetKind::Read;
    reg.size = 10;
    m.sets.push_back(reg);
    m.files.push_back(FileRow{2, 1, "BASEDATA", "old", "h", FileRole::Data, {}});
    m.data.push_back(DataRow{2, 1, DataRole::Read, 1, 1, "HD01", "First", {}});
    m.data.push_back(DataRow{3, 2, DataRole::Read, 2, 1, "HD02", "Second", {}});
    m.data.push_back(DataRow{4, 3, DataRole::Write, 3, 1, "HD03", "Result", {}});
    return m;
}

// Statement numbers: runs between known numbers take the lowest free ones.
TEST(DeriveNumbers, RunsBetweenKnownNumbers)
{
    using K = StatementKind;
    struct Case {
        const char* what;
        std::vector<StatementRow> rows;
        std::int32_t floor;
        std::vector<std::int32_t> igs;      // per row
        std::vector<std::string> kinds;     // per statement number
        const char* error;
    };
    const std::vector<Case> cases = {
        {"feasible, fillers after the last read",
         {row(K::DeclRun), row(K::Set, 0, "REG"), row(K::Data, 0, "1"), row(K::Formula, 6, "C3", {1}, 3),
          row(K::Data, 0, "3")},
         0,
         {0, 1, 2, 6, 7},
         {"st", "rd", "cd", "cd", "cd", "fm", "wr"},
         nullptr},
        {"exactly tight gap",
         {row(K::Formula, 1, "C3", {}, 3), row(K::Data, 0, "1"), row(K::ZeroDivide), row(K::Formula, 4, "C3", {}, 3)},
         0,
         {1, 2, 3, 4},
         {"fm", "rd", "zd", "fm"},
         nullptr},
        {"a floor adds fillers",
         {row(K::Set, 0, "REG")},
         3,
         {1},
         {"st", "cd", "cd"},
         nullptr},
        {"gap too small",
         {row(K::Formula, 1, "C3", {}, 3), row(K::Data, 0, "1"), row(K::Data, 0, "2"), row(K::ZeroDivide),
          row(K::Formula, 4, "C3", {}, 3)},
         0,
         {},
         {},
         "E-Gap 1..4 holds 2, needs 3"},
        {"known numbers out of order",
         {row(K::Formula, 5, "C3", {}, 3), row(K::Assertion, 5)},
         0,
         {},
         {},
         "E-bcbc.tsv line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = smallModel();
        m.statements = c.rows;
        m.program.numigFloor = c.floor;
        Derived d;
        ErrMsg err;
        numberStatements(m, d, err);
        if (c.error != nullptr) {
            EXPECT_TRUE(err.startsWith(c.error)) << err.trimmed();
            continue;
        }
        ASSERT_OK(err);
        EXPECT_EQ(d.igOfRow, c.igs);
        std::vector<std::string> kinds;
        for (const auto& e : d.statements) kinds.push_back(e.igtp);
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(DeriveNumbers, LinesKeptAndInterpolated)
{
    using K = StatementKind;
    Manifest m = smallModel();
    m.statements = {row(K::Set, 0, "REG"), row(K::Formula, 3, "C3", {}, 3, 30), row(K::Data, 0, "1"),
                    row(K::Formula, 7, "C3", {}, 3, 70)};
    Derived d;
    ErrMsg err;
    numberStatements(m, d, err);
    ASSERT_OK(err);
    std::vector<std::int32_t> lines;
    for (const auto& e : d.statements) lines.push_back(e.igln);
    EXPECT_EQ(lines, (std::vector<std::int32_t>{10, 20, 30, 40, 50, 60, 70}));
}

// Coefficient entries of each kind, ordinals within the kind.
TEST(DeriveEntries, CoefficientEntriesPerKind)
{
    using K = StatementKind;
    Manifest m = smallModel();
    m.statements = {row(K::Set, 0, "REG"),        row(K::Data, 0, "1"),
                    row(K::Data, 0, "2"),         row(K::Formula, 4, "C3", {1, 2}, 3),
                    row(K::Formula, 5, "C3", {3, 1}, 3),   // reads what it writes
                    row(K::Assertion, 6, "", {3}), row(K::SetFormula, 7, "", {2}),
                    row(K::ZeroDivide),           row(K::Data, 0, "3")};
    Derived d;
    ErrMsg err;
    numberStatements(m, d, err);
    ASSERT_OK(err);
    statementEntries(m, d, err);
    ASSERT_OK(err);
    std::vector<std::vector<std::int32_t>> csri;
    std::vector<std::int32_t> igtn;
    for (const auto& e : d.statements) {
        csri.push_back(e.csri);
        igtn.push_back(e.igtn);
    }
    EXPECT_EQ(csri, (std::vector<std::vector<std::int32_t>>{
                        {}, {1}, {2}, {3, 1, 2}, {3, 3, 1}, {-100, 3}, {-1, 2}, {}, {3}}));
    EXPECT_EQ(igtn, (std::vector<std::int32_t>{1, 1, 2, 1, 2, 3, 4, 1, 1}));
    EXPECT_EQ(d.numfm, 3);   // the two formulas and the set formula; never the assertion

    // A read set reads no coefficient.
    m.statements[0].arrays = {1};
    statementEntries(m, d, err);
    EXPECT_TRUE(err.startsWith("E-bcbc.tsv line")) << err.trimmed();
}

// Reads and writes numbered in statement order, whatever the slot order.
TEST(DeriveTransfers, NumberedInStatementOrder)
{
    using K = StatementKind;
    Manifest m = smallModel();
    m.statements = {row(K::Data, 0, "2"), row(K::Data, 0, "3"), row(K::Data, 0, "1")};
    Derived d;
    ErrMsg err;
    deriveAll(m, d, err);
    ASSERT_OK(err);
    ASSERT_EQ(d.reads.size(), 2u);
    ASSERT_EQ(d.writes.size(), 1u);
    EXPECT_EQ(d.reads[0].csno, 2);
    EXPECT_EQ(d.reads[0].header, "HD02");
    EXPECT_EQ(d.reads[0].ig, 1);
    EXPECT_EQ(d.reads[1].csno, 1);
    EXPECT_EQ(d.reads[1].ig, 3);
    EXPECT_EQ(d.writes[0].ig, 2);
    EXPECT_EQ(d.readnoOfRow, (std::vector<std::int32_t>{1, 0, 2}));
}

// Fixed and read sets interleaved: fixed names consecutive in set order.
TEST(DeriveSets, FixedAndReadInterleaved)
{
    Manifest m;
    const std::vector<std::pair<SetKind, std::int32_t>> kinds = {
        {SetKind::Fixed, 2}, {SetKind::Read, 40}, {SetKind::Fixed, 0}, {SetKind::Condition, 40}, {SetKind::Fixed, 3}};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        SetRow s;
        s.setno = static_cast<std::int32_t>(k + 1);
        s.name = "S" + std::to_string(k + 1);
        s.kind = kinds[k].first;
        s.size = kinds[k].second;
        m.sets.push_back(s);
    }
    for (const auto& [set, name] : std::vector<std::pair<int, const char*>>{
             {5, "c1"}, {1, "a1"}, {5, "c2"}, {1, "a2"}, {5, "c3"}})
        m.elements.push_back(ElementRow{1, set, name, {}});
    Derived d;
    ErrMsg err;
    setTables(m, d, err);
    ASSERT_OK(err);
    EXPECT_EQ(d.sets.elst, (std::vector<std::string>{"f", "r", "f", "F", "f"}));
    EXPECT_EQ(d.sets.elad, (std::vector<std::int32_t>{1, 0, 3, 0, 3}));
    EXPECT_EQ(d.sets.szub, (std::vector<std::int32_t>{2, 40, 0, 40, 3}));
    EXPECT_EQ(d.sets.szub, d.sets.szub0);
    EXPECT_EQ(d.sets.stel, (std::vector<std::string>{"a1", "a2", "c1", "c2", "c3"}));

    m.elements.pop_back();
    setTables(m, d, err);
    EXPECT_TRUE(err.startsWith("E-sets.tsv line 0: 2 elements, size 3")) << err.trimmed();
}

}  // namespace

namespace {

standin::Manifest loaded(const std::string& model)
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + model, m, err);
    EXPECT_OK(err);
    return m;
}

// Every set kind gets its element-state letter and room; only
// intertemporal sets carry an index range and stem, only expression sets
// codes (D10).
TEST(DeriveSets, EveryKindOfSet)
{
    standin::Manifest m = loaded("toy-sets");
    standin::Derived d;
    services::ErrMsg err;
    standin::deriveAll(m, d, err);
    ASSERT_OK(err);
    EXPECT_EQ(d.sets.elst, (std::vector<std::string>{"r", "f", "p", "=", "i", "R", "F", "u", "r", "E", "i"}));
    EXPECT_EQ(d.sets.sttp, (std::vector<std::string>{"n", "n", "n", "n", "i", "n", "n", "n", "n", "n", "i"}));
    EXPECT_EQ(d.sets.elad, (std::vector<std::int32_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.sets.stsi[4], 0);
    EXPECT_EQ(d.sets.stei[4], 3);
    EXPECT_EQ(d.sets.sttm[4], "t");
    EXPECT_EQ(d.sets.stei[5], 0);
    // The expression set: earlier sets by number, operators and brackets by
    // their codes, singletons -21, -22, ... with their names apart.
    EXPECT_EQ(d.sets.elst[9], "E");
    EXPECT_EQ(d.sets.ntse, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}));
    EXPECT_EQ(d.sets.sxpa, (std::vector<std::int32_t>{-1, 1, -6, 9, -2, -3, -21}));
    EXPECT_EQ(d.sets.nssg[9], 1);
    EXPECT_EQ(d.sets.ssga, (std::vector<std::string>{"r01"}));
    struct Case {
        const char* expr;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"", "an expression set needs its expression"},
                                           {"REG u NOSUCH", "\"NOSUCH\" is no earlier set"},
                                           {"REG u RX", "\"RX\" is no earlier set"},
                                           {"REG * DST", "\"*\" is no earlier set"}}) {
        SCOPED_TRACE(c.expr);
        standin::Manifest bad = m;
        bad.sets[9].expr = c.expr;
        err.clear();
        standin::deriveAll(bad, d, err);
        EXPECT_TRUE(err.startsWith(std::string("E-sets.tsv line 13: ") + c.expected)) << err.trimmed();
    }
    m.sets[2].expr = "REG";   // only an expression set has one
    err.clear();
    standin::deriveAll(m, d, err);
    EXPECT_TRUE(err.startsWith("E-sets.tsv line 6: only an expression set has an expression")) << err.trimmed();
}

// D8: a coefficient under a range check is marked for the test of initial
// values; an unknown coefficient in a range check is refused.
TEST(DeriveRangeChecks, MarkedCoefficients)
{
    standin::Manifest m = loaded("toy-data");
    standin::Derived d;
    services::ErrMsg err;
    standin::deriveAll(m, d, err);
    ASSERT_OK(err);
    EXPECT_EQ(d.csrc, (std::vector<std::string>{"n", "y", "n", "n", "n"}));
    m.statements[7].ref = "NOSUCH";
    standin::deriveAll(m, d, err);
    EXPECT_TRUE(err.startsWith("E-bcbc.tsv line 9: range check of unknown coefficient NOSUCH")) << err.trimmed();
}

// Index names by position, as many as the longest argument list.
TEST(DeriveIndexNames, ByPositionUpToTheLongestArgumentList)
{
    const std::vector<std::pair<std::int32_t, std::string>> names = {
        {1, "i"}, {2, "j"}, {7, "o"}, {8, "XX01"}, {16, "XX09"}, {17, "XX10"}};
    for (const auto& [position, name] : names) EXPECT_EQ(standin::indexName(position), name) << position;
    standin::Manifest m = loaded("toy-data");
    standin::Derived d;
    services::ErrMsg err;
    standin::deriveAll(m, d, err);
    ASSERT_OK(err);
    EXPECT_EQ(d.innm, (std::vector<std::string>{"i", "j"}));
    m.coefficients[1].args = {1, 2, 1, 2, 1, 2, 1};
    standin::indexNames(m, d, err);
    EXPECT_EQ(d.innm, (std::vector<std::string>{"i", "j", "k", "l", "m", "n", "o"}));
    for (auto& c : m.coefficients) c.args.clear();
    standin::indexNames(m, d, err);
    EXPECT_TRUE(d.innm.empty());
    ASSERT_OK(err);
}

}  // namespace

namespace {

// I5: free data slots are filled earliest deadline first, each after its
// coefficient's declaration and sets and before its first use; a
// coefficient left without a slot is named.
TEST(DeriveDataReads, GreedyAssignmentAndInfeasibility)
{
    standin::Manifest m = loaded("toy-basic");
    m.data.clear();   // both slots free
    std::vector<standin::DataRow> reads;
    services::ErrMsg err;
    standin::assignDataReads(m, reads, err);
    ASSERT_OK(err);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].slot, 1);
    EXPECT_EQ(reads[0].csno, 1);   // POP: declared first, same deadline
    EXPECT_EQ(reads[1].slot, 2);
    EXPECT_EQ(reads[1].csno, 2);   // FLOW: only after both its sets
    EXPECT_EQ(reads[0].flno, 2);   // the data file
    EXPECT_EQ(reads[0].header, "POP_");
    EXPECT_EQ(reads[1].header, "FLOW");
    EXPECT_EQ(reads[1].longName, "Margin flows by region");
    EXPECT_EQ(reads[1].src.rule, "I5");

    // FLOW's sets come after the first slot: it must take the second, so
    // POP, declared first, still fits in the first.
    standin::Manifest late = m;
    std::swap(late.statements[2], late.statements[3]);
    standin::assignDataReads(late, reads, err);
    ASSERT_OK(err);
    EXPECT_EQ(reads[0].csno, 1);
    EXPECT_EQ(reads[1].csno, 2);

    // One slot for two coefficients.
    m.statements.erase(m.statements.begin() + 4);
    standin::assignDataReads(m, reads, err);
    EXPECT_TRUE(err.startsWith("E-I5 toy-basic: no free data slot for FLOW")) << err.trimmed();
}

// I6 before I5: the free slot after STK's first-pass formula becomes its
// read-back from the terminal, and the file reads take the others.
TEST(DeriveDataReads, ReadBackTakesTheSlotAfterItsFirstPassFormula)
{
    standin::Manifest m = loaded("toy-sim");
    m.data.clear();
    std::vector<standin::DataRow> reads;
    services::ErrMsg err;
    standin::assignDataReads(m, reads, err);
    ASSERT_OK(err);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ((std::vector<std::int32_t>{reads[0].csno, reads[1].csno, reads[2].csno}),
              (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(reads[2].slot, 3);
    EXPECT_EQ(reads[2].flno, -1);
    EXPECT_EQ(reads[2].header, "STK_");
    EXPECT_EQ(reads[2].src.rule, "I6");
    EXPECT_TRUE(standin::isReadBack(reads[2]));
    EXPECT_EQ(reads[0].flno, 1);

    // Without its UPDATE, STK's first-pass formula needs no read-back and
    // the slot stays free.
    m.updates.pop_back();
    standin::assignDataReads(m, reads, err);
    ASSERT_OK(err);
    EXPECT_EQ(reads.size(), 2u);
}

}  // namespace
