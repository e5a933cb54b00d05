// tessaly's equation drivers in one run: the statement passes on synthdb's
// micro base, then, on the tables pass 1 left, the equation phase on the
// simulating pair written from the manifest, once with every routine
// computing and once with the equations switch off (each driver then only
// reads past its submatrices' records).  Either way the drivers must read
// the records of "BEQS" statement by statement as the pair's map assigns
// them (a routine's token group, a simple submatrix's "sf" pair) and leave
// the file where the next driver's first record begins: through m00022 at
// the first record of submatrix 943, through m00029 at the backsolves'
// tag.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace {

using driver::testing::MappedStatement;

struct LockstepCase {
    const char* name;
    bool allDrivers;   // m00012 to m00029; else m00012 to m00022
    bool computing;
    std::size_t routines;   // token groups of the routines read
    std::size_t simple;     // "sf" pairs read
};

const LockstepCase kCases[] = {
    {"ThroughM00022Computing", false, true, 263, 308},
    {"ThroughM00022Skipped", false, false, 263, 308},
    {"AllComputing", true, true, 497, 455},
    {"AllSkipped", true, false, 497, 455},
};

std::vector<const driver::EquationDriver*> drivers(bool all)
{
    std::vector<const driver::EquationDriver*> d = {
        &tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table(),
        &tessaly::m00016Table(), &tessaly::m00017Table(), &tessaly::m00018Table(), &tessaly::m00019Table(),
        &tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table()};
    if (all)
        d.insert(d.end(), {&tessaly::m00023Table(), &tessaly::m00024Table(), &tessaly::m00025Table(),
                           &tessaly::m00026Table(), &tessaly::m00027Table(), &tessaly::m00028Table(),
                           &tessaly::m00029Table()});
    return d;
}

// The routine and simple submatrices of `run`'s tables, in order.
std::vector<const driver::EquationRow*> submatrixRows(const std::vector<const driver::EquationDriver*>& run)
{
    std::vector<const driver::EquationRow*> out;
    for (const driver::EquationDriver* d : run)
        for (const driver::EquationRow& r : d->rows)
            if (r.kind != driver::EquationRowKind::equation) out.push_back(&r);
    return out;
}

void PrintTo(const LockstepCase& c, std::ostream* os) { *os << c.name; }

class TessalyEquationLockstep : public tessaly::testing::EquationPhaseTest,
                                public ::testing::WithParamInterface<LockstepCase> {};

TEST_P(TessalyEquationLockstep, EveryDriverReadsExactlyItsSubmatricesRecords)
{
    const LockstepCase& c = GetParam();
    const std::vector<const driver::EquationDriver*> run = drivers(c.allDrivers);
    driver::testing::EquationPhase phase(run, tessaly::storage());
    phase.computing = c.computing;
    phase.probeRecords = true;
    ASSERT_EQ(runPhase("micro", phase), 0) << terminalText();
    ASSERT_TRUE(phase.ran());
    ASSERT_OK(phase.message());

    // The map's statements of the drivers run, in file order.
    const std::string map = tempPath("pair/tessaly.axs.map");
    std::set<std::string> tags;
    for (const driver::EquationDriver* d : run) tags.insert(std::string(d->tag));
    std::vector<MappedStatement> want;
    std::vector<MappedStatement> later;
    for (const MappedStatement& s : driver::testing::readRecordMap(map, "BEQS"))
        (tags.count(s.driver) != 0 ? want : later).push_back(s);
    std::size_t simple = 0;
    for (const MappedStatement& s : want) simple += s.kind == "sf" ? 1 : 0;
    EXPECT_EQ(want.size() - simple, c.routines);
    EXPECT_EQ(simple, c.simple);
    // The drivers' submatrices are the map's statements one for one: the
    // map counts them from 1 in file order, the drivers from the first
    // driver's first number on, and a simple submatrix is an "sf" pair.
    const std::vector<const driver::EquationRow*> rows = submatrixRows(run);
    ASSERT_EQ(rows.size(), want.size());
    const std::int32_t before = rows.front()->number - 1;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("submatrix " + std::to_string(rows[k]->number));
        EXPECT_EQ(want[k].ordinal + before, rows[k]->number);
        EXPECT_EQ(want[k].kind == "sf", rows[k]->kind == driver::EquationRowKind::simple);
    }

    EXPECT_EQ(driver::testing::compareLockstep(want, driver::testing::cutIntoStatements(want, phase.recordsRead())),
              "");
    if (c.allDrivers) {
        EXPECT_TRUE(later.empty());
        EXPECT_EQ(phase.endsAt(), driver::testing::offsetAfter(map, std::string(run.back()->tag)));
    } else {
        ASSERT_FALSE(later.empty());
        EXPECT_EQ(later.front().ordinal + before, 943);
        EXPECT_EQ(submatrixRows({&tessaly::m00023Table()}).front()->number, 943);
        EXPECT_EQ(phase.endsAt(), later.front().offsets.front()) << "not at submatrix 943";
    }
    EXPECT_GT(phase.endsAt(), 0);
    // Computing places entries; skipped, none.
    EXPECT_EQ(phase.nonzeros() > 0, c.computing);
}

INSTANTIATE_TEST_SUITE_P(Micro, TessalyEquationLockstep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LockstepCase>& i) { return std::string(i.param.name); });

}  // namespace
