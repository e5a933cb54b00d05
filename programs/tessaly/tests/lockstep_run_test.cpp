// tessaly's eleven drivers in lockstep with its Auxiliary Statement
// file: the drivers run in this process under the data-program main
// program on the micro data base, and after each pass every statement must
// have read exactly the records the record map gives it, leaving the file
// at its end.  With every statement skipped, with the passes as the run
// selects them, and with every read and formula of pass 1 carried out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"

namespace {

using driver::testing::LockstepMode;

class TessalyLockstep : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
    }
    void expectBothPassesInLockstep(LockstepMode mode, std::int32_t arrays)
    {
        ProgramLockstepTest::expectBothPassesInLockstep(
            driver::dataProgram<&tessaly::storage>("tessaly", tessaly::drivers()), mode, arrays);
    }
};

TEST_F(TessalyLockstep, EveryStatementSkippedReadsPastExactlyItsRecords)
{
    expectBothPassesInLockstep(LockstepMode::everythingSkipped, 0);
}

// Pass 1 writes the 12 coefficients of the first-pass formulas.
TEST_F(TessalyLockstep, PreliminaryPassAndPassOneReadExactlyTheirRecords)
{
    expectBothPassesInLockstep(LockstepMode::carriedOut, 12);
}

TEST_F(TessalyLockstep, EveryFormulaOfPassOneCarriedOutInLockstep)
{
    expectBothPassesInLockstep(LockstepMode::everyFormulaCarriedOut, 12);
}

}  // namespace

namespace {

std::size_t countOf(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
}

// With every formula carried out and echo on, pass 1 announces the 151
// formulas and the two assertions (the guarded ones too: it is the first
// pass of the run) in model order, then the 217 condensation formulas from
// C00174 to C00390; the set formula is announced once, in
// the preliminary pass, and both assertions hold on the balanced data.
TEST_F(TessalyLockstep, PassOneAnnouncesEveryFormulaAndBothAssertionsInModelOrder)
{
    std::ofstream(tempPath("tessaly.cmf"), std::ios::app) << "eaa = yes ;\n";
    std::vector<driver::testing::ProbedPass> passes;
    ASSERT_EQ(run(driver::dataProgram<&tessaly::storage>("tessaly", tessaly::drivers()),
                  LockstepMode::everyFormulaCarriedOut, passes),
              0)
        << terminalText();
    EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes), "");
    const std::string text = terminalText();
    const std::size_t pass1 = text.find("Beginning the reads, formulas");
    ASSERT_NE(pass1, std::string::npos) << text;
    EXPECT_EQ(countOf(text.substr(0, pass1), " Formula for set 'ENDWS_COMM'"), 1u) << text;
    // The announcements of pass 1 against the tables' formulas and assertions.
    std::vector<std::string> expected, seen;
    for (const auto& d : tessaly::driverTables())
        for (const auto& r : d.rows) {
            if (r.kind == driver::StatementKind::formula || r.kind == driver::StatementKind::guardedFormula)
                expected.push_back("Formula for '" + std::string(r.name) + "'");
            else if (r.kind == driver::StatementKind::assertion)
                expected.push_back("Assertion at line number " + std::to_string(r.line));
            else if (r.kind == driver::StatementKind::setFormula)
                expected.push_back("Formula for set '" + std::string(r.name) + "'");
        }
    std::istringstream lines(text.substr(pass1));
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        const std::string body = line.substr(at);
        if (body.starts_with("Formula for ") || body.starts_with("Assertion at line number ")) seen.push_back(body);
    }
    expected.erase(std::remove(expected.begin(), expected.end(), "Formula for set 'ENDWS_COMM'"), expected.end());
    EXPECT_EQ(expected.size(), 153u + 217u);
    EXPECT_EQ(expected[153], "Formula for 'C00174'");
    EXPECT_EQ(expected.back(), "Formula for 'C00390'");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(text.find("does not hold"), std::string::npos) << text;
}

// The snapshot of pass 1 by element name: the set sizes of micro (7 traded
// goods, 4 endowments, 11 demanders, 1 capital good, 8 sectors), ENDWS_COMM
// the endowments whose c00007 (3, 0, -1, 5) is positive, the first and the
// fourth, and a data array read at its elements.
TEST_F(TessalyLockstep, SnapshotOfPassOneByElementName)
{
    std::vector<driver::testing::ProbedPass> passes;
    ASSERT_EQ(run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut, passes,
                  tessaly::testing::everyCoefficient()),
              0)
        << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    const auto snap = tessaly::testing::PassSnapshot::of(passes[1]);
    const std::pair<std::int32_t, float> sizes[] = {{2, 7.0f}, {3, 4.0f}, {4, 11.0f}, {5, 1.0f}, {6, 8.0f}};
    for (const auto& [csno, size] : sizes) {
        float v = -1.0f;
        ASSERT_TRUE(snap.at(csno, {}, v)) << csno;
        EXPECT_EQ(v, size) << csno;
    }
    const auto& fac = snap.elements.at(6);
    ASSERT_EQ(fac.size(), 4u);
    EXPECT_EQ(snap.elements.at(10), (std::vector<std::string>{fac[0], fac[3]}));
    EXPECT_EQ(snap.elements.at(11), (std::vector<std::string>{fac[1], fac[2]}));
    float v = 0.0f;
    const auto& reg = snap.elements.at(1);
    const auto& trd = snap.elements.at(2);
    EXPECT_TRUE(snap.at(9, {trd.back(), reg.back()}, v));   // VDGA, read from the data base
    EXPECT_EQ(v, snap.arrays.at(9).values.back());
    EXPECT_FALSE(snap.at(9, {reg.back(), trd.back()}, v));
    // Pass 1 leaves the mappings of subsets 1 to 19 as the preliminary pass
    // made them; ENDWS_COMM's are the first and fourth endowments.
    ASSERT_EQ(passes[0].subsets.size(), 19u);
    EXPECT_EQ(passes[1].subsets, passes[0].subsets);
    EXPECT_EQ(passes[1].subsets.at(10), (std::vector<std::int32_t>{1, 4}));
}

}  // namespace
